#pragma once
// What the benchmarks that build big companies share: the scratch folder they
// build in (kept under KP_BENCH_DIR between runs) and the filling of a company
// with a million sales and purchases over two financial years (or more).
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/big_company.h"
#include "books/books.h"
#include "books/sync_log.h"
#include "foundation/dates.h"
#include "foundation/util.h"

namespace bench {

// A folder under the system temp folder named `prefix` and the process id,
// removed at the end; or the folder named by KP_BENCH_DIR, kept, where a big
// company made by an earlier run is used again.
struct Scratch {
    std::filesystem::path path;
    bool keep = false;
    explicit Scratch(const std::string& prefix) {
        if (const char* d = std::getenv("KP_BENCH_DIR"); d && *d) {
            path = d;
            keep = true;
        } else {
            path = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
        }
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        if (!keep) std::filesystem::remove_all(path, ec);
    }
};

// A new company database in the scratch folder's sub-folder `name` (made
// afresh), its masters written by `masters_sql` over the new schema, then
// the default masters seeded and the extra indexes added; returns its path.
inline std::string new_company(const Scratch& scratch, const std::string& name, const char* masters_sql) {
    const std::filesystem::path folder = scratch.path / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "books.db").string();
    Books b;
    b.db.open(path);
    b.migrate_schema();
    exec_sql(b.db, masters_sql);
    b.seed_defaults();
    b.load_masters();
    b.add_extra_indexes();
    return path;
}

// The masters of the big companies: the primary groups, party, tax, stock and
// cash groups, a cash ledger, one location and books from 1 April 2026.
inline constexpr const char* kBigMasters =
    "INSERT INTO groups(name,nature,reserved,gross,sortkey) VALUES('Capital Account','L',1,0,10),"
    "('Current Assets','A',1,0,20),('Current Liabilities','L',1,0,30),('Sales Accounts','I',1,1,40),"
    "('Purchase Accounts','E',1,1,50),('Indirect Expenses','E',1,0,60);"
    "INSERT INTO groups(name,parent,nature,reserved,subledger) VALUES"
    "('Sundry Debtors',(SELECT id FROM groups WHERE name='Current Assets'),'A',1,1),"
    "('Sundry Creditors',(SELECT id FROM groups WHERE name='Current Liabilities'),'L',1,1),"
    "('Duties & Taxes',(SELECT id FROM groups WHERE name='Current Liabilities'),'L',1,0),"
    "('Stock-in-Hand',(SELECT id FROM groups WHERE name='Current Assets'),'A',1,0),"
    "('Cash-in-Hand',(SELECT id FROM groups WHERE name='Current Assets'),'A',1,0);"
    "INSERT INTO ledgers(name,grp) VALUES('Cash',(SELECT id FROM groups WHERE name='Cash-in-Hand'));"
    "INSERT INTO ledgers(name,grp,reserved) VALUES('Profit & Loss A/c',0,1);"
    "INSERT INTO godowns(name) VALUES('Main Location');"
    "INSERT INTO meta(k,v) VALUES('books_from','20260401'),('fy_from','20260401'),('name','Bench');";

// True when `kept` is a company a kept scratch folder holds with `vouchers` vouchers.
inline bool kept_company_ready(const Scratch& scratch, const std::filesystem::path& kept, int vouchers) {
    if (!scratch.keep || !std::filesystem::exists(kept)) return false;
    Books b;
    b.open_company(kept.string());
    return db::query_int(b.db, "SELECT COUNT(*) FROM vouchers") == vouchers;
}

// Fills the new company at `path` (which has the party, sales and purchase
// groups) with `ledgers` ledgers "Ledger 0"... (the first 6,000 debtors, the
// next 3,000 creditors, 500 sales accounts, the rest purchase accounts),
// `items` FIFO items "Item 0"..., and `vouchers` sales and purchases (every
// third one) of two item lines each, in date order over `years` financial
// years (of 365 days) from 1 April 2026. The same arguments always give the
// same company.
inline void fill_many_vouchers(const std::string& path, int ledgers, int items, int vouchers, int years = 2) {
    Books b;
    b.open_company(path);
    set_sync_applying(b, true);
    exec_sql(b.db, "BEGIN");
    {
        db::Statement ls(b.db, "INSERT INTO ledgers(name,grp) VALUES(?,(SELECT id FROM groups WHERE name=?))");
        for (int i = 0; i < ledgers; ++i) {
            const char* group = i < 6000   ? "Sundry Debtors"
                                : i < 9000 ? "Sundry Creditors"
                                : i < 9500 ? "Sales Accounts"
                                           : "Purchase Accounts";
            ls.bind_text("Ledger " + std::to_string(i)).bind_text(group);
            ls.run();
        }
        db::Statement it(b.db, "INSERT INTO items(name,valuation) VALUES(?, 'FIFO')");
        for (int i = 0; i < items; ++i) {
            it.bind_text("Item " + std::to_string(i));
            it.run();
        }
    }
    exec_sql(b.db, "COMMIT");
    b.load_masters();
    const std::int64_t first_ledger = b.ledger_by_name("Ledger 0")->id;
    const std::int64_t first_item = b.item_by_name("Item 0")->id;
    const std::int64_t sales_type = b.vtype_by_name("Sales")->id;
    const std::int64_t purchase_type = b.vtype_by_name("Purchase")->id;
    const unsigned purchase_accounts = static_cast<unsigned>(ledgers - 9500);
    std::mt19937 rng(7);
    exec_sql(b.db, "BEGIN");
    db::Statement vs(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)");
    db::Statement es(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    db::Statement is(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,qty,rate,amount) VALUES(?,?,?,?,0,?,?,?)");
    for (int i = 0; i < vouchers; ++i) {
        // The financial years, in date order.
        const int day = static_cast<int>(std::int64_t{i} * 365 * years / vouchers);
        const int date = date_from_days(days_from_date(20260401) + day);
        const bool purchase = i % 3 == 0;
        const std::int64_t party = first_ledger + (purchase ? 6000 + rng() % 3000 : rng() % 6000);
        const std::int64_t account = first_ledger + (purchase ? 9500 + rng() % purchase_accounts : 9000 + rng() % 500);
        const std::int64_t item1 = first_item + rng() % items, item2 = first_item + rng() % items;
        // Purchases bring in more than the sales take out.
        const double q1 = purchase ? 3 + rng() % 8 : 1 + rng() % 3;
        const double q2 = purchase ? 3 + rng() % 8 : 1 + rng() % 3;
        const std::int64_t a1 = static_cast<std::int64_t>(q1) * (purchase ? 9000 : 12000) + rng() % 100;
        const std::int64_t a2 = static_cast<std::int64_t>(q2) * (purchase ? 4000 : 5500) + rng() % 100;
        vs.bind_int(purchase ? purchase_type : sales_type).bind_text(std::to_string(i + 1)).bind_int(date);
        vs.bind_int(party);
        vs.run();
        const std::int64_t vid = sqlite3_last_insert_rowid(b.db.handle());
        const std::int64_t total = a1 + a2;
        es.bind_int(vid).bind_int(0).bind_int(party).bind_int(purchase ? -total : total);
        es.run();
        es.bind_int(vid).bind_int(1).bind_int(account).bind_int(purchase ? total : -total);
        es.run();
        const std::int64_t eid = sqlite3_last_insert_rowid(b.db.handle());
        is.bind_int(vid).bind_int(eid).bind_int(0).bind_int(item1).bind_double(q1);
        is.bind_double(static_cast<double>(a1) / 100 / q1).bind_int(a1);
        is.run();
        is.bind_int(vid).bind_int(eid).bind_int(1).bind_int(item2).bind_double(q2);
        is.bind_double(static_cast<double>(a2) / 100 / q2).bind_int(a2);
        is.run();
    }
    exec_sql(b.db, "COMMIT");
    set_sync_applying(b, false);
    exec_sql(b.db, "ANALYZE");
}

// The company of `vouchers` vouchers in the scratch folder's sub-folder
// `folder`: the one an earlier run kept there when it is whole, else a new
// one made by `make` (given the sub-folder's name; returns the books.db path)
// and filled by fill_many_vouchers over `years` financial years. Returns its
// books.db path.
inline std::string many_vouchers_company(const Scratch& scratch, const std::string& folder,
                                         std::string (*make)(const std::string&), int ledgers, int items,
                                         int vouchers, int years = 2) {
    const std::filesystem::path kept = scratch.path / folder / "books.db";
    if (kept_company_ready(scratch, kept, vouchers)) return kept.string();
    const std::string path = make(folder);
    fill_many_vouchers(path, ledgers, items, vouchers, years);
    return path;
}

}  // namespace bench
