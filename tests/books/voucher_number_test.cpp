// Voucher numbers: the numeric part of a number and the next number a type
// hands out, with its cache.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "voucher_fixture.h"

namespace {

TEST(NumberPart, ReadsTheDigitsBetweenPrefixAndSuffix) {
    struct Case {
        const char* number;
        const char* prefix;
        const char* suffix;
        std::int64_t want;
    } cases[] = {
        {"INV/0007/26", "INV/", "/26", 7},
        {"INV/12/26", "INV/", "/26", 12},
        {"X-3", "INV/", "/26", -1},
        {"0005", "", "", 5},
        {"INV/", "INV/", "/26", -1},          // the prefix alone
        {"INV//26", "INV/", "/26", -1},       // prefix + suffix, nothing between
        {"12/26", "INV/", "/26", 12},         // another prefix: counts when all digits remain
        {"INV/12", "INV/", "/26", 12},        // suffix missing
        {"/26", "", "/26", -1},
        {"26", "", "/26", 26},                // shorter than the suffix: kept whole
        {"-5", "", "", -1},
        {" 5", "", "", -1},
        {"1,000", "", "", -1},
        {"", "", "", -1},
        {"99999999999999999999", "", "", -1},  // beyond 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_part(c.number, c.prefix, c.suffix), c.want) << c.number << " " << c.prefix << " " << c.suffix;
}

class Numbering : public vt::Company {
public:
    std::int64_t t = 0;
    int scans = 0;

    void SetUp() override {
        vt::Company::SetUp();
        exec_sql(b.db, "INSERT INTO vtypes(name,base,numbering,prefix,suffix,width,start) "
                       "VALUES('Tax Invoice','Sales','Automatic','INV/','/26',4,1)");
        b.load_masters();
        t = type_id("Tax Invoice");
        sqlite3_trace_v2(
            b.db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* p, void*) -> int {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
                if (sql && std::string(sql) == "SELECT number FROM vouchers WHERE vtype=?") ++*static_cast<int*>(ctx);
                return 0;
            },
            &scans);
    }
    void TearDown() override { sqlite3_trace_v2(b.db.handle(), 0, nullptr, nullptr); }

    void set_type(const std::string& sets) {
        exec_sql(b.db, "UPDATE vtypes SET " + sets + " WHERE name='Tax Invoice'");
        b.load_masters();
    }
    void stored(const std::string& number) {
        db::Statement st(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(?,?,20260501)");
        st.bind_int(t).bind_text(number);
        st.run();
    }
};

TEST_F(Numbering, FirstNumberAndHighestAmongStored) {
    EXPECT_EQ(b.next_voucher_number(t), "INV/0001/26");
    stored("INV/0007/26");
    stored("INV/12/26");
    stored("X-3");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0013/26");
}

TEST_F(Numbering, StartWidthAndLongNumbers) {
    set_type("prefix='',suffix='',start=100,width=5");
    stored("42");
    EXPECT_EQ(b.next_voucher_number(t), "00100");

    set_type("start=1,width=0");
    EXPECT_EQ(b.next_voucher_number(t), "43");
    set_type("width=12");  // counts as 9
    EXPECT_EQ(b.next_voucher_number(t), "000000043");
    set_type("width=-3");  // counts as 0
    EXPECT_EQ(b.next_voucher_number(t), "43");
    set_type("width=2");
    stored("12345");  // longer than the width: printed in full
    EXPECT_EQ(b.next_voucher_number(t), "12346");
    stored("0005");
    EXPECT_EQ(b.next_voucher_number(t), "12346");
}

TEST_F(Numbering, NoneAndUnknownTypeGiveEmptyText) {
    set_type("numbering='None'");
    EXPECT_EQ(b.next_voucher_number(t), "");
    EXPECT_EQ(b.next_voucher_number(987654), "");
}

TEST_F(Numbering, RepeatedCallsScanOnceAndSavesAdvanceTheCache) {
    stored("INV/0003/26");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0004/26");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0004/26");
    EXPECT_EQ(scans, 1);

    // A run of saves of the type costs no further scan.
    for (int i = 0; i < 5; ++i) {
        Voucher v = invoice("Tax Invoice", 20260601, debtor, 0, 0, 0);
        v.entries[1].inv.clear();
        v.entries[0].amount = 1000;
        v.entries[1].amount = -1000;
        save(v);
    }
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(b.next_voucher_number(t), "INV/0009/26");
    EXPECT_EQ(scans, 1);

    // A voucher stored another way makes the cache stale: the next call scans again.
    stored("INV/0100/26");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0101/26");
    EXPECT_EQ(scans, 2);
}

// A batch that alternates types (a day's sales and journals imported in
// date order) reads each type's numbers once, not once a voucher: a voucher
// of one type leaves the other type's next number standing.
TEST_F(Numbering, AlternatingTypesScanEachTypeOnce) {
    for (int i = 1; i <= 4; ++i) {
        Voucher v = invoice("Tax Invoice", 20260601, debtor, 0, 0, 0);
        v.entries[1].inv.clear();
        v.entries[0].amount = 1000;
        v.entries[1].amount = -1000;
        save(v);
        EXPECT_EQ(v.number, "INV/000" + std::to_string(i) + "/26");
        Voucher j = voucher("Journal", 20260601, {{expense, 500}, {cash, -500}});
        save(j);
        EXPECT_EQ(j.number, std::to_string(i));
    }
    EXPECT_EQ(scans, 2);
    // A voucher of one type stored another way is read again for that type only.
    stored("INV/0020/26");
    EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "5");
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(b.next_voucher_number(t), "INV/0021/26");
    EXPECT_EQ(scans, 3);
}

TEST_F(Numbering, OtherRowsLeaveTheCacheAndVoucherRowsRenewIt) {
    stored("INV/0003/26");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0004/26");
    // Meta records, masters and bills written between two vouchers are no
    // reason to read every number of the type again.
    exec_sql(b.db, "INSERT INTO meta(k,v) VALUES('qdoc.1','x')");
    exec_sql(b.db, "UPDATE ledgers SET name=name");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0004/26");
    EXPECT_EQ(scans, 1);

    struct Case {
        const char* what;
        std::string sql;  // a change of this connection to voucher rows
        const char* want;
    } cases[] = {
        {"renumbered", "UPDATE vouchers SET number='INV/0040/26' WHERE number='INV/0003/26'", "INV/0041/26"},
        {"highest deleted", "DELETE FROM vouchers WHERE number='INV/0040/26'", "INV/0001/26"},
        {"another type's voucher moved to this one",
         "INSERT INTO vouchers(vtype,number,date) SELECT id,'INV/0060/26',20260501 FROM vtypes WHERE name='Journal';"
         "UPDATE vouchers SET vtype=" + std::to_string(t) + " WHERE number='INV/0060/26'",
         "INV/0061/26"},
    };
    int want_scans = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec_sql(b.db, c.sql);
        EXPECT_EQ(b.next_voucher_number(t), c.want);
        EXPECT_EQ(scans, ++want_scans);
    }

    // A save rolled back with its savepoint hands its number out again.
    exec_sql(b.db, "SAVEPOINT outer_work");
    stored("INV/0070/26");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0071/26");
    exec_sql(b.db, "ROLLBACK TO outer_work; RELEASE outer_work");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0061/26");

    // A voucher stored by another connection (another program) counts too.
    db::Database other;
    other.open(b.db_path);
    exec_sql(other, "INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(t) + ",'INV/0090/26',20260501)");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0091/26");
}

TEST_F(Numbering, NullNumbersCountAsEmpty) {
    exec_sql(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(t) + ",NULL,20260501)");
    EXPECT_EQ(b.next_voucher_number(t), "INV/0001/26");
}

}  // namespace
