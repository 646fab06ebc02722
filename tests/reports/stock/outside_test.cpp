// The inventory reports of a company with many movements checked against
// the sqlite3 command-line tool reading the same books.db on its own: the
// quantities per godown and batch of the godown summary, the inward, outward
// and closing quantities of the stock summary, and the quantities and values
// sold of the item-wise gross profit.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "foundation/util.h"
#include "reports/report.h"
#include "reports/screen.h"
#include "reports/stock_reports.h"
#include "tests/reports/stock/stock_company.h"
#include "tests/support/test_support.h"
#include "tests/support/run_command.h"

using namespace reports;

namespace {

// Keeps only the command's output, so a command that fails shows up as a difference in the
// compared text.
std::string run_tool(const std::string& cmd) { return testsupport::run_command(cmd).output; }

// The stock direction of each base, as the books' users know it.
const char* kSigned =
    "SELECT inv.item AS item, inv.godown AS godown, COALESCE(inv.batch,'') AS batch, v.date AS date, "
    "CASE t.base WHEN 'Sales' THEN -inv.qty WHEN 'Debit Note' THEN -inv.qty ELSE inv.qty END AS q "
    "FROM inv JOIN vouchers v ON v.id=inv.voucher JOIN vtypes t ON t.id=v.vtype "
    "WHERE v.optional=0 AND v.cancelled=0";

// Fills a company with generated movements and lets two readers work on the same file: the reports
// through Books, and sqlite3 in a process of its own. Expected quantities and values come from the
// queries, so none depends on particular numbers being drawn.
class Outside : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books books;
    std::unique_ptr<st::Company> co;
    std::string path;

    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "10001");
        path = (dir.path() / "10001" / "books.db").string();
        co = std::make_unique<st::Company>(books, path);
        const std::int64_t nos = co->unit("Nos");
        std::vector<std::int64_t> godowns = {co->godown("North"), co->godown("South"), co->godown("East")};
        std::vector<std::int64_t> items;
        const char* methods[] = {"FIFO", "Avg. Cost", "Last Purchase Cost", "Std. Cost"};
        // The four methods take turns, two items each. Single-digit names keep name order equal to
        // creation order, which matters because one query below sorts by name and another by id.
        for (int i = 0; i < 8; ++i) items.push_back(co->item("Item " + std::to_string(i), 0, nos, methods[i % 4], 50));
        const char* batches[] = {"", "A1", "B7"};
        // A fixed seed, so a failure can be repeated. The unsigned arithmetic wraps by definition,
        // and the shift drops the low bits, which repeat soonest in this kind of generator. The
        // result runs from 0 to n - 1.
        std::uint32_t seed = 99;
        auto rnd = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
        };
        // Every item gets an opening, 20 pieces at 50.00, which the closing query of the stock
        // summary relies on.
        for (std::int64_t it : items) co->opening(it, 20, 100000, godowns[static_cast<std::size_t>(rnd(3))], "A1");
        const char* types[] = {"Purchase", "Sales", "Sales", "Credit Note", "Debit Note"};
        for (int k = 0; k < 240; ++k) {
            // Whole-number division gives steps of one and two days in turn: 0, 1, 3, 4. The last,
            // k = 239, falls 358 days on, on 25 March 2027, so all vouchers stay within the year.
            const int date = add_days(20260401, k * 3 / 2);
            const std::int64_t it = items[static_cast<std::size_t>(rnd(8))];
            // 1 to 9 pieces, with a half added about one time in four.
            const double qty = 1 + rnd(9) + (rnd(4) == 0 ? 0.5 : 0.0);
            // Priced at 40.00 to 69.99 a piece; the cast drops a half paisa, so 1.5 x 4001 gives
            // 6001.
            const std::int64_t amount = static_cast<std::int64_t>(qty * (4000 + rnd(3000)));
            const std::int64_t id = co->invoice(types[rnd(5)], date, it, qty, amount,
                                                godowns[static_cast<std::size_t>(rnd(3))], batches[rnd(3)]);
            // Cancels k = 5, 42, 79 and so on; the next line marks 7, 48, 89 and so on as
            // optional. The two series never meet below 240, so each flag is tested on its own.
            if (k % 37 == 5) books.cancel_voucher(id);
            if (k % 41 == 7) exec_sql(books.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id));
        }
        forget_figures();
    }

    // The query stands in double quotes for the shell and the path in single quotes. Queries must
    // therefore avoid double quotes, dollar signs and backticks, and the path must hold no single
    // quote.
    std::string sqlite(const std::string& sql) { return run_tool("sqlite3 -readonly -separator '|' '" + path + "' \"" + sql + "\""); }

    RTable run(const std::string& key, int from, int to, bool c_trans = false) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.c_trans = c_trans;
        forget_figures();
        return run_report(books, q);
    }
};

TEST_F(Outside, GodownQuantitiesAgreeWithSqlite3) {
    // Looks for the dot of a version number, so that a missing tool is reported here and not as a
    // puzzling difference in figures.
    ASSERT_NE(run_tool("sqlite3 -version").find('.'), std::string::npos);
    for (int to : {20260930, 20270331}) {
        SCOPED_TRACE(to);
        // Openings carry no date and count in full at either date. Batches that net to zero are
        // dropped, so the report must leave them out too.
        const std::string want = sqlite(
            "SELECT g.name, i.name, m.batch, printf('%.3f', SUM(m.q)) FROM (SELECT item, godown, "
            "COALESCE(batch,'') AS batch, qty AS q FROM item_openings UNION ALL SELECT item, godown, batch, q FROM (" +
            std::string(kSigned) + " AND v.date<=" + std::to_string(to) +
            ")) m JOIN godowns g ON g.id=m.godown JOIN items i ON i.id=m.item GROUP BY g.name, i.name, m.batch "
            "HAVING ABS(SUM(m.q))>1e-9 ORDER BY g.name, i.name, m.batch");
        std::string got, godown;
        const RTable t = run("godown", 20260401, to);
        for (const RRow& r : t.sections[0].rows) {
            // Bold rows head a godown; its name is kept for the item rows that follow.
            if (r.bold) {
                godown = r.cells[0];
                continue;
            }
            // Negative stock is shown with "(-)" in front, so "(-)2.5" is read as -2.5 and printed
            // as -2.500, the form the query gives.
            const double q = r.cells[2].rfind("(-)", 0) == 0 ? -parse_double(r.cells[2].substr(3))
                                                              : parse_double(r.cells[2]);
            char qty[64];
            std::snprintf(qty, sizeof qty, "%.3f", q);
            got += godown + "|" + trim(r.cells[0]) + "|" + r.cells[1] + "|" + qty + "\n";
        }
        EXPECT_EQ(got, want);
        // Two empty texts would be equal as well; this makes sure that something was compared.
        EXPECT_GT(got.size(), 100u);
    }
}

TEST_F(Outside, SummaryQuantitiesAgreeWithSqlite3) {
    // Starting in July leaves movements before the period: they must count in the closing quantity
    // but not in the inward or outward ones.
    const int from = 20260701, to = 20270331;
    const std::string in_period =
        std::string(kSigned) + " AND v.date BETWEEN " + std::to_string(from) + " AND " + std::to_string(to);
    // Inward and outward are split by sign, so a credit note counts as inward and a debit note as
    // outward. Items without movements give 0 through COALESCE.
    const std::string want = sqlite(
        "SELECT i.name, printf('%.3f', COALESCE((SELECT SUM(q) FROM (" + in_period + ") m WHERE m.item=i.id AND "
        "m.q>0),0)), printf('%.3f', COALESCE((SELECT -SUM(q) FROM (" + in_period + ") m WHERE m.item=i.id AND "
        "m.q<0),0)), printf('%.3f', (SELECT SUM(qty) FROM item_openings o WHERE o.item=i.id) + COALESCE((SELECT "
        "SUM(q) FROM (" + std::string(kSigned) + " AND v.date<=" + std::to_string(to) + ") m WHERE m.item=i.id),0)) "
        "FROM items i ORDER BY i.name");
    // Cuts the cell at the first space to drop the unit, then turns "(-)3.5" into "-3.500" to
    // match the query's printf.
    auto number = [](const std::string& cell) {
        const std::string t = cell.substr(0, cell.find(' '));
        const double v = t.rfind("(-)", 0) == 0 ? -parse_double(t.substr(3)) : parse_double(t);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return std::string(buf);
    };
    std::string got;
    const RTable t = run("stock", from, to, true);
    for (const RRow& r : t.sections[0].rows)
        got += r.cells[0] + "|" + number(r.cells[3]) + "|" + number(r.cells[5]) + "|" + number(r.cells[7]) + "\n";
    EXPECT_EQ(got, want);
}

TEST_F(Outside, GrossProfitSalesAgreeWithSqlite3) {
    // Credit notes are taken off sales in both quantity and value; purchases and debit notes stay
    // out. An item with neither sale nor credit note has no row here, so the report must not list
    // it.
    const std::string want = sqlite(
        "SELECT i.name, printf('%.3f', SUM(CASE t.base WHEN 'Sales' THEN inv.qty ELSE -inv.qty END)), "
        "SUM(CASE t.base WHEN 'Sales' THEN inv.amount ELSE -inv.amount END) FROM inv JOIN vouchers v ON "
        "v.id=inv.voucher JOIN vtypes t ON t.id=v.vtype JOIN items i ON i.id=inv.item WHERE t.base IN "
        "('Sales','Credit Note') AND v.optional=0 AND v.cancelled=0 AND v.date BETWEEN 20260401 AND 20270331 "
        "GROUP BY i.id ORDER BY i.id");
    std::string got;
    std::int64_t total = 0;
    const RTable t = run("profit", 20260401, 20270331);
    for (const RRow& r : t.sections[0].rows) {
        const std::string q = r.cells[1].substr(0, r.cells[1].find(' '));
        char qty[64];
        std::snprintf(qty, sizeof qty, "%.3f", q.rfind("(-)", 0) == 0 ? -parse_double(q.substr(3)) : parse_double(q));
        const std::int64_t sales = parse_amount_text(r.cells[2]);
        total += sales;
        got += r.cells[0] + "|" + qty + "|" + std::to_string(sales) + "\n";
    }
    EXPECT_EQ(got, want);
    // Added up from the amounts shown in the rows, so the total must agree with its own column.
    EXPECT_EQ(t.sections[0].total.cells[2], format_paise(total, true));
}

}  // namespace
