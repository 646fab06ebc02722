#pragma once
// A small company for the matching tests: the standard groups, Cash, a bank
// ledger and two suspense ledgers for unmatched money, with short ways to
// make ledgers, statement rows and vouchers of the bank ledger.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bank/match.h"
#include "books/books.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace bm {

// One statement row.
inline bank::BankTxn txn(int date, const std::string& narration, std::int64_t amount) {
    bank::BankTxn t;
    t.date = date;
    t.narration = narration;
    t.amount = amount;
    return t;
}

inline bank::BankStatement statement_of(std::vector<bank::BankTxn> rows) {
    bank::BankStatement s;
    s.txns = std::move(rows);
    if (!s.txns.empty()) {
        s.from_date = s.txns.front().date;
        s.to_date = s.txns.back().date;
    }
    return s;
}

class BmCompany : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;
    std::int64_t bank = 0, in_susp = 0, out_susp = 0, cash = 0;

    int companies = 0;  // a test may start over with a fresh company

    void SetUp() override {
        const std::string path = dir.str("books" + std::to_string(++companies) + ".db");
        bt::make_company(path, "Match Traders");
        b.open_company(path);
        b.working_date = 20270331;
        cash = b.ledger_by_name("Cash")->id;
        bank = ledger("HDFC Current", "Bank Accounts");
        in_susp = ledger("Suspense In", "Suspense A/c");
        out_susp = ledger("Suspense Out", "Suspense A/c");
    }

    // A ledger under the group; `fill` sets further fields before the save.
    std::int64_t ledger(const std::string& name, const std::string& group,
                        const std::function<void(Ledger&)>& fill = {}) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        if (fill) fill(l);
        return b.save_ledger(l);
    }

    const Ledger& led(std::int64_t id) { return *b.ledger_by_id(id); }

    // A Payment (amount < 0) or Receipt of the bank ledger against the other ledger.
    std::int64_t book_entry(int date, std::int64_t amount, std::int64_t other, bool optional = false) {
        Voucher v;
        v.vtype = b.vtype_by_name(amount > 0 ? "Receipt" : "Payment")->id;
        v.date = date;
        v.optional = optional;
        Entry e1, e2;
        e1.ledger = bank;
        e1.amount = amount;
        e2.ledger = other;
        e2.amount = -amount;
        v.entries = amount > 0 ? std::vector<Entry>{e1, e2} : std::vector<Entry>{e2, e1};
        return b.save_voucher(v);
    }

    bank::BankMatchResult match(const std::vector<bank::BankTxn>& rows, const bank::BankMatchOptions& o = {},
                                int from = 20260401, int to = 20270331) {
        return bank::match_bank_rows(b, statement_of(rows), bank, from, to, in_susp, out_susp, o);
    }

    static bank::BankMatchOptions opts(const std::string& upi_mode, bool analyse, std::int64_t big = 0) {
        bank::BankMatchOptions o;
        o.upi_mode = upi_mode;
        o.analyse = analyse;
        o.big = big;
        return o;
    }
};

}  // namespace bm
