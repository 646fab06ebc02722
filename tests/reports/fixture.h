/*
 * Fills a newly made company with ledgers and vouchers whose figures repeat from run to run, and
 * hands their ids back in a Fixture. build_fixture opens the books, makes the ledgers through
 * add_ledger, then posts twenty-four months of trade through its local save, with bill supplying
 * the bill references. Amounts are whole paise, a debit positive and a credit negative, and the
 * entries of each voucher add up to zero. The ledgers have to be made before the vouchers, since
 * entries carry ledger ids.
 */
#pragma once
// A small trading company for the report tests: opening balances, bill-wise
// parties, every base accounting voucher type over two financial years
// (April 2026 to March 2028), and one optional, one cancelled and one
// post-dated voucher that the books must leave out. Built through the
// program's own saves.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "books/books.h"
#include "tests/books/books_test_util.h"

namespace rt {

// The ids are 0 until build_fixture sets them, and 0 is also what save takes for a voucher of no
// party.
struct Fixture {
    std::int64_t cash = 0, bank = 0, capital = 0, furniture = 0, debtor = 0, debtor2 = 0, creditor = 0, sales = 0,
                 purchase = 0, gst = 0, rent = 0, interest = 0, freight = 0, commission = 0, loan = 0;
    // Saving order is not date order: the loan receipt of April 2026 comes after March 2028. The
    // optional, cancelled and post-dated vouchers are in here too. 24 months of 7 vouchers, 6 of
    // those months with 4 more, and 4 at the end make 196.
    std::vector<std::int64_t> vouchers;  // every voucher saved, in order
};

inline std::int64_t add_ledger(Books& b, const std::string& name, const std::string& group, std::int64_t opening,
                               bool billwise = false, std::vector<BillAlloc> bills = {}) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(group);
    l.opening = opening;
    l.billwise = billwise;
    l.credit_days = billwise ? 30 : 0;
    // Opening bills are passed on only for a bill-wise ledger. Those given below add up to the
    // ledger's opening, sign included, as OB-2 does with -7000000.
    if (billwise) return b.save_ledger(l, bills);
    return b.save_ledger(l);
}

inline BillAlloc bill(const std::string& kind, const std::string& name, std::int64_t amount, int due = 0) {
    BillAlloc a;
    a.kind = kind;
    // An amount on account belongs to no bill, so a name given with that kind is dropped.
    a.name = kind == "On Account" ? std::string() : name;
    a.amount = amount;
    a.due = due;
    return a;
}

// Makes books.db at path and fills it; b is left open on it.
inline Fixture build_fixture(Books& b, const std::string& path, const std::string& name = "Asha Traders") {
    bt::make_company(path, name);
    b.open_company(path);
    b.working_date = 20280331;
    Fixture f;
    f.cash = b.ledger_by_name("Cash")->id;
    // Cash comes with the new company, so its opening is written straight to the table and the
    // masters are loaded again to pick it up. The openings balance: debits of 5000000, 30000000,
    // 10000000 and 12000000 against credits of 50000000 and 7000000.
    exec_sql(b.db, "UPDATE ledgers SET opening=5000000 WHERE id=" + std::to_string(f.cash));
    b.load_masters();
    f.capital = add_ledger(b, "Proprietor Capital", "Capital Account", -50000000);
    f.bank = add_ledger(b, "State Bank", "Bank Accounts", 30000000);
    f.furniture = add_ledger(b, "Furniture", "Fixed Assets", 10000000);
    f.debtor = add_ledger(b, "Ravi Stores", "Sundry Debtors", 12000000, true, {bill("New Ref", "OB-1", 12000000, 20260430)});
    f.debtor2 = add_ledger(b, "Kiran & Sons", "Sundry Debtors", 0, true);
    f.creditor =
        add_ledger(b, "Mohan Suppliers", "Sundry Creditors", -7000000, true, {bill("New Ref", "OB-2", -7000000, 20260415)});
    f.sales = add_ledger(b, "Sales", "Sales Accounts", 0);
    f.purchase = add_ledger(b, "Purchase", "Purchase Accounts", 0);
    f.gst = add_ledger(b, "Output GST", "Duties & Taxes", 0);
    f.rent = add_ledger(b, "Rent", "Indirect Expenses", 0);
    f.interest = add_ledger(b, "Interest Received", "Indirect Incomes", 0);
    f.freight = add_ledger(b, "Freight Inward", "Direct Expenses", 0);
    f.commission = add_ledger(b, "Commission Earned", "Direct Incomes", 0);
    f.loan = add_ledger(b, "Bank Loan", "Loans (Liability)", 0);

    auto save = [&](const std::string& type, int date, std::vector<Entry> es, std::int64_t party = 0,
                    const std::string& narration = {}) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        v.narration = narration;
        v.entries = std::move(es);
        const std::int64_t id = b.save_voucher(v);
        f.vouchers.push_back(id);
        return id;
    };
    auto e = [](std::int64_t ledger, std::int64_t amount, std::vector<BillAlloc> bills = {}) {
        Entry x;
        x.ledger = ledger;
        x.amount = amount;
        x.bills = std::move(bills);
        return x;
    };
    // The fixed seed makes the figures repeatable. Unsigned arithmetic lets the product wrap
    // without undefined behaviour, and the shift drops the low bits, which vary least in such a
    // generator. Both lo and hi can come up.
    std::uint32_t seed = 12345;
    auto rnd = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    int n = 0;
    for (int m = 0; m < 24; ++m) {
        // m counts months from April 2026: m = 0 gives 2026 and 4, m = 9 gives 2027 and 1, m = 23
        // gives 2028 and 3. The days added to base go no higher than 28, so they exist in February
        // too.
        const int year = 2026 + (m + 3) / 12, month = (m + 3) % 12 + 1;
        const int base = year * 10000 + month * 100;
        const std::int64_t net = rnd(100, 5000) * 100LL + rnd(0, 99);
        // The division drops any part of a paisa, but the party is charged net + tax, so the
        // voucher balances whatever is dropped.
        const std::int64_t tax = net * 18 / 100;
        const std::string inv = "S-" + std::to_string(++n);
        const std::int64_t party = m % 3 == 2 ? f.debtor2 : f.debtor;
        save("Sales", base + 3,
             {e(party, net + tax, {bill("New Ref", inv, net + tax, base + 28)}), e(f.sales, -net), e(f.gst, -tax)},
             party, "Goods sold");
        const std::int64_t buy = rnd(100, 4000) * 100LL + rnd(0, 99);
        const std::string pinv = "P-" + std::to_string(n);
        save("Purchase", base + 5, {e(f.purchase, buy), e(f.creditor, -buy, {bill("New Ref", pinv, -buy, base + 25)})},
             f.creditor);
        // Half the invoice is received, so part of each bill stays open for the outstanding
        // reports; an odd paisa stays open with it.
        const std::int64_t got = (net + tax) / 2;
        save("Receipt", base + 10, {e(f.bank, got), e(party, -got, {bill("Agst Ref", inv, -got)})}, party);
        save("Payment", base + 12, {e(f.rent, 1500000), e(f.cash, -1500000)});
        save("Contra", base + 14, {e(f.cash, 2000000), e(f.bank, -2000000)});
        save("Journal", base + 15,
             {e(f.freight, 25000 + m * 100), e(f.creditor, -(25000 + m * 100), {bill("On Account", "", -(25000 + m * 100))})});
        // Division truncates towards zero, so -buy / 2 is exactly the negative of buy / 2 for an
        // odd amount as well: 10001 gives 5000 and -5000.
        save("Payment", base + 20, {e(f.creditor, buy / 2, {bill("Agst Ref", pinv, buy / 2)}), e(f.bank, -buy / 2)},
             f.creditor);
        if (m % 4 == 0) {
            save("Credit Note", base + 22, {e(f.sales, 100000), e(party, -100000, {bill("Agst Ref", inv, -100000)})},
                 party);
            save("Debit Note", base + 23, {e(f.creditor, 50000, {bill("Agst Ref", pinv, 50000)}), e(f.purchase, -50000)},
                 f.creditor);
            save("Receipt", base + 24, {e(f.bank, 12345), e(f.interest, -12345)});
            save("Journal", base + 26, {e(f.debtor2, 77700, {bill("New Ref", "C-" + std::to_string(m), 77700)}),
                                        e(f.commission, -77700)});
        }
    }
    save("Receipt", 20260420, {e(f.bank, 10000000), e(f.loan, -10000000)});
    // Vouchers the books leave out.
    {
        Voucher v;
        v.vtype = b.vtype_by_name("Journal")->id;
        v.date = 20260601;
        v.optional = true;
        v.entries = {e(f.rent, 99900), e(f.cash, -99900)};
        f.vouchers.push_back(b.save_voucher(v));
    }
    // Saved as an ordinary voucher first, because cancelling works on the id of one already in the
    // books.
    const std::int64_t cancelled = save("Payment", 20260701, {e(f.rent, 88800), e(f.cash, -88800)});
    b.cancel_voucher(cancelled);
    {
        Voucher v;
        v.vtype = b.vtype_by_name("Payment")->id;
        v.date = 20280420;  // after the working date
        v.postdated = true;
        v.entries = {e(f.rent, 77700), e(f.cash, -77700)};
        f.vouchers.push_back(b.save_voucher(v));
    }
    return f;
}

}  // namespace rt
