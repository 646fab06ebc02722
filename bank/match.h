#pragma once
// The analysis of a bank statement read from a PDF: what a row's narration says
// about its counterparty, the ledger proposed for every row of a period (learned
// rules, UPI ids, account and mobile numbers, names, keywords), the user's
// corrections and new party ledgers, the vouchers the rows become, and the
// figures of the statement summary.
//
// Files:
//   narration.cpp  narration patterns, party names and keys, mobile numbers, row kinds
//   rules.cpp      the learned rules in meta "bank_rules" and the UPI ids of parties
//   match.cpp      the ledger look-ups and match_bank_rows
//   entries.cpp    assigning ledgers, party ledgers from rows, bank_vouchers
//   summary.cpp    bank_ledger_for, BankStatement::balance_before, summarise_statement
//   match_text.h   small text and money helpers these files share
// UI thread only; nothing here starts a thread or keeps state between calls
// apart from compiled patterns and word sets built once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/statement.h"
#include "books/voucher.h"

class Books;

namespace bank {

// ---------------------------------------------------------------------------
// Records of a matching
// ---------------------------------------------------------------------------

// The basis texts a match carries. The grid shows them and the rule learning
// compares them, so they are exact.
inline constexpr const char* kBasisRemembered = "remembered";
inline constexpr const char* kBasisChosen = "chosen";
inline constexpr const char* kBasisSameParty = "same party";
inline constexpr const char* kBasisNewLedger = "new ledger";
inline constexpr const char* kBasisUpiCommon = "UPI (common)";
inline constexpr const char* kBasisName = "name";
inline constexpr const char* kRemarkInBooks = "already in the books";

// The proposed entry of one statement row.
struct BankMatch {
    BankTxn row;             // copy of the statement row
    bool include = true;     // the row is to be posted; false when already in the books
    std::string remark;      // "already in the books" or empty
    std::int64_t ledger = 0; // the proposed ledger; 0 = none
    std::string basis;       // why the ledger was proposed; empty for a default ledger
    std::string vtype;       // "Receipt", "Payment" or "Contra"
    // Why the row stayed without a party when the "each" UPI mode could not
    // make or find one (the error's text); empty otherwise, and emptied when
    // the row is given a ledger (assign_ledger).
    std::string reason;
};

// The result of matching one period of a statement.
struct BankMatchResult {
    std::int64_t bank_ledger = 0;      // the bank ledger the statement is imported into
    int from = 0;                      // first date of the period, yyyymmdd
    int to = 0;                        // last date of the period, yyyymmdd
    std::vector<BankMatch> matches;    // one per statement row of the period, statement order
    std::int64_t books_opening = 0;    // the bank ledger's balance in the books at the start of the period
    std::int64_t statement_opening = 0;  // the statement's balance before the first day of the period
};

// The choices of a matching.
struct BankMatchOptions {
    std::string upi_mode = "none";  // "common", "each" or "none"
    bool analyse = false;           // charges, interest, EMI / loan and cash rows to ledgers made for them
    std::int64_t big = 0;           // > 0: an unmatched row above it (absolute) goes to the default ledgers
};

// ---------------------------------------------------------------------------
// Narration parsing (narration.cpp). Pure text operations.
// ---------------------------------------------------------------------------

// What one of the fixed narration patterns found.
struct NarrationParts {
    std::string name;  // the counterparty's name as written, trimmed
    std::string bank;  // bank code (4 letters for UPI, 2 to 6 for transfers)
    std::string id;    // UPI: the lower-case handle without its domain; transfers: "xx" + account digits
};

// The longest part of a narration that a pattern is run on: longer texts are
// cut (at a character boundary) first, so a pattern never walks unbounded text.
inline constexpr std::size_t kPatternTextLimit = 1000;

// "UPI/CR|DR/<digits>/<name>/<bank>/<handle>": true and out filled when it occurs.
bool parse_upi_narration(std::string_view narration, NarrationParts& out);
// "IMPS|NEFT|RTGS/<ref>/<bank>-XX<digits>-<name>": true and out filled when it occurs.
bool parse_transfer_narration(std::string_view narration, NarrationParts& out);
// The name offered for a new party ledger, in title case; empty when none.
std::string narration_party_name(std::string_view narration);
// A stable key of the counterparty (UPI handle or id, name with account digits,
// mobile number or up to three words); may be empty.
std::string party_key(std::string_view narration);
// party_key when it holds an "@", else empty.
std::string narration_upi_id(std::string_view narration);
// The Indian mobile numbers of a text (10 digits each), in order, repeats kept.
std::vector<std::string> mobile_numbers(std::string_view text);
// The narration speaks of UPI ("UPI", "@" or "BHIM").
bool mentions_upi(std::string_view narration);
// "loan", "interest", "emi", "charges", "cash", "upi" or empty, from the
// narration's keywords and the direction of the amount.
std::string row_kind(const BankTxn& row);

// ---------------------------------------------------------------------------
// Learned rules (rules.cpp)
// ---------------------------------------------------------------------------

// The longest text kept under meta "bank_rules"; only whole lines are kept.
inline constexpr std::size_t kRulesTextLimit = 200000;

// The (party key, ledger name) pairs of meta "bank_rules" in stored order.
std::vector<std::pair<std::string, std::string>> read_bank_rules(Books& books);
// Learns the "chosen" and "same party" rows of a saved statement: a rule per
// party key and the row's UPI id in the party ledger's upi list. Rewrites
// "bank_rules" sorted by key, also when nothing was learned.
void learn_bank_rules(Books& books, const BankMatchResult& result);

// ---------------------------------------------------------------------------
// Ledger look-ups (match.cpp)
// ---------------------------------------------------------------------------

// The first ledger whose name's name_key equals a candidate's, candidates in
// order; 0 when none. Aliases are not looked at.
std::int64_t ledger_by_names(const Books& books, const std::vector<std::string>& names);
// The first ledger of the list under the group; 0 when none.
std::int64_t first_ledger_under(const Books& books, std::string_view group);
// ledger_by_names, else a new ledger named after the first candidate under the
// group (reg_type as given; the company's state when it is "Consumer").
// 0 when the group is missing or the save fails; never throws.
std::int64_t find_or_make_ledger(Books& books, const std::vector<std::string>& names, std::string_view group,
                                 const std::string& reg_type);
// The common ledger of UPI rows: "UPI Transaction" (or "UPI Transactions")
// under "Sundry Debtors", made when missing; 0 when it cannot be.
std::int64_t upi_common_ledger(Books& books);
// "Contra" for a cash or bank ledger, else "Receipt" for money in and
// "Payment" for money out (also for ledger 0).
std::string bank_voucher_type(const Books& books, std::int64_t ledger, std::int64_t amount);

// ---------------------------------------------------------------------------
// Ledger matching (match.cpp)
// ---------------------------------------------------------------------------

// Proposes a ledger for every statement row dated from..to. Throws
// std::runtime_error "step: ..." when the books' entries cannot be read.
BankMatchResult match_bank_rows(Books& books, const BankStatement& statement, std::int64_t bank_ledger, int from,
                                int to, std::int64_t in_ledger, std::int64_t out_ledger,
                                const BankMatchOptions& options);
// The same with UPI mode "none", no analysis and no threshold.
BankMatchResult match_bank_rows(Books& books, const BankStatement& statement, std::int64_t bank_ledger, int from,
                                int to, std::int64_t in_ledger, std::int64_t out_ledger);

// ---------------------------------------------------------------------------
// Parties and entries (entries.cpp). An index past the end does nothing.
// ---------------------------------------------------------------------------

// Gives row `index` the ledger (basis "chosen") and, with same_party, every row
// of the same non-empty party key (basis "same party").
void assign_ledger(Books& books, BankMatchResult& result, std::size_t index, std::int64_t ledger,
                   bool same_party);
// The ledger of the typed name (else the narration's party name), made as a
// party when missing, given to the row and its party; returns its id.
std::int64_t party_from_name(Books& books, BankMatchResult& result, std::size_t index, const std::string& typed);
// The same from the row's UPI id: a new party carries the id (and a mobile
// number); an existing one learns the id. Returns the ledger id.
std::int64_t party_from_upi(Books& books, BankMatchResult& result, std::size_t index, const std::string& typed);
// Party ledgers for every included row without a basis that names a UPI id or
// a party; returns how many ledgers were made.
int make_missing_parties(Books& books, BankMatchResult& result);
// One Receipt, Payment or Contra voucher per included row, not saved. Throws
// "Row of <date> (<amount>) has no ledger" for an included row without one.
std::vector<Voucher> bank_vouchers(Books& books, const BankMatchResult& result);

// ---------------------------------------------------------------------------
// Statement summary and bank ledger (summary.cpp)
// ---------------------------------------------------------------------------

// Totals of the included rows by kind, for the summary screen. Amounts are
// absolute paise.
struct StatementSummary {
    std::int64_t charges = 0;
    std::int64_t interest = 0;
    std::int64_t emi = 0;
    std::int64_t loan = 0;
    std::int64_t cash_in = 0;
    std::int64_t cash_out = 0;
    std::int64_t upi_in = 0;
    std::int64_t upi_out = 0;
    std::int64_t unassigned = 0;       // rows no test explained (empty basis)
    int charges_count = 0;
    int interest_count = 0;
    int emi_count = 0;
    int upi_count = 0;                 // both directions
    int unassigned_count = 0;
    std::vector<std::string> recurring;  // "key: amount in N months", one per recurring payment
};

// The bank ledger a statement belongs to (account digits, then bank name, then
// the first ledger under "Bank Accounts"); 0 when the company has none.
std::int64_t bank_ledger_for(const Books& books, const BankStatement& statement);
// The summary of the included rows of a matching.
StatementSummary summarise_statement(const BankMatchResult& result);

}  // namespace bank
