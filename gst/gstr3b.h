#pragma once
// GSTR-3B: the figures of the monthly return of a period (outward supplies,
// reverse charge, inter-state supplies to unregistered persons by state,
// input tax credit, inward exempt and composition supplies) worked out from
// the GST view of each voucher, and the report that shows them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "books/voucher.h"
#include "gst/figures.h"

class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// The GSTR-3B figures of a period, by table of the return. Amounts are paise;
// tax is what the vouchers post to their tax ledgers, except reverse charge,
// whose tax is worked out (and carries no cess).
struct Gstr3bFigures {
    int from = 0, to = 0;
    GstTotals out_taxable;    // 3.1(a): outward taxable, no reverse charge, net of notes, without nil-rated value
    std::int64_t out_nil = 0; // 3.1(c): nil-rated and exempt outward value, net of credit notes
    GstTotals in_rcm;         // 3.1(d): inward supplies under reverse charge, net of debit notes
    GstTotals out_rcm;        // outward supplies under reverse charge (GSTR-1 4B), net of notes
    // 3.2: inter-state supplies to unregistered persons by place of supply:
    // state name (the table's name when the state is known, so one state
    // written two ways is one entry) -> (taxable, IGST), net of credit notes.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> inter_unreg;
    GstTotals itc_rcm;        // 4A(3): the tax of in_rcm (taxable stays 0)
    GstTotals itc_other;      // 4A(5): all other ITC, net of debit notes (taxable stays 0)
    std::int64_t in_exempt_inter = 0;  // 5: inward from composition suppliers, exempt and nil, inter-state
    std::int64_t in_exempt_intra = 0;  // 5: the same, intra-state
};

// The figures of from..to, counting only the dates on which the company is
// a Regular registrant. A debit note raised on a buyer (debit_note_outward)
// adds to the outward tables like a sale; any other debit note is a return
// to a supplier and lowers 4A(5), or 3.1(d) and 4A(3) under reverse charge.
// Reads only. The figures the progress screen worked out for the period and
// the books as they are now are taken as they are.
Gstr3bFigures gstr3b_figures(Books& books, int from, int to);

// The pass of gstr3b_figures, reading a slice of vouchers at a time.
class Gstr3bWalk {
public:
    Gstr3bWalk(Books& books, int from, int to);
    ~Gstr3bWalk();
    // Reads up to the given number of vouchers; false once the figures are whole.
    bool step(std::size_t vouchers);
    // Vouchers read so far.
    std::int64_t read() const;
    const Gstr3bFigures& figures() const;
    // Or fed by a walk of the caller's (vouchers of other bases and of dates
    // outside the Regular ones are passed by), then finished.
    void add(const Voucher& v, const std::string& base);
    void finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The tax payable of the figures per head: 3.1(a) + 3.1(d) - 4A(3) - 4A(5);
// negative when the credit is larger. taxable stays 0.
GstTotals gstr3b_payable(const Gstr3bFigures& f);

// The tax payable per head never below nil: a head whose credit is larger
// pays nothing and carries the rest of its credit to the next period. Each
// head is set off against its own credit, as in the return's table 6.
struct Gstr3bSetOff {
    GstTotals payable;  // max(0, gstr3b_payable) per head
    GstTotals carried;  // max(0, -gstr3b_payable) per head
};
Gstr3bSetOff gstr3b_set_off(const Gstr3bFigures& f);

// The GSTR-3B report of the request's period (report key gstr3b).
reports::RTable gstr3b_report(Books& books, const reports::RQuery& query);

}  // namespace gst
