// Invoices and voucher forms read by outside programs: qpdf checks the files,
// pdftotext finds the party, the items, the totals and the amount in words in
// the vector file, and long item and ledger names whole inside their columns
// on A5 and A4; pdftoppm renders the picture file of a two-page invoice, an
// A5 invoice and a payment form, compared with committed pictures; the place
// of supply and the quantity totals by unit read back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "foundation/numbers.h"
#include "print/entry/voucher_print.h"
#include "print/layouts/invoice.h"
#include "print/layouts/text.h"
#include "tests/print/invoice/invoice_fixture.h"
#include "tests/print/invoice/pdf_words.h"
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

TEST_F(InvoiceOutside, LongNamesPrintWholeInsideTheirColumnsOnA5AndA4) {
    for (const char* paper : {"A5", "A4"}) {
        SCOPED_TRACE(paper);
        b.set_meta("prt.paper", paper);
        Voucher v = long_names_sales();
        v.number = std::string("L-") + paper;
        const std::int64_t id = save(v);
        LineRecorder p;
        print_voucher_by_id(p, b, id);
        const std::string pdf = file(std::string(paper) + ".pdf", write_vector_pdf(p));
        const Read r = pdf_words(pdf);
        ASSERT_FALSE(r.words.empty());

        // The column rules the layout drew across the first row, and the item
        // table's band on every page: below its headings, down to the totals row.
        const Drawn serial = p.find("1").at(0);
        const std::vector<double> rules = p.rules_across(serial.page, serial.y);
        ASSERT_GE(rules.size(), 9u);
        std::map<int, std::pair<double, double>> band;
        for (const Word& w : r.words) {
            if (w.text == "Goods") band[w.page] = {w.y1, r.height - 50};
            if (w.text == "Total" && band.count(w.page) && band[w.page].second == r.height - 50 &&
                w.y0 > band[w.page].first)
                band[w.page].second = w.y0;
        }
        ASSERT_FALSE(band.empty());

        // Every word inside the margins; in the item table, inside one column.
        std::vector<Word> description;
        for (const Word& w : r.words) {
            SCOPED_TRACE(w.text + " on page " + std::to_string(w.page + 1));
            EXPECT_GE(w.x0, 30 - 0.5);
            EXPECT_LE(w.x1, r.width - 30 + 0.5);
            const auto in = band.find(w.page);
            if (in == band.end() || w.y0 < in->second.first || w.y0 >= in->second.second) continue;
            const auto right = std::upper_bound(rules.begin(), rules.end(), w.x0 + 0.5);
            ASSERT_TRUE(right != rules.begin() && right != rules.end());
            EXPECT_LE(w.x1, *right + 0.5) << "crosses the rule at " << *right;
            if (right - rules.begin() == 2) description.push_back(w);
        }
        // The description column read from top to bottom holds every name whole.
        std::stable_sort(description.begin(), description.end(), [](const Word& a, const Word& o) {
            return a.page != o.page ? a.page < o.page : a.y0 != o.y0 ? a.y0 < o.y0 : a.x0 < o.x0;
        });
        std::string read;
        for (const Word& w : description) read += w.text + " ";
        std::vector<std::string> names = long_item_names();
        for (const std::string& name : long_ledger_names()) names.push_back(name);
        for (const std::string& name : names) EXPECT_NE(read.find(name + " "), std::string::npos) << name << "\n" << read;

        if (std::string(paper) == "A5") expect_pictures(file("a5.pdf", voucher_pdf_bytes(b, id)), "invoice_a5", 2);
    }
}

// The text of a vector file lines up as pdftotext -layout reads it.
std::string layout_text(const std::string& pdf) {
    const auto text = printtest::run("pdftotext -layout '" + pdf + "' -");
    EXPECT_EQ(text.status, 0) << text.output;
    return text.output;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A Karnataka shop's first inter-state sale (100 Ltr of oil and 30 Nos of
// bottles to Mumbai) and its neighbours: every sale and credit note names
// its place of supply with the State's code under the number and date, the
// buyer's State stands in the buyer's box, and the quantity total adds up
// only quantities of one unit, else gives one line per unit.
TEST_F(InvoiceOutside, PlaceOfSupplyAndQuantityTotalsByUnit) {
    Unit ltr = *b.unit_by_symbol("Ltr");
    const std::int64_t oil = item(b, "Sunflower Oil 1 L", 5, "1512");
    StockItem oil_item = *b.item_by_id(oil);
    oil_item.unit = ltr.id;
    b.save_item(oil_item);
    item(b, "Steel Water Bottle 1 L", 18, "7323");
    Ledger mumbai;
    mumbai.name = "Mumbai Mart";
    mumbai.grp = b.group_id_by_name("Sundry Debtors");
    mumbai.state = "Maharashtra";
    mumbai.gstin = "27AAGCM5678K1ZT";
    b.save_ledger(mumbai);
    Ledger walk_in;
    walk_in.name = "Walk-in Buyer";
    walk_in.grp = b.group_id_by_name("Sundry Debtors");
    b.save_ledger(walk_in);

    struct Case {
        const char* name;
        const char* type;
        const char* party;
        const char* ship_state;
        std::vector<Line> lines;
        const char* place;          // the place of supply printed; empty: none
        const char* buyer_state;    // the State line of the buyer's box; empty: none
        std::vector<std::string> quantity_totals;
        const char* never;          // a total that must not appear
    } cases[] = {
        {"inter-state sale of litres and numbers", "Sales", "Mumbai Mart", "",
         {{"Sunflower Oil 1 L", 100, 150}, {"Steel Water Bottle 1 L", 30, 300}}, "Maharashtra, Code : 27",
         ": Maharashtra, Code : 27", {"100 Ltr", "30 Nos"}, "130 Nos"},
        {"local sale of one unit", "Sales", "Ravi Traders", "", {{"Widget", 3, 100}, {"Gadget", 7, 10}},
         "Rajasthan, Code : 08", ": Rajasthan, Code : 08", {"10 Nos"}, ""},
        {"sale shipped to another State", "Sales", "Ravi Traders", "Delhi", {{"Widget", 2, 100}},
         "Delhi, Code : 07", ": Rajasthan, Code : 08", {"2 Nos"}, ""},
        {"buyer without a State supplies in the company's State", "Sales", "Walk-in Buyer", "",
         {{"Widget", 1, 100}}, "Rajasthan, Code : 08", "", {"1 Nos"}, ""},
        {"credit note of two units", "Credit Note", "Mumbai Mart", "",
         {{"Sunflower Oil 1 L", 4, 150}, {"Steel Water Bottle 1 L", 1, 300}, {"Sunflower Oil 1 L", 6, 150}},
         "Maharashtra, Code : 27", ": Maharashtra, Code : 27", {"10 Ltr", "1 Nos"}, "11 Ltr"},
        {"purchase", "Purchase", "Ravi Traders", "", {{"Widget", 5, 100}}, "", ": Rajasthan, Code : 08", {"5 Nos"},
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v = sales(c.lines, std::string(c.party) == "Mumbai Mart", c.type);
        v.party = id_of(c.party);
        v.entries.front().ledger = v.party;
        v.ship_state = c.ship_state;
        v.number = "POS-" + std::to_string(++n);
        const std::int64_t id = save(v);
        const std::string text =
            layout_text(file("pos-" + std::to_string(n) + ".pdf",
                             vector_pdf([&](Page& p) { print_voucher_by_id(p, b, id); })));
        const std::regex place(std::string("Place of Supply[^\n]*\n[^\n]*") + c.place);
        if (*c.place) {
            EXPECT_TRUE(std::regex_search(text, place)) << text;
        } else {
            EXPECT_EQ(text.find("Place of Supply"), std::string::npos) << text;
        }
        if (*c.buyer_state) {
            EXPECT_TRUE(std::regex_search(text, std::regex(std::string("State Name +") + c.buyer_state))) << text;
        }
        // A quantity of the total stands once more than in the item rows.
        for (const std::string& q : c.quantity_totals) {
            std::size_t rows = 0;
            for (const Line& l : c.lines) {
                const StockItem* it = b.item_by_name(l.item);
                rows += format_qty(l.qty) + " " + b.unit_by_id(it->unit)->symbol == q;
            }
            EXPECT_EQ(occurrences(text, q), rows + 1) << q << "\n" << text;
        }
        if (*c.never) {
            EXPECT_EQ(text.find(c.never), std::string::npos) << text;
        }
    }
}
