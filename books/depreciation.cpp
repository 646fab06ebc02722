// Depreciation of fixed assets: the schedule for a period and its posting as
// one automatic Journal voucher.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "books/books.h"
#include "foundation/util.h"

namespace {

const char* const kMarker = "[Auto depreciation]";

// The one rule telling the automatic depreciation vouchers from the user's
// own: a Journal whose narration begins with the marker and " for ", compared
// byte for byte. A user's journal that merely mentions the words, in any case
// or anywhere else in its narration, is neither skipped by the schedule nor
// deleted by a new posting. Needs the voucher as "v" and its type as "t"; binds
// the prefix twice.
const std::string kAutoPrefix = std::string(kMarker) + " for ";
const char* const kIsAutomatic =
    "(t.base='Journal' AND substr(COALESCE(v.narration,''),1,length(?))=? COLLATE BINARY)";

std::int64_t round_paise(double paise) { return static_cast<std::int64_t>(std::llround(paise)); }

// Whole rupees, fifty paise and more rounding up.
std::int64_t whole_rupees(std::int64_t paise) {
    const std::int64_t q = paise / 100, p = paise % 100;
    return p < 50 ? q * 100 : (q + 1) * 100;
}

}  // namespace

std::vector<DepreciationRow> Books::depreciation_schedule(int from, int to) {
    std::vector<DepreciationRow> rows;
    const int to_days = days_from_date(to);
    std::vector<Ledger> assets;
    for (const Ledger& l : ledgers)
        if (l.dep_on && l.dep_rate > 0 && ledger_is_under(l.id, "Fixed Assets")) assets.push_back(l);

    for (const Ledger& l : assets) {
        const LedgerTotals start = ledger_totals(l.id, from, add_days(from, -1));
        const std::int64_t value = start.opening + start.debit - start.credit;
        std::int64_t cost = l.opening, full = 0, half = 0, disposals = 0;
        db::Statement st(db,
                         std::string("SELECT v.date, e.amount, ") + kIsAutomatic +
                             " FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                             "WHERE e.ledger=? AND v.date<=? AND " +
                             posting_filter("v"));
        st.bind_text(kAutoPrefix).bind_text(kAutoPrefix).bind_int(l.id).bind_int(to);
        while (st.step()) {
            const int date = sqlite3_column_int(st, 0);
            const std::int64_t amount = sqlite3_column_int64(st, 1);
            const bool automatic = sqlite3_column_int(st, 2) != 0;
            if (automatic) continue;
            if (date < from) {
                cost += amount;
            } else if (amount <= 0) {
                disposals += -amount;
            } else if (l.dep_half && to_days - days_from_date(date) <= 178) {
                half += amount;
            } else {
                full += amount;
            }
        }
        const double r = l.dep_rate / 100;
        std::int64_t amount = 0;
        if (l.dep_method == "SLM") {
            const std::int64_t basis = std::max<std::int64_t>(cost + full - disposals, 0);
            const std::int64_t by_cost = round_paise(static_cast<double>(basis) * r + static_cast<double>(half) * r * 0.5);
            const std::int64_t left = std::max<std::int64_t>(half + value + full - disposals, 0);
            amount = std::min(by_cost, left);
        } else {
            std::int64_t b = value + full - disposals;
            std::int64_t half_base = half;
            if (b < 0) {
                half_base = std::max<std::int64_t>(half + b, 0);
                b = 0;
            }
            amount = round_paise(static_cast<double>(b) * r + static_cast<double>(half_base) * r * 0.5);
        }
        const std::int64_t dep = whole_rupees(amount);
        if (dep == 0) continue;
        rows.push_back(DepreciationRow{l.id, value, full, half, disposals, dep});
    }
    return rows;
}

std::int64_t Books::post_depreciation(int from, int to, int voucher_date) {
    if (depreciation_schedule(from, to).empty()) return 0;

    if (!ledger_by_name("Depreciation")) {
        Ledger l;
        l.name = "Depreciation";
        l.grp = group_id_by_name("Indirect Expenses");
        save_ledger(l);
    }
    const Ledger* dep_ledger = ledger_by_name("Depreciation");
    if (!dep_ledger) throw std::runtime_error("Could not create the Depreciation ledger");
    const std::int64_t dep_id = dep_ledger->id;

    // The old automatic vouchers go and the new one comes in one savepoint:
    // when the new voucher cannot be saved, the old ones stay.
    db::Transaction tx(db);
    std::vector<std::int64_t> old;
    {
        db::Statement st(db,
                         std::string("SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? "
                                     "AND ? AND ") +
                             kIsAutomatic);
        st.bind_int(from).bind_int(to).bind_text(kAutoPrefix).bind_text(kAutoPrefix);
        while (st.step()) old.push_back(sqlite3_column_int64(st, 0));
    }
    for (std::int64_t id : old) delete_voucher(id);

    const std::vector<DepreciationRow> rows = depreciation_schedule(from, to);
    const VoucherType* journal = vtype_by_name("Journal");
    if (!journal) throw std::runtime_error("Journal voucher type not found");

    Voucher v;
    v.vtype = journal->id;
    v.date = voucher_date;
    v.narration = std::string(kMarker) + " for " + date_text(from) + " to " + date_text(to);
    std::int64_t total = 0;
    for (const DepreciationRow& r : rows) {
        const Ledger* l = ledger_by_id(r.ledger);
        v.narration += "; " + (l ? l->name : std::string()) + " " + format_qty(l ? l->dep_rate : 0) + "%";
        total += r.depreciation;
    }
    v.entries.push_back(Entry{0, dep_id, total, {}, {}, {}});
    for (const DepreciationRow& r : rows) v.entries.push_back(Entry{0, r.ledger, -r.depreciation, {}, {}, {}});
    // A failed save rolls the deletes back too; the number cache notices the
    // rollback by itself.
    const std::int64_t id = save_voucher(v);
    tx.commit();
    return id;
}
