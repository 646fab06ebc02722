// The row writer: members become columns only when the table has them (the
// names always taken from the table), values bound by their JSON type,
// references turned into row ids, fixed columns first.
#include <gtest/gtest.h>

#include "online/row_writer.h"
#include "tests/online/od_fixture.h"

namespace {

using odtest::od_int;
using odtest::od_text;

class OdRowWriter : public ::testing::Test {
protected:
    odtest::OdCompany co;
    db::Database& d = co.db();
    docsync::UidMap uids{d};
};

TEST_F(OdRowWriter, HostileKeysNeverReachTheStatement) {
    const Json body = json_parse(
        R"({"name\" TEXT); DROP TABLE ledgers; --":1,"NAME":"Upper","name":"Real Name","id":99,"uid":"forged",)"
        R"("grp":"","nope":3,"alias":{"x":1},"address":[1,2],"name":"Second"})");
    const std::int64_t before = od_int(d, "SELECT COUNT(*) FROM ledgers");
    const std::int64_t id = docsync::write_synced_row(d, uids, "ledgers", body, {}, {}, "my-uid");
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers"), before + 1);
    EXPECT_NE(id, 99);
    EXPECT_EQ(od_text(d, "SELECT name||'|'||uid||'|'||grp||'|'||COALESCE(alias,'null') FROM ledgers WHERE id=" +
                             std::to_string(id)),
              "Real Name|my-uid|0|null");
    // The update form takes the first of repeated members, and never the uid.
    docsync::write_synced_row(d, uids, "ledgers", id, json_parse(R"({"uid":"x","alias":"A","alias":"B"})"), {});
    EXPECT_EQ(od_text(d, "SELECT uid||'|'||alias FROM ledgers WHERE id=" + std::to_string(id)), "my-uid|A");
}

TEST_F(OdRowWriter, ColumnNamesComeQuotedFromTheTable) {
    exec_sql(d, "CREATE TABLE odd(id INTEGER PRIMARY KEY, uid TEXT, \"we\"\"ird\" TEXT, \"select\" INTEGER, "
                "\"a b\" TEXT DEFAULT 'dflt')");
    const std::int64_t id = docsync::write_synced_row(
        d, uids, "odd", json_parse(R"({"we\"ird":"q","select":5,"a b":"space"})"), {}, {}, "");
    EXPECT_EQ(od_text(d, "SELECT \"we\"\"ird\"||'|'||\"select\"||'|'||\"a b\" FROM odd"), "q|5|space");
    docsync::write_synced_row(d, uids, "odd", id, json_parse(R"({"select":6})"), {});
    EXPECT_EQ(od_text(d, "SELECT \"we\"\"ird\"||'|'||\"select\"||'|'||\"a b\" FROM odd"), "q|6|space");
    // A missing column takes its default on insert.
    docsync::write_synced_row(d, uids, "odd", json_parse(R"({"select":7})"), {}, {}, "");
    EXPECT_EQ(od_text(d, "SELECT \"a b\" FROM odd WHERE \"select\"=7"), "dflt");
}

TEST_F(OdRowWriter, ValuesAreBoundByTheirJsonType) {
    exec_sql(d, "CREATE TABLE vals(id INTEGER PRIMARY KEY, uid TEXT, v)");
    struct Case {
        const char* name;
        const char* json;
        const char* type;
        const char* value;
    };
    const Case cases[] = {
        {"integer", "5", "integer", "5"},
        {"negative", "-250", "integer", "-250"},
        {"decimal point", "5.0", "real", "5.0"},
        {"exponent", "1e3", "real", "1000.0"},
        {"too big for 64 bits", "99999999999999999999", "real", "1.0e+20"},
        {"string of digits", "\"5\"", "text", "5"},
        {"true", "true", "integer", "1"},
        {"false", "false", "integer", "0"},
        {"null", "null", "null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t id =
            docsync::write_synced_row(d, uids, "vals", json_parse(std::string("{\"v\":") + c.json + "}"), {}, {}, "");
        const std::string where = " FROM vals WHERE id=" + std::to_string(id);
        EXPECT_EQ(od_text(d, "SELECT typeof(v)" + where), c.type);
        EXPECT_EQ(od_text(d, "SELECT COALESCE(v,'')" + where), c.value);
    }
}

TEST_F(OdRowWriter, ReferencesFixedColumnsAndLeftOutMembers) {
    const std::int64_t party = odtest::od_ledger(d, "Ravi Stores");
    const std::int64_t v = odtest::od_voucher(d, party, 100);
    const std::string party_uid = od_text(d, "SELECT uid FROM ledgers WHERE id=" + std::to_string(party));
    // A fixed voucher wins over the member of the same name; a known uid becomes its id.
    const std::int64_t e = docsync::write_synced_row(
        d, uids, "entries", json_parse(R"({"voucher":12345,"ledger":")" + party_uid + R"(","amount":7,"seq":4})"),
        {{"voucher", v}}, {}, "");
    EXPECT_EQ(od_text(d, "SELECT voucher||'|'||ledger FROM entries WHERE id=" + std::to_string(e)),
              std::to_string(v) + "|" + std::to_string(party));
    // Left out, not written: the bill keeps no entry.
    const std::int64_t b = docsync::write_synced_row(
        d, uids, "bills", json_parse(R"({"ledger":")" + party_uid + R"(","entry":5,"name":"B-9"})"), {}, {"entry"},
        "");
    EXPECT_EQ(od_text(d, "SELECT COALESCE(entry,'none') FROM bills WHERE id=" + std::to_string(b)), "none");
    // An unknown uid (or a number) is 0: a declared reference then fails on the foreign key.
    try {
        docsync::write_synced_row(d, uids, "entries", json_parse(R"({"ledger":"no-such-uid","amount":1})"),
                                  {{"voucher", v}}, {}, "");
        FAIL() << "a missing ledger was written";
    } catch (const std::runtime_error& ex) {
        EXPECT_EQ(std::string(ex.what()).rfind("step: ", 0), 0u) << ex.what();
    }
    const std::int64_t g = docsync::write_synced_row(d, uids, "groups", json_parse(R"({"name":"G","parent":17,"nature":"A"})"),
                                                     {}, {}, "");
    EXPECT_EQ(od_int(d, "SELECT parent FROM groups WHERE id=" + std::to_string(g)), 0);
}

TEST_F(OdRowWriter, UpdateWithNothingToWriteRunsNoStatement) {
    const std::int64_t party = odtest::od_ledger(d, "Ravi Stores");
    clear_outbox(d);
    docsync::write_synced_row(d, uids, "ledgers", party, json_parse(R"({"entries":[1],"x":{},"nope":1})"), {});
    // The update trigger fires on any UPDATE: no outbox entry means no statement ran.
    EXPECT_EQ(outbox_count(d), 0);
    docsync::write_synced_row(d, uids, "ledgers", party, json_parse(R"({"alias":"R"})"), {});
    EXPECT_EQ(outbox_count(d), 1);
}

}  // namespace
