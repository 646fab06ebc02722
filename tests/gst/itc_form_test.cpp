// The ITC status form and the GSTR-2B import dialog on a whole App driven by
// keys: what the form shows for a stored mark, what accepting stores (a month
// outside the list kept when left alone), the right it needs, register links,
// and the import's messages for good, wrong, zipped, missing and huge files,
// chosen through the in-app file picker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "gst/itc.h"
#include "gst/itc_form.h"
#include "reports/report.h"
#include "reports/tracker_hook.h"
#include "tests/books/master_fixture.h"
#include "tests/support/app_harness.h"
#include "ui/classic/file_picker.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace {

namespace fs = std::filesystem;

// A whole App over a private copy of the template company, with one supplier, Alpha Traders, to
// buy from. A test saves a purchase with voucher(), may set a mark under the key "itc.<id>", opens
// the form with open(), drives it by keys and reads back what was stored with mark(). Statement
// files for the import go to a temporary folder of their own, apart from the harness's home.
class ItcForm : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    testsupport::TempDir files;
    std::int64_t alpha = 0, purchase = 0, cgst = 0;

    Books& b() { return h.app().books; }

    // The company is opened straight on the books, without the App's screens, so company_open has
    // to be set by hand. The supplier must be saved before voucher() is called, since its id is
    // the party and the credited ledger there.
    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10000";
        fs::create_directories(folder);
        fs::copy_file(mt::template_company(), folder / "books.db");
        h.app().books.open_company((folder / "books.db").string());
        h.app().company_open = true;
        b().working_date = 20270331;
        Ledger a;
        a.name = "Alpha Traders";
        a.grp = b().group_id_by_name("Sundry Creditors");
        a.gstin = mt::kGstinRajasthan;
        alpha = b().save_ledger(a);
        cgst = b().ledger_by_name("CGST")->id;
        purchase = b().ledger_by_name("Purchase")->id;
    }

    // Saves a balanced purchase: 1,000.00 to Purchase and 90.00 to CGST against 1,090.00 to the
    // supplier, so the entries add up to zero. A call makes a new voucher even when the reference
    // repeats, and returns its id.
    std::int64_t voucher(int date, const std::string& ref) {
        Voucher v;
        v.vtype = b().vtype_by_name("Purchase")->id;
        v.date = date;
        v.party = alpha;
        v.ref_no = ref;
        Entry p, t, s;
        p.ledger = purchase;
        p.amount = 100000;
        t.ledger = cgst;
        t.amount = 9000;
        s.ledger = alpha;
        s.amount = -109000;
        v.entries = {p, t, s};
        return b().save_voucher(v);
    }

    // Gives nullptr when the top screen is not a form. The EXPECT does not stop the test, so
    // callers assert on the pointer before using it.
    FormEditor* open(std::int64_t id) {
        EXPECT_TRUE(gst::open_itc_line(h.app(), "itcmark:" + std::to_string(id)));
        h.repaint();
        return h.top<FormEditor>();
    }

    // "(none)" stands for a key that was never written, which keeps it apart from a mark that was
    // stored.
    std::string mark(std::int64_t id) { return b().get_meta("itc." + std::to_string(id), "(none)"); }

    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = files.str(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(ItcForm, OpensWithTheStoredMark) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no mark
        const char* status;
        const char* month;
    };
    // Where the mark has no month, or month 0, the form falls back to April 2026, the voucher's
    // own month. Dec-27 lies beyond fourteen months counted from Apr-26, which end at May-27, yet
    // it must still be shown.
    const Case cases[] = {
        {"no mark", nullptr, "Eligible", "Apr-26"},
        {"blocked for May", "Blocked|202605", "Blocked", "May-26"},
        {"status only", "Reversed", "Reversed", "Apr-26"},
        {"month zero", "Ineligible|0", "Ineligible", "Apr-26"},
        {"month outside the list", "Blocked|202712", "Blocked", "Dec-27"},
    };
    // The cases share one voucher and each stored mark replaces the one before, so the case
    // without a mark has to come first.
    const std::int64_t id = voucher(20260403, "INV-7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) b().set_meta("itc." + std::to_string(id), c.stored);
        FormEditor* f = open(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->title_text, "ITC - Alpha Traders  INV-7  3-Apr-26");
        EXPECT_EQ(f->values["status"], c.status);
        EXPECT_EQ(f->values["month"], c.month);
        // Closes the form without accepting it, so the next case opens on a clean stack and the
        // stored mark stays as the case set it.
        h.app().pop();
    }
    // Without the supplier's invoice number the voucher number stands there.
    const std::int64_t plain = voucher(20260403, "");
    FormEditor* f = open(plain);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "ITC - Alpha Traders  " + b().load_voucher(plain).number + "  3-Apr-26");
}

// Counting Nov-26 as the first month, the third is Jan-27 and the fourteenth Dec-27, so the list
// has to step over a year end.
TEST_F(ItcForm, MonthChoicesRunFourteenMonths) {
    const std::vector<Opt> months = gst::month_choices(202611);
    ASSERT_EQ(months.size(), 14u);
    EXPECT_EQ(months.front().text, "Nov-26");
    EXPECT_EQ(months[2].text, "Jan-27");
    EXPECT_EQ(months.back().text, "Dec-27");
    const std::vector<Opt> statuses = gst::itc_status_choices();
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[2].text, "Blocked");
    EXPECT_EQ(statuses[2].detail, "section 17(5): motor car, food ..");
}

TEST_F(ItcForm, AcceptingStoresTheMark) {
    struct Case {
        const char* name;
        const char* stored;
        const char* keys;
        const char* expected;
    };
    // Accepting an untouched form still writes a mark, made of the values shown. In the last case
    // the first ENTER leaves Blocked as it is and moves on to the month, where May-26 takes the
    // place of Dec-27.
    const Case cases[] = {
        {"unchanged", nullptr, "^a", "Eligible|202604"},
        {"status and month typed", nullptr, "Blocked{ENTER}Jun-26{ENTER}^a", "Blocked|202606"},
        {"a month outside the list left alone", "Blocked|202712", "^a", "Blocked|202712"},
        {"a month outside the list replaced", "Blocked|202712", "{ENTER}May-26{ENTER}^a", "Blocked|202605"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new voucher for each case, so a mark stored by an earlier case cannot show up as this
        // one's starting value.
        const std::int64_t id = voucher(20260410, "INV-9");
        if (c.stored) b().set_meta("itc." + std::to_string(id), c.stored);
        FormEditor* f = open(id);
        ASSERT_NE(f, nullptr);
        h.script(c.keys);
        EXPECT_EQ(mark(id), c.expected);
        // The old pointer is only compared, not read, as the accepted form has left the top of the
        // stack.
        EXPECT_NE(h.top<FormEditor>(), f);
        EXPECT_EQ(h.app().status_text, "ITC saved");
    }
}

TEST_F(ItcForm, WithoutTheRightTheFormStaysOpen) {
    const std::int64_t id = voucher(20260410, "INV-9");
    // Installed after the voucher is saved, so the refusal meets the form's own save. The
    // exception's text has to end up in the form's error, with the form still open and no mark
    // written.
    b().rights_check = [](const std::string& right) {
        if (right == "alter_vouchers") throw std::runtime_error("Your role cannot alter vouchers");
    };
    FormEditor* f = open(id);
    ASSERT_NE(f, nullptr);
    h.script("^a");
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(f->error, "Your role cannot alter vouchers");
    EXPECT_EQ(mark(id), "(none)");
    b().rights_check = nullptr;
}

TEST_F(ItcForm, RegisterLinks) {
    const std::size_t depth = h.app().screens.size();
    // False means the link is not an ITC one and is left for others. An ITC link to an unknown
    // voucher is still taken, hence true, but it reports an error and adds no screen.
    EXPECT_FALSE(gst::open_itc_line(h.app(), "ledger:5"));
    EXPECT_TRUE(gst::open_itc_line(h.app(), "itcmark:999"));
    EXPECT_EQ(h.app().screens.size(), depth);
    EXPECT_EQ(h.app().status_text, "Voucher not found");
    EXPECT_TRUE(h.app().status_error);
    // The report screens reach the form through the link openers the GST
    // module installed.
    const std::int64_t id = voucher(20260410, "INV-9");
    EXPECT_FALSE(reports::take_tracker_line(h.app(), "ledger:5"));
    EXPECT_TRUE(reports::take_tracker_line(h.app(), "itcmark:" + std::to_string(id)));
    ASSERT_NE(h.top<FormEditor>(), nullptr);
    EXPECT_EQ(h.top<FormEditor>()->title_text, "ITC - Alpha Traders  INV-9  10-Apr-26");
}

// A statement of n invoices from one supplier.
std::string itc_statement(int n) {
    // Invoices are numbered N1, N2 and so on, with a comma before each but the first, so the array
    // stays valid JSON for one invoice as well as for many.
    std::string inv;
    for (int i = 1; i <= n; ++i)
        inv += std::string(i > 1 ? "," : "") + R"({"inum":"N)" + std::to_string(i) + R"(","dt":"01-04-2026","val":10})";
    return R"({"data":{"rtnprd":"042026","docdata":{"b2b":[{"ctin":"X","inv":[)" + inv + "]}]}}}";
}

TEST_F(ItcForm, ImportMessages) {
    struct Case {
        const char* name;
        std::string path;
        const char* message;
        bool error;
    };
    const std::string huge = files.str("huge.json");
    // write() makes the empty file first because resize_file needs an existing one. The size is
    // one byte over the limit, 268,435,457, to test the exact edge.
    fs::resize_file(write("huge.json", ""), 256LL * 1024 * 1024 + 1);  // sparse: nothing is written
    // The files are written while this table is built, before the first import runs. The
    // "trailing" case is a complete statement with one brace too many, and none.json is
    // deliberately never created.
    const Case cases[] = {
        {"42 invoices", write("a.json", itc_statement(42)), "GSTR-2B: 42 invoices read - see ITC Register", false},
        {"no b2b", write("b.json", R"({"data":{"rtnprd":"052026"}})"),
         "GSTR-2B: This is not a GSTR-2B JSON (no b2b invoices)", true},
        {"zip", write("c.zip", std::string("PK\x03\x04", 4) + "zipped"),
         "GSTR-2B: This is a ZIP file: unpack it and choose the JSON inside", true},
        {"trailing", write("d.json", itc_statement(1) + "}"), "GSTR-2B: JSON: trailing data", true},
        {"missing", files.str("none.json"), "GSTR-2B: Cannot open the file", true},
        {"over 256 MB", huge, "GSTR-2B: The file is larger than 256 MB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gst::import_gstr2b_file(h.app(), c.path);
        EXPECT_EQ(h.app().status_text, c.message);
        EXPECT_EQ(h.app().status_error, c.error);
    }
}

TEST_F(ItcForm, PickerListsFoldersAndStatements) {
    fs::create_directories(files.path() / "2026" / "April");
    fs::create_directories(files.path() / ".hidden");
    write("b.JSON", "{}");
    write("a.zip", "");
    write("notes.txt", "");
    // The parent entry comes first, then folders with a slash, then files. The extension matches
    // whatever its case, while the hidden folder and the text file are left out.
    EXPECT_EQ(classic::folder_entries(files.str(), {".json", ".zip"}),
              (std::vector<std::string>{"..", "2026/", "a.zip", "b.JSON"}));
    // A folder that does not exist is an error, not an empty list.
    EXPECT_THROW(classic::folder_entries(files.str("none"), {}), std::runtime_error);
}

TEST_F(ItcForm, HomeMenuImportThroughThePicker) {
    // The picker starts in the Downloads folder of the user's home.
    fs::create_directories(files.path() / "Downloads" / "gst");
    const std::string statement = files.str("Downloads/gst/apr.json");
    std::ofstream(statement, std::ios::binary) << itc_statement(3);
    const char* old_home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old_home ? old_home : "";
    setenv("HOME", files.str().c_str(), 1);
    classic::import_gstr2b_dialog(h.app());
    h.repaint();
    auto* menu = h.top<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->title_text.find("Downloads"), std::string::npos);
    // ".." first, then the folder gst/; into it, then its one file.
    h.script("{DOWN}{ENTER}");
    h.repaint();
    // Fetched again, because entering a folder may put a different screen on top and leave the
    // earlier pointer stale.
    menu = h.top<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->title_text.find("gst"), std::string::npos);
    h.script("{DOWN}{ENTER}");
    EXPECT_EQ(h.app().status_text, "GSTR-2B: 3 invoices read - see ITC Register");
    // Passes when no menu is on top, or when the one there is not titled GSTR-2B: the picker must
    // be gone once a file is chosen.
    EXPECT_EQ(h.top<MenuScreen>() == nullptr || h.top<MenuScreen>()->title_text.find("GSTR-2B") == std::string::npos,
              true);
    // A HOME that was not set is removed again rather than left as an empty string, so later tests
    // in this process see the environment as it was.
    if (old_home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
