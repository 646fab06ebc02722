// The classic way into "Party in all Businesses" on a whole App: the pick
// list of the open company's common parties (employees, the walk-in customer
// and other ledgers left out), "No parties yet" when there are none, and the
// chosen party's report for the period of the moment of the choice.
#include <gtest/gtest.h>

#include "books/company_create.h"
#include "platform/keys.h"
#include "reports/screen.h"
#include "tests/dims/dgroups2_books.h"
#include "tests/support/app_harness.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace {

class Dgroups2Pick : public ::testing::Test {
protected:
    testsupport::AppHarness h;

    void open_company() {
        CompanyInfo info;
        info.name = "Pick Traders";
        info.fy_from = info.books_from = 20260401;
        const std::string path = new_company(h.app().data_path, info, 0);
        App& a = h.app();
        a.books.open_company(path);
        a.company_open = true;
        a.books.working_date = 20270331;
        a.period_from = 20260401;
        a.period_to = 20270331;
    }
    std::vector<std::string> listed() {
        auto* list = h.top<MenuScreen>();
        std::vector<std::string> out;
        if (!list) return out;
        for (const MenuItem& m : list->all_items.empty() ? list->items : list->all_items) out.push_back(m.label);
        return out;
    }
};

TEST_F(Dgroups2Pick, OnlyCommonPartiesAreOfferedAndNoneSaysSo) {
    open_company();
    dg2::Biz co(h.app().books);
    const std::int64_t staff = co.ledger("Salesman Raju", "Sundry Creditors");
    h.app().books.set_meta("qemp." + std::to_string(staff), "1");
    co.ledger("Walk-in Customer", "Sundry Debtors");
    co.ledger("Rent", "Indirect Expenses");
    const std::size_t depth = h.depth();
    classic::pick_party_all(h.app());
    EXPECT_EQ(h.depth(), depth);
    EXPECT_EQ(h.status(), "No parties yet");
    EXPECT_FALSE(h.status_error());

    co.ledger("Mohan Suppliers", "Sundry Creditors");
    const std::int64_t sub = co.insert(
        "INSERT INTO groups(name,parent,nature) VALUES(?,(SELECT id FROM groups WHERE name='Sundry Debtors'),'A')",
        {"Retail Debtors"});
    (void)sub;
    co.ledger("Anil & Co", "Retail Debtors");
    classic::pick_party_all(h.app());
    EXPECT_EQ(h.top_title(), "Party in all Businesses - choose the party");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Anil & Co", "Mohan Suppliers"}));
}

TEST_F(Dgroups2Pick, TheChosenPartyOpensItsReportForThePeriodOfTheMoment) {
    open_company();
    dg2::Biz co(h.app().books);
    const std::int64_t mohan = co.ledger("Mohan Suppliers", "Sundry Creditors", -120000);
    classic::pick_party_all(h.app());
    ASSERT_EQ(h.top_title(), "Party in all Businesses - choose the party");
    const std::size_t depth = h.depth();
    // The period changes while the list is open.
    h.app().period_from = 20260501;
    h.app().period_to = 20260930;
    h.press(plat::VK_RETURN);
    auto* report = h.top<reports::ReportScreen>();
    ASSERT_NE(report, nullptr) << h.top_title() << " / " << h.status();
    EXPECT_EQ(h.depth(), depth);  // the list gave way to the report
    EXPECT_EQ(report->query.key, "partyall");
    EXPECT_EQ(report->query.id, mohan);
    EXPECT_EQ(report->query.from, 20260501);
    EXPECT_EQ(report->query.to, 20260930);
    h.repaint();
    EXPECT_EQ(report->table.title, "Party in all Businesses: Mohan Suppliers");
    EXPECT_TRUE(h.drawn_text_contains("1,200.00 Cr"));
}

}  // namespace
