// The stored party amounts of whole months against the plain sum over the
// vouchers and entries, for every place, after each write of a table of them
// (the books' own saves and direct writes to single columns, as an import or
// a sync may make): a month a write touched is dropped and stored again, never
// read stale.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "books/party_month.h"
#include "foundation/util.h"
#include "tests/books/voucher_fixture.h"

namespace {

class PartyMonth : public vt::Company {
protected:
    std::int64_t branch = 0, note_type = 0;

    void SetUp() override {
        vt::Company::SetUp();
        b.working_date = 20270331;
        branch = dim("Branch", "North");
        note_type = type_id("Credit Note");
    }

    // Sales and credit notes of the month for the working place, summed
    // plainly: the absolute amounts on each voucher's own party.
    std::pair<__int128, __int128> plain(int ym) {
        db::Statement st(b.db, "SELECT t.base='Sales', SUM(ABS(e.amount)) FROM vouchers v JOIN vtypes t ON "
                               "t.id=v.vtype JOIN entries e ON e.voucher=v.id AND e.ledger=v.party WHERE v.date "
                               "BETWEEN ? AND ? AND t.base IN ('Sales','Credit Note') AND " +
                                   b.posting_filter("v") + " GROUP BY 1");
        st.bind_int(ym * 100 + 1).bind_int(ym * 100 + 31);
        std::pair<__int128, __int128> out;
        while (st.step()) (sqlite3_column_int(st, 0) ? out.first : out.second) += sqlite3_column_int64(st, 1);
        return out;
    }

    void expect_months(const std::string& when) {
        SCOPED_TRACE(when);
        for (const std::int64_t place : {std::int64_t{0}, branch, std::int64_t{-1}}) {
            b.working_branch = place;
            for (const int ym : {202610, 202611, 202612}) {
                SCOPED_TRACE(std::to_string(ym) + " place " + std::to_string(place));
                __int128 sales = 0, notes = 0;
                ASSERT_TRUE(party_month_sums(b, ym, "Sales", "Credit Note", sales, notes));
                const auto want = plain(ym);
                EXPECT_TRUE(sales == want.first) << static_cast<long long>(sales) << " against "
                                                 << static_cast<long long>(want.first);
                EXPECT_TRUE(notes == want.second) << static_cast<long long>(notes) << " against "
                                                  << static_cast<long long>(want.second);
            }
        }
        b.working_branch = 0;
    }
};

TEST_F(PartyMonth, EveryWriteThatMovesAMonthsSumsDropsIt) {
    std::vector<std::int64_t> ids;
    for (int k = 0; k < 6; ++k) {
        Voucher v = voucher("Sales", 20261003 + 100 * (k % 3) + k, {{debtor, 10000 + 1000 * k}, {sales, -10000 - 1000 * k}},
                            debtor);
        if (k == 4) v.branch = branch;
        ids.push_back(save(v));
    }
    ids.push_back(save(voucher("Credit Note", 20261120, {{debtor, -4500}, {sales, 4500}}, debtor)));
    const std::int64_t receipt = save(voucher("Receipt", 20261121, {{cash, 7000}, {debtor, -7000}}, debtor));
    const auto sql = [&](const std::string& s) { return [this, s] { exec_sql(b.db, s); }; };
    const std::string first = std::to_string(ids[0]), second = std::to_string(ids[1]), third = std::to_string(ids[2]);
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"as saved", [] {}},
        {"a sale saved", [&] { save(voucher("Sales", 20261125, {{debtor, 800}, {sales, -800}}, debtor)); }},
        {"an entry's amount changed", sql("UPDATE entries SET amount=amount+50 WHERE voucher=" + first +
                                          " AND amount>0")},
        {"an entry moved to another ledger",
         sql("UPDATE entries SET ledger=" + std::to_string(creditor) + " WHERE voucher=" + second + " AND amount>0")},
        {"an entry moved to another voucher",
         sql("UPDATE entries SET voucher=" + third + " WHERE voucher=" + std::to_string(receipt) + " AND amount<0")},
        {"an entry inserted", sql("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + third + ",9," +
                                  std::to_string(debtor) + ",300)")},
        {"an entry deleted", sql("DELETE FROM entries WHERE voucher=" + third + " AND seq=9")},
        {"a voucher moved to the next month", sql("UPDATE vouchers SET date=20261205 WHERE id=" + first)},
        {"a sale turned into a credit note",
         sql("UPDATE vouchers SET vtype=" + std::to_string(note_type) + " WHERE id=" + std::to_string(ids[3]))},
        {"a voucher's party changed", sql("UPDATE vouchers SET party=" + std::to_string(sales) + " WHERE id=" +
                                          std::to_string(ids[5]))},
        {"a voucher made optional", sql("UPDATE vouchers SET optional=1 WHERE id=" + second)},
        {"a voucher cancelled", [&] { b.cancel_voucher(ids[6]); }},
        {"a voucher no longer posting", sql("UPDATE vouchers SET posting=0 WHERE id=" + third)},
        {"a voucher moved to the branch", sql("UPDATE vouchers SET branch=" + std::to_string(branch) + " WHERE id=" +
                                              std::to_string(ids[5]))},
        {"a voucher made post-dated", sql("UPDATE vouchers SET postdated=1 WHERE id=" + std::to_string(ids[4]))},
        {"a voucher deleted", [&] { b.delete_voucher(ids[4]); }},
        {"a voucher inserted with its entries by plain SQL",
         sql("INSERT INTO vouchers(vtype,number,date,party) VALUES(" + std::to_string(type_id("Sales")) +
             ",'X1',20261215," + std::to_string(debtor) + "); INSERT INTO entries(voucher,seq,ledger,amount) "
             "VALUES(last_insert_rowid(),0," + std::to_string(debtor) + ",-999)")},
    };
    for (const Change& c : changes) {
        c.make();
        expect_months(c.name);
    }
    // The months were read from the store.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM party_month_sums WHERE vtype=0"), 3);
}

TEST_F(PartyMonth, AMonthAfterTheWorkingDateOrAStoreTurnedOffIsNotRead) {
    save(voucher("Sales", 20261010, {{debtor, 5000}, {sales, -5000}}, debtor));
    __int128 sales_sum = 0, notes = 0;
    b.working_date = 20261030;
    EXPECT_FALSE(party_month_sums(b, 202610, "Sales", "Credit Note", sales_sum, notes));
    b.working_date = 20261031;
    EXPECT_TRUE(party_month_sums(b, 202610, "Sales", "Credit Note", sales_sum, notes));
    EXPECT_TRUE(sales_sum == 5000);
    party_month_store_on() = false;
    EXPECT_FALSE(party_month_sums(b, 202610, "Sales", "Credit Note", sales_sum, notes));
    party_month_store_on() = true;
    EXPECT_FALSE(party_month_sums(b, 202613, "Sales", "Credit Note", sales_sum, notes));
}

// A stored month holds, row for row, what one grouped statement over the
// month's vouchers joined to their party's entries gives: with the month's
// voucher ids in runs far apart, vouchers of other months among them, a
// voucher with no party, one with two entries on its party, places left
// empty, and amounts whose sizes need both halves of the sum.
TEST_F(PartyMonth, AStoredMonthIsWhatOneGroupedStatementGives) {
    const std::int64_t tender = dim("Tender", "Counter"), sale = type_id("Sales"), receipt = type_id("Receipt");
    struct Row {
        std::int64_t id;
        int date;
        std::int64_t type;
        const char* party;   // SQL: a ledger id or NULL
        const char* branch;  // SQL
        std::int64_t tender;
        std::vector<std::pair<std::int64_t, std::int64_t>> entries;  // ledger, amount
        int optional = 0, cancelled = 0, posting = 1;
    };
    const std::string d = std::to_string(debtor), br = std::to_string(branch);
    const std::int64_t big = std::int64_t{1} << 61;
    const Row rows[] = {
        {5001, 20261101, sale, d.c_str(), "0", 0, {{debtor, 12000}, {sales, -12000}}},
        {5002, 20261030, sale, d.c_str(), "0", 0, {{debtor, 99999}, {sales, -99999}}},  // another month
        {5003, 20261115, note_type, d.c_str(), br.c_str(), tender, {{debtor, -4500}, {sales, 4500}}},
        {5004, 20261116, sale, "NULL", "NULL", 0, {{debtor, 700}, {sales, -700}}},
        {5005, 20261117, sale, d.c_str(), "NULL", tender, {{debtor, 300}, {debtor, -100}, {sales, -200}}},
        {5006, 20261201, sale, d.c_str(), "0", 0, {{debtor, 5}, {sales, -5}}},  // another month
        {5007, 20261118, receipt, d.c_str(), br.c_str(), 0, {{debtor, -big - 12345}, {cash, big + 12345}}},
        {5008, 20261119, sale, d.c_str(), "0", 0, {{debtor, 800}, {sales, -800}}, 1},
        {5009, 20261120, sale, d.c_str(), "0", 0, {{debtor, 900}, {sales, -900}}, 0, 1},
        {5010, 20261121, sale, d.c_str(), "0", 0, {{debtor, 1100}, {sales, -1100}}, 0, 0, 0},
        // A run of its own, far from the others.
        {9000, 20261125, sale, d.c_str(), br.c_str(), 0, {{debtor, big + 7}, {sales, -big - 7}}},
        {9001, 20261126, receipt, d.c_str(), "0", tender, {{debtor, -2000}, {cash, 2000}}},
        {20000, 20261130, sale, d.c_str(), "0", 0, {{sales, -3000}, {debtor, 3000}}},
    };
    for (const Row& r : rows) {
        exec_sql(b.db, "INSERT INTO vouchers(id,vtype,number,date,party,branch,tender,optional,cancelled,posting) "
                       "VALUES(" + std::to_string(r.id) + "," + std::to_string(r.type) + ",'R'," +
                           std::to_string(r.date) + "," + r.party + "," + r.branch + "," + std::to_string(r.tender) +
                           "," + std::to_string(r.optional) + "," + std::to_string(r.cancelled) + "," +
                           std::to_string(r.posting) + ")");
        int seq = 0;
        for (const auto& [ledger, amount] : r.entries)
            exec_sql(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + std::to_string(r.id) + "," +
                               std::to_string(seq++) + "," + std::to_string(ledger) + "," + std::to_string(amount) + ")");
    }
    const auto listed = [&](const std::string& sql) {
        std::string out;
        db::Statement st(b.db, sql);
        while (st.step()) {
            for (int c = 0; c < 6; ++c) out += std::to_string(sqlite3_column_int64(st, c)) + " ";
            out += "\n";
        }
        return out;
    };
    const std::string want = listed(
        "SELECT v.vtype, COALESCE(v.branch,0), COALESCE(v.tender,0), SUM((CASE WHEN e.amount<0 THEN -(e.amount+1) "
        "ELSE e.amount END)>>32), SUM((CASE WHEN e.amount<0 THEN -(e.amount+1) ELSE e.amount END)&4294967295), "
        "SUM(e.amount<0) FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE v.date BETWEEN 20261101 AND 20261130 "
        "AND e.ledger=v.party AND v.posting=1 AND v.optional=0 AND v.cancelled=0 GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
    ASSERT_EQ(std::count(want.begin(), want.end(), '\n'), 6);
    __int128 sales_sum = 0, notes = 0;
    ASSERT_TRUE(party_month_sums(b, 202611, "Sales", "Credit Note", sales_sum, notes));
    EXPECT_EQ(listed("SELECT vtype, branch, tender, hi, lo, neg FROM party_month_sums WHERE ym=202611 AND vtype<>0 "
                     "ORDER BY 1, 2, 3"),
              want);
    EXPECT_TRUE(sales_sum == static_cast<__int128>(big) + 7 + 12000 + 300 + 100 + 3000);
    EXPECT_TRUE(notes == 4500);
}

// A month of vouchers for the stores in parts, written with plain SQL: the
// types, branches and tenders of several groups, a voucher with no party,
// optional, cancelled, unposted and post-dated ones, many on one day, ids
// out of the order of their dates, vouchers of other months among them, and
// amounts whose absolute sum needs both halves. Stored whole, it is what
// month_rows() lists.
class PartyMonthParts : public PartyMonth {
protected:
    static constexpr int kMonth = 202611;
    std::int64_t tender = 0, sale = 0, receipt = 0;
    int counting = 0;  // the month's vouchers that count

    void SetUp() override {
        PartyMonth::SetUp();
        tender = dim("Tender", "Counter");
        sale = type_id("Sales");
        receipt = type_id("Receipt");
        const std::string d = std::to_string(debtor), br = std::to_string(branch);
        const std::int64_t big = std::int64_t{1} << 61;
        struct Row {
            std::int64_t id;
            int date;
            std::int64_t type;
            std::string party, branch;  // SQL
            std::int64_t tender;
            std::vector<std::pair<std::int64_t, std::int64_t>> entries;  // ledger, amount
            int optional = 0, cancelled = 0, posting = 1, postdated = 0;
        };
        std::vector<Row> rows = {
            {5001, 20261101, sale, d, "0", 0, {{debtor, 12000}, {sales, -12000}}},
            {5002, 20261030, sale, d, "0", 0, {{debtor, 99999}, {sales, -99999}}},  // another month
            {5003, 20261115, note_type, d, br, tender, {{debtor, -4500}, {sales, 4500}}},
            {5004, 20261116, sale, "NULL", "NULL", 0, {{debtor, 700}, {sales, -700}}},
            {5005, 20261117, sale, d, "NULL", tender, {{debtor, 300}, {debtor, -100}, {sales, -200}}},
            {5006, 20261201, sale, d, "0", 0, {{debtor, 5}, {sales, -5}}},  // another month
            {5007, 20261118, receipt, d, br, 0, {{debtor, -big - 12345}, {cash, big + 12345}}},
            {5008, 20261119, sale, d, "0", 0, {{debtor, 800}, {sales, -800}}, 1},
            {5009, 20261120, sale, d, "0", 0, {{debtor, 900}, {sales, -900}}, 0, 1},
            {5010, 20261121, sale, d, "0", 0, {{debtor, 1100}, {sales, -1100}}, 0, 0, 0},
            {5011, 20261128, sale, d, br, tender, {{debtor, 2600}, {sales, -2600}}, 0, 0, 1, 1},  // post-dated
            // A run of its own, far from the others, dated before some of them.
            {9000, 20261105, sale, d, br, 0, {{debtor, big + 7}, {sales, -big - 7}}},
            {9001, 20261126, receipt, d, "0", tender, {{debtor, -2000}, {cash, 2000}}},
            {20000, 20261130, sale, d, "0", 0, {{sales, -3000}, {debtor, 3000}}},
        };
        // Many on one day, in ids on both sides of the day's other vouchers.
        for (int k = 0; k < 12; ++k)
            rows.push_back({k % 2 ? 6000 + k : 30000 + k, 20261112, k % 3 ? sale : receipt, d, k % 4 ? "0" : br, 0,
                            {{debtor, (k % 3 ? 1 : -1) * (150 + k)}, {sales, (k % 3 ? -1 : 1) * (150 + k)}}});
        for (const Row& r : rows) {
            exec_sql(b.db, "INSERT INTO vouchers(id,vtype,number,date,party,branch,tender,optional,cancelled,posting,"
                           "postdated) VALUES(" + std::to_string(r.id) + "," + std::to_string(r.type) + ",'R'," +
                               std::to_string(r.date) + "," + r.party + "," + r.branch + "," +
                               std::to_string(r.tender) + "," + std::to_string(r.optional) + "," +
                               std::to_string(r.cancelled) + "," + std::to_string(r.posting) + "," +
                               std::to_string(r.postdated) + ")");
            int seq = 0;
            for (const auto& [ledger, amount] : r.entries)
                exec_sql(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + std::to_string(r.id) + "," +
                                   std::to_string(seq++) + "," + std::to_string(ledger) + "," +
                                   std::to_string(amount) + ")");
            if (r.date / 100 == kMonth && r.optional == 0 && r.cancelled == 0 && r.posting == 1) ++counting;
        }
        exec_sql(b.db, "DELETE FROM party_month_sums");
    }

    std::string listed(const std::string& sql) {
        std::string out;
        db::Statement st(b.db, sql);
        while (st.step()) {
            for (int c = 0; c < 6; ++c) out += std::to_string(sqlite3_column_int64(st, c)) + " ";
            out += "\n";
        }
        return out;
    }
    // The rows of the month ym as one grouped statement over its vouchers gives them.
    std::string month_rows(int ym = kMonth) {
        return listed("SELECT v.vtype, COALESCE(v.branch,0), COALESCE(v.tender,0), SUM((CASE WHEN e.amount<0 THEN "
                      "-(e.amount+1) ELSE e.amount END)>>32), SUM((CASE WHEN e.amount<0 THEN -(e.amount+1) ELSE "
                      "e.amount END)&4294967295), SUM(e.amount<0) FROM vouchers v JOIN entries e ON e.voucher=v.id "
                      "WHERE v.date BETWEEN " + std::to_string(ym * 100 + 1) + " AND " + std::to_string(ym * 100 + 31) +
                      " AND e.ledger=v.party AND v.posting=1 AND v.optional=0 AND v.cancelled=0 GROUP BY 1, 2, 3 "
                      "ORDER BY 1, 2, 3");
    }
    // The rows of the month ym as stored, with its marker.
    std::string stored_rows(int ym = kMonth) {
        return listed("SELECT vtype, branch, tender, hi, lo, neg FROM party_month_sums WHERE ym=" +
                      std::to_string(ym) + " ORDER BY 1, 2, 3");
    }
    static std::string with_marker(const std::string& rows) { return "0 -1 -1 0 0 0 \n" + rows; }
    // The parts of `vouchers` to the month's end; the calls made.
    int store_in_parts(std::size_t vouchers) {
        int calls = 1;
        while (store_party_month_part(b, kMonth, vouchers)) {
            EXPECT_EQ(stored_rows(), "") << "a part stored rows before the last";
            if (++calls > 1000) break;
        }
        return calls;
    }
};

// Whatever the parts' size, the month stored in parts holds row for row what
// one whole store holds, and the last part stores it.
TEST_F(PartyMonthParts, AMonthStoredInPartsHoldsWhatOneWholeStoreHolds) {
    const std::string want = month_rows();
    ASSERT_GE(std::count(want.begin(), want.end(), '\n'), 8);
    ASSERT_TRUE(store_party_month(b, kMonth));
    const std::string whole = stored_rows();
    EXPECT_EQ(whole, with_marker(want));
    for (const std::size_t vouchers : {1, 2, 7, 500}) {
        SCOPED_TRACE("vouchers a part: " + std::to_string(vouchers));
        exec_sql(b.db, "DELETE FROM party_month_sums");
        const int calls = store_in_parts(vouchers);
        EXPECT_EQ(calls, counting / static_cast<int>(vouchers) + 1);
        EXPECT_EQ(stored_rows(), whole);
        // Stored, the month is not read again.
        EXPECT_FALSE(store_party_month_part(b, kMonth, vouchers));
        EXPECT_EQ(stored_rows(), whole);
    }
}

// A write between two parts (or the company opened again) starts the month
// again from its first voucher: what is stored is what a whole store would
// store after the write, never the sums read before it.
TEST_F(PartyMonthParts, AWriteBetweenTwoPartsLeavesNoStaleMonthStored) {
    const auto sql = [&](const std::string& s) { return [this, s] { exec_sql(b.db, s); }; };
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"an amount changed in a voucher already read", sql("UPDATE entries SET amount=amount+50 WHERE voucher=5001")},
        {"a voucher already read deleted", [&] { b.delete_voucher(5003); }},
        {"a voucher saved on a day already read",
         [&] { save(voucher("Sales", 20261101, {{debtor, 4400}, {sales, -4400}}, debtor)); }},
        {"a voucher already read cancelled", sql("UPDATE vouchers SET cancelled=1 WHERE id=9000")},
        {"a write in another month", [&] { save(voucher("Sales", 20261010, {{debtor, 10}, {sales, -10}}, debtor)); }},
        {"the company opened again after another connection's write",
         [&] {
             b.db.close();
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(other, "UPDATE entries SET amount=amount-70 WHERE voucher=5005 AND amount=300", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
             b.open_company(path);
             b.working_date = 20270331;
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        exec_sql(b.db, "DELETE FROM party_month_sums");
        ASSERT_TRUE(store_party_month_part(b, kMonth, 10));
        ASSERT_TRUE(store_party_month_part(b, kMonth, 10));
        c.make();
        const std::string want = with_marker(month_rows());
        store_in_parts(10);
        EXPECT_EQ(stored_rows(), want);
    }
    // The month stored whole by a reader between two parts: the next part
    // finds it stored and stores nothing more.
    exec_sql(b.db, "DELETE FROM party_month_sums");
    ASSERT_TRUE(store_party_month_part(b, kMonth, 3));
    __int128 sales_sum = 0, notes = 0;
    ASSERT_TRUE(party_month_sums(b, kMonth, "Sales", "Credit Note", sales_sum, notes));
    const std::string whole = stored_rows();
    EXPECT_FALSE(store_party_month_part(b, kMonth, 3));
    EXPECT_EQ(stored_rows(), whole);
    EXPECT_EQ(whole, with_marker(month_rows()));
}

// A store left half way (its run stopped, another month stored meanwhile)
// writes nothing, and the month read again later holds none of its sums.
TEST_F(PartyMonthParts, AStoreStoppedHalfWayStoresNothing) {
    save(voucher("Sales", 20261210, {{debtor, 1234}, {sales, -1234}}, debtor));
    exec_sql(b.db, "DELETE FROM party_month_sums");
    const std::string want = with_marker(month_rows());
    ASSERT_TRUE(store_party_month_part(b, kMonth, 4));
    ASSERT_TRUE(store_party_month_part(b, kMonth, 4));
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM party_month_sums"), 0);
    // Another month in parts meanwhile, then this one from its start.
    for (int calls = 0; store_party_month_part(b, 202612, 1); ++calls) ASSERT_LT(calls, 100);
    EXPECT_EQ(stored_rows(202612), with_marker(month_rows(202612)));
    EXPECT_EQ(stored_rows(), "");
    store_in_parts(4);
    EXPECT_EQ(stored_rows(), want);
}

}  // namespace
