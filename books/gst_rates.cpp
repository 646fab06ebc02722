// Dated GST history, the rates, codes and registration types in force on a
// date, whether a supply is inter-state, and a voucher's tax per duty ledger.
#include "books/gst_rates.h"

#include <algorithm>
#include <cmath>

#include "books/books.h"
#include "books/text_util.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"

namespace {

std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = text.find(sep, start);
        if (cut == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, cut - start));
        start = cut + 1;
    }
}

// A rate text of a history row or a fallback: empty and non-numbers read as 0.
double rate_of(const std::string& text) { return parse_double(bk::trim_ws(text)); }

constexpr std::string_view kGstinAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::vector<GstHistRow> parse_gst_hist(std::string_view text) {
    std::vector<GstHistRow> rows;
    if (text.empty()) return rows;
    for (const std::string& row : split(text, ';')) {
        if (row.empty()) continue;
        std::vector<std::string> fields = split(row, '|');
        GstHistRow r;
        r.date = parse_int(fields[0]);
        r.fields.assign(std::make_move_iterator(fields.begin() + 1), std::make_move_iterator(fields.end()));
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GstHistRow& a, const GstHistRow& b) { return a.date < b.date; });
    return rows;
}

std::string gst_hist_field(std::string_view history, int date, int field, const std::string& fallback) {
    const std::vector<GstHistRow> rows = parse_gst_hist(history);
    if (rows.empty() || field < 0) return fallback;
    const GstHistRow* in_force = &rows.front();
    for (const GstHistRow& r : rows)
        if (r.date <= date) in_force = &r;
    if (static_cast<std::size_t>(field) < in_force->fields.size()) return in_force->fields[field];
    return fallback;
}

bool gstin_check_ok(std::string_view gstin) {
    if (gstin.size() != 15) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 14; ++i) {
        const std::size_t value = kGstinAlphabet.find(gstin[i]);
        if (value == std::string_view::npos) return false;
        const int product = static_cast<int>(value) * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    const int check = (36 - sum % 36) % 36;
    return gstin[14] == kGstinAlphabet[check];
}

double Books::item_gst_rate(const StockItem& item, int date) const {
    if (!item.gst_app) return 0;
    return rate_of(gst_hist_field(item.gst_hist, date, 0, format_qty(item.gst_rate)));
}

std::string Books::item_hsn(const StockItem& item, int date) const {
    return gst_hist_field(item.gst_hist, date, 1, item.hsn);
}

double Books::ledger_gst_rate(const Ledger& ledger, int date) const {
    return rate_of(gst_hist_field(ledger.gst_hist, date, 0, format_qty(ledger.gst_rate)));
}

std::string Books::ledger_hsn(const Ledger& ledger, int date) const {
    return gst_hist_field(ledger.gst_hist, date, 1, ledger.hsn);
}

std::string Books::party_reg_type(const Ledger& ledger, int date) const {
    return gst_hist_field(ledger.gst_hist, date, 2, ledger.reg_type);
}

std::string Books::party_gstin(const Ledger& ledger, int date) const {
    return gst_hist_field(ledger.gst_hist, date, 3, ledger.gstin);
}

std::string Books::company_reg_type(int date) const {
    const std::string fallback = company.gst_reg_type.empty() ? std::string("Regular") : company.gst_reg_type;
    std::string type = gst_hist_field(company.gst_reg_hist, date, 0, fallback);
    return type.empty() ? std::string("Regular") : type;
}

std::vector<std::pair<int, int>> Books::reg_type_periods(int from, int to, const std::string& type) const {
    std::vector<int> bounds;
    for (const GstHistRow& r : parse_gst_hist(company.gst_reg_hist))
        if (r.date > from && r.date <= to) bounds.push_back(r.date);
    bounds.push_back(add_days(to, 1));

    std::vector<std::pair<int, int>> out;
    int start = from;
    for (int bound : bounds) {
        const int end = add_days(bound, -1);
        if (end >= start && company_reg_type(start) == type) {
            if (!out.empty() && out.back().second == add_days(start, -1))
                out.back().second = end;
            else
                out.emplace_back(start, end);
        }
        start = bound;
    }
    return out;
}

bool Books::is_interstate(std::int64_t party_ledger_id) const {
    const Ledger* party = ledger_by_id(party_ledger_id);
    if (!party) return false;
    const std::string_view state = bk::trim_ws(party->state);
    if (!state.empty()) return bk::ascii_lower(bk::trim_ws(company.state)) != bk::ascii_lower(state);
    if (party->gstin.size() < 2 || company.gstin.size() < 2) return false;
    return party->gstin.compare(0, 2, company.gstin, 0, 2) != 0;
}

std::int64_t Books::tax_amount(const Voucher& v, std::int64_t duty_ledger_id) const {
    const Ledger* duty = ledger_by_id(duty_ledger_id);
    if (!duty || duty->duty_head.empty() || v.rcm) return 0;
    if (company_reg_type(v.date) == "Composition") {
        const VoucherType* type = vtype_by_id(v.vtype);
        if (type && (type->base == "Sales" || type->base == "Credit Note")) return 0;
    }

    // Inter-state: the consignee's state decides when one is given.
    bool interstate;
    const std::string_view ship_state = bk::trim_ws(v.ship_state);
    if (!ship_state.empty())
        interstate = bk::ascii_lower(ship_state) != bk::ascii_lower(bk::trim_ws(company.state));
    else
        interstate = is_interstate(v.party);

    const std::string& head = duty->duty_head;
    const bool is_cess = head == "Cess";
    if (head == "IGST" && !interstate) return 0;
    if ((head == "CGST" || head == "SGST/UTGST" || head == "SGST") && interstate) return 0;

    // The lines that carry goods or services: not the party, no duty head,
    // not the round-off ledger.
    auto taxable_ledger = [&](const Entry& e) -> const Ledger* {
        const Ledger* l = ledger_by_id(e.ledger);
        if (!l || e.ledger == v.party || !l->duty_head.empty() || l->roundoff) return nullptr;
        return l;
    };

    // Reference sign: the side that carries the goods.
    double sign = 1;
    bool found = false;
    for (const Entry& e : v.entries)
        if (!e.inv.empty()) {
            sign = e.amount >= 0 ? 1 : -1;
            found = true;
            break;
        }
    if (!found)
        for (const Entry& e : v.entries) {
            const Ledger* l = taxable_ledger(e);
            if (l && l->gst_applicable) {
                sign = e.amount >= 0 ? 1 : -1;
                break;
            }
        }

    double tax = 0;
    double taxable_total = 0;
    struct Part {
        double amount;  // rupees
        double rate;    // percent
    };
    std::vector<Part> parts;
    for (const Entry& e : v.entries) {
        const Ledger* l = taxable_ledger(e);
        if (!l) continue;
        for (const InvLine& line : e.inv) {
            double a = static_cast<double>(line.amount) / 100;
            if (sign * static_cast<double>(e.amount) < 0) a = -a;
            const StockItem* item = item_by_id(line.item);
            double rate = item ? item_gst_rate(*item, v.date) : 0;
            if (rate == 0) rate = ledger_gst_rate(*l, v.date);
            if (is_cess) {
                const CessRates c = cess_rates(item, duty);
                tax += std::fabs(line.qty) * c.per_unit * (a < 0 ? -1 : 1);
                rate = c.on_value;
            }
            parts.push_back({a, rate});
            taxable_total += a;
        }
    }
    for (const Part& p : parts) tax += p.amount * p.rate / 100;

    // Charges without items: their own rate, else the weighted rate of the goods.
    for (const Entry& e : v.entries) {
        if (!e.inv.empty()) continue;
        const Ledger* l = taxable_ledger(e);
        if (!l || !l->gst_applicable) continue;
        const double amount = sign * static_cast<double>(e.amount) / 100;
        const double own_rate = ledger_gst_rate(*l, v.date);
        if (own_rate > 0) {
            tax += (is_cess ? duty->duty_rate : own_rate) * amount / 100;
        } else if (taxable_total != 0) {
            for (const Part& p : parts) tax += (p.amount / taxable_total) * amount * p.rate / 100;
        }
    }

    if (head != "IGST" && !is_cess) tax *= 0.5;

    if (std::isnan(tax) || tax < 0) return 0;
    const double paise = std::round(tax * 100);
    if (std::isnan(paise)) return 0;
    if (paise > 9e18) return 9000000000000000000LL;
    return static_cast<std::int64_t>(paise);
}

GstSplit Books::gst_split(const Voucher& v) const {
    Voucher copy = v;
    copy.rcm = false;
    GstSplit out;
    for (const Ledger& l : ledgers) {
        if (l.duty_head == "IGST" && out.igst == 0)
            out.igst = tax_amount(copy, l.id);
        else if (l.duty_head == "CGST" && out.cgst == 0)
            out.cgst = tax_amount(copy, l.id);
        else if ((l.duty_head == "SGST/UTGST" || l.duty_head == "SGST") && out.sgst == 0)
            out.sgst = tax_amount(copy, l.id);
    }
    return out;
}

CessRates cess_rates(const StockItem* item, const Ledger* cess_ledger) {
    CessRates out;
    const double own_rate = item ? item->cess_rate : 0, own_qty = item ? item->cess_qty : 0;
    bool on_value = false, on_qty = false;
    if (cess_ledger) {
        const std::string& type = cess_ledger->cess_type;
        on_value = type.empty() || type.find("Value") != std::string::npos;
        on_qty = !type.empty() && type.find("Quantity") != std::string::npos;
    }
    out.on_value = own_rate > 0 ? own_rate : on_value ? cess_ledger->duty_rate : 0;
    out.per_unit = own_qty > 0 ? own_qty : on_qty ? cess_ledger->cess_unit : 0;
    return out;
}

CessClaim cess_claim(const CessRates& rates, long double taxable, double qty, double gst_rate) {
    CessClaim c;
    c.taxed = gst_rate > 0;
    c.value = std::fabs(taxable);
    c.own = c.value * rates.on_value / 100 + std::fabs(qty) * rates.per_unit;
    if (!std::isfinite(c.own) || c.own < 0) c.own = 0;
    if (!std::isfinite(c.value)) c.value = 0;
    return c;
}

bool cess_without_carrier(std::int64_t cess, const std::vector<CessClaim>& lines) {
    return cess != 0 && std::none_of(lines.begin(), lines.end(), [](const CessClaim& c) { return c.own > 0; });
}

std::vector<std::int64_t> share_cess(std::int64_t cess, const std::vector<CessClaim>& lines) {
    const bool by_value = cess_without_carrier(cess, lines);
    const bool any_taxed = std::any_of(lines.begin(), lines.end(), [](const CessClaim& c) { return c.taxed; });
    std::vector<long double> weights;
    weights.reserve(lines.size());
    for (const CessClaim& c : lines)
        weights.push_back(!by_value ? c.own : c.taxed || !any_taxed ? c.value : 0);
    return largest_remainder_shares(cess, weights);
}
