// The statutory marks form on a whole App: which line keys open it, what it
// proposes, what its save stores in meta and refuses, the dates it reads,
// and the tracker line below it showing the new status at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "gst/install.h"
#include "gst/marks_form.h"
#include "gst/tracker.h"
#include "reports/screen.h"
#include "reports/tracker_hook.h"
#include "tests/support/app_harness.h"
#include "tests/support/run_command.h"
#include "tests/ui/classic/masters/masters_fixture.h"
#include "ui/classic/form_editor.h"

namespace {

// The master forms' App with its company open (working date 1 June 2026)
// and April's TDS of 1,500.00 credited to TDS Payable.
class MarksForm : public masters_test::MastersTest {
protected:
    // The journal debits Rent with 1500000 and credits TDS Payable with 150000 and Cash with
    // 1350000. Amounts are in paise with debits positive, so the three entries sum to zero. The
    // 150000 credit is the 1,500.00 that the form later proposes as April's liability.
    void SetUp() override {
        MastersTest::SetUp();
        // The opener is shared by the whole process, so it is cleared before a test relies on ITC
        // lines being left alone.
        gst::itc_line_opener() = nullptr;
        Ledger tds;
        tds.name = "TDS Payable";
        tds.grp = group_id("Duties & Taxes");
        const std::int64_t tds_id = books().save_ledger(tds);
        Ledger rent;
        rent.name = "Rent";
        rent.grp = group_id("Indirect Expenses");
        const std::int64_t rent_id = books().save_ledger(rent);
        Voucher v;
        v.vtype = books().vtype_by_name("Journal")->id;
        v.date = 20260410;
        for (auto [ledger, amount] : {std::pair{rent_id, std::int64_t{1500000}}, {tds_id, -150000},
                                      {books().ledger_by_name("Cash")->id, -1350000}}) {
            Entry e;
            e.ledger = ledger;
            e.amount = amount;
            v.entries.push_back(e);
        }
        books().save_voucher(v);
    }
    // One test hands over an opener that captures its own local string and also sets the report
    // screen's hook to null. Clearing the opener drops that dead reference, and installing again
    // puts the hook back for whatever runs next in the same process.
    void TearDown() override {
        gst::itc_line_opener() = nullptr;
        gst::install();
        MastersTest::TearDown();
    }

    // The marks form of the key, pushed by the opener; null when it was not taken.
    FormEditor* open_line(const std::string& key) {
        if (!gst::open_tracker_line(h.app(), key)) return nullptr;
        h.repaint();
        return h.top<FormEditor>();
    }
    // Searches the form's field list rather than its values, so a field that is left out is told
    // apart from one that is only empty.
    static bool has_field(const FormEditor* f, const std::string& key) {
        for (const FormField& field : f->fields)
            if (field.key == key) return true;
        return false;
    }
};

// The due dates follow the head and the month: GST for April falls on 20 May and PF for May on 15
// June, while TDS for March gets 30 April. ESI for December must roll over into 15 January of the
// next year. Only GST offers a filed date.
TEST_F(MarksForm, TrackerKeysOpenTheFormOthersAreLeft) {
    struct Case {
        const char* key;
        const char* title;  // empty: not taken
        const char* due;
        bool filed_field;
    } cases[] = {
        {"statmark:GST:202604", "GST for Apr-26 - filed / paid", "20-May-26", true},
        {"statmark:TDS:202603", "TDS for Mar-26 - filed / paid", "30-Apr-26", false},
        {"statmark:PF:202605", "PF for May-26 - filed / paid", "15-Jun-26", false},
        {"statmark:ESI:202612", "ESI for Dec-26 - filed / paid", "15-Jan-27", false},
        {"voucher:3", "", "", false},
        {"gstfix:1", "", "", false},
        {"statmarks", "", "", false},
        {"", "", "", false},
        // No ITC register installed: the screen keeps the line.
        {"itcmark:12", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The depth is taken before the key is tried, because a key that is not taken must leave
        // the screen stack as it was.
        const std::size_t depth = h.depth();
        FormEditor* f = open_line(c.key);
        if (std::string(c.title).empty()) {
            EXPECT_FALSE(f);
            EXPECT_EQ(h.depth(), depth);
            // Nothing was pushed for this key, so the pop at the end of the loop must be skipped
            // or it would remove a screen that belongs to the fixture.
            continue;
        }
        ASSERT_TRUE(f);
        EXPECT_EQ(f->title_text, c.title);
        EXPECT_TRUE(f->popup);
        EXPECT_EQ(f->values["due"], c.due);
        EXPECT_EQ(has_field(f, "filed"), c.filed_field);
        h.app().pop();
    }
    // The ITC register's lines go whole to its opener.
    std::string handed;
    // The lambda writes to a local string by reference, so it may be called only while this test
    // body runs; TearDown clears it.
    gst::itc_line_opener() = [&handed](App&, const std::string& key) {
        handed = key;
        return true;
    };
    EXPECT_TRUE(gst::open_tracker_line(h.app(), "itcmark:12"));
    EXPECT_EQ(handed, "itcmark:12");
    // The report screen asks through the hook the GST module installs.
    reports::tracker_line_hook() = nullptr;
    // The table above shows that the GST opener takes this very key, so the refusal here comes
    // from the empty hook alone.
    EXPECT_FALSE(reports::take_tracker_line(h.app(), "statmark:GST:202604"));
    gst::install();
    EXPECT_TRUE(reports::take_tracker_line(h.app(), "statmark:GST:202604"));
    EXPECT_EQ(h.top_title(), "GST for Apr-26 - filed / paid");
}

// The proposal comes from the books, but the stored amount depends on the paid date. The mark is
// kept as filed, paid, amount, challan and note, parted by bars. Accepting the form untouched
// therefore stores 0|0|0|| although 1,500.00 stood in the amount field.
TEST_F(MarksForm, ProposesTheLiabilityAmountKeptOnlyWithAPaidDate) {
    FormEditor* f = open_line("statmark:TDS:202604");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->values["liab"], "1,500.00");
    EXPECT_EQ(f->values["amt"], "1,500.00");
    EXPECT_EQ(f->values["paid"], "");
    // The accept helper returns the form's refusal text, so an empty string means the save went
    // through.
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().get_meta("stat.TDS.202604"), "0|0|0||");
    EXPECT_EQ(h.status(), "TDS Apr-26 saved");
    EXPECT_NE(h.top<FormEditor>(), f);
    // Nothing in the books: zero shows as 0.00, no amount is proposed.
    f = open_line("statmark:PF:202604");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->values["liab"], "0.00");
    EXPECT_EQ(f->values["amt"], "");
}

TEST_F(MarksForm, SavesWhatWasTyped) {
    struct Case {
        const char* name;
        const char* key;
        std::map<std::string, std::string> typed;
        const char* meta_key;
        const char* stored;
    } cases[] = {
        {"GST filed and paid",
         "statmark:GST:202604",
         {{"filed", "18-May-26"}, {"paid", "19-May-26"}, {"amt", "1,500.00"}, {"challan", "AB|12"}, {"note", " ok "}},
         "stat.GST.202604",
         "20260518|20260519|150000|AB/12|ok"},
        {"a negative amount", "statmark:TCS:202605", {{"paid", "7-Jun-26"}, {"amt", "(-)1,200.50"}},
         "stat.TCS.202605", "0|20260607|-120050||"},
        {"an amount that does not read", "statmark:PF:202605", {{"paid", "7-Jun-26"}, {"amt", "12abc"}},
         "stat.PF.202605", "0|20260607|0||"},
        {"a date that does not read", "statmark:GST:202605", {{"filed", "31-Apr-26"}, {"paid", "0-May-26"}},
         "stat.GST.202605", "0|0|0||"},
    };
    // Each case has its own head and month, so no case opens on a mark that an earlier one stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_line(c.key);
        ASSERT_TRUE(f);
        for (const auto& [k, v] : c.typed) f->values[k] = v;
        ASSERT_EQ(accept(f), "");
        EXPECT_EQ(books().get_meta(c.meta_key), c.stored);
    }
}

// The TDS form has no filed field, so its save must carry over the date already in meta; building
// the mark from the visible fields alone would wipe 20260506. The amount typed as 1500 is read as
// rupees and stored as 150000.
TEST_F(MarksForm, OtherHeadsKeepTheirStoredFiledDate) {
    gst::StatMark m;
    m.filed = 20260506;
    gst::set_stat_mark(books(), "TDS", 202604, m);
    FormEditor* f = open_line("statmark:TDS:202604");
    ASSERT_TRUE(f);
    EXPECT_FALSE(has_field(f, "filed"));
    f->values["paid"] = "7";  // a bare day: the working date's month
    f->values["amt"] = "1500";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().get_meta("stat.TDS.202604"), "20260506|20260607|150000||");
}

// Opening the form needs neither the right to enter vouchers nor a valid head and month; these are
// checked on save. The refusals come in turn, each with its own message.
TEST_F(MarksForm, RefusalsKeepTheFormOpenAndWriteNothing) {
    App& a = h.app();
    a.user = "viewer";
    a.role = "viewer";
    a.rights = {"view_reports"};
    FormEditor* f = open_line("statmark:GST:202604");
    ASSERT_TRUE(f);
    f->values["paid"] = "19-May-26";
    EXPECT_NE(accept(f).find("cannot enter vouchers"), std::string::npos);
    EXPECT_EQ(h.top<FormEditor>(), f);
    // The second argument is what comes back for a missing key, so this proves that no mark was
    // written, not even an empty one.
    EXPECT_EQ(books().get_meta("stat.GST.202604", "none"), "none");

    // With the right granted, the save gets past the first refusal and reaches the checks of the
    // head and then of the month.
    a.rights = {"view_reports", "enter_vouchers"};
    f = open_line("statmark:Gst:202604");
    ASSERT_TRUE(f);
    // The head is compared with its case, so Gst is not taken for GST.
    EXPECT_EQ(accept(f), "Unknown head Gst");
    EXPECT_EQ(h.top<FormEditor>(), f);
    f = open_line("statmark:GST");
    ASSERT_TRUE(f);
    EXPECT_EQ(accept(f), "Choose the month");
    // Counting every stat key covers all three refused saves, including one stored under an odd
    // head or without a month.
    EXPECT_EQ(db::query_int(books().db, "SELECT COUNT(*) FROM meta WHERE k LIKE 'stat.%'"), 0);
}

// The form opens over a live report, and its save must refresh the table of that same screen. The
// report pointer is kept to show that the screen underneath was not replaced.
TEST_F(MarksForm, TrackerLineShowsTheNewStatusAtOnce) {
    gst::install();
    reports::RQuery q;
    q.key = "stattrack";
    q.from = 20260401;
    q.to = 20260430;
    h.app().push(reports::make_report_screen(h.app(), q));
    auto* report = h.top<reports::ReportScreen>();
    ASSERT_TRUE(report);
    h.repaint();
    // Reads the table afresh on each call and finds the line by its link, so it still works after
    // the rows are rebuilt. The status is the last cell of the row.
    const auto status_of_tds = [report]() -> std::string {
        for (const reports::RRow& r : report->table.sections.at(0).rows)
            if (r.link == "statmark:TDS:202604") return r.cells.back();
        return "no line";
    };
    EXPECT_EQ(status_of_tds(), "Overdue");
    FormEditor* f = open_line("statmark:TDS:202604");
    ASSERT_TRUE(f);
    f->values["paid"] = "7-May-26";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.top<reports::ReportScreen>(), report);
    EXPECT_EQ(status_of_tds(), "Paid");
}

// Return takes the entry highlighted when the menu opens, so this also fixes the tracker as the
// menu's starting choice.
TEST_F(MarksForm, HomeMenuReachesTheTracker) {
    h.app().pop_to_home();
    h.type("x");
    EXPECT_EQ(h.top_title(), "Statutory and ITC");
    h.press(plat::VK_RETURN);
    auto* report = h.top<reports::ReportScreen>();
    ASSERT_TRUE(report) << h.top_title();
    EXPECT_EQ(report->table.title, "Statutory Tracker (GST, TDS, TCS, PF, ESI)");
    ASSERT_FALSE(report->table.sections.empty());
    EXPECT_EQ(report->table.sections[0].rows.at(0).link, "statmark:GST:202604");
}

// The marks as the sqlite3 program reads them from the company file.
class MarksSqlite : public MarksForm {};

// A separate process reads the file while the app still has the company open, so the saves must
// already be committed to be seen. Each save also leaves a history row; its info stays empty for
// TDS because no paid date was given.
TEST_F(MarksSqlite, SavedMarksReadBackFromTheFile) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    FormEditor* f = open_line("statmark:GST:202604");
    ASSERT_TRUE(f);
    f->values["filed"] = "18-May-26";
    f->values["paid"] = "19-May-26";
    f->values["amt"] = "1,500.00";
    f->values["challan"] = "AB|12";
    f->values["note"] = " ok ";
    ASSERT_EQ(accept(f), "");
    f = open_line("statmark:TDS:202604");
    ASSERT_TRUE(f);
    ASSERT_EQ(accept(f), "");
    // The shell gets the path in single quotes and the SQL in double quotes, which leaves the
    // single quotes inside the SQL intact. The two queries print one after the other.
    const testsupport::CommandRun run = testsupport::run_command(
        "sqlite3 -separator '|' '" + db_path +
        "' \"SELECT k, v FROM meta WHERE k LIKE 'stat.%' ORDER BY k; "
        "SELECT kind, action, name, info FROM history WHERE kind='Statutory' ORDER BY rowid\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // The column separator is the same bar that parts the stored mark, so a meta line reads as the
    // key followed by the five parts.
    EXPECT_EQ(run.output,
              "stat.GST.202604|20260518|20260519|150000|AB/12|ok\n"
              "stat.TDS.202604|0|0|0||\n"
              "Statutory|Marked|GST Apr-26|paid 19-May-26 1,500.00\n"
              "Statutory|Marked|TDS Apr-26|\n");
}

// Dates are read day first, so 5/6/26 is 5 June. Missing parts come from the working date, 15
// April 2026: 7 gives 7 April and 7-8 gives 7 August 2026. A day the calendar lacks gives 0 and is
// not moved to a near one, so 29 February reads in 2028 but not in 2025.
TEST(MarkDates, ReadAgainstTheWorkingDate) {
    struct Case {
        const char* text;
        int date;
    } cases[] = {
        {"5/6/26", 20260605},    {"5-Jun-2026", 20260605}, {"5 jun 26", 20260605}, {"05.06.2026", 20260605},
        {"20-May-26", 20260520}, {"7", 20260407},          {"7-8", 20260807},      {"31-Apr-26", 0},
        {"29-Feb-25", 0},        {"29-Feb-28", 20280229},  {"0-May-26", 0},        {"", 0},
        {"5-ju-26", 0},          {"1-2-3-4", 0},           {"5/13/26", 0},         {"--", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gst::parse_mark_date(c.text, 20260415), c.date);
    }
}

}  // namespace
