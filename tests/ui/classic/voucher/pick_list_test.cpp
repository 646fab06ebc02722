// The pick lists of the voucher screen and its pop-ups in the keyboard mode:
// the Alt+P "Print to" list, the bill-wise "Method of Adj." list and the
// party and stock-item lists (with their GSTIN, Closing Balance and Create
// rows), read back from the drawn frame. At 900 x 600 every choice shows
// whole inside the window; at 1024 x 640 and 1280 x 800 the pictures are
// compared with tests/fixtures/ui/pick_*.png (KP_UPDATE_FIXTURES=1 writes
// them again after an intended change of the drawing).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/classic/pick_pane_check.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/classic/voucher/voucher_fixture.h"
#include "ui/classic/form_editor.h"

namespace vt {
namespace {

class PickLists : public VoucherTest {
protected:
    void SetUp() override {
        VoucherTest::SetUp();
        app().classic_mode = true;  // the keyboard mode's frame: a card left of the key column
    }

    void add_masters() override {
        VoucherTest::add_masters();
        // Names and figures long enough to need their room.
        Ledger l;
        l.name = "Shree Rajasthan Agro Industries and Cold Storage";
        l.grp = b().group_id_by_name("Sundry Debtors");
        l.state = "Maharashtra";
        l.gstin = "27AAAPA1234A1ZT";
        l.opening = 1234567890;
        l.billwise = true;
        b().save_ledger(l);
        item("Stainless Steel Water Bottle 1 Litre (Blue)", 18, "7323");
        // A saved sale for Alt+P and a balance for the party list.
        Voucher v;
        v.vtype = b().vtype_by_name("Sales")->id;
        v.date = 20260410;
        v.party = id_of("Ravi Traders");
        ::Entry p;
        p.ledger = v.party;
        p.amount = 4583300;
        p.bills.push_back({0, "New Ref", "S1", 0, p.amount});
        ::Entry sl;
        sl.ledger = id_of("Sales");
        sl.amount = -p.amount;
        v.entries = {p, sl};
        sale = b().save_voucher(v);
    }

    std::int64_t sale = 0;

    void resize(int width, int height) {
        h.platform().resize(width, height);
        h.pump();
        h.platform().frame().set_trace(true);
    }

    // One pick list: how to bring it up (on an empty stack) and the title
    // of its pane.
    struct Case {
        const char* name;
        const char* title;
        std::function<void()> open;
    };
    std::vector<Case> cases() {
        return {
            {"print_to", "Print to",
             [this] {
                 open("Sales", sale);
                 h.alt('P');
             }},
            {"method_of_adj", "Method of Adj.",
             [this] {
                 open("Journal");
                 h.script("{ENTER}{ENTER}Supplier Co{ENTER}1000{ENTER}");
             }},
            {"party", "List of Ledger Accounts",
             [this] {
                 open("Sales");
                 h.script("{ENTER}INV-1{ENTER}12-4{ENTER}");
             }},
            {"stock_item", "List of Stock Items",
             [this] {
                 open("Sales");
                 h.script("{ENTER}INV-1{ENTER}12-4{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}");
             }},
        };
    }

    // Brings the case's list up and returns the editor showing it.
    Editor* bring_up(const Case& c) {
        while (h.depth() > 1) app().pop();
        c.open();
        h.repaint();
        auto* e = dynamic_cast<Editor*>(app().top_screen());
        if (!e || !e->showing_list()) return nullptr;
        return e;
    }
};

TEST_F(PickLists, EveryChoiceShowsWholeAt900By600) {
    resize(900, 600);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Editor* e = bring_up(c);
        ASSERT_NE(e, nullptr) << "no list showing; " << h.top_title() << " " << h.status();
        const std::vector<std::string> faults = pick_test::pane_faults(h.platform().frame(), c.title,
                                                                       pick_test::choices(*e));
        EXPECT_TRUE(faults.empty()) << pick_test::lines(faults);
    }
}

// The party list keeps its columns and grows for the long name rather than
// cutting it, and the message line stops short of the pane.
TEST_F(PickLists, PartyListKeepsItsColumnsForALongName) {
    resize(900, 600);
    Editor* e = bring_up(cases()[2]);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(h.drawn_text_contains("Closing Balance"));
    EXPECT_TRUE(h.drawn_text_contains("12,345,678.90 Dr") || h.drawn_text_contains("1,23,45,678.90 Dr"));
    const std::vector<std::string> wanted = {"Shree Rajasthan Agro Industries and Cold Storage", "27AAAPA1234A1ZT",
                                             "Create  (Alt+C)"};
    const std::vector<std::string> faults = pick_test::pane_faults(h.platform().frame(), "List of Ledger Accounts", wanted);
    EXPECT_TRUE(faults.empty()) << pick_test::lines(faults);
}

// A click on a row of the list chooses that entry, as Enter on it would, in
// the base screen's list and in a pop-up's.
TEST_F(PickLists, AClickOnARowChoosesIt) {
    resize(1024, 768);
    const auto click_on = [&](const std::string& text) {
        for (const plat::TraceItem& t : h.drawn_text_items())
            if (t.text == text) {
                h.click((t.rect.x1 + t.rect.x2) / 2, (t.rect.y1 + t.rect.y2) / 2);
                return true;
            }
        return false;
    };
    VoucherScreen& s = open("Sales");
    h.script("{ENTER}INV-1{ENTER}12-4{ENTER}Shree");
    ASSERT_TRUE(s.showing_list());
    ASSERT_TRUE(click_on("Shree Rajasthan Agro Industries and Cold Storage"));
    EXPECT_EQ(s.party, "Shree Rajasthan Agro Industries and Cold Storage");
    EXPECT_NE(s.cur_key, "party") << "moved on to the next field";

    while (h.depth() > 1) app().pop();
    open("Sales", sale);
    h.alt('P');
    auto* form = h.top<FormEditor>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(click_on("PDF (preview, save or print from it)"));
    EXPECT_EQ(h.top<FormEditor>(), nullptr) << "the form was accepted";
    EXPECT_TRUE(std::filesystem::exists(app().exports_dir));
}

// The Alt+P form stands left of its "Print to" list: its title, label and
// value show whole and its value box ends before the pane.
TEST_F(PickLists, PrintFormStandsBesideItsList) {
    for (const auto& [w, hgt] : {std::pair{900, 600}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(hgt));
        resize(w, hgt);
        ASSERT_NE(bring_up(cases()[0]), nullptr);
        auto* form = h.top<FormEditor>();
        ASSERT_NE(form, nullptr);
        const std::vector<std::string> faults = pick_test::beside_pane_faults(h.platform().frame(), *form, "Print to");
        EXPECT_TRUE(faults.empty()) << pick_test::lines(faults);
    }
}

TEST_F(PickLists, PicturesAt1024By640And1280By800) {
    for (const auto& [w, hgt] : {std::pair{1024, 640}, std::pair{1280, 800}}) {
        resize(w, hgt);
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w));
            ASSERT_NE(bring_up(c), nullptr);
            h.move(5, hgt - 5);
            h.repaint();
            EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(),
                                                     "pick_" + std::string(c.name) + "_" + std::to_string(w)));
        }
    }
}

}  // namespace
}  // namespace vt
