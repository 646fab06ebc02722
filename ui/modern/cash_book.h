#pragma once
// What the Cash & Bank section shows, read from the books and never written:
// every account money is paid from or into with its balance, and the entries
// of one account with a running balance, read in slices so that an account
// of years of entries runs behind the progress screen.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class App;
class Books;
struct StepState;

namespace mui {

// Kinds of money account, in the order the section shows them.
enum CashKind { kCashAccount = 0, kBankAccount = 1, kStaffAccount = 2 };

// One money account with its balance over every date.
struct CashAccount {
    std::int64_t ledger = 0;
    std::int64_t balance = 0;  // paise, debit positive, held at the 64-bit bounds
    int kind = kCashAccount;
};

// One entry of the chosen account.
struct CashRow {
    int date = 0;
    std::string type;       // the Modern name of the voucher
    std::string number;     // the voucher number
    std::string party;      // the voucher's first other ledger; empty when none
    std::int64_t amount = 0;   // paise on the account, positive = money in
    std::int64_t balance = 0;  // after this entry, in date order
    std::int64_t voucher = 0;
};

// The seeded "Bank Account" ledger that nobody has used: no opening balance,
// no entry in any voucher and no bank details. The section leaves it off its
// list (it is never deleted by viewing).
bool unused_default_bank(Books& books, std::int64_t ledger);

// Every money account (cash, then bank, then staff accounts, each run in
// ledger-list order) with its balance over every date; the unused default
// bank is left out.
std::vector<CashAccount> cash_accounts(Books& books);

// The entries of a ledger, newest first, worked out a slice at a time: the
// quick payments' directions first, then the entries in the order of the
// ledger's index (a slice needs no sort of the whole ledger), and at the end
// the rows put in date order, given their running balance, named and turned
// newest first.
class CashRowsWork {
public:
    // `entries`, when known (cash_entry_count), is room made at once for the
    // rows: a long account's rows are then never moved while they are read,
    // which would hold one slice for as long as all the slices before it.
    CashRowsWork(App& app, std::int64_t ledger, std::int64_t entries = 0);
    // Does one slice; false once every row is read and named.
    bool step(StepState& state);
    // Steps to the end at once.
    void run_all();

    std::int64_t ledger() const { return ledger_; }
    // Newest first once the work is done.
    std::vector<CashRow>& rows() { return rows_; }

private:
    // What a row needs besides what it shows, while the rows are read.
    struct Pending {
        std::string base;           // base voucher type
        std::int64_t other = 0;     // first other ledger of the voucher; 0 none
        std::int64_t entry = 0;     // the entry's id, the last key of the date order
    };
    enum Stage { kReadDirections, kReadRows, kSortRows, kNameRows, kDone };
    void read_directions();
    void read_slice();
    void sort_rows();
    void name_slice();

    App& app_;
    std::int64_t ledger_;
    std::int64_t opening_ = 0;
    std::vector<CashRow> rows_;
    std::vector<Pending> pending_;
    std::unordered_map<std::int64_t, std::string> directions_;  // quick payments' directions by voucher
    std::unordered_map<std::string, std::string> kinds_;        // names of other vouchers, by base, type, party
    std::int64_t last_voucher_ = -1, last_entry_ = 0;           // where the next slice starts
    std::size_t named_ = 0;                                     // rows whose party and type are set
    int stage_ = kReadDirections;
};

// The posted entries of the ledger; decides whether its rows are read at
// once or behind the progress screen.
std::int64_t cash_entry_count(Books& books, std::int64_t ledger);
// Accounts with more entries than this are read behind the progress screen.
std::int64_t& cash_rows_step_limit();

}  // namespace mui
