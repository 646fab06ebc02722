// The sync round's steps against a server kept in memory: what the outbox
// keeps when a push fails or is refused, the revision mark held below a
// document that failed, documents and mark committed together, and the
// books left alone while a savepoint is open.
#include <gtest/gtest.h>

#include <map>

#include "online/sync.h"
#include "tests/online/od_fake_cloud.h"
#include "tests/online/od_fixture.h"

namespace {

using odtest::od_int;
using odtest::od_text;

// Builds a document as the server would hold it. The body goes through json_parse, so its member
// values keep their JSON types, and fields not set here keep the defaults of Doc.
docsync::Doc od_sync_doc(const std::string& kind, const std::string& uid, const std::string& body) {
    docsync::Doc d;
    d.kind = kind;
    d.uid = uid;
    d.body = json_parse(body);
    return d;
}

class OdSyncRound : public ::testing::Test {
protected:
    odtest::OdCompany co;
    // A reference into co, so co has to stay declared above it: members are initialised in
    // declaration order.
    db::Database& d = co.db();
    odtest::FakeCloud cloud;
    docsync::SyncState state;

    // Empties the outbox of whatever setting up the company queued, so the counts in the tests
    // cover only the rows a test writes itself.
    void SetUp() override { clear_outbox(d); }
    // The same state goes into every pass, so an error or pending documents from one pass are seen
    // by the next.
    docsync::PassOutcome pass() { return docsync::sync_once(d, state, cloud.transport(), "c1"); }
    // A NULL alias reads as empty, so a ledger that never had an alias and one whose alias was
    // cleared compare equal.
    std::string alias(const std::string& name) {
        return od_text(d, "SELECT COALESCE(alias,'') FROM ledgers WHERE name='" + name + "'");
    }
};

TEST_F(OdSyncRound, OutboxIsTrimmedOnlyAfterTheServerAccepted) {
    odtest::od_ledger(d, "Ravi Stores");
    // The pass is expected to put this text unchanged into state.status. A connection failure
    // shows there only and leaves the outcome's message empty.
    cloud.fail = "No internet connection to the server (timed out)";
    docsync::PassOutcome o = pass();
    EXPECT_EQ(outbox_count(d), 1);
    EXPECT_TRUE(state.error);
    EXPECT_EQ(state.status, cloud.fail);
    EXPECT_TRUE(o.message.empty());
    cloud.fail.clear();
    pass();
    EXPECT_EQ(outbox_count(d), 0);
    EXPECT_FALSE(state.error);
    EXPECT_EQ(cloud.docs.count({"ledger", od_text(d, "SELECT uid FROM ledgers WHERE name='Ravi Stores'")}), 1u);
    // A clean pass that fetched its own push moves the mark to the server's revision.
    EXPECT_EQ(docsync::sync_rev(d), cloud.rev);
}

TEST_F(OdSyncRound, RefusalDropsOnlyTheRefusedChangesAndFetchesTheCompanyAgain) {
    odtest::od_ledger(d, "Ravi Stores");
    odtest::od_ledger(d, "Kept Party");
    // Writes the value back unchanged just to queue the meta row. The server then holds 20260401,
    // which the refresh after a refusal has to bring back.
    exec_sql(d, "UPDATE meta SET v=v WHERE k='books_from'");
    pass();
    ASSERT_EQ(outbox_count(d), 0);
    const std::string ravi = od_text(d, "SELECT uid FROM ledgers WHERE name='Ravi Stores'");
    struct Case {
        const char* name;
        // Empty stands for a refusal that names no document, which counts against the whole push.
        std::vector<cloud::DocKey> named;  // what the refusal names
        const char* message;
        // In the order queued. The push carries the Ravi Stores ledger and the meta row, and Kept
        // Party is queued while it runs. With nothing named only Kept Party's "ledger" is left;
        // with Ravi Stores named the meta row stays ahead of it.
        const char* left;                  // outbox kinds left after the refusal
    };
    const Case cases[] = {
        {"every document refused", {},
         "Not saved online: No permission to change masters. The server refused 2 change(s); your copy was "
         "refreshed from the server.",
         "ledger"},
        {"the ledger named", {{"ledger", ravi}},
         "Not saved online: No permission to change masters. The server refused 1 change(s); your copy was "
         "refreshed from the server.",
         "meta,ledger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec_sql(d, "UPDATE ledgers SET alias='mine' WHERE name='Ravi Stores'");
        exec_sql(d, "UPDATE meta SET v='20260402' WHERE k='books_from'");
        cloud.refuse = "No permission to change masters";
        cloud.refuse_only = c.named;
        // Typed while the push was under way: not part of the refused push.
        cloud.during_push = [this] { exec_sql(d, "UPDATE ledgers SET alias='later' WHERE name='Kept Party'"); };
        docsync::PassOutcome o = pass();
        EXPECT_EQ(o.message, c.message);
        EXPECT_TRUE(o.message_error);
        EXPECT_EQ(o.next_pass_ms, 300);
        // A mark of 0 makes the next pull start from the beginning. The server's copy of a refused
        // row has an old revision, so a pull from the previous mark would not bring it back.
        EXPECT_EQ(docsync::sync_rev(d), 0);
        EXPECT_EQ(od_text(d, "SELECT group_concat(kind) FROM (SELECT kind FROM sync_outbox ORDER BY id)"), c.left);
        cloud.refuse.clear();
        cloud.during_push = nullptr;
        pass();
        EXPECT_EQ(alias("Ravi Stores"), "");
        EXPECT_EQ(alias("Kept Party"), "later");
        // A document the refusal did not name went to the server with the next push.
        EXPECT_EQ(od_text(d, "SELECT v FROM meta WHERE k='books_from'"),
                  c.named.empty() ? "20260401" : "20260402");
        EXPECT_EQ(outbox_count(d), 0);
        // Puts the date back and pushes it, so that the next case starts from 20260401 both here
        // and on the server.
        exec_sql(d, "UPDATE meta SET v='20260401' WHERE k='books_from'");
        pass();
    }
}

TEST_F(OdSyncRound, ExpiredSignInAsksToSignInAgain) {
    odtest::od_ledger(d, "Ravi Stores");
    cloud.fail = "Session expired - please sign in again";
    docsync::PassOutcome o = pass();
    EXPECT_EQ(o.message, "Session expired - please sign in again (Alt+K > Sign out, then sign in)");
    EXPECT_EQ(outbox_count(d), 1);
}

// The three documents get revisions 1, 2 and 3. Number 2 fails, so the mark stops at 1 although
// number 3 is applied; a mark of 3 would mean the failed voucher is never fetched again.
TEST_F(OdSyncRound, MarkStaysBelowAFailedDocumentUntilItApplies) {
    const std::string cash = od_text(d, "SELECT uid FROM ledgers WHERE name='Cash'");
    cloud.put(od_sync_doc("ledger", "l-1", R"({"name":"First","grp":""})"));
    cloud.put(od_sync_doc("voucher", "v-bad", R"({"vtype":"missing","number":"1","date":20260501})"));
    cloud.put(od_sync_doc("ledger", "l-3", R"({"name":"Third","grp":""})"));
    // The second round fetches revisions 2 and 3 again from mark 1. Third is then applied a second
    // time and must not become a second row, hence the count of 2 in both rounds.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pass();
        EXPECT_EQ(docsync::sync_rev(d), 1);
        EXPECT_TRUE(state.error);
        EXPECT_EQ(state.status.rfind("voucher v-bad: ", 0), 0u) << state.status;
        EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers WHERE name IN ('First','Third')"), 2);
    }
    const std::string receipt = od_text(d, "SELECT uid FROM vtypes WHERE name='Receipt'");
    // The corrected body under the same uid takes revision 4 and replaces the failing one, so
    // nothing holds the mark back and it moves from 1 to 4.
    cloud.put(od_sync_doc("voucher", "v-bad", R"({"vtype":")" + receipt + R"(","number":"1","date":20260501})"));
    pass();
    EXPECT_FALSE(state.error);
    EXPECT_EQ(docsync::sync_rev(d), 4);
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM vouchers WHERE uid='v-bad'"), 1);
    (void)cash;
}

TEST_F(OdSyncRound, DocumentsAndMarkCommitTogether) {
    cloud.put(od_sync_doc("ledger", "l-1", R"({"name":"First","grp":""})"));
    // Makes the write of the mark fail while the ledger itself could be stored. If the two were
    // committed apart, the ledger would remain without its mark. A TEMP trigger belongs to this
    // connection and is not stored in the company's file.
    exec_sql(d, "CREATE TEMP TRIGGER od_no_mark BEFORE INSERT ON meta WHEN NEW.k='sync_rev' BEGIN "
                "SELECT RAISE(ABORT,'disk full'); END;");
    pass();
    EXPECT_NE(state.status.find("disk full"), std::string::npos) << state.status;
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 0);
    EXPECT_EQ(docsync::sync_rev(d), 0);
    exec_sql(d, "DROP TRIGGER od_no_mark");
    pass();
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 1);
    EXPECT_EQ(docsync::sync_rev(d), 1);
}

TEST_F(OdSyncRound, NothingIsReadOrAppliedWhileASavepointIsOpen) {
    cloud.put(od_sync_doc("ledger", "l-1", R"({"name":"First","grp":""})"));
    {
        // Never committed, so the end of the block rolls it back. That is why Half Saved is gone
        // at the end while the fetched ledger, applied afterwards, stays.
        db::Transaction open_save(d);
        odtest::od_ledger(d, "Half Saved");
        EXPECT_FALSE(docsync::books_free(d));
        // The pass itself is kept from starting by the App; the apply waits here.
        docsync::PassInput in;
        in.company = "c1";
        // run_pass is given no database, only the transport and the input, so it can fetch while
        // the savepoint is open. finish_pass is the step that touches the books, and here it parks
        // the document in state.pending.
        docsync::PassResult r = docsync::run_pass(cloud.transport(), in);
        docsync::finish_pass(d, state, in, std::move(r), true);
        EXPECT_EQ(state.pending.size(), 1u);
        EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 0);
    }
    EXPECT_TRUE(docsync::books_free(d));
    // Applies what was parked without another pull, and moves the mark in the same call. The
    // reload flag tells the caller that rows changed beneath what it has loaded.
    docsync::PassOutcome o = docsync::apply_pending(d, state);
    EXPECT_TRUE(o.reload);
    EXPECT_TRUE(state.pending.empty());
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers WHERE uid='l-1'"), 1);
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM ledgers WHERE name='Half Saved'"), 0);
    EXPECT_EQ(docsync::sync_rev(d), 1);
}

}  // namespace
