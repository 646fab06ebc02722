// Invoices whose closing blocks do not fit one page: with very many HSN/SAC
// codes the summary runs on over pages below its repeated headings, every
// block moves on whole to the next page instead of passing the page's foot,
// and nothing is drawn over anything else.
#include <gtest/gtest.h>

#include <map>

#include "foundation/numbers.h"
#include "print/layouts/invoice.h"
#include "tests/print/invoice2/cess_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

class ManyCodes : public CessBooks {
protected:
    // The HSN code of the i-th part: 8401, 8402, ...
    static std::string code(int i) { return std::to_string(8401 + i); }
};

}  // namespace

TEST_F(ManyCodes, ClosingBlocksRunOnOverPagesInsideTheMargins) {
    struct Case {
        const char* name;
        const char* paper;
        int codes;
        bool interstate;
        bool rcm;
        bool remarks;
    } cases[] = {
        {"A4, 120 codes", "A4", 120, false, false, false},
        {"A5, 120 codes, inter-state", "A5", 120, true, false, false},
        {"A4, 50 codes with every block", "A4", 50, false, true, true},
        // (On A5 the reverse charge line's two halves are wider than the page.)
        {"A5, 12 codes with remarks", "A5", 12, false, false, true},
    };
    b.set_meta("prt.bank_acno", "50100012345");
    b.set_meta("prt.bank_name", "HDFC Bank");
    b.set_meta("prt.decl3", "Goods once sold will not be taken back.");
    b.set_meta("prt.decl4", "Subject to Jaipur jurisdiction.");
    b.set_meta("prt.narr", "Yes");
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.set_meta("prt.paper", c.paper);
        std::vector<Line> lines;
        for (int i = 0; i < c.codes; ++i) {
            const std::string name = "Part " + std::to_string(i + 1);
            if (i >= made) {
                item(b, name, std::vector<double>{5, 12, 18, 28}[size_t(i % 4)], code(i));
                ++made;
            }
            lines.push_back({name, double(1 + i % 7), 10.25 + i});
        }
        Voucher v = sales(lines, c.interstate);
        v.number = "M-1";
        v.rcm = c.rcm;
        if (c.remarks) v.narration = "Packed in twelve cartons";
        LineRecorder p = printed(v);
        const double w = p.width, h = p.height;
        ASSERT_GE(p.begun, 2);

        // Every text and rule inside the page's margins; only the footer
        // stands below the frame.
        for (const Drawn& d : p.texts) {
            SCOPED_TRACE(d.text + " on page " + std::to_string(d.page + 1));
            EXPECT_GE(d.x, 30 - 0.01);
            EXPECT_LE(d.x + p.text_width(d.text, d.bold, d.size), w - 30 + 0.01);
            if (d.text == "This is a Computer Generated Invoice") {
                EXPECT_DOUBLE_EQ(d.y, h - 28);
            } else {
                EXPECT_LE(d.y, h - 40 + 0.01);
            }
        }
        for (const DrawnLine& l : p.lines) {
            EXPECT_GE(std::min(l.x1, l.x2), 30 - 0.01);
            EXPECT_LE(std::max(l.x1, l.x2), w - 30 + 0.01);
            EXPECT_LE(std::max(l.y1, l.y2), h - 40 + 0.01) << "page " << l.page + 1;
        }
        // Nothing drawn over anything else.
        for (size_t i = 0; i < p.texts.size(); ++i)
            for (size_t j = i + 1; j < p.texts.size(); ++j) {
                const Drawn &a = p.texts[i], &o = p.texts[j];
                if (a.page == o.page && overlap(p, a, o))
                    ADD_FAILURE() << "'" << a.text << "' and '" << o.text << "' overlap on page "
                                  << a.page + 1;
            }

        // Every code once in the summary's first column; its headings on
        // every page it runs over, each page numbered on from the last.
        std::map<int, int> summary_pages;
        for (int i = 0; i < c.codes; ++i) {
            int seen = 0;
            for (const Drawn& d : p.texts)
                if (d.text == code(i) && d.x < 40) {
                    ++seen;
                    ++summary_pages[d.page];
                }
            EXPECT_EQ(seen, 1) << code(i);
        }
        for (auto [page, rows] : summary_pages) {
            int heads = 0;
            for (const Drawn& d : p.find("Tax Amount")) heads += d.page == page;
            EXPECT_EQ(heads, 1) << "page " << page + 1;
        }
        for (int page = 1; page < p.begun; ++page) {
            EXPECT_EQ(p.find("Tax Invoice (page " + std::to_string(page + 1) + ")").size(), 1u);
            EXPECT_EQ(p.find("continued to page " + std::to_string(page + 1)).size(), 1u);
        }
        // The blocks of the foot come once, on the last page.
        for (const char* once : {"Declaration", "for Om Traders", "Company's Bank Details"}) {
            ASSERT_EQ(p.find(once).size(), 1u) << once;
            EXPECT_EQ(p.find(once)[0].page, p.begun - 1) << once;
        }
        // The rows of every page and the total row add up to the ledgers' tax.
        std::int64_t ledger_tax = 0;
        for (const Entry& e : v.entries)
            if (!b.ledger_by_id(e.ledger)->duty_head.empty()) ledger_tax -= e.amount;
        EXPECT_TRUE(p.has(format_paise(ledger_tax))) << "total tax";
    }
}

TEST_F(ManyCodes, AFewCodesKeepTheirPlaceAboveTheFoot) {
    // Two codes: one page, the summary where the kept space puts it, the
    // declaration and signature below it at the page's foot.
    LineRecorder p = printed(sales({{"Widget", 1, 100}, {"Gadget", 2, 50}}));
    EXPECT_EQ(p.begun, 1);
    const double h = p.height;
    ASSERT_EQ(p.find("Tax Amount").size(), 1u);
    // Reserve (2 + 1) x 11.5 + 180 above the frame's foot; the totals row at
    // its top, the words 26 below, the summary's headings after them.
    EXPECT_NEAR(p.find("Tax Amount")[0].y, h - 40 - (3 * 11.5 + 180) + 16 + 26 + 18, 0.01);
    EXPECT_DOUBLE_EQ(p.find("Declaration")[0].y, h - 74 - 20);

    // Reverse charge and remarks over one code leave a declaration of two
    // lines room below the tax in words; one of four lines would run into it,
    // so the foot moves to a page of its own.
    b.set_meta("prt.narr", "Yes");
    Voucher v = sales({{"Widget", 1, 100}});
    v.rcm = true;
    v.narration = "Packed in twelve cartons";
    for (const auto& [extra, pages] : {std::pair{"", 1}, std::pair{"Subject to Jaipur jurisdiction.", 2}}) {
        SCOPED_TRACE(pages);
        b.set_meta("prt.decl3", extra);
        b.set_meta("prt.decl4", extra);
        LineRecorder q = printed(v);
        EXPECT_EQ(q.begun, pages);
        ASSERT_EQ(q.find("Declaration").size(), 1u);
        EXPECT_EQ(q.find("Declaration")[0].page, pages - 1);
        const Drawn words = q.find("Tax Amount (in words) :  ").at(0);
        EXPECT_EQ(words.page, 0);
        if (pages == 1) {
            EXPECT_LT(words.y + 2, q.find("Declaration")[0].y - 7.4 * 0.72);
        }
    }
}
