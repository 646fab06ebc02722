// bench-links: quick reports books
// The quick layer on big companies, each figure the best of a few runs:
//  - on the kept 1,000,000-voucher company of bench_folder.h (KP_BENCH_DIR
//    keeps it under "big"): month_figures of a date, item_list with the
//    closing stock worked out and then remembered, and a month's txn_list of
//    sales;
//  - on a company of 50,000 parties and 20,000 items (openings only, one
//    party with 2,000 open sales bills): party_list, item_list, open_bills of
//    that party, and save_doc of a 10-line invoice with two payments.
// The aims: party_list under 250 ms, item_list remembered under 150 ms,
// month_figures under 300 ms, the month's txn_list under 150 ms, open_bills
// under 20 ms, save_doc under 15 ms. Prints the figures and the peak
// resident memory.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "quick/bills.h"
#include "quick/conventions.h"
#include "quick/install.h"
#include "quick/items.h"
#include "quick/lists.h"
#include "quick/save_doc.h"

namespace {

using bench::Clock;
using bench::ms_since;

// Two measured blocks in main share one scratch folder, which is made on the first call. Each
// block gets a company file, opens it in its own Books and times quick:: calls through best_of,
// then prints what it found before that Books goes away. The company of many parties is filled by
// direct INSERTs, so its masters are loaded again before anything is looked up by name. The order
// inside a block matters: the first item_list does the stock work that later calls reuse, and the
// saving comes last because it writes to the company.
bench::Scratch& scratch() {
    static bench::Scratch s("kp-bench-quick-");
    return s;
}

// Fixes the scratch folder and the kBigMasters argument, leaving a function of the name alone, the
// shape in which main hands it to many_vouchers_company.
std::string new_company(const std::string& name) { return bench::new_company(scratch(), name, bench::kBigMasters); }

// On Linux ru_maxrss is in kilobytes, so 512000 prints as 500.0. It is a high-water mark of the
// whole process and never falls, so the figure of the second block also covers the first.
double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The best time of `runs` calls, in milliseconds.
double best_of(int runs, const std::function<void()>& f) {
    // Starts above any real time, so the first run always replaces it; with runs at 0 the 1e18
    // itself would come back.
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, ms_since(t0));
    }
    return best;
}

constexpr int kParties = 50000, kItems = 20000, kBills = 2000;

// The company of many parties and items: openings on every party, GST on
// every item, a bank account, and one debtor with kBills open sales bills.
std::string many_parties_company() {
    const std::string path = new_company("parties");
    Books b;
    b.open_company(path);
    b.ensure_tax_ledgers();
    // The group goes in before the ledger, whose subquery finds it by name within the same script.
    exec_sql(b.db, "INSERT INTO groups(name,parent,nature,reserved) VALUES('Bank Accounts',"
                   "(SELECT id FROM groups WHERE name='Current Assets'),'A',1);"
                   "INSERT INTO ledgers(name,grp) VALUES('Main Bank',(SELECT id FROM groups WHERE name='Bank Accounts'))");
    // One transaction holds all 70,000 rows; in autocommit each INSERT would be a commit of its
    // own. The inner block ends both statements' lives before the COMMIT.
    exec_sql(b.db, "BEGIN");
    {
        db::Statement ls(b.db, "INSERT INTO ledgers(name,grp,opening,billwise,state) VALUES(?,(SELECT id FROM groups "
                               "WHERE name=?),?,1,'Rajasthan')");
        for (int i = 0; i < kParties; ++i) {
            // Even numbers become debtors and odd ones creditors, so Party 0 and Party 2, which
            // main uses as customers, are both debtors.
            ls.bind_text("Party " + std::to_string(i)).bind_text(i % 2 ? "Sundry Creditors" : "Sundry Debtors");
            // Debtors open positive and creditors negative: Party 2 gets 106 and Party 3 gets
            // -111. The remainder keeps every opening below 100,000 in size, and Party 0 opens at
            // zero.
            ls.bind_int(i % 2 ? -(i * 37 % 100000) : i * 53 % 100000);
            ls.run();
        }
        db::Statement is(b.db, "INSERT INTO items(name,gst_rate,reorder,unit) VALUES(?,18,?,(SELECT id FROM units "
                               "WHERE symbol='Nos'))");
        for (int i = 0; i < kItems; ++i) {
            is.bind_text("Item " + std::to_string(i)).bind_double(i % 7);
            is.run();
        }
    }
    exec_sql(b.db, "COMMIT");
    // The rows above went in by SQL and not through Books, so the masters are loaded here, ahead
    // of the lookups by name whose results are dereferenced at once.
    b.load_masters();
    const std::int64_t party = b.ledger_by_name("Party 0")->id;
    const std::int64_t sales = quick::ledger_id(b, "Sales");
    const std::int64_t type = b.vtype_by_name("Sales")->id;
    exec_sql(b.db, "BEGIN");
    {
        db::Statement vs(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)");
        db::Statement es(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        db::Statement bs(b.db, "INSERT INTO bills(ledger,voucher,entry,kind,name,date,amount) VALUES(?,?,?,'New Ref',?,?,?)");
        for (int i = 0; i < kBills; ++i) {
            // Going through a day number keeps every date a real one across month ends. The offset
            // runs from 0 to 364, so dates span 20260401 to 20270331 and bill 365 starts again at
            // 20260401; none falls after the day main asks open_bills about.
            const int date = date_from_days(days_from_date(20260401) + i % 365);
            const std::int64_t amount = 10000 + i;
            vs.bind_int(type).bind_text("S" + std::to_string(i)).bind_int(date).bind_int(party);
            vs.run();
            // Read before the entries go in, since each later INSERT replaces the last row id.
            const std::int64_t v = sqlite3_last_insert_rowid(b.db.handle());
            // The party is debited with a positive amount and sales credited with the same amount
            // negated, so the voucher sums to zero: voucher 5 has 10005 and -10005.
            es.bind_int(v).bind_int(0).bind_int(party).bind_int(amount);
            es.run();
            // The bill belongs to the party's entry, so its id is taken before the sales entry is
            // inserted.
            const std::int64_t e = sqlite3_last_insert_rowid(b.db.handle());
            es.bind_int(v).bind_int(1).bind_int(sales).bind_int(-amount);
            es.run();
            bs.bind_int(party).bind_int(v).bind_int(e).bind_text("Sale-S" + std::to_string(i)).bind_int(date);
            bs.bind_int(amount);
            bs.run();
        }
    }
    exec_sql(b.db, "COMMIT");
    // Gathers SQLite's planner statistics once the tables are full, so that they describe the
    // final row counts.
    exec_sql(b.db, "ANALYZE");
    return path;
}

}  // namespace

int main() {
    quick::install();
    std::printf("quick layer bench (best of several runs)\n");
    const int big_day = 20280315;
    {
        Books b;
        b.open_company(bench::many_vouchers_company(scratch(), "big", new_company, 9998, 5000, 1000000));
        b.working_date = 20280331;
        const auto t0 = Clock::now();
        // Has to be the first item_list on this Books: an earlier call would leave the closing
        // stock remembered and this time would no longer include working it out.
        const auto items = quick::item_list(b, big_day);
        const double first_items = ms_since(t0);
        const double items_again = best_of(5, [&] { quick::item_list(b, big_day); });
        const double figures = best_of(5, [&] { quick::month_figures(b, big_day); });
        const double parties_big = best_of(3, [&] { quick::party_list(b, big_day); });
        const double one_total = best_of(3, [&] { quick::party_total(b, 20280301, 20280331, "Sales"); });
        std::size_t sales_rows = 0;
        const double txns = best_of(5, [&] { sales_rows = quick::txn_list(b, 20280301, 20280331, "Sales", 0).size(); });
        std::printf("1,000,000 vouchers, %zu items:\n", items.size());
        std::printf("  item_list, stock worked out     %9.1f ms\n", first_items);
        std::printf("  item_list, stock remembered     %9.1f ms   (aim 150)\n", items_again);
        std::printf("  month_figures                   %9.1f ms   (aim 300)\n", figures);
        std::printf("    of which party_list           %9.1f ms\n", parties_big);
        std::printf("    a month's party total         %9.1f ms\n", one_total);
        std::printf("  txn_list of a month's sales     %9.1f ms   (aim 150; %zu rows)\n", txns, sales_rows);
        std::printf("  peak memory                     %9.1f MB\n", peak_mb());
    }
    {
        Books b;
        b.open_company(many_parties_company());
        b.working_date = 20270331;
        std::size_t parties = 0;
        const double party_list = best_of(5, [&] { parties = quick::party_list(b, 20270331).size(); });
        // An untimed call first, so that the runs timed below find the stock already worked out.
        quick::item_list(b, 20270331);
        const double items = best_of(5, [&] { quick::item_list(b, 20270331); });
        const std::int64_t party = b.ledger_by_name("Party 0")->id;
        std::size_t bills = 0;
        const double open = best_of(5, [&] { bills = quick::open_bills(b, party, 20270331).size(); });
        const std::int64_t bank = b.ledger_by_name("Main Bank")->id;
        int saved = 0;
        // Each run builds a fresh document, and the lookups of the party and the ten items are
        // inside the measured time; only the bank's id is fetched beforehand.
        const double save = best_of(10, [&] {
            quick::Doc d;
            d.kind = quick::kSale;
            d.party = b.ledger_by_name("Party 2")->id;
            d.date = 20270301;
            for (int i = 0; i < 10; ++i) {
                quick::Line l;
                l.item = b.item_by_name("Item " + std::to_string(i))->id;
                // Quantities run from 1 to 10 and rates from 100 to 109, so the last line is 10 at
                // 109, or 1090, and the ten lines come to 5830 before tax.
                l.quantity = 1 + i;
                l.rate = 100 + i;
                d.lines.push_back(l);
            }
            // The cash payment passes 0 where the bank transfer passes the id of Main Bank.
            d.payments.push_back(quick::PayLine{"Cash", 0, "", 10000});
            d.payments.push_back(quick::PayLine{"Bank Transfer", bank, "UTR", 20000});
            quick::save_doc(b, d);
            ++saved;
        });
        std::printf("%d parties, %d items:\n", kParties, kItems);
        std::printf("  party_list                      %9.1f ms   (aim 250; %zu rows)\n", party_list, parties);
        std::printf("  item_list, stock remembered     %9.1f ms\n", items);
        std::printf("  open_bills of %zu bills       %9.1f ms   (aim 20)\n", bills, open);
        std::printf("  save_doc, 10 lines, 2 payments  %9.1f ms   (aim 15; %d saved)\n", save, saved);
        std::printf("  peak memory                     %9.1f MB\n", peak_mb());
    }
    return 0;
}
