// The voucher print entry points in a whole App on the headless back end:
// Alt+P and Ctrl+P on the voucher screen and print after saving open the
// "Print to" form; its choices write a PDF into the Exports folder, open the
// preview or the printer list; several vouchers print as one document.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "print/entry/voucher_print.h"
#include "print/layouts/invoice.h"
#include "tests/print/invoice/invoice_fixture.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/voucher/voucher_screen.h"

using namespace prt;
namespace fs = std::filesystem;

namespace {

// The tests run the print functions inside a whole App on headless screens. A voucher is saved
// through the books, and a print call or a key on the voucher screen then puts a form on top of
// the screen stack. The test answers that form with keys and reads the result from the status
// line, the files in the exports folder and the paths the platform was told to open. All steps
// share the one App in the harness, so a form or preview left open would sit on top for the next
// step.
class PrintEntry : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    App& app() { return h.app(); }
    Books& b() { return h.app().books; }

    // The folder has to exist before the copy, since copy_file makes no directories. Each test
    // works on its own copy of the template company, so what it saves does not reach the others.
    // The dates are fixed so that results do not hang on the day of the run, and the masters come
    // last because they are written into the open books.
    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10000";
        fs::create_directories(folder);
        const std::string path = (folder / "books.db").string();
        fs::copy_file(invtest::template_company(), path);
        app().books.open_company(path);
        app().company_open = true;
        b().working_date = 20260415;
        app().today = 20260415;
        app().financial_year_window();
        invtest::add_masters(b());
    }

    // Saves a balanced sale of two Widgets, with the rate in rupees and the amounts in paise. At
    // rate 1000 the line is 200000 and the tax 36000, so the party is debited 236000 against
    // credits of 200000, 18000 and 18000. The masters must already be there, as the lookups are
    // dereferenced directly.
    std::int64_t save_sale(const std::string& number, double rate) {
        Voucher v;
        v.vtype = b().vtype_by_name("Sales")->id;
        v.date = 20260415;
        v.number = number;
        v.party = b().ledger_by_name("Ravi Traders")->id;
        Entry sales;
        sales.ledger = b().ledger_by_name("Sales")->id;
        InvLine l;
        l.item = b().item_by_name("Widget")->id;
        l.qty = 2;
        l.rate = rate;
        l.amount = std::llround(2 * rate * 100);
        sales.inv.push_back(l);
        sales.amount = -l.amount;
        const std::int64_t tax = std::llround(l.amount * 0.18);
        // SGST takes what is left after CGST, so an odd tax still balances: 19 paise splits into 9
        // and 10.
        v.entries = {invtest::entry(v.party, l.amount + tax), sales,
                     invtest::entry(b().ledger_by_name("Output CGST")->id, -(tax / 2)),
                     invtest::entry(b().ledger_by_name("Output SGST")->id, -(tax - tax / 2))};
        return b().save_voucher(v);
    }

    // Null when the top screen is not a form; the tests read that as the form having closed or
    // never opened.
    FormEditor* form() { return h.top<FormEditor>(); }

    // Chooses an entry of the form's "Print to" list and accepts the form.
    void choose(const std::string& typed) {
        h.type(typed);
        h.press(plat::VK_RETURN);
    }

    std::vector<fs::path> exports(const std::string& prefix) {
        std::vector<fs::path> out;
        // The iterator would throw on a folder that does not exist, so a missing folder counts as
        // no files.
        if (!fs::exists(app().exports_dir)) return out;
        for (const auto& e : fs::directory_iterator(app().exports_dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }
};

}  // namespace

TEST_F(PrintEntry, AltPOnASavedInvoiceSavesItAsPdf) {
    const std::int64_t id = save_sale("INV-9", 1000);
    app().push(classic::make_voucher_screen(app(), "Sales", id));
    h.repaint();
    ASSERT_NE(h.top<classic::VoucherScreen>(), nullptr) << h.status();
    h.alt('P');
    ASSERT_NE(form(), nullptr) << h.status();
    EXPECT_EQ(form()->title(), "Print: Sales INV-9");
    // Printer is preselected, which is why a bare Enter chooses it in the next test.
    EXPECT_EQ(form()->values["to"], "Printer");
    EXPECT_TRUE(form()->prompt.empty());
    choose("PDF");
    EXPECT_EQ(form(), nullptr) << "the form closes before the action";
    // The closing hyphen belongs to the prefix, so a number such as INV-90 would not match.
    const auto files = exports("Sales_INV-9-");
    ASSERT_EQ(files.size(), 1u) << h.status();
    EXPECT_EQ(files[0].extension(), ".pdf");
    EXPECT_EQ(h.status(), "PDF saved in the Exports folder: " + files[0].string());
    // The platform object keeps the paths it is asked to open, so the test can see that the PDF
    // was opened once.
    ASSERT_EQ(h.platform().opened().size(), 1u);
    EXPECT_EQ(h.platform().opened()[0], files[0].string());
    const std::string bytes = testsupport::read_file(files[0]);
    EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
}

TEST_F(PrintEntry, TheFormOffersPreviewAndPrinterAsWell) {
    const std::int64_t id = save_sale("INV-3", 250);
    print_saved_voucher(app(), id);
    ASSERT_NE(form(), nullptr);
    choose("Preview");
    ASSERT_FALSE(app().screens.empty());
    EXPECT_EQ(app().screens.back()->title(), "Preview - Sales INV-3") << h.status();
    // The preview has to go before the next form is opened and answered.
    app().pop();

    // The printer choice hands over to the printer list (or says there is none).
    print_saved_voucher(app(), id);
    ASSERT_NE(form(), nullptr);
    h.press(plat::VK_RETURN);
    EXPECT_EQ(form(), nullptr);
    // The outcome depends on the printers of the machine running the test, so either the list or
    // the failure message is accepted.
    const std::string top = app().screens.empty() ? "" : app().screens.back()->title();
    EXPECT_TRUE(top.rfind("Print A4", 0) == 0 || h.status().rfind("Printing failed", 0) == 0)
        << top << " / " << h.status();
    if (top.rfind("Print A4", 0) == 0) app().pop();

    // Ctrl+P on an unsaved voucher on screen prints what is typed so far.
    print_voucher_obj(app(), b().load_voucher(id));
    ASSERT_NE(form(), nullptr);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(form(), nullptr);
    // Preview, printer and Escape must none of them leave a PDF behind.
    EXPECT_TRUE(exports("Sales_INV-3-").empty());
}

TEST_F(PrintEntry, SeveralVouchersPrintAsOneDocument) {
    print_vouchers(app(), {});
    EXPECT_EQ(h.status(), "Select vouchers first (Space on a line, Ctrl+Space for all)");
    EXPECT_EQ(form(), nullptr);

    const std::int64_t a = save_sale("A-1", 100), b2 = save_sale("A-2", 200), c = save_sale("A-3", 300);
    // A list of one gets the same form title as a single voucher, not a count.
    print_vouchers(app(), {a});
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->title(), "Print: Sales A-1");
    app().pop();

    // The order differs from both the saving order and the number order, so a document that sorted
    // its vouchers would fail below.
    print_vouchers(app(), {c, a, b2});
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->title(), "Print: 3 vouchers");
    EXPECT_EQ(form()->notes, std::vector<std::string>{"Each voucher prints on its own page, in the order of the report."});
    choose("PDF");
    const auto files = exports("Vouchers-");
    ASSERT_EQ(files.size(), 1u) << h.status();
    EXPECT_EQ(h.status(), "PDF saved in the Exports folder: " + files[0].string());

    // The document runs each voucher from the books in list order, each on
    // its own pages.
    invtest::Recorder p;
    // vouchers_document returns a function that draws on the page it is given, so the recorder can
    // take the place of a PDF and show on which page each number lands.
    vouchers_document(b(), {c, a, b2})(p);
    ASSERT_EQ(p.find("Tax Invoice").size(), 3u);
    EXPECT_EQ(p.find("A-3")[0].page, 0);
    EXPECT_EQ(p.find("A-1")[0].page, 1);
    EXPECT_EQ(p.find("A-2")[0].page, 2);
}

TEST_F(PrintEntry, SavedVoucherAndLedgerPdfsLandInTheExportsFolder) {
    const std::int64_t id = save_sale("B-7", 500);
    const std::string path = voucher_pdf(app(), id);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(app().exports_dir));
    EXPECT_EQ(fs::path(path).filename().string().rfind("Sales_B-7-", 0), 0u);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(voucher_pages(app(), id).empty());
    // An id that is not in the books raises an exception, so no path comes back.
    EXPECT_THROW(voucher_pdf(app(), 987654), std::runtime_error);

    const std::string ledger = ledger_pdf(app(), b().ledger_by_name("Ravi Traders")->id, 20260401, 20270331);
    // The blank in the ledger's name becomes an underscore in the file name.
    EXPECT_EQ(fs::path(ledger).filename().string().rfind("Ledger_Ravi_Traders-", 0), 0u) << ledger;
    EXPECT_TRUE(fs::exists(ledger));
    EXPECT_TRUE(h.platform().opened().empty()) << "these two only return the path";
}

TEST_F(PrintEntry, PrintAfterSavingOpensTheForm) {
    // The type is copied, changed and saved back, so the setting is in the books before the screen
    // is opened.
    VoucherType t = *b().vtype_by_name("Payment");
    t.print_after = true;
    b().save_vtype(t);
    // Id 0 opens a new voucher, where the other test passes the id of a saved one.
    app().push(classic::make_voucher_screen(app(), "Payment", 0));
    h.repaint();
    ASSERT_NE(h.top<classic::VoucherScreen>(), nullptr);
    // Cash as the account, Rent paid, accepted.
    h.script("{ENTER}{ENTER}Rent{ENTER}500{ENTER}^a");
    ASSERT_NE(form(), nullptr) << h.status();
    // Only the start is compared, because the voucher number is given on saving and not by this
    // test.
    EXPECT_EQ(form()->title().rfind("Print: Payment ", 0), 0u) << form()->title();
}
