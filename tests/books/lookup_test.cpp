// Look-ups of the masters held in memory, the group tree, the posting filter
// and the working place.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include "books/books.h"
#include "books/sync_log.h"
#include "books_test_util.h"
#include "tests/support/test_support.h"

namespace {

// Checks what the books answer from their masters in memory against rows written straight into the
// database. SetUp() makes a company in a temporary directory and opens it; a test then adds
// masters through sql(), which reloads the lists, and asks by name, by id or through the group
// tree. The later tests set working_date, working_branch and working_tender directly on the books,
// and the posting filter, caption, godowns and opening balances must follow at once, with no
// reload. For the two place fields 0 means everywhere and -1 means head office or no tender.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.str("books.db");
        bt::make_company(path);
        b.open_company(path);
    }
    // The reload after the write is needed because look-ups read the lists in memory and not the
    // tables. Take records afresh after each call instead of keeping pointers from before it.
    void sql(const std::string& text) {
        exec_sql(b.db, text);
        b.load_masters();
    }
    std::int64_t gid(const char* name) { return b.group_id_by_name(name); }
    // An unknown name gives -999, which no ledger here has, so a misspelt name fails a comparison
    // instead of dereferencing null.
    std::int64_t lid(const char* name) {
        const Ledger* l = b.ledger_by_name(name);
        return l ? l->id : -999;
    }

    // Members are destroyed in reverse order, so the books go first and the temporary directory
    // object last; keep tmp declared above b.
    testsupport::TempDir tmp;
    std::string path;
    Books b;
};

TEST_F(Lookups, NamesAreTrimmedAndCompareInLowerCase) {
    for (const char* text : {"Cash", "CASH", "  cash  ", "\tCaSh\r\n", "\n cash\t"}) {
        const Ledger* l = b.ledger_by_name(text);
        ASSERT_NE(l, nullptr) << "'" << text << "'";
        EXPECT_EQ(l->name, "Cash");
    }
    // Only the ends are trimmed: a space inside the text counts, and an empty text finds nothing.
    EXPECT_EQ(b.ledger_by_name("ca sh"), nullptr);
    EXPECT_EQ(b.ledger_by_name(""), nullptr);
    EXPECT_EQ(b.group_by_name(" sundry DEBTORS ")->name, "Sundry Debtors");
    EXPECT_EQ(b.godown_by_name("main location")->name, "Main Location");
    EXPECT_EQ(b.vtype_by_name(" SALES ")->name, "Sales");
    EXPECT_EQ(b.unit_by_symbol("nos")->symbol, "Nos");
    // Only ASCII letters fold: other bytes must match exactly.
    sql("INSERT INTO ledgers(name,grp) VALUES('Ärzte Bedarf',0)");
    EXPECT_NE(b.ledger_by_name("ärzte bedarf"), b.ledger_by_name("Ärzte Bedarf"));
    EXPECT_NE(b.ledger_by_name("Ärzte BEDARF"), nullptr);
}

TEST_F(Lookups, AnAliasNeverBeatsAName) {
    sql("INSERT INTO ledgers(name,alias,grp) VALUES('Ravi Stores','RS',0),('Mohan Traders','Ravi Stores',0),"
        "('Rs','',0),('Alpha One','Shared',0),('Beta Two','shared',0)");
    EXPECT_EQ(b.ledger_by_name("rs")->name, "Rs");              // a name wins over an earlier alias
    // This text is one ledger's name and the alias of Mohan Traders. The name answers, and the
    // ledger that loses its alias is still found by its own name.
    EXPECT_EQ(b.ledger_by_name("ravi stores")->name, "Ravi Stores");
    EXPECT_EQ(b.ledger_by_name("Mohan Traders")->name, "Mohan Traders");
    EXPECT_EQ(b.ledger_by_name("SHARED")->name, "Alpha One");   // the earlier alias keeps its key
    sql("INSERT INTO groups(name,alias,nature) VALUES('Debtors North','Sundry Debtors','A'),('Staff','stf','E')");
    EXPECT_EQ(b.group_by_name("Sundry Debtors")->name, "Sundry Debtors");
    EXPECT_EQ(b.group_by_name("STF")->name, "Staff");
    // Soap, with the alias, is inserted before the item of that name, so coming first must not let
    // an alias keep the key.
    sql("INSERT INTO items(name,alias) VALUES('Soap','Sabun'),('Sabun','')");
    EXPECT_EQ(b.item_by_name("sabun")->name, "Sabun");
    // Voucher types, godowns and the others have no aliases.
    sql("UPDATE ledgers SET alias='Petty' WHERE name='Cash'");
    EXPECT_EQ(b.ledger_by_name("petty")->name, "Cash");
}

TEST_F(Lookups, ById) {
    sql("INSERT INTO dims(id,dkind,name) VALUES(3,'Branch','Jaipur'),(9,'Tender','Bridge Work');"
        "INSERT INTO stock_groups(id,name) VALUES(4,'Soaps');INSERT INTO stock_cats(id,name) VALUES(5,'Bath');"
        "INSERT INTO cost_centres(id,name,employee) VALUES(6,'Asha',1);"
        "INSERT INTO items(id,name,unit) VALUES(7,'Soap',(SELECT id FROM units WHERE symbol='Pcs')),(8,'Odd',999)");
    const Ledger* cash = b.ledger_by_name("Cash");
    // The id and the name lead to the same record in the list, so the pointers themselves are
    // equal.
    EXPECT_EQ(b.ledger_by_id(cash->id), cash);
    EXPECT_EQ(b.ledger_by_id(123456), nullptr);
    EXPECT_EQ(b.group_by_id(gid("Sundry Debtors"))->name, "Sundry Debtors");
    EXPECT_EQ(b.vtype_by_id(b.vtype_by_name("Receipt")->id)->name, "Receipt");
    EXPECT_EQ(b.godown_by_id(b.godown_by_name("Main Location")->id)->name, "Main Location");
    EXPECT_EQ(b.cost_centre_by_id(6)->name, "Asha");
    EXPECT_TRUE(b.cost_centre_by_id(6)->employee);
    EXPECT_EQ(b.stock_group_by_id(4)->name, "Soaps");
    // Id 0 is how a row says it has no group, unit or dim, so it must find no record; the same
    // goes for -1, which is a working place value and not an id.
    EXPECT_EQ(b.stock_group_by_id(0), nullptr);
    EXPECT_EQ(b.unit_by_id(0), nullptr);
    EXPECT_EQ(b.stock_category_by_id(5)->name, "Bath");
    EXPECT_EQ(b.stock_category_by_name("  BATH "), b.stock_category_by_id(5));
    EXPECT_EQ(b.dim_by_id(3)->name, "Jaipur");
    EXPECT_EQ(b.dim_by_id(0), nullptr);
    EXPECT_EQ(b.dim_by_id(-1), nullptr);
    EXPECT_EQ(b.item_unit(7), "Pcs");
    // Item 8 exists but its unit 999 does not, and item 12345 does not exist at all; both give an
    // empty symbol.
    EXPECT_EQ(b.item_unit(8), "");
    EXPECT_EQ(b.item_unit(12345), "");
}

TEST_F(Lookups, DimsByKindAndName) {
    sql("INSERT INTO dims(id,dkind,name) VALUES(3,'Branch','Jaipur'),(9,'Tender','Bridge Work')");
    // An empty kind searches the dims of every kind. The name is trimmed and folded as for other
    // masters.
    EXPECT_EQ(b.dim_by_name("", " bridge work ")->id, 9);
    EXPECT_EQ(b.dim_by_name("Tender", "Bridge Work")->id, 9);
    EXPECT_EQ(b.dim_by_name("Branch", "Bridge Work"), nullptr);
    EXPECT_EQ(b.dim_by_name("tender", "Bridge Work"), nullptr);  // the kind is exact
    const auto branches = b.dims_of_kind("Branch");
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[0].name, "Jaipur");
    EXPECT_TRUE(b.dims_of_kind("branch").empty());
}

TEST_F(Lookups, LedgerNamesForDisplay) {
    sql("INSERT INTO ledgers(name,alias,grp) VALUES('Ravi Stores','RS',0)");
    const std::int64_t ravi = lid("Ravi Stores"), cash = lid("Cash");
    EXPECT_EQ(b.ledger_name(ravi), "Ravi Stores");
    EXPECT_EQ(b.ledger_name(424242), "");
    // Mode 1 shows the alias, mode 2 the name with the alias in brackets, and mode 0 the name
    // alone. Cash has no alias, so modes 1 and 2 fall back to its name.
    EXPECT_EQ(b.ledger_display_name(ravi, 1), "RS");
    EXPECT_EQ(b.ledger_display_name(ravi, 2), "Ravi Stores (RS)");
    EXPECT_EQ(b.ledger_display_name(ravi, 0), "Ravi Stores");
    EXPECT_EQ(b.ledger_display_name(cash, 1), "Cash");
    EXPECT_EQ(b.ledger_display_name(cash, 2), "Cash");
    EXPECT_EQ(b.ledger_display_name(424242, 2), "");
}

TEST_F(Lookups, NameInUse) {
    const std::int64_t sales = gid("Sales Accounts");
    // The second argument is a ledger id and the third a group id. A value of -1 leaves that kind
    // out of the check, 0 checks against every record of the kind, and a real id skips that one
    // record, so a master being altered may keep its own name.
    EXPECT_TRUE(b.name_in_use("Sales Accounts", -1, 0));
    EXPECT_TRUE(b.name_in_use("  sales accounts ", -1, 0));
    EXPECT_FALSE(b.name_in_use("sales accounts", -1, sales));
    // Group names are checked against groups only, ledger names against ledgers only.
    EXPECT_FALSE(b.name_in_use("Cash", -1, 0));
    EXPECT_TRUE(b.name_in_use("cash", 0, -1));
    EXPECT_FALSE(b.name_in_use("cash", lid("Cash"), -1));
    EXPECT_FALSE(b.name_in_use("Sales Accounts", 0, -1));
}

TEST_F(Lookups, AReloadGivesNewRecords) {
    const Ledger* before = b.ledger_by_name("Cash");
    // The id is copied out before the reload, so that the old pointer need not be read afterwards.
    const std::int64_t id = before->id;
    sql("UPDATE ledgers SET opening=500 WHERE name='Cash'");
    const Ledger* after = b.ledger_by_name("Cash");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, id);
    EXPECT_EQ(after->opening, 500);
}

TEST_F(Lookups, AStaleIndexPositionAnswersNone) {
    const std::int64_t id = lid("Cash");
    b.ledgers.clear();  // lists emptied without a reload
    // Clearing the list leaves the index as the load built it, so its position for Cash now lies
    // past the end. Both look-ups must notice that and answer null.
    EXPECT_EQ(b.ledger_by_id(id), nullptr);
    EXPECT_EQ(b.ledger_by_name("Cash"), nullptr);
}

// ---------------------------------------------------------------------------
// Group tree.

TEST_F(Lookups, GroupTree) {
    // Two rows are odd on purpose: Staff Costs carries the nature X although the group above it is
    // an expense, and the ledger Lost sits in group 777, which does not exist.
    sql("INSERT INTO groups(name,parent,nature,sortkey) VALUES('North Debtors',(SELECT id FROM groups WHERE "
        "name='Sundry Debtors'),'A',1000),('Staff Costs',(SELECT id FROM groups WHERE name='Indirect Expenses'),'X',1000);"
        "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',(SELECT id FROM groups WHERE name='North Debtors')),"
        "('Tea',(SELECT id FROM groups WHERE name='Staff Costs')),('Lost',777),"
        "('Mohan',(SELECT id FROM groups WHERE name='Sundry Creditors'))");
    EXPECT_TRUE(b.is_party(lid("Ravi Stores")));
    EXPECT_TRUE(b.is_party(lid("Mohan")));
    EXPECT_FALSE(b.is_party(lid("Cash")));
    // A group counts as being under itself. The other cases climb the parents, and id 0 or an
    // unknown group name answers false.
    EXPECT_TRUE(b.group_is_under(gid("Sundry Debtors"), "Sundry Debtors"));
    EXPECT_TRUE(b.group_is_under(gid("North Debtors"), "current assets"));
    EXPECT_FALSE(b.group_is_under(gid("North Debtors"), "Sundry Creditors"));
    EXPECT_FALSE(b.group_is_under(0, "Sundry Debtors"));
    EXPECT_FALSE(b.group_is_under(gid("North Debtors"), "No Such Group"));
    EXPECT_TRUE(b.ledger_is_under(lid("Tea"), "Indirect Expenses"));
    EXPECT_FALSE(b.ledger_is_under(424242, "Indirect Expenses"));
    EXPECT_EQ(b.ledger_nature(lid("Tea")), 'E');  // the primary group's nature
    EXPECT_EQ(b.ledger_nature(lid("Profit & Loss A/c")), 'L');
    // With no group to climb from, whether the group is missing or the ledger itself is, the
    // nature falls back to A.
    EXPECT_EQ(b.ledger_nature(lid("Lost")), 'A');
    EXPECT_EQ(b.ledger_nature(424242), 'A');
    // The climb ends at the group without a parent, which is its own primary group; an id that is
    // no group comes back unchanged.
    EXPECT_EQ(b.primary_group(gid("North Debtors")), gid("Current Assets"));
    EXPECT_EQ(b.primary_group(gid("Current Assets")), gid("Current Assets"));
    EXPECT_EQ(b.primary_group(98765), 98765);
    EXPECT_EQ(b.child_groups(gid("Sundry Debtors")), std::vector<std::int64_t>{gid("North Debtors")});
    EXPECT_EQ(b.group_ledgers(gid("Cash-in-Hand")), std::vector<std::int64_t>{lid("Cash")});
    const auto primaries = b.child_groups(0);
    // Asking for the children of 0 lists the groups without a parent. Both groups added above have
    // one, so the fifteen all come with the new company.
    EXPECT_EQ(primaries.size(), 15u);
    EXPECT_EQ(primaries.front(), gid("Capital Account"));
}

TEST_F(Lookups, LedgersUnderWalkDepthFirstWithUngroupedFirst) {
    sql("INSERT INTO groups(name,parent,nature,sortkey) VALUES('North Debtors',(SELECT id FROM groups WHERE "
        "name='Sundry Debtors'),'A',1000);"
        "INSERT INTO ledgers(name,grp) VALUES('Ravi',(SELECT id FROM groups WHERE name='North Debtors')),"
        "('Asha',(SELECT id FROM groups WHERE name='Sundry Debtors')),"
        "('Bank of India',(SELECT id FROM groups WHERE name='Bank Accounts'))");
    // A group's own ledgers come before those of its child groups: Asha sits directly in Sundry
    // Debtors, Ravi one level down in North Debtors.
    std::vector<std::int64_t> expected = {lid("Asha"), lid("Ravi")};
    EXPECT_EQ(b.ledgers_under(gid("Sundry Debtors")), expected);
    expected = {lid("Bank of India"), lid("Cash"), lid("Asha"), lid("Ravi")};
    EXPECT_EQ(b.ledgers_under(gid("Current Assets")), expected);
    const auto all = b.ledgers_under(0);
    EXPECT_EQ(all.size(), b.ledgers.size());
    EXPECT_EQ(all.front(), lid("Profit & Loss A/c"));  // no group: first

    std::map<std::int64_t, LedgerTotals> totals;
    totals[lid("Ravi")] = {100, 50, 20};
    totals[lid("Asha")] = {1, 2, 3};
    totals[lid("Cash")] = {1000, 0, 0};
    const LedgerTotals t = b.group_totals(gid("Sundry Debtors"), totals);
    // Only Ravi and Asha lie under Sundry Debtors: 100+1, 50+2 and 20+3. Cash, with its 1000, is
    // in another branch of the tree and must not be added.
    EXPECT_EQ(t.opening, 101);
    EXPECT_EQ(t.debit, 52);
    EXPECT_EQ(t.credit, 23);
    const LedgerTotals none = b.group_totals(gid("Sundry Creditors"), totals);
    EXPECT_EQ(none.opening + none.debit + none.credit, 0);
}

// Stored data with a cycle in the group tree must not hang any walk.
TEST_F(Lookups, CyclesInStoredGroupsEndEveryWalk) {
    // Groups 501 and 502 are each other's parent, 503 is its own parent, and 504 hangs below the
    // loop without being part of it.
    sql("INSERT INTO groups(id,name,parent,nature) VALUES(501,'Loop A',502,'A'),(502,'Loop B',501,'A'),"
        "(503,'Self',503,'E'),(504,'Below Loop',501,'A');"
        "INSERT INTO ledgers(name,grp) VALUES('In A',501),('In B',502),('In Self',503),('Below',504)");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(b.group_is_under(504, "Sundry Debtors"));
    EXPECT_TRUE(b.group_is_under(504, "Loop B"));
    EXPECT_FALSE(b.is_party(lid("In Self")));
    // A climb from 504 goes round 501 and 502 and has no top to reach, so any group on the way is
    // accepted as the answer.
    const std::int64_t top = b.primary_group(504);
    EXPECT_TRUE(top == 501 || top == 502 || top == 504);
    EXPECT_NE(b.ledger_nature(lid("Below")), '\0');
    // The walk comes back to 501 through 502, yet each ledger must be listed once. Both lists are
    // sorted because the order does not matter here.
    auto under_a = b.ledgers_under(501);
    std::sort(under_a.begin(), under_a.end());
    std::vector<std::int64_t> expected = {lid("In A"), lid("In B"), lid("Below")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(under_a, expected);
    EXPECT_EQ(b.ledgers_under(503), std::vector<std::int64_t>{lid("In Self")});
    // The groups of the cycle are unreachable from the top; they are left out.
    EXPECT_EQ(b.ledgers_under(0).size(), b.ledgers.size() - 4);
    std::map<std::int64_t, LedgerTotals> totals;
    totals[lid("In A")] = {5, 0, 0};
    // From 502 the walk reaches In A through 501. Its 5 must be counted once; a second round of
    // the loop would make it 10.
    EXPECT_EQ(b.group_totals(502, totals).opening, 5);
    // The clock covers all the walks above, so one that does end, but only after a huge number of
    // visits, fails as well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kBlowUpLimit);
}

TEST_F(Lookups, ADeepChainOfGroupsIsWalkedWhole) {
    exec_sql(b.db, "INSERT INTO groups(id,name,parent,nature) VALUES(100000,'G0',0,'A')");
    {
        // One transaction holds all 20000 inserts, which SQLite would otherwise commit one by one.
        // The flag is turned off again before the commit, and the scope closes the transaction
        // before the masters are loaded.
        db::Transaction tx(b.db);
        set_sync_applying(b, true);
        db::Statement st(b.db, "INSERT INTO groups(id,name,parent,nature) VALUES(?,?,?,'A')");
        for (int i = 1; i <= 20000; ++i) {
            // Group 100000+i is named G followed by i and has the group before it as parent, so
            // 120000 is G20000, 20000 steps below G0.
            st.bind_int(100000 + i).bind_text('G' + std::to_string(i)).bind_int(100000 + i - 1);
            st.run();
        }
        exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Deep',120000)");
        set_sync_applying(b, false);
        tx.commit();
    }
    b.load_masters();
    // The walk down has no such limit as the climb: it must pass all 20000 levels to find the one
    // ledger at the bottom.
    EXPECT_EQ(b.ledgers_under(100000), std::vector<std::int64_t>{lid("Deep")});
    // Upward walks stop after 64 parents.
    EXPECT_FALSE(b.group_is_under(120000, "G0"));
    // From G20000, 64 steps up end at 20000-64, so G19936 is the last group compared and G19935 is
    // just out of reach.
    EXPECT_TRUE(b.group_is_under(120000, "G19936"));
    EXPECT_FALSE(b.group_is_under(120000, "G19935"));
    // The same limit decides the primary group here: the climb stops at 119936 although that group
    // still has a parent.
    EXPECT_EQ(b.primary_group(120000), 100000 + 20000 - 64);
}

// ---------------------------------------------------------------------------
// Posting filter and working place.

TEST_F(Lookups, PostingFilterText) {
    b.working_date = 20260401;
    // The working date is written into the text itself, so a filter built before a change of date
    // or place keeps the old values; build it anew after each change.
    EXPECT_EQ(b.posting_filter("v"),
              "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=20260401)");
    EXPECT_EQ(b.place_condition("v"), "");
    // With -1 the condition asks for 0, and COALESCE lets a NULL branch count as 0 too. The place
    // condition starts with AND so that it can be appended to another condition, and it is empty
    // when both places are 0.
    b.working_branch = -1;
    b.working_tender = 9;
    EXPECT_EQ(b.place_condition("vv"), " AND COALESCE(vv.branch,0)=0 AND COALESCE(vv.tender,0)=9");
    EXPECT_EQ(b.posting_filter("v"),
              "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=20260401) AND "
              "COALESCE(v.branch,0)=0 AND COALESCE(v.tender,0)=9");
    // The alias becomes part of the SQL text, so anything but a plain identifier is refused: an
    // empty one, one starting with a digit, or one holding a dot, a space or other punctuation.
    for (const char* bad : {"", "v;", "v.x", "1v", "v OR 1=1", "v--"}) {
        EXPECT_THROW(b.posting_filter(bad), std::runtime_error) << bad;
        EXPECT_THROW(b.place_condition(bad), std::runtime_error) << bad;
    }
}

TEST_F(Lookups, PostingFilterSelectsWhatCounts) {
    // Plain exec_sql() is enough, as vouchers are read from the table and not from the masters.
    // With the working date 20260501, post-dated voucher 1 counts on its own day and 2, a day
    // later, does not; 3 is later still but not post-dated, so it counts. Vouchers 4, 5 and 6 each
    // fail one of the three flags.
    exec_sql(b.db, R"SQL(
        INSERT INTO vouchers(id,vtype,date,postdated,posting,optional,cancelled,branch,tender) VALUES
          (1,1,20260501,1,1,0,0,0,0),
          (2,1,20260502,1,1,0,0,0,0),
          (3,1,20270101,0,1,0,0,0,0),
          (4,1,20260101,0,0,0,0,0,0),
          (5,1,20260101,0,1,1,0,0,0),
          (6,1,20260101,0,1,0,1,0,0),
          (7,1,20260101,0,1,0,0,NULL,NULL),
          (8,1,20260101,0,1,0,0,3,9);
    )SQL");
    b.working_date = 20260501;
    // The filter is built inside the lambda, so each call sees the place set just before it. The
    // inner query sorts the ids before they are joined.
    auto counted = [&] {
        return bt::rows(b.db, "SELECT group_concat(id) FROM (SELECT v.id FROM vouchers v WHERE " +
                                  b.posting_filter("v") + " ORDER BY v.id)");
    };
    EXPECT_EQ(counted(), "1,3,7,8\n");
    // Head office keeps voucher 7, whose branch is NULL, and drops 8, which belongs to branch 3.
    b.working_branch = -1;
    EXPECT_EQ(counted(), "1,3,7\n");
    b.working_branch = 3;
    EXPECT_EQ(counted(), "8\n");
    b.working_branch = 0;
    b.working_tender = 9;
    EXPECT_EQ(counted(), "8\n");
}

TEST_F(Lookups, PlaceCaption) {
    sql("INSERT INTO dims(id,dkind,name) VALUES(3,'Branch','Jaipur'),(9,'Tender','Bridge Work')");
    EXPECT_EQ(b.place_caption(), "");
    b.working_branch = 3;
    EXPECT_EQ(b.place_caption(), "Branch: Jaipur");
    b.working_branch = -1;
    b.working_tender = 9;
    EXPECT_EQ(b.place_caption(), "Branch: Head Office  |  Tender: Bridge Work");
    b.working_branch = 0;
    // No dim has the id 55, so the caption reads as it would for -1; the unknown branch 77 below
    // likewise shows as head office. A place of 0 leaves its part out.
    b.working_tender = 55;
    EXPECT_EQ(b.place_caption(), "Tender: No tender");
    b.working_branch = 77;
    EXPECT_EQ(b.place_caption(), "Branch: Head Office  |  Tender: No tender");
}

TEST_F(Lookups, GodownsOfThePlace) {
    sql("INSERT INTO godowns(id,name,branch,tender) VALUES(20,'Jaipur Store',3,0),(21,'Bridge Site',3,9),"
        "(22,'A Site',3,9)");
    EXPECT_TRUE(b.godown_in_place(20));
    b.working_branch = 3;
    EXPECT_TRUE(b.godown_in_place(20));
    EXPECT_FALSE(b.godown_in_place(b.godown_by_name("Main Location")->id));
    b.working_tender = 9;
    // Both parts of the place must match: godown 20 is in branch 3 but has no tender, so choosing
    // tender 9 shuts it out.
    EXPECT_FALSE(b.godown_in_place(20));
    EXPECT_TRUE(b.godown_in_place(21));
    b.working_branch = -1;
    b.working_tender = -1;
    EXPECT_TRUE(b.godown_in_place(424242));  // unknown counts as head office, no tender
    // Godowns 21 and 22 both fit, and A Site sorts before Bridge Site although its id is higher.
    EXPECT_EQ(b.place_godown(3, 9), 22);       // first by name
    EXPECT_EQ(b.place_godown(-1, -1), b.godown_by_name("Main Location")->id);
    // Branch 4 has no godown, and 0 is the answer for none.
    EXPECT_EQ(b.place_godown(4, 0), 0);
}

TEST_F(Lookups, OpeningBalanceOfThePlace) {
    // The shares include cases that must not disturb the sums: a second row of 0 for branch 4, one
    // for dim 0, and one for dim 88, which does not exist.
    sql("INSERT INTO dims(id,dkind,name) VALUES(3,'Branch','Jaipur'),(4,'Branch','Ajmer'),(5,'Branch','Kota'),"
        "(9,'Tender','Bridge Work');"
        "INSERT INTO ledgers(id,name,grp,opening) VALUES(50,'Ravi',0,100000);"
        "INSERT INTO dim_openings(ledger,dim,amount) VALUES(50,3,30000),(50,4,20000),(50,4,0),(50,9,7000),"
        "(50,0,11),(50,88,13)");
    // The reference into the list may be kept for the whole test because nothing reloads the
    // masters after this line.
    const Ledger& ravi = *b.ledger_by_id(50);
    EXPECT_EQ(b.ledger_opening(ravi), 100000);
    b.working_branch = 3;
    EXPECT_EQ(b.ledger_opening(ravi), 30000);
    b.working_branch = 5;
    // Kota has no share of its own, so its opening is 0 and not the ledger's whole 100000.
    EXPECT_EQ(b.ledger_opening(ravi), 0);
    b.working_branch = -1;
    // Head office gets what the branches leave: 100000-30000-20000. The tender's 7000 and the rows
    // for dims 0 and 88 are not taken off.
    EXPECT_EQ(b.ledger_opening(ravi), 50000);
    b.working_tender = -1;  // the tender rule governs
    // With both places set, only tenders are taken off: 100000-7000, with the branch shares left
    // in.
    EXPECT_EQ(b.ledger_opening(ravi), 93000);
    b.working_tender = 9;
    EXPECT_EQ(b.ledger_opening(ravi), 7000);
    // Shares are listed by dim and only for the kind asked; the row of 0 gives branch 4 no second
    // entry.
    const auto shares = b.ledger_dim_openings(50, "Branch");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0], std::make_pair(std::int64_t{3}, std::int64_t{30000}));
    EXPECT_EQ(shares[1], std::make_pair(std::int64_t{4}, std::int64_t{20000}));
    EXPECT_EQ(b.ledger_dim_openings(50, "Tender").size(), 1u);
    EXPECT_TRUE(b.ledger_dim_openings(51, "Branch").empty());
}

}  // namespace
