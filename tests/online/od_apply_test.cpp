// Applying received documents: a whole company copied into a new one through
// its documents, references resolved across kinds and within one kind, local
// changes kept, failures rolled back alone, and sqlite3's checks after each apply.
#include <gtest/gtest.h>

#include "online/apply.h"
#include "tests/online/od_fixture.h"

namespace {

using odtest::od_int;
using odtest::od_text;

// The body is parsed from JSON text and the revision is chosen by the caller, so a test can hand
// documents over out of revision order or give two of them the same revision.
docsync::Doc od_doc(const std::string& kind, const std::string& uid, const std::string& body, std::int64_t rev,
                    bool deleted = false) {
    docsync::Doc d;
    d.kind = kind;
    d.uid = uid;
    d.body = json_parse(body);
    d.rev = rev;
    d.deleted = deleted;
    return d;
}

// Every document of the company, as the server would send them.
std::vector<docsync::Doc> od_all_docs(db::Database& d) {
    // The upload fill queues the company's rows, the read turns them into documents, and the clear
    // leaves the source's outbox empty again, so a test can call this repeatedly after changing
    // the source.
    fill_outbox_for_upload(d);
    std::int64_t last = 0;
    std::vector<docsync::Doc> docs = docsync::read_outbox(d, 1000000, last);
    clear_outbox(d);
    // Numbering restarts at 1 on each call. A second copy of a changed company therefore arrives
    // with revisions the target has already seen, and the tests still expect its changes to be
    // applied.
    std::int64_t rev = 0;
    for (docsync::Doc& doc : docs) doc.rev = ++rev;
    return docs;
}

// Documents flow one way: tests build rows in a, turn them into documents and apply them to b. Ids
// belong to one database file, so rows are matched between the two by uid.
class OdApply : public ::testing::Test {
protected:
    odtest::OdCompany a{"Source"};
    odtest::OdCompany b{"Target"};

    bool outside = false;  // check the file with sqlite3 after each apply

    // Rows still queued in the target count as local changes, which applying leaves as they are.
    // Starting with an empty outbox lets received documents take effect.
    void SetUp() override { clear_outbox(b.db()); }

    // Tests apply through this wrapper rather than calling apply_documents directly, so that the
    // derived fixture's file check follows each apply. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    docsync::ApplyResult apply(const std::vector<docsync::Doc>& docs) {
        docsync::ApplyResult r = docsync::apply_documents(b.books, docs);
        if (outside) {
            EXPECT_EQ(odtest::od_sqlite3_checks(b.path), "ok");
        }
        return r;
    }
    // Gives '(none)' both for a group without a parent and for a group that does not exist, so a
    // test must show by other means that the row is there. The name is spliced into the SQL and
    // must hold no quote.
    std::string group_parent(const std::string& name) {
        return od_text(b.db(), "SELECT COALESCE((SELECT p.name FROM groups g LEFT JOIN groups p ON p.id=g.parent "
                               "WHERE g.name='" + name + "'),'(none)')");
    }
};

// The same with sqlite3's integrity and foreign-key checks after every apply.
class OdApplyOutside : public OdApply {
protected:
    void SetUp() override {
        OdApply::SetUp();
        outside = true;
    }
};

TEST_F(OdApplyOutside, CompanyCopiedThroughItsDocumentsEndsEqual) {
    db::Database& d = a.db();
    const std::int64_t party = odtest::od_ledger(d, "Ravi Stores");
    // Twenty vouchers with amounts 1000 to 1019, dated 20260501 to 20260520, so each date is a
    // real day in May.
    for (int i = 0; i < 20; ++i) odtest::od_voucher(d, party, 1000 + i, 20260501 + i);
    exec_sql(d, "INSERT INTO units(symbol) VALUES('Crate9');INSERT INTO stock_groups(name) VALUES('Soaps');"
                "INSERT INTO items(name,grp,unit) VALUES('Soap',(SELECT id FROM stock_groups),(SELECT id FROM units "
                "WHERE symbol='Crate9'));INSERT INTO item_openings(item,godown,qty,amount) VALUES((SELECT id FROM "
                "items),(SELECT id FROM godowns WHERE name='Main Location'),3,300);"
                "INSERT INTO bills(ledger,kind,name,date,amount) VALUES(" + std::to_string(party) +
                ",'New Ref','OB-1',20260401,5000);"
                "INSERT INTO inv(voucher,seq,item,qty,amount) VALUES((SELECT MAX(id) FROM vouchers),0,"
                "(SELECT id FROM items),1,100);"
                "UPDATE meta SET v='Source' WHERE k='name';");
    // The target's own company name goes over to the source's by the meta document.
    docsync::ApplyResult r = apply(od_all_docs(d));
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(d), odtest::od_snapshot(b.db())), "");
    // Rows written by applying must not be queued as local changes, or the target would send back
    // what it has just received.
    EXPECT_EQ(outbox_count(b.db()), 0);
    EXPECT_EQ(od_int(b.db(), "SELECT applying FROM sync_ctl"), 0);
    // Applying the same documents again changes nothing and doubles nothing.
    apply(od_all_docs(d));
    EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(d), odtest::od_snapshot(b.db())), "");
}

TEST_F(OdApply, ReferencesWithinAKindAreResolvedByDeferral) {
    // A document names its parent by uid, not by name, so the target's own uid for this group is
    // looked up and spliced into the body below.
    const std::string sd = od_text(b.db(), "SELECT uid FROM groups WHERE name='Sundry Debtors'");
    docsync::ApplyResult r = apply({
        od_doc("group", "child", R"({"name":"Child","parent":"parent","nature":"A"})", 1),
        od_doc("group", "orphan", R"({"name":"Orphan","parent":"nowhere","nature":"A"})", 2),
        od_doc("group", "parent", R"({"name":"Parent","parent":")" + sd + R"(","nature":"A"})", 3),
        od_doc("ledger", "l1", R"({"name":"Under Child","grp":"child"})", 1),
    });
    EXPECT_TRUE(r.errors.empty());
    // All four count as applied, Orphan included: a group whose parent never arrives is kept
    // without one and gives no error. Child comes before its parent in the list, so its link can
    // only be set once Parent exists.
    EXPECT_EQ(r.applied, 4);
    EXPECT_EQ(group_parent("Child"), "Parent");
    EXPECT_EQ(group_parent("Parent"), "Sundry Debtors");
    EXPECT_EQ(group_parent("Orphan"), "(none)");
    EXPECT_EQ(od_text(b.db(), "SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.uid='l1'"), "Child");
}

TEST_F(OdApply, MatchesByNameTakesTheLastOfRepeatsAndKeepsLocalChanges) {
    db::Database& d = b.db();
    odtest::od_ledger(d, "Local Edit");  // queued in the outbox: a local change
    const std::string local_uid = od_text(d, "SELECT uid FROM ledgers WHERE name='Local Edit'");
    docsync::ApplyResult r = apply({
        od_doc("group", "g-new", R"({"name":"SUNDRY debtors","alias":"first"})", 1),
        od_doc("group", "g-new", R"({"name":"SUNDRY debtors","alias":"second"})", 1),
        od_doc("ledger", local_uid, R"({"name":"Local Edit","alias":"from server"})", 2),
        od_doc("ledger", "gone", "{}", 3, true),
        od_doc("mystery", "x", "{}", 4),
        od_doc("meta", "company", R"({"name":"Renamed","cfg.a.b":"No","sync_rev":"77","today":"1"})", 5),
    });
    EXPECT_TRUE(r.errors.empty());
    // The two are the group, counted once although it came twice, and the meta document. The
    // locally edited ledger, the delete of an unknown uid and the unknown kind add nothing and
    // raise no error.
    EXPECT_EQ(r.applied, 2);
    EXPECT_EQ(r.deleted, 0);
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM groups WHERE name='Sundry Debtors' COLLATE NOCASE"), 1);
    // The existing group was matched by name despite the different case, and it took over the
    // document's uid. Both repeats carry revision 1, so their place in the list decides that
    // "second" wins.
    EXPECT_EQ(od_text(d, "SELECT uid||'|'||alias FROM groups WHERE name='Sundry Debtors'"), "g-new|second");
    EXPECT_EQ(od_text(d, "SELECT COALESCE(alias,'') FROM ledgers WHERE uid='" + local_uid + "'"), "");
    EXPECT_EQ(od_text(d, "SELECT v FROM meta WHERE k='name'"), "Renamed");
    // Of the meta document only the company name is taken here; sync_rev and cfg.a.b are left out,
    // and 'none' stands for a missing row.
    EXPECT_EQ(od_text(d, "SELECT COALESCE((SELECT v FROM meta WHERE k='sync_rev'),'none')"), "none");
    EXPECT_EQ(od_text(d, "SELECT COALESCE((SELECT v FROM meta WHERE k='cfg.a.b'),'none')"), "none");
    // Only the local change is queued.
    EXPECT_EQ(odtest::od_text(d, "SELECT group_concat(kind||' '||uid) FROM sync_outbox"), "ledger " + local_uid);
}

TEST_F(OdApplyOutside, FailedDocumentIsRolledBackAloneAndNamed) {
    db::Database& d = b.db();
    const std::string cash = od_text(d, "SELECT uid FROM ledgers WHERE name='Cash'");
    const std::string receipt = od_text(d, "SELECT uid FROM vtypes WHERE name='Receipt'");
    const std::string good = R"({"vtype":")" + receipt + R"(","number":"1","date":20260501,"entries":[)"
                             R"({"seq":0,"ledger":")" + cash + R"(","amount":100,"bills":[],"ccs":[]}],"inv":[]})";
    const std::string bad = R"({"vtype":"no-type","number":"2","date":20260502,"entries":[]})";
    // The voucher type is valid and only the entry's ledger is unknown, so this one fails on a
    // child row, whereas the one above fails on the voucher itself.
    const std::string bad_child = R"({"vtype":")" + receipt + R"(","number":"3","date":20260503,"entries":[)"
                                  R"({"seq":0,"ledger":"no-ledger","amount":5}]})";
    docsync::ApplyResult r = apply({od_doc("voucher", "v-good", good, 10), od_doc("voucher", "v-bad", bad, 12),
                                    od_doc("voucher", "v-child", bad_child, 11)});
    EXPECT_EQ(r.applied, 1);
    ASSERT_EQ(r.errors.size(), 2u);
    // Errors come in revision order, not list order: v-child (11) is reported before v-bad (12),
    // though it was handed over last. Only the start of each message is compared.
    EXPECT_EQ(r.errors[0].rfind("voucher v-child: step: ", 0), 0u) << r.errors[0];
    EXPECT_EQ(r.errors[1].rfind("voucher v-bad: step: ", 0), 0u) << r.errors[1];
    // The lower of the failed revisions 11 and 12; the applied voucher at 10 does not count.
    EXPECT_EQ(r.lowest_failed_rev, 11);
    // A failed entry must take its voucher row with it, leaving no voucher without its lines.
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM vouchers WHERE uid IN ('v-bad','v-child')"), 0);
    EXPECT_EQ(od_int(d, "SELECT COUNT(*) FROM entries WHERE voucher=(SELECT id FROM vouchers WHERE uid='v-good')"), 1);
}

TEST_F(OdApplyOutside, VoucherChildrenAreReplacedAndDeletesTakeThemAlong) {
    db::Database& d = a.db();
    const std::int64_t party = odtest::od_ledger(d, "Ravi Stores");
    const std::int64_t v = odtest::od_voucher(d, party, 500);
    apply(od_all_docs(d));
    // The source changes the voucher's lines and amount, then the target follows.
    exec_sql(d, "UPDATE entries SET amount=amount*2 WHERE voucher=" + std::to_string(v) +
                ";DELETE FROM bills WHERE voucher=" + std::to_string(v) +
                ";UPDATE vouchers SET narration='twice' WHERE id=" + std::to_string(v));
    apply(od_all_docs(d));
    // The voucher's id in the source need not be its id in the target, so the target is searched
    // by uid.
    const std::string vu = od_text(d, "SELECT uid FROM vouchers WHERE id=" + std::to_string(v));
    db::Database& t = b.db();
    // The entries of 500 and -500 were doubled before the second apply. Exactly two amounts show
    // that the old lines were replaced; lines merely added would give four.
    EXPECT_EQ(od_text(t, "SELECT group_concat(amount) FROM (SELECT amount FROM entries WHERE voucher=(SELECT id FROM "
                         "vouchers WHERE uid='" + vu + "') ORDER BY seq)"),
              "1000,-1000");
    EXPECT_EQ(od_int(t, "SELECT COUNT(*) FROM bills WHERE voucher=(SELECT id FROM vouchers WHERE uid='" + vu + "')"),
              0);
    const std::string pu = od_text(d, "SELECT uid FROM ledgers WHERE id=" + std::to_string(party));
    docsync::ApplyResult r = apply({od_doc("voucher", vu, "{}", 50, true), od_doc("ledger", pu, "{}", 51, true)});
    // Counts the two deleted documents, not the entry rows that go with the voucher.
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(od_int(t, "SELECT COUNT(*) FROM entries WHERE ledger=(SELECT id FROM ledgers WHERE uid='" + pu + "')"),
              0);
    EXPECT_EQ(od_int(t, "SELECT COUNT(*) FROM bills WHERE name='B-1'"), 0);
}

}  // namespace
