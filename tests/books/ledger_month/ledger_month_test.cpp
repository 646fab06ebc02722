// The ledger_month summary against the plain queries over the entries: the
// period totals, one ledger's totals, several ledgers' sums read together
// and one ledger's monthly sums must be identical
// for random periods and places, before and after random edits (alter,
// cancel, delete, move across months, optional, post-dated), and the table
// must always equal a fresh build from the entries.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "books/ledger_month.h"
#include "books/schema.h"
#include "foundation/util.h"
#include "tests/books/voucher_fixture.h"

namespace {

// Ledgers of these two natures carry forward only the current financial year's movements in
// plain_all_totals; the other natures carry everything since the books began.
bool is_pl(char n) { return n == 'I' || n == 'E'; }

// Takes the month and day of fy_from, puts them in the year of the date, and steps back a year if
// that day is still to come. With fy_from ending in 0401, the date 20270215 first gives 20270401,
// which is later, so the result is 20260401.
int fy_start(const Books& b, int date) {
    int s = b.company.fy_from % 10000 + date / 10000 * 10000;
    if (date < s) s -= 10000;
    return s;
}

// The period totals of every ledger read straight from the entries, as the
// plain query over entries and vouchers gives them.
std::map<std::int64_t, LedgerTotals> plain_all_totals(Books& b, int from, int to) {
    std::map<std::int64_t, LedgerTotals> out;
    const int s = fy_start(b, from);
    for (const Ledger& l : b.ledgers) {
        LedgerTotals t;
        // The stored opening of a profit and loss ledger counts only if the books do not begin
        // before the financial year that holds from. In later years such a ledger starts again
        // from zero.
        if (!is_pl(b.ledger_nature(l.id)) || b.company.books_from >= s) t.opening = b.ledger_opening(l);
        // Loaded ledgers without entries get a row too, so the text compared later shows a summary
        // that leaves one out.
        out[l.id] = t;
    }
    db::Statement st(b.db,
                     "SELECT e.ledger, SUM(CASE WHEN v.date<? THEN e.amount ELSE 0 END), SUM(CASE WHEN v.date<? AND "
                     "v.date>=? THEN e.amount ELSE 0 END), SUM(CASE WHEN v.date>=? AND e.amount>0 THEN e.amount "
                     "ELSE 0 END), SUM(CASE WHEN v.date>=? AND e.amount<0 THEN -e.amount ELSE 0 END) FROM entries e "
                     "JOIN vouchers v ON v.id=e.voucher WHERE v.date<=? AND " +
                         b.posting_filter("v") + " GROUP BY e.ledger");
    // The binds follow the order of the question marks: from for the sum of all earlier entries,
    // from and s for the earlier entries of the same financial year, from twice for debit and
    // credit, and to as the last day counted.
    st.bind_int(from).bind_int(from).bind_int(s).bind_int(from).bind_int(from).bind_int(to);
    while (st.step()) {
        const std::int64_t id = sqlite3_column_int64(st, 0);
        // An entry may name a ledger that b.ledgers does not hold; the map then makes a row of
        // zeros for it here, so its sums are still compared.
        LedgerTotals& t = out[id];
        // Column 2 stops at the start of the financial year and column 1 goes back without limit;
        // the ledger's nature picks which one is the opening.
        t.opening += is_pl(b.ledger_nature(id)) ? sqlite3_column_int64(st, 2) : sqlite3_column_int64(st, 1);
        t.debit += sqlite3_column_int64(st, 3);
        t.credit += sqlite3_column_int64(st, 4);
    }
    return out;
}

// Rows of zeros are printed as well, so a ledger missing on one side differs from a ledger with
// zero totals on the other.
std::string text(const std::map<std::int64_t, LedgerTotals>& m) {
    std::string out;
    for (const auto& [id, t] : m)
        out += std::to_string(id) + ":" + std::to_string(t.opening) + "/" + std::to_string(t.debit) + "/" +
               std::to_string(t.credit) + "\n";
    return out;
}

std::string month_text(const std::map<int, std::pair<std::int64_t, std::int64_t>>& m) {
    std::string out;
    for (const auto& [ym, x] : m)
        out += std::to_string(ym) + ":" + std::to_string(x.first) + "/" + std::to_string(x.second) + "\n";
    return out;
}

// Fixture that makes random vouchers and compares the summary's reads with reads of the entries.
// Tests change the books first, then call expect_identical, which checks the table itself before
// any figure read from it.
class LedgerMonth : public vt::Company {
public:
    // A fixed seed makes a failing run repeat with the same vouchers, edits and periods. Adding or
    // removing a call to rnd shifts every choice after it.
    std::mt19937 rng{20261215};
    // Vouchers the random edits may pick from; an id must leave the list when its voucher is
    // deleted.
    std::vector<std::int64_t> ids;
    // Branches a voucher may be given. It starts with 0 alone, which expect_table_exact treats the
    // same as a null branch.
    std::vector<std::int64_t> places{0};

    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // Both ends are included. Day 760 after 20260401 is 20280430, so the dates cover 25 calendar
    // months and run past both working dates used in expect_identical.
    int random_date() { return add_days(20260401, rnd(0, 760)); }

    std::int64_t random_voucher() {
        const std::int64_t ls[] = {cash, bank, debtor, creditor, sales, purchase, expense, tax};
        const std::int64_t a = ls[rnd(0, 7)], c = ls[rnd(0, 7)];
        const std::int64_t amount = rnd(1, 5000000);
        Voucher v = voucher("Journal", random_date(), {{a, amount}, {c == a ? expense : c, -amount}});
        // The two entries must be on different ledgers. When both picks are the same the second
        // becomes expense, and when that pick was expense itself it becomes cash.
        if (a == expense && c == a) v.entries[1].ledger = cash;
        v.optional = rnd(0, 9) == 0;
        v.postdated = rnd(0, 6) == 0;
        v.branch = places[static_cast<std::size_t>(rnd(0, static_cast<int>(places.size()) - 1))];
        v.tender = 0;
        return save(v);
    }

    // The summary equals a fresh build from the entries.
    void expect_table_exact() {
        // An amount of 500 adds 500 to debit and 0 to credit, and -250 adds 0 and 250. The date
        // 20260510 divided by 100 gives the month 202605. The test IS 0 also leaves out a voucher
        // whose postdated is null.
        const std::string want = rows(
            "SELECT e.ledger, v.date/100, COALESCE(v.branch,0), COALESCE(v.tender,0), SUM(MAX(e.amount,0)), "
            "SUM(MAX(-e.amount,0)), COUNT(*) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE v.posting=1 AND "
            "v.optional=0 AND v.cancelled=0 AND v.postdated IS 0 GROUP BY 1,2,3,4 ORDER BY 1,2,3,4");
        // SELECT * ties this check to the table's column order: ledger, month, branch, tender,
        // debit, credit, count. A row left behind after its last entry has gone also fails here,
        // since the fresh build has no such group.
        EXPECT_EQ(rows("SELECT * FROM ledger_month ORDER BY 1,2,3,4"), want);
    }

    void expect_identical(int rounds) {
        expect_table_exact();
        for (int i = 0; i < rounds; ++i) {
            int from = random_date(), to = random_date();
            if (from > to) std::swap(from, to);
            // Turns 20260517 into 20260501. This only moves from back, and month_end only moves to
            // forward, so the period stays in order while part months and whole months are both
            // covered.
            if (rnd(0, 3) == 0) from = from / 100 * 100 + 1;     // whole months too
            if (rnd(0, 3) == 0) to = month_end(to);
            b.working_branch = rnd(0, 2) == 0 ? 0 : (rnd(0, 1) ? -1 : places.back());
            // Both dates lie before the last random voucher dates, so there can be vouchers dated
            // after the working date in either case.
            b.working_date = rnd(0, 1) ? 20271231 : 20280331;
            SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to) + " branch " +
                         std::to_string(b.working_branch) + " working " + std::to_string(b.working_date));
            EXPECT_EQ(text(b.all_ledger_totals(from, to)), text(plain_all_totals(b, from, to)));
            const std::int64_t l = b.ledgers[static_cast<std::size_t>(rnd(0, static_cast<int>(b.ledgers.size()) - 1))].id;
            const auto all = plain_all_totals(b, from, to);
            const LedgerTotals got = b.ledger_totals(l, from, to);
            const LedgerTotals want = all.count(l) ? all.at(l) : LedgerTotals{};
            EXPECT_EQ(got.opening, want.opening) << l;
            EXPECT_EQ(got.debit, want.debit) << l;
            EXPECT_EQ(got.credit, want.credit) << l;
            // Here the plain side is the _live function, which is held against the summary's
            // monthly sums for the same single ledger.
            EXPECT_EQ(month_text(ledger_month_sums(b, l, from, to)), month_text(ledger_month_sums_live(b, l, from, to)));
            // Several ledgers read together: each as the entries alone give it.
            std::vector<std::int64_t> some;
            // About one ledger in three is picked, and now and then possibly none, so the joint
            // reads must also cope with an empty list.
            for (const Ledger& x : b.ledgers)
                if (rnd(0, 2) == 0) some.push_back(x.id);
            const auto together = ledgers_range_sums(b, some, from, to);
            // Passing 0 as the ledger asks for all of them at once; the loop below then looks up
            // each picked id in the result.
            const auto live_sums = ledger_range_sums_live(b, 0, from, to);
            const auto by_month = ledgers_month_sums(b, some, from, to);
            for (std::int64_t x : some) {
                std::map<int, std::pair<std::int64_t, std::int64_t>> got_months;
                // A ledger without months may be absent from by_month; its map then stays empty
                // and must match an empty live result.
                if (const auto it = by_month.find(x); it != by_month.end())
                    for (const auto& [ym, s] : it->second) got_months[ym] = {s.dr, s.cr};
                EXPECT_EQ(month_text(got_months), month_text(ledger_month_sums_live(b, x, from, to))) << x;
            }
            for (std::int64_t x : some) {
                const auto got_it = together.find(x);
                const auto want_it = live_sums.find(x);
                // Either side may leave out a ledger that has no sums, so a missing entry counts
                // as zero debit and credit.
                const DrCr got_sum = got_it == together.end() ? DrCr{} : got_it->second;
                const DrCr want_sum = want_it == live_sums.end() ? DrCr{} : want_it->second;
                EXPECT_EQ(got_sum.dr, want_sum.dr) << x;
                EXPECT_EQ(got_sum.cr, want_sum.cr) << x;
            }
            // The joint read must not return ledgers that were not asked for, which the loop above
            // would not notice.
            for (const auto& entry : together)
                EXPECT_NE(std::find(some.begin(), some.end(), entry.first), some.end()) << entry.first;
        }
        // Put back fixed values, because the edits that follow save vouchers through the same b
        // and should not depend on the last random round.
        b.working_branch = 0;
        b.working_date = 20280331;
    }
};

TEST_F(LedgerMonth, SummaryReadsEqualThePlainQueriesThroughRandomEdits) {
    places.push_back(dim("Branch", "Jaipur"));
    // The opening is written by SQL, so load_masters must run before b.ledgers shows it. It gives
    // one ledger an opening that comes from no entry.
    exec_sql(b.db, "UPDATE ledgers SET opening=123456 WHERE id=" + std::to_string(bank));
    b.load_masters();
    for (int i = 0; i < 300; ++i) ids.push_back(random_voucher());
    expect_identical(60);

    struct Edit {
        const char* name;
        std::function<void(std::int64_t)> apply;
    };
    // Numbers the ledgers added below so that each gets a name of its own.
    int unloaded = 0;
    const std::vector<Edit> edits = {
        {"alter amount and ledger",
         [&](std::int64_t id) {
             Voucher v = b.load_voucher(id);
             for (Entry& x : v.entries) x.bills.clear();
             // Equal and opposite changes keep the voucher balanced. They can also swap sides:
             // entries of -300 and 300 become 400 and -400, so the summary must move the amount
             // from credit to debit.
             v.entries[0].amount += 700;
             v.entries[1].amount -= 700;
             v.entries[1].ledger = rnd(0, 1) ? sales : purchase;
             save(v);
         }},
        {"move across months",
         [&](std::int64_t id) {
             Voucher v = b.load_voucher(id);
             v.date = random_date();
             save(v);
         }},
        {"make optional or post-dated or move branch",
         [&](std::int64_t id) {
             Voucher v = b.load_voucher(id);
             // An optional voucher always becomes ordinary, while an ordinary one becomes optional
             // half the time. The post-dated mark flips on each run, so vouchers both enter and
             // leave the summary.
             v.optional = !v.optional && rnd(0, 1);
             v.postdated = !v.postdated;
             // Relies on places holding two items by now, 0 and the branch added at the start of
             // the test.
             v.branch = places[static_cast<std::size_t>(rnd(0, 1))];
             save(v);
         }},
        {"move a ledger between the profit and loss and the balance sheet",
         [&](std::int64_t) {
             // Swaps the ledger's group on each run, which changes how plain_all_totals takes its
             // opening. The masters are loaded again each time, as the next run reads the group
             // from them.
             const std::int64_t grp = b.ledger_by_id(expense)->grp == group_id("Indirect Expenses")
                                          ? group_id("Fixed Assets")
                                          : group_id("Indirect Expenses");
             exec_sql(b.db, "UPDATE ledgers SET grp=" + std::to_string(grp) + " WHERE id=" + std::to_string(expense));
             b.load_masters();
         }},
        {"cancel", [&](std::int64_t id) { b.cancel_voucher(id); }},
        {"delete", [&](std::int64_t id) { b.delete_voucher(id); }},
        {"direct entry update", [&](std::int64_t id) {
             // Goes around save, so only the database's own triggers can keep the summary right.
             // Adding 5 to the first entry and taking 5 from the last leaves the voucher's total
             // unchanged.
             exec_sql(b.db, "UPDATE entries SET amount=amount+5 WHERE voucher=" + std::to_string(id) +
                                " AND seq=(SELECT MIN(seq) FROM entries WHERE voucher=" + std::to_string(id) + ")");
             exec_sql(b.db, "UPDATE entries SET amount=amount-5 WHERE voucher=" + std::to_string(id) +
                                " AND seq=(SELECT MAX(seq) FROM entries WHERE voucher=" + std::to_string(id) + ")");
         }},
        // A ledger written behind the masters' back: its entries still count.
        {"move an entry to a ledger the masters do not hold",
         [&](std::int64_t id) {
             // load_masters is left out on purpose here: the new ledger has to stay unknown to
             // b.ledgers while entries point to it.
             exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Unloaded " + std::to_string(++unloaded) + "'," +
                                std::to_string(group_id("Sales Accounts")) + ")");
             exec_sql(b.db, "UPDATE entries SET ledger=(SELECT MAX(id) FROM ledgers) WHERE voucher=" + std::to_string(id) +
                                " AND seq=(SELECT MIN(seq) FROM entries WHERE voucher=" + std::to_string(id) + ")");
         }},
    };
    // The edits pile up: each kind works on vouchers already changed by the kinds before it, and
    // the comparison runs after every 25 edits.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        for (int i = 0; i < 25; ++i) {
            const std::size_t k = static_cast<std::size_t>(rnd(0, static_cast<int>(ids.size()) - 1));
            e.apply(ids[k]);
            // Later edits load vouchers by id, so a deleted one must not be picked again; 25 of
            // the 300 go.
            if (std::string(e.name) == "delete") ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
        }
        expect_identical(25);
    }
}

// The table of sums by ledger id holds every ledger added, in its table or
// its map (ids past the masters' largest, far apart, zero or below), and a
// sum of nothing added still holds the ledger.
TEST(LedgerSumTableTest, HoldsEveryLedgerAddedWhereverItsIdFalls) {
    struct Case {
        const char* name;
        std::int64_t top;
        std::size_t count;
    };
    const Case cases[] = {{"ids up to 9", 9, 6},
                          {"no ledgers", 0, 0},
                          {"ids far apart", 40000000000, 6},
                          {"a few ledgers of large ids", 100000, 6}};
    // Every case gets the same adds and must end with the same sums, whatever sizes the table was
    // built with. Ledger 3 gets 100/0 and 5/7, giving 105/7; ledger 12 gets 1/1 and 4/0, giving
    // 5/1.
    const std::vector<std::pair<std::int64_t, DrCr>> adds = {
        {3, {100, 0}}, {9, {0, 250}}, {3, {5, 7}}, {12, {1, 1}}, {0, {2, 0}}, {-4, {0, 3}}, {6, {0, 0}}, {12, {4, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerSumTable t(c.top, c.count);
        for (const auto& [id, x] : adds) t.add(id, x.dr, x.cr);
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> got;
        // Collecting into a map makes the order of the visits irrelevant.
        t.each([&](std::int64_t id, const DrCr& x) { got[id] = {x.dr, x.cr}; });
        const std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> want = {
            {-4, {0, 3}}, {0, {2, 0}}, {3, {105, 7}}, {6, {0, 0}}, {9, {0, 250}}, {12, {5, 1}}};
        EXPECT_EQ(got, want);
        // Eight adds name six different ledgers. The count includes ledger 6, whose only add was
        // zero.
        EXPECT_EQ(t.size(), want.size());
        for (const auto& [id, x] : want) {
            const DrCr* found = t.find(id);
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->dr, x.first) << id;
            EXPECT_EQ(found->cr, x.second) << id;
        }
        // A ledger never added must give null, not a row of zeros, even when its id lies between
        // two that were added.
        for (const std::int64_t none : {1, 8, 10, 13, -1}) EXPECT_EQ(t.find(none), nullptr) << none;
    }
}

TEST_F(LedgerMonth, AnOldCompanyGetsTheSummaryBuiltOnceWhenOpened) {
    for (int i = 0; i < 40; ++i) random_voucher();
    // As a company of data version 4 had it: no summary, no triggers.
    exec_sql(b.db,
             "DROP TABLE ledger_month; DROP TRIGGER lm_entry_insert; DROP TRIGGER lm_entry_delete; DROP TRIGGER "
             "lm_entry_update; DROP TRIGGER lm_voucher_delete; DROP TRIGGER lm_voucher_update; INSERT OR REPLACE INTO "
             "meta(k,v) VALUES('cfg.data_ver','4')");
    // The file is closed before another Books opens it, so the upgrade works on the file as an old
    // company would leave it.
    b.db.close();
    Books again;
    again.open_company(path);
    EXPECT_EQ(again.data_version(), current_data_version);
    // expect_table_exact reads through b, so b has to open the upgraded file again first.
    b.open_company(path);
    b.working_date = 20280331;
    expect_table_exact();
    // Opening again builds nothing twice.
    Books third;
    // A second build added on top of the first would double the sums and the entry counts, and the
    // check below would show it.
    third.open_company(path);
    expect_table_exact();
}

TEST_F(LedgerMonth, ARolledBackSaveLeavesTheSummaryAsItWas) {
    for (int i = 0; i < 20; ++i) random_voucher();
    const std::string before = rows("SELECT * FROM ledger_month ORDER BY 1,2,3,4");
    // The entries add up to 1, not 0. The summary is compared as a whole with its text from before
    // the attempt, so even a change to a single count would be seen.
    Voucher v = voucher("Journal", 20260510, {{cash, 100}, {sales, -99}});  // unbalanced: refused
    EXPECT_THROW(save(v), std::runtime_error);
    EXPECT_EQ(rows("SELECT * FROM ledger_month ORDER BY 1,2,3,4"), before);
}

// Every ledger's sums of a few months read the index by month (the rows of
// those months alone, from the index); of most months, a pass over the
// table in its key's order, with no sort. Both give the summary's sums, by
// ledger and by place, as does a file without the index (an older one opened
// for reading only).
struct MonthRange {
    const char* name;
    // Months written as year and month, both included. A lo of 0 lies below every real month and
    // so sets no lower limit.
    int lo, hi;
    const char* plan;  // what the plan of the summary's statement shows
};

// The random vouchers fall in 202604 to 202804. Ranges of one, three and six months must use the
// index, and those of about twenty months or more must scan the table. The plan texts are SQLite's
// own wording.
const MonthRange kMonthRanges[] = {
    {"one month", 202705, 202705, "USING COVERING INDEX ix_lm_ym"},
    {"a quarter", 202610, 202612, "USING COVERING INDEX ix_lm_ym"},
    {"the months after a year end", 202704, 202709, "USING COVERING INDEX ix_lm_ym"},
    {"from the books' beginning", 0, 202711, "SCAN ledger_month"},
    {"every month", 0, 202805, "SCAN ledger_month"},
    {"most months", 202605, 202805, "SCAN ledger_month"},
};

// Callback for sqlite3_trace_v2. For a statement event the third argument is the prepared
// statement, and context is the vector given when tracing was set. Only texts holding this exact
// phrase are kept, so rewording the summary's statement would leave the list empty and fail the
// count in the test.
int note_summary_statement(unsigned, void* context, void* stmt, void*) {
    if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
        if (std::string(sql).find("FROM ledger_month WHERE") != std::string::npos)
            static_cast<std::vector<std::string>*>(context)->push_back(sql);
    return 0;
}

TEST_F(LedgerMonth, EveryLedgersFewMonthsAreReadThroughTheIndexByMonth) {
    places.push_back(dim("Branch", "Jaipur"));
    for (int i = 0; i < 300; ++i) ids.push_back(random_voucher());
    // The sums of the months as SQLite adds up the summary's rows.
    const auto want = [&](int lo, int hi, const char* by) {
        // The column named by the argument is the constant 0 or the branch, so both kinds of read
        // give rows of the same shape. HAVING drops rows of zeros, as the other side does before
        // printing.
        return rows(std::string("SELECT ledger, ") + by + ", SUM(dr), SUM(cr) FROM ledger_month WHERE ym BETWEEN " +
                    std::to_string(lo) + " AND " + std::to_string(hi) + summary_place_condition(b) +
                    " GROUP BY 1, 2 HAVING SUM(dr)<>0 OR SUM(cr)<>0 ORDER BY 1, 2");
    };
    const auto got = [&](int lo, int hi, bool by_branch) {
        std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> sums;
        if (by_branch)
            summary_place_sums(b, false, lo, hi, [&](std::int64_t l, std::int64_t p, std::int64_t dr, std::int64_t cr) {
                // Adds rather than assigns, since one ledger and place may be handed over more
                // than once, for instance month by month.
                sums[{l, p}].first += dr;
                sums[{l, p}].second += cr;
            });
        else
            summary_sums(b, lo, hi, [&](std::int64_t l, std::int64_t dr, std::int64_t cr) {
                sums[{l, 0}].first += dr;
                sums[{l, 0}].second += cr;
            });
        std::string out;
        for (const auto& [key, x] : sums)
            if (x.first != 0 || x.second != 0)
                out += std::to_string(key.first) + "|" + std::to_string(key.second) + "|" +
                       std::to_string(x.first) + "|" + std::to_string(x.second) + "\n";
        return out;
    };
    for (const bool indexed : {true, false}) {
        // Dropped once and not made again, so the pass with the index has to come first.
        if (!indexed) exec_sql(b.db, "DROP INDEX ix_lm_ym");
        for (const MonthRange& c : kMonthRanges)
            for (const std::int64_t branch : {std::int64_t{0}, places.back(), std::int64_t{-1}}) {
                SCOPED_TRACE(std::string(c.name) + (indexed ? "" : ", no index") + ", branch " +
                             std::to_string(branch));
                // Must be set before both reads, so that the expected sums and the summary's
                // functions work with the same branch.
                b.working_branch = branch;
                // Worked out before tracing starts: these queries also contain the traced phrase
                // and would be counted among the summary's statements.
                const std::string want_sums = want(c.lo, c.hi, "0"), want_places = want(c.lo, c.hi, "branch");
                std::vector<std::string> statements;
                sqlite3_trace_v2(b.db.handle(), SQLITE_TRACE_STMT, note_summary_statement, &statements);
                const std::string sums = got(c.lo, c.hi, false), by_place = got(c.lo, c.hi, true);
                // Tracing ends before the plan queries below, whose text holds the same phrase;
                // catching them would grow the vector while it is being looped over. It must also
                // end before the vector goes out of scope.
                sqlite3_trace_v2(b.db.handle(), 0, nullptr, nullptr);
                b.working_branch = 0;
                EXPECT_EQ(sums, want_sums);
                EXPECT_EQ(by_place, want_places);
                // One statement for the sums by ledger and one for the sums by place; neither read
                // may split its work into several.
                ASSERT_EQ(statements.size(), 2u);
                for (const std::string& sql : statements) {
                    const std::string plan = rows("EXPLAIN QUERY PLAN " + sql);
                    // Without the index every range, even a single month, has to fall back to
                    // scanning the table.
                    EXPECT_NE(plan.find(indexed ? c.plan : "SCAN ledger_month"), std::string::npos) << sql << plan;
                    // SQLite reports a temporary B-tree when it must sort or group rows itself, so
                    // its absence shows that the rows already arrive in the order needed.
                    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << plan;
                }
            }
    }
}

}  // namespace
