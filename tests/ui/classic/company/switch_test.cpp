// Switch Company: the rows with the open company marked, the exit row, the
// selection, hot keys cleared, and the message when there is nothing to list.
#include "books/books.h"
#include "tests/ui/classic/company/company_fixture.h"
#include "ui/classic/company_switch.h"
#include "ui/classic/menu.h"

namespace company_test {
namespace {

class SwitchTest : public CompanyTest {
protected:
    MenuScreen* menu() { return h.top<MenuScreen>(); }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const MenuItem& m : menu()->items) out.push_back(m.label);
        return out;
    }
};

TEST_F(SwitchTest, NothingToListSaysWhereItLooked) {
    classic::switch_company(app());
    EXPECT_EQ(h.status(), "No other company in " + data() + " (Alt+P on Select Company to look in another folder)");
    EXPECT_EQ(h.top_title(), "Select Company");
}

TEST_F(SwitchTest, OneOpenCompanySelectsTheExitRow) {
    open_company("Om Traders");
    classic::switch_company(app());
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->title_text, "Switch Company");
    EXPECT_TRUE(menu()->popup);
    const std::vector<std::string> want = {"Companies in " + data(), "Om Traders  (10000)  - open now",
                                           "Current company", "Exit Om Traders - go to Select Company"};
    EXPECT_EQ(labels(), want);
    EXPECT_EQ(menu()->items[menu()->current].label, "Exit Om Traders - go to Select Company");
    for (const MenuItem& m : menu()->items) EXPECT_EQ(m.heading ? 0 : m.hotkey, 0);
    // Choosing the open company only closes the menu.
    menu()->activate(1);
    EXPECT_TRUE(app().company_open);
    EXPECT_NE(h.top_title(), "Switch Company");
}

TEST_F(SwitchTest, SwitchingOpensTheOtherAndExitCloses) {
    make_company("Acme");
    const std::string copy = make_company("Online Copy");
    {
        Books b;
        b.open_company(copy);
        b.set_meta("sync_company", "c-9");  // reached only through the online list
    }
    open_company("Om Traders");
    classic::switch_company(app());
    EXPECT_EQ(labels().size(), 5u);
    EXPECT_EQ(menu()->items[menu()->current].label, "Acme  (10000)");
    h.type("o");  // no hot keys: a letter moves the selection but opens nothing
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(app().books.company.name, "Om Traders");
    h.press(plat::VK_UP);
    EXPECT_EQ(menu()->items[menu()->current].label, "Acme  (10000)");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(app().books.company.name, "Acme");
    classic::switch_company(app());
    EXPECT_EQ(menu()->items[menu()->current].label, "Om Traders  (10002)");
    h.press(plat::VK_UP);
    h.press(plat::VK_UP);  // past the heading, round to the exit row
    EXPECT_EQ(menu()->items[menu()->current].label, "Exit Acme - go to Select Company");
    h.press(plat::VK_RETURN);
    EXPECT_FALSE(app().company_open);
    EXPECT_EQ(h.titles(), std::vector<std::string>{"Select Company"});
}

}  // namespace
}  // namespace company_test
