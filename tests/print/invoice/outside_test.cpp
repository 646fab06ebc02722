// Invoices and voucher forms read by outside programs: qpdf checks the files,
// pdftotext finds the party, the items, the totals and the amount in words in
// the vector file, and pdftoppm renders the picture file of a two-page
// invoice and of a payment form, compared with committed pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/numbers.h"
#include "print/entry/voucher_print.h"
#include "print/layouts/invoice.h"
#include "print/layouts/text.h"
#include "tests/print/invoice/invoice_fixture.h"
#include "tests/print/outside.h"
#include "tests/ui/classic/png_image.h"

using namespace prt;
using namespace invtest;
namespace fs = std::filesystem;

namespace {

class InvoiceOutside : public InvoiceBooks {
protected:
    void SetUp() override {
        for (const char* tool : {"qpdf", "pdftotext", "pdftoppm"})
            if (!printtest::have(tool)) GTEST_SKIP() << tool << " is not installed";
        InvoiceBooks::SetUp();
    }

    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = dir.str(name);
        testsupport::write_file(path, bytes);
        return path;
    }

    // The vector file of a document, the text back end of our PDFs.
    std::string vector_pdf(const Document& doc) {
        PdfPage p;
        doc(p);
        return write_vector_pdf(p);
    }

    // Renders every page of the PDF at 40 dpi and compares it with
    // tests/fixtures/print/<name>-<page>.png: a pixel differs when a colour is
    // off by more than 64, and 0.5 % of a page's pixels may differ.
    // KP_UPDATE_FIXTURES=1 writes the pictures instead.
    void expect_pictures(const std::string& pdf, const std::string& name, int pages) {
        const std::string prefix = dir.str(name);
        auto r = printtest::run("pdftoppm -r 40 -png '" + pdf + "' '" + prefix + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        const fs::path golden_dir = testsupport::fixtures_dir() / "print";
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const std::string drawn = prefix + "-" + std::to_string(page) + ".png";
            ASSERT_TRUE(fs::exists(drawn));
            const fs::path golden = golden_dir / (name + "-" + std::to_string(page) + ".png");
            if (const char* u = std::getenv("KP_UPDATE_FIXTURES"); u && std::string(u) == "1") {
                fs::create_directories(golden_dir);
                fs::copy_file(drawn, golden, fs::copy_options::overwrite_existing);
                continue;
            }
            const toolkit_test::PngImage a = toolkit_test::read_png(drawn), b = toolkit_test::read_png(golden.string());
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            size_t differ = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])) > 64) {
                            ++differ;
                            break;
                        }
            EXPECT_LE(differ, size_t(a.width) * size_t(a.height) / 200)
                << "left at " << drawn << " (" << differ << " pixels differ)";
            if (!HasFailure()) continue;
            fs::copy_file(drawn, golden_dir / (name + "-" + std::to_string(page) + ".actual.png"),
                          fs::copy_options::overwrite_existing);
        }
        const std::string extra = prefix + "-" + std::to_string(pages + 1) + ".png";
        EXPECT_FALSE(fs::exists(extra)) << "more pages than expected";
    }
};

}  // namespace

TEST_F(InvoiceOutside, PdfTextHoldsPartyItemsTotalsAndWords) {
    Voucher v = sales({{"Widget", 3, 333.33}, {"Gadget", 7, 142.87}, {"Gizmo", 11, 9.99}});
    v.number = "INV-21";
    const std::int64_t id = save(v);
    const std::int64_t party = db::query_int(b.db, "SELECT amount FROM entries WHERE voucher=" + std::to_string(id) +
                                                        " AND ledger=" + std::to_string(id_of("Ravi Traders")));
    const std::string pdf = file("invoice.pdf", vector_pdf([&](Page& p) { print_voucher_by_id(p, b, id); }));
    auto check = printtest::run("qpdf --check '" + pdf + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    auto text = printtest::run("pdftotext -layout '" + pdf + "' -");
    ASSERT_EQ(text.status, 0) << text.output;
    for (const std::string& want :
         {std::string("Tax Invoice"), std::string("Om Traders"), std::string("Ravi Traders"),
          std::string("22 Johari Bazar, Jaipur"), std::string("INV-21"), std::string("Widget"),
          std::string("Gadget"), std::string("Gizmo"), std::string("8471"), std::string("Rs. ") + format_paise(party),
          "INR " + amount_in_words(party).substr(14), std::string("Tax Amount (in words)")})
        EXPECT_NE(text.output.find(want), std::string::npos) << want << "\n" << text.output;

    // The picture file our program writes passes qpdf and has the invoice's one page.
    const std::string raster = file("raster.pdf", voucher_pdf_bytes(b, id));
    check = printtest::run("qpdf --check '" + raster + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    auto pages = printtest::run("qpdf --show-npages '" + raster + "'");
    EXPECT_EQ(pages.output, "1\n");
}

TEST_F(InvoiceOutside, TwoPageInvoiceAndPaymentFormLookAsCommitted) {
    std::vector<Line> lines;
    for (int i = 0; i < 44; ++i) lines.push_back({i % 3 == 0 ? "Widget" : i % 3 == 1 ? "Gadget" : "Gizmo", double(i + 1), 12.5});
    Voucher inv = sales(lines);
    inv.number = "INV-44";
    const std::int64_t id = save(inv);
    const std::string pdf = file("two_pages.pdf", voucher_pdf_bytes(b, id));
    expect_pictures(pdf, "invoice_two_pages", 2);

    Voucher pay = plain("Payment", {{"Rent", 1850000}, {"HDFC Bank", -1850000}});
    pay.number = "12";
    pay.narration = "Rent for April";
    pay.entries[0].bills.push_back({0, "On Account", "", 0, 1850000});
    const std::int64_t pid = save(pay);
    expect_pictures(file("payment.pdf", voucher_pdf_bytes(b, pid)), "payment_form", 1);
}
