/*
 * Builds the books that the report tests run on and turns report rows into text that can be
 * compared. SetUp makes and opens a company on disk before the test body starts, and the saving
 * and running helpers work on that open company. A test saves ledgers, puts their ids into entries
 * and vouchers, then runs a report over them. Ledger and entry amounts are signed paise, debits
 * positive; dates are yyyymmdd integers.
 */
#pragma once
// A fresh, nearly empty company per test for the list, flow, statistics,
// budget and interest reports: each test adds only the ledgers, items and
// vouchers that show its case, through the program's own saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/budget_store.h"
#include "foundation/util.h"
#include "reports/lists_flows.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace lt {

inline Entry entry(std::int64_t ledger, std::int64_t amount, std::vector<BillAlloc> bills = {}) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    e.bills = std::move(bills);
    return e;
}

inline BillAlloc bill(const std::string& kind, const std::string& name, std::int64_t amount, int due = 0) {
    BillAlloc a;
    a.kind = kind;
    a.name = name;
    a.amount = amount;
    a.due = due;
    return a;
}

// Callers pass quantity and amount as positive for sales as well as purchases. The rate is in
// rupees: 300000 paise over 30 units gives 100.00, and a zero quantity gives 0 instead of a
// division by zero.
inline InvLine goods(std::int64_t item, double qty, std::int64_t amount, std::int64_t godown = 0,
                     const std::string& batch = {}) {
    InvLine l;
    l.item = item;
    l.qty = qty;
    l.amount = amount;
    l.rate = qty != 0 ? static_cast<double>(amount) / 100.0 / qty : 0;
    l.godown = godown;
    l.batch = batch;
    return l;
}

class SmallCompany : public ::testing::Test {
public:
    // Members are destroyed in reverse order, so the books go before the folder that holds their
    // database.
    testsupport::TempDir dir;
    Books b;
    std::int64_t cash = 0;

    void SetUp() override {
        const std::filesystem::path folder = dir.path() / "10001";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "books.db").string();
        bt::make_company(path, "Lists Traders");
        b.open_company(path);
        // The last day of the year that begins on 1 April 2026, the same span that run covers by
        // default.
        b.working_date = 20270331;
        cash = b.ledger_by_name("Cash")->id;
    }

    std::int64_t ledger(const std::string& name, const std::string& group, std::int64_t opening = 0,
                        bool billwise = false) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        l.opening = opening;
        l.billwise = billwise;
        return b.save_ledger(l);
    }

    // The type must name an existing voucher type; a party of 0 means the voucher has none.
    std::int64_t voucher(const std::string& type, int date, std::vector<Entry> entries,
                         std::int64_t party = 0) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        v.entries = std::move(entries);
        return b.save_voucher(v);
    }

    reports::RTable run(const std::string& key, int from = 20260401, int to = 20270331, std::int64_t id = 0,
                        bool detailed = false, const std::string& filter = {}) {
        reports::RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.id = id;
        q.detailed = detailed;
        q.filter = filter;
        return reports::run_report(b, q);
    }

    // The cells of every body row of a section, joined by " | ".
    static std::vector<std::string> lines(const reports::RSection& s) {
        std::vector<std::string> out;
        for (const reports::RRow& r : s.rows) {
            std::string line;
            // The separator stands before each cell but the first, so empty cells still show: "a",
            // "", "" becomes "a |  | ".
            for (std::size_t i = 0; i < r.cells.size(); ++i) line += (i ? " | " : "") + r.cells[i];
            out.push_back(line);
        }
        return out;
    }
    static std::string joined(const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? " | " : "") + cells[i];
        return line;
    }
};

}  // namespace lt
