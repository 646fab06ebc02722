#pragma once
// A company of varied item lines for the valuation tests, written with plain
// SQL over two and a half financial years (books from 1 April 2026), so that
// every kind of line the ledger knows turns up, also ones a voucher form
// would refuse (zero quantities, zero amounts, roles on any line): every
// valuation method, three godowns and batches, openings (one negative),
// physical counts, stock and manufacturing journals, notes and the invoices
// that follow them, purchase returns, cancelled and optional vouchers, and
// dates bunched on the edges of the test periods.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/stock.h"
#include "foundation/util.h"

namespace vt {

// A fixed pseudo-random sequence, so every run sees the same company.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : x_(seed) {}
    int roll(int n) {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((x_ >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t x_;
};

struct VariedCompany {
    std::vector<std::int64_t> items, godowns;
};

// Fills the open books b (a company made by bt::make_company).
inline VariedCompany fill_varied(Books& b) {
    static const char* const kMethods[] = {"Avg. Cost", "FIFO", "Last Purchase Cost", "Std. Cost", ""};
    VariedCompany c;
    std::vector<std::int64_t>& items = c.items;
    std::vector<std::int64_t>& godowns = c.godowns;
    for (const char* g : {"East", "West", "North"})
        exec_sql(b.db, std::string("INSERT INTO godowns(name) VALUES('") + g + "')");
    {
        db::Statement st(b.db, "SELECT id FROM godowns ORDER BY id");
        while (st.step()) godowns.push_back(sqlite3_column_int64(st, 0));
    }
    for (int i = 0; i < 15; ++i) {
        db::Statement st(b.db, "INSERT INTO items(name,valuation,std_rate) VALUES(?,?,?)");
        st.bind_text("Item " + std::to_string(i)).bind_text(kMethods[i % 5]).bind_double(12.5 + i);
        st.run();
        items.push_back(sqlite3_last_insert_rowid(b.db.handle()));
    }
    Dice dice(20260401);
    const char* const batches[] = {"", "", "B1", "B2"};
    // Openings: most items, some in two godowns or batches, one negative.
    for (std::int64_t item : items) {
        for (int k = dice.roll(3); k > 0; --k) {
            const double qty = k == 2 && item == items[3] ? -4 : 1 + dice.roll(40);
            db::Statement st(b.db,
                             "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,0,?)");
            st.bind_int(item).bind_int(godowns[static_cast<std::size_t>(dice.roll(4))]);
            st.bind_text(batches[dice.roll(4)]).bind_double(qty).bind_int(static_cast<std::int64_t>(qty) * 1000 + dice.roll(999));
            st.run();
        }
    }
    std::map<std::string, std::int64_t> vtype;
    {
        db::Statement st(b.db, "SELECT base, MIN(id) FROM vtypes GROUP BY base");
        while (st.step()) vtype[db::column_text(st, 0)] = sqlite3_column_int64(st, 1);
    }
    const char* const bases[] = {"Purchase",       "Purchase",      "Sales",          "Sales",
                                 "Sales",          "Credit Note",   "Debit Note",     "Receipt Note",
                                 "Delivery Note",  "Rejections In", "Rejections Out", "Stock Journal",
                                 "Physical Stock", "Manufacturing Journal", "Sales Order", "Journal"};
    const int days[] = {20260401, 20260402, 20260715, 20261231, 20270330, 20270331, 20270401,
                        20270402, 20270815, 20280131, 20280331, 20280401, 20280610, 20280930};
    exec_sql(b.db, "BEGIN");
    for (int n = 0; n < 900; ++n) {
        const std::string base = bases[dice.roll(16)];
        // Dates bunched on the edges of the periods below.
        const int date = dice.roll(3) == 0 ? days[dice.roll(14)]
                                           : add_days(20260401, dice.roll(2 * 365 + 183));
        db::Statement v(b.db,
                        "INSERT INTO vouchers(vtype,number,date,optional,cancelled) VALUES(?,?,?,?,?)");
        v.bind_int(vtype.at(base)).bind_text(std::to_string(n)).bind_int(date);
        v.bind_int(dice.roll(25) == 0 ? 1 : 0).bind_int(dice.roll(25) == 0 ? 1 : 0);
        v.run();
        const std::int64_t voucher = sqlite3_last_insert_rowid(b.db.handle());
        for (int seq = 0, lines = 1 + dice.roll(3); seq < lines; ++seq) {
            const std::int64_t item = items[static_cast<std::size_t>(dice.roll(static_cast<int>(items.size())))];
            const int q = dice.roll(12);
            const double qty = q == 0 ? 0 : q == 1 ? 2.5 : q == 2 ? 1.0 / 3 : q * 3;
            std::int64_t amount = static_cast<std::int64_t>(qty * (900 + dice.roll(400)));
            if (dice.roll(15) == 0) amount = 0;
            db::Statement l(b.db,
                            "INSERT INTO inv(voucher,seq,item,godown,batch,qty,rate,amount,role,tracking_no) "
                            "VALUES(?,?,?,?,?,?,0,?,?,?)");
            l.bind_int(voucher).bind_int(seq).bind_int(item);
            l.bind_int(godowns[static_cast<std::size_t>(dice.roll(4))]).bind_text(batches[dice.roll(4)]);
            l.bind_double(qty).bind_int(amount).bind_int(dice.roll(3));
            l.bind_text(dice.roll(6) == 0 ? "DN" + std::to_string(n) : "");
            l.run();
        }
    }
    exec_sql(b.db, "COMMIT");
    b.load_masters();
    return c;
}

// A quantity to its last bit.
inline std::string qty_bits(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", d);
    return b;
}

// Every figure of an item's stock value, quantities to their last bit.
inline std::string stock_value_text(const StockValue& v) {
    std::string out = qty_bits(v.opening_qty) + " " + std::to_string(v.opening_value) + " " + qty_bits(v.inward_qty) +
                      " " + std::to_string(v.inward_value) + " " + qty_bits(v.outward_qty) + " " +
                      std::to_string(v.outward_value) + " " + qty_bits(v.closing_qty) + " " +
                      std::to_string(v.closing_value);
    for (const auto& [place, qty] : v.by_place)
        out += " [" + std::to_string(place.first) + "/" + place.second + " " + qty_bits(qty) + "]";
    return out;
}

// The first voucher type of the base.
inline std::int64_t vtype_of_base(Books& b, const char* base) {
    db::Statement st(b.db, "SELECT MIN(id) FROM vtypes WHERE base=?");
    st.bind_text(base);
    st.step();
    return sqlite3_column_int64(st, 0);
}

// A voucher of `base` on `date` with one line of `item` in `godown`.
inline void add_item_line(Books& b, const char* base, int date, std::int64_t item, std::int64_t godown, double qty,
                          std::int64_t amount) {
    db::Statement v(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,'E',?)");
    v.bind_int(vtype_of_base(b, base)).bind_int(date);
    v.run();
    db::Statement l(b.db, "INSERT INTO inv(voucher,seq,item,godown,qty,amount) VALUES(?,0,?,?,?,?)");
    l.bind_int(sqlite3_last_insert_rowid(b.db.handle())).bind_int(item).bind_int(godown);
    l.bind_double(qty).bind_int(amount);
    l.run();
}

// A random voucher holding counted item lines (in `godown`; 0: any) dated up
// to `last`.
inline std::int64_t voucher_with_lines(Books& b, Dice& dice, int last, std::int64_t godown = 0) {
    db::Statement st(b.db,
                     "SELECT v.id FROM vouchers v WHERE v.date<=? AND v.cancelled=0 AND v.optional=0 AND EXISTS "
                     "(SELECT 1 FROM inv WHERE voucher=v.id AND qty<>0 AND (?=0 OR godown=?)) ORDER BY v.id");
    st.bind_int(last).bind_int(godown).bind_int(godown);
    std::vector<std::int64_t> ids;
    while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
    return ids.at(static_cast<std::size_t>(dice.roll(static_cast<int>(ids.size()))));
}

// Runs a statement of one parameter, the id.
inline void run_with_id(Books& b, const std::string& sql, std::int64_t id) {
    db::Statement st(b.db, sql);
    st.bind_int(id);
    st.run();
}

}  // namespace vt
