#pragma once
// The per-ledger, per-month summary of posted entries (table ledger_month):
// made once from the entries by a migration step and kept exact by triggers
// on entries and vouchers. It holds the entries of vouchers that count in the
// books and are not post-dated; post-dated vouchers count only up to the
// working date, so they are always read live (a partial index finds them).
// A period's sums add whole months from the summary and read only the edge
// months and the post-dated vouchers live.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "books/balances.h"
#include "books/records.h"

class Books;

// Debits and credits (both positive) of posted entries.
struct DrCr {
    std::int64_t dr = 0;
    std::int64_t cr = 0;
};

// Makes the table, its triggers and the partial index of post-dated vouchers,
// filling the table from the entries when it is new. Runs inside the caller's
// savepoint; does nothing more when everything exists.
void ensure_ledger_month(Books& books);

// Makes the index of the summary by month (ix_lm_ym), which reads a few
// months of every ledger without a pass over the whole table. Runs inside
// the caller's savepoint; does nothing when it exists.
void ensure_ledger_month_index(Books& books);

// Posted entries of one ledger (0: every ledger) dated from a to b, for the
// working place, by ledger.
std::unordered_map<std::int64_t, DrCr> ledger_range_sums(Books& books, std::int64_t ledger, int a, int b);
// The same for the listed ledgers together (a few statements for them all,
// instead of a few each); an empty list reads nothing.
std::unordered_map<std::int64_t, DrCr> ledgers_range_sums(Books& books, const std::vector<std::int64_t>& ledgers,
                                                         int a, int b);

// Sums by ledger id, added up in a table indexed by the id for the ids up to
// `top` (the largest id of the masters, `count` ledgers: ids are handed out
// in turn, so the table is about as long as the list) and in a map for any
// other, and for all of them when the ids lie too far apart for a table.
// A ledger is held once anything was added for it, even a sum of nothing.
class LedgerSumTable {
public:
    LedgerSumTable(std::int64_t top, std::size_t count);
    void add(std::int64_t ledger, std::int64_t dr, std::int64_t cr) {
        if (ledger > 0 && static_cast<std::size_t>(ledger) < by_id_.size()) {
            Slot& s = by_id_[static_cast<std::size_t>(ledger)];
            count_ += s.held ? 0 : 1;
            s.held = true;
            s.sums.dr += dr;
            s.sums.cr += cr;
            return;
        }
        auto [it, fresh] = rest_.try_emplace(ledger);
        count_ += fresh ? 1 : 0;
        it->second.dr += dr;
        it->second.cr += cr;
    }
    // The ledger's sums; null when nothing was added for it.
    const DrCr* find(std::int64_t ledger) const {
        if (ledger > 0 && static_cast<std::size_t>(ledger) < by_id_.size()) {
            const Slot& s = by_id_[static_cast<std::size_t>(ledger)];
            return s.held ? &s.sums : nullptr;
        }
        const auto it = rest_.find(ledger);
        return it == rest_.end() ? nullptr : &it->second;
    }
    // How many ledgers are held.
    std::size_t size() const { return count_; }
    // Calls f(ledger, sums) for every ledger held.
    void each(const std::function<void(std::int64_t, const DrCr&)>& f) const;

private:
    struct Slot {
        DrCr sums;
        bool held = false;
    };
    std::vector<Slot> by_id_;
    std::unordered_map<std::int64_t, DrCr> rest_;
    std::size_t count_ = 0;
};

// ledger_range_sums of every ledger added into the table.
void add_range_sums(Books& books, int a, int b, LedgerSumTable& into);

// Books::all_ledger_totals worked out a part a call, for a run behind the
// progress screen: the sums before the period's financial year, those of the
// year before the period and the period's each in a call of their own, then
// every ledger's record. The records are those all_ledger_totals gives (it
// runs a walk out), held_back filled the same way.
class LedgerTotalsWalk {
public:
    LedgerTotalsWalk(Books& books, int from, int to, HeldBackBalances* held_back);
    // False once the records are made.
    bool step();
    // The records, once step() has answered false.
    std::map<std::int64_t, LedgerTotals> take() { return std::move(out_); }

private:
    void make_records();

    Books& books_;
    int from_, to_, year_;
    HeldBackBalances* held_back_;
    LedgerSumTable before_year_, in_year_, period_;
    int stage_ = 0;
    std::map<std::int64_t, LedgerTotals> out_;
};

// The last whole month (yyyymm) whose sums add_range_sums and
// ledger_place_sums read from the summary for the dates a..b (through the
// stored ledger edges when they are on, which stores those missing up to
// it), or 0 when they read no month there.
int range_sums_top_month(Books& books, int a, int b);

// range_sums_top_month of each range Books::all_ledger_totals(from, to)
// sums, in the order it sums them, those of 0 left out: the edges missing up
// to each, stored ahead of it (store_next_ledger_edge), are the ones it
// would store itself.
std::vector<int> ledger_totals_top_months(Books& books, int from, int to);

// ledger_range_sums of every place of one kind at once: the sums of posted
// entries dated from a to b by the vouchers' branch (by_tender: tender; 0
// for none) and ledger, the working place of the other kind still applying.
// add(place, ledger, dr, cr) may be called more than once for a pair.
void ledger_place_sums(Books& books, bool by_tender, int a, int b,
                       const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& add);

// Debit and credit sums of one ledger's posted entries in the period, by
// month (yyyymm), for the working place.
std::map<int, std::pair<std::int64_t, std::int64_t>> ledger_month_sums(Books& books, std::int64_t ledger, int from,
                                                                       int to);

// ledger_month_sums of the listed ledgers together: ledger -> month
// (yyyymm) -> debits and credits; a ledger or month without entries is left
// out, an empty list reads nothing.
std::unordered_map<std::int64_t, std::map<int, DrCr>> ledgers_month_sums(Books& books,
                                                                         const std::vector<std::int64_t>& ledgers,
                                                                         int from, int to);

// The summary's sums of the whole months lo..hi (yyyymm; lo 0: from the
// beginning) of every ledger, for the working place: add(ledger, dr, cr)
// may be called more than once for a ledger. Nothing is read when hi comes
// before lo.
void summary_sums(Books& books, int lo, int hi,
                  const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& add);

// summary_sums split by place: by the vouchers' branch (by_tender: tender;
// 0 for none) and ledger, for the working place as summary_sums has it.
// add(ledger, place, dr, cr) may be called more than once for a pair.
void summary_place_sums(Books& books, bool by_tender, int lo, int hi,
                        const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& add);

// The summary's rows of the whole months lo..hi (lo 0: from the beginning)
// of every ledger and place, whatever the working place: add(ledger, branch,
// tender, dr, cr) once per month's row, in no promised order.
void summary_rows(Books& books, int lo, int hi,
                  const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t)>&
                      add);

// Months from a to b (yyyymm), both counted; 0 when b comes before a.
int months_between(int a, int b);

// The working place of the books as the summary's rows are picked by it:
// every branch for a working branch of 0, else the rows of one branch (those
// of the head office, branch 0, for a negative one); the same for tenders.
struct SummaryPlace {
    bool every_branch = true, every_tender = true;
    std::int64_t branch = 0, tender = 0;  // when not every one
    bool holds(std::int64_t row_branch, std::int64_t row_tender) const {
        return (every_branch || row_branch == branch) && (every_tender || row_tender == tender);
    }
};
SummaryPlace summary_place(const Books& books);

// The working place as a condition on the summary's branch and tender
// columns (" AND ..."; empty for every place).
std::string summary_place_condition(const Books& books);

// The same figures read from the entries alone (no summary); the yardstick
// the summary is tested against.
std::unordered_map<std::int64_t, DrCr> ledger_range_sums_live(Books& books, std::int64_t ledger, int a, int b);
std::map<int, std::pair<std::int64_t, std::int64_t>> ledger_month_sums_live(Books& books, std::int64_t ledger,
                                                                            int from, int to);
