// Moving an employee to another business: both sides written, the refusals
// that write nothing in either file, moving back, the other company's
// logins, and finishing or dropping a move a crash left half done.
#include <filesystem>

#include "books/users.h"
#include "tests/payroll/pay1_fixture.h"

namespace {

// Two company files in one temporary folder, with one employee saved in the first only. Each test
// moves him between them and then reads both sides back, so every expectation about one file has
// its counterpart in the other.
struct TwoCompanies : public ::testing::Test {
    testsupport::TempDir dir;
    Books a, z;
    std::int64_t emp = 0;

    void SetUp() override {
        pay1::install_payroll_once();
        pay1::make_pay_company(dir.path(), 10001, "Alpha Traders", a);
        pay1::make_pay_company(dir.path(), 10002, "Zeta Builders", z);
        sal::Employee e;
        e.name = "Vijay Singh";
        e.salary = 2000000;
        e.pf_pct = 12;
        e.designation = "Driver";
        e.joined = 20250601;
        // A non-zero opening, so that the move test can tell a new record starting at 0 from one
        // that copied this amount.
        e.opening = 70000;
        sal::save_employee(a, e);
        // save_employee fills in e.ledger, so the id can be read only after the save.
        emp = e.ledger;
    }

    // Payroll's meta records and the ledger openings as one text, in a fixed order so two
    // snapshots compare directly. An intent left under 'sal.move.' or an added ledger changes it;
    // vouchers are not covered.
    std::string state(Books& b) {
        return bt::rows(b.db, "SELECT k, v FROM meta WHERE k LIKE 'sal.%' OR k LIKE 'qemp.%' ORDER BY k") +
               bt::rows(b.db, "SELECT name, opening FROM ledgers ORDER BY id");
    }
    // Tries the move from a to z and wants exactly this message. ADD_FAILURE does not stop the
    // test, so the two snapshots are compared even when the move wrongly goes through.
    void expect_refused(std::int64_t who, int date, const std::string& message) {
        const std::string before_a = state(a), before_z = state(z);
        try {
            sal::move_employee(a, who, z, date, 0, 0);
            ADD_FAILURE() << "moved";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(state(a), before_a);
        EXPECT_EQ(state(z), before_z);
    }
};

TEST_F(TwoCompanies, MoveWritesBothSides) {
    const std::int64_t there = sal::move_employee(a, emp, z, 20260401, 0, 0);
    const sal::Employee here = sal::read_employee(a, emp);
    // The last day here is the day before the move date: 20260401 gives 20260331, across the month
    // end.
    EXPECT_EQ(here.left, 20260331);
    const sal::Employee moved = sal::read_employee(z, there);
    EXPECT_EQ(moved.name, "Vijay Singh");
    EXPECT_EQ(moved.joined, 20260401);
    EXPECT_EQ(moved.left, 0);
    EXPECT_EQ(moved.opening, 0);
    EXPECT_EQ(moved.salary, 2000000);
    EXPECT_EQ(moved.pf_pct, 12);
    EXPECT_EQ(z.get_meta("qemp." + std::to_string(there)), "1");
    EXPECT_EQ(a.get_meta("sal.hist." + std::to_string(emp)),
              "20250601|Joined;20260331|Left;20260401|Transferred to Zeta Builders");
    // The lines are not in date order: his own joining there comes first, then the earlier line
    // marked with the company it came from, then the transfer. The 'Left' line written by this
    // move is not carried over.
    EXPECT_EQ(z.get_meta("sal.hist." + std::to_string(there)),
              "20260401|Joined;20250601|Joined (Alpha Traders);20260401|Transferred from Alpha Traders");
    // Counts rows whatever their value, so an intent that was only blanked would fail here too.
    EXPECT_EQ(db::query_int(a.db, "SELECT COUNT(*) FROM meta WHERE k LIKE 'sal.move.%'"), 0);
}

TEST_F(TwoCompanies, RefusalsWriteNothingInEitherFile) {
    {
        // A party with the same name in other letter case: the names still clash, and the message
        // keeps the employee's own spelling.
        Ledger party;
        party.name = "vijay singh";
        party.grp = z.group_id_by_name("Sundry Debtors");
        z.save_ledger(party);
    }
    expect_refused(emp, 20260401, "'Vijay Singh' in Zeta Builders is not an employee");
    expect_refused(0, 20260401, "Employee not found");
    sal::Employee gone;
    gone.name = "Gone Early";
    // Left before the move date, unlike the next test, where leaving on the date itself is
    // accepted.
    gone.left = 20260315;
    sal::save_employee(a, gone);
    expect_refused(gone.ledger, 20260401, "Gone Early has already left");
    try {
        sal::move_employee(a, emp, a, 20260401, 0, 0);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Choose another business");
    }
    // A second Books on the same file, so telling the companies apart by object alone would not
    // catch it.
    Books same;
    same.open_company(a.db_path);
    try {
        sal::move_employee(a, emp, same, 20260401, 0, 0);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Choose another business");
    }
}

TEST_F(TwoCompanies, LeavingOnTheDateIsAcceptedAndMovingBackRejoins) {
    sal::Employee e = sal::read_employee(a, emp);
    e.left = 20260401;
    sal::save_employee(a, e);
    const std::int64_t there = sal::move_employee(a, emp, z, 20260401, 0, 0);
    EXPECT_EQ(sal::read_employee(a, emp).left, 20260331);
    Ledger l = *z.ledger_by_id(there);
    // An opening on the side he is about to leave. Home must then show 0, neither this 12345 nor
    // the 70000 he began with.
    l.opening = 12345;
    z.save_ledger(l);
    const std::int64_t back = sal::move_employee(z, there, a, 20260701, 0, 0);
    // Moving back takes up his old ledger instead of making a second one.
    EXPECT_EQ(back, emp);
    const sal::Employee home = sal::read_employee(a, emp);
    EXPECT_EQ(home.left, 0);
    EXPECT_EQ(home.joined, 20260701);
    EXPECT_EQ(home.opening, 0);
    const std::string hist = a.get_meta("sal.hist." + std::to_string(emp));
    EXPECT_NE(hist.find("20260701|Rejoined"), std::string::npos) << hist;
    EXPECT_NE(hist.find("20260701|Transferred from Zeta Builders"), std::string::npos) << hist;
    EXPECT_EQ(sal::read_employee(z, there).left, 20260630);
    // Once more there: his record there holds each line of his record here
    // once, and none of its own lines come back marked with this company.
    EXPECT_EQ(sal::move_employee(a, emp, z, 20261001, 0, 0), there);
    // The added ';' ends the last line like the others, so a search text ending in ';' can match
    // it as well.
    const std::string record = z.get_meta("sal.hist." + std::to_string(there)) + ";";
    auto times = [&record](const std::string& line) {
        int n = 0;
        for (std::size_t at = record.find(line); at != std::string::npos; at = record.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(times("20250601|Joined (Alpha Traders);"), 1) << record;
    EXPECT_EQ(times("20260401|Transferred to Zeta Builders (Alpha Traders);"), 1) << record;
    EXPECT_EQ(times("(Zeta Builders) (Alpha Traders)"), 0) << record;
    EXPECT_EQ(times("20260701|Transferred from Zeta Builders (Alpha Traders);"), 1) << record;
}

TEST_F(TwoCompanies, OtherCompanyWithLoginsNeedsTheUserThereWithMasters) {
    struct Case {
        const char* name;
        const char* here_user;
        const char* role_there;
        bool active;
        bool moved;
    };
    // The rows share both companies and run in order: the first needs z without a 'ravi', and the
    // only one that moves the employee comes last. 'Ravi' against the stored 'ravi' shows that
    // letter case does not matter.
    const Case cases[] = {
        {"no user of that name", "ravi", nullptr, true, false},
        {"viewer there", "ravi", "viewer", true, false},
        {"switched off there", "ravi", "admin", false, false},
        {"accountant there", "Ravi", "accountant", true, true},
    };
    users::set_password_hasher({[](std::string_view p) { return "$plain$" + std::string(p); },
                                [](std::string_view s, std::string_view p) { return s == "$plain$" + std::string(p); },
                                {}});
    // One login makes z a company with users, so the mover is now checked there; the other tests
    // move with no users in z.
    users::store_user(z.db, "", {"boss", "admin", true, ""}, "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.role_there) users::store_user(z.db, "ravi", {"ravi", c.role_there, c.active, ""}, "secret");
        // The name looked up among the users of z; a itself has no logins here.
        a.history_user = c.here_user;
        if (c.moved) {
            EXPECT_NE(sal::move_employee(a, emp, z, 20260401, 0, 0), 0);
        } else {
            expect_refused(emp, 20260401,
                           "Only a user of Zeta Builders who may create or alter masters there can move an employee to "
                           "it");
        }
    }
}

// A crash after each step: the intent alone; the intent and the other side,
// finished by this company's next open or by the other company's; and a move
// whose other file is away, which is kept and named until it can be finished.
TEST_F(TwoCompanies, FinishMovesCompletesWhatACrashLeftFromEitherSideOrKeepsIt) {
    struct Case {
        const char* name;
        bool other_written;
        bool other_away;
        bool other_opens;  // else this company is opened next
        bool moved;
    };
    // The unfinished case must stay last: its intent remains in a, and a later finish_moves(a)
    // would report it again and spoil the empty-errors check.
    const Case cases[] = {
        {"crash after the intent", false, false, false, true},
        {"crash after the other side", true, false, false, true},
        {"crash after the other side, the other company opened next", true, false, true, true},
        {"other file away, never written", false, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Employee e;
        e.name = "Crash " + std::to_string(++n);
        e.salary = 100000;
        e.joined = 20250101;
        sal::save_employee(a, e);
        const std::string path = c.other_away ? (dir.path() / "nowhere" / "books.db").string() : z.db_path;
        const std::string id = "test" + std::to_string(n);
        // The intent as a keeps it: ledger id, move date, two zeros and the other file's path,
        // parted by bars.
        a.set_meta("sal.move." + id, std::to_string(e.ledger) + "|20260401|0|0|" + path);
        if (c.other_written) {
            // Step 2 as the move writes it, then the crash.
            sal::Employee there = e;
            // Zero asks for a new ledger in z; the id in e belongs to a.
            there.ledger = 0;
            there.joined = 20260401;
            const std::int64_t tid = sal::save_employee(z, there);
            // Ties the move's id to the ledger already made in z, so finishing it uses that one
            // and creates no second employee.
            z.set_meta("sal.moved." + id, std::to_string(tid));
            // Leads from z back to the file holding the intent, which lets z finish the move when
            // it is opened first.
            z.set_meta("sal.movefrom." + id, a.db_path);
        }
        std::string errors;
        EXPECT_EQ(sal::finish_moves(c.other_opens ? z : a, &errors), c.moved ? 1 : 0);
        if (c.moved) {
            EXPECT_EQ(errors, "");
            EXPECT_EQ(a.get_meta("sal.move." + id), "");
            EXPECT_EQ(z.get_meta("sal.movefrom." + id), "");
        } else {
            EXPECT_EQ(errors, "Moving " + e.name + " to another business is not finished (cannot open " + path +
                                  "); it is tried again on the next open");
            EXPECT_NE(a.get_meta("sal.move." + id), "") << "kept, never dropped";
        }
        EXPECT_EQ(sal::read_employee(a, e.ledger).left, c.moved ? 20260331 : 0);
        // finish_moves(a) is given only the path of z, so this object's masters may be older than
        // the file.
        z.load_masters();
        const Ledger* there = z.ledger_by_name(e.name);
        EXPECT_EQ(there != nullptr, c.moved);
        if (there) {
            EXPECT_EQ(db::query_int(z.db, "SELECT COUNT(*) FROM ledgers WHERE name='" + e.name + "'"), 1);
            EXPECT_EQ(z.get_meta("sal.moved." + id), std::to_string(there->id));
        }
        // A replay from either side does nothing more.
        EXPECT_EQ(sal::finish_moves(a), 0);
        // Zero for the unfinished case as well: its other file is still away, so nothing gets
        // completed.
        EXPECT_EQ(sal::finish_moves(z), 0);
    }
}

}  // namespace
