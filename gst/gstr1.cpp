// GSTR-1 data of a period: one pass over the GST view of the sales, credit
// notes and outward debit notes sorts them into the tables of the return,
// then one register pass per base type counts the documents issued.
#include "gst/gstr1.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "books/books.h"
#include "books/hsn_list.h"
#include "foundation/text.h"
#include "gst/figures.h"
#include "gst/period_vouchers.h"
#include "gst/states.h"
#include "gst/steps.h"

namespace gst {

namespace {

// Invoice values above this many paise are large (table 5 and 9B unregistered).
constexpr std::int64_t kLargePaise = 10000000;

// The tax of a taxable value at a rate: all IGST across a border, else half
// CGST and half SGST.
void put_tax(double taxable, double rate, bool inter, double& igst, double& cgst, double& sgst) {
    const double tax = taxable * rate / 100;
    if (inter) {
        igst += tax;
    } else {
        cgst += tax / 2;
        sgst += tax / 2;
    }
}

// The voucher's lines merged by rate, ascending, each with its lines' shares
// of the voucher's cess.
std::vector<GstRateLine> rate_lines(const GstVoucher& v) {
    std::map<double, GstRateLine> by_rate;
    std::map<double, std::int64_t> cess;
    for (const GstVoucherLine& l : v.lines) {
        GstRateLine& r = by_rate[l.rate];
        r.rate = l.rate;
        r.taxable += std::fabs(l.taxable);
        put_tax(std::fabs(l.taxable), l.rate, v.inter, r.igst, r.cgst, r.sgst);
        cess[l.rate] += l.cess;
    }
    std::vector<GstRateLine> out;
    for (auto& [rate, r] : by_rate) {
        r.cess = static_cast<double>(cess[rate]) / 100;
        out.push_back(r);
    }
    return out;
}

void sort_docs(std::vector<GstDoc>& docs);

class Collect {
public:
    Collect(Books& books, Gstr1Data& data) : books_(books), d_(data) {
        zero_as_nil_ = books.get_meta("gst_zero_as", "exempt") == "nil";
    }

    void add(const GstVoucher& v, const std::string& base);
    void finish();

private:
    void add_hsn(const GstVoucher& v, double s);

    using B2csKey = std::tuple<std::string, std::string, double, std::string>;  // supply, place, rate, operator
    Books& books_;
    Gstr1Data& d_;
    bool zero_as_nil_ = false;
    std::map<B2csKey, B2csRow> b2cs_;
    std::map<std::string, GstSums> eco_;
    std::map<std::pair<std::string, double>, HsnRow> hsn_b2b_, hsn_b2c_;
    // Place of supply as the books write it -> (state code, as the return writes it).
    std::unordered_map<std::string, std::pair<std::string, std::string>> places_;
};

void Collect::add(const GstVoucher& v, const std::string& base) {
    // Sign and note type follow the base type alone, whatever the type is called.
    const bool debit = base == "Debit Note";
    const double s = base == "Credit Note" ? -1 : 1;

    GstDoc doc;
    doc.id = v.id;
    doc.gstin = v.gstin;
    doc.party = v.party;
    doc.number = v.number;
    auto place = places_.find(v.pos);
    if (place == places_.end()) place = places_.emplace(v.pos, std::make_pair(state_code(v.pos), place_of_supply(v.pos))).first;
    doc.pos = place->second.second;
    doc.note_type = debit ? 'D' : 'C';
    doc.eco_gstin = v.eco_gstin;
    doc.date = v.date;
    doc.value = static_cast<double>(v.value) / 100;
    doc.rcm = v.rcm ? 1 : 0;
    doc.inter = v.inter ? 1 : 0;
    doc.lines = rate_lines(v);

    if (!v.eco_gstin.empty()) {
        GstSums& e = eco_[v.eco_gstin];
        for (const GstRateLine& l : doc.lines) e.add(l, s);
    }
    const bool registered = !v.gstin.empty();
    const int kind = (registered ? 0 : 2) + (v.inter ? 0 : 1);
    for (const GstRateLine& l : doc.lines)
        if (l.rate == 0 && l.taxable != 0) (zero_as_nil_ ? d_.nil : d_.exempt)[kind] += s * l.taxable;

    const bool large = v.value > kLargePaise;
    const bool all_zero = std::none_of(doc.lines.begin(), doc.lines.end(), [](const GstRateLine& l) { return l.rate > 0; });
    const bool note = base != "Sales";
    add_hsn(v, s);
    if (registered) {
        if (note)
            d_.cdnr.push_back(std::move(doc));
        else if (!all_zero)
            d_.b2b.push_back(std::move(doc));
    } else if (v.inter && large) {
        if (note)
            d_.cdnur.push_back(std::move(doc));
        else if (!all_zero)
            d_.b2cl.push_back(std::move(doc));
    } else {
        // One place is one entry however the books spell its state: keyed by
        // the state code when there is one, shown as first written.
        const std::string supply = v.inter ? "INTER" : "INTRA";
        const std::string& code = place->second.first;
        for (const GstRateLine& l : doc.lines) {
            if (l.rate <= 0) continue;
            B2csRow& r = b2cs_[{supply, code.empty() ? doc.pos : code, l.rate, v.eco_gstin}];
            if (r.voucher == 0) {
                r.pos = doc.pos;
                r.voucher = v.id;
            }
            r.rate = l.rate;
            r.taxable += s * l.taxable;
            r.igst += s * l.igst;
            r.cgst += s * l.cgst;
            r.sgst += s * l.sgst;
            r.cess += s * l.cess;
        }
    }
}

void Collect::add_hsn(const GstVoucher& v, double s) {
    auto& target = v.gstin.empty() ? hsn_b2c_ : hsn_b2b_;
    for (const GstVoucherLine& l : v.lines) {
        HsnRow& r = target[{l.hsn, l.rate}];
        r.hsn = l.hsn;
        r.rate = l.rate;
        if (r.description.empty())
            if (const hsn::HsnEntry* h = hsn::find_hsn(trim(l.hsn))) r.description = h->description;
        if (l.item != 0) {
            if (const StockItem* item = books_.item_by_id(l.item)) {
                if (r.description.empty()) r.description = item->name;
                const Unit* unit = books_.unit_by_id(item->unit);
                if (unit && !unit->uqc.empty())
                    r.uqc = unit->uqc;
                else if (r.uqc.empty())
                    r.uqc = "OTH";
            } else if (r.uqc.empty()) {
                r.uqc = "OTH";
            }
        } else if (r.uqc.empty()) {
            r.uqc = "NA";
        }
        const double taxable = std::fabs(l.taxable);
        r.qty += s * l.qty;
        r.taxable += s * taxable;
        put_tax(s * taxable, l.rate, v.inter, r.igst, r.cgst, r.sgst);
        r.cess += s * static_cast<double>(l.cess) / 100;
        r.value = r.taxable + r.igst + r.cgst + r.sgst + r.cess;
    }
}

void Collect::finish() {
    for (auto& [key, r] : b2cs_) {
        if (std::fabs(r.taxable) <= 0.001) continue;
        r.supply = std::get<0>(key);
        r.eco_gstin = std::get<3>(key);
        r.typ = r.eco_gstin.empty() ? "OE" : "E";
        d_.b2cs.push_back(std::move(r));
    }
    for (const auto& [gstin, sums] : eco_) {
        EcoRow r;
        r.gstin = gstin;
        for (const Ledger& l : books_.ledgers)
            if (trim(l.gstin) == gstin) r.name = l.name;
        r.taxable = sums.taxable;
        r.igst = sums.igst;
        r.cgst = sums.cgst;
        r.sgst = sums.sgst;
        r.cess = sums.cess;
        d_.eco.push_back(std::move(r));
    }
    for (auto& [key, r] : hsn_b2b_) d_.hsnb2b.push_back(std::move(r));
    for (auto& [key, r] : hsn_b2c_) d_.hsnb2c.push_back(std::move(r));
    for (auto* docs : {&d_.b2b, &d_.b2cl, &d_.cdnr, &d_.cdnur}) sort_docs(*docs);
}

// The documents in gst_doc_less order, each party's name brought to small
// letters once rather than at every comparison.
void sort_docs(std::vector<GstDoc>& docs) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(docs.size());
    for (std::size_t i = 0; i < docs.size(); ++i) keys.emplace_back(lower(docs[i].party), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        const GstDoc& x = docs[a.second];
        const GstDoc& y = docs[b.second];
        if (x.date != y.date) return x.date < y.date;
        return x.number < y.number;
    });
    std::vector<GstDoc> sorted;
    sorted.reserve(docs.size());
    for (const auto& [key, i] : keys) sorted.push_back(std::move(docs[i]));
    docs = std::move(sorted);
}

// Table 13: the vouchers of each base type by voucher type, cancelled ones
// too; inward debit notes (returns to a supplier) are no outward documents,
// cancelled or not: a cancelled voucher keeps its entries, so its side is
// known. outward_notes: the debit notes already read, by id, and whether
// each is outward; a cancelled one is loaded.
void documents_issued(Books& books, Gstr1Data& d, const std::map<std::int64_t, bool>& outward_notes) {
    auto outward = [&](std::int64_t id) {
        auto it = outward_notes.find(id);
        return it != outward_notes.end() ? it->second : debit_note_outward(books, books.load_voucher(id));
    };
    const std::string sql =
        "SELECT v.id,v.vtype,COALESCE(v.number,''),COALESCE(v.optional,0),COALESCE(v.cancelled,0) FROM vouchers v "
        "JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND t.base=?" +
        books.place_condition("v") + " ORDER BY v.date,v.id";
    for (const std::string base : {"Sales", "Credit Note", "Debit Note"}) {
        std::map<std::int64_t, DocSeries> series;
        for (const auto& [first, last] : books.reg_type_periods(d.from, d.to, "Regular")) {
            db::Statement st(books.db, sql);
            st.bind_int(first).bind_int(last).bind_text(base);
            while (st.step()) {
                if (sqlite3_column_int64(st, 3) != 0) continue;
                const bool cancelled = sqlite3_column_int64(st, 4) != 0;
                if (base == "Debit Note" && !outward(sqlite3_column_int64(st, 0))) continue;
                DocSeries& s = series[sqlite3_column_int64(st, 1)];
                s.nature = base == "Sales" ? "Invoices for outward supply" : base;
                std::string number = db::column_text(st, 2);
                if (s.from_no.empty()) s.from_no = number;
                s.to_no = std::move(number);
                ++s.total;
                if (cancelled) ++s.cancelled;
            }
        }
        for (auto& [id, s] : series) d.docs.push_back(std::move(s));
    }
}

}  // namespace

std::string place_of_supply(const std::string& state) {
    const std::string code = state_code(state);
    return code.empty() ? state : code + "-" + state;
}

struct Gstr1Walk::State {
    Books& books;
    Gstr1Data d;
    Collect collect;
    BasesWalk vouchers;
    std::map<std::int64_t, bool> outward_notes;  // debit notes read: id -> outward
    GstMemo memo;
    Voucher v;

    State(Books& b, int from, int to)
        : books(b), collect(b, d), vouchers(b, b.reg_type_periods(from, to, "Regular"),
                                            {"Sales", "Credit Note", "Debit Note"}) {
        d.from = from;
        d.to = to;
    }
};

Gstr1Walk::Gstr1Walk(Books& books, int from, int to) : s_(std::make_unique<State>(books, from, to)) {}

Gstr1Walk::~Gstr1Walk() = default;

void Gstr1Walk::add(const Voucher& v, const std::string& base) {
    State& s = *s_;
    if (!s.vouchers.covers(v.date, base)) return;
    if (base == "Debit Note") {
        const bool outward = debit_note_outward(s.books, v);
        s.outward_notes[v.id] = outward;
        if (!outward) return;
    }
    s.collect.add(gst_voucher(s.books, v, base, &s.memo), base);
}

void Gstr1Walk::finish() {
    State& s = *s_;
    s.collect.finish();
    documents_issued(s.books, s.d, s.outward_notes);
}

bool Gstr1Walk::step(std::size_t vouchers) {
    State& s = *s_;
    for (std::size_t n = 0; n < vouchers; ++n) {
        if (!s.vouchers.next(s.v)) {
            finish();
            return false;
        }
        add(s.v, s.vouchers.base());
    }
    return true;
}

std::int64_t Gstr1Walk::read() const { return s_->vouchers.read(); }

Gstr1Data Gstr1Walk::take() { return std::move(s_->d); }

Gstr1Data gstr1_invoices(Books& books, int from, int to) {
    if (const Gstr1Data* kept = remembered_gstr1(books, from, to)) return *kept;
    Gstr1Walk walk(books, from, to);
    while (walk.step(1000)) {
    }
    return walk.take();
}

}  // namespace gst
