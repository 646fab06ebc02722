#pragma once
// What every quick operation shares: how it refuses an input, the strict
// checks of typed amounts, rights and all-or-nothing saves, the four document
// kinds with their fixed names, the service-job tables, the name order of the
// lists and a few small look-ups and formatters.
//
// SQL scripts run through foundation's exec_sql (SQLite's message, or "sql
// error"), and db_error_text gives a connection's current message; statements
// are db::Statement with parameters bound in order, never values spliced in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/db.h"
#include "quick/records.h"

class Books;
struct Ledger;

namespace quick {

// ---------------------------------------------------------------------------
// Failing
// ---------------------------------------------------------------------------

// Returns when the condition holds, else throws std::runtime_error carrying
// the message for the user. The layer's one way of refusing an input.
void require(bool condition, const std::string& message);

// Asks Books::rights_check (when installed) for the right; a refusal throws
// with the shell's message. Operations call it before they change anything.
void check_right(Books& books, const std::string& right);

// ---------------------------------------------------------------------------
// Strict amounts
// ---------------------------------------------------------------------------

// The largest amount in paise a quick record may carry or make (1 followed by
// 15 zeros: ten lakh crore rupees), the same bound as a typed amount of the
// classic forms. Sums of a few such amounts stay far from the 64-bit limit.
inline constexpr std::int64_t kMaxPaise = 1'000'000'000'000'000LL;

// Throws `what` + " is too large" when the amount lies beyond plus or minus
// kMaxPaise. Returns the amount.
std::int64_t check_paise(std::int64_t paise, std::string_view what);

// Throws the message when the number is not finite (NaN or infinite); the
// caller gives the message of the field's own check. Returns the number.
double check_finite(double value, const std::string& message);

// Paise of a value in rupees: x100 rounded to the nearest paisa, halves away
// from zero. A value that is not finite or lies beyond kMaxPaise throws
// `what` + " is too large" (check finiteness of the inputs first to give
// them their own message); nothing is clamped.
std::int64_t paise_of_rupees(double rupees, std::string_view what);

// A paise value worked out in double precision (an amount times a rate)
// rounded to whole paise, halves away from zero, with the same bound and
// message as paise_of_rupees.
std::int64_t round_paise(double paise, std::string_view what);

// paise x percent / 100, divided into `parts` equal shares (2 for each of
// CGST and SGST), rounded to the paisa with halves away from zero. A percent
// with at most three decimals (every GST and cess rate) is worked out exactly,
// so a half is never lost to the error of a double; any other percent in
// double precision. Bound and message as paise_of_rupees.
std::int64_t percent_of(std::int64_t paise, double percent, std::string_view what, int parts = 1);

// amount x part / whole, rounded to the paisa with halves away from zero and
// worked out exactly (in 128 bits): a bill discount's share of a line, a
// line's share of the taxes, a piece of a line split by serial numbers. 0
// when whole is 0. Bound and message as paise_of_rupees.
std::int64_t prorate(std::int64_t amount, std::int64_t part, std::int64_t whole, std::string_view what);

// The paise rounded to whole rupees, halves away from zero (100540 gives
// 100500, 100550 gives 100600, -150 gives -200). Exact for every int64 that
// is not within 50 paise of the limits.
std::int64_t nearest_rupee(std::int64_t paise);

// a + b, refused with `what` + " is too large" when the sum lies beyond
// kMaxPaise (a sum that would leave 64 bits is refused the same way).
std::int64_t add_paise(std::int64_t a, std::int64_t b, std::string_view what);

// ---------------------------------------------------------------------------
// All-or-nothing saves
// ---------------------------------------------------------------------------

// A savepoint for one save of the quick layer; nests inside an outer one (a
// payment saved within a document's save). When it ends without commit()
// everything since it opened is rolled back, and the masters in memory are
// loaded again, since the rolled-back steps may have made ledgers, units or
// groups that the lists still hold (unless nothing at all was written).
class Savepoint {
public:
    explicit Savepoint(Books& books);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();

    // Releases the savepoint (throws like db::Transaction::commit).
    void commit();

private:
    Books& books_;
    std::int64_t changes_;  // the connection's count of changed rows when opened
    std::optional<db::Transaction> tx_;
};

// ---------------------------------------------------------------------------
// Document kinds. Every mapping tests for 1, then 2, then 0, and gives the
// purchase-return row for any other value.
// ---------------------------------------------------------------------------

// "Sale Invoice", "Purchase Bill", "Sale Return", "Purchase Return".
const char* kind_name(Kind kind);
// "Sales", "Purchase", "Credit Note", "Debit Note".
const char* vtype_name(Kind kind);
// "sale", "purchase", "salert", "purrt": names the kind in "qseries." keys.
std::string series_key(Kind kind);
// "Sale", "Pur", "SRet", "PRet": starts a document's bill name.
const char* bill_prefix(Kind kind);

// Id of the voucher type named vtype_name(kind), ignoring case; throws
// "Voucher type " + name + " is missing".
std::int64_t vtype_id(Books& books, Kind kind);
// Books::next_voucher_number of that voucher type; reads only, reserves nothing.
std::string next_number(Books& books, Kind kind);
// bill_prefix(kind) + "-" + the document's number as it is (not trimmed):
// the "New Ref" a document opens on a bill-wise party.
std::string doc_bill_name(const Doc& doc);

// ---------------------------------------------------------------------------
// Service-job tables
// ---------------------------------------------------------------------------

// The script that makes the two tables when they are missing.
inline constexpr const char* kServiceTablesSql =
    "CREATE TABLE IF NOT EXISTS svc_jobs(id INTEGER PRIMARY KEY, no TEXT, date INTEGER, party INTEGER, "
    "customer TEXT, phone TEXT, product TEXT, serial TEXT, problem TEXT, call_by TEXT, assigned TEXT, "
    "status TEXT, notes TEXT, charges INTEGER DEFAULT 0, done INTEGER DEFAULT 0, item INTEGER DEFAULT 0, "
    "kind TEXT);CREATE TABLE IF NOT EXISTS svc_log(job INTEGER, at TEXT DEFAULT "
    "(datetime('now','localtime')), by TEXT, text TEXT)";

// The columns of a whole job, in the order job_from_row reads them.
inline constexpr const char* kJobColumns =
    "id, no, date, party, customer, phone, product, serial, problem, call_by, assigned, status, notes, "
    "charges, done, item, kind";

// Runs kServiceTablesSql; tables already there are left as they are. Every
// service-job operation calls it first.
void ensure_service_tables(Books& books);

// The job on the statement's current row (columns as kJobColumns): id, party,
// charges and item 64-bit, date and done narrowed to int, NULL texts empty.
Job job_from_row(const db::Statement& st);

// ---------------------------------------------------------------------------
// Look-ups and formatting
// ---------------------------------------------------------------------------

// Id of the ledger whose name or alias equals the name, ignoring case; 0 when none.
std::int64_t ledger_id(const Books& books, std::string_view name);

// Books::ledger_is_under for walks over every ledger: the answer for each
// group a ledger sits in is worked out once and then looked up, so a list of
// many ledgers in a few groups costs one walk up the tree per group.
class UnderGroup {
public:
    UnderGroup(const Books& books, std::string_view group) : books_(books), group_(group) {}
    bool has(const Ledger& l);

private:
    const Books& books_;
    std::string group_;
    std::unordered_map<std::int64_t, bool> by_group_;
    bool asked_ = false;  // last_group_ and last_ hold the latest answer
    std::int64_t last_group_ = 0;
    bool last_ = false;
};

// The meta value of the key (default "0") read with atof: absent or not a
// number gives 0.
double meta_number(Books& books, const std::string& key);

// The per-record meta key: prefix followed by the id in decimal ("qsp." and 42
// give "qsp.42").
std::string meta_key(std::string_view prefix, std::int64_t id);

// True when the meta value of the key is exactly "1" (absent: false).
bool meta_flag(Books& books, const std::string& key);

// printf "%g" (six significant digits, no trailing zeros): 18, 0.25, 12.3457.
std::string format_g(double value);

// The pieces of a text between "|" characters, every piece kept: "" gives one
// empty piece, "a|" gives "a" and "". Every reader of a "|"-joined meta value
// splits with it.
std::vector<std::string> split_bar(std::string_view text);

// Name order of the party and item lists: names compared byte by byte with
// ASCII letters lowered (bytes from 0x80 up unchanged), the shorter name first
// when one begins the other; rows whose names are equal that way go by id, so
// the same data always sorts the same way.
bool name_less(const PartyRow& a, const PartyRow& b);
bool name_less(const ItemRow& a, const ItemRow& b);
// The same order for a name and an id held elsewhere (a pick list's label
// and its record id).
bool name_less(std::string_view a, std::int64_t a_id, std::string_view b, std::int64_t b_id);

}  // namespace quick
