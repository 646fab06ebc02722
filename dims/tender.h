#pragma once
// Tenders run by partners: each tender's partners with their shares and
// salaries (meta "tp." + tender id) and the profit they share (meta
// "tp.basis." + id), the partners' view of a tender's profit and the Partner
// Statement, the Tender Register, the Journal that posts the partners'
// salaries and shares, and the vouchers of partner money, security deposits
// and retention.
//
//   tender_partners.cpp  partners, basis and the small helpers of tenders
//   tender_figures.cpp   tender figures, Partner Statement, Tender Register
//   tender_post.cpp      posting shares, partner money, deposits, retention
//   tender_install.cpp   the report keys, the tender menu hook, the delete hook
//
// Every refusal is a std::runtime_error carrying the user's message. Work
// that changes several rows runs in one savepoint, and the masters in memory
// are loaded again when it is rolled back.
#include <cstdint>
#include <string>
#include <vector>

#include "books/records.h"

class Books;

namespace reports {
struct RTable;
}

namespace dims {

// ---- names the tender Parts share ------------------------------------------------
inline constexpr const char* kPartnersGroup = "Tender Partners";
inline constexpr const char* kProfitShared = "Tender Profit Shared";
inline constexpr const char* kPartnerSalary = "Partner Salary";
inline constexpr const char* kDepositsGroup = "Deposits (Asset)";
inline constexpr const char* kDepositForfeited = "Deposit Forfeited";
inline constexpr const char* kBasisBooks = "Books";
inline constexpr const char* kBasisGstCost = "GST as cost";

// ---- partners (tender_partners.cpp) ----------------------------------------------

// One partner of one tender.
struct TenderPartner {
    std::int64_t ledger = 0;        // his capital ledger; 0 before it is saved
    std::string name;               // after a load or save: the ledger's name
    double profit_pct = 0;          // share of a profit, percent
    double loss_pct = 0;            // share of a loss, percent
    bool salary_only = false;       // draws a salary and takes no share
    std::int64_t salary_month = 0;  // fixed salary a month, paise
};

// The tender's Dim; throws "Choose the tender" when the id names no dim of
// kind "Tender". A copy: the master lists move on every master save.
Dim require_tender(const Books& books, std::int64_t tender);
// The group of that name or alias; else a new one under the parent (which
// must exist: "Group " + parent + " is missing") with the parent's nature.
std::int64_t ensure_group(Books& books, const std::string& name, const std::string& parent);
// The ledger of that name or alias wherever it lies; else a new empty ledger
// of that name in the group.
std::int64_t ensure_ledger(Books& books, const std::string& name, std::int64_t group);

// The tender's partners in stored order; records whose ledger is gone are
// dropped, and bad stored text reads leniently. Never throws.
std::vector<TenderPartner> load_partners(Books& books, std::int64_t tender);
// Checks the list, then in one savepoint makes the "Tender Partners" group,
// renames or makes the partners' ledgers and stores the list. The vector
// comes back with trimmed names, the ledgers' names and ids and zero shares
// for salary-only partners. Needs "manage_masters"; refuses two partners on
// one ledger or of one name, and a new partner whose ledger name belongs to a
// ledger outside "Tender Partners".
void save_partners(Books& books, std::int64_t tender, std::vector<TenderPartner>& partners);
// "Books" or "GST as cost" (meta "tp.basis." + id; "Books" when absent).
std::string tender_basis(Books& books, std::int64_t tender);
// Only the two texts above ("Books or GST as cost"); needs "manage_masters".
void set_tender_basis(Books& books, std::int64_t tender, const std::string& basis);

// ---- figures and reports (tender_figures.cpp) ---------------------------------------

// One partner's side of a tender's period.
struct PartnerFigures {
    std::string name;
    std::int64_t ledger = 0;
    std::int64_t put_in = 0;     // credits to his ledger in the period, postings of shares left out
    std::int64_t taken_out = 0;  // debits to his ledger in the period, postings of shares left out
    std::int64_t account = 0;    // his balance at the period end as a credit, postings of the period left out
    std::int64_t salary = 0;     // months x his salary a month
    std::int64_t share = 0;      // his part of to_share; 0 for a salary-only partner
};

// The partners' view of a tender's profit for a period. Amounts in paise,
// every sum held within plus or minus 9e18.
struct TenderFigures {
    std::int64_t tender = 0;
    int from = 0, to = 0;
    std::int64_t profit_books = 0;     // net profit, the posted shares and salaries added back
    std::int64_t gst_itc = 0;          // eligible GST on its purchases
    std::int64_t profit_gst_cost = 0;  // profit_books - gst_itc
    std::string basis;                 // "Books" or "GST as cost"
    std::int64_t salaries = 0;         // every partner's salary for the period
    std::int64_t to_share = 0;         // the profit (or loss, negative) the partners share
    std::vector<PartnerFigures> partners;
};

// Whole months from..to counted by calendar month, at least 1.
int period_months(int from, int to);
// A share of an amount at a percentage, worked out exactly on the decimal
// percentage as stored (six significant digits) and rounded half away from
// zero to whole paise; held within plus or minus 9e18.
std::int64_t share_of(std::int64_t amount, double pct);
// Billed against value: "" when the value is 0 or less, else billed x 1000 /
// value rounded half away from zero, over 10, with "%g" and "%".
std::string progress_text(std::int64_t billed, std::int64_t value);

// The figures of one tender for from..to; leaves the working place as found.
TenderFigures tender_figures(Books& books, std::int64_t tender, int from, int to);
// The Partner Statement (report key "tpstmt").
reports::RTable partner_statement(Books& books, std::int64_t tender, int from, int to);
// The Tender Register (report key "tenderreg") for from..to.
reports::RTable tender_register(Books& books, int from, int to);

// ---- vouchers (tender_post.cpp) -----------------------------------------------------

// The meta key of a period end posted for a tender: "tp.posted." + tender +
// "." + to; its value is the Journal's id, "|" and the period start.
std::string posted_key(std::int64_t tender, int to);
// Posts the partners' salaries and shares of from..to in one Journal dated
// `to` and marks the period as posted, both in one savepoint; returns the
// Journal's id. Refuses a period end posted before and a period that overlaps
// a posted one; a mark whose Journal is gone is dropped and blocks nothing.
std::int64_t post_tender_shares(Books& books, std::int64_t tender, int from, int to);
// Removes the posted marks that name the voucher (the voucher is being
// deleted; runs inside the delete's savepoint).
void drop_posted_marks(Books& books, std::int64_t voucher_id);

// Capital put in ("capital"), drawings ("drawing") or an expense the partner
// paid for the tender ("expense"), as one voucher of the tender.
std::int64_t partner_money(Books& books, std::int64_t tender, std::int64_t partner, const std::string& kind,
                           std::int64_t amount, std::int64_t account, int date, const std::string& note);
// A security deposit given, refunded or forfeited, or retention kept back or
// released ("deposit given", "deposit refunded", "deposit forfeited",
// "retention", "retention released"), as one voucher of the tender.
std::int64_t deposit_entry(Books& books, std::int64_t tender, const std::string& kind, std::int64_t amount,
                           std::int64_t account, int date, const std::string& note);

// The tender's security deposit and retention ledgers: those tied to the
// tender's id (meta "tp.dep." + id), else those named after it that no other
// tender holds; 0 where there is none. Read only.
struct DepositLedgers {
    std::int64_t security = 0;
    std::int64_t retention = 0;
};
DepositLedgers deposit_ledgers(Books& books, std::int64_t tender);

// ---- install (tender_install.cpp) -------------------------------------------------
// The report keys "tpstmt" and "tenderreg", the tender menu of both modes and
// the removal of posted marks with their Journal.
void install_tenders();

}  // namespace dims
