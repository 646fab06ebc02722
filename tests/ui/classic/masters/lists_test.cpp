// Master lists for pickers, the opening bill-wise grid and the closing
// texts of the voucher screen's lists with their cache.
#include "tests/ui/classic/masters/masters_fixture.h"

#include "ui/classic/masters/lookups.h"

namespace masters_test {
namespace {

using classic::masters::master_list;

std::vector<std::string> texts(const std::vector<Opt>& v) {
    std::vector<std::string> out;
    for (const Opt& o : v) out.push_back(o.text + (o.detail.empty() ? "" : " [" + o.detail + "]"));
    return out;
}

TEST_F(MastersTest, MasterLists) {
    Group g;
    g.name = "aaa projects";
    g.alias = "AP";
    g.parent = group_id("Indirect Expenses");
    books().save_group(g);
    auto groups = master_list(h.app(), "group+primary");
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(groups[0].text, "Primary");
    EXPECT_EQ(groups[1].text, "aaa projects");  // lower case sorts as if capital
    EXPECT_EQ(groups[1].alias, "AP");
    EXPECT_EQ(groups[1].detail, "Indirect Expenses");
    for (const Opt& o : groups)
        if (o.text == "Capital Account") {
            EXPECT_EQ(o.detail, "Primary");
        }

    // Item category texts that differ only in case add one entry, spelled as the first item spells it.
    int n = 0;
    for (const char* cat : {"sheets", "Sheets", "SHEETS"}) {
        StockItem i;
        i.name = "Item " + std::to_string(++n);
        i.category = cat;
        books().save_item(i);
    }
    EXPECT_EQ(texts(master_list(h.app(), "category")), (std::vector<std::string>{"sheets"}));
    StockCategory c;
    c.name = "Sheets";
    books().save_stock_category(c);
    EXPECT_EQ(texts(master_list(h.app(), "category")), (std::vector<std::string>{"Sheets"}));

    CostCentre cc;
    cc.name = "Plant";
    books().save_cost_centre(cc);
    CostCentre emp;
    emp.name = "Kiran";
    emp.employee = true;
    emp.designation = "Fitter";
    books().save_cost_centre(emp);
    EXPECT_EQ(texts(master_list(h.app(), "cc")), (std::vector<std::string>{"Kiran [Employee]", "Plant"}));
    EXPECT_EQ(texts(master_list(h.app(), "employee")), (std::vector<std::string>{"Kiran [Fitter]"}));
    EXPECT_EQ(texts(master_list(h.app(), "cc+primary")).front(), "Primary");

    Unit u;
    u.symbol = "Tin";
    u.formal = "Tins";
    u.uqc = "CAN";
    books().save_unit(u);
    Unit plain;
    plain.symbol = "Zz";
    plain.formal = "Zeds";
    books().save_unit(plain);
    int found = 0;
    for (const Opt& o : master_list(h.app(), "unit")) {
        if (o.text == "Tin") found += o.detail == "Tins  CAN";
        if (o.text == "Zz") found += o.detail == "Zeds";
    }
    EXPECT_EQ(found, 2);
    EXPECT_TRUE(master_list(h.app(), "nonsense").empty());
    EXPECT_TRUE(master_list(h.app(), "budget").empty());

    // The budget grid's lists: headings, groups and ledgers in the books' order; the two budget types.
    const auto accounts = classic::masters::budget_account_list(h.app());
    ASSERT_FALSE(accounts.empty());
    EXPECT_TRUE(accounts[0].heading);
    EXPECT_EQ(accounts[0].text, "Groups");
    EXPECT_EQ(accounts[1].detail, "Group");
    EXPECT_EQ(accounts.back().detail, "Ledger");
    EXPECT_EQ(texts(classic::masters::budget_type_list()),
              (std::vector<std::string>{"On Nett Transactions", "On Closing Balance"}));
}

TEST_F(MastersTest, OpeningBillWiseGrid) {
    books().set_meta("f_party_bal", "0");
    FormEditor* f = open("ledger");
    f->values["name"] = "Nair Agencies";
    f->values["under"] = "Sundry Debtors";
    f->values["billwise"] = "Yes";
    f->values["open"] = "10,000.00";
    f->values["side"] = "Dr";
    f->rebuild();
    f->focus("side");
    h.press(plat::VK_RETURN);  // committing Dr/Cr opens the grid
    auto* g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title_text, "Opening bill-wise allocations for Nair Agencies");
    EXPECT_EQ(g->cell_text(0, "name"), "Opening");
    EXPECT_EQ(g->footer(), "Allocated: 10,000.00 Dr   of 10,000.00 Dr");
    g->rows = {{{"name", "B-1"}, {"amt", "6,000.00"}, {"side", "Dr"}},
               {{"name", "B-2"}, {"amt", "4,000.00"}, {"side", "Cr"}}};
    EXPECT_EQ(g->footer(), "Allocated: 2,000.00 Dr   of 10,000.00 Dr");
    // A name typed in a row without a side takes the ledger's side.
    g->rows.push_back({{"name", "B-3"}});
    g->on_change(*g, 2, "name");
    EXPECT_EQ(g->cell_text(2, "side"), "Dr");

    // Esc leaves the allocations as they were: the form saves its one default bill.
    h.press(plat::VK_ESCAPE);
    if (h.top<FormEditor>() != f) h.press(plat::VK_ESCAPE);  // "Quit without saving?": Esc leaves
    ASSERT_EQ(h.top<FormEditor>(), f);
    ASSERT_EQ(accept(f), "");
    const Ledger* l = books().ledger_by_name("Nair Agencies");
    ASSERT_TRUE(l);
    ASSERT_EQ(books().opening_bills(l->id).size(), 1u);
    h.app().pop();

    // One bill of 4,000 against an opening of 5,000: the grid takes it, the save refuses.
    f = open("ledger", l->id);
    f->values["open"] = "5,000.00";
    f->rebuild();
    f->focus("side");
    h.press(plat::VK_RETURN);
    g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    g->rows = {{{"name", "Bill 7"}, {"due", "30-6"}, {"amt", "4,000.00"}, {"side", "Dr"}}, {{"amt", "99"}}};
    g->accept();
    // Back on the form, past its last field, the form asks "Accept?": not yet.
    EXPECT_EQ(h.top_title(), "Confirm");
    h.press(plat::VK_ESCAPE);
    ASSERT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(accept(f), "Opening bill-wise allocations (4,000.00) must equal opening balance (5,000.00)");
    // The row without a name was dropped; the due date took the working date's year.
    f->focus("side");
    h.press(plat::VK_RETURN);
    g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->cell_text(0, "due"), "30-Jun-26");
    g->rows[0]["amt"] = "5,000.00";
    g->accept();
    if (h.top_title() == "Confirm") h.press(plat::VK_ESCAPE);
    ASSERT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(accept(f), "");
    const auto bills = books().opening_bills(l->id);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "Bill 7");
    EXPECT_EQ(bills[0].due, 20260630);
}

TEST_F(MastersTest, ClosingTextsFollowEveryWrite) {
    Ledger party;
    party.name = "Lal Bros";
    party.grp = group_id("Sundry Debtors");
    party.opening = 125000;
    books().save_ledger(party);
    Ledger zero;
    zero.name = "Quiet Ledger";
    zero.grp = group_id("Indirect Expenses");
    books().save_ledger(zero);
    const std::int64_t lal = books().ledger_by_name("Lal Bros")->id;
    const std::int64_t quiet = books().ledger_by_name("Quiet Ledger")->id;
    const std::int64_t cash = books().ledger_by_name("Cash")->id;

    const classic::ClosingInfo* info = &classic::closing_info(h.app());
    EXPECT_EQ(info->ledger_texts.at(lal), "1,250.00 Dr");
    EXPECT_EQ(info->ledger_texts.at(quiet), "");

    // A receipt saved through another connection to the same file is seen.
    {
        Books other;
        other.open_company(db_path);
        Voucher v;
        v.vtype = other.vtype_by_name("Receipt")->id;
        v.date = 20260501;
        v.entries = {Entry{0, cash, 200000, {}, {}, {}}, Entry{0, lal, -200000, {}, {}, {}}};
        other.save_voucher(v);
    }
    info = &classic::closing_info(h.app());
    EXPECT_EQ(info->ledger_texts.at(lal), "750.00 Cr");

    // A working date before the period start: both ends are the period start.
    h.app().books.working_date = 20260301;
    info = &classic::closing_info(h.app());
    EXPECT_EQ(info->ledger_texts.at(lal), "1,250.00 Dr");
}

}  // namespace
}  // namespace masters_test
