// The planner's stock read in one pass over the books against the item by
// item ledger (Books::stock_moves, applied up to the period by advance_stock):
// the same quantities, batches and inward figures at the period's start, the
// same movements within it, and the same plans for every basis.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "autoentry/sales_plan.h"
#include "autoentry/settings.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "tests/autoentry/ae_fixture.h"

namespace {

using autoentry::SalesPlanner;
using autoentry::SalesRequest;
using autoentry::StockState;
using StockMap = std::map<std::int64_t, StockState>;

// Exact text of a double, so that a difference in the last bit shows.
std::string bits(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", x);
    return buf;
}

class AeStockLoad : public aetest::Shop {
protected:
    std::int64_t main = 0, back = 0, branch_store = 0;
    std::int64_t paint = 0, cloth = 0;
    std::int64_t number = 0;

    void SetUp() override {
        Shop::SetUp();
        main = b.godowns.front().id;
        back = godown("Back Room", 0);
        branch_store = godown("Jaipur Store", 3);
        paint = item("Paint", 18, "3208", 300, true);
        cloth = item("Cloth", 5, "5208", 90);

        // Openings in three godowns, one of a branch; batches of the paint.
        opening(widget, main, "", 10, 100000);
        opening(widget, back, "", 5.5, 55055);
        opening(paint, main, "B1", 4, 120033);
        opening(paint, branch_store, "B2", 7, 210007);
        opening(cloth, main, "", 3.3, 29701);
        opening(gizmo, main, "", -2, 0);

        // Vouchers saved out of date order, lines before, in and after May 2026.
        const auto purchase = "Purchase", sales = "Sales";
        voucher(purchase, 20260420, {{widget, main, "", 20, 210013}, {cloth, back, "", 0.7, 6301}});
        voucher(purchase, 20260405, {{widget, back, "", 12.25, 133307}, {paint, main, "B1", 6, 180019}});
        voucher(purchase, 20260405, {{gadget, main, "", 9, 225001}, {paint, branch_store, "B2", 3, 90001}});
        voucher(sales, 20260410, {{widget, back, "", 3, 45000}, {paint, main, "B1", 2.5, 90000}});
        voucher(sales, 20260412, {{gadget, main, "", 1, 30000}, {cloth, main, "", 1.1, 15000}});
        voucher("Credit Note", 20260414, {{widget, back, "", 1, 15000}, {paint, main, "", 1, 36000}});
        voucher("Debit Note", 20260415, {{gadget, main, "", 2, 50000}});
        voucher(purchase, 20260416, {{cloth, main, "", 0.1, 901}, {cloth, main, "", 0.2, 1802}, {cloth, back, "", 0.3, 2703}});
        // Counts: the paint's B1 in the main godown, the cloth everywhere.
        voucher("Physical Stock", 20260425, {{paint, main, "B1", 5, 0}, {cloth, back, "", 0.9, 0}});
        voucher("Physical Stock", 20260512, {{cloth, main, "", 2.2, 0}, {widget, back, "", 14, 0}});
        // Neither an optional nor a cancelled voucher moves stock; an order neither.
        voucher(purchase, 20260418, {{widget, main, "", 500, 5000000}}, 1, 0);
        voucher(sales, 20260418, {{widget, main, "", 7, 70000}}, 0, 1);
        voucher(purchase, 20260510, {{gadget, main, "", 50, 1250000}}, 1, 0);
        voucher("Sales Order", 20260411, {{gadget, main, "", 40, 0}});
        // A sale that follows a delivery note, and the note.
        voucher("Delivery Note", 20260419, {{gadget, main, "", 1, 0}});
        voucher(sales, 20260419, {{gadget, main, "", 1, 25000}}, 0, 0, "DN-1");
        // A stock journal turning widgets into paint.
        voucher("Stock Journal", 20260421, {{widget, main, "", 2, 20000, 1}, {paint, main, "B3", 1, 20000, 2}});
        // In the period and after it.
        voucher(purchase, 20260503, {{widget, main, "", 30, 315031}, {gizmo, main, "", 100, 400013}});
        voucher(sales, 20260507, {{widget, back, "", 4.5, 67500}, {paint, branch_store, "B2", 1, 40000}});
        voucher(purchase, 20260503, {{paint, main, "B4", 2, 60002}});
        voucher(purchase, 20260520, {{cloth, main, "", 10.01, 90099}});
        voucher(purchase, 20260605, {{widget, main, "", 99, 999999}, {gadget, main, "", 5, 125000}});
        voucher("Physical Stock", 20260610, {{paint, main, "B1", 50, 0}});
    }

    std::int64_t godown(const std::string& name, std::int64_t branch) {
        db::Statement st(b.db, "INSERT INTO godowns(name,branch,tender) VALUES(?,?,0)");
        st.bind_text(name).bind_int(branch);
        st.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    void opening(std::int64_t item_id, std::int64_t godown_id, const std::string& batch, double qty,
                 std::int64_t amount) {
        db::Statement st(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,0,?)");
        st.bind_int(item_id).bind_int(godown_id).bind_text(batch).bind_double(qty).bind_int(amount);
        st.run();
    }

    struct Line {
        std::int64_t item, godown;
        std::string batch;
        double qty;
        std::int64_t amount;
        int role = 0;
    };

    // A voucher of the type with its item lines, written as stored rows.
    void voucher(const std::string& type, int date, const std::vector<Line>& lines, int optional = 0,
                 int cancelled = 0, const std::string& tracking = "") {
        db::Statement vs(b.db, "INSERT INTO vouchers(vtype,number,date,party,optional,cancelled) VALUES(?,?,?,?,?,?)");
        vs.bind_int(b.vtype_by_name(type)->id).bind_text(std::to_string(++number)).bind_int(date);
        vs.bind_int(supplier).bind_int(optional).bind_int(cancelled);
        vs.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        int seq = 0;
        for (const Line& l : lines) {
            db::Statement is(b.db,
                             "INSERT INTO inv(voucher,seq,item,godown,batch,qty,rate,amount,role,tracking_no) "
                             "VALUES(?,?,?,?,?,?,0,?,?,?)");
            is.bind_int(id).bind_int(seq++).bind_int(l.item).bind_int(l.godown).bind_text(l.batch);
            is.bind_double(l.qty).bind_int(l.amount).bind_int(l.role).bind_text(tracking);
            is.run();
        }
    }

    // The stock as the planner read it item by item: every movement up to
    // the period's end from Books::stock_moves, by date, none applied yet.
    StockMap item_by_item(const SalesRequest& r) {
        StockMap out;
        for (const StockItem& item : b.items) {
            StockState s;
            s.moves = b.stock_moves(item.id, r.to);
            std::stable_sort(s.moves.begin(), s.moves.end(),
                             [](const StockMove& x, const StockMove& y) { return x.date < y.date; });
            s.profit_pct = r.profit_pct;
            s.rate = item.std_rate;
            s.keeps_batches = item.batches;
            const autoentry::ItemLimits limits = autoentry::read_item_limits(b, item.id);
            s.min_qty = limits.min_qty;
            s.max_qty = limits.max_qty;
            s.decimals = limits.decimals;
            out.emplace(item.id, std::move(s));
        }
        return out;
    }

    // The figures of a state and its movements still to apply, every double
    // to the bit.
    static std::string state_text(const StockState& s) {
        std::string out = "qty " + bits(s.qty) + " opening " + bits(s.opening) + " bought " + bits(s.bought) +
                          " inward " + bits(s.inward_value) + " batches";
        for (const auto& [name, q] : s.batches) out += " [" + name + "] " + bits(q);
        out += "\n";
        for (std::size_t i = s.next; i < s.moves.size(); ++i) {
            const StockMove& m = s.moves[i];
            out += "  " + std::to_string(m.date) + " v" + std::to_string(m.voucher) + " " + m.type_name + "/" +
                   m.base + " #" + m.number + " p" + std::to_string(m.party) + " g" + std::to_string(m.godown) +
                   " [" + m.batch + "] " + bits(m.qty) + " " + std::to_string(m.amount) + (m.physical ? " count " : " ") +
                   bits(m.line_qty) + "\n";
        }
        return out;
    }

    static std::string plan_text(const SalesPlanner& p) {
        std::string out = p.messages + "pct " + bits(p.profit_pct) + "\n";
        for (const PlannedSale& s : p.planned) {
            out += std::to_string(s.voucher.date) + " p" + std::to_string(s.voucher.party) + " taxable " +
                   std::to_string(s.taxable) + " tax " + std::to_string(s.tax) + " total " + std::to_string(s.total) +
                   " cost " + std::to_string(s.cost) + " r" + std::to_string(s.receipt) + ":";
            for (const Entry& e : s.voucher.entries) {
                out += " {" + std::to_string(e.ledger) + " " + std::to_string(e.amount);
                for (const InvLine& l : e.inv)
                    out += " i" + std::to_string(l.item) + " g" + std::to_string(l.godown) + " [" + l.batch + "] " +
                           bits(l.qty) + " " + bits(l.rate) + " " + std::to_string(l.amount);
                out += "}";
            }
            out += "\n";
        }
        return out;
    }
};

// The state of every item at the start of several periods, and the
// movements left within each, for the whole company and for places that
// leave godowns out.
TEST_F(AeStockLoad, OnePassGivesTheItemByItemStateAtThePeriodStart) {
    struct Case {
        const char* name;
        int from, to;
        std::int64_t branch;
    };
    const Case cases[] = {
        {"May, whole company", 20260501, 20260531, 0},
        {"from the books' first day", 20260401, 20260430, 0},
        {"mid-April to mid-May", 20260416, 20260515, 0},
        {"after every line", 20260701, 20260731, 0},
        {"May, head office only", 20260501, 20260531, -1},
        {"May, the branch", 20260501, 20260531, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_branch = c.branch;
        SalesRequest r = request();
        r.from = c.from;
        r.to = c.to;
        StockMap old = item_by_item(r);
        for (auto& [id, s] : old) autoentry::advance_stock(s, add_days(c.from, -1));
        StockMap now;
        for (const StockItem& item : b.items) now[item.id];
        autoentry::read_stock_moves(b, c.from, c.to, now);
        ASSERT_EQ(now.size(), old.size());
        for (const auto& [id, s] : old) {
            SCOPED_TRACE(b.item_by_id(id)->name);
            EXPECT_EQ(now.at(id).next, 0u);
            EXPECT_EQ(state_text(now.at(id)), state_text(s));
        }
    }
    b.working_branch = 0;

    // The fixture reaches what it means to: a count settled, fractions summed,
    // a batch's balance and the branch's godown left out of the head office.
    b.working_branch = -1;
    StockMap may;
    for (const StockItem& item : b.items) may[item.id];
    autoentry::read_stock_moves(b, 20260501, 20260531, may);
    const StockState& p = may.at(paint);
    EXPECT_DOUBLE_EQ(p.batches.at("B1"), 5);  // counted 5
    EXPECT_EQ(p.batches.count("B2"), 0u);
    EXPECT_DOUBLE_EQ(p.qty, 5 + 1 + 1);       // the count, the return and the journal's B3
    EXPECT_EQ(may.at(paint).moves.size(), 1u);  // B4 bought in May
    EXPECT_NEAR(may.at(cloth).qty, 0.9 + 3.3 - 1.1 + 0.1 + 0.2, 1e-9);
    EXPECT_EQ(may.at(cloth).moves.size(), 2u);  // the May count and purchase
}

// The plans of every basis, a few seeds and both stock rules are those of
// a planner given the item-by-item stock.
TEST_F(AeStockLoad, PlansAreThoseOfTheItemByItemStock) {
    receive(bank, ravi, 1180000, 20260505);
    receive(bank, delhi, 590000, 20260508);
    receive(cash, ravi, 354000, 20260521);
    struct Case {
        const char* name;
        const char* basis;
        std::uint32_t seed;
        bool negative;
        std::int64_t profit_amount;
    };
    const Case cases[] = {
        {"total", "total", 3, false, 0},
        {"total, negative stock", "total", 7, true, 0},
        {"total with a profit amount", "total", 11, false, 300000},
        {"avg", "avg", 5, false, 0},
        {"avg, negative stock", "avg", 9, true, 0},
        {"items", "items", 4, false, 0},
        {"items, negative stock", "items", 8, true, 0},
        {"receipts", "receipts", 6, false, 0},
        {"receipts with a profit amount", "receipts", 2, true, 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalesRequest r = request();
        r.from = 20260501;
        r.to = 20260531;
        r.basis = c.basis;
        r.seed = c.seed;
        r.allow_negative = c.negative;
        r.profit_pct = 15;
        r.profit_amount = c.profit_amount;
        r.total = 3000000;
        r.count = 12;
        r.avg = 80000;
        r.pdmin = 1;
        r.pdmax = 2;
        r.rledger = bank;
        r.items = {{widget, "", 0, 20, 300000, false}, {0, "3208", 0, 3, 120000, true}, {cloth, "", 0, 2.5, 30000, false}};
        auto now = std::make_unique<SalesPlanner>(b, r);
        while (now->step(7)) {
        }
        const StockMap old_stock = item_by_item(r);
        auto old = std::make_unique<SalesPlanner>(b, r, true, &old_stock);
        while (old->step(7)) {
        }
        EXPECT_FALSE(now->planned.empty());
        EXPECT_EQ(plan_text(*now), plan_text(*old));
    }
}

}  // namespace
