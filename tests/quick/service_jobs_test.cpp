// Service jobs: numbering, the history line each save writes, the done date,
// the customer taken from the party, the list filters and order, and the
// delete that takes the history with it and is noted in the change history.
#include "quick/conventions.h"
#include "quick/service.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

using ServiceJobs = QuickCompany;

// Only the date, customer and product are set, which is enough for a save to accept the job; the
// tests change the fields they are about.
quick::Job repair_job(int date, const std::string& customer) {
    quick::Job j;
    j.date = date;
    j.customer = customer;
    j.product = "Mixer";
    return j;
}

// Each history line becomes "by: text", so {by "ravi", text "Given to nobody."} reads "ravi: Given
// to nobody.". The time is left out because it differs from run to run. The order is that of
// service_job_log, and callers take back() as the newest line.
std::vector<std::string> log_texts(Books& b, std::int64_t id) {
    std::vector<std::string> out;
    for (const quick::JobLog& l : quick::service_job_log(b, id)) out.push_back(l.by + ": " + l.text);
    return out;
}

TEST_F(ServiceJobs, NewJobTakesTheNextNumberAndOpensItsHistory) {
    quick::ensure_service_tables(b);
    // The row with id 41 makes the next id 42, and its number 'old' shows that the new number
    // comes from the id and not from the last number. The tables must exist before this insert.
    exec_sql(b.db, "INSERT INTO svc_jobs(id,no,date,customer) VALUES(41,'old',20260401,'X')");
    quick::Job j = repair_job(20260501, "Asha");
    j.call_by = "Front desk";
    j.assigned = "Bench 2";
    const std::int64_t id = quick::save_service_job(b, j, "meena");
    EXPECT_EQ(id, 42);
    EXPECT_EQ(j.no, "J-42");
    EXPECT_EQ(log_texts(b, id),
              (std::vector<std::string>{"meena: Job opened: Repair, call taken by Front desk, given to Bench 2"}));
    const quick::Job back = quick::load_service_job(b, id);
    EXPECT_EQ(back.customer, "Asha");
    EXPECT_EQ(back.status, "Open");
    EXPECT_EQ(back.kind, "Repair");
}

TEST_F(ServiceJobs, EachChangeIsOneHistoryLine) {
    // The working date differs from the job's own date, 20260501, so the check of the done date at
    // the end can tell which of the two was stamped.
    b.working_date = 20260520;
    quick::Job j = repair_job(20260501, "Asha");
    j.assigned = "Bench 2";
    const std::int64_t id = quick::save_service_job(b, j, "meena");
    struct Case {
        const char* name;
        void (*change)(quick::Job&);
        const char* line;  // "" when no line is written
    } cases[] = {
        {"status to done", [](quick::Job& x) { x.status = "Done"; }, "Status: Open -> Done."},
        {"back to open", [](quick::Job& x) { x.status = "Open"; }, "Status: Done -> Open."},
        {"nobody assigned", [](quick::Job& x) { x.assigned.clear(); }, "Given to nobody."},
        {"charges", [](quick::Job& x) { x.charges = 150000; }, "Charges 1,500.00."},
        {"note", [](quick::Job& x) { x.notes = "  Motor replaced "; }, "Note: Motor replaced"},
        {"nothing", [](quick::Job&) {}, ""},
        {"problem only", [](quick::Job& x) { x.problem = "Noise"; }, ""},
    };
    // Starts at 1 for the "Job opened" line written by the first save.
    std::size_t lines = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes pile up in the same job, so the order of the cases matters: "Done -> Open"
        // needs the case before it, and "nothing" saves the note again unchanged and must not log
        // it twice.
        c.change(j);
        quick::save_service_job(b, j, "ravi");
        const auto texts = log_texts(b, id);
        if (*c.line) {
            // Stops the test on a wrong count, so that back() is not called on an empty list and
            // later counts are not thrown off.
            ASSERT_EQ(texts.size(), ++lines);
            EXPECT_EQ(texts.back(), std::string("ravi: ") + c.line);
        } else {
            EXPECT_EQ(texts.size(), lines);
        }
    }
    // Done stamped the working date once; going back to Open kept it.
    EXPECT_EQ(quick::load_service_job(b, id).done, 20260520);
    // A changed problem writes no history line, but it still has to reach the file.
    EXPECT_EQ(quick::load_service_job(b, id).problem, "Noise");
}

TEST_F(ServiceJobs, ChecksAndTheCustomerFromTheParty) {
    const std::int64_t ravi = add_ledger("Ravi Stores", "Sundry Debtors");
    struct Case {
        const char* name;
        quick::Job job;
        const char* message;
    } cases[] = {
        {"no date", repair_job(0, "Asha"), "Enter the date"},
        {"no customer", repair_job(20260501, "  "), "Enter the customer"},
        {"no product or problem", [] { quick::Job j = repair_job(20260501, "Asha"); j.product = " "; return j; }(),
         "Enter the product or the problem"},
    };
    // The reference is not const because the save writes into the job it is given, such as its
    // number and id.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            quick::save_service_job(b, c.job, "");
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A refused save leaves no row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM svc_jobs"), 0);
    // An empty customer passes here because the party is set: the name is taken from the party's
    // ledger, and is put in the caller's job as well as in the file.
    quick::Job j = repair_job(20260501, "");
    j.party = ravi;
    quick::save_service_job(b, j, "");
    EXPECT_EQ(j.customer, "Ravi Stores");
    EXPECT_EQ(quick::load_service_job(b, j.id).customer, "Ravi Stores");
}

TEST_F(ServiceJobs, ListFiltersAndOrder) {
    const char* statuses[] = {"Open", "In Progress", "Waiting for Parts", "Done", "Delivered", "Cancelled"};
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 6; ++i) {
        // i / 2 puts two jobs on each date: 0 and 1 on 20260501, 2 and 3 on 20260502, 4 and 5 on
        // 20260503. The whole list then shows both rules of the order, later dates first and, on
        // one date, the higher id first.
        quick::Job j = repair_job(20260501 + i / 2, "C" + std::to_string(i));
        j.status = statuses[i];
        ids.push_back(quick::save_service_job(b, j, ""));
    }
    auto listed = [&](const std::string& filter) {
        std::vector<std::int64_t> out;
        for (const quick::Job& j : quick::service_jobs(b, 20260401, 20270331, filter)) out.push_back(j.id);
        return out;
    };
    EXPECT_EQ(listed(""), (std::vector<std::int64_t>{ids[5], ids[4], ids[3], ids[2], ids[1], ids[0]}));
    // "Pending" is not a status of a job but a filter that takes in Open, In Progress and Waiting
    // for Parts.
    EXPECT_EQ(listed("Pending"), (std::vector<std::int64_t>{ids[2], ids[1], ids[0]}));
    EXPECT_EQ(listed("Done"), (std::vector<std::int64_t>{ids[3]}));
    // The jobs on this date are Delivered and Cancelled; the Open one is on 20260501, so date and
    // status must both hold.
    EXPECT_TRUE(quick::service_jobs(b, 20260503, 20260503, "Open").empty());
}

// Every column of the jobs, one job a line.
std::string jobs_text(const std::vector<quick::Job>& jobs) {
    std::string out;
    for (const quick::Job& j : jobs)
        out += std::to_string(j.id) + "|" + j.no + "|" + std::to_string(j.date) + "|" + std::to_string(j.party) + "|" +
               j.customer + "|" + j.phone + "|" + j.product + "|" + j.serial + "|" + j.problem + "|" + j.call_by +
               "|" + j.assigned + "|" + j.status + "|" + j.notes + "|" + std::to_string(j.charges) + "|" +
               std::to_string(j.done) + "|" + std::to_string(j.item) + "|" + j.kind + "\n";
    return out;
}

TEST_F(ServiceJobs, WalkInPartsGivesTheListOfTheWholePeriod) {
    // Jobs several to a date with ids against the dates' order, some on the
    // period's first and last days, some outside it; more of them than one
    // statement of the walk names.
    quick::ensure_service_tables(b);
    const int from = 20260501, to = 20260731;
    struct Case {
        const char* name;
        int jobs;
    };
    const std::vector<Case> cases{{"none", 0}, {"one", 1}, {"a few", 7}, {"more than a statement names", 1300}};
    // The sizes run from one job a step to more than any case holds, where a single part takes the
    // whole list.
    const std::vector<std::size_t> parts{1, 3, 250, 100000};
    // Runs on across the cases, so an id is not used again after the rows are deleted.
    int next_id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec_sql(b.db, "DELETE FROM svc_jobs");
        for (int i = 0; i < c.jobs; ++i) {
            // Every eleventh job falls a day outside the period, and every seventh of the rest on
            // its first or last day. The others get June dates that fall as the ids rise, in runs
            // of 25: with 7 jobs, i = 0 gets 20260801 and i = 1 to 6 get 20260607 down to
            // 20260602.
            const int date = i % 11 == 0 ? (i % 2 ? 20260430 : 20260801) : i % 7 == 0 ? (i % 2 ? from : to)
                                                                          : 20260601 + (c.jobs - i) % 25;
            const int id = next_id++;
            exec_sql(b.db, "INSERT INTO svc_jobs(id,no,date,party,customer,phone,product,serial,status,charges,"
                           "kind) VALUES(" + std::to_string(id) + ",'J-" + std::to_string(id) + "'," +
                               std::to_string(date) + ",0,'Customer " + std::to_string(i % 13) +
                               "','98','Fan','S" + std::to_string(i) + "','" + (i % 3 ? "Open" : "Done") +
                               "'," + std::to_string(100 * i) + ",'Repair')");
        }
        const std::string whole = jobs_text(quick::service_jobs(b, from, to, ""));
        for (const std::size_t part : parts) {
            SCOPED_TRACE(part);
            quick::ServiceJobWalk walk(b, from, to);
            std::vector<quick::Job> got, piece;
            int steps = 0;
            bool more = true;
            while (more) {
                more = walk.step(part, piece);
                ++steps;
                EXPECT_LE(piece.size(), part);
                for (quick::Job& j : piece) got.push_back(std::move(j));
                // Ends the loop if the walk never reports its end. The longest walk expected is
                // far shorter: of 1300 jobs 119 are outside the period, leaving 1181 jobs and 1182
                // steps at one a step.
                ASSERT_LT(steps, 5000);
            }
            EXPECT_EQ(jobs_text(got), whole);
            EXPECT_EQ(walk.read(), walk.total());
            EXPECT_EQ(walk.total(), got.size());
            // The first step finds the jobs; each later one reads a part.
            if (part == 1) {
                // The step that reads the last job must also return false, as one more empty step
                // would break this count. With no jobs in the period, the first step is the only
                // one.
                EXPECT_EQ(steps, static_cast<int>(got.size()) + 1);
            }
        }
    }
}

TEST_F(ServiceJobs, DeleteTakesTheHistoryAndIsNoted) {
    quick::Job j = repair_job(20260501, "Asha");
    const std::int64_t id = quick::save_service_job(b, j, "meena");
    j.status = "Done";
    quick::save_service_job(b, j, "meena");
    quick::Job other = repair_job(20260502, "Bina");
    // A second job with a history line of its own shows that the delete touches only the job it
    // was given.
    quick::save_service_job(b, other, "meena");
    quick::delete_service_job(b, id);
    // Loading a job that is gone gives one with id 0 instead of throwing.
    EXPECT_EQ(quick::load_service_job(b, id).id, 0);
    EXPECT_TRUE(quick::service_job_log(b, id).empty());
    EXPECT_EQ(quick::service_job_log(b, other.id).size(), 1u);
    EXPECT_EQ(text("SELECT kind||'|'||action||'|'||name FROM history ORDER BY id DESC LIMIT 1"),
              "Service Job|Deleted|J-1");
    // A job that is not there: nothing happens.
    const std::int64_t history = count("SELECT COUNT(*) FROM history");
    EXPECT_NO_THROW(quick::delete_service_job(b, 999));
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), history);
}

TEST_F(ServiceJobs, TablesAreMadeByTheScriptOnce) {
    quick::ensure_service_tables(b);
    quick::Job j = repair_job(20260501, "Asha");
    quick::save_service_job(b, j, "");
    // The second call finds the tables already there and must keep the job just saved.
    quick::ensure_service_tables(b);
    EXPECT_EQ(count("SELECT COUNT(*) FROM svc_jobs"), 1);
    EXPECT_EQ(text("SELECT sql FROM sqlite_master WHERE name='svc_log'"),
              "CREATE TABLE svc_log(job INTEGER, at TEXT DEFAULT (datetime('now','localtime')), by TEXT, text TEXT)");
    // The company file check knows the tables: the company opens again.
    b.db.close();
    // A new Books object reads everything from the file, with nothing carried over from the closed
    // one.
    Books again;
    EXPECT_NO_THROW(again.open_company(path));
}

}  // namespace
}  // namespace q3t
