// The "Import Tally XML" form on a whole App: reached from the Data menu, its
// fields and notes, the file picker on an empty field, the run with its
// result text, progress painting, rights and period, failures that keep the
// form; and the new company made from Tally XML files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "books/company_create.h"
#include "foundation/db.h"
#include "tally/import_form.h"
#include "tests/support/app_harness.h"
#include "app/popups.h"
#include "app/progress_screen.h"
#include "ui/classic/pick_file.h"

namespace tf_form_test {
namespace {

namespace fs = std::filesystem;

std::string tf_envelope(const std::string& messages) {
    return "<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA>" + messages + "</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>";
}
std::string tf_msg(const std::string& element) { return "<TALLYMESSAGE>" + element + "</TALLYMESSAGE>"; }

// A masters document with one party; with `lost`, also a ledger whose group
// is missing (an issue of the run).
std::string tf_masters(bool lost = false) {
    std::string doc = tf_msg("<LEDGER NAME=\"Kiran Stores\"><PARENT>Sundry Debtors</PARENT></LEDGER>");
    if (lost) doc += tf_msg("<LEDGER NAME=\"Lost\"><PARENT>No Such Group</PARENT></LEDGER>");
    return tf_envelope(doc);
}
// A transactions document: one journal of 500.00 from Cash to Kiran Stores.
std::string tf_vouchers(int date = 20260410) {
    return tf_envelope(tf_msg(
        "<VOUCHER VCHTYPE=\"Journal\"><DATE>" + std::to_string(date) +
        "</DATE><VOUCHERTYPENAME>Journal</VOUCHERTYPENAME><VOUCHERNUMBER>1</VOUCHERNUMBER>"
        "<NARRATION>From Tally</NARRATION>"
        "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Kiran Stores</LEDGERNAME><AMOUNT>-500.00</AMOUNT></ALLLEDGERENTRIES.LIST>"
        "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><AMOUNT>500.00</AMOUNT></ALLLEDGERENTRIES.LIST>"
        "</VOUCHER>"));
}

const char kOneLedger[] =
    "Groups 0, Ledgers 1, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
    "Vouchers 0 (skipped 0, failed 0)";
const char kOneVoucher[] =
    "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
    "Vouchers 1 (skipped 0, failed 0)";

// A whole App with "Tf Traders" (books from 1-Apr-26) open, and the files
// the cases import.
class TallyFormApp {
public:
    std::unique_ptr<testsupport::AppHarness> hp = std::make_unique<testsupport::AppHarness>();
    testsupport::AppHarness& h = *hp;
    App& app = h.app();

    TallyFormApp() { ::unsetenv("SZ_PICK_FILE"); }
    ~TallyFormApp() { ::unsetenv("SZ_PICK_FILE"); }

    void open_company() {
        CompanyInfo info;
        info.name = "Tf Traders";
        app.load_company(new_company(app.data_path, info, 0));
        h.repaint();
        // A run the entry starts shows its box on a slow machine, and the box
        // would take the test's first keys.
        for (int i = 0; i < 6000 && step_run_showing(app); ++i) h.advance(10);
    }
    // Writes a file into the home folder and gives its path.
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = h.home() / name;
        testsupport::write_file(p, text);
        return p.string();
    }
    void log_in_with(std::set<std::string> rights) {
        app.user = "clerk";
        app.role = "Clerk";
        app.online_company.role = "Clerk";
        app.rights = std::move(rights);
    }
    // The import form for the open company, on top.
    FormEditor* open_form() {
        tally::open_tally_xml_import(app);
        h.repaint();
        return form();
    }
    FormEditor* form() {
        auto* f = h.top<FormEditor>();
        return f && f->title_text == "Import Tally XML" ? f : nullptr;
    }
    // Types each path into its field (an empty one is a cancelled picker),
    // then answers "Start import?" with Yes.
    void run(const std::string& masters, const std::string& vouchers) {
        ::setenv("SZ_PICK_FILE", "", 1);
        for (const std::string& path : {masters, vouchers}) {
            h.type(path);
            h.press(plat::VK_RETURN);
        }
        auto* box = h.top<ConfirmBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->question, "Start import?");
        h.type("y");
    }
    std::int64_t count(const std::string& sql) { return db::query_int(app.books.db, sql); }
};

class TallyForm : public ::testing::Test, public TallyFormApp {};

TEST_F(TallyForm, DataMenuReachesTheFormWithItsFieldsAndNotes) {
    open_company();
    // By the rows' hot keys: "Import into this company", then "From Tally
    // XML export files" (F went to the live import).
    h.alt('Y');
    h.type("i");
    ASSERT_EQ(h.top_title(), "Import into Tf Traders");
    h.type("r");
    FormEditor* f = form();
    ASSERT_NE(f, nullptr) << h.top_title() << " / " << h.status();
    EXPECT_FALSE(f->popup);
    EXPECT_EQ(f->prompt, "Start import?");
    ASSERT_EQ(f->fields.size(), 2u);
    EXPECT_EQ(f->fields[0].key, "masters");
    EXPECT_EQ(f->fields[0].label, "Masters file (Master.xml)");
    EXPECT_EQ(f->fields[1].key, "vouchers");
    EXPECT_EQ(f->fields[1].label, "Transactions file");
    for (const FormField& field : f->fields) {
        EXPECT_EQ(field.kind, classic::kText);
        EXPECT_EQ(field.column, 0);
        EXPECT_EQ(field.width, 560);
        EXPECT_EQ(f->values[field.key], "");
    }
    EXPECT_EQ(f->notes,
              (std::vector<std::string>{
                  "Export from Tally: Alt+E > Export > Masters / Transactions, format XML (Data Interchange).",
                  "Press Enter on an empty field to browse. Masters are imported first, then vouchers.",
                  "The data goes into the company that is open now: Tf Traders"}));
    EXPECT_TRUE(h.drawn_text_contains("Masters file (Master.xml)"));
    EXPECT_TRUE(h.drawn_text_contains("The data goes into the company that is open now: Tf Traders"));
    EXPECT_EQ(f->cur_key, "masters");
}

TEST_F(TallyForm, WithoutACompanyNothingOpens) {
    const std::size_t depth = h.depth();
    tally_xml_import(app);  // the join the Data menu calls
    h.repaint();
    EXPECT_EQ(h.depth(), depth);
    EXPECT_EQ(h.status(), "No company is open");
    EXPECT_TRUE(h.status_error());
}

struct RunCase {
    const char* name;
    bool masters_file;  // give the masters file
    bool lost;          // the masters file holds a ledger without its group
    bool vouchers_file; // give the transactions file
    std::string result; // the status message after the run
};

TEST(TallyFormCases, RunImportsTheFilesInOrderAndSaysWhatEachBrought) {
    const std::string lost_issue = "  - first issue: Ledger Lost: group 'No Such Group' not found, put under Suspense A/c";
    const RunCase cases[] = {
        {"masters then vouchers", true, false, true, std::string(kOneLedger) + "  " + kOneVoucher + "  "},
        {"masters only, with an issue", true, true, false,
         "Groups 0, Ledgers 2, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
         "Vouchers 0 (skipped 0, failed 0)" + lost_issue + "  "},
        {"vouchers only: the party is missing", false, false, true,
         "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
         "Vouchers 0 (skipped 0, failed 1)  - first issue: 10-Apr-26 Journal 1: Ledger 'Kiran Stores' not found  "},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        TallyFormApp t;
        t.open_company();
        const std::string m = c.masters_file ? t.file("Master.xml", tf_masters(c.lost)) : "";
        const std::string v = c.vouchers_file ? t.file("Vouchers.xml", tf_vouchers()) : "";
        ASSERT_NE(t.open_form(), nullptr);
        t.run(m, v);
        EXPECT_EQ(t.form(), nullptr) << "the form closes after a run";
        EXPECT_EQ(t.h.status(), c.result);
        EXPECT_FALSE(t.h.status_error());
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers"), c.result == cases[0].result ? 1 : 0);
        // The masters in memory are those of the database.
        EXPECT_EQ(t.app.books.ledger_by_name("Kiran Stores") != nullptr, c.masters_file);
        // The audit trail: each master and voucher saved is "Imported", each file's run summed up.
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM history WHERE action='Imported'"),
                  (c.masters_file ? (c.lost ? 2 : 1) : 0) + (c.result == cases[0].result ? 1 : 0));
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM history WHERE kind='Import'"),
                  (c.masters_file ? 1 : 0) + (c.vouchers_file ? 1 : 0));
    }
}

struct RefusalCase {
    const char* name;
    bool masters_file;
    const char* vouchers;    // path typed into the transactions field
    bool clerk_without_right;
    const char* error;       // "" when the path names the missing file
};

TEST(TallyFormCases, RefusedRunKeepsTheFormAndItsValues) {
    const RefusalCase cases[] = {
        {"both fields empty", false, "", false, "Choose at least one XML file"},
        {"role without import_data", true, "", true, "Your role (Clerk) cannot import data in this company"},
        {"a file that cannot be read, after one that was imported", true, "/no/such/dir/Vouchers.xml", false,
         "Cannot open /no/such/dir/Vouchers.xml"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TallyFormApp t;
        t.open_company();
        if (c.clerk_without_right) t.log_in_with({"manage_masters", "view_reports"});
        const std::string m = c.masters_file ? t.file("Master.xml", tf_masters()) : "";
        FormEditor* f = t.open_form();
        ASSERT_NE(f, nullptr);
        t.run(m, c.vouchers);
        ASSERT_EQ(t.form(), f);
        EXPECT_EQ(f->error, c.error);
        EXPECT_EQ(f->values["masters"], m);
        EXPECT_EQ(f->values["vouchers"], c.vouchers);
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers"), 0);
        // The masters file before the failing one stays imported.
        const bool kept = c.masters_file && !c.clerk_without_right;
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM ledgers WHERE name='Kiran Stores'"), kept ? 1 : 0);
        EXPECT_FALSE(t.app.books.importing);
        EXPECT_TRUE(static_cast<bool>(t.app.books.rights_check));
    }
}

TEST_F(TallyForm, TheOneImportRightStandsForEveryMasterSaved) {
    // A clerk who may import but not make masters still gets the file's
    // ledgers; afterwards the books refuse the clerk's own master saves again.
    open_company();
    log_in_with({"import_data", "view_reports"});
    ASSERT_NE(open_form(), nullptr);
    run(file("Master.xml", tf_masters()), "");
    EXPECT_EQ(h.status(), std::string(kOneLedger) + "  ");
    EXPECT_NE(app.books.ledger_by_name("Kiran Stores"), nullptr);
    ASSERT_TRUE(static_cast<bool>(app.books.rights_check));
    EXPECT_THROW(app.books.rights_check("manage_masters"), std::runtime_error);
}

TEST_F(TallyForm, ProgressIsPaintedWhileTheRunHoldsTheThread) {
    open_company();
    const std::string m = file("Master.xml", tf_masters());
    ASSERT_NE(open_form(), nullptr);
    ::setenv("SZ_PICK_FILE", "", 1);
    h.type(m);
    h.press(plat::VK_RETURN);
    h.press(plat::VK_RETURN);  // transactions left empty
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    const int before = h.paints();
    h.type("y");
    // "Reading ...", "Parsing XML...", three master phases and "Import
    // finished" are each painted at once, besides the frame after the key.
    EXPECT_GE(h.paints() - before, 6);
    EXPECT_EQ(h.status(), std::string(kOneLedger) + "  ");
}

TEST_F(TallyForm, PeriodFollowsTheImportedYear) {
    open_company();
    ASSERT_NE(open_form(), nullptr);
    run(file("Master.xml", tf_masters()), file("Vouchers.xml", tf_vouchers(20240415)));
    EXPECT_EQ(app.books.company.books_from, 20240401);
    EXPECT_EQ(app.books.working_date, 20240415);
    EXPECT_EQ(app.period_from, 20240401);
    EXPECT_EQ(app.period_to, 20250331);
}

TEST_F(TallyForm, EnterOnAnEmptyFieldAsksThePicker) {
    open_company();
    const std::string m = file("Master.xml", tf_masters());
    const std::string v = file("Vouchers.xml", tf_vouchers());
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    // The program's own picker on Tally XML files; a typed path is taken.
    h.press(plat::VK_RETURN);
    auto* picker = h.top<classic::FilePicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->filters[picker->filter].label, "Tally XML export (*.xml)");
    h.type(m);
    h.press(plat::VK_RETURN);
    ASSERT_EQ(form(), f);
    EXPECT_EQ(f->values["masters"], m);
    EXPECT_EQ(f->cur_key, "vouchers");
    // Esc in the picker leaves the field empty and the form asks to start.
    h.press(plat::VK_RETURN);
    ASSERT_NE(h.top<classic::FilePicker>(), nullptr);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(f->values["vouchers"], "");
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.type("n");
    ASSERT_EQ(form(), f);
    // Chosen on the last field, the file is there when the question comes.
    f->focus("vouchers");
    h.press(plat::VK_RETURN);
    ASSERT_NE(h.top<classic::FilePicker>(), nullptr);
    h.type(v);
    h.press(plat::VK_RETURN);
    EXPECT_EQ(f->values["vouchers"], v);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.type("y");
    EXPECT_EQ(h.status(), std::string(kOneLedger) + "  " + kOneVoucher + "  ");
}

TEST(TallyFormCases, FieldWithAPathOrAStandInAnswerMovesOn) {
    struct Case {
        const char* name;
        const char* typed;     // typed into the masters field before Enter
        const char* stand_in;  // SZ_PICK_FILE, or null for none
        const char* value;     // the field's value after Enter
    };
    const Case cases[] = {
        {"a typed path is kept without asking", "/data/M.xml", nullptr, "/data/M.xml"},
        {"the stand-in answers an empty field", "", "/picked/Master.xml", "/picked/Master.xml"},
        {"a cancelled stand-in leaves it empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TallyFormApp t;
        t.open_company();
        FormEditor* f = t.open_form();
        ASSERT_NE(f, nullptr);
        if (c.stand_in) ::setenv("SZ_PICK_FILE", c.stand_in, 1);
        t.h.type(c.typed);
        t.h.press(plat::VK_RETURN);
        ASSERT_EQ(t.form(), f) << "no picker over the form";
        EXPECT_EQ(f->values["masters"], c.value);
        EXPECT_EQ(f->cur_key, "vouchers");
    }
}

// ---- new company from Tally XML ------------------------------------------------

TEST_F(TallyForm, NewCompanyAsksItsNameThenOpensTheFormForIt) {
    // Alt+Y, then the hot key of "Import from Tally - new company (XML files)".
    h.alt('Y');
    h.type("m");
    auto* input = h.top<FormEditor>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->title_text, "New company from Tally XML");
    ASSERT_EQ(input->fields.size(), 1u);
    EXPECT_EQ(input->fields[0].label, "Company name");
    h.type("  Kiran Exports ");
    h.press(plat::VK_RETURN);
    ASSERT_TRUE(app.company_open) << h.status();
    EXPECT_EQ(app.books.company.name, "Kiran Exports");
    EXPECT_EQ(app.books.company.mailing, "Kiran Exports");
    FormEditor* f = form();
    ASSERT_NE(f, nullptr) << h.top_title();
    EXPECT_EQ(f->notes.back(), "The data goes into the company that is open now: Kiran Exports");
    // Both files go into the new company.
    run(file("Master.xml", tf_masters()), file("Vouchers.xml", tf_vouchers()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE narration='From Tally'"), 1);
    EXPECT_EQ(list_companies(app.data_path).size(), 1u);
}

TEST_F(TallyForm, NewCompanyRefusesABlankNameAndMakesNothing) {
    for (const char* typed : {"", "   ", " \t "}) {
        SCOPED_TRACE(std::string("'") + typed + "'");
        tally::make_company_from_xml(app, typed);
        h.repaint();
        EXPECT_EQ(h.status(), "Company name cannot be blank");
        EXPECT_TRUE(h.status_error());
        EXPECT_FALSE(app.company_open);
        EXPECT_TRUE(list_companies(app.data_path).empty());
    }
}

TEST(TallyFormCases, NewCompanyGoesOnlineOnlyWhenSignedInAndBuilt) {
    struct Case {
        const char* name;
        bool signed_in, offline, hook;
        bool online;  // the online hook made it
    };
    const Case cases[] = {
        {"signed in, online part built", true, false, true, true},
        {"signed in but offline", true, true, true, false},
        {"not signed in", false, false, true, false},
        {"signed in, no online part: made here", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TallyFormApp t;
        t.app.signed_in = c.signed_in;
        t.app.offline = c.offline;
        std::vector<std::string> asked;
        if (c.hook)
            joins().create_online_company = [&](App& a, const CompanyInfo& info, std::function<void()> then) {
                asked.push_back(info.name);
                a.load_company(new_company(a.data_path, info, 0));  // what the online part does here
                then();
            };
        else
            joins().create_online_company = nullptr;  // a build without the online part
        tally::make_company_from_xml(t.app, "Web Co");
        joins().create_online_company = nullptr;
        t.h.repaint();
        EXPECT_EQ(asked.size(), c.online ? 1u : 0u);
        EXPECT_TRUE(t.app.company_open);
        EXPECT_NE(t.form(), nullptr) << "the import form follows either way";
        EXPECT_EQ(list_companies(t.app.data_path).size(), 1u);
    }
}

}  // namespace
}  // namespace tf_form_test
