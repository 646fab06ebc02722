// The service jobs list: the status filter against the cards (which count
// every job of the period), the product and serial cell, the search over
// customer, phone, product, serial and number, the keys and the row click
// that open the job form, and the cards counted once per load, not per frame.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/painter.h"
#include "app/progress_screen.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "quick/labels.h"
#include "quick/service.h"
#include "tests/ui/modern/mlists_fixture.h"
#include "ui/modern/helpers.h"
#include "ui/modern/look.h"
#include "ui/modern/service_list.h"

namespace mlists_test {
namespace {

using mui::ServiceList;

// Tests that drive the service jobs list through the app harness and judge it both by its own
// state and by the text it draws. Jobs are saved straight into the books, and a load then fills
// the list's jobs and its card counts from them; the status filter decides which jobs are held,
// while a search only narrows the indices that shown() gives. Jobs saved after a load stay unseen
// until the list is refreshed, so a test fills the books before it opens the section, or reloads
// with Alt+F5.
class MListsService : public MListsApp {
protected:
    // Ids in the order the jobs were saved, so after fill_jobs() ids[1] is Bala Iyer's job.
    std::vector<std::int64_t> ids;

    // Saves one job and remembers its id. Charges are in hundredths (50000 is 500.00) and the date
    // is a yyyymmdd number. Problem and assignee are the same for each job made here, so a test
    // that needs other texts there builds its own quick::Job.
    std::int64_t job(const std::string& customer, const std::string& phone, const std::string& product,
                     const std::string& serial, const std::string& status, std::int64_t charges, int date) {
        quick::Job j;
        j.customer = customer;
        j.phone = phone;
        j.product = product;
        j.serial = serial;
        j.problem = "Does not start";
        j.assigned = "Kiran";
        j.status = status;
        j.charges = charges;
        j.date = date;
        const std::int64_t id = quick::save_service_job(books(), j, "test");
        ids.push_back(id);
        return id;
    }
    // One job of each status in June, and an open one in May.
    void fill_jobs() {
        job("Asha Rao", "9000000001", "Mixer", "MX-11", "Open", 0, 20260601);
        job("Bala Iyer", "9000000002", "Fan", "", "In Progress", 0, 20260602);
        job("Chitra Das", "9000000003", "Iron", "IR-7", "Waiting for Parts", 0, 20260603);
        job("Dev Nair", "9000000004", "Cooler", "", "Done", 50000, 20260604);
        job("Esha Khan", "9000000005", "Geyser", "GY-2", "Delivered", 30000, 20260605);
        job("Farid Ali", "9000000006", "Heater", "", "Cancelled", 99900, 20260606);
        job("May Customer", "9000000007", "Radio", "", "Open", 0, 20260510);
    }
    ServiceList* list() { return h.top<ServiceList>(); }
    // Picks a filter value as a user would: focus the field, type the label, press Return. The
    // repaint matters because the list reads its jobs while painting.
    void choose(const std::string& key, const std::string& label) {
        list()->kit.focus_key(key);
        h.type(label);
        h.press(plat::VK_RETURN);
        h.repaint();
    }
    // Puts the text straight into the search field without key presses; the repaint then draws the
    // rows that match.
    void search(const std::string& text) {
        list()->kit.find("q")->text = text;
        h.repaint();
    }
    // shown() gives indices into jobs, not jobs, so the names come out in table order with the
    // search applied.
    std::vector<std::string> customers() {
        std::vector<std::string> out;
        for (std::size_t i : list()->shown()) out.push_back(list()->jobs[i].customer);
        return out;
    }
};

struct FilterCase {
    const char* status;
    std::vector<std::string> customers;  // newest first
};

TEST_F(MListsService, StatusFilterPicksRowsWhileCardsCountTheWholePeriod) {
    fill_jobs();
    show("service");
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(h.top_title(), "Service Jobs");
    // Nothing has been chosen yet, so this pins the filter the list opens with. Pending takes in
    // Open, In Progress and Waiting for Parts, which makes four of the seven jobs.
    EXPECT_EQ(list()->kit.value("status"), "Pending");
    const FilterCase cases[] = {
        {"Pending", {"Chitra Das", "Bala Iyer", "Asha Rao", "May Customer"}},
        {"All", {"Farid Ali", "Esha Khan", "Dev Nair", "Chitra Das", "Bala Iyer", "Asha Rao", "May Customer"}},
        {"Done", {"Dev Nair"}},
        {"Cancelled", {"Farid Ali"}},
        {"Waiting for Parts", {"Chitra Das"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.status);
        choose("status", c.status);
        EXPECT_EQ(list()->kit.value("status"), c.status);
        EXPECT_EQ(customers(), c.customers);
        // The cards: 2 open, 2 in progress or waiting, 2 done or delivered
        // with 800.00 charged; the cancelled job counts nowhere.
        EXPECT_EQ(list()->counts.open, 2);
        EXPECT_EQ(list()->counts.working, 2);
        EXPECT_EQ(list()->counts.done, 2);
        // 50000 of the done job and 30000 of the delivered one make 80000, drawn as 800.00. Had
        // the cancelled 99900 been added, the card would read 1,799.00.
        EXPECT_EQ(count_drawn("\u20b9 800.00"), 1);
        EXPECT_EQ(count_drawn("In progress / waiting"), 1);
    }
    // The May job is not in this month.
    choose("status", "All");
    choose("period", "This Month");
    // Leaving the May job out takes the open count from 2 to 1 and the list from 7 jobs to 6.
    // Unlike the status filter, the period changes the cards too.
    EXPECT_EQ(list()->kit.value("period"), "This Month");
    EXPECT_EQ(list()->counts.open, 1);
    EXPECT_EQ(list()->jobs.size(), 6u);
}

TEST_F(MListsService, RowCellsAndPills) {
    fill_jobs();
    show("service");
    EXPECT_EQ(row_with("Asha Rao"), (std::vector<std::string>{"J-1", "1-Jun-26", "Asha Rao", "9000000001", "Mixer / MX-11",
                                                               "Does not start", "Kiran", "Open"}));
    EXPECT_EQ(row_with("Bala Iyer").at(4), "Fan") << "no serial: the product alone";
    choose("status", "All");
    // Finds the ink of a status in the table. Text starting at a height of 250 or less is skipped,
    // so the same word drawn above the rows can't supply the colour; Color{0} means no such text
    // was found.
    const auto pill_ink = [&](const std::string& status) {
        for (const auto& t : drawn(status))
            if (t.rect.y1 > 250) return t.color;
        return plat::Color{0};
    };
    EXPECT_EQ(pill_ink("Done"), mui::good_colour());
    EXPECT_EQ(pill_ink("Delivered"), mui::good_colour());
    EXPECT_EQ(pill_ink("Cancelled"), theme::muted);
    EXPECT_EQ(pill_ink("Waiting for Parts"), rgb(180, 106, 0));
}

struct JobSearchCase {
    const char* name;
    const char* typed;
    std::vector<std::string> customers;
};

TEST_F(MListsService, SearchFindsAJobByAnyOfItsTexts) {
    fill_jobs();
    show("service");
    choose("status", "All");
    // Parts of a text are enough: "0000002" finds 9000000002. The job number case mixes words of
    // four fields with stray blanks and lower case, so it matches only if the fields are searched
    // together and neither spacing nor case counts.
    const JobSearchCase cases[] = {
        {"customer, any case", "ASHA", {"Asha Rao"}},
        {"phone", "0000002", {"Bala Iyer"}},
        {"product", "iron", {"Chitra Das"}},
        {"serial", "gy-2", {"Esha Khan"}},
        {"job number", "  dev nair 9000000004 cooler  j-4 ", {"Dev Nair"}},
        {"nothing", "washing machine", {}},
    };
    for (const JobSearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        search(c.typed);
        EXPECT_EQ(customers(), c.customers);
        EXPECT_EQ(count_drawn("No service jobs here - + New Service Job"), c.customers.empty() ? 1 : 0);
        EXPECT_EQ(count_drawn("\u20b9 800.00"), 1) << "the cards do not follow the search";
    }
}

TEST_F(MListsService, KeysButtonAndRowOpenTheJobForm) {
    fill_jobs();
    show("service");
    ASSERT_TRUE(click_text("+ New Service Job"));
    h.press('N', false, true);
    h.press(plat::VK_INSERT);
    ASSERT_TRUE(click_text("Bala Iyer"));
    // "job 0" is the form for a new job, asked for by the button, Alt+N and Insert in turn; the
    // row click passes the id of the job in that row.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"job 0", "job 0", "job 0", "job " + std::to_string(ids[1])}));
    // on_key is called directly because its result is what matters: with these other modifiers the
    // list must report the key as not handled.
    for (const Key& k : {key_of('N', true, true), key_of('N', true), key_of(plat::VK_INSERT, false, true)})
        EXPECT_FALSE(list()->on_key(k));
    // Alt+F5 reloads.
    job("Gita Sen", "9000000008", "Pump", "", "Open", 0, 20260612);
    h.repaint();
    // The new job is in the books, yet a repaint alone doesn't read again, so the four pending
    // jobs remain. After the reload there are five, and the open count goes from 2 to 3.
    EXPECT_EQ(list()->jobs.size(), 4u);
    h.press(plat::VK_F5, false, true);
    h.repaint();
    EXPECT_EQ(list()->jobs.size(), 5u);
    EXPECT_EQ(list()->counts.open, 3);
}

// The columns are measured from the jobs shown (found once a search or a
// load, not at every frame), so they follow both: a job of long texts
// widens them after a reload while the search shows it, and the search
// that hides it gives back the columns of the jobs without it.
TEST_F(MListsService, ColumnsFollowTheLoadAndTheSearch) {
    // Where each title of the table's header row begins, left to right.
    const auto header_xs = [this] {
        // The header row is found by the height of the first "Customer" drawn; other text at that
        // height counts as a title unless it lies in the sidebar. Without a header the result is
        // empty, which the size check of 8 below would catch.
        std::vector<int> out;
        const auto head = drawn("Customer");
        if (head.empty()) return out;
        for (const auto& item : h.drawn_text_items())
            if (item.rect.y1 == head.front().rect.y1 && item.rect.x1 >= h.app().sidebar_w) out.push_back(item.rect.x1);
        std::sort(out.begin(), out.end());
        return out;
    };
    fill_jobs();
    show("service");
    choose("status", "All");
    const std::vector<int> plain = header_xs();
    search("asha");
    const std::vector<int> asha = header_xs();
    search("");
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(header_xs(), plain);

    // Built by hand because job() fixes the problem and the assignee, and those columns need long
    // texts as well.
    quick::Job j;
    j.customer = "Zoya Long";
    j.phone = "+91 98450 12345 / 080 2222 3333";
    j.product = "Front-load washing machine";
    j.serial = "WM-2026-000123456";
    j.problem = "Drum noise";
    j.assigned = "Venkataraman Subramaniam";
    j.status = "Waiting for Parts";
    j.date = 20260607;
    quick::save_service_job(books(), j, "test");
    h.repaint();
    EXPECT_EQ(header_xs(), plain) << "read once a load";
    h.press(plat::VK_F5, false, true);
    h.repaint();
    const std::vector<int> wide = header_xs();
    EXPECT_NE(wide, plain);
    struct Case {
        const char* typed;
        const std::vector<int>* want;
    };
    // "a" matches Zoya's job as well as others, so the wide columns stay. The closing "asha" comes
    // after wide layouts, which shows that the columns shrink back to exactly what they were
    // before the reload.
    const Case cases[] = {{"asha", &asha}, {"zoya", &wide}, {"", &wide}, {"a", &wide}, {"asha", &asha}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        search(c.typed);
        EXPECT_EQ(header_xs(), *c.want);
    }
}

TEST_F(MListsService, CardsAreCountedOnceALoadNotInEveryFrame) {
    fill_jobs();
    show("service");
    ServiceList& l = *list();
    plat::Canvas canvas(1048, 800);
    const plat::Rect rc{0, 52, 1048, 800};
    // Paints the list alone onto a private canvas, so each call is one frame of this list and
    // nothing else of the app runs.
    const auto paint = [&] {
        Painter p(canvas, 1.0);
        l.paint(p, rc);
    };
    // Counting starts after show() has loaded the list, so the SQL of that load is left out and
    // the expected number is zero.
    modern_test::StatementCount statements(books().db.handle());
    for (int i = 0; i < 3; ++i) paint();
    // Ten hover positions, from 230 to 383, move the pointer down the table with a frame for each.
    for (int y = 230; y < 400; y += 17) {
        l.hover(300, y);
        paint();
    }
    l.kit.find("q")->text = "asha";
    paint();
    l.wheel(-120);
    paint();
    EXPECT_EQ(statements.count(), 0);
}

// The period is read once a load and filtered in memory: for every status
// the table holds exactly the jobs quick::service_jobs gives for it, in its
// order, and the cards stay those of the whole period.
TEST_F(MListsService, OneReadGivesEachStatusTheJobsOfItsOwnQuery) {
    fill_jobs();
    job("Gita Sen", "9000000008", "Pump", "", "In Progress", 0, 20260601);  // same day as Asha: order by id
    show("service");
    int from = 0, to = 0;
    // Takes the dates from the list's own period value, so the query used for comparison covers
    // the same days as the list.
    mui::period_dates(h.app(), list()->kit.value("period"), from, to);
    std::vector<std::string> statuses = {"All", "Pending"};
    for (const std::string& s : quick::job_statuses()) statuses.push_back(s);
    for (const std::string& status : statuses) {
        SCOPED_TRACE(status);
        list()->kit.find("status")->text = status;
        // refresh() only marks the list for reading; the read itself happens in the repaint below,
        // which is why the trace can be set up after this call.
        list()->refresh();
        int reads = 0;
        // SQLite takes a plain function pointer, so the lambda captures nothing and reaches the
        // counter through ctx. Only SELECTs on svc_jobs by date are counted; other statements run
        // by the repaint don't matter here.
        sqlite3_trace_v2(
            books().db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void*) -> int {
                const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (sql.find("SELECT") == 0 && sql.find("FROM svc_jobs WHERE date") != std::string::npos)
                    ++*static_cast<int*>(ctx);
                return 0;
            },
            &reads);
        h.repaint();
        // The trace must go before the iteration ends, since it holds a pointer to the local
        // counter, and before service_jobs() below runs its own query on the same connection.
        sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(reads, 1) << "one read of the period";
        std::vector<std::int64_t> shown, expected;
        for (const quick::Job& j : list()->jobs) shown.push_back(j.id);
        for (const quick::Job& j : quick::service_jobs(books(), from, to, status == "All" ? "" : status))
            expected.push_back(j.id);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(list()->counts.open, 2);
        // Bala, Chitra and the added Gita are in progress or waiting, whichever status the table
        // is showing.
        EXPECT_EQ(list()->counts.working, 3);
        EXPECT_EQ(list()->counts.done, 2);
    }
}

// Sets the jobs beyond which the list reads behind the progress screen, and puts it back.
class StepJobs {
public:
    explicit StepJobs(std::size_t n) { mui::service_list_step_jobs() = n; }
    ~StepJobs() { mui::service_list_step_jobs() = kept_; }

private:
    // Member initialisers run before the constructor's body, so this keeps the old limit before
    // the new one is written. The limit is shared by the whole program, and leaving it changed
    // would affect later tests.
    std::size_t kept_ = mui::service_list_step_jobs();
};

TEST_F(MListsService, ALongPeriodIsReadInStepsBehindTheProgressScreen) {
    fill_jobs();
    const char* statuses[] = {"Open", "In Progress", "Done", "Delivered", "Cancelled"};
    // Each of the five statuses gets eight jobs, spread over 1 to 9 June so that many share a day
    // and the order within a day is tested. Every third job has a serial, F-0 to F-39.
    for (int i = 0; i < 40; ++i)
        job("Walk " + std::to_string(i), "98" + std::to_string(i), "Fan", i % 3 ? "" : "F-" + std::to_string(i),
            statuses[i % 5], 100 * i, 20260601 + i % 9);
    show("service");
    // Each filter read at once, then in steps: the same jobs in the same
    // order, the same search texts, the same cards.
    for (const std::string status : {"Pending", "All", "Done"}) {
        SCOPED_TRACE(status);
        const auto read = [&](bool steps) {
            // With a limit of 1 the read goes in steps, and with 100000 it is done at once. The
            // object lives until the lambda returns, so the limit holds for the whole read.
            const StepJobs limit(steps ? 1 : 100000);
            ServiceList* l = h.find<ServiceList>();
            l->kit.find("status")->text = status;
            l->refresh();
            h.repaint();
            EXPECT_EQ(h.top<ProgressScreen>() != nullptr, steps);
            if (steps) {
                EXPECT_FALSE(l->loaded);
                EXPECT_TRUE(h.drawn_text_contains("Reading the service jobs..."));
                EXPECT_FALSE(h.drawn_text_contains("No service jobs here")) << "an unread list is not an empty one";
            }
            // The bound of 200 rounds makes a reading that never ends fail the next check instead
            // of hanging the test.
            for (int i = 0; i < 200 && h.top<ProgressScreen>(); ++i) h.advance(50);
            EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
            h.repaint();
            EXPECT_TRUE(l->loaded);
            // The whole result becomes one string, so a single comparison covers cards, jobs,
            // order and search. The charges are a 128-bit sum, for which std::to_string has no
            // overload, hence the cast; the amounts here are small enough for it.
            std::string out = std::to_string(l->counts.open) + " " + std::to_string(l->counts.working) + " " +
                              std::to_string(l->counts.done) + " " +
                              std::to_string(static_cast<long long>(l->counts.charges)) + "\n";
            for (const quick::Job& j : l->jobs) out += std::to_string(j.id) + " " + j.status + "\n";
            // The search finds the same jobs.
            l->kit.find("q")->text = "f-1";
            // Of the serials, "f-1" matches F-12, F-15 and F-18, as only multiples of three have
            // one. Their statuses are Done, Open and Delivered, so each of the three filters finds
            // at least one job.
            for (std::size_t i : l->shown()) out += "found " + std::to_string(l->jobs[i].id) + "\n";
            l->kit.find("q")->text = "";
            return out;
        };
        const std::string at_once = read(false);
        // The line of counts alone is shorter than this, so two reads that both found no jobs
        // can't pass as equal.
        EXPECT_GT(at_once.size(), 40u);
        EXPECT_EQ(read(true), at_once);
    }
}

TEST_F(MListsService, StoppedReadingSaysSoAndAltF5ReadsAgain) {
    fill_jobs();
    {
        // The limit lasts only for this block, so the later Alt+F5 reads under the usual limit and
        // one repaint is enough to load the jobs.
        const StepJobs limit(1);
        h.app().show_section("service");
        h.repaint();
        ProgressScreen* ps = h.top<ProgressScreen>();
        ASSERT_NE(ps, nullptr);
        // Ends the progress screen as not completed, standing in for a user who stops the reading.
        ps->finish(false, "");
        h.repaint();
    }
    ServiceList* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->loaded) << "a stopped reading is not started again by the next paint";
    EXPECT_TRUE(l->jobs.empty());
    EXPECT_EQ(count_drawn("Stopped - the jobs were not read. Alt+F5 reads them again."), 1);
    EXPECT_EQ(count_drawn("No service jobs here - + New Service Job"), 0);
    h.press(plat::VK_F5, false, true);
    h.repaint();
    EXPECT_EQ(l->jobs.size(), 4u);  // June's pending jobs
    EXPECT_EQ(count_drawn("Stopped - the jobs were not read. Alt+F5 reads them again."), 0);
}

TEST_F(MListsService, ChargesCardAddsInAWideSum) {
    std::vector<quick::Job> all(3);
    for (quick::Job& j : all) {
        j.status = "Done";
        j.charges = 4000000000000000000LL;
    }
    all[2].status = "Cancelled";
    const mui::JobCounts c = mui::count_jobs(all);
    EXPECT_EQ(c.done, 2);
    // Two charges of 4e18 make 8e18, which still fits in 64 bits; the third job is cancelled and
    // left out.
    EXPECT_EQ(c.charges, static_cast<__int128>(8000000000000000000LL));
    all[2].status = "Delivered";
    // Three charges make 1.2e19, above the 64-bit signed limit of about 9.2e18. The cast comes
    // before the multiplication so that the expected value is worked out in 128 bits too.
    EXPECT_EQ(mui::count_jobs(all).charges, static_cast<__int128>(4000000000000000000LL) * 3);
}

}  // namespace
}  // namespace mlists_test
