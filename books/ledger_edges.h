#pragma once
// The ledger edges (table ledger_edge_sums): every ledger's debit and credit
// totals, by branch and tender, of the ledger_month summary up to the end of
// each financial year before the latest, and of each month of the latest
// year, kept in the company file so that a sum from the books' beginning
// (opening balances, the profit brought forward) or over most of a year
// reads a stored edge or two instead of every month since the books began.
//
// An edge of date D holds the sums of the summary's months up to D's month,
// packed into one row (a blob of fixed-width records by ledger, branch and
// tender), written whole by one statement and read by one look-up. The edges
// are sums of the summary alone, so whatever keeps the summary exact (saves,
// alterations, deletions, cancellations, optional and post-dated vouchers,
// imports) keeps them: triggers on the same writes of entries and vouchers
// that change the summary delete every edge from the month of the change
// on. Openings and the groups of ledgers are applied by the readers on top,
// so they never touch the edges. Edges are filled lazily by the first sum
// that passes one, for an end before the last voucher's date, or for the end
// of the last month summed when it lies in the latest year (a voucher then
// entered on or before it deletes that one edge once); the month ends of a
// year go once a later year begins.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Books;

// Makes the table and its triggers (empty; nothing is filled here). Runs
// inside the caller's savepoint; does nothing when they exist.
void ensure_ledger_edges(Books& books);

// Makes the table as ensure_ledger_edges does and, in a company of the older
// layout (a row per ledger, branch and tender of each edge), packs its whole
// edges into it and drops the older table and its triggers. Runs inside the
// caller's savepoint.
void upgrade_ledger_edges(Books& books);

// The CREATE statements of the older layout's table and triggers: a company
// file may hold them until it is opened by this version.
std::vector<std::string> retired_ledger_edge_statements();

// The triggers of data versions 11 to 13, on the summary itself, which a
// company file may hold until it is opened by this version; and their
// replacement by the current ones (the stored edges stay good). Runs inside
// the caller's savepoint.
std::vector<std::string> summary_ledger_edge_triggers();
void renew_ledger_edge_triggers(Books& books);

// The summary's sums of the whole months lo..hi (yyyymm; lo 0: from the
// books' beginning) of every ledger, for the working place, read through the
// stored edges (storing the edges up to hi that are missing) when that
// reads fewer months than the summary alone. `add(ledger, dr, cr)` may be
// called more than once for a ledger, with negative figures for an edge that
// is taken away. False, having called nothing: the edges are off
// (Books::ledger_edges), missing or of no use, and the caller reads the
// summary itself.
bool edge_month_sums(Books& books, int lo, int hi,
                     const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& add);

// edge_month_sums split by place: by the vouchers' branch (by_tender:
// tender; 0 for none) and ledger, the working place of the other kind still
// applying; `add(ledger, place, dr, cr)`. The same edges are read and stored.
bool edge_month_place_sums(
    Books& books, bool by_tender, int lo, int hi,
    const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& add);

// The edges a sum of the whole months up to hi (yyyymm) from the books'
// beginning would store now, for storing them ahead of it a step at a time:
// how many are missing (0 when the edges are off or cannot be stored), and
// the earliest of them stored as that sum stores it (false when none is
// missing or it could not be stored). Stored so, the edges are the ones the
// sum would have stored itself.
// With `months` above 0, a call reads at most that many of the summary's
// months (the first also those before the books' beginning) into the edge
// it builds, true while it goes on, and the call that reads the edge's last
// months stores it; the parts are kept between calls as long as nothing is
// written through the connection (else the edge starts again). Built so,
// the edge holds what one built whole holds.
std::size_t ledger_edges_missing(Books& books, int hi);
bool store_next_ledger_edge(Books& books, int hi, int months = 0);

// The months a part of an edge reads for the step runs that store the
// edges ahead of their sums.
int& ledger_edge_part_months();

// While one lives, the sums of each stored edge that edge_month_sums reads
// for the books (by date and working place) are read from the file once and
// kept, as long as nothing is written through the connection: a report run
// holds one, since its totals of several periods read the same year end (the
// opening balances, the period's movements, the profit brought forward).
// Kept per thread; one made while another lives changes nothing.
class LedgerEdgeReads {
public:
    explicit LedgerEdgeReads(Books& books);
    ~LedgerEdgeReads();
    LedgerEdgeReads(const LedgerEdgeReads&) = delete;
    LedgerEdgeReads& operator=(const LedgerEdgeReads&) = delete;
};

// Deletes every stored edge.
void clear_ledger_edges(Books& books);
