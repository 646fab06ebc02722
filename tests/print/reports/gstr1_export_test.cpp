// The export form on the GSTR-1 report writing the return files through the
// writers the GST module adds: the JSON and the offline-tool workbook of the
// report's period, and a refusal that keeps the form and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/json.h"
#include "foundation/xlsx.h"
#include "print/reports/report_export.h"
#include "tests/books/books_test_util.h"
#include "tests/print/reports/report_fixture.h"
#include "tests/support/test_support.h"
#include "ui/classic/form_editor.h"

namespace fs = std::filesystem;

namespace {

// Runs the export form of the gstr1 report from key press to written file. SetUp stores the
// company, an unregistered buyer, a tax ledger, an item and one sale dated in March 2028, keeping
// the ids of the buyer and the sale for the tests. A test calls open_form, which opens that
// month's report and presses Alt+E, then accept, which fills in the form and submits it. One test
// reads the written files back; the other spoils the buyer's state first and expects the same form
// to stay open with an error.
class Gstr1ExportForm : public prtest::ReportApp {
public:
    std::int64_t buyer = 0, sale = 0;

    // A sale at 18 % to an unregistered buyer of the company's state, in a
    // month of its own.
    void SetUp() override {
        ReportApp::SetUp();
        Books& b = app().books;
        CompanyInfo info = b.company;
        info.state = "Rajasthan";
        info.gstin = "08AAACR5055K1Z7";
        b.save_company(info);
        Ledger l;
        l.name = "Jaipur Walk-in";
        l.grp = b.group_id_by_name("Sundry Debtors");
        l.state = "Rajasthan";
        l.reg_type = "Unregistered";
        buyer = b.save_ledger(l);
        Ledger tax;
        tax.name = "IGST Out";
        tax.grp = b.group_id_by_name("Duties & Taxes");
        tax.tax_type = "GST";
        tax.duty_head = "IGST";
        const std::int64_t igst = b.save_ledger(tax);
        StockItem it;
        it.name = "Export Test Widget";
        it.gst_rate = 18;
        it.hsn = "8471";
        const std::int64_t item = b.save_item(it);
        Voucher v;
        v.vtype = b.vtype_by_name("Sales")->id;
        // Dates are yyyymmdd integers; this one has to fall inside the range open_form asks for,
        // or the return would be empty.
        v.date = 20280305;
        v.party = buyer;
        Entry party, sales, duty;
        party.ledger = buyer;
        // Amounts are in hundredths, debits positive and credits negative, and the entries must
        // add up to nil: 118000 - 100000 - 18000 = 0.
        party.amount = 118000;
        sales.ledger = b.ledger_by_name("Sales")->id;
        sales.amount = -100000;
        sales.inv = {bt::item_line(item, 1, 100000)};
        duty.ledger = igst;
        duty.amount = -18000;
        v.entries = {party, sales, duty};
        sale = b.save_voucher(v);
    }

    FormEditor* open_form() {
        open("gstr1", 20280301, 20280331);
        h.alt('E');
        return h.top<FormEditor>();
    }
    void accept(FormEditor* f, const std::string& fmt, const std::string& folder) {
        f->values["fmt"] = fmt;
        // The name has no extension; the chosen format adds .json or .xlsx.
        f->values["name"] = "gstr1";
        f->values["dir"] = folder;
        f->values["open"] = "No";
        f->accept();
        h.pump();
    }
};

TEST_F(Gstr1ExportForm, WritesTheJsonAndTheWorkbookOfThePeriod) {
    struct Case {
        const char* fmt;
        const char* ext;
    } cases[] = {{prt::kFmtGstr1Json, ".json"}, {prt::kFmtGstr1Xlsx, ".xlsx"}};
    const fs::path folder = h.home() / "returns";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        FormEditor* f = open_form();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->values["as"], prt::kAsReturn);
        accept(f, c.fmt, folder.string());
        const fs::path file = folder / (std::string("gstr1") + c.ext);
        // A refused export leaves the form on top with its error, so the failure message prefers
        // that text and falls back to the status line.
        ASSERT_TRUE(fs::exists(file)) << (h.top<FormEditor>() ? h.top<FormEditor>()->error : h.status());
        EXPECT_EQ(h.status(), "Exported: " + file.string());
        const std::string bytes = testsupport::read_file(file);
        if (std::string(c.ext) == ".json") {
            const Json j = json_parse(bytes);
            // The period is written month first, so March 2028 gives 032028.
            EXPECT_EQ(j.get("fp").text, "032028");
            ASSERT_EQ(j.get("b2cs").items.size(), 1u);
            EXPECT_EQ(j.get("b2cs").items[0].get("txval").text, "1000.00");
        } else {
            EXPECT_EQ(xlsx::workbook_sheets(zip::open_zip(bytes)).size(), 22u);
            const xlsx::Grid b2cs = xlsx::read_xlsx_sheet(bytes, 5);
            // Four rows stand above the data, so the single sale is row index 4; the size is
            // asserted before that row is read.
            ASSERT_EQ(b2cs.size(), 5u);
            EXPECT_EQ(b2cs[4][1], "08-Rajasthan");
        }
        h.press(plat::VK_ESCAPE);
    }
}

TEST_F(Gstr1ExportForm, PlaceWithoutStateCodeKeepsTheFormAndWritesNothing) {
    // The copy keeps its id, so saving it changes the ledger the stored sale already points to.
    Ledger l = *app().books.ledger_by_id(buyer);
    l.state = "Atlantis";
    app().books.save_ledger(l);
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    const fs::path folder = h.home() / "refused";
    accept(f, prt::kFmtGstr1Json, folder.string());
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_NE(f->error.find("\"Atlantis\""), std::string::npos) << f->error;
    EXPECT_NE(f->error.find("Sales No. " + app().books.load_voucher(sale).number), std::string::npos)
        << f->error;
    // The refusal comes before the target folder is created, not just before the file is written.
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
