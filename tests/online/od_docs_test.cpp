// Reading documents from the books: bodies of every kind, references as
// uids, child arrays, the outbox turned into the documents of a push, and
// every body checked by python3's json reader.
#include <gtest/gtest.h>

#include "online/docs.h"
#include "tests/online/od_fixture.h"

namespace {

using odtest::od_int;
using odtest::od_text;

// Checks that rows in a company's database are turned into the right JSON documents, one at a time
// through read_document or in batches through read_outbox. Each test works on a newly created
// company, puts in rows with plain SQL or the shared row helpers, then reads them back through the
// same open database. References are compared with uids looked up by separate queries, so a row id
// leaking into a body shows up. The derived suite sends a whole company's documents through
// python3 for a second opinion on the JSON.
class OdReading : public ::testing::Test {
protected:
    odtest::OdCompany co;
    // Bound to the database inside co, so it must stay declared after co: members are initialised
    // in declaration order.
    db::Database& d = co.db();

    // Builds a new UidMap on each call, so nothing looked up before a test's later inserts is
    // carried into the read. A failed read is recorded but does not stop the test; the caller then
    // gets whatever is in out.
    Json doc(const std::string& kind, const std::string& uid) {
        docsync::UidMap uids(d);
        Json out;
        EXPECT_TRUE(docsync::read_document(d, uids, kind, uid, out)) << kind << " " << uid;
        return out;
    }
    // An id that matches no row yields "(no row)" from od_text, which then fails the read or the
    // comparison instead of passing unnoticed.
    std::string uid(const std::string& table, std::int64_t id) {
        return od_text(d, "SELECT uid FROM " + table + " WHERE id=" + std::to_string(id));
    }
    // Gives the JSON form, quotes included, so a comparison also tells the string "5" from the
    // number 5.
    static std::string text(const Json& j) {
        std::string s;
        json_write(s, j);
        return s;
    }
};

TEST_F(OdReading, BodiesCarryReferencesAsUidsAndNeverIds) {
    const std::int64_t party = odtest::od_ledger(d, "Ravi Stores");
    const std::int64_t v = odtest::od_voucher(d, party, 25000);
    exec_sql(d, "INSERT INTO groups(name,parent,nature) VALUES('Top Debtors',(SELECT id FROM groups WHERE "
                "name='Sundry Debtors'),'A')");
    const std::string sd = od_text(d, "SELECT uid FROM groups WHERE name='Sundry Debtors'");
    struct Case {
        const char* name;
        std::string kind, uid, member, expected;
    };
    // Expected values are JSON text: a reference is a quoted uid, the date stays a bare number, a
    // group whose parent is 0 gives an empty string and not 0, and a ledger without child rows
    // still carries an empty array.
    const Case cases[] = {
        {"group with a parent", "group", od_text(d, "SELECT uid FROM groups WHERE name='Top Debtors'"), "parent",
         "\"" + sd + "\""},
        {"group without parent", "group", od_text(d, "SELECT uid FROM groups WHERE parent=0 LIMIT 1"), "parent",
         "\"\""},
        {"ledger's group", "ledger", uid("ledgers", party), "grp", "\"" + sd + "\""},
        {"voucher's party", "voucher", uid("vouchers", v), "party", "\"" + uid("ledgers", party) + "\""},
        {"voucher's type", "voucher", uid("vouchers", v), "vtype",
         "\"" + od_text(d, "SELECT uid FROM vtypes WHERE name='Receipt'") + "\""},
        {"integer column", "voucher", uid("vouchers", v), "date", "20260510"},
        {"ledger without bills", "ledger", uid("ledgers", party), "opening_bills", "[]"},
        {"ledger without place openings", "ledger", uid("ledgers", party), "dim_openings", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json body = doc(c.kind, c.uid);
        EXPECT_EQ(text(body.get(c.member)), c.expected);
        // A member that is not in the body reads as Null, so these two lines check that neither
        // key was written.
        EXPECT_EQ(body.get("id").type, Json::Null);
        EXPECT_EQ(body.get("uid").type, Json::Null);
    }
}

TEST_F(OdReading, VoucherEntriesBillsAndItemLinesKeepTheirPlaces) {
    const std::int64_t party = odtest::od_ledger(d, "Ravi Stores");
    const std::int64_t v = odtest::od_voucher(d, party, 25000);
    exec_sql(d, "INSERT INTO units(symbol) VALUES('Crate9');INSERT INTO items(name,unit) VALUES('Soap',(SELECT id FROM "
                "units WHERE symbol='Crate9'));INSERT INTO cost_centres(name) VALUES('Shop');");
    const std::string vs = std::to_string(v);
    // Two item lines for one voucher: the first hangs on the entry with seq 1, the second has a
    // NULL entry and belongs to the voucher alone.
    exec_sql(d, "INSERT INTO cc_allocs(entry,cc,amount) SELECT id,(SELECT id FROM cost_centres WHERE name='Shop'),"
                "-25000 FROM entries WHERE voucher=" + vs + " AND seq=1;"
                "INSERT INTO inv(voucher,entry,seq,item,qty,rate,amount) SELECT " + vs +
                ",id,0,(SELECT id FROM items WHERE name='Soap'),2.5,0.1,18 FROM entries WHERE voucher=" + vs +
                " AND seq=1;INSERT INTO inv(voucher,entry,seq,item,qty,rate,amount) VALUES(" + vs +
                ",NULL,1,(SELECT id FROM items WHERE name='Soap'),18,-0.5,-250)");
    Json body = doc("voucher", uid("vouchers", v));
    const Json& entries = body.get("entries");
    ASSERT_EQ(entries.items.size(), 2u);
    EXPECT_EQ(entries.items[0].get("voucher").type, Json::Null);
    // od_voucher writes the Cash entry at seq 0 without a bill and the party entry at seq 1 with
    // bill B-1, so the first array is empty and the second holds one.
    EXPECT_EQ(text(entries.items[0].get("bills")), "[]");
    const Json& bills = entries.items[1].get("bills");
    ASSERT_EQ(bills.items.size(), 1u);
    EXPECT_EQ(bills.items[0].get("name").text, "B-1");
    EXPECT_EQ(bills.items[0].get("entry").type, Json::Null);
    EXPECT_EQ(entries.items[1].get("ccs").items.at(0).get("cc").text,
              od_text(d, "SELECT uid FROM cost_centres WHERE name='Shop'"));
    const Json& inv = body.get("inv");
    ASSERT_EQ(inv.items.size(), 2u);
    // An item line names its entry by place within the voucher, not by row id: the entry with seq
    // 1 reads as 1, and a NULL entry as -1.
    EXPECT_EQ(inv.items[0].get("entry").text, "1");
    EXPECT_EQ(inv.items[1].get("entry").text, "-1");
    // Numbers are compared as written text, so 0.1 must not come out with a tail of binary
    // rounding digits, nor 18 with a fraction.
    EXPECT_EQ(inv.items[0].get("qty").text, "2.5");
    EXPECT_EQ(inv.items[0].get("rate").text, "0.1");
    EXPECT_EQ(inv.items[1].get("qty").text, "18");
    EXPECT_EQ(inv.items[1].get("amount").text, "-250");
}

TEST_F(OdReading, BudgetLineReferenceFollowsItsKind) {
    // The ref column holds a bare row id, and the same id can exist in both groups and ledgers;
    // only the line's kind tells which table to look in. One line of each kind covers both ways.
    exec_sql(d, "INSERT INTO budgets(name) VALUES('Plan');"
                "INSERT INTO budget_lines(budget,kind,ref,amount) VALUES((SELECT id FROM budgets),'group',"
                "(SELECT id FROM groups WHERE name='Sundry Debtors'),100);"
                "INSERT INTO budget_lines(budget,kind,ref,amount) VALUES((SELECT id FROM budgets),'ledger',"
                "(SELECT id FROM ledgers WHERE name='Cash'),200);");
    Json body = doc("budget", od_text(d, "SELECT uid FROM budgets"));
    const Json& lines = body.get("lines");
    ASSERT_EQ(lines.items.size(), 2u);
    EXPECT_EQ(lines.items[0].get("ref").text, od_text(d, "SELECT uid FROM groups WHERE name='Sundry Debtors'"));
    EXPECT_EQ(lines.items[1].get("ref").text, od_text(d, "SELECT uid FROM ledgers WHERE name='Cash'"));
}

TEST_F(OdReading, MetaBodyLeavesOutLocalKeys) {
    // Mixes keys that must stay local (today, cfg.x.y and the sync_ ones) with two ordinary ones.
    // The NULL value of aa_first has to come out as an empty string, not as a JSON null.
    exec_sql(d, "INSERT OR REPLACE INTO meta(k,v) VALUES('today','20260101'),('cfg.x.y','Yes'),"
                "('sync_company','abc'),('sync_rev','9'),('zz_last','z'),('aa_first',NULL)");
    Json body = doc("meta", "company");
    EXPECT_EQ(body.get("today").type, Json::Null);
    EXPECT_EQ(body.get("cfg.x.y").type, Json::Null);
    EXPECT_EQ(body.get("sync_company").type, Json::Null);
    EXPECT_EQ(body.get("aa_first").text, "");
    EXPECT_EQ(body.get("aa_first").type, Json::String);
    ASSERT_FALSE(body.members.empty());
    // Strictly rising keys rule out duplicates too. A fixed order matters because od_snapshot
    // compares copies by their text.
    for (std::size_t i = 1; i < body.members.size(); ++i)
        EXPECT_LT(body.members[i - 1].first, body.members[i].first);
}

TEST_F(OdReading, OutboxIsReadInPiecesAndGoneRowsAreLeftOutButCounted) {
    // Drops what creating the company queued, so the counts below come from the 250 ledgers alone.
    clear_outbox(d);
    for (int i = 0; i < 250; ++i) odtest::od_ledger(d, "Party " + std::to_string(i));
    // A queued entry whose row has gone without its delete being logged.
    set_sync_applying(d, true);
    // Deleted while the applying flag is on, so no delete is logged and the entry for Party 3
    // points at nothing.
    exec_sql(d, "DELETE FROM ledgers WHERE name='Party 3'");
    set_sync_applying(d, false);
    std::int64_t last = 0;
    std::vector<docsync::Doc> docs = docsync::read_outbox(d, 200, last);
    // 200 entries are read, but Party 3 yields no document, leaving 199.
    EXPECT_EQ(docs.size(), 199u);
    // The mark is the id of the 200th entry, counting the skipped one, so trimming up to it also
    // clears the entry for Party 3.
    EXPECT_EQ(last, od_int(d, "SELECT id FROM sync_outbox ORDER BY id LIMIT 1 OFFSET 199"));
    exec_sql(d, "DELETE FROM ledgers WHERE name='Party 0'");
    trim_outbox(d, last);
    docs = docsync::read_outbox(d, 200, last);
    // Trimming leaves the 50 entries of Party 200 to 249, plus the delete of Party 0 logged after
    // the mark: 51, with the delete last.
    ASSERT_EQ(docs.size(), 51u);
    EXPECT_TRUE(docs.back().deleted);
    EXPECT_EQ(text(docs.back().body), "{}");
    EXPECT_EQ(docs.back().rev, 0);
}

TEST_F(OdReading, UnknownKindAndMissingRowReadNothing) {
    docsync::UidMap uids(d);
    Json out;
    // The uid is a real one; only the kind is wrong, being the table's name where "ledger" is
    // expected.
    EXPECT_FALSE(docsync::read_document(d, uids, "ledgers", od_text(d, "SELECT uid FROM ledgers LIMIT 1"), out));
    EXPECT_FALSE(docsync::read_document(d, uids, "ledger", "no-such-uid", out));
    EXPECT_FALSE(docsync::read_document(d, uids, "ledger", "", out));
}

// Every document of a company with rows of every kind, written out and read
// back by python3's json module: each line one object whose references are
// strings.
class OdReadingOutside : public OdReading {};

TEST_F(OdReadingOutside, EveryKindIsValidJsonForPython) {
    // Quotes, a backslash, a control character and a character outside ASCII each test the
    // writer's escaping or UTF-8. The space after \x01 also ends the hex escape.
    const std::int64_t party = odtest::od_ledger(d, "Ravi \"Quote\" Stores\\ \x01 ₹");
    odtest::od_voucher(d, party, 25000, 20260510, "line1\nline2\ttab");
    exec_sql(d, "INSERT INTO dims(dkind,name) VALUES('Branch','Jaipur');"
                "INSERT INTO stock_groups(name) VALUES('Soaps');INSERT INTO godowns(name) VALUES('Back');"
                "INSERT INTO cost_centres(name) VALUES('Shop');INSERT INTO budgets(name) VALUES('Plan');"
                "INSERT INTO items(name,grp,gst_rate) VALUES('Soap',(SELECT id FROM stock_groups),18.0);"
                "INSERT INTO item_openings(item,godown,qty,rate,amount) VALUES((SELECT id FROM items),"
                "(SELECT id FROM godowns WHERE name='Back'),1.5,2.25,338);"
                "INSERT INTO dim_openings(ledger,dim,amount) VALUES(" + std::to_string(party) +
                ",(SELECT id FROM dims),500);");
    std::string lines;
    std::set<std::string> kinds;
    // Queues the company's documents for upload, standard masters included; the limit of 100000 is
    // meant to take them in one read.
    fill_outbox_for_upload(d);
    std::int64_t last = 0;
    for (const docsync::Doc& doc : docsync::read_outbox(d, 100000, last)) {
        kinds.insert(doc.kind);
        json_write(lines, doc.body);
        lines += '\n';
    }
    EXPECT_EQ(kinds.size(), 12u);
    testsupport::write_file(co.dir.path() / "docs.jsonl", lines);
    // A failed assert or a line that does not parse ends python with a non-zero status, and its
    // message is shown through r.output. Reference keys may be missing, but where present must be
    // strings.
    const std::string script =
        "import json,sys\n"
        "n=0\n"
        "for line in open(sys.argv[1],encoding='utf-8'):\n"
        "    o=json.loads(line)\n"
        "    assert isinstance(o,dict)\n"
        "    for k in ('parent','grp','party','vtype','ledger'):\n"
        "        assert k not in o or isinstance(o[k],str),(k,o)\n"
        "    assert 'id' not in o and 'uid' not in o\n"
        "    n+=1\n"
        "print('docs',n)\n";
    testsupport::write_file(co.dir.path() / "check.py", script);
    testsupport::CommandRun r = testsupport::run_command("/usr/bin/python3 '" + co.dir.str("check.py") + "' '" +
                                                         co.dir.str("docs.jsonl") + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // The script counts the objects it parsed, which must equal the newlines written, one for each
    // document.
    EXPECT_EQ(r.output, "docs " + std::to_string(std::count(lines.begin(), lines.end(), '\n')) + "\n");
}

}  // namespace
