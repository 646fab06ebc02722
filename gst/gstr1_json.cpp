// The GSTR-1 JSON file: the tables of a period's GSTR-1 data in the members,
// order and text forms of the portal's upload format, built in one string.
#include "gst/gstr1_json.h"

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/utf16.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/json.h"
#include "foundation/numbers.h"
#include "reports/report.h"

namespace gst {

namespace {

// One member: ,"key": (no comma before the first member of an object).
class JsonOut {
public:
    // The text written so far; public so that a finished fragment can be read, or moved out,
    // without a getter.
    std::string s;

    // Serves both as an array element, where a comma may be due, and as the value after key(),
    // where key() has set first_ so that none is written.
    void open(char bracket) {
        comma();
        s += bracket;
        first_ = true;
    }
    // Clears first_ even for an empty list, so whatever follows the closed value gets its comma.
    // Brackets are not matched here: each caller closes what it opened, innermost first.
    void close(char bracket) {
        s += bracket;
        first_ = false;
    }
    // The name goes in unescaped, so it must be plain text such as the literals used here. Setting
    // first_ keeps a comma from falling between the colon and a bracket opened next.
    void key(const char* k) {
        comma();
        s += '"';
        s += k;
        s += "\":";
        first_ = true;
    }
    // The value is appended directly, not through comma(), so first_ has to be cleared by hand or
    // the next member would follow without a comma.
    void text(const char* k, const std::string& v) {
        key(k);
        json_write_string(s, utf8_text(v));
        first_ = false;
    }
    // The value must already be valid JSON: a number, a quoted date or a whole array from
    // items_json or hsn_json.
    void raw(const char* k, const std::string& v) {
        key(k);
        s += v;
        first_ = false;
    }
    void amount(const char* k, double v) { raw(k, rounded2_text(v)); }
    void put(const std::string& fragment) {
        comma();
        s += fragment;
    }

private:
    void comma() {
        if (!first_) s += ',';
        first_ = false;
    }
    // True while the next item needs no comma: at the start, after an opening bracket and right
    // after a key.
    bool first_ = true;
};

// The quotes are part of the result because callers pass it to raw(): 20240705 gives "05-07-2024".
std::string json_date(int date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", date % 100, date / 100 % 100, date / 10000);
    return std::string("\"") + buf + "\"";
}

// The state code part of a place of supply: the text before its first "-".
std::string pos_code(const std::string& pos) {
    // Without a "-" find gives npos and the whole text comes back, so "08-Rajasthan" gives "08"
    // but a bare "Rajasthan" stays as it is and fails two_digits.
    return pos.substr(0, pos.find('-'));
}

bool two_digits(const std::string& code) {
    return code.size() == 2 && code[0] >= '0' && code[0] <= '9' && code[1] >= '0' && code[1] <= '9';
}

// The portal takes a place of supply only as a state code: a document whose
// state has none is named so that the user can correct its party or voucher.
void check_pos(Books& books, const std::string& pos, std::int64_t voucher) {
    // A good code returns here, so a voucher is loaded only to word the error.
    if (two_digits(pos_code(pos))) return;
    std::string which = "voucher " + std::to_string(voucher);
    // For a B2C line the id is that of the first voucher netted into it, so the message names one
    // voucher to look at even where several share the place.
    if (voucher != 0) {
        const Voucher v = books.load_voucher(voucher);
        const VoucherType* type = books.vtype_by_id(v.vtype);
        which =
            (type ? type->name : std::string("Voucher")) + " No. " + v.number + " of " + date_text(v.date);
    }
    throw std::runtime_error("The place of supply \"" + pos + "\" of " + which +
                             " has no GST state code: give its party a state of the GST state list");
}

void put_pos(JsonOut& o, const std::string& pos) {
    o.text("pos", pos_code(pos));
}

// Taxable value, rate and tax of a rate line or a B2C line: IGST across a
// border, else CGST and SGST; then cess.
template <class Row>
void put_rate_tax(JsonOut& o, const Row& r, bool inter) {
    // Only the tax members that apply are written; the other side is left out rather than written
    // as zero.
    o.amount("txval", r.taxable);
    o.raw("rt", rate_text(r.rate));
    if (inter) {
        o.amount("iamt", r.igst);
    } else {
        o.amount("camt", r.cgst);
        o.amount("samt", r.sgst);
    }
    o.amount("csamt", r.cess);
}

// A table of documents grouped by a key text: groups in byte order of their
// keys, each {key member, list member: [documents in list order]}; nothing is
// copied.
template <class KeyOf, class PutDoc>
void put_grouped(JsonOut& o, const char* table, const char* key_member, const char* list_member,
                 const std::vector<GstDoc>& docs, KeyOf key_of, PutDoc put_doc) {
    // The references point into docs, which outlives this call. Documents are appended in list
    // order, so each group keeps the party, date and number order given by sort_docs.
    std::map<std::string, std::vector<std::reference_wrapper<const GstDoc>>> groups;
    for (const GstDoc& d : docs) groups[key_of(d)].push_back(std::cref(d));
    o.key(table);
    o.open('[');
    for (const auto& [key, group] : groups) {
        o.open('{');
        o.text(key_member, key);
        o.key(list_member);
        o.open('[');
        for (const GstDoc& d : group) {
            o.open('{');
            put_doc(o, d);
            o.close('}');
        }
        o.close(']');
        o.close('}');
    }
    o.close(']');
}

// The members a document to a registered person ends with.
void put_registered_tail(JsonOut& o, const GstDoc& d) {
    o.amount("val", d.value);
    put_pos(o, d.pos);
    o.text("rchrg", d.rcm ? "Y" : "N");
    o.text("inv_typ", "R");
    // The items come from a writer of their own and are set in as one finished value, so their
    // commas do not depend on the state of this one.
    o.raw("itms", items_json(d));
}

void put_b2b(JsonOut& o, const std::vector<GstDoc>& docs) {
    put_grouped(
        o, "b2b", "ctin", "inv", docs, [](const GstDoc& d) { return d.gstin; },
        [](JsonOut& out, const GstDoc& d) {
            out.text("inum", d.number);
            out.raw("idt", json_date(d.date));
            put_registered_tail(out, d);
        });
}

void put_b2cl(JsonOut& o, const std::vector<GstDoc>& docs) {
    // The state code is the group's key, so the documents inside carry no place of their own.
    put_grouped(
        o, "b2cl", "pos", "inv", docs, [](const GstDoc& d) { return pos_code(d.pos); },
        [](JsonOut& out, const GstDoc& d) {
            out.text("inum", d.number);
            out.raw("idt", json_date(d.date));
            out.amount("val", d.value);
            out.raw("itms", items_json(d));
        });
}

void put_cdnr(JsonOut& o, const std::vector<GstDoc>& docs) {
    put_grouped(
        o, "cdnr", "ctin", "nt", docs, [](const GstDoc& d) { return d.gstin; },
        [](JsonOut& out, const GstDoc& d) {
            out.text("ntty", d.note_type);
            out.text("nt_num", d.number);
            out.raw("nt_dt", json_date(d.date));
            put_registered_tail(out, d);
        });
}

void put_b2cs(JsonOut& o, const std::vector<B2csRow>& rows) {
    o.key("b2cs");
    o.open('[');
    for (const B2csRow& r : rows) {
        o.open('{');
        o.text("sply_ty", r.supply);
        put_pos(o, r.pos);
        o.text("typ", r.eco_gstin.empty() ? "OE" : "E");
        if (!r.eco_gstin.empty()) o.text("etin", r.eco_gstin);
        // The supply text set in Collect::add decides the tax members here, as a netted row has no
        // inter flag.
        put_rate_tax(o, r, r.supply == "INTER");
        o.close('}');
    }
    o.close(']');
}

// A flat list, unlike cdnr: these parties have no GSTIN to group by, so each note states its own
// place.
void put_cdnur(JsonOut& o, const std::vector<GstDoc>& docs) {
    o.key("cdnur");
    o.open('[');
    for (const GstDoc& d : docs) {
        o.open('{');
        o.text("typ", "B2CL");
        o.text("ntty", d.note_type);
        o.text("nt_num", d.number);
        o.raw("nt_dt", json_date(d.date));
        o.amount("val", d.value);
        put_pos(o, d.pos);
        o.raw("itms", items_json(d));
        o.close('}');
    }
    o.close(']');
}

void put_supeco(JsonOut& o, const std::vector<EcoRow>& rows) {
    o.key("supeco");
    o.open('{');
    o.key("clttx");
    o.open('[');
    for (const EcoRow& r : rows) {
        o.open('{');
        o.text("etin", r.gstin);
        o.amount("suppval", r.taxable);
        o.amount("igst", r.igst);
        o.amount("cgst", r.cgst);
        o.amount("sgst", r.sgst);
        o.amount("cess", r.cess);
        o.text("flag", "N");
        o.close('}');
    }
    o.close(']');
    o.close('}');
}

void put_nil(JsonOut& o, const Gstr1Data& d) {
    // The order must match the index of Gstr1Data::nil and exempt: 2 for unregistered plus 1 for
    // intra-state, so an intra-state sale to an unregistered buyer is at 3, "INTRAB2C".
    static const char* const kinds[4] = {"INTRB2B", "INTRAB2B", "INTRB2C", "INTRAB2C"};
    o.key("nil");
    o.open('{');
    o.key("inv");
    o.open('[');
    for (int i = 0; i < 4; ++i) {
        o.open('{');
        o.text("sply_ty", kinds[i]);
        o.amount("nil_amt", d.nil[i]);
        o.amount("expt_amt", d.exempt[i]);
        o.raw("ngsup_amt", "0");
        o.close('}');
    }
    o.close(']');
    o.close('}');
}

// Matches the nature texts set by documents_issued: the invoice text gives 1, "Debit Note" 4, and
// "Credit Note" falls through to 5. A change of those texts must be made here too.
int doc_num(const std::string& nature) {
    if (nature.rfind("Invoices", 0) == 0) return 1;
    return nature == "Debit Note" ? 4 : 5;
}

void put_doc_issue(JsonOut& o, const std::vector<DocSeries>& docs) {
    // Groups by nature text in byte order, as the other tables group.
    std::map<std::string, std::vector<const DocSeries*>> by_nature;
    for (const DocSeries& s : docs) by_nature[s.nature].push_back(&s);
    o.key("doc_issue");
    o.open('{');
    o.key("doc_det");
    o.open('[');
    for (const auto& [nature, group] : by_nature) {
        o.open('{');
        o.raw("doc_num", std::to_string(doc_num(nature)));
        o.key("docs");
        o.open('[');
        // Numbering restarts for each nature, with one entry per voucher type.
        int num = 0;
        for (const DocSeries* s : group) {
            o.open('{');
            o.raw("num", std::to_string(++num));
            o.text("from", s->from_no);
            o.text("to", s->to_no);
            o.raw("totnum", std::to_string(s->total));
            o.raw("cancel", std::to_string(s->cancelled));
            o.raw("net_issue", std::to_string(s->total - s->cancelled));
            o.close('}');
        }
        o.close(']');
        o.close('}');
    }
    o.close(']');
    o.close('}');
}

}  // namespace

std::string rounded2_text(double rupees) {
    // Rounding to whole paise comes first, so the sign is taken from the rounded figure: -0.004
    // becomes 0 paise and prints "0.00".
    const std::int64_t paise = to_paise(rupees);
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, which has no
    // positive counterpart in the signed type.
    const std::uint64_t abs =
        paise < 0 ? 0 - static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
    char buf[32];
    // The paise part is padded to two digits: -1205 paise gives "-12.05".
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", paise < 0 ? "-" : "",
                  static_cast<unsigned long long>(abs / 100), static_cast<unsigned long long>(abs % 100));
    return buf;
}

std::string rate_text(double rate) {
    return trimmed_decimal(rate, 3);
}

std::string utf8_text(const std::string& text) {
    // The unsigned type matters: where plain char is signed, bytes from 0x80 up would be negative
    // and never pass the test. Pure ASCII text skips the conversion to UTF-16 and back.
    for (unsigned char c : text)
        if (c >= 0x80) return to_utf8(to_wide(text));
    return text;
}

// Every line of a document shares its one inter flag, so the items of a document never mix IGST
// with CGST and SGST.
std::string items_json(const GstDoc& doc) {
    JsonOut o;
    o.open('[');
    int num = 0;
    for (const GstRateLine& l : doc.lines) {
        o.open('{');
        o.raw("num", std::to_string(++num));
        o.key("itm_det");
        o.open('{');
        put_rate_tax(o, l, doc.inter != 0);
        o.close('}');
        o.close('}');
    }
    o.close(']');
    return o.s;
}

// All three taxes are written for each row, because rows are keyed by code and rate alone and may
// net inter-state and intra-state vouchers together. No rows give "[]".
std::string hsn_json(const std::vector<HsnRow>& lines) {
    JsonOut o;
    o.open('[');
    int num = 0;
    for (const HsnRow& l : lines) {
        o.open('{');
        o.raw("num", std::to_string(++num));
        o.text("hsn_sc", l.hsn);
        o.text("uqc", l.uqc);
        // The quantity takes the money format, so it is rounded to two decimals, and it is
        // negative where credit notes outweigh sales.
        o.amount("qty", l.qty);
        o.raw("rt", rate_text(l.rate));
        o.amount("txval", l.taxable);
        o.amount("iamt", l.igst);
        o.amount("camt", l.cgst);
        o.amount("samt", l.sgst);
        o.amount("csamt", l.cess);
        o.close('}');
    }
    o.close(']');
    return o.s;
}

std::string write_gstr1_json(Books& books, const Gstr1Data& d) {
    // Every place is checked before any text is built, so a bad one throws and no partial file
    // comes back.
    for (const auto* docs : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur})
        for (const GstDoc& doc : *docs) check_pos(books, doc.pos, doc.id);
    for (const B2csRow& r : d.b2cs) check_pos(books, r.pos, r.voucher);

    JsonOut o;
    o.open('{');
    o.text("gstin", books.company.gstin);
    char fp[16];
    // The return period is the month and year of the last day: 20240731 gives "072024", and a
    // longer span is named by its last month.
    std::snprintf(fp, sizeof fp, "%02d%04d", d.to / 100 % 100, d.to / 10000);
    o.text("fp", fp);
    o.text("version", "GST3.2.1");
    o.text("hash", "hash");
    // Empty tables are left out altogether, while nil and hsn are written even when they hold
    // nothing but zeros or empty arrays.
    if (!d.b2b.empty()) put_b2b(o, d.b2b);
    if (!d.b2cl.empty()) put_b2cl(o, d.b2cl);
    if (!d.b2cs.empty()) put_b2cs(o, d.b2cs);
    if (!d.cdnr.empty()) put_cdnr(o, d.cdnr);
    if (!d.cdnur.empty()) put_cdnur(o, d.cdnur);
    if (!d.eco.empty()) put_supeco(o, d.eco);
    put_nil(o, d);
    o.key("hsn");
    o.open('{');
    o.raw("hsn_b2b", hsn_json(d.hsnb2b));
    o.raw("hsn_b2c", hsn_json(d.hsnb2c));
    o.close('}');
    if (!d.docs.empty()) put_doc_issue(o, d.docs);
    o.close('}');
    // A member of a local object is not moved on return by itself, so without std::move the whole
    // text would be copied.
    return std::move(o.s);
}

// Only the period is taken from the report table; the figures come from gstr1_invoices, not from
// the rows shown.
std::string gstr1_json_file(Books& books, const reports::RTable& table) {
    return write_gstr1_json(books, gstr1_invoices(books, table.from, table.to));
}

}  // namespace gst
