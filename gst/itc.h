#pragma once
// The input tax credit register: per purchase or inward debit note with GST,
// the tax the company may set off, the ITC status and claim month the user
// gave the voucher (kept in meta as "itc." + id = status|yyyymm), and whether
// the invoice stands in the imported GSTR-2B statements; and its report.
#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// One line of the register. Amounts are paise, negative on a debit note.
struct ItcLine {
    std::int64_t voucher = 0;    // the purchase or debit note voucher
    int date = 0;                // voucher date yyyymmdd
    std::string supplier;        // the party ledger's name; empty without one
    std::string gstin;           // that ledger's GSTIN; empty when unregistered
    std::string invoice;         // the supplier's invoice number, else the voucher number
    std::int64_t taxable = 0;
    std::int64_t igst = 0, cgst = 0, sgst = 0, cess = 0;  // sgst also holds UTGST
    std::string status;          // "Eligible" unless the user chose another
    int claim_month = 0;         // yyyymm the credit is claimed in
    std::string match;           // "", "Matched", "Amount differs (2B ...)" or "Not in 2B"
};

// The four ITC statuses, in their list order.
const std::vector<std::string>& itc_statuses();

// The stored mark of a voucher as status and claim month: no mark reads
// "Eligible"; text without "|" is all status; a month that is missing or not
// a number reads 0 (the caller puts the voucher's own month there).
struct ItcMark {
    std::string status = "Eligible";
    int month = 0;
};
ItcMark itc_mark(Books& books, std::int64_t voucher);

// The lines of the purchases and inward debit notes dated from..to (both
// included) that carry GST and count in the books (posted, not optional or
// cancelled, post-dated ones up to the working date, in the working branch
// and tender), by date and id, matched against itc_2b. A line's invoice is
// looked for in the claim month's statement first, then the voucher month's,
// then any; a month whose statement was not imported leaves the match empty,
// and a debit note is never matched (GSTR-2B lists invoices here).
std::vector<ItcLine> itc_rows(Books& books, int from, int to);

// Stores a voucher's ITC status and claim month (yyyymm; 0 reads as the
// voucher's own month). Needs the right "alter_vouchers". Refuses any status
// but the four with "ITC status: Eligible, Ineligible, Blocked or Reversed".
void save_itc_mark(Books& books, std::int64_t voucher, const std::string& status, int claim_month);
inline void set_itc_status(Books& books, std::int64_t voucher, const std::string& status, int claim_month) {
    save_itc_mark(books, voucher, status, claim_month);
}

// The register of from..to: the lines, their totals and the eligible and not
// claimable sums, then the GSTR-2B invoices dated in the period that the
// books do not have.
reports::RTable itc_register(Books& books, int from, int to);
// The same for a report request (report key itcreg).
reports::RTable itc_register_report(Books& books, const reports::RQuery& query);

}  // namespace gst
