// The newest transactions read backwards from the last voucher against the
// transaction list of the whole books: for a seeded company of many months,
// many vouchers on one date, bill-wise and plain parties, cash sales,
// cancelled and optional vouchers, quotations and orders, in the whole books
// and in a branch's, the first N rows of the whole list and the newest N must
// be the same rows, to the paisa.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "books/books.h"
#include "quick/bills.h"
#include "quick/txn_latest.h"
#include "q2_fixture.h"
#include "txn_text.h"

namespace {

using q2t::txn_rows_text;

class QuickTxnLatest : public q2t::QuickBooks {
public:
    std::int64_t plain_debtor = 0;

    void SetUp() override {
        QuickBooks::SetUp();
        plain_debtor = party("Plain Opening", "Sundry Debtors", "Rajasthan", false, 50000);
    }

    // A voucher of the type on the date: the party's side of `amount` and the
    // other side on Sales, Purchase, Cash or the bank by the type; the order
    // and quotation types carry one item line instead. Bill-wise parties get
    // a new bill on an invoice and settle on account otherwise.
    std::int64_t save(const std::string& type, int date, std::int64_t party_id, std::int64_t amount) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party_id;
        if (type == "Quotation" || type == "Sales Order" || type == "Purchase Order") {
            v.inv.resize(1);
            v.inv[0].item = plain;
            v.inv[0].qty = 1;
            v.inv[0].rate = static_cast<double>(std::llabs(amount)) / 100;
            v.inv[0].amount = std::llabs(amount);
            return b.save_voucher(v);
        }
        Entry p, other;
        p.ledger = party_id;
        p.amount = amount;
        if (b.ledger_by_id(party_id)->billwise) {
            BillAlloc a;
            a.amount = amount;
            if (type == "Sales" || type == "Purchase") {
                a.kind = "New Ref";
                a.name = "B-" + std::to_string(++bills_);
            } else {
                a.kind = "On Account";
            }
            p.bills = {a};
        }
        other.ledger = type == "Sales" || type == "Credit Note"      ? b.ledger_by_name("Sales")->id
                       : type == "Purchase" || type == "Debit Note" ? b.ledger_by_name("Purchase")->id
                                                                    : (party_id == cash ? bank : cash);
        other.amount = -amount;
        v.entries = {p, other};
        return b.save_voucher(v);
    }

    // The newest N equal the first N of the whole list, for every N tried.
    void expect_latest_match(const std::string& where) {
        const std::vector<quick::Txn> whole = quick::txn_list(b, b.company.books_from, 99991231, "", 0);
        for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{13}, std::size_t{40},
                              whole.size(), whole.size() + 5}) {
            SCOPED_TRACE(where + ", newest " + std::to_string(n));
            std::vector<quick::Txn> head(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(
                                                                            std::min(n, whole.size())));
            EXPECT_EQ(txn_rows_text(quick::txn_latest(b, n)), txn_rows_text(head));
        }
    }

private:
    int bills_ = 0;
};

TEST_F(QuickTxnLatest, EmptyBooksAndNoRowsAskedGiveNothing) {
    EXPECT_TRUE(quick::txn_latest(b, 8).empty());
    save("Sales", 20260510, ravi, 10000);
    EXPECT_TRUE(quick::txn_latest(b, 0).empty());
    EXPECT_EQ(quick::txn_latest(b, 8).size(), 1u);
}

TEST_F(QuickTxnLatest, NewestRowsAreTheHeadOfTheWholeList) {
    std::mt19937 rng(20270331);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::vector<std::int64_t> debtors{ravi, delhi, kiran, plain_debtor};
    std::vector<std::int64_t> saved;
    for (int i = 0; i < 400; ++i) {
        // A year of months, with the newest dates crowded so that ties by
        // date are common among the newest rows.
        int date = 20260401 + pick(9) * 100 + 1 + pick(28);
        if (pick(3) == 0) date = 20270301 + pick(3);
        const int kind = pick(12);
        const std::int64_t size = 1000 + pick(90) * 1000;
        std::string type;
        std::int64_t who = debtors[static_cast<std::size_t>(pick(4))], amount = size;
        if (kind < 4) {
            type = "Sales";
        } else if (kind < 5) {
            type = "Purchase", who = mohan, amount = -size;
        } else if (kind < 7) {
            type = "Receipt", amount = -size / 2;
        } else if (kind < 8) {
            type = "Credit Note", amount = -size / 3;
        } else if (kind < 9) {
            type = "Payment", who = mohan, amount = size / 2;
        } else if (kind < 10) {
            type = pick(2) ? "Sales Order" : "Purchase Order";
        } else if (kind < 11) {
            type = "Quotation";
        } else {
            type = "Sales", who = cash;
        }
        const std::int64_t id = save(type, date, who, amount);
        saved.push_back(id);
        const int fate = pick(20);
        if (fate == 0) b.cancel_voucher(id);
        if (fate == 1) exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id));
    }
    expect_latest_match("as saved");

    // The newest vouchers all cancelled, optional or orders: the rows come
    // from further back.
    std::vector<std::pair<int, std::int64_t>> by_date;
    for (std::int64_t id : saved) by_date.emplace_back(b.load_voucher(id).date, id);
    std::sort(by_date.rbegin(), by_date.rend());
    for (std::size_t k = 0; k < 30; ++k) {
        const std::string id = std::to_string(by_date[k].second);
        if (k % 3 == 0) exec_sql(b.db, "UPDATE vouchers SET cancelled=1 WHERE id=" + id);
        if (k % 3 == 1) exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + id);
    }
    save("Sales Order", 20270331, ravi, 5000);
    save("Purchase Order", 20270331, mohan, 7000);
    expect_latest_match("newest set aside");

    // Receipts settle invoices, so the paid states of the newest rows change.
    save("Receipt", 20270302, ravi, -400000);
    save("Receipt", 20270302, plain_debtor, -250000);
    expect_latest_match("after receipts");

    // In a branch's books only its own vouchers are listed.
    Dim branch;
    branch.dkind = "Branch";
    branch.name = "Jaipur";
    const std::int64_t jaipur = b.save_dim(branch);
    for (std::size_t k = 0; k < saved.size(); k += 3)
        exec_sql(b.db,
                 "UPDATE vouchers SET branch=" + std::to_string(jaipur) + " WHERE id=" + std::to_string(saved[k]));
    b.working_branch = jaipur;
    expect_latest_match("in a branch");
    EXPECT_FALSE(quick::txn_latest(b, 5).empty());
    b.working_branch = 0;
}

}  // namespace
