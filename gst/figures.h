#pragma once
// GST figures per voucher: the GST view of every sales, purchase and note
// voucher of a period (party and GSTIN on the date, place of supply, the tax
// posted per head, reverse charge and rate lines with HSN/SAC and taxable
// value), read once from the books for every return built on them.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Books;
struct Voucher;

namespace gst {

// One rate line of a voucher: an inventory line, or a sales or purchase
// ledger line of a voucher without goods (or with a GST rate of its own).
struct GstVoucherLine {
    std::string hsn;          // HSN/SAC on the voucher date; may be empty
    double rate = 0;          // GST rate in percent, from the books on the date
    double qty = 0;           // the inventory line's quantity; 0 for a ledger line
    std::int64_t item = 0;    // the stock item; 0 for a ledger line
    double taxable = 0;       // rupees, positive on the voucher's main side
    std::int64_t cess = 0;    // the line's share of the voucher's cess, paise (see share_cess)
};

// The GST view of one voucher. Amounts are paise.
struct GstVoucher {
    std::int64_t id = 0;
    int date = 0;
    std::string number;       // as stored
    std::string party;        // party ledger's name; empty without one
    std::string gstin;        // the party's GSTIN on the date; empty without a party
    std::string vtype;        // voucher type's name (the base asked for when unknown)
    bool inter = false;       // the supply crosses a state border
    std::int64_t value = 0;   // invoice value: absolute amounts on the party ledger
    std::int64_t taxable = 0; // absolute sum of the lines' taxable values
    std::int64_t igst = 0, cgst = 0, sgst = 0, cess = 0;  // absolute amounts posted per duty head
    bool is_note = false;     // asked for as "Credit Note" or "Debit Note"
    std::vector<GstVoucherLine> lines;
    bool cess_by_value = false;  // it has cess but no line carrying a cess rate: spread by value
    bool rcm = false;         // reverse charge
    std::int64_t rcm_igst = 0, rcm_cgst = 0, rcm_sgst = 0;  // worked-out tax of a reverse-charge voucher
    std::string pos;          // place of supply, a state name as the books hold it
    std::string reg_type;     // the party's registration type on the date; empty without a party
    std::string eco_gstin;    // e-commerce operator's GSTIN; empty when none
};

// A running total of GST figures, in paise, signed.
struct GstTotals {
    std::int64_t taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// The GST view of the vouchers of the given base types ("Sales", "Credit
// Note", "Purchase", "Debit Note") dated from..to on dates when the company's
// registration type is reg_type ("Regular" or "Composition"): range by range,
// within a range base type by base type in the list's order, within a base
// type in date and id order. Optional and cancelled vouchers are left out.
// When ranges is given, ", " + "5-Apr-26 to 30-Sep-26" pieces of the date
// ranges used are appended to it; an empty list of bases only fills them.
std::vector<GstVoucher> gst_figures(Books& books, int from, int to, const std::vector<std::string>& bases,
                                    const std::string& reg_type, std::string* ranges = nullptr);

// What the GST view works out per party and stock item that does not change
// from voucher to voucher; a walk keeps one for all its vouchers.
struct GstMemo {
    std::unordered_map<std::int64_t, bool> interstate;  // party ledger -> party_interstate
    // Stock items without dated history -> their GST rate and HSN/SAC.
    std::unordered_map<std::int64_t, std::pair<double, std::string>> items;
};

// The GST view of one voucher of the base type, as read by PeriodVouchers
// (or loaded whole); memo, when given, is used and filled.
GstVoucher gst_voucher(const Books& books, const Voucher& v, const std::string& base, GstMemo* memo = nullptr);

// Adds sign x the figures of every voucher whose reverse-charge flag equals
// rcm_kind (0 or 1) to the totals: the taxable value, and the posted tax
// (kind 0) or the worked-out reverse-charge tax without cess (kind 1).
void add_gst_lines(const std::vector<GstVoucher>& vouchers, int sign, GstTotals& totals, int rcm_kind);
// The same for one voucher.
void add_gst_voucher(const GstVoucher& g, int sign, GstTotals& totals, int rcm_kind);

// Order of return documents: party name ignoring ASCII case, then date, then
// number byte by byte. Meant for a stable sort.
bool gst_doc_less(const std::string& party_a, int date_a, const std::string& number_a,
                  const std::string& party_b, int date_b, const std::string& number_b);

// Whether a ledger's duty head is one of the GST heads whose amounts are a
// voucher's tax: IGST, CGST, SGST (or SGST/UTGST) and Cess.
bool is_tax_head(const std::string& head);

// Supply to or from the party crosses a state border: the party's trimmed
// state differs from the company's (same_state), or, when the party has no
// state, the first two characters of both GSTINs differ. False when the
// ledger is not found.
bool party_interstate(const Books& books, std::int64_t party_ledger_id);

// Whether a debit note is outward (raised on a buyer, like a sale): its goods
// entries, or without goods its other entries apart from the party, tax and
// round-off ledgers, lie under "Sales Accounts". Otherwise it is inward (a
// return to a supplier).
bool debit_note_outward(const Books& books, const Voucher& v);

}  // namespace gst
