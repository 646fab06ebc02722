#pragma once
// GSTR-1 data: the outward supplies of a period laid out by the tables of the
// return (B2B, B2C large and others, notes, nil and exempt, HSN summaries,
// documents issued, e-commerce), worked out from the GST view of each voucher.
// Amounts are rupees in doubles, rates percent, dates yyyymmdd.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/voucher.h"

class Books;

namespace gst {

// One GST rate of a document: amounts positive for notes as for invoices.
struct GstRateLine {
    double rate = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// One document of a document table (b2b, b2cl, cdnr, cdnur).
struct GstDoc {
    std::int64_t id = 0;          // the voucher's id
    std::string gstin;            // the party's GSTIN on the date; empty: unregistered
    std::string party;            // the party ledger's name
    std::string number;           // the voucher number
    std::string pos;              // "08-Rajasthan", or the state name alone without a code
    std::string note_type;        // "D" for a debit note, else "C" (invoices too)
    std::string eco_gstin;        // the e-commerce operator's GSTIN; empty when none
    int date = 0;
    double value = 0;             // invoice value: the party amount in rupees
    unsigned char rcm = 0;        // 1 under reverse charge
    unsigned char inter = 0;      // 1 inter-state
    std::vector<GstRateLine> lines;  // one per distinct rate, ascending
};

// Supplies to unregistered persons netted by supply, place, rate and operator.
struct B2csRow {
    std::string typ;              // "E" with an e-commerce GSTIN, else "OE"
    std::string pos;              // as in GstDoc
    std::string supply;           // "INTER" or "INTRA"
    std::string eco_gstin;
    double rate = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    std::int64_t voucher = 0;     // the first voucher netted in, to name the line by
};

// Signed running sums of rate lines or table rows: any record with taxable,
// igst, cgst, sgst and cess members.
struct GstSums {
    double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    template <class Row>
    void add(const Row& r, double sign = 1) {
        taxable += sign * r.taxable;
        igst += sign * r.igst;
        cgst += sign * r.cgst;
        sgst += sign * r.sgst;
        cess += sign * r.cess;
    }
};

// One code and rate of the HSN-wise summary.
struct HsnRow {
    std::string hsn;              // as the voucher line carries it; may be empty
    std::string description;
    std::string uqc;              // GST unit code, "OTH" or "NA" (services)
    double qty = 0;
    double value = 0;             // taxable + IGST + CGST + SGST + cess
    double rate = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// Documents issued of one voucher type.
struct DocSeries {
    std::string nature;           // "Invoices for outward supply", "Credit Note" or "Debit Note"
    std::string from_no, to_no;   // first and last number in date order
    std::int32_t total = 0;
    std::int32_t cancelled = 0;
};

// Supplies through one e-commerce operator.
struct EcoRow {
    std::string gstin;
    std::string name;             // the last ledger carrying that GSTIN; empty when none
    double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// The GSTR-1 data of a period (Regular dates only).
struct Gstr1Data {
    int from = 0, to = 0;
    std::vector<GstDoc> b2b;      // 4A, 4B, 6B, 6C
    std::vector<GstDoc> b2cl;     // 5: inter-state above 1,00,000.00 to unregistered persons
    std::vector<GstDoc> cdnr;     // 9B registered
    std::vector<GstDoc> cdnur;    // 9B unregistered, inter-state and large
    std::vector<B2csRow> b2cs;    // 7
    std::vector<HsnRow> hsnb2b;   // 12, registered buyers
    std::vector<HsnRow> hsnb2c;   // 12, unregistered buyers
    std::vector<DocSeries> docs;  // 13
    std::vector<EcoRow> eco;      // 14
    // By index: 0 inter-state registered, 1 intra-state registered,
    // 2 inter-state unregistered, 3 intra-state unregistered.
    std::array<double, 4> nil{};
    std::array<double, 4> exempt{};
};

// The place of supply as the return writes it: "08-Rajasthan", the name
// alone when no code is known for it (aliases such as "Orissa" are known).
std::string place_of_supply(const std::string& state);

// The GSTR-1 data of from..to. Sales, credit notes and outward debit notes
// (those raised on a buyer, see debit_note_outward) count; a note's sign and
// type follow its voucher type's base type. Reads only. The data the
// progress screen worked out for the period and the books as they are now
// is taken as it is.
Gstr1Data gstr1_invoices(Books& books, int from, int to);

// The pass of gstr1_invoices, reading a slice of vouchers at a time.
class Gstr1Walk {
public:
    Gstr1Walk(Books& books, int from, int to);
    ~Gstr1Walk();
    // Reads up to the given number of vouchers; false once the data is whole.
    bool step(std::size_t vouchers);
    // Vouchers read so far.
    std::int64_t read() const;
    // The data (whole once step() has said false, or after finish()).
    Gstr1Data take();
    // Or fed by a walk of the caller's in date and id order base by base
    // (Sales, Credit Note, Debit Note; other bases and dates are passed by),
    // then finished.
    void add(const Voucher& v, const std::string& base);
    void finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace gst
