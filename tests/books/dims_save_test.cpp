// Branches and tenders with their own godowns, and ledger openings split
// over them.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/books/master_fixture.h"

namespace {

// Fixture whose helpers save through Books and hand back the same Dim that save_dim worked on, so
// the id it was given, its trimmed name and any branch that was reset can be used by the test
// afterwards.
class Dims : public mt::NewCompany {
public:
    // save_dim writes its results into d, so the returned value carries the new id. Later saves of
    // that Dim alter the same row rather than add another.
    Dim branch(const std::string& name) {
        Dim d;
        d.dkind = "Branch";
        d.name = name;
        b.save_dim(d);
        return d;
    }
    // of_branch is passed on unchecked: a tender is expected to accept 0 or a negative number as
    // well as the id of a branch.
    Dim tender(const std::string& name, std::int64_t of_branch) {
        Dim d;
        d.dkind = "Tender";
        d.name = name;
        d.branch = of_branch;
        b.save_dim(d);
        return d;
    }
    // Ordered by id, so rows come in the order they were made and the company's Main Location is
    // first.
    std::string godown_rows() { return rows("SELECT name, branch, tender FROM godowns ORDER BY id"); }
};

// The clash test ignores case and covers branches and tenders together; the message names the kind
// that already holds the name.
TEST_F(Dims, NamesAreUniqueAcrossBothKinds) {
    Dim north = branch(" North ");
    EXPECT_EQ(north.name, "North");
    Dim t;
    t.dkind = "Tender";
    t.name = "NORTH";
    EXPECT_EQ(error_of([&] { b.save_dim(t); }), "'NORTH' already exists (as a branch)");
    Dim site;
    site.dkind = "Site";
    site.name = "South";
    EXPECT_EQ(error_of([&] { b.save_dim(site); }), "A branch or a tender");
    Dim blank;
    blank.name = "  ";
    EXPECT_EQ(error_of([&] { b.save_dim(blank); }), "Name cannot be blank");
    // Its own name in another case is no clash.
    north.name = "NORTH";
    // north has its id by now, so the search for a clash has to leave out its own row; otherwise
    // no branch could be saved a second time.
    EXPECT_EQ(error_of([&] { b.save_dim(north); }), "");
}

// Saving the first branch has three effects besides its own row: the godown feature flag goes from
// 0 to 1, a godown is made for it, and the history gets an entry. A later save only updates the
// row and logs "Altered".
TEST_F(Dims, NewBranchGetsItsGodownAndSwitchesGodownsOn) {
    EXPECT_EQ(b.get_meta("f_godowns"), "0");
    Dim north = branch("North");
    EXPECT_EQ(b.get_meta("f_godowns"), "1");
    const std::string id = std::to_string(north.id);
    EXPECT_EQ(godown_rows(), "Main Location|0|0\nNorth Godown|" + id + "|0\n");
    EXPECT_EQ(rows("SELECT kind, action, name FROM history WHERE kind='Branch'"), "Branch|Created|North\n");

    // Saving it again makes nothing and moves nothing.
    north.code = "  N1 ";
    // A branch cannot belong to another branch, so this 7 must be dropped: save_dim resets it to 0
    // in the caller's struct as well as in the row.
    north.branch = 7;
    b.save_dim(north);
    EXPECT_EQ(north.branch, 0);
    // Unlike the name, the code is trimmed only on its way into the table; the caller's copy keeps
    // its spaces.
    EXPECT_EQ(north.code, "  N1 ");
    EXPECT_EQ(rows("SELECT code, branch FROM dims WHERE id=" + id), "N1|0\n");
    EXPECT_EQ(godown_rows(), "Main Location|0|0\nNorth Godown|" + id + "|0\n");
    EXPECT_EQ(rows("SELECT action FROM history WHERE kind='Branch' ORDER BY id"), "Created\nAltered\n");
}

// The godown name is tried plain first, then with 2, 3 and so on, ignoring case, until one is
// free. "north godown" therefore pushes North to "North Godown 2", and South, with both the plain
// name and 2 taken, gets 3.
TEST_F(Dims, TakenGodownNamesGetANumber) {
    Godown g;
    g.name = "north godown";
    b.save_godown(g);
    Dim north = branch("North");
    EXPECT_EQ(b.godown_by_name("North Godown 2")->branch, north.id);
    Godown g3;
    g3.name = "South Godown 2";
    b.save_godown(g3);
    Godown g4;
    g4.name = "South Godown";
    b.save_godown(g4);
    Dim south = branch("South");
    EXPECT_EQ(b.godown_by_name("South Godown 3")->branch, south.id);
}

// A tender's godown is tied to it by the tender column and copies the branch of the tender. Saving
// the tender again must find that godown and update it, not add a second.
TEST_F(Dims, TenderSiteFollowsItsBranch) {
    Dim north = branch("North");
    Dim south = branch("South");
    Dim bridge = tender("Bridge", north.id);
    const std::string n = std::to_string(north.id), s = std::to_string(south.id), t = std::to_string(bridge.id);
    EXPECT_EQ(rows("SELECT name, branch, tender FROM godowns WHERE tender<>0"), "Bridge Site|" + n + "|" + t + "\n");

    // Moved to another branch: the site moves along, no second one is made.
    bridge.branch = south.id;
    b.save_dim(bridge);
    EXPECT_EQ(rows("SELECT name, branch, tender FROM godowns WHERE tender<>0"), "Bridge Site|" + s + "|" + t + "\n");

    // A tender of no branch (negative counts as none) sits at head office.
    Dim road = tender("Road", -1);
    EXPECT_EQ(rows("SELECT name, branch FROM godowns WHERE tender=" + std::to_string(road.id)), "Road Site|0\n");
    EXPECT_EQ(rows("SELECT branch FROM dims WHERE id=" + std::to_string(road.id)), "-1\n");
    // Saving with the stored -1 still in place must again resolve to head office, so the godown
    // list has to come out identical.
    const std::string before = godown_rows();
    b.save_dim(road);
    EXPECT_EQ(godown_rows(), before);
}

// Adds two branches, a tender under North and a debtor with an opening of 10,000.00 (1000000
// paise), the limit that the splits below are measured against.
class DimOpenings : public Dims {
public:
    Dim north, south, bridge;
    std::int64_t party = 0;
    void SetUp() override {
        Dims::SetUp();
        north = branch("North");
        south = branch("South");
        bridge = tender("Bridge", north.id);
        Ledger l;
        l.name = "Ravi Stores";
        l.grp = group("Sundry Debtors");
        l.opening = 1000000;
        party = b.save_ledger(l);
    }
    // Reads the split from the table rather than from memory, in the order the rows were inserted
    // and for the one party only.
    std::string stored() {
        return rows("SELECT d.name, o.amount FROM dim_openings o JOIN dims d ON d.id=o.dim WHERE o.ledger=" +
                    std::to_string(party) + " ORDER BY o.id");
    }
};

// The shares of one kind may add up to the opening exactly, but not pass it. 600000 + 400000 =
// 1000000 is accepted, while 600000 + 500000 = 1100000 is refused.
TEST_F(DimOpenings, SplitMayNotExceedTheOpeningOrTakeTheOtherSide) {
    b.save_dim_openings(party, "Branch", {{north.id, 600000}, {south.id, 400000}});
    EXPECT_EQ(stored(), "North|600000\nSouth|400000\n");
    // The in-memory map, keyed by ledger and dim, has to follow the table without a reload.
    EXPECT_EQ(b.dim_openings.at({party, north.id}), 600000);

    EXPECT_EQ(error_of([&] { b.save_dim_openings(party, "Branch", {{north.id, 600000}, {south.id, 500000}}); }),
              "The branch openings (11,000.00) are more than the ledger's opening balance (10,000.00)");
    // One rupee is far below the limit in size, but it is a credit against a debit opening, so the
    // sign alone refuses it.
    EXPECT_EQ(error_of([&] { b.save_dim_openings(party, "Branch", {{north.id, -100}}); }),
              "The branch openings ((-)1.00) are more than the ledger's opening balance (10,000.00)");
    EXPECT_EQ(stored(), "North|600000\nSouth|400000\n");

    Ledger zero;
    zero.name = "No Opening";
    zero.grp = group("Sundry Debtors");
    b.save_ledger(zero);
    // With a zero opening no nonzero share fits. The zero amount is printed as nothing, which
    // leaves the empty brackets in the message.
    EXPECT_EQ(error_of([&] { b.save_dim_openings(zero.id, "Tender", {{bridge.id, 10000}}); }),
              "The tender openings (100.00) are more than the ledger's opening balance ()");
    EXPECT_EQ(error_of([&] { b.save_dim_openings(zero.id, "Tender", {{bridge.id, 0}}); }), "");
}

// Shares near the 64-bit limit are added without wrapping: two of INT64_MAX
// do not fit any opening, nor do shares that wrap round to the opening.
TEST_F(DimOpenings, HugeSharesDoNotWrapRound) {
    constexpr std::int64_t kMax = INT64_MAX;
    struct Case {
        const char* name;
        std::int64_t opening;
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    };
    // The first number of each pair is an index into ids below, not a dim id. In 64 bits two
    // shares of kMax wrap to -2, and adding 1000002 gives exactly 1000000, so a plain sum would
    // match the opening in the second case. INT64_MIN has no positive counterpart, so a check that
    // negates the opening would overflow in the last one.
    const Case cases[] = {
        {"twice the limit", kMax, {{0, kMax}, {1, kMax}}},
        {"wraps to the opening", 1000000, {{0, kMax}, {1, kMax}, {2, 1000002}}},
        {"negative limit", -kMax, {{0, -kMax}, {1, -kMax}}},
        {"lowest opening", INT64_MIN, {{0, kMax}}},
    };
    const Dim east = branch("East");
    const std::int64_t ids[] = {north.id, south.id, east.id};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opening is set by SQL so that the extreme values reach the check directly.
        // load_masters must follow, because the ledgers held in memory would otherwise keep the
        // previous opening.
        exec_sql(b.db, "UPDATE ledgers SET opening=" + std::to_string(c.opening) + " WHERE id=" +
                           std::to_string(party));
        b.load_masters();
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        for (const auto& [i, amount] : c.rows) rows.push_back({ids[i], amount});
        EXPECT_NE(error_of([&] { b.save_dim_openings(party, "Branch", rows); }), "");
        // Nothing was stored before the loop, so any row here would come from a split that should
        // have been refused.
        EXPECT_EQ(stored(), "");
    }
    // At the limit itself a share that fits is stored.
    exec_sql(b.db, "UPDATE ledgers SET opening=" + std::to_string(kMax) + " WHERE id=" + std::to_string(party));
    b.load_masters();
    // (kMax - 1) + 1 is the opening exactly, so the guard against overflow must not refuse sums
    // that merely come close to the limit.
    EXPECT_EQ(error_of([&] { b.save_dim_openings(party, "Branch", {{north.id, kMax - 1}, {south.id, 1}}); }), "");
    // The true sum is one paisa past what 64 bits hold; the message shows it held at the limit,
    // which is why both figures end in .07.
    EXPECT_EQ(error_of([&] { b.save_dim_openings(party, "Branch", {{north.id, kMax}, {south.id, 1}}); }),
              "The branch openings (92,23,37,20,36,85,47,758.07) are more than the ledger's opening balance "
              "(92,23,37,20,36,85,47,758.07)");
}

// A split is stored first so that there is something to lose: if the old rows were deleted before
// the new ones were checked, the dump at the end would differ.
TEST_F(DimOpenings, RowsAreCheckedBeforeAnythingIsWritten) {
    b.save_dim_openings(party, "Branch", {{north.id, 100000}});
    const std::string before = bt::dump(b.db);
    // An id must exist and be of the kind asked for, and a repeated id is refused even when one of
    // its amounts is zero. The kind is matched exactly, case included, and is checked even when
    // there are no rows.
    const struct {
        const char* kind;
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        const char* message;
    } cases[] = {
        {"Branch", {{bridge.id, 100}}, "Pick a branch"},
        {"Tender", {{north.id, 100}}, "Pick a tender"},
        {"Branch", {{0, 100}}, "Pick a branch"},
        {"Branch", {{-1, 100}}, "Pick a branch"},
        {"Branch", {{424242, 100}}, "Pick a branch"},
        {"Branch", {{north.id, 100}, {south.id, 100}, {north.id, 0}}, "North is given twice"},
        {"Branch' OR '1'='1", {}, "A branch or a tender"},
        {"branch", {}, "A branch or a tender"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { b.save_dim_openings(party, c.kind, c.rows); }), c.message) << c.message;
    EXPECT_EQ(error_of([&] { b.save_dim_openings(424242, "Branch", {}); }), "Ledger not found");
    EXPECT_EQ(bt::dump(b.db), before);
}

// Saving a split replaces the rows of its own kind only, so the branch share outlives both tender
// saves. An empty list is how a kind is cleared.
TEST_F(DimOpenings, EachKindIsReplacedOnItsOwnAndTheLedgerIsQueued) {
    b.save_dim_openings(party, "Branch", {{north.id, 600000}, {south.id, 0}});
    b.save_dim_openings(party, "Tender", {{bridge.id, 250000}});
    EXPECT_EQ(stored(), "North|600000\nBridge|250000\n");  // a zero row is not stored
    // Empties the queue of what the set-up and the earlier saves put there, so that the one row
    // found below comes from the next save.
    exec_sql(b.db, "DELETE FROM sync_outbox");
    b.save_dim_openings(party, "Tender", {});
    EXPECT_EQ(stored(), "North|600000\n");
    // The split has no sync entry of its own: the ledger is queued under its uid as changed, not
    // deleted, even when the save only removes rows.
    EXPECT_EQ(rows("SELECT kind, uid = (SELECT uid FROM ledgers WHERE id=" + std::to_string(party) +
                   "), deleted FROM sync_outbox"),
              "ledger|1|0\n");
    // The cleared share must leave the in-memory map too, or it would still be counted until the
    // next load.
    EXPECT_EQ(b.dim_openings.count({party, bridge.id}), 0u);
}

// The new split passes the checks (500000 + 1 is within 1000000) and fails only while it is being
// written, so the earlier rows can survive only if the whole replacement is undone together.
TEST_F(DimOpenings, FailedWriteKeepsTheEarlierSplit) {
    b.save_dim_openings(party, "Branch", {{north.id, 600000}});
    // The trigger fires on an amount of 1, the second row given, so the failure comes in the
    // middle of the write. Being temporary, it exists on this connection only.
    exec_sql(b.db,
             "CREATE TEMP TRIGGER boom BEFORE INSERT ON main.dim_openings WHEN NEW.amount=1 BEGIN "
             "SELECT RAISE(ABORT,'disk full'); END");
    EXPECT_NE(error_of([&] { b.save_dim_openings(party, "Branch", {{south.id, 500000}, {north.id, 1}}); })
                  .find("disk full"),
              std::string::npos);
    EXPECT_EQ(stored(), "North|600000\n");
}

}  // namespace
