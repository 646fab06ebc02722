// A long parties list is read in steps behind the progress screen and ends
// as the whole list read at once; stopped, it stays unread (a key does not
// read it in one piece) until Alt+F5 starts the steps again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/progress_screen.h"
#include "quick/lists.h"
#include "tests/ui/modern/mparties_fixture.h"
#include "ui/modern/master.h"
#include "ui/modern/master_data.h"

namespace {

std::string steps_party_text(const std::vector<quick::PartyRow>& rows) {
    std::string out;
    for (const quick::PartyRow& r : rows) out += std::to_string(r.id) + "|" + r.name + "|" + std::to_string(r.balance) + "\n";
    return out;
}

class MspeedBPartySteps : public mparties_test::PartiesCompany {
protected:
    std::size_t kept_limit = mui::party_list_step_ledgers();

    void SetUp() override {
        PartiesCompany::SetUp();
        mui::party_list_step_ledgers() = 0;  // every company reads its parties in steps
    }
    void TearDown() override { mui::party_list_step_ledgers() = kept_limit; }

    // Runs the progress screen's steps to their end.
    void run_steps() {
        for (int i = 0; i < 100 && h.top<ProgressScreen>(); ++i) h.advance(50);
        ASSERT_EQ(h.top<ProgressScreen>(), nullptr);
        h.repaint();
    }
};

TEST_F(MspeedBPartySteps, ReadInStepsEqualsTheWholeList) {
    h.app().show_section("parties");
    h.repaint();
    ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "the list is read behind the progress screen, not in the paint";
    mui::Master* m = h.find<mui::Master>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->loaded);
    EXPECT_TRUE(m->parties.empty());
    EXPECT_TRUE(drawn("Reading the parties..."));
    EXPECT_FALSE(drawn("No parties yet")) << "an unread list is not an empty one";
    run_steps();
    EXPECT_TRUE(m->loaded);
    EXPECT_EQ(steps_party_text(m->parties), steps_party_text(quick::party_list(books(), 99991231)));
    ASSERT_EQ(m->parties.size(), 3u);
    EXPECT_EQ(m->selected, asha) << "the first party is chosen once the list is read";
    EXPECT_TRUE(drawn("Asha Traders"));
    // Drawing again reads nothing more.
    h.repaint();
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
}

TEST_F(MspeedBPartySteps, StoppedListStaysUnreadUntilAltF5) {
    h.app().show_section("parties");
    h.repaint();
    ProgressScreen* ps = h.top<ProgressScreen>();
    ASSERT_NE(ps, nullptr);
    ps->finish(false, "");
    h.repaint();
    mui::Master* m = h.find<mui::Master>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(drawn("Parties not read - Alt+F5 to try again"));
    // Neither the next paint nor a key reads the list (in one piece or in steps).
    h.press(plat::VK_DOWN);
    h.repaint();
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
    EXPECT_TRUE(m->parties.empty());
    EXPECT_FALSE(m->loaded);
    h.press(plat::VK_F5, false, true);
    h.repaint();
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    run_steps();
    EXPECT_EQ(m->parties.size(), 3u);
}

TEST_F(MspeedBPartySteps, ShortListIsReadInThePaint) {
    mui::party_list_step_ledgers() = 1000000;
    mui::Master* m = show("parties");
    ASSERT_NE(m, nullptr) << "no progress screen for a short list";
    EXPECT_TRUE(m->loaded);
    EXPECT_EQ(steps_party_text(m->parties), steps_party_text(quick::party_list(books(), 99991231)));
}

}  // namespace
