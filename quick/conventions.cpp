// The quick layer's shared conventions: refusals, strict amounts, savepoints,
// the fixed texts of the document kinds, the service-job tables and their row
// reader, the name order of the lists and small look-ups.
#include "quick/conventions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "books/books.h"

namespace quick {

void require(bool condition, const std::string& message) {
    if (!condition) throw std::runtime_error(message);
}

void check_right(Books& books, const std::string& right) {
    if (books.rights_check) books.rights_check(right);
}

// ---- Strict amounts ----

namespace {

[[noreturn]] void too_large(std::string_view what) {
    throw std::runtime_error(std::string(what) + " is too large");
}

}  // namespace

std::int64_t check_paise(std::int64_t paise, std::string_view what) {
    if (paise > kMaxPaise || paise < -kMaxPaise) too_large(what);
    return paise;
}

double check_finite(double value, const std::string& message) {
    require(std::isfinite(value), message);
    return value;
}

std::int64_t round_paise(double paise, std::string_view what) {
    // NaN fails both comparisons, so it is refused here too.
    if (!(paise <= static_cast<double>(kMaxPaise) && paise >= -static_cast<double>(kMaxPaise))) too_large(what);
    // Within the bound a double holds every whole paisa exactly, so std::round
    // (halves away from zero) and the conversion are exact.
    return check_paise(static_cast<std::int64_t>(std::round(paise)), what);
}

std::int64_t paise_of_rupees(double rupees, std::string_view what) { return round_paise(rupees * 100.0, what); }

namespace {

// num / den (den above 0) rounded to the nearest whole number, halves away
// from zero, refused beyond kMaxPaise.
std::int64_t divide_rounded(__int128 num, __int128 den, std::string_view what) {
    const __int128 mag = num < 0 ? -num : num;
    __int128 q = (mag * 2 + den) / (den * 2);
    if (num < 0) q = -q;
    if (q > kMaxPaise || q < -kMaxPaise) too_large(what);
    return static_cast<std::int64_t>(q);
}

}  // namespace

std::int64_t percent_of(std::int64_t paise, double percent, std::string_view what, int parts) {
    const double thousandths = percent * 1000.0;
    const double whole = std::round(thousandths);
    if (std::isfinite(percent) && std::fabs(percent) <= 1e6 && std::fabs(thousandths - whole) <= 1e-6 && parts > 0) {
        // Exactly: paise x thousandths / (100000 x parts).
        return divide_rounded(static_cast<__int128>(paise) * static_cast<__int128>(whole),
                              static_cast<__int128>(100000) * parts, what);
    }
    return round_paise(static_cast<double>(paise) * percent / (100.0 * parts), what);
}

std::int64_t prorate(std::int64_t amount, std::int64_t part, std::int64_t whole, std::string_view what) {
    if (whole == 0) return 0;
    __int128 num = static_cast<__int128>(amount) * part;
    __int128 den = whole;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return divide_rounded(num, den, what);
}

std::int64_t nearest_rupee(std::int64_t paise) {
    const std::int64_t rest = paise % 100;  // sign of paise
    if (rest >= 50) return paise - rest + 100;
    if (rest <= -50) return paise - rest - 100;
    return paise - rest;
}

std::int64_t add_paise(std::int64_t a, std::int64_t b, std::string_view what) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) too_large(what);
    return check_paise(sum, what);
}

// ---- Savepoints ----

Savepoint::Savepoint(Books& books) : books_(books), changes_(sqlite3_total_changes64(books.db.handle())) {
    tx_.emplace(books.db);
}

Savepoint::~Savepoint() {
    if (!tx_ || tx_->committed()) return;
    tx_.reset();  // rolls back
    // A save refused before it wrote a row made no master either: the lists
    // stay (loading them again costs a moment on a company of many parties).
    if (!books_.db.is_open() || sqlite3_total_changes64(books_.db.handle()) == changes_) return;
    try {
        books_.load_masters();
    } catch (...) {
        // The lists stay as they were; the next master save reloads them.
    }
}

void Savepoint::commit() { tx_->commit(); }

// ---- Kinds ----

namespace {

// One row of fixed texts per kind, in the order of the kinds' values.
struct KindTexts {
    const char* display;
    const char* vtype;
    const char* series;
    const char* prefix;
};

constexpr KindTexts kKindTexts[4] = {
    {"Sale Invoice", "Sales", "sale", "Sale"},
    {"Purchase Bill", "Purchase", "purchase", "Pur"},
    {"Sale Return", "Credit Note", "salert", "SRet"},
    {"Purchase Return", "Debit Note", "purrt", "PRet"},
};

const KindTexts& kind_texts(Kind kind) {
    if (kind == kPurchase) return kKindTexts[1];
    if (kind == kSaleReturn) return kKindTexts[2];
    if (kind == kSale) return kKindTexts[0];
    return kKindTexts[3];
}

}  // namespace

const char* kind_name(Kind kind) { return kind_texts(kind).display; }
const char* vtype_name(Kind kind) { return kind_texts(kind).vtype; }
std::string series_key(Kind kind) { return kind_texts(kind).series; }
const char* bill_prefix(Kind kind) { return kind_texts(kind).prefix; }

std::int64_t vtype_id(Books& books, Kind kind) {
    const std::string name = vtype_name(kind);
    const VoucherType* vt = books.vtype_by_name(name);
    require(vt != nullptr, "Voucher type " + name + " is missing");
    return vt->id;
}

std::string next_number(Books& books, Kind kind) { return books.next_voucher_number(vtype_id(books, kind)); }

std::string doc_bill_name(const Doc& doc) { return std::string(bill_prefix(doc.kind)) + "-" + doc.number; }

// ---- Service-job tables ----

void ensure_service_tables(Books& books) { db::exec_sql(books.db, kServiceTablesSql); }

Job job_from_row(const db::Statement& st) {
    sqlite3_stmt* s = st.get();
    Job j;
    j.id = sqlite3_column_int64(s, 0);
    j.no = db::column_text(s, 1);
    j.date = static_cast<int>(sqlite3_column_int64(s, 2));
    j.party = sqlite3_column_int64(s, 3);
    j.customer = db::column_text(s, 4);
    j.phone = db::column_text(s, 5);
    j.product = db::column_text(s, 6);
    j.serial = db::column_text(s, 7);
    j.problem = db::column_text(s, 8);
    j.call_by = db::column_text(s, 9);
    j.assigned = db::column_text(s, 10);
    j.status = db::column_text(s, 11);
    j.notes = db::column_text(s, 12);
    j.charges = sqlite3_column_int64(s, 13);
    j.done = static_cast<int>(sqlite3_column_int64(s, 14));
    j.item = sqlite3_column_int64(s, 15);
    j.kind = db::column_text(s, 16);
    return j;
}

// ---- Look-ups and formatting ----

std::int64_t ledger_id(const Books& books, std::string_view name) {
    const Ledger* l = books.ledger_by_name(name);
    return l ? l->id : 0;
}

bool UnderGroup::has(const Ledger& l) {
    if (asked_ && l.grp == last_group_) return last_;  // ledgers of one group often come together
    const auto [it, fresh] = by_group_.try_emplace(l.grp, false);
    if (fresh) it->second = books_.group_is_under(l.grp, group_);
    asked_ = true;
    last_group_ = l.grp;
    last_ = it->second;
    return last_;
}

double meta_number(Books& books, const std::string& key) { return std::atof(books.get_meta(key, "0").c_str()); }

std::string meta_key(std::string_view prefix, std::int64_t id) {
    return std::string(prefix) + std::to_string(id);
}

bool meta_flag(Books& books, const std::string& key) { return books.get_meta(key, "") == "1"; }

std::string format_g(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::vector<std::string> split_bar(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (;;) {
        const std::size_t bar = text.find('|', at);
        if (bar == std::string_view::npos) {
            pieces.emplace_back(text.substr(at));
            return pieces;
        }
        pieces.emplace_back(text.substr(at, bar - at));
        at = bar + 1;
    }
}

namespace {

// Negative, zero or positive as a goes before, equals or goes after b: bytes
// compared unsigned with ASCII letters lowered, then the shorter first.
int compare_names(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

template <class Row>
bool rows_in_name_order(const Row& a, const Row& b) {
    const int c = compare_names(a.name, b.name);
    return c != 0 ? c < 0 : a.id < b.id;
}

}  // namespace

bool name_less(const PartyRow& a, const PartyRow& b) { return rows_in_name_order(a, b); }
bool name_less(const ItemRow& a, const ItemRow& b) { return rows_in_name_order(a, b); }
bool name_less(std::string_view a, std::int64_t a_id, std::string_view b, std::int64_t b_id) {
    const int c = compare_names(a, b);
    return c != 0 ? c < 0 : a_id < b_id;
}

}  // namespace quick
