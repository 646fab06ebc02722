// Vouchers typed key by key on the voucher screen, saved, reopened, altered,
// duplicated, cancelled and deleted; the saved vouchers are compared with
// what the keys should have made, to the paisa.
#include <map>

#include "tests/ui/classic/voucher/voucher_fixture.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/ledger_form.h"

namespace vt {
namespace {

struct EntryCase {
    const char* name;
    const char* type;
    const char* keys;                              // key script; ends with Ctrl+A
    std::map<std::string, std::int64_t> expected;  // ledger -> amount (paise, debit +)
    std::int64_t party_amount = 0;                 // the voucher's party entry, when it has one
};

class Entry : public VoucherTest {};

TEST_F(Entry, TypedVouchersAreSavedAsTyped) {
    const EntryCase cases[] = {
        {"single-entry payment to two ledgers",
         "Payment",
         "{ENTER}{ENTER}Rent{ENTER}1000{ENTER}Wages{ENTER}500{ENTER}^a",
         {{"Rent", 100000}, {"Wages", 50000}, {"Cash", -150000}}},
        {"single-entry contra deposits cash in the bank",
         "Contra",
         "{ENTER}HDFC Bank{ENTER}Cash{ENTER}5,000{ENTER}^a",
         {{"HDFC Bank", 500000}, {"Cash", -500000}}},
        {"journal in Dr/Cr lines, second amount filled in",
         "Journal",
         "{ENTER}{ENTER}Rent{ENTER}700{ENTER}{ENTER}HDFC Bank{ENTER}^a",
         {{"Rent", 70000}, {"HDFC Bank", -70000}}},
        {"sales invoice of two items with CGST and SGST",
         "Sales",
         "{ENTER}{ENTER}{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}"
         "Widget{ENTER}2{ENTER}{ENTER}1000{ENTER}{ENTER}{ENTER}"
         "Gadget{ENTER}3{ENTER}{ENTER}500{ENTER}{ENTER}{ENTER}^a",
         {{"Sales", -350000}, {"CGST", -27000}, {"SGST", -27000}, {"Ravi Traders", 404000}},
         404000},
        {"purchase invoice from a supplier",
         "Purchase",
         "{ENTER}{ENTER}{ENTER}Supplier Co{ENTER}Purchase{ENTER}"
         "Widget{ENTER}10{ENTER}{ENTER}100{ENTER}{ENTER}{ENTER}^a",
         {{"Purchase", 100000}, {"CGST", 9000}, {"SGST", 9000}, {"Supplier Co", -118000}},
         -118000},
        {"sales to another state takes IGST",
         "Sales",
         "{ENTER}{ENTER}{ENTER}Delhi Stores{ENTER}{ENTER}Sales{ENTER}"
         "Widget{ENTER}1{ENTER}{ENTER}999.99{ENTER}{ENTER}{ENTER}^a",
         // 999.99 at 18 % is 179.9982, 180.00; the total 1,179.99 rounds up by 0.01.
         {{"Sales", -99999}, {"IGST", -18000}, {"Round Off", -1}, {"Delhi Stores", 118000}},
         118000},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = vouchers();
        open(c.type);
        h.script(c.keys);
        // A bill-wise pop-up on the way is answered with its proposal.
        for (int i = 0; i < 3 && h.top<GridPopup>(); ++i) h.ctrl('A');
        ASSERT_EQ(vouchers(), before + 1) << h.status() << " / " << h.top<VoucherScreen>()->error;
        const Voucher v = last();
        std::int64_t sum = 0;
        for (const ::Entry& e : v.entries) sum += e.amount;
        EXPECT_EQ(sum, 0);
        EXPECT_EQ(b().check_voucher(v), "");
        std::map<std::string, std::int64_t> got;
        for (const ::Entry& e : v.entries) got[b().ledger_name(e.ledger)] += e.amount;
        EXPECT_EQ(got, c.expected);
        if (c.party_amount) {
            EXPECT_EQ(on(v, b().ledger_name(v.party)), c.party_amount);
        }
        EXPECT_NE(h.status().find("Saved " + std::string(c.type) + " No. "), std::string::npos) << h.status();
        // The screen waits with a fresh voucher of the same type.
        auto* s = h.top<VoucherScreen>();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->altering);
        EXPECT_EQ(s->voucher.id, 0);
        app().pop();
    }
}

TEST_F(Entry, PayrollAndStockJournalByKeys) {
    CostCentre asha;
    asha.name = "Asha";
    asha.employee = true;
    b().save_cost_centre(asha);
    for (auto [name, type] : {std::pair{"Basic Pay", "Earnings for Employees"}, std::pair{"PF Deduction", "Deductions from Employees"}}) {
        Ledger l;
        l.name = name;
        l.grp = b().group_id_by_name("Indirect Expenses");
        l.payhead_type = type;
        b().save_ledger(l);
    }
    // Payroll: earnings are debits, deductions credits, the account takes the rest.
    VoucherScreen& p = open("Payroll");
    ASSERT_EQ(p.mode, classic::kModePayroll);
    h.script("{ENTER}{ENTER}Asha{ENTER}Basic Pay{ENTER}20000{ENTER}Asha{ENTER}PF Deduction{ENTER}1800{ENTER}^a");
    ASSERT_EQ(vouchers(), 1) << p.error;
    Voucher v = last();
    EXPECT_EQ(on(v, "Basic Pay"), 2000000);
    EXPECT_EQ(on(v, "PF Deduction"), -180000);
    EXPECT_EQ(on(v, "Cash"), -1820000);
    ASSERT_EQ(v.entries[1].cc.size(), 1u);
    EXPECT_EQ(v.entries[1].cc[0].amount, -180000);

    // Stock journal: consumption and production lines keep their roles.
    VoucherScreen& s = open("Stock Journal");
    h.script("{ENTER}Widget{ENTER}2{ENTER}100{ENTER}{ENTER}{ENTER}Gadget{ENTER}1{ENTER}200{ENTER}{ENTER}^a");
    ASSERT_EQ(vouchers(), 2) << s.error;
    v = last();
    ASSERT_EQ(v.inv.size(), 2u);
    EXPECT_EQ(v.inv[0].role, classic::kRoleSource);
    EXPECT_EQ(v.inv[0].amount, 20000);
    EXPECT_EQ(v.inv[1].role, classic::kRoleDest);
    EXPECT_EQ(v.inv[1].qty, 1);
}

TEST_F(Entry, SalesOrderKeepsItsLinesOnTheVoucher) {
    VoucherScreen& s = open("Sales Order");
    // No reference row on an order: date, party, consignee, then the items
    // with their due date.
    h.script("{ENTER}Ravi Traders{ENTER}{ENTER}Widget{ENTER}5{ENTER}100{ENTER}30-4{ENTER}{ENTER}^a");
    ASSERT_EQ(vouchers(), 1) << s.error;
    const Voucher v = last();
    EXPECT_TRUE(v.entries.empty());
    EXPECT_EQ(v.party, id_of("Ravi Traders"));
    ASSERT_EQ(v.inv.size(), 1u);
    EXPECT_EQ(v.inv[0].qty, 5);
    EXPECT_EQ(v.inv[0].amount, 50000);
    EXPECT_EQ(v.inv[0].due, 20260430);
    EXPECT_EQ(v.inv[0].order_no, v.number);
}

// Alt+C on a voucher field makes the ledger under the group the field asks
// for (a party: Sundry Debtors or Creditors; a line that takes any ledger:
// the group is asked), not under the group the last ledger went to; once the
// ledger is made, the refusal of the name typed before leaves the voucher.
TEST_F(Entry, AltCLedgerGoesUnderTheFieldsGroupAndTheRefusalGoes) {
    const struct {
        const char* name;
        const char* type;
        const char* cell;
        const char* under;   // what the creation form starts with
        const char* chosen;  // what the test gives it
    } cases[] = {
        {"a sales party", "Sales", "party", "Sundry Debtors", "Sundry Debtors"},
        {"a purchase party", "Purchase", "party", "Sundry Creditors", "Sundry Creditors"},
        {"a payment line", "Payment", "l0:led", "", "Indirect Expenses"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        classic::masters::last_parent()["ledger"] = "Capital Account";
        VoucherScreen& v = open(c.type);
        v.focus(c.cell);
        h.type("Electr1200");
        h.press(plat::VK_RETURN);
        ASSERT_EQ(h.top<VoucherScreen>(), &v);
        EXPECT_NE(v.error.find("'Electr1200' is not in the list"), std::string::npos) << v.error;
        h.alt('C');
        auto* form = h.top<FormEditor>();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->title(), "Ledger Creation");
        EXPECT_EQ(form->values["under"], c.under);
        form->values["name"] = "Electricity " + std::to_string(++n);
        form->values["under"] = c.chosen;
        form->on_change(*form, "under");
        h.ctrl('A');
        ASSERT_EQ(h.top<VoucherScreen>(), &v) << h.status();
        const Ledger* made = b().ledger_by_name("Electricity " + std::to_string(n));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(b().group_by_id(made->grp)->name, c.chosen);
        EXPECT_EQ(v.error, "");
        while (h.depth() > 1) app().pop();
    }
}

TEST_F(Entry, EnterPastTheLastFieldAsksAcceptFirst) {
    open("Payment");
    h.script("{ENTER}{ENTER}Rent{ENTER}250{ENTER}{ENTER}{ENTER}");
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    EXPECT_EQ(h.top<ConfirmBox>()->question, "Accept?");
    EXPECT_EQ(vouchers(), 0);
    h.type("n");
    auto* s = h.top<VoucherScreen>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lines[0].amount, "250.00");  // declining keeps what was typed
    h.press(plat::VK_END);
    h.ctrl('A');
    EXPECT_EQ(vouchers(), 1);
}

TEST_F(Entry, SavedVoucherIsAlteredDuplicatedCancelledAndDeleted) {
    open("Sales");
    h.script("{ENTER}{ENTER}{ENTER}Ravi Traders{ENTER}{ENTER}Sales{ENTER}Widget{ENTER}2{ENTER}{ENTER}100{ENTER}^a");
    ASSERT_EQ(vouchers(), 1) << h.top<VoucherScreen>()->error;
    const std::int64_t id = last_id();
    app().pop();

    // Alteration: the quantity goes from 2 to 5; the voucher keeps its id.
    VoucherScreen& s = open("", id);
    EXPECT_EQ(s.title(), "Voucher Alteration");
    ASSERT_EQ(s.items.size(), 2u);  // the row and a blank one
    EXPECT_EQ(s.items[0].item, "Widget");
    s.focus("i0:qty");
    h.script("5{ENTER}");
    EXPECT_EQ(s.items[0].amount, "500.00");
    // The party's saved bill (New Ref 236.00) no longer covers the invoice:
    // accepting says so and opens the party's bill-wise details again.
    h.ctrl('A');
    EXPECT_EQ(s.error, "The party's bill-wise allocations (236.00) do not match the invoice amount (590.00) - allocate again");
    auto* grid = h.top<GridPopup>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->footer(), "Allocated 236.00 Dr  of  590.00 Dr");
    h.script("{ENTER}{ENTER}{ENTER}590{ENTER}^a");
    ASSERT_EQ(h.top<VoucherScreen>(), &s);
    h.ctrl('A');
    EXPECT_EQ(vouchers(), 1);
    EXPECT_NE(h.status().find("Altered Sales No. 1"), std::string::npos) << h.status();
    EXPECT_EQ(h.top<VoucherScreen>(), nullptr);  // the alteration screen closed
    Voucher v = b().load_voucher(id);
    EXPECT_EQ(on(v, "Sales"), -50000);
    EXPECT_EQ(on(v, "Ravi Traders"), 59000);

    // Duplicate: a new voucher with the next number.
    open("", id);
    h.alt('2');
    auto* dup = h.top<VoucherScreen>();
    ASSERT_NE(dup, nullptr);
    EXPECT_FALSE(dup->altering);
    EXPECT_EQ(dup->number, "2");
    h.ctrl('A');
    EXPECT_EQ(vouchers(), 2);
    app().pop();

    // Cancel keeps the number; delete removes the voucher.
    open("", id);
    h.alt('X');
    h.type("y");
    EXPECT_EQ(h.status(), "Voucher cancelled (number kept)");
    EXPECT_TRUE(b().load_voucher(id).cancelled);
    open("", last_id());
    h.alt('D');
    h.type("y");
    EXPECT_EQ(h.status(), "Voucher deleted");
    EXPECT_EQ(vouchers(), 1);
}

TEST_F(Entry, PageUpAndPageDownWalkTheTypesVouchers) {
    open("Payment");
    for (const char* amount : {"100", "200"}) h.script(std::string("{ENTER}{ENTER}Rent{ENTER}") + amount + "{ENTER}^a");
    ASSERT_EQ(vouchers(), 2);
    const std::int64_t second = last_id();
    h.press(plat::VK_NEXT);
    EXPECT_EQ(h.status(), "This is a new voucher - Page Up opens the earlier ones");
    h.press(plat::VK_PRIOR);
    auto* s = h.top<VoucherScreen>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->voucher.id, second);
    h.press(plat::VK_PRIOR);
    EXPECT_EQ(h.top<VoucherScreen>()->voucher.id, second - 1);
    h.press(plat::VK_PRIOR);
    EXPECT_EQ(h.status(), "No earlier Payment voucher");
    h.press(plat::VK_NEXT);
    h.press(plat::VK_NEXT);
    EXPECT_EQ(h.status(), "Last voucher passed - new voucher");
    EXPECT_FALSE(h.top<VoucherScreen>()->altering);
}

}  // namespace
}  // namespace vt
