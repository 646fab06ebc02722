// The live import against a stand-in TallyPrime on this computer (a python3
// HTTP server, tl_server.py): the form, the chooser, the masters and the
// months with their waiting titles, the bytes of every request, and how each
// way of ending (a refused answer, a hostile one, a step that throws, a job
// that cannot start, Esc, No) leaves the books.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/popups.h"
#include "app/utf16.h"
#include "books/company_create.h"
#include "foundation/db.h"
#include "platform/platform.h"
#include "tally/live_import.h"
#include "tests/support/app_harness.h"
#include "tests/support/python_standin.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"

namespace {

// The opening of each day-book request for Live & Co, up to where the two dates follow; the & of
// the name must travel as &amp;. The encoding test adds a date range and a tail and compares whole
// envelopes, so a changed tag or order fails it.
const char* const kTlEnvelopeHead =
    "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Data</TYPE><ID>Day Book</ID>"
    "</HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>"
    "<SVCURRENTCOMPANY>Live &amp; Co</SVCURRENTCOMPANY>";

// A request as the stand-in received it.
struct TlSeen {
    std::string type;   // its Content-Type
    std::string bytes;  // its body
};

// Gives each test its own App, temporary folder and server process. A test usually calls
// accept_form, waits with to_chooser, presses a key, waits with finished, and then reads the books
// with count and the requests with seen. The server hands over its port and its log through files
// in dir, so both sides need that folder for the whole test.
class TlLiveOutside : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    testsupport::TempDir dir;
    pid_t server = -1;
    // 0 means not known yet; SetUp waits for it to change.
    int port = 0;
    std::vector<std::string> waits;  // headlines of the waiting boxes, in order
    int checks = 0;                  // calls of the rights check the test put in

    void SetUp() override {
        // A copy in the working folder is taken first, then the one beside this source file.
        std::string script = "tl_server.py";
        if (!std::filesystem::exists(script))
            script = (std::filesystem::path(__FILE__).parent_path() / "tl_server.py").string();
        server = testsupport::start_python_standin(script, dir.str("port"));
        ASSERT_GT(server, 0);
        // Waits some 10 s at most, 1000 tries of 10 ms. While the file is missing or still empty
        // the read fails and port stays 0, which keeps the loop going.
        for (int i = 0; i < 1000 && port == 0; ++i) {
            std::ifstream in(dir.str("port"));
            if (!(in >> port)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(port, 0) << "the stand-in server did not start";
        h.app().classic_mode = true;
    }
    // Runs before the members are destroyed, so the server is stopped while the folder with its
    // port and log files still exists.
    void TearDown() override { testsupport::stop_python_standin(server); }

    std::string url(const std::string& query) {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + (query.empty() ? "" : "?" + query);
    }

    // What the stand-in received since the last call.
    std::vector<TlSeen> seen() {
        std::vector<TlSeen> out;
        std::ifstream in(dir.str("port.log"));
        std::string line;
        while (std::getline(in, line)) {
            const auto tab = line.find('\t');
            TlSeen s{line.substr(0, tab), {}};
            // After the tab the body is written as two hex digits a byte: "3c41" becomes "<A".
            for (std::size_t i = tab + 1; i + 1 < line.size(); i += 2)
                s.bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            out.push_back(s);
        }
        // Opening with trunc empties the log, so the next call gives only later requests. Tests
        // also call seen() just to drop what an earlier round sent.
        std::ofstream(dir.str("port.log"), std::ios::trunc);
        return out;
    }

    // A fresh company of this name, open, with a rights check that counts its calls around the App's own.
    void open_company(const std::string& name) {
        CompanyInfo info;
        info.name = name;
        h.app().load_company(new_company(h.app().data_dir, info, 0));
        ASSERT_TRUE(h.app().company_open) << h.app().status_text;
        // Taken after load_company, so that the wrapper goes around the check of the books just
        // loaded. The App's own check still runs inside it and can still throw.
        auto own = h.app().books.rights_check;
        h.app().books.rights_check = [this, own](const std::string& right) {
            ++checks;
            if (own) own(right);
        };
    }

    // The books are back in order: the test's rights check in force, import mode off.
    void expect_books_back() {
        // Calls the check once and looks for the counter to rise by one. If the import had left a
        // check of its own in place, the counter would stand still. Needs open_company first,
        // since only that puts the counting check in.
        const int before = checks;
        ASSERT_TRUE(h.app().books.rights_check);
        h.app().books.rights_check("view_reports");
        EXPECT_EQ(checks, before + 1) << "the App's rights check was not put back";
        EXPECT_FALSE(h.app().books.importing);
    }

    // Notes the waiting box on top, when it is a new one.
    void note_wait() {
        // Compared with the last headline only: a box seen over many pumps is noted once, while a
        // headline that returns after a different one is noted again.
        if (auto* w = h.top<WaitScreen>(); w && (waits.empty() || waits.back() != w->text)) waits.push_back(w->text);
    }
    // Pumps the window until done() holds (at most 20 s), noting every waiting box.
    bool pump_until(const std::function<bool()>& done) {
        // note_wait runs before done(), so a box on top in the final round is still noted. A box
        // that comes and goes within one pump is not seen, so a test that lists all headlines has
        // the server delay its answers.
        for (int i = 0; i < 4000; ++i) {
            h.pump();
            note_wait();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool to_chooser() { return pump_until([&] { return h.top_title() == "Companies open in Tally"; }); }
    // Tells that the run has ended, not that it went well: reports of failed runs begin with the
    // same words. accept_form clears the status first, so the report of an earlier run cannot
    // match.
    bool finished() {
        return pump_until([&] { return h.app().status_text.rfind("Imported from Tally: ", 0) == 0; });
    }

    // Opens the form, fills it and accepts it.
    FormEditor* accept_form(bool new_company, const std::string& address, const std::string& upto = "10-Jun-26") {
        waits.clear();
        h.app().status_text.clear();
        tally::tally_live_import(h.app(), new_company);
        auto* f = h.top<FormEditor>();
        // No form on top means the import was refused at the door; callers check for null.
        if (!f) return nullptr;
        // Set directly rather than typed, which replaces the address the form opens with.
        f->values["url"] = address;
        f->values["to"] = upto;
        // Accepted as Ctrl+A does, without pumping, so the first waiting box is seen.
        f->ctrl_accept = true;
        f->accept();
        // The form stays beneath the box that accept() puts up, so f is still valid here. With the
        // flag put back, later keys on the same form act as usual.
        f->ctrl_accept = false;
        note_wait();
        return f;
    }

    // Reads the database of the company now open, so one must be open.
    std::int64_t count(const std::string& sql) { return db::query_int(h.app().books.db, sql); }
};

// Only the encoding of the answers differs between the rounds. The books, headlines and requests
// must come out the same each time, so one set of checks serves all three.
TEST_F(TlLiveOutside, NewCompanyMonthByMonthInEveryEncoding) {
    const std::pair<const char*, const char*> encodings[] = {
        {"UTF-16LE with its mark", "enc=bom"}, {"UTF-16LE without a mark", "enc=nobom"}, {"UTF-8", "enc=utf8"}};
    for (const auto& [name, query] : encodings) {
        SCOPED_TRACE(name);
        // The round before left its new company open; each round must start with none, and with an
        // empty log.
        if (h.app().company_open) h.app().close_company();
        seen();
        // Each answer waits a little, so every waiting box is seen.
        FormEditor* form = accept_form(true, url(std::string(query) + "&delay=0.25"));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->title_text, "New company from running Tally");
        ASSERT_TRUE(to_chooser());
        auto* menu = h.top<MenuScreen>();
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> rows;
        for (const auto& item : menu->items) rows.push_back(item.label);
        // Old Books has no dates in Tally, so its row shows the name alone.
        EXPECT_EQ(rows, (std::vector<std::string>{"Live & Co   (books from 15-Apr-26)",
                                                  "Old Books"}));
        h.press(plat::VK_RETURN);
        ASSERT_TRUE(finished()) << h.app().status_text;
        // The months are cut at the books' first day and at the "up to" date, 15-Apr-26 and
        // 10-Jun-26. The figure in brackets counts the vouchers saved before that request; each
        // month brings one, hence 0, 1, 2.
        EXPECT_EQ(waits, (std::vector<std::string>{"Asking Tally for its companies",
                                                   "Tally: reading masters of Live & Co",
                                                   "Tally: vouchers 15-Apr-26 to 30-Apr-26  (0 so far)",
                                                   "Tally: vouchers 1-May-26 to 31-May-26  (1 so far)",
                                                   "Tally: vouchers 1-Jun-26 to 10-Jun-26  (2 so far)"}));
        EXPECT_EQ(h.app().status_text,
                  "Imported from Tally: Groups 1, Ledgers 3, Units 0, Stock groups 0, Godowns 0, Items 0, "
                  "Voucher types 0, Cost centres 0, Vouchers 3 (skipped 0, failed 0)");
        EXPECT_FALSE(h.app().status_error);
        Books& b = h.app().books;
        EXPECT_EQ(b.company.name, "Live & Co");
        // The books begin in the middle of April, yet the financial year still starts on the 1st.
        EXPECT_EQ(b.company.fy_from, 20260401);
        EXPECT_EQ(b.company.books_from, 20260415);
        // The name holds an accented letter, two bytes in UTF-8, so it is found only if the
        // answer's encoding was recognised and converted rightly.
        ASSERT_NE(b.ledger_by_name("Caf\xC3\xA9 Supplies"), nullptr);
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 3);
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE date BETWEEN 20260415 AND 20260610"), 3);
        // One history row per master and voucher saved, and one for the run.
        EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE action='Imported'"), 7);
        EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Import'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Import' AND action='Tally live' AND name='Live & Co'"),
                  1);
        // The App's own check is back: it still refuses changes in a group's combined view.
        EXPECT_FALSE(b.importing);
        ASSERT_TRUE(b.rights_check);
        h.app().group_name = "Shah Group";
        EXPECT_THROW(b.rights_check("manage_masters"), std::runtime_error);
        h.app().group_name.clear();

        // The requests: UTF-16LE without a mark, the content type, the exact
        // envelopes, one request per calendar month.
        const std::vector<TlSeen> got = seen();
        // One for the company list, one for the masters and three for the months, in that order;
        // the indexes into texts below rely on it.
        ASSERT_EQ(got.size(), 5u);
        std::vector<std::string> texts;
        for (const auto& s : got) {
            EXPECT_EQ(s.type, "text/xml;charset=utf-16");
            // The loop below reads bytes in pairs, so an odd count would run past the end.
            ASSERT_EQ(s.bytes.size() % 2, 0u);
            EXPECT_NE(s.bytes.substr(0, 2), "\xFF\xFE");
            std::u16string units;
            // The low byte comes first: 3C 00 gives 0x003C, "<". The casts to unsigned char keep a
            // byte of 80 or above from turning negative and filling the upper bits.
            for (std::size_t i = 0; i < s.bytes.size(); i += 2)
                units += static_cast<char16_t>(static_cast<unsigned char>(s.bytes[i]) |
                                               static_cast<unsigned char>(s.bytes[i + 1]) << 8);
            texts.push_back(to_utf8(units));
        }
        EXPECT_NE(texts[0].find("<ID>SZBCompanies</ID>"), std::string::npos);
        EXPECT_NE(texts[1].find("<ID>List of Accounts</ID>"), std::string::npos);
        EXPECT_NE(texts[1].find("<SVCURRENTCOMPANY>Live &amp; Co</SVCURRENTCOMPANY><ACCOUNTTYPE>All Masters"),
                  std::string::npos);
        const std::string tail = "</STATICVARIABLES></DESC></BODY></ENVELOPE>";
        // Compared whole, not searched, so an extra or missing element in a month request fails as
        // well.
        EXPECT_EQ(texts[2], std::string(kTlEnvelopeHead) +
                                "<SVFROMDATE>20260415</SVFROMDATE><SVTODATE>20260430</SVTODATE>" + tail);
        EXPECT_EQ(texts[3], std::string(kTlEnvelopeHead) +
                                "<SVFROMDATE>20260501</SVFROMDATE><SVTODATE>20260531</SVTODATE>" + tail);
        EXPECT_EQ(texts[4], std::string(kTlEnvelopeHead) +
                                "<SVFROMDATE>20260601</SVFROMDATE><SVTODATE>20260610</SVTODATE>" + tail);
    }
}

// One way a run can end once the question is answered with Yes, with what must then be in the
// books. The query picks the server's behaviour and upto goes into the form as text. Ledgers are
// counted on top of those the company was made with.
struct TlEndCase {
    const char* name;
    const char* query;
    const char* upto;
    int ledgers;        // ledgers made
    int vouchers;       // vouchers saved
    bool error;         // the report is an error
    const char* issue;  // part of the report's first issue; "" for none
};

// Each case goes the whole way from form to report, the failing ones too: a failed run must still
// report, write its history row, close the waiting box and restore the books. What was saved
// before the failure stays. A dropped month request keeps the 3 ledgers, while a bad masters
// answer leaves none and no vouchers.
TEST_F(TlLiveOutside, EveryEndPutsTheBooksBackAndReports) {
    // An empty "up to" and one before the books' first day, 15-Apr-26, both leave no month to ask
    // for, so the run ends after the masters without an error.
    const TlEndCase cases[] = {
        {"all months", "", "10-Jun-26", 3, 3, false, ""},
        {"masters only when up to is empty", "", "", 3, 0, false, ""},
        {"up to before the books begin", "", "1-Apr-26", 3, 0, false, ""},
        {"a month without vouchers goes on", "month=empty", "10-Jun-26", 3, 0, false, ""},
        {"month request dropped", "month=drop", "10-Jun-26", 3, 0, true, "first issue: Tally is not answering at "},
        {"masters answered 500", "masters=500", "10-Jun-26", 0, 0, true,
         "first issue: Tally answered with error 500"},
        {"masters over the transport's cap", "masters=big", "10-Jun-26", 0, 0, true, "answer too large"},
        {"masters nested too deep", "masters=deep", "10-Jun-26", 0, 0, true,
         "first issue: This XML nests deeper than 256 levels"},
        {"masters declare an entity", "masters=entity", "10-Jun-26", 0, 0, true,
         "first issue: This XML declares a document type or entities"},
        {"a month with a lone surrogate", "month=surrogate", "10-Jun-26", 3, 0, true, "a lone surrogate"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new company for each case, so the voucher and history counts start from nothing.
        const std::string company = "Open Traders " + std::to_string(++n);
        open_company(company);
        // A new company already has ledgers of its own, so only the difference is the import's
        // work.
        const std::int64_t ledgers = count("SELECT COUNT(*) FROM ledgers");
        FormEditor* form = accept_form(false, url(c.query), c.upto);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->title_text, "Import from running Tally into " + company);
        ASSERT_TRUE(to_chooser());
        h.press(plat::VK_RETURN);
        auto* question = h.top<ConfirmBox>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->question, "Import Live & Co into " + company + "?");
        h.type("y");
        ASSERT_TRUE(finished());
        const std::string& report = h.app().status_text;
        EXPECT_EQ(h.app().status_error, c.error) << report;
        // An empty string, whose first character is the terminating zero, stands for a report
        // without issues.
        if (*c.issue) {
            EXPECT_NE(report.find("  - first issue: "), std::string::npos) << report;
            EXPECT_NE(report.find(c.issue), std::string::npos) << report;
        } else {
            EXPECT_EQ(report.find("first issue"), std::string::npos) << report;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers") - ledgers, c.ledgers);
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), c.vouchers);
        EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Import' AND action='Tally live'"), 1);
        // The 1 is the group. All months give 1 + 3 + 3 = 7 rows, masters alone 1 + 3 = 4, and
        // failed masters 0, as the group is not saved either.
        EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE action='Imported'"), c.ledgers ? 1 + c.ledgers + c.vouchers : 0);
        // The company's year stays as it was for an import into it.
        EXPECT_EQ(h.app().books.company.books_from, 20260401);
        EXPECT_EQ(h.top<WaitScreen>(), nullptr);
        expect_books_back();
        seen();
    }
}

// A fault in fetching the company list comes before any run, so there is no report: the message
// goes into the form's error and the form stays open for another try. A proper answer that lists
// no company goes to the status line instead.
TEST_F(TlLiveOutside, ListingFaultsStayOnTheForm) {
    // An oversized list is reported as Tally not answering, unlike oversized masters, whose report
    // says the answer was too large.
    const std::pair<const char*, const char*> cases[] = {
        {"list=html", "Tally did not answer with XML. Is this the Tally HTTP port?"},
        {"list=500", "Tally answered with error 500"},
        {"list=drop", "Tally is not answering at http://127.0.0.1:"},
        {"list=big", "Tally is not answering at http://127.0.0.1:"},
    };
    for (const auto& [query, message] : cases) {
        SCOPED_TRACE(query);
        FormEditor* form = accept_form(true, url(query));
        ASSERT_NE(form, nullptr);
        // Waits for the box to go, not for the chooser, which does not come after a fault.
        ASSERT_TRUE(pump_until([&] { return h.top<WaitScreen>() == nullptr; }));
        EXPECT_EQ(h.top<FormEditor>(), form);
        // Only the start is compared, because the address in some messages goes on with a port
        // that differs from run to run.
        EXPECT_EQ(form->error.rfind(message, 0), 0u) << form->error;
        // Closes the form, as the next accept_form opens another.
        h.press(plat::VK_ESCAPE);
    }
    FormEditor* form = accept_form(true, url("list=empty"));
    ASSERT_TRUE(pump_until([&] { return h.top<WaitScreen>() == nullptr; }));
    EXPECT_EQ(h.top<FormEditor>(), form);
    EXPECT_EQ(h.app().status_text, "Tally has no company open. Load the company in Tally and try again.");
    EXPECT_TRUE(h.app().status_error);
    EXPECT_FALSE(h.app().company_open);
    EXPECT_FALSE(std::filesystem::exists(h.app().data_dir + "/10000"));
}

// The answer takes a second, so the box is still up when Esc is pressed. The key must neither
// close the box nor end the request: the chooser still comes afterwards.
TEST_F(TlLiveOutside, SlowAnswerKeepsTheWaitingBoxAndSwallowsKeys) {
    FormEditor* form = accept_form(true, url("delay=1"));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(h.top<WaitScreen>(), nullptr);
    EXPECT_EQ(h.top<WaitScreen>()->text, "Asking Tally for its companies");
    h.press(plat::VK_ESCAPE);
    EXPECT_NE(h.top<WaitScreen>(), nullptr);
    ASSERT_TRUE(to_chooser());
}

// Leaves in three ways on one company: Esc on the chooser, Esc on the question, and a masters job
// that fails to start. The ledger count taken at the beginning must hold after the last two, and
// the books must be back in order each time.
TEST_F(TlLiveOutside, LeavingBeforeTheStartChangesNothing) {
    open_company("Open Traders");
    const std::int64_t ledgers = count("SELECT COUNT(*) FROM ledgers");
    // Esc on the chooser goes back to the form.
    FormEditor* form = accept_form(false, url(""));
    ASSERT_TRUE(to_chooser());
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<FormEditor>(), form);
    // Esc on "Import ... into ...?" answers No.
    h.ctrl('A');
    // Ctrl+A accepted the form that was still open, with the values from before, so the company
    // list is asked for a second time.
    ASSERT_TRUE(to_chooser());
    h.press(plat::VK_RETURN);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<ConfirmBox>(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(seen().size(), 2u);  // the company list twice, nothing more
    expect_books_back();

    // The masters job cannot start: the chain ends at once and the books are back.
    accept_form(false, url(""));
    ASSERT_TRUE(to_chooser());
    h.press(plat::VK_RETURN);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    // Set only now, when the next job to start is the one for the masters. Set before accept_form,
    // it would not reach that far.
    h.app().jobs.fail_next_start = true;
    h.type("y");
    // Checked straight after the key, not through finished(): this text lacks the prefix
    // finished() waits for.
    EXPECT_EQ(h.app().status_text, "Could not start background work");
    EXPECT_EQ(h.top<WaitScreen>(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
    expect_books_back();
}

// The question must come before anything is sent, so after No the log is still empty. A Yes is
// remembered for that address, and accepting the form with it again goes straight to the list.
TEST_F(TlLiveOutside, AnotherComputerIsAskedAboutOnce) {
    // 0.0.0.0 is not this computer's loopback name, yet it reaches the stand-in.
    const std::string far = "http://0.0.0.0:" + std::to_string(port) + "/";
    FormEditor* form = accept_form(true, far);
    auto* question = h.top<ConfirmBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->question.find("another computer"), std::string::npos);
    EXPECT_NE(question->question.find("plain HTTP"), std::string::npos);
    h.type("n");
    EXPECT_EQ(h.top<FormEditor>(), form);
    EXPECT_TRUE(seen().empty());
    h.ctrl('A');
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.type("y");
    ASSERT_TRUE(to_chooser());
    h.press(plat::VK_ESCAPE);
    h.ctrl('A');  // the same address again: no second question
    EXPECT_EQ(h.top<ConfirmBox>(), nullptr);
    ASSERT_TRUE(to_chooser());
    // One list request after the Yes and one for the repeat; the refused try sent nothing.
    EXPECT_EQ(seen().size(), 2u);
    // An address on this computer is never asked about.
    h.press(plat::VK_ESCAPE);
    // The Esc before this one left the chooser; this one closes the form, since accept_form opens
    // a new one.
    h.press(plat::VK_ESCAPE);
    accept_form(true, url(""));
    EXPECT_EQ(h.top<ConfirmBox>(), nullptr);
    ASSERT_TRUE(to_chooser());
}

// The refusal comes when the form is asked for, before any address is given. A role without the
// import right is refused for a new company too, while a group's view stops only the import into
// the open company.
TEST_F(TlLiveOutside, RefusedWithoutTheRightOrInAGroupView) {
    struct Case {
        const char* name;
        // Applied to an App whose role, rights and group have just been cleared, so a case names
        // only what differs from an ordinary user.
        std::function<void(App&)> set;
        bool new_company;
        const char* refusal;  // "" when the form opens
    };
    const Case cases[] = {
        {"a role without import", [](App& a) { a.role = "viewer"; }, false, "cannot import data"},
        {"a role without import, new company", [](App& a) { a.role = "viewer"; }, true, "cannot import data"},
        {"a group's combined view", [](App& a) { a.group_name = "Shah Group"; }, false, "Group data is for viewing"},
        {"a group's view, new company", [](App& a) { a.group_name = "Shah Group"; }, true, ""},
        {"an ordinary user", [](App&) {}, false, ""},
        {"a role that may import but not make masters",
         [](App& a) {
             a.role = "clerk";
             a.rights = {"import_data"};
         },
         false, ""},
    };
    open_company("Open Traders");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty role is the ordinary user, who may import. Without this clearing, the role or
        // group of one case would decide the next.
        h.app().role.clear();
        h.app().rights.clear();
        h.app().group_name.clear();
        // Takes away the form an earlier case opened; otherwise the check that no form is on top
        // would fail for a refused case.
        h.app().pop_to_home();
        h.app().status_text.clear();
        c.set(h.app());
        tally::tally_live_import(h.app(), c.new_company);
        if (*c.refusal) {
            EXPECT_EQ(h.top<FormEditor>(), nullptr);
            EXPECT_NE(h.app().status_text.find(c.refusal), std::string::npos) << h.app().status_text;
            EXPECT_TRUE(h.app().status_error);
        } else {
            EXPECT_NE(h.top<FormEditor>(), nullptr) << h.app().status_text;
        }
    }
    h.app().role.clear();
    h.app().group_name.clear();
}

// Follows the rows by their labels and runs their actions, so it checks which rows exist and where
// they lead, not their hot keys.
TEST_F(TlLiveOutside, DataMenuRowsReachTheForm) {
    struct Case {
        const char* name;
        bool company_open;
        std::vector<std::string> rows;  // chosen in turn, from the Data menu (Alt+Y)
        std::string title;
    };
    const Case cases[] = {
        {"new company, none open", false, {"Import from Tally - new company (running Tally, live)"},
         "New company from running Tally"},
        {"new company, one open", true, {"Import from Tally - new company (running Tally, live)"},
         "New company from running Tally"},
        {"into the open company", true, {"Import into this company", "From running Tally (live)"},
         "Import from running Tally into Open Traders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The company opened for the second case stays open for the third. The case that needs
        // none open must therefore come first.
        if (c.company_open && !h.app().company_open) open_company("Open Traders");
        h.app().pop_to_home();
        h.alt('Y');
        for (const auto& row : c.rows) {
            // Looked up anew for each row: "Import into this company" opens a second menu, and the
            // next label is sought there.
            auto* menu = h.top<MenuScreen>();
            ASSERT_NE(menu, nullptr);
            const MenuItem* item = nullptr;
            for (const auto& it : menu->items)
                if (it.label == row) item = &it;
            ASSERT_NE(item, nullptr) << row;
            // Copied out first, because the action may close the menu that owns the item, and the
            // function would then be destroyed while it runs.
            auto action = item->action;
            action();
        }
        auto* form = h.top<FormEditor>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->title_text, c.title);
        // The form opens with an address already filled in; the other tests overwrite it through
        // accept_form.
        EXPECT_EQ(form->values["url"], "http://localhost:9000");
        h.press(plat::VK_ESCAPE);
    }
}

// Checks how the span from the books' first day to "up to" is cut at month ends, with both ends
// included. From 15-Apr-26 to 5-Jan-27 that is ten requests: the first covers 15 to 30 April, the
// last 1 to 5 January.
TEST_F(TlLiveOutside, OneRequestPerCalendarMonth) {
    struct Case {
        const char* name;
        const char* upto;
        int row;                          // the chooser's row: 0 "Live & Co", 1 "Old Books" (no dates)
        std::vector<std::string> ranges;  // SVFROMDATE-SVTODATE of each day-book request
    };
    const Case cases[] = {
        {"up to the books' first day: that day alone", "15-Apr-26", 0, {"20260415-20260415"}},
        {"up to the last day of a month", "31-May-26", 0, {"20260415-20260430", "20260501-20260531"}},
        {"across the year end", "5-Jan-27", 0,
         {"20260415-20260430", "20260501-20260531", "20260601-20260630", "20260701-20260731", "20260801-20260831",
          "20260901-20260930", "20261001-20261031", "20261101-20261130", "20261201-20261231", "20270101-20270105"}},
        {"no dates in Tally: the new company's own books beginning", "31-May-26", 1,
         {"20260401-20260430", "20260501-20260531"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (h.app().company_open) h.app().close_company();
        seen();
        ASSERT_NE(accept_form(true, url(""), c.upto), nullptr);
        ASSERT_TRUE(to_chooser());
        // The chooser starts on its first row, so one Down reaches Old Books.
        if (c.row == 1) h.press(plat::VK_DOWN);
        h.press(plat::VK_RETURN);
        ASSERT_TRUE(finished());
        // With no dates from Tally the new company keeps the default beginning of CompanyInfo, and
        // the first range starts there.
        EXPECT_EQ(h.app().books.company.books_from, c.row == 1 ? CompanyInfo{}.books_from : 20260415);
        std::vector<std::string> ranges;
        for (const auto& s : seen()) {
            std::string text;
            // Keeps the low byte of each UTF-16LE pair and drops the high one, which is zero for
            // ASCII.
            for (std::size_t i = 0; i < s.bytes.size(); i += 2) text += s.bytes[i];  // the envelopes are ASCII
            const auto from = text.find("<SVFROMDATE>");
            const auto to = text.find("<SVTODATE>");
            // Passes over requests without a date range, so only the day-book ones are compared.
            if (from == std::string::npos || to == std::string::npos) continue;
            // 12 and 10 are the lengths of the two opening tags, and 8 that of a date, giving text
            // such as "20260415-20260430".
            ranges.push_back(text.substr(from + 12, 8) + "-" + text.substr(to + 10, 8));
        }
        EXPECT_EQ(ranges, c.ranges);
    }
}

}  // namespace
