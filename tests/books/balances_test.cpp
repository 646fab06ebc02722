// Ledger totals, outstanding bills, open items, pending orders and notes,
// the voucher register and the opening rows.
#include <gtest/gtest.h>

#include "foundation/util.h"
#include "voucher_fixture.h"

namespace {

// Checks the figures a Books object derives from saved vouchers: ledger totals, pending bills,
// open items, orders, notes and the register. The fixture's helpers build small vouchers in which
// a positive amount is a debit and a negative one a credit, save them into the company b inherited
// from the base fixture, and the tests then query b for a period or up to a date. The answers also
// depend on state held in b, namely the start of the books, the working date and the working
// branch, so tests set these before asking. Where two queries cover the same ground, one is
// checked against the other.
class Balances : public vt::Company {
public:
    std::int64_t widget = 0;
    void SetUp() override {
        vt::Company::SetUp();
        widget = item("Widget");
    }
    // Changes the start date both in the stored settings and in the company record held in memory,
    // so that code reading either one sees the same date.
    void books_begin(int date) {
        b.set_meta("books_from", std::to_string(date));
        b.company.books_from = date;
    }
    // Debits cash and credits the party. With no kind given the credit carries no bill allocation
    // and stays on account; with one, the whole amount is allocated to the named bill.
    std::int64_t receipt(int date, std::int64_t party, std::int64_t amount, const std::string& kind = "",
                         const std::string& bill = "") {
        Voucher r = voucher("Receipt", date, {{cash, amount}, {party, -amount}});
        // entries[1] is the party line because of the order used in the line above. The allocation
        // takes the same negative sign as that line.
        if (!kind.empty()) r.entries[1].bills.push_back({0, kind, bill, 0, -amount});
        return save(r);
    }
    // Debits the party and credits Sales. An empty number leaves the numbering to save, as the
    // register test shows by finding its sale as number 1.
    std::int64_t sale(int date, std::int64_t party, std::int64_t amount, const std::string& number = "") {
        Voucher s = voucher("Sales", date, {{party, amount}, {sales, -amount}}, party);
        s.number = number;
        return save(s);
    }
    // Writes one line per item as name|date|due|amount|voucher, so a single text comparison checks
    // the count and order of the items as well as their fields. Items from opening balances have
    // voucher 0.
    static std::string items_text(const std::vector<OpenItem>& list) {
        std::string out;
        for (const OpenItem& i : list)
            out += i.name + "|" + std::to_string(i.date) + "|" + std::to_string(i.due) + "|" + std::to_string(i.amount) +
                   "|" + std::to_string(i.voucher) + "\n";
        return out;
    }
};

// An income or expense ledger starts each financial year, April to March, from zero, except that
// the first year of the books keeps its opening balance. Balance-sheet ledgers carry forward
// without a break.
TEST_F(Balances, ProfitAndLossLedgersOpenEachYearAtZero) {
    books_begin(20250401);
    const std::int64_t power = ledger("Power", "Indirect Expenses", 100000);
    save(voucher("Payment", 20250601, {{power, 20000}, {cash, -20000}}));
    save(voucher("Payment", 20260301, {{power, 5000}, {cash, -5000}}));
    save(voucher("Payment", 20260501, {{power, 7000}, {cash, -7000}}));
    save(voucher("Journal", 20260601, {{cash, 1500}, {power, -1500}}));

    // First year of the books: the opening balance counts.
    LedgerTotals t = b.ledger_totals(power, 20250401, 20260331);
    EXPECT_EQ(t.opening, 100000);
    EXPECT_EQ(t.debit, 25000);
    // The June payment of 20000 now lies before the period and moves into the opening, 100000 +
    // 20000, leaving only the March payment of 5000 as debit.
    t = b.ledger_totals(power, 20250701, 20260331);
    EXPECT_EQ(t.opening, 120000);  // opening + earlier entries of the year
    EXPECT_EQ(t.debit, 5000);
    // Next year: only the year's own entries before the period.
    t = b.ledger_totals(power, 20260401, 20270331);
    // The first year closed at 125000, and none of it may be carried over.
    EXPECT_EQ(t.opening, 0);
    EXPECT_EQ(t.debit, 7000);
    EXPECT_EQ(t.credit, 1500);
    // Only the payment of 1 May precedes 15 May within the year, so the opening is 7000; the
    // credit of 1 June falls inside the period.
    t = b.ledger_totals(power, 20260515, 20270331);
    EXPECT_EQ(t.opening, 7000);
    // A balance-sheet ledger carries everything since the books began.
    const std::int64_t sbi = ledger("SBI", "Bank Accounts", 1000000);
    save(voucher("Contra", 20250501, {{sbi, 50000}, {cash, -50000}}));
    t = b.ledger_totals(sbi, 20260801, 20270331);
    EXPECT_EQ(t.opening, 1050000);
    t = b.ledger_totals(cash, 20260801, 20270331);
    // Cash sums its side of all five vouchers across both years, which comes to -80500.
    EXPECT_EQ(t.opening, -20000 - 5000 - 7000 + 1500 - 50000);
    // A ledger that does not exist has no opening.
    EXPECT_EQ(b.ledger_totals(987654, 20260401, 20270331).opening, 0);
}

// Four kinds of voucher must stay out of the totals: post-dated ones until the working date
// reaches them, and optional, cancelled and memorandum ones throughout. Each has its own amount,
// so a wrong total shows which one slipped in.
TEST_F(Balances, PostDatedOptionalAndCancelledVouchers) {
    b.working_date = 20260610;
    Voucher pd = voucher("Payment", 20260615, {{expense, 40000}, {cash, -40000}});
    pd.postdated = true;
    save(pd);
    Voucher opt = voucher("Payment", 20260601, {{expense, 1000}, {cash, -1000}});
    opt.optional = true;
    save(opt);
    b.cancel_voucher(save(voucher("Payment", 20260601, {{expense, 2000}, {cash, -2000}})));
    save(voucher("Memorandum", 20260601, {{expense, 3000}, {cash, -3000}}));
    EXPECT_EQ(b.ledger_totals(expense, 20260401, 20270331).debit, 0);
    EXPECT_EQ(b.all_ledger_totals(20260401, 20270331)[expense].debit, 0);
    // Moving the working date to the voucher's own date is enough to make it count, with nothing
    // saved again. The total is exactly 40000, so the other three are still left out.
    b.working_date = 20260615;
    EXPECT_EQ(b.ledger_totals(expense, 20260401, 20270331).debit, 40000);
    EXPECT_EQ(b.all_ledger_totals(20260401, 20270331)[expense].debit, 40000);
}

// The query for all ledgers at once must agree with the query for a single ledger, over a spread
// of entries and starting dates.
TEST_F(Balances, AllLedgerTotalsMatchOneByOne) {
    books_begin(20250401);
    const std::int64_t power = ledger("Power", "Indirect Expenses", 30000);
    const std::int64_t sbi = ledger("SBI", "Bank Accounts", -250000);
    const std::int64_t ids[] = {cash, bank, debtor, sales, power, sbi, expense};
    int date = 20250410;
    for (int i = 0; i < 60; ++i) {
        // The two index patterns meet when i % 7 is 3, for example i = 3 gives 3 and 10 % 7 = 3.
        // Those rounds are skipped, which leaves Sales without entries, so a ledger that never
        // moves is compared too.
        const std::int64_t dr = ids[i % 7], cr = ids[(i * 3 + 1) % 7];
        if (dr == cr) continue;
        save(voucher("Journal", date, {{dr, 1000 + i * 37}, {cr, -(1000 + i * 37)}}));
        // Only saved vouchers advance the date. The 51 of them run from April 2025 to October
        // 2026, so entries fall in both financial years.
        date = add_days(date, 11);
    }
    // The periods start at the first day of the books, in the middle of the first year, on the
    // first day of the second year and in the middle of it.
    for (int from : {20250401, 20250901, 20260401, 20260702}) {
        const auto all = b.all_ledger_totals(from, 20270331);
        for (const Ledger& l : b.ledgers) {
            const LedgerTotals one = b.ledger_totals(l.id, from, 20270331);
            // The lookup with at() fails if a ledger is absent, so the result must hold every
            // ledger, moved or not.
            const LedgerTotals& a = all.at(l.id);
            EXPECT_EQ(a.opening, one.opening) << l.name << " " << from;
            EXPECT_EQ(a.debit, one.debit) << l.name << " " << from;
            EXPECT_EQ(a.credit, one.credit) << l.name << " " << from;
        }
    }
}

// The shorter list may leave out ledgers, but what it does hold must equal the single-ledger
// query. The test checks both sides for each period and place.
TEST_F(Balances, MovedLedgerTotalsAreTheRecordsOfTheLedgersThatMoved) {
    books_begin(20250401);
    const std::int64_t jaipur = dim("Branch", "Jaipur");
    // Power and SBI move only in the first year; Cash only at Jaipur.
    const std::int64_t power = ledger("Power", "Indirect Expenses", 30000);
    const std::int64_t sbi = ledger("SBI", "Bank Accounts", -250000);
    // Has an opening balance but no entries, so it may be left out of the result even though its
    // balance is not zero.
    const std::int64_t idle = ledger("Idle Bank", "Bank Accounts", 4000);
    (void)idle;
    // Gives Jaipur -50000 of SBI's -250000 opening. The row is written straight to the table, so
    // the masters are loaded again below before the totals are asked for.
    exec_sql(b.db, "INSERT INTO dim_openings(ledger,dim,amount) VALUES(" + std::to_string(sbi) + "," +
                       std::to_string(jaipur) + ",-50000)");
    b.load_masters();
    save(voucher("Journal", 20250610, {{power, 1200}, {sbi, -1200}}));
    save(voucher("Journal", 20260115, {{power, 300}, {sbi, -300}}));
    Voucher at_jaipur = voucher("Receipt", 20260520, {{cash, 5000}, {debtor, -5000}});
    at_jaipur.branch = jaipur;
    save(at_jaipur);
    save(voucher("Sales", 20260801, {{debtor, 9000}, {sales, -9000}}, debtor));
    struct Case {
        const char* name;
        int from, to;
        // Used as the working branch: 0 takes all places together, -1 the head office, and a
        // positive id that one branch.
        std::int64_t branch;
    };
    const Case cases[] = {
        {"the first year", 20250401, 20260331, 0},
        {"the second year", 20260401, 20270331, 0},
        {"from the middle of the second year", 20260702, 20270331, 0},
        {"the second year at Jaipur", 20260401, 20270331, jaipur},
        {"the second year at the head office", 20260401, 20270331, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_branch = c.branch;
        const auto moved = b.moved_ledger_totals(c.from, c.to);
        for (const Ledger& l : b.ledgers) {
            SCOPED_TRACE(l.name);
            const auto it = moved.find(l.id);
            // The count in this branch has no lower date limit. Power and SBI, whose entries all
            // lie in the first year, must therefore still be present when the second year is asked
            // for over all places.
            if (it == moved.end()) {
                // Left out only when it has no entry at the place by then.
                EXPECT_EQ(count("SELECT COUNT(*) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=" +
                                std::to_string(l.id) + " AND v.date<=" + std::to_string(c.to) +
                                b.place_condition("v")),
                          0);
                continue;
            }
            const LedgerTotals one = b.ledger_totals(l.id, c.from, c.to);
            EXPECT_EQ(it->second.opening, one.opening);
            EXPECT_EQ(it->second.debit, one.debit);
            EXPECT_EQ(it->second.credit, one.credit);
        }
    }
    b.working_branch = 0;
}

// With a working branch set, totals take only that place's vouchers and its share of the opening
// balance.
TEST_F(Balances, WorkingPlaceLimitsTotalsAndShareOfOpening) {
    const std::int64_t jaipur = dim("Branch", "Jaipur");
    const std::int64_t sbi = ledger("SBI", "Bank Accounts", 100000);
    exec_sql(b.db, "INSERT INTO dim_openings(ledger,dim,amount) VALUES(" + std::to_string(sbi) + "," +
                       std::to_string(jaipur) + ",30000)");
    b.load_masters();
    Voucher j = voucher("Contra", 20260501, {{sbi, 5000}, {cash, -5000}});
    j.branch = jaipur;
    save(j);
    save(voucher("Contra", 20260502, {{sbi, 7000}, {cash, -7000}}));
    b.working_branch = jaipur;
    LedgerTotals t = b.ledger_totals(sbi, 20260401, 20270331);
    EXPECT_EQ(t.opening, 30000);
    EXPECT_EQ(t.debit, 5000);
    b.working_branch = -1;
    t = b.all_ledger_totals(20260401, 20270331)[sbi];
    // The head office gets what the branches do not claim: 100000 less Jaipur's 30000. Its debit
    // is the 7000 of the voucher saved without a branch.
    EXPECT_EQ(t.opening, 70000);
    EXPECT_EQ(t.debit, 7000);
}

// Amounts under the same bill name are netted, and a bill that reaches zero disappears from the
// list.
TEST_F(Balances, PendingBillsNetByName) {
    Voucher inv = voucher("Sales", 20260501, {{debtor, 118000}, {sales, -118000}}, debtor);
    inv.number = "INV/1";
    save(inv);
    receipt(20260510, debtor, 100000, "Agst Ref", "INV/1");
    auto bills = b.pending_bills(debtor, 20270331);
    // 118000 less the 100000 received leaves 18000, keeping the invoice's date, its due date 30
    // days later and its voucher id.
    EXPECT_EQ(items_text(bills), "INV/1|20260501|20260531|18000|1\n");
    receipt(20260520, debtor, 18000, "Agst Ref", "INV/1");
    EXPECT_TRUE(b.pending_bills(debtor, 20270331).empty());

    // On Account receipts form one item without a name.
    receipt(20260601, debtor, 5000);
    receipt(20260602, debtor, 7000);
    // The two receipts merge into -12000, dated by the earlier one.
    bills = b.pending_bills(debtor, 20270331);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].name, "");
    EXPECT_EQ(bills[0].amount, -12000);
    EXPECT_EQ(bills[0].date, 20260601);
    // Up to a date only.
    EXPECT_EQ(b.pending_bills(debtor, 20260601)[0].amount, -5000);
    // Opening allocations count whatever the place; all ledgers with 0.
    exec_sql(b.db, "INSERT INTO bills(ledger,kind,name,date,due,amount) VALUES(" + std::to_string(creditor) +
                       ",'New Ref','OB-1',20260331,20260430,-25000)");
    b.working_branch = -1;
    bills = b.pending_bills(0, 20270331);
    // The two items are the creditor's opening bill and the debtor's amount on account.
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(items_text({bills[0]}), "OB-1|20260331|20260430|-25000|0\n");
    const auto ob = b.opening_bills(creditor);
    ASSERT_EQ(ob.size(), 1u);
    EXPECT_EQ(ob[0].kind, "New Ref");
    EXPECT_EQ(ob[0].name, "OB-1");
    EXPECT_EQ(ob[0].due, 20260430);
    EXPECT_EQ(ob[0].amount, -25000);
}

// Receipts settle the oldest debts first, and only what remains is listed. A ledger that is not
// bill-wise is settled by date alone.
TEST_F(Balances, OpenItemsSetOffFirstInFirstOut) {
    const std::int64_t walkin = ledger("Walk-in Debtor", "Sundry Debtors", 50000, false, 10);
    sale(20260501, walkin, 100000, "9");
    // The 70000 first clears the opening 50000, then takes 20000 off the sale of 100000, leaving
    // 80000. The due date is 10 days after the sale, from the ledger's credit days.
    receipt(20260505, walkin, 70000);
    EXPECT_EQ(items_text(b.open_items(walkin, 20270331)), "Sales 9|20260501|20260511|80000|1\n");

    const std::int64_t advance = ledger("Advance Payer", "Sundry Debtors");
    // Money received ahead of a sale is set against it later: 100000 less 30000 leaves 70000 on
    // the sale. Without credit days the due date is the sale's own date.
    receipt(20260501, advance, 30000);
    sale(20260510, advance, 100000, "10");
    EXPECT_EQ(items_text(b.open_items(advance, 20270331)), "Sales 10|20260510|20260510|70000|4\n");
    // Before the invoice the advance stands on its own, with the opposite sign.
    EXPECT_EQ(items_text(b.open_items(advance, 20260505)), "Receipt 2|20260501|20260501|-30000|3\n");
    EXPECT_TRUE(b.open_items(424242, 20270331).empty());

    // A bill-wise ledger: named bills by date first, then what is on account.
    sale(20260601, debtor, 40000, "A");
    sale(20260602, debtor, 30000, "B");
    // The 50000 on account clears bill A in full and 10000 of bill B, so 20000 of B remains.
    receipt(20260603, debtor, 50000);
    EXPECT_EQ(items_text(b.open_items(debtor, 20270331)), "B|20260602|20260702|20000|6\n");
}

// A ledger read a few entries at a time gives the items of one read: a
// voucher with two lines of the party summed across the parts, one whose
// lines cancel out, vouchers saved out of date order, and those that do not
// count (after the date, optional, cancelled). Each part reads no more
// entries than asked.
TEST_F(Balances, OpenItemsReadAPartAtATimeAreThoseOfOneRead) {
    const std::int64_t p = ledger("Part Reader", "Sundry Debtors", 50000, false, 10);
    sale(20260601, p, 100000, "1");
    // The party's two lines net to 20000. Read one entry at a time they arrive in different parts,
    // yet must still end up as one item.
    Voucher split = voucher("Journal", 20260605, {{p, 30000}, {p, -10000}, {sales, -20000}});
    save(split);
    // The party's lines add up to nothing, so this voucher must not appear as an item.
    Voucher even = voucher("Journal", 20260606, {{p, 25000}, {sales, 5000}, {p, -25000}, {sales, -5000}});
    save(even);
    sale(20260420, p, 40000, "2");  // saved later, dated earlier
    receipt(20260610, p, 150000);
    sale(20270410, p, 9000, "3");  // after the date
    Voucher optional = voucher("Sales", 20260701, {{p, 7000}, {sales, -7000}}, p);
    optional.optional = true;
    save(optional);
    Voucher cancelled = voucher("Sales", 20260702, {{p, 6000}, {sales, -6000}}, p);
    save(cancelled);
    // Sets the flag directly and leaves the entries in place, so the reader has to meet them and
    // pass over them.
    exec_sql(b.db, "UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled.id));
    const std::size_t entries = static_cast<std::size_t>(
        db::query_int(b.db, "SELECT COUNT(*) FROM entries WHERE ledger=?", p, true));
    // The party has one line in each of the six sales and receipts that use a single line, and two
    // in each journal, with the two marked vouchers included among the singles: 6 + 4 = 10.
    ASSERT_EQ(entries, 10u);

    // The receipt settles the opening, the earlier sale and part of the
    // next; the split journal's two lines stand as one item of 20,000.
    const std::string sale1 = std::to_string(split.id - 1), sale2 = std::to_string(split.id + 2);
    EXPECT_EQ(items_text(b.open_items(p, 20270331)),
              "Sales 1|20260601|20260611|40000|" + sale1 + "\nJournal 1|20260605|20260615|20000|" +
                  std::to_string(split.id) + "\n");
    const std::string from = std::to_string(b.company.books_from);
    EXPECT_EQ(items_text(b.open_items(p, 20260604)),
              "Opening Balance|" + from + "|" + std::to_string(add_days(b.company.books_from, 10)) +
                  "|50000|0\nSales 2|20260420|20260430|40000|" + sale2 + "\nSales 1|20260601|20260611|100000|" +
                  sale1 + "\n");
    // The last date takes in the sale of 10 April 2027, which the other two leave out.
    for (const int date : {20270331, 20260604, 20270430}) {
        const std::string one = items_text(b.open_items(p, date));
        for (const std::size_t part : {1u, 2u, 3u, 5u}) {
            SCOPED_TRACE("as at " + std::to_string(date) + ", parts of " + std::to_string(part));
            OpenItemsReader reader(b, p, date);
            std::size_t calls = 1;
            while (reader.read(part)) ++calls;
            // A full part does not reveal that it was the last, so one more call is needed to find
            // the end. Ten entries in parts of 5 take 3 calls, and in parts of 3 also end on the
            // fourth, short one. The count is the same for each date, since entries that do not
            // count are still read.
            EXPECT_EQ(calls, entries / part + 1);
            EXPECT_EQ(items_text(reader.take()), one);
        }
    }
    // A bill-wise ledger's bills come in one read.
    sale(20260601, debtor, 40000, "A");
    OpenItemsReader billwise(b, debtor, 20270331);
    EXPECT_FALSE(billwise.read(1));
    EXPECT_EQ(items_text(billwise.take()), items_text(b.open_items(debtor, 20270331)));
}

class Orders : public Balances {
public:
    // Returns an unsaved order for the widget at amount 0, since these tests look at quantities
    // only.
    Voucher order(int qty, const std::string& number) {
        Voucher o = stock_doc("Sales Order", 20260501, debtor, {line(widget, qty, 0)});
        o.number = number;
        return o;
    }
};

// An order is filled by delivery notes and by invoices that stand alone, and leaves the pending
// list once its full quantity is done.
TEST_F(Orders, OrderFilledByNoteAndInvoice) {
    save(order(10, "SO-1"));
    Voucher dn = stock_doc("Delivery Note", 20260502, debtor, {line(widget, 4, 0)});
    dn.number = "DN-1";
    dn.inv[0].order_no = "SO-1";
    save(dn);
    auto pending = b.pending_orders("Sales Order", debtor, 20270331);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].number, "SO-1");
    EXPECT_DOUBLE_EQ(pending[0].qty, 10);
    EXPECT_DOUBLE_EQ(pending[0].done, 4);
    EXPECT_EQ(pending[0].base, "Sales Order");

    // An invoice that follows the note is not counted again.
    Voucher follow = invoice("Sales", 20260503, debtor, widget, 4, 4000, "DN-1");
    // The invoice names both the note and the order. Counting it beside the note would give 8 done
    // instead of 4.
    follow.entries[1].inv[0].order_no = "SO-1";
    save(follow);
    EXPECT_DOUBLE_EQ(b.pending_orders("Sales Order", debtor, 20270331)[0].done, 4);
    // An invoice without tracking number fills the rest.
    Voucher rest = invoice("Sales", 20260504, debtor, widget, 6, 6000);
    rest.entries[1].inv[0].order_no = "SO-1";
    // These 6 and the note's 4 make up the 10 ordered, so the order is no longer pending.
    save(rest);
    EXPECT_TRUE(b.pending_orders("Sales Order", 0, 20270331).empty());
    // Up to an earlier date the order is still open.
    EXPECT_EQ(b.pending_orders("Sales Order", 0, 20260502).size(), 1u);
    EXPECT_TRUE(b.pending_orders("Sales Order", creditor, 20270331).empty());
}

TEST_F(Orders, NotesPendingUntilInvoiced) {
    Voucher dn = stock_doc("Delivery Note", 20260502, debtor, {line(widget, 5, 0)});
    dn.number = "DN-7";
    dn.inv[0].order_no = "SO-9";
    save(dn);
    auto pending = b.pending_tracking("Delivery Note", 0, 20270331);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].number, "DN-7");
    EXPECT_EQ(pending[0].order_no, "SO-9");
    // The invoice falls short of the note's 5 by about 0.0000000005. So small a remainder must
    // count as nothing, or rounding in quantities would leave notes pending for good.
    save(invoice("Sales", 20260503, debtor, widget, 4.9999999995, 5000, "DN-7"));
    EXPECT_TRUE(b.pending_tracking("Delivery Note", 0, 20270331).empty());
}

// The register lists vouchers of every kind saved here in date order, including orders, notes and
// cancelled ones. The amount stands in the debit or credit column by the side of the ledger shown,
// so the receipt from Ravi Stores is a credit.
TEST_F(Balances, VoucherRegister) {
    const std::int64_t j = save(voucher("Journal", 20260501, {{expense, 2500}, {cash, -2500}}));
    Voucher rn = stock_doc("Receipt Note", 20260502, creditor, {line(widget, 2, 200000)});
    save(rn);
    Voucher so = stock_doc("Sales Order", 20260503, debtor, {line(widget, 1, 9900)});
    save(so);
    const std::int64_t s = sale(20260504, debtor, 118000);
    // A cancelled sale stays in the register with its amount of 118000 and is only marked,
    // although it no longer counts in ledger totals.
    b.cancel_voucher(s);
    save(voucher("Receipt", 20260505, {{cash, 4000}, {debtor, -4000}}, debtor));
    const auto reg = b.voucher_register(20260401, 20270331, "", 0, 0);
    std::string text;
    for (const VoucherRow& r : reg)
        text += r.type_name + "|" + r.number + "|" + r.party_text + "|" + std::to_string(r.debit) + "|" +
                std::to_string(r.credit) + "|" + (r.cancelled ? "c" : "") + "\n";
    EXPECT_EQ(text,
              "Journal|1|Rent|2500|0|\n"
              "Receipt Note|1|Mohan Suppliers|200000|0|\n"
              "Sales Order|1|Ravi Stores|0|9900|\n"
              "Sales|1|Ravi Stores (cancelled)|118000|0|c\n"
              "Receipt|1|Ravi Stores|0|4000|\n");
    EXPECT_EQ(reg[0].id, j);
    // The type name must match in full, as "Sales" does not bring in the Sales Order.
    EXPECT_EQ(b.voucher_register(20260401, 20270331, "Sales", 0, 0).size(), 1u);
    EXPECT_EQ(b.voucher_register(20260401, 20270331, "", cash, 0).size(), 2u);
    EXPECT_EQ(b.voucher_register(20260401, 20270331, "", 0, type_id("Journal")).size(), 1u);
    // Both ends of the period are included: the note of 2 May and the order of 3 May.
    EXPECT_EQ(b.voucher_register(20260502, 20260503, "", 0, 0).size(), 2u);
}

TEST_F(Balances, HasRowsAndItemOpenings) {
    opening_stock(widget, 5, 50000, 0, "B1");
    const auto o = b.item_openings(widget);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].batch, "B1");
    EXPECT_DOUBLE_EQ(o[0].qty, 5);
    // The amount is in paise and the rate in rupees: 50000 paise are 500 rupees, and over 5 units
    // that makes 100 each.
    EXPECT_DOUBLE_EQ(o[0].rate, 100);
    EXPECT_EQ(o[0].amount, 50000);
    EXPECT_TRUE(b.has_rows(widget, "SELECT COUNT(*) FROM item_openings WHERE item=?"));
    EXPECT_FALSE(b.has_rows(widget + 1, "SELECT COUNT(*) FROM item_openings WHERE item=?"));
}

}  // namespace
