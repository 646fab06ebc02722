// The company file after transfers of money and goods between places, and
// the delete of some of them, read by the sqlite3 program: every voucher
// balances, the Inter-Branch Account nets to nil, every "mbx." row belongs
// to a stored voucher and is named back by each voucher it names, no godown
// holds less than nothing, and the foreign keys hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/dims/dplaces_fixture.h"
#include "tests/support/run_command.h"

namespace dplaces_test {
namespace {

class DplacesOutside : public PlacesCompany {
public:
    // One line of the sqlite3 program's answer to the query on the file.
    std::string sqlite(const std::string& sql) {
        const testsupport::CommandRun r =
            testsupport::run_command("sqlite3 -batch -noheader '" + path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        std::string out = r.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
};

TEST_F(DplacesOutside, TransfersLeaveTheFileWhole) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "no sqlite3 program";
    const std::int64_t bolt = item("Bolt");
    const std::int64_t nut = item("Nut", "Avg. Cost", false, 3);
    const std::int64_t north_store = godown("North Store", north);
    const std::int64_t south_store = godown("South Store", south);
    const std::int64_t dam_site = godown("Dam Site", north, dam);
    opening_stock(bolt, 30, 33000, north_store);
    opening_stock(nut, 100, 0, north_store);
    auto goods = [&](std::int64_t from, std::int64_t to, std::int64_t it, double qty, double rate) {
        dims::GoodsMove m;
        m.date = 20260510;
        m.from_godown = from;
        m.to_godown = to;
        m.lines.push_back({it, qty, "", rate});
        return dims::goods_transfer(b, m);
    };
    dims::money_transfer(b, money(0, 0, cash, north, 0, bank, 1234567));
    const dims::TransferResult back = dims::money_transfer(b, money(north, 0, bank, 0, kiosk, cash, 4321));
    goods(north_store, south_store, bolt, 7, 0);
    goods(north_store, dam_site, nut, 40, 0);
    const dims::TransferResult gone = goods(south_store, north_store, bolt, 2, 15.25);
    goods(north_store, south_store, nut, 60, 1.1);
    // Deleted by two paths: one voucher of each transfer.
    b.delete_voucher(back.received);
    b.delete_voucher(gone.stock_journal);
    // A plain voucher then takes the newest freed id.
    save(voucher("Payment", 20260511, {{expense, 500}, {cash, -500}}));
    b.db.close();

    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)"), "0");
    EXPECT_EQ(sqlite("SELECT COALESCE(SUM(e.amount),0) FROM entries e JOIN ledgers l ON l.id=e.ledger "
                     "WHERE l.name='Inter-Branch Account'"),
              "0");
    // Four transfers left whole: 2 + 3 + 3 + 3 rows.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM meta WHERE k LIKE 'mbx.%'"), "11");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM meta WHERE k LIKE 'mbx.%' AND CAST(substr(k,5) AS INTEGER) NOT IN "
                     "(SELECT id FROM vouchers)"),
              "0");
    EXPECT_EQ(sqlite("WITH RECURSIVE parts(src, rest, id) AS (SELECT CAST(substr(k,5) AS INTEGER), v || '|', NULL "
                     "FROM meta WHERE k LIKE 'mbx.%' UNION ALL SELECT src, substr(rest, instr(rest,'|')+1), "
                     "CAST(substr(rest,1,instr(rest,'|')-1) AS INTEGER) FROM parts WHERE rest<>'') "
                     "SELECT COUNT(*) FROM parts p WHERE p.id IS NOT NULL AND (p.id NOT IN (SELECT id FROM vouchers) "
                     "OR NOT EXISTS (SELECT 1 FROM meta WHERE k='mbx.' || p.id AND ('|' || v || '|') LIKE "
                     "'%|' || p.src || '|%'))"),
              "0");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM (SELECT g, it, SUM(q) AS s FROM (SELECT godown AS g, item AS it, qty AS q "
                     "FROM item_openings UNION ALL SELECT godown, item, CASE role WHEN 1 THEN -qty ELSE qty END FROM "
                     "inv) GROUP BY g, it HAVING s < -0.000001)"),
              "0");
    EXPECT_EQ(sqlite("SELECT SUM(qty) FROM inv WHERE role=2 AND godown=" + std::to_string(south_store)), "67.0");
    EXPECT_EQ(sqlite("PRAGMA foreign_key_check"), "");
    EXPECT_EQ(sqlite("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace dplaces_test
