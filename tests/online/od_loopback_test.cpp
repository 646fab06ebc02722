// The sync round through the loopback online-company server: two copies of
// one company in two homes, edited on both sides (the same ledger, the same
// voucher, a delete against an edit), end with equal rows by uid; every
// pushed body was read by python3's json; sqlite3 finds both files sound.
#include <gtest/gtest.h>

#include "online/sync.h"
#include "tests/online/od_fixture.h"
#include "tests/online/od_home.h"
#include "tests/online/server_fixture.h"

namespace {

using odtest::od_int;
using odtest::od_text;

class OdLoopbackOutside : public ::testing::Test {
protected:
    office_test::OfficeServer server;
    std::string company;

    void SetUp() override {
        ASSERT_TRUE(server.running()) << "the loopback server did not start";
        company = server.make_company("Sync Traders");
    }
};

TEST_F(OdLoopbackOutside, TwoHomesEditingTheSameRowsConverge) {
    odtest::OdHome a(server, company);
    const std::int64_t party = odtest::od_ledger(a.db(), "Ravi Stores");
    const std::int64_t gone = odtest::od_ledger(a.db(), "Closing Party");
    std::vector<std::int64_t> vouchers;
    for (int i = 0; i < 30; ++i) vouchers.push_back(odtest::od_voucher(a.db(), party, 1000 + i, 20260501 + i % 20));
    a.upload();
    odtest::OdHome b(server, company);
    b.download();
    ASSERT_EQ(odtest::od_differences(odtest::od_snapshot(a.db()), odtest::od_snapshot(b.db())), "");

    const std::string v0 = od_text(a.db(), "SELECT uid FROM vouchers WHERE id=" + std::to_string(vouchers[0]));
    const std::string v1 = od_text(a.db(), "SELECT uid FROM vouchers WHERE id=" + std::to_string(vouchers[1]));
    const std::string gone_uid = od_text(a.db(), "SELECT uid FROM ledgers WHERE id=" + std::to_string(gone));
    // Home A: the ledger, a voucher's amount, deletes a ledger and edits a voucher B deletes.
    exec_sql(a.db(), "UPDATE ledgers SET alias='from A' WHERE name='Ravi Stores'");
    exec_sql(a.db(), "UPDATE entries SET amount=amount*3 WHERE voucher=(SELECT id FROM vouchers WHERE uid='" + v0 +
                         "');UPDATE vouchers SET narration='A' WHERE uid='" + v0 + "'");
    exec_sql(a.db(), "DELETE FROM ledgers WHERE uid='" + gone_uid + "'");
    exec_sql(a.db(), "UPDATE vouchers SET narration='kept by A' WHERE uid='" + v1 + "'");
    // Home B: the same ledger and voucher, edits the ledger A deletes, deletes A's voucher.
    exec_sql(b.db(), "UPDATE ledgers SET alias='from B', address='B street' WHERE name='Ravi Stores'");
    exec_sql(b.db(), "UPDATE vouchers SET narration='B' WHERE uid='" + v0 + "'");
    exec_sql(b.db(), "UPDATE ledgers SET alias='edited by B' WHERE uid='" + gone_uid + "'");
    exec_sql(b.db(), "DELETE FROM vouchers WHERE uid='" + v1 + "'");
    odtest::od_voucher(b.db(), od_int(b.db(), "SELECT id FROM ledgers WHERE name='Ravi Stores'"), 777);

    for (int round = 0; round < 3; ++round) {
        a.until_quiet();
        b.until_quiet();
    }
    EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(a.db()), odtest::od_snapshot(b.db())), "");
    // B pushed last: its versions won.
    for (odtest::OdHome* h : {&a, &b}) {
        SCOPED_TRACE(h == &a ? "home A" : "home B");
        db::Database& d = h->db();
        EXPECT_EQ(od_text(d, "SELECT alias||'|'||address FROM ledgers WHERE name='Ravi Stores'"), "from B|B street");
        EXPECT_EQ(od_text(d, "SELECT narration FROM vouchers WHERE uid='" + v0 + "'"), "B");
        EXPECT_EQ(od_text(d, "SELECT alias FROM ledgers WHERE uid='" + gone_uid + "'"), "edited by B");
        EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM vouchers WHERE uid='" + v1 + "'"), 0);
        EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM vouchers"), 30);
        EXPECT_EQ(outbox_count(d), 0);
        EXPECT_FALSE(h->state.error) << h->state.status;
        EXPECT_EQ(odtest::od_sqlite3_checks(h->co.path), "ok");
    }
    // Every push was one JSON value for python3's json module.
    int pushes = 0;
    for (const Json& e : server.requests(office_test::kRpcPath)) {
        if (e.get("body").text.find("\"put_docs\"") == std::string::npos) continue;
        ++pushes;
        EXPECT_TRUE(e.get("json_ok").flag) << e.get("body").text.substr(0, 200);
    }
    EXPECT_GE(pushes, 3);
}

TEST_F(OdLoopbackOutside, PullThatDoesNotAdvanceEndsAndFailedPassesKeepTheOutbox) {
    odtest::OdHome a(server, company);
    for (int i = 0; i < 1100; ++i) odtest::od_ledger(a.db(), "Party " + std::to_string(i));
    a.upload();
    odtest::OdHome b(server, company);
    // The server answers every pull with its first page: the second page
    // raises nothing, so the pass stops there instead of asking again.
    server.set(R"({"stuck_pull": true})");
    server.clear_log();
    b.pass();
    EXPECT_EQ(server.requests(office_test::kRpcPath).size(), 2u);
    server.set(R"({"stuck_pull": false})");
    b.download();
    EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(a.db()), odtest::od_snapshot(b.db())), "");

    odtest::od_ledger(b.db(), "Late Party");
    server.set(R"({"fail_503": 1})");
    b.pass();
    EXPECT_TRUE(b.state.error);
    EXPECT_EQ(outbox_count(b.db()), 1);
    b.until_quiet();
    a.until_quiet();
    EXPECT_EQ(od_int(a.db(), "SELECT COUNT(*) FROM ledgers WHERE name='Late Party'"), 1);
}

}  // namespace
