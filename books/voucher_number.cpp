// Voucher numbering: the numeric part of a number and the next number of a
// voucher type, with the per-type cache that spares a scan per voucher.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "books/books.h"
#include "books/next_number.h"

std::int64_t number_part(std::string_view number, std::string_view prefix, std::string_view suffix) {
    std::string_view s = number;
    if (!prefix.empty() && s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
    if (!suffix.empty() && s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix)
        s.remove_suffix(suffix.size());
    if (s.empty()) return -1;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        // Digits beyond the 64-bit range cannot be a number we hand out.
        if (v > (INT64_MAX - (c - '0')) / 10) return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

namespace {

std::string format_number(const VoucherType& t, std::int64_t n) {
    const int width = std::clamp(t.width, 0, 9);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(n));
    return t.prefix + buf + t.suffix;
}

// kp_voucher_touched(type): counts a voucher row of the type made, deleted
// or renumbered.
void voucher_touched(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto& touches = *static_cast<std::map<std::int64_t, std::int64_t>*>(sqlite3_user_data(ctx));
    ++touches[sqlite3_value_int64(argv[0])];
    sqlite3_result_null(ctx);
}

// The triggers live in the connection's temporary schema: never part of the
// file, gone with the connection.
constexpr const char* kTouchTriggers =
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_vno_made AFTER INSERT ON main.vouchers "
    "BEGIN SELECT kp_voucher_touched(NEW.vtype); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_vno_gone AFTER DELETE ON main.vouchers "
    "BEGIN SELECT kp_voucher_touched(OLD.vtype); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS kp_vno_changed AFTER UPDATE OF number, vtype ON main.vouchers "
    "BEGIN SELECT kp_voucher_touched(OLD.vtype); SELECT kp_voucher_touched(NEW.vtype); END;";

}  // namespace

std::string next_free_voucher_number(db::Database& database, std::int64_t vtype_id) {
    VoucherType t;
    {
        db::Statement st(database, "SELECT COALESCE(numbering,''),COALESCE(prefix,''),COALESCE(suffix,''),"
                                   "COALESCE(width,0),COALESCE(start,1) FROM vtypes WHERE id=?");
        st.bind_int(vtype_id);
        if (!st.step()) return {};
        t.numbering = db::column_text(st, 0);
        t.prefix = db::column_text(st, 1);
        t.suffix = db::column_text(st, 2);
        t.width = sqlite3_column_int(st, 3);
        t.start = sqlite3_column_int(st, 4);
    }
    if (t.numbering == "None") return {};
    std::int64_t highest = static_cast<std::int64_t>(t.start) - 1;
    db::Statement st(database, "SELECT number FROM vouchers WHERE vtype=?");
    st.bind_int(vtype_id);
    while (st.step()) highest = std::max(highest, number_part(db::column_text(st, 0), t.prefix, t.suffix));
    return format_number(t, highest < INT64_MAX ? highest + 1 : highest);
}

void Books::count_voucher_touches() {
    voucher_touches.clear();
    touches_counted_on = nullptr;
    vno_cache.clear();
    if (sqlite3_create_function_v2(db.handle(), "kp_voucher_touched", 1, SQLITE_UTF8, &voucher_touches,
                                   voucher_touched, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("The company could not be opened: ") + sqlite3_errmsg(db.handle()));
    db::exec_sql(db, kTouchTriggers);
    touches_counted_on = db.handle();
}

std::int64_t Books::numbering_stamp(std::int64_t vtype_id) const {
    if (!touches_counted_on || touches_counted_on != db.handle()) return sqlite3_total_changes64(db.handle());
    const auto it = voucher_touches.find(vtype_id);
    return it == voucher_touches.end() ? 0 : it->second;
}

std::string Books::next_voucher_number(std::int64_t vtype_id) {
    const VoucherType* t = vtype_by_id(vtype_id);
    if (!t || t->numbering == "None") return {};
    const std::int64_t touches = numbering_stamp(vtype_id);
    const std::int64_t max_id = db::query_int(db, "SELECT COALESCE(MAX(id),0) FROM vouchers WHERE vtype=?", vtype_id, true);

    // The highest number part in use; the type's start applies on top, so an
    // altered start needs no new scan, while another prefix or suffix does.
    std::int64_t highest = -1;
    auto it = vno_cache.find(vtype_id);
    if (it != vno_cache.end() && it->second.touches == touches && it->second.max_id == max_id &&
        it->second.rollbacks == db.rollbacks() && it->second.prefix == t->prefix && it->second.suffix == t->suffix) {
        highest = it->second.highest;
    } else {
        db::Statement st(db, "SELECT number FROM vouchers WHERE vtype=?");
        st.bind_int(vtype_id);
        while (st.step()) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int n = sqlite3_column_bytes(st, 0);
            const std::int64_t part = number_part(p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view{},
                                                  t->prefix, t->suffix);
            highest = std::max(highest, part);
        }
        vno_cache[vtype_id] = VoucherNumberCache{highest, touches, max_id, db.rollbacks(), t->prefix, t->suffix};
    }
    highest = std::max(highest, static_cast<std::int64_t>(t->start) - 1);
    // A stored number at the very top of the range cannot be followed.
    return format_number(*t, highest < INT64_MAX ? highest + 1 : highest);
}
