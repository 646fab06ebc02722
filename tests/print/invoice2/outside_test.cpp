// Invoices with cess and with very many HSN/SAC codes read back by poppler's
// pdftotext -bbox from the vector PDF: each tax's total stands under its own
// heading and equals its duty ledgers' tax read by SQL; every word of a long
// invoice lies inside the page's margins and every code is in the summary once.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/numbers.h"
#include "print/layouts/invoice.h"
#include "tests/print/invoice/pdf_words.h"
#include "tests/print/invoice2/cess_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

class InvoiceOutside2 : public CessBooks {
protected:
    void SetUp() override {
        if (!printtest::have("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
        CessBooks::SetUp();
    }

    // The words of the vector PDF of the saved voucher, by pdftotext -bbox.
    Read words_of(std::int64_t id) {
        PdfPage page;
        print_voucher_by_id(page, b, id);
        const std::string pdf = dir.str("invoice.pdf");
        testsupport::write_file(pdf, write_vector_pdf(page));
        return pdf_words(pdf);
    }
};

std::int64_t paise_of(const std::string& t) {
    std::string digits;
    for (char c : t)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    return digits.empty() ? -1 : std::stoll(digits);
}

bool is_money(const std::string& t) {
    return t.find('.') != std::string::npos && std::all_of(t.begin(), t.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.';
           });
}

}  // namespace

TEST_F(InvoiceOutside2, EachTaxTotalStandsUnderItsHeadingAndEqualsItsLedgers) {
    struct Case {
        const char* name;
        bool interstate;
        std::vector<std::pair<std::string, std::string>> columns;  // heading word, duty head ("" for none)
    } cases[] = {
        {"intra-state",
         false,
         {{"Taxable", ""}, {"CGST", "CGST"}, {"SGST/UTGST", "SGST"}, {"Cess", "Cess"}, {"Total", ""}}},
        {"inter-state", true, {{"Taxable", ""}, {"IGST", "IGST"}, {"Cess", "Cess"}, {"Total", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v =
            cess_sales({{"Soda", 12, 87.5}, {"Coal", 7, 1999.99}, {"Widget", 3, 333.33}}, c.interstate);
        const std::int64_t id = save(v);
        const Read r = words_of(id);
        ASSERT_FALSE(r.words.empty());
        // The summary's heading row is the one of "Taxable".
        const auto taxable =
            std::find_if(r.words.begin(), r.words.end(), [](const Word& w) { return w.text == "Taxable"; });
        ASSERT_NE(taxable, r.words.end());
        std::vector<Word> heads;
        for (const auto& [word, head] : c.columns) {
            const auto it = std::find_if(r.words.begin(), r.words.end(), [&](const Word& w) {
                return w.text == word && w.page == taxable->page && std::abs(w.y0 - taxable->y0) < 1;
            });
            ASSERT_NE(it, r.words.end()) << word;
            heads.push_back(*it);
        }
        // The summary's total row: the first "Total" below the headings.
        const auto total = std::find_if(r.words.begin(), r.words.end(), [&](const Word& w) {
            return w.text == "Total" && w.page == taxable->page && w.y0 > taxable->y0 + 15;
        });
        ASSERT_NE(total, r.words.end());
        std::vector<Word> cells;
        for (const Word& w : r.words)
            if (w.page == total->page && std::abs(w.y0 - total->y0) < 1 && is_money(w.text))
                cells.push_back(w);
        std::sort(cells.begin(), cells.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
        ASSERT_EQ(cells.size(), c.columns.size());
        std::int64_t tax = 0;
        for (size_t k = 0; k < cells.size(); ++k) {
            SCOPED_TRACE(c.columns[k].first);
            // Right-aligned in its column: past its heading's start, short of the next heading.
            EXPECT_GT(cells[k].x1, heads[k].x0);
            EXPECT_LT(cells[k].x1, k + 1 < heads.size() ? heads[k + 1].x0 : r.width - 30 + 0.5);
            const std::string& head = c.columns[k].second;
            if (head.empty()) continue;
            const std::int64_t ledgers = head_tax(id, head);
            EXPECT_GT(ledgers, 0);
            EXPECT_EQ(paise_of(cells[k].text), ledgers);
            tax += ledgers;
        }
        EXPECT_EQ(paise_of(cells.back().text), tax);
    }
}

TEST_F(InvoiceOutside2, EveryWordOfAHundredAndTwentyCodeInvoiceIsInsideThePage) {
    std::vector<Line> lines;
    for (int i = 0; i < 120; ++i) {
        const std::string name = "Part " + std::to_string(i + 1);
        item(b, name, std::vector<double>{5, 12, 18, 28}[size_t(i % 4)], std::to_string(8401 + i));
        lines.push_back({name, double(1 + i % 5), 99.5 + i});
    }
    b.set_meta("prt.bank_acno", "50100012345");
    Voucher v = sales(lines);
    const std::int64_t id = save(v);
    const Read r = words_of(id);
    ASSERT_GT(r.words.size(), 1000u);
    const double foot = r.height - 40;
    for (const Word& w : r.words) {
        SCOPED_TRACE(w.text + " on page " + std::to_string(w.page + 1));
        EXPECT_GE(w.x0, 30 - 0.5);
        EXPECT_LE(w.x1, r.width - 30 + 0.5);
        EXPECT_GE(w.y0, 20);
        // Below the frame only the footer line.
        if (w.y0 > foot) {
            EXPECT_NE(std::string(" This is a Computer Generated Invoice ").find(" " + w.text + " "),
                      std::string::npos);
        } else {
            EXPECT_LE(w.y1, foot + 2.5);
        }
    }
    for (int i = 0; i < 120; ++i) {
        const std::string code = std::to_string(8401 + i);
        const auto n = std::count_if(r.words.begin(), r.words.end(),
                                     [&](const Word& w) { return w.text == code && w.x0 < 40; });
        EXPECT_EQ(n, 1) << code;
    }
}
