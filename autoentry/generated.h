#pragma once
// The record of generated vouchers: every saved run of the sales generator
// (when, on which basis, for which dates) with the vouchers it saved. A voucher
// deleted later leaves the record; a run with no voucher left is not listed.
#include <cstdint>
#include <string>
#include <vector>

class Books;
namespace db {
class Database;
}

namespace autoentry {

// One saved run, as listed.
struct GenRun {
    std::int64_t id = 0;
    std::string at;      // local date and time of the save, "yyyy-mm-dd hh:mm:ss"
    std::string basis;   // the request's basis: "total", "avg", "items" or "receipts"
    int from = 0;        // the run's dates, yyyymmdd
    int to = 0;
    int count = 0;            // its vouchers that still exist
    std::int64_t total = 0;   // their amounts, paise
};

// One voucher of a run that still exists.
struct GenVoucher {
    std::int64_t voucher = 0;  // id, for opening it
    int date = 0;
    std::string vtype;         // voucher type name
    std::string number;
    std::int64_t party = 0;    // party ledger id
    std::int64_t amount = 0;   // voucher total, paise
};

// Makes the tables gen_runs and gen_vouchers when missing (also registered with
// the company schema check by autoentry::install).
void make_generated_tables(db::Database& db);

// Records one saved run and its vouchers (ids in saving order); returns the
// run's id. Writes inside the caller's savepoint, so a rolled back save leaves
// no record. `at` empty: the current local time.
std::int64_t record_generated_run(Books& books, const std::string& basis, int from, int to,
                                  const std::vector<std::int64_t>& vouchers, const std::string& at = {});

// Runs with at least one living voucher, newest first.
std::vector<GenRun> generated_runs(Books& books);

// The living vouchers of one run, by date then saving order.
std::vector<GenVoucher> generated_vouchers(Books& books, std::int64_t run);

}  // namespace autoentry
