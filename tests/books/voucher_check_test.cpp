// Voucher validation: each rule's message, word for word, and the order in
// which the rules run.
#include <gtest/gtest.h>

#include <functional>

#include "voucher_fixture.h"

namespace {

// Bends a valid voucher until it breaks a chosen rule and compares the text from b.check_voucher,
// where an empty string means accepted. The company fixture supplies the books, the ledgers and
// the voucher builders, and SetUp adds the items and the cost centre the cases need. Debits are
// positive and credits negative, in paise. When a voucher breaks several rules the expected text
// shows which rule runs first, so reordering the checks breaks these tests even if each rule still
// works.
class Check : public vt::Company {
public:
    // Row ids filled in by SetUp. The cc here is the id of the Office cost centre, while the cc of
    // an entry is its list of allocations, so {c.cc, 60} is a centre and an amount.
    std::int64_t widget = 0, batched = 0, main_godown = 0, cc = 0;

    // The base SetUp has to run first, because item() and the inserts below work on the company it
    // prepares.
    void SetUp() override {
        vt::Company::SetUp();
        widget = item("Widget");
        // The last argument makes Syrup an item that needs a batch. Widget is made without it, so
        // cases about other rules can use Widget and not meet the batch message.
        batched = item("Syrup", "Avg. Cost", true);
        main_godown = b.godown_by_name("Main Location")->id;
        exec_sql(b.db, "INSERT INTO cost_centres(name) VALUES('Office')");
        // The cost centre was inserted by plain SQL, so the masters are loaded again before the
        // lookup by name, whose result is used without a null check.
        b.load_masters();
        cc = b.cost_centre_by_name("Office")->id;
    }

    // The two sides are given separately so that a case can unbalance them: journal(50000, 40000)
    // makes entries of 50000 and -40000, a difference of 10000 paise, reported as 100.00.
    Voucher journal(std::int64_t dr, std::int64_t cr) { return voucher("Journal", 20260501, {{expense, dr}, {cash, -cr}}); }
};

TEST_F(Check, AccountingRules) {
    // The function builds its voucher from the running fixture, and the text in what is printed on
    // a mismatch to tell which case failed.
    struct Case {
        const char* what;
        std::function<Voucher(Check&)> make;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"valid journal", [](Check& c) { return c.journal(50000, 50000); }, ""},
        {"no type", [](Check& c) { Voucher v = c.journal(1, 1); v.vtype = 0; return v; }, "Select a voucher type"},
        {"30 February", [](Check& c) { Voucher v = c.journal(1, 1); v.date = 20260230; return v; }, "Invalid voucher date"},
        {"year 1900", [](Check& c) { Voucher v = c.journal(1, 1); v.date = 19001231; return v; }, "Invalid voucher date"},
        {"year 3000", [](Check& c) { Voucher v = c.journal(1, 1); v.date = 30000101; return v; }, "Invalid voucher date"},
        {"before books", [](Check& c) { Voucher v = c.journal(1, 1); v.date = 20260331; return v; },
         "Date is before books beginning (1-Apr-26)"},
        {"ref date after date", [](Check& c) { Voucher v = c.journal(1, 1); v.ref_date = 20260502; return v; },
         "Reference date cannot be after voucher date"},
        {"one entry", [](Check& c) { Voucher v = c.journal(1, 1); v.entries.pop_back(); return v; },
         "A voucher needs at least two ledger entries"},
        {"ledger missing", [](Check& c) { Voucher v = c.journal(1, 1); v.entries[1].ledger = 9999; return v; },
         "Ledger not found"},
        {"more debit", [](Check& c) { return c.journal(50000, 40000); },
         "Debit and Credit totals do not match (difference 100.00)"},
        {"more credit", [](Check& c) { return c.journal(40000, 50000); },
         "Debit and Credit totals do not match (difference (-)100.00)"},
        {"bill-wise sum",
         [](Check& c) {
             // The debtor's entry is 100000 and its only bill 60000, so the message shows 600.00
             // against 1,000.00. The voucher itself balances, which keeps the totals rule out of
             // the way.
             Voucher v = c.voucher("Sales", 20260501, {{c.debtor, 100000}, {c.sales, -100000}}, c.debtor);
             v.entries[0].bills.push_back({0, "New Ref", "S1", 0, 60000});
             return v;
         },
         "Bill-wise allocation of Ravi Stores (600.00) must equal 1,000.00"},
        {"bill name blank",
         [](Check& c) {
             // A name made of spaces counts as blank. The bill amount equals the entry, so the
             // name is the only fault.
             Voucher v = c.voucher("Sales", 20260501, {{c.debtor, 100000}, {c.sales, -100000}}, c.debtor);
             v.entries[0].bills.push_back({0, "New Ref", "   ", 0, 100000});
             return v;
         },
         "Bill name is required for Ravi Stores"},
        {"on account without name",
         [](Check& c) {
             // An On Account allocation is the kind that may go without a name. Its amount carries
             // the sign of the entry, here a credit of -100000.
             Voucher v = c.voucher("Receipt", 20260501, {{c.cash, 100000}, {c.debtor, -100000}});
             v.entries[1].bills.push_back({0, "On Account", "", 0, -100000});
             return v;
         },
         ""},
        {"allocations on a ledger that is not bill-wise are not checked",
         [](Check& c) {
             // The allocation has a blank name and covers 5 of 100, two faults on a bill-wise
             // ledger, yet the voucher passes because the expense ledger is not one.
             Voucher v = c.journal(100, 100);
             v.entries[0].bills.push_back({0, "New Ref", "", 0, 5});
             return v;
         },
         ""},
        {"sales line amounts compared by size",
         [](Check& c) { return c.invoice("Sales", 20260501, c.debtor, c.widget, 10, 118000); }, ""},
        {"item total differs",
         [](Check& c) {
             // The same invoice passes unchanged in the case above. Lowering only the item line to
             // 100000 leaves the Sales entry at 118000, and the two no longer agree.
             Voucher v = c.invoice("Sales", 20260501, c.debtor, c.widget, 10, 118000);
             v.entries[1].inv[0].amount = 100000;
             return v;
         },
         "Item total does not match ledger amount for Sales"},
        {"entry item missing",
         [](Check& c) {
             Voucher v = c.invoice("Sales", 20260501, c.debtor, c.widget, 10, 1000);
             v.entries[1].inv[0].item = 777;
             return v;
         },
         "Stock item not found"},
        {"entry quantity negative",
         [](Check& c) {
             Voucher v = c.invoice("Sales", 20260501, c.debtor, c.widget, 10, 1000);
             v.entries[1].inv[0].qty = -1;
             return v;
         },
         "Quantity cannot be negative"},
        {"entry batch missing", [](Check& c) { return c.invoice("Sales", 20260501, c.debtor, c.batched, 1, 1000); },
         "Batch is required for Syrup"},
        {"cost centre missing",
         [](Check& c) {
             // The allocation equals the entry's 100, so the unknown centre is the only thing
             // wrong.
             Voucher v = c.journal(100, 100);
             v.entries[0].cc.push_back({4242, 100});
             return v;
         },
         "Cost centre not found"},
        {"cost centre sum",
         [](Check& c) {
             // The centre exists but receives 60 of the entry's 100; a partial allocation is
             // refused.
             Voucher v = c.journal(100, 100);
             v.entries[0].cc.push_back({c.cc, 60});
             return v;
         },
         "Cost centre allocation of Rent must equal the ledger amount"},
        {"contra with a debtor",
         [](Check& c) { return c.voucher("Contra", 20260501, {{c.bank, 500}, {c.debtor, -500}}); },
         "Contra can only use Cash/Bank ledgers (Ravi Stores is not)"},
        {"contra cash and bank", [](Check& c) { return c.voucher("Contra", 20260501, {{c.bank, 500}, {c.cash, -500}}); },
         ""},
        // Amounts near the limit of paise must not wrap round into a balance.
        {"entries that would wrap round to zero",
         [](Check& c) {
             // The three amounts add up to 18446744073709551616, which is 2 to the power 64, so a
             // plain 64-bit sum would come to zero and look balanced. The expected difference is
             // the largest signed 64-bit value, 9223372036854775807 paise: the sum stops at the
             // limit.
             return c.voucher("Journal", 20260501,
                              {{c.expense, 9000000000000000000}, {c.expense, 9000000000000000000},
                               {c.cash, 446744073709551616}});
         },
         "Debit and Credit totals do not match (difference 92,23,37,20,36,85,47,758.07)"},
        {"bills that would wrap round to the entry amount",
         [](Check& c) {
             Voucher v = c.voucher("Sales", 20260501, {{c.debtor, 100}, {c.sales, -100}}, c.debtor);
             // These bills add up to 2 to the power 64 plus 100, which would wrap round to exactly
             // the entry's 100. The sum must stop at the largest 64-bit value here too.
             v.entries[0].bills = {{0, "New Ref", "A", 0, 9000000000000000000},
                                   {0, "New Ref", "B", 0, 9000000000000000000},
                                   {0, "New Ref", "C", 0, 446744073709551716}};
             return v;
         },
         "Bill-wise allocation of Ravi Stores (92,23,37,20,36,85,47,758.07) must equal 1.00"},
        // Several rules broken at once: the first in order is reported.
        {"books beginning before reference date",
         [](Check& c) {
             // Three rules are broken: the date is before 1 April 2026, the reference date is
             // later than the voucher date, and 1 does not balance 2.
             Voucher v = c.journal(1, 2);
             v.date = 20260331;
             v.ref_date = 20260402;
             return v;
         },
         "Date is before books beginning (1-Apr-26)"},
        {"an entry's own rules before the totals",
         [](Check& c) {
             // The totals are off by 10000 as well, but each entry's allocations are looked at
             // before the totals are compared.
             Voucher v = c.voucher("Sales", 20260501, {{c.debtor, 100000}, {c.sales, -90000}}, c.debtor);
             v.entries[0].bills.push_back({0, "New Ref", "S1", 0, 60000});
             return v;
         },
         "Bill-wise allocation of Ravi Stores (600.00) must equal 1,000.00"},
        {"item total before bill-wise",
         [](Check& c) {
             // On one entry the item line is 999 against 1000, and the bill has no name and the
             // wrong amount. The item total is reported, so it is checked before the bills.
             Voucher v = c.voucher("Sales", 20260501, {{c.debtor, 1000}, {c.sales, -1000}}, c.debtor);
             v.entries[0].inv.push_back(line(c.widget, 1, 999));
             v.entries[0].bills.push_back({0, "New Ref", "", 0, 5});
             return v;
         },
         "Item total does not match ledger amount for Ravi Stores"},
        {"entries in order, then the contra rule",
         [](Check& c) {
             // The first entry already breaks the contra rule, yet the fault reported is in the
             // third, where -50 is allocated out of -100. The contra rule therefore runs only
             // after the entries have been walked. The amounts 500, -400 and -100 balance.
             Voucher v = c.voucher("Contra", 20260501, {{c.debtor, 500}, {c.cash, -400}, {c.bank, -100}});
             v.entries[2].cc.push_back({c.cc, -50});
             return v;
         },
         "Cost centre allocation of State Bank must equal the ledger amount"},
    };
    // The vouchers are checked and not saved, so no case can affect a later one.
    for (const Case& c : cases) EXPECT_EQ(b.check_voucher(c.make(*this)), c.want) << c.what;
}

TEST_F(Check, EdgeDatesAreAccepted) {
    // The start of the books is moved back both in the stored row and in the loaded company, so
    // the two agree. With the usual start in April 2026 the 1901 date would be refused as too
    // early.
    exec_sql(b.db, "INSERT INTO meta(k,v) VALUES('books_from','19010101') ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    b.company.books_from = 19010101;
    Voucher v = journal(100, 100);
    v.date = 19010101;
    EXPECT_EQ(b.check_voucher(v), "");
    // Together with the refused 19001231 and 30000101 above, this fixes the accepted dates as 1901
    // to 2999, both ends included.
    v.date = 29991231;
    EXPECT_EQ(b.check_voucher(v), "");
}

TEST_F(Check, InventoryRules) {
    // Saved beforehand so that the number DN-1 is already taken when the last case asks for it.
    Voucher first = stock_doc("Delivery Note", 20260501, debtor, {line(widget, 1, 0)});
    first.number = "DN-1";
    save(first);
    struct Case {
        const char* what;
        std::function<Voucher(Check&)> make;
        std::string want;
    };
    // The arguments of line() are item, quantity, amount and, where given, godown. An id such as
    // 99 or 555 stands for a row that does not exist.
    const std::vector<Case> cases = {
        {"no lines", [](Check& c) { return c.stock_doc("Delivery Note", 20260501, c.debtor, {}); },
         "Enter at least one stock item"},
        {"item missing", [](Check& c) { return c.stock_doc("Delivery Note", 20260501, c.debtor, {line(99, 1, 0)}); },
         "Stock item not found"},
        {"godown missing",
         [](Check& c) { return c.stock_doc("Delivery Note", 20260501, c.debtor, {line(c.widget, 1, 0, 555)}); },
         "Godown not found"},
        {"negative quantity",
         [](Check& c) { return c.stock_doc("Delivery Note", 20260501, c.debtor, {line(c.widget, -1, 0)}); },
         "Quantity cannot be negative for Widget"},
        {"negative count", [](Check& c) { return c.stock_doc("Physical Stock", 20260501, 0, {line(c.widget, -1, 0)}); },
         "Counted quantity cannot be negative"},
        {"journal line without role",
         [](Check& c) { return c.stock_doc("Stock Journal", 20260501, 0, {line(c.widget, 1, 0)}); },
         "Stock journal lines must be source or destination"},
        {"batch on a note", [](Check& c) { return c.stock_doc("Delivery Note", 20260501, c.debtor, {line(c.batched, 1, 0)}); },
         "Batch is required for Syrup"},
        {"batch not needed on an order",
         [](Check& c) { return c.stock_doc("Sales Order", 20260501, c.debtor, {line(c.batched, 1, 0)}); }, ""},
        {"manufacturing with sources only",
         [](Check& c) {
             // With role 1 the line is a source. Manufacturing needs a destination too, so one
             // side alone is refused.
             InvLine l = line(c.widget, 1, 0);
             l.role = 1;
             return c.stock_doc("Manufacturing Journal", 20260501, 0, {l});
         },
         "Manufacturing needs both components (source) and product (destination)"},
        {"stock journal with a source only passes without party",
         [](Check& c) {
             // The same single source line is enough for a Stock Journal, which also needs no
             // party.
             InvLine l = line(c.widget, 1, 0);
             l.role = 1;
             return c.stock_doc("Stock Journal", 20260501, 0, {l});
         },
         ""},
        {"note without party", [](Check& c) { return c.stock_doc("Delivery Note", 20260501, 0, {line(c.widget, 1, 0)}); },
         "Party A/c name is required"},
        {"physical stock without party", [](Check& c) { return c.stock_doc("Physical Stock", 20260501, 0, {line(c.widget, 3, 0)}); },
         ""},
        {"journal lines of another role",
         [](Check& c) {
             // Role 3 gets past the check that a line has a role, but counts as neither source nor
             // destination, so the voucher is refused for having no usable line.
             InvLine l = line(c.widget, 1, 0);
             l.role = 3;
             return c.stock_doc("Stock Journal", 20260501, 0, {l});
         },
         "Enter source or destination items"},
        {"lines in order, each line's rules in order",
         [](Check& c) {
             // The second line has an unknown godown and a negative quantity, the third an unknown
             // item, and the party is missing. The first line's batch fault wins, so a line is
             // checked completely before the next one, and the party after the lines.
             InvLine bad_qty = line(c.batched, -1, 0, 555);
             return c.stock_doc("Delivery Note", 20260501, 0, {line(c.batched, 1, 0), bad_qty, line(99, 1, 0)});
         },
         "Batch is required for Syrup"},
        {"godown before quantity and batch",
         [](Check& c) { return c.stock_doc("Delivery Note", 20260501, 0, {line(c.batched, -1, 0, 555)}); },
         "Godown not found"},
        {"duplicate number before the lines",
         [](Check& c) {
             // The voucher has neither lines nor party, but the taken number is reported ahead of
             // both.
             Voucher v = c.stock_doc("Delivery Note", 20260501, 0, {});
             v.number = "DN-1";
             return v;
         },
         "Duplicate voucher number 'DN-1' for Delivery Note"},
    };
    for (const Case& c : cases) EXPECT_EQ(b.check_voucher(c.make(*this)), c.want) << c.what;
}

TEST_F(Check, NumbersRequiredAndDuplicates) {
    // The two types are both numbered by hand and differ only in prevent_dup, so a different
    // answer for the same voucher comes from that setting.
    exec_sql(b.db, "INSERT INTO vtypes(name,base,numbering,prevent_dup) VALUES('Manual Journal','Journal','Manual',1),"
                   "('Loose Journal','Journal','Manual',0)");
    b.load_masters();
    Voucher v = voucher("Manual Journal", 20260501, {{expense, 100}, {cash, -100}});
    // Spaces count as no number. The strict type refuses that, while the loose type accepts it
    // just below.
    v.number = "  ";
    EXPECT_EQ(b.check_voucher(v), "Voucher number is required");
    v.vtype = type_id("Loose Journal");
    EXPECT_EQ(b.check_voucher(v), "");

    v.vtype = type_id("Manual Journal");
    v.number = "J-1";
    const std::int64_t id = save(v);
    v.id = 0;  // a second, new voucher with the same number
    EXPECT_EQ(b.check_voucher(v), "Duplicate voucher number 'J-1' for Manual Journal");
    // The voucher's own number does not count against it when it is altered.
    Voucher again = b.load_voucher(id);
    EXPECT_EQ(b.check_voucher(again), "");
    // Cancelled vouchers still hold their number; exact texts only.
    b.cancel_voucher(id);
    EXPECT_EQ(b.check_voucher(v), "Duplicate voucher number 'J-1' for Manual Journal");
    v.number = "j-1";
    EXPECT_EQ(b.check_voucher(v), "");
}

TEST_F(Check, ImportModeChecksLess) {
    // The voucher is dated before the books begin and has a single entry. Importing lets both
    // pass, and the lone amount of zero still balances.
    Voucher v = voucher("Journal", 20200101, {{expense, 0}});
    EXPECT_EQ(b.check_voucher(v), "Date is before books beginning (1-Apr-26)");
    b.importing = true;
    EXPECT_EQ(b.check_voucher(v), "");
    // An entry for an unknown ledger is refused even while importing, although its amount of zero
    // changes no total.
    v.entries.push_back(Entry{0, 4444, 0, {}, {}, {}});
    EXPECT_EQ(b.check_voucher(v), "Ledger not found");
    v.entries.pop_back();
    // With the extra entry removed, the remaining one is -250 alone. Totals must still balance
    // during an import, and the difference is shown as (-)2.50.
    v.entries[0].amount = -250;
    EXPECT_EQ(b.check_voucher(v), "Debit and Credit totals do not match (difference (-)2.50)");
    Voucher note = stock_doc("Delivery Note", 20260501, 0, {line(999, 1, 0)});
    EXPECT_EQ(b.check_voucher(note), "Stock item not found");
    // Putting in a real item removes the only fault that importing still reports on this note.
    note.inv[0].item = widget;
    EXPECT_EQ(b.check_voucher(note), "");  // no party needed while importing
    // The voucher is still out of balance by 250, but an impossible calendar date is reported
    // first, importing or not.
    v.date = 20260230;
    EXPECT_EQ(b.check_voucher(v), "Invalid voucher date");
}

}  // namespace
