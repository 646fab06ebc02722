// The stored party amounts of whole months against the plain sum over the
// vouchers and entries, for every place, after each write of a table of them
// (the books' own saves and direct writes to single columns, as an import or
// a sync may make): a month a write touched is dropped and stored again, never
// read stale.
#include <gtest/gtest.h>
#include <sqlite3.h>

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

}  // namespace
