// What the branch and tender screens store, read back by the sqlite3 program:
// a branch and a tender typed into their form with their godowns, a ledger's
// opening shared out over the branches, and the working place of "Work here".
#include <string>

#include "tests/support/run_command.h"
#include "tests/ui/modern/dims_fixture.h"

namespace mdims_test {
namespace {

class DimsOutside : public DimsApp {
protected:
    // The rows of the query as sqlite3 prints them ("|" between columns).
    std::string sqlite(const std::string& sql) {
        const auto r = testsupport::run_command("sqlite3 -batch -noheader '" + books().db_path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

TEST_F(DimsOutside, TypedPlacesTheirGodownsSharesAndWorkingPlaceAreStored) {
    const std::int64_t loan = make_ledger("Term Loan Account", "Sundry Debtors", 1000000);
    show_list();
    ASSERT_TRUE(click_text("+ New Branch"));
    auto* branch_form = h.top<mui::DimForm>();
    ASSERT_NE(branch_form, nullptr);
    h.type("Udaipur");
    branch_form->kit.focus_key("code");
    h.type("UDR");
    h.ctrl('S');
    ASSERT_EQ(h.status(), "Udaipur saved - its godown Udaipur Godown is ready");
    const std::int64_t udaipur = books().dim_by_name("Branch", "Udaipur")->id;

    ASSERT_TRUE(click_text("+ New Tender"));
    auto* tender_form = h.top<mui::DimForm>();
    ASSERT_NE(tender_form, nullptr);
    h.type("Lake Bund");
    tender_form->kit.focus_key("branch");
    enter("Udaipur");
    tender_form->kit.focus_key("value");
    h.type("125000.75");
    tender_form->kit.focus_key("start");
    h.type("10-7-26");
    h.ctrl('S');
    ASSERT_EQ(h.status(), "Lake Bund saved - its godown Lake Bund Site is ready");
    const std::int64_t bund = books().dim_by_name("Tender", "Lake Bund")->id;

    ASSERT_TRUE(click_text("Openings by branch"));
    auto* open = h.top<mui::DimOpenForm>();
    ASSERT_NE(open, nullptr);
    enter("Term Loan Account");
    h.type("4000.5");
    h.ctrl('S');
    ASSERT_EQ(h.status(), "Opening of Term Loan Account shared out");
    // The first Esc closes the list pop-up of a focused list field, if one
    // is open; the next one leaves the form.
    for (int i = 0; i < 2 && !h.top<mui::DimList>(); ++i) h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<mui::DimList>(), nullptr);
    ASSERT_TRUE(click_in_row("Udaipur", "Work here"));

    const std::string u = std::to_string(udaipur), t = std::to_string(bund);
    EXPECT_EQ(sqlite("SELECT dkind,name,code,state,branch,value,start FROM dims ORDER BY id"),
              "Branch|Udaipur|UDR|Rajasthan|0|0|0\nTender|Lake Bund|||" + u + "|12500075|20260710\n");
    EXPECT_EQ(sqlite("SELECT name,branch,tender FROM godowns WHERE branch>0 OR tender>0 ORDER BY id"),
              "Udaipur Godown|" + u + "|0\nLake Bund Site|" + u + "|" + t + "\n");
    EXPECT_EQ(sqlite("SELECT ledger,dim,amount FROM dim_openings"),
              std::to_string(loan) + "|" + u + "|400050\n");
    EXPECT_EQ(sqlite("SELECT v FROM meta WHERE k='cfg.mbview'"), u + "|0\n");
}

}  // namespace
}  // namespace mdims_test
