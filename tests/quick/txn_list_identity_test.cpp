// The transaction list's quick reading of paid states against the plain
// reading (every voucher loaded, every party's open bills worked out): a
// table of small books and a seeded random company of bill-wise and plain
// parties, advances, openings with and without opening bills, receipts on
// account larger than the bills, refunds, returns, cash sales, cancelled and
// optional vouchers, a quotation and many vouchers on one date.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "books/books.h"
#include "quick/bills.h"
#include "quick/conventions.h"
#include "q2_fixture.h"
#include "txn_text.h"

namespace {

using q2t::QuickBooks;
using q2t::txn_rows_text;

// The list read the plain way: the register, each invoice loaded, each
// party's open bills on the last date worked out and searched.
std::vector<quick::Txn> plain_txn_list(Books& b, int from, int to, const std::string& base, std::int64_t party) {
    const std::int64_t cash = quick::ledger_id(b, "Cash");
    std::vector<quick::Txn> out;
    for (const VoucherRow& r : b.voucher_register(from, to, base, party, 0)) {
        if (r.cancelled || r.optional) continue;
        if (is_inventory_base(r.base) && r.base != "Quotation") continue;
        quick::Txn t;
        t.id = r.id;
        t.date = r.date;
        t.vtype = r.type_name;
        t.base = r.base;
        t.number = r.number;
        t.party = r.party_text;
        t.amount = std::max(std::abs(r.debit), std::abs(r.credit));
        if (r.base == "Sales" || r.base == "Purchase" || r.base == "Credit Note" || r.base == "Debit Note") {
            const Voucher v = b.load_voucher(r.id);
            std::int64_t amount = 0;
            for (const Entry& e : v.entries)
                if (e.ledger == v.party) amount = e.amount;
            t.amount = std::abs(amount);
            if (v.party == cash) {
                t.party = "Cash";
                t.status = "Paid";
            } else {
                t.pending = 0;
                for (const quick::Bill& bill : quick::open_bills(b, v.party, 99999999))
                    if (bill.voucher != 0 && bill.voucher == r.id && bill.name.rfind("Adv-", 0) != 0)
                        t.pending = std::abs(bill.amount);
                t.status = t.pending == 0 ? "Paid" : t.pending < t.amount ? "Partial" : "Unpaid";
            }
        }
        out.push_back(t);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// One voucher of a case: its type, date, party, the party's signed amount
// and how the party's side is allocated ("" none, "new NAME", "agst NAME",
// "acct", "adv NAME", "blank"), and whether it is cancelled, optional or
// post-dated.
struct TxnVoucher {
    std::string type;
    int date = 0;
    std::string party;
    std::int64_t amount = 0;
    std::string alloc;
    bool cancelled = false;
    bool optional = false;
    bool postdated = false;
};

class QuickTxnIdentity : public QuickBooks {
public:
    std::int64_t plain_debtor = 0, plain_creditor = 0, lump = 0, opened = 0;

    void SetUp() override {
        QuickBooks::SetUp();
        plain_debtor = party("Plain Opening", "Sundry Debtors", "Rajasthan", false, 50000);
        plain_creditor = party("Plain Supplier", "Sundry Creditors", "Rajasthan", false, -40000);
        lump = party("Lump Opening", "Sundry Debtors", "Rajasthan", true, -25000);
        Ledger l;
        l.name = "Opening Bills";
        l.grp = group("Sundry Debtors");
        l.state = "Rajasthan";
        l.billwise = true;
        l.opening = 30000;
        BillAlloc one, two;
        one.kind = two.kind = "New Ref";
        one.name = "OB-1";
        one.amount = 20000;
        two.name = "OB-2";
        two.amount = 10000;
        opened = b.save_ledger(l, std::vector<BillAlloc>{one, two});
    }

    std::int64_t party_named(const std::string& name) { return b.ledger_by_name(name)->id; }

    // Saves the voucher: the party's entry carries the amount, the other side
    // goes to Sales, Purchase, Cash or a bank by the type; a quotation gets
    // one item line of the amount.
    std::int64_t save(const TxnVoucher& x) {
        Voucher v;
        v.vtype = b.vtype_by_name(x.type)->id;
        v.date = x.date;
        v.party = party_named(x.party);
        v.optional = x.optional;
        v.postdated = x.postdated;
        if (x.type == "Quotation") {  // item lines only
            v.inv.resize(1);
            v.inv[0].item = plain;
            v.inv[0].qty = 1;
            v.inv[0].rate = static_cast<double>(x.amount) / 100;
            v.inv[0].amount = x.amount;
            return b.save_voucher(v);
        }
        Entry p, other;
        p.ledger = v.party;
        p.amount = x.amount;
        // Books refuse a bill-wise party's entry without bills or with a blank
        // bill name; imported books may hold both, so they are made afterwards.
        const bool billwise = b.ledger_by_id(v.party)->billwise;
        const bool without_bills = billwise && x.alloc.empty(), blank = x.alloc == "blank";
        if (!x.alloc.empty() || billwise) {
            BillAlloc a;
            a.amount = x.amount;
            const std::string name = x.alloc.find(' ') == std::string::npos ? "" : x.alloc.substr(x.alloc.find(' ') + 1);
            if (x.alloc.rfind("new", 0) == 0) a.kind = "New Ref", a.name = name;
            if (x.alloc.rfind("agst", 0) == 0) a.kind = "Agst Ref", a.name = name;
            if (x.alloc.rfind("adv", 0) == 0) a.kind = "Advance", a.name = name;
            if (x.alloc == "acct" || without_bills) a.kind = "On Account";
            if (blank) a.kind = "New Ref", a.name = "Blank";
            p.bills = {a};
        }
        const std::string& t = x.type;
        other.ledger = t == "Sales" || t == "Credit Note"      ? b.ledger_by_name("Sales")->id
                       : t == "Purchase" || t == "Debit Note" ? b.ledger_by_name("Purchase")->id
                       : t == "Journal"                       ? b.ledger_by_name("Sales")->id
                                                              : (v.party == cash ? bank : cash);
        other.amount = -x.amount;
        v.entries = {p, other};
        const std::int64_t id = b.save_voucher(v);
        if (without_bills) exec_sql(b.db, "DELETE FROM bills WHERE voucher=" + std::to_string(id));
        if (blank) exec_sql(b.db, "UPDATE bills SET name='  ' WHERE voucher=" + std::to_string(id));
        if (x.cancelled) b.cancel_voucher(id);
        return id;
    }

    // The quick list equals the plain one for every period, base and party tried.
    void expect_same_lists() {
        std::vector<std::int64_t> parties{0, cash, ravi, delhi, kiran, mohan, plain_debtor, plain_creditor, lump, opened};
        const std::vector<std::pair<int, int>> periods{
            {20260401, 20270331}, {20260501, 20260531}, {20260601, 20260630}, {20260515, 20260515}, {20270101, 20270331}};
        for (const auto& [from, to] : periods)
            for (const std::string base : {"", "Sales", "Purchase", "Credit Note", "Receipt"})
                for (std::int64_t p : parties) {
                    SCOPED_TRACE(std::to_string(from) + "-" + std::to_string(to) + " " + base + " " +
                                 std::to_string(p));
                    ASSERT_EQ(txn_rows_text(quick::txn_list(b, from, to, base, p)),
                              txn_rows_text(plain_txn_list(b, from, to, base, p)));
                }
    }
};

TEST_F(QuickTxnIdentity, CasesMatchThePlainReading) {
    struct Case {
        std::string name;
        std::vector<TxnVoucher> vouchers;
        std::string expected_status;  // the statuses of the list, newest first, each followed by ","
    };
    const std::vector<Case> cases{
        {"receipt on account larger than the bills",
         {{"Sales", 20260510, "Kiran Traders", 100000, ""},
          {"Sales", 20260520, "Kiran Traders", 50000, ""},
          {"Receipt", 20260601, "Kiran Traders", -200000, ""}},
         ",Paid,Paid,"},
        {"partly received, plain party with opening",
         {{"Sales", 20260510, "Plain Opening", 100000, ""},
          {"Sales", 20260510, "Plain Opening", 30000, ""},
          {"Receipt", 20260601, "Plain Opening", -120000, ""}},
         ",Unpaid,Partial,"},
        {"refund after an overpayment",
         {{"Sales", 20260510, "Kiran Traders", 100000, ""},
          {"Receipt", 20260515, "Kiran Traders", -150000, ""},
          {"Payment", 20260520, "Kiran Traders", 20000, ""},
          {"Sales", 20260525, "Kiran Traders", 40000, ""}},
         "Partial,,,Paid,"},
        {"credit note against a plain supplier",
         {{"Purchase", 20260510, "Plain Supplier", -60000, ""},
          {"Debit Note", 20260512, "Plain Supplier", 10000, ""},
          {"Payment", 20260513, "Plain Supplier", 80000, ""}},
         ",Paid,Partial,"},
        {"bill-wise with opening bills, on account and advance",
         {{"Sales", 20260510, "Opening Bills", 50000, "new S-1"},
          {"Receipt", 20260511, "Opening Bills", -40000, "acct"},
          {"Receipt", 20260512, "Opening Bills", -5000, "adv Adv-7"},
          {"Credit Note", 20260513, "Opening Bills", -10000, "agst S-1"}},
         "Paid,,,Partial,"},
        {"lump opening, sale without bills, blank bill name",
         {{"Sales", 20260510, "Lump Opening", 70000, ""},
          {"Sales", 20260511, "Lump Opening", 20000, "blank"},
          {"Journal", 20260512, "Lump Opening", 5000, "acct"}},
         ",Unpaid,Partial,"},
        {"cash sale, cancelled and optional sales",
         {{"Sales", 20260510, "Cash", 9000, ""},
          {"Sales", 20260510, "Kiran Traders", 9000, "", true},
          {"Sales", 20260510, "Kiran Traders", 9000, "", false, true}},
         "Paid,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TxnVoucher& x : c.vouchers) save(x);
        std::string statuses;
        for (const quick::Txn& t : quick::txn_list(b, 20260401, 20270331, "", 0)) statuses += t.status + ",";
        EXPECT_EQ(statuses, c.expected_status);
        expect_same_lists();
        for (const VoucherRow& r : b.voucher_register(20260101, 20991231, "", 0, 0)) b.delete_voucher(r.id);
    }
}

TEST_F(QuickTxnIdentity, InvoicesTouchingTwoPlainPartiesCountTheirOwnParty) {
    // Kiran's sale of 100 rupees also puts 300 on Plain Opening, and Plain
    // Opening's sale of 50 also puts 70 on Kiran; each sale's pending amount
    // is what its own party's account leaves open of it.
    auto sale = [&](std::int64_t own, std::int64_t own_amount, std::int64_t other, std::int64_t other_amount) {
        Voucher v;
        v.vtype = b.vtype_by_name("Sales")->id;
        v.date = 20260510;
        v.party = own;
        Entry o, x, s;
        o.ledger = own;
        o.amount = own_amount;
        x.ledger = other;
        x.amount = other_amount;
        s.ledger = b.ledger_by_name("Sales")->id;
        s.amount = -own_amount - other_amount;
        v.entries = {o, x, s};
        return b.save_voucher(v);
    };
    const std::int64_t first = sale(kiran, 10000, plain_debtor, 30000);
    save({"Receipt", 20260511, "Plain Opening", -60000, ""});
    const std::int64_t second = sale(plain_debtor, 5000, kiran, 7000);
    std::string got;
    for (const quick::Txn& t : quick::txn_list(b, 20260401, 20270331, "Sales", 0))
        got += std::to_string(t.id) + ":" + std::to_string(t.pending) + " ";
    EXPECT_EQ(got, std::to_string(second) + ":5000 " + std::to_string(first) + ":10000 ");
    expect_same_lists();
}

TEST_F(QuickTxnIdentity, RandomCompanyMatchesThePlainReading) {
    std::mt19937 rng(20260401);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::string> debtors{"Ravi Stores", "Delhi Mart", "Kiran Traders", "Plain Opening", "Lump Opening",
                                     "Opening Bills"};
    // Enough plain parties that a whole list reads them all at once.
    for (int i = 0; i < 40; ++i) {
        debtors.push_back("Plain " + std::to_string(i));
        party(debtors.back(), "Sundry Debtors", "Rajasthan", false, i % 3 == 0 ? 0 : (i % 2 ? 1 : -1) * 1000 * i);
    }
    const std::vector<std::string> creditors{"Mohan Suppliers", "Plain Supplier"};
    int bill_no = 0;
    std::vector<std::string> names{"OB-1", "OB-2"};
    for (int i = 0; i < 600; ++i) {
        TxnVoucher x;
        // Few dates, so that many vouchers share one.
        x.date = 20260501 + pick(40) % 30;
        if (pick(8) == 0) x.date = 20270101 + pick(20);
        const bool buy = pick(4) == 0;
        x.party = buy ? creditors[pick(2)] : debtors[pick(pick(2) ? 6 : static_cast<int>(debtors.size()))];
        const int kind = pick(10);
        const std::int64_t size = 1000 + pick(80) * 1000;
        const std::int64_t sign = buy ? -1 : 1;  // the party's side of an invoice
        if (kind < 4) {
            x.type = buy ? "Purchase" : "Sales";
            x.amount = sign * size;
        } else if (kind < 5) {
            x.type = buy ? "Debit Note" : "Credit Note";
            x.amount = -sign * size / 3;
        } else if (kind < 8) {
            x.type = buy ? "Payment" : "Receipt";
            x.amount = -sign * size;
        } else if (kind < 9) {
            x.type = buy ? "Receipt" : "Payment";  // a refund
            x.amount = sign * size / 4;
        } else {
            x.type = "Journal";
            x.amount = (pick(2) ? 1 : -1) * size / 2;
        }
        if (b.ledger_by_name(x.party)->billwise) {
            const int a = pick(7);
            if (a == 0 || ((x.type == "Sales" || x.type == "Purchase") && a < 4)) {
                x.alloc = "new B-" + std::to_string(++bill_no);
                names.push_back("B-" + std::to_string(bill_no));
            } else if (a < 3) {
                x.alloc = "agst " + names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
            } else if (a == 4) {
                x.alloc = "acct";
            } else if (a == 5) {
                x.alloc = "adv Adv-" + std::to_string(pick(5));
            } else if (a == 6) {
                x.alloc = pick(2) ? "blank" : "";
            }
        }
        if (pick(25) == 0) x.party = "Cash";
        x.cancelled = pick(30) == 0;
        x.optional = !x.cancelled && pick(30) == 0;
        x.postdated = pick(10) == 0;
        if (x.party == "Cash" && x.type != "Sales" && x.type != "Purchase") continue;
        save(x);
    }
    // A quotation stays in the list with an empty status.
    save({"Quotation", 20260515, "Ravi Stores", 1000, ""});
    expect_same_lists();
    // Post-dated vouchers beyond the working date count only once it reaches them.
    b.working_date = 20260520;
    expect_same_lists();
}

}  // namespace
