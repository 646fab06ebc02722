// The closing-balance and stock texts of the voucher screen's pick lists,
// cached under a key that moves with every write to the company file.
#include "ui/classic/masters/lookups.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "app/app.h"
#include "books/stock.h"
#include "foundation/numbers.h"

namespace classic {

namespace {

// What the cached texts were built from; any difference rebuilds them.
struct CacheKey {
    std::int64_t data_version = -1;   // PRAGMA data_version: moves on writes by other connections
    std::int64_t own_changes = -1;    // total changes made through this connection
    std::uint64_t rollbacks = 0;      // savepoints rolled back on this connection
    std::uint64_t generation = 0;     // the connection itself (reopened, another company)
    std::string path;
    int working_date = 0;
    int period_from = 0;
    bool operator==(const CacheKey&) const = default;
};

CacheKey current_key(App& app) {
    CacheKey k;
    Books& b = app.books;
    k.path = b.db_path;
    k.working_date = b.working_date;
    k.period_from = app.period_from;
    if (!app.company_open || !b.db.is_open()) return k;
    k.generation = b.db.generation();
    k.rollbacks = b.db.rollbacks();
    k.own_changes = b.db.changes();
    try {
        db::Statement st(b.db, "PRAGMA data_version");
        if (st.step()) k.data_version = sqlite3_column_int64(st, 0);
    } catch (const std::exception&) {
        k.data_version = -2;  // unreadable: never equal to a good key's value twice in a row
    }
    return k;
}

// Closing = opening + debits - credits without wrapping; the text of its
// absolute value with Dr or Cr.
std::string balance_text(const LedgerTotals& t) {
    const __int128 closing = static_cast<__int128>(t.opening) + t.debit - t.credit;
    if (closing == 0) return {};
    const __int128 cap = std::numeric_limits<std::int64_t>::max();
    const __int128 mag = closing < 0 ? -closing : closing;
    const std::int64_t shown = static_cast<std::int64_t>(mag > cap ? cap : mag);
    return format_paise(shown) + (closing > 0 ? " Dr" : " Cr");
}

void build(App& app, ClosingInfo& out) {
    Books& b = app.books;
    const int from = app.period_from;
    const int to = b.working_date > from ? b.working_date : from;
    for (const auto& [id, totals] : b.all_ledger_totals(from, to)) out.ledger_texts[id] = balance_text(totals);
    // Every item's figures in one pass over the item lines.
    const std::map<std::int64_t, StockValue> values = all_stock_values(b, from, to);
    for (const StockItem& item : b.items) {
        const auto found = values.find(item.id);
        const StockValue v = found != values.end() ? found->second : b.stock_value(item.id, from, to);
        const Unit* unit = b.unit_by_id(item.unit);
        std::array<std::string, 5> t;
        t[kItemHsn] = b.item_hsn(item, to);
        const double rate = b.item_gst_rate(item, to);
        if (rate != 0) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%g%%", rate);
            t[kItemGst] = buf;
        }
        t[kItemClosing] = format_qty(v.closing_qty, unit ? unit->symbol : std::string());
        const double avg = v.closing_qty > 0 ? static_cast<double>(v.closing_value) / 100.0 / v.closing_qty : 0.0;
        if (avg != 0 && !std::isnan(avg)) {
            const std::int64_t paise = to_paise(avg);
            if (paise != 0) t[kItemAvgRate] = format_paise(paise);
        }
        t[kItemValue] = format_paise(v.closing_value, true);
        out.item_texts[item.id] = std::move(t);
    }
}

}  // namespace

const ClosingInfo& closing_info(App& app) {
    static ClosingInfo info;
    static CacheKey stored;
    static bool built = false;
    CacheKey key = current_key(app);
    if (built && key == stored) return info;
    stored = std::move(key);
    built = true;
    info.ledger_texts.clear();
    info.item_texts.clear();
    if (app.company_open && app.books.db.is_open()) {
        try {
            build(app, info);
        } catch (...) {
            // A failed read leaves no half-built texts and is tried again next time.
            info.ledger_texts.clear();
            info.item_texts.clear();
            built = false;
            throw;
        }
    }
    return info;
}

}  // namespace classic
