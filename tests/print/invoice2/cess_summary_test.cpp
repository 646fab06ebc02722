// The HSN/SAC summary of invoices with cess: CGST, SGST/UTGST, IGST and cess
// each in a column of its own whose total is its duty ledgers' tax, the cess
// shared over the codes by their own cess; invoices without cess keep their
// columns; the reverse charge line names the cess.
#include <gtest/gtest.h>

#include <map>

#include "foundation/numbers.h"
#include "print/layouts/invoice.h"
#include "tests/print/invoice2/cess_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

// Posts sales vouchers through the cess fixture, draws them on a recording page and reads the
// HSN/SAC summary back as paise. Each amount is keyed by its right edge, so cells of one column
// share a key whatever their width, and the sorted keys give the columns from left to right. The
// tests set these figures against the duty ledgers' postings, against shares worked out by hand
// and against the reverse charge line.
class CessSummary : public CessBooks {
protected:
    // Takes the voucher as it stands in memory, saved or not, but its type must exist in the
    // books. The paper is set before the page begins.
    Recorder draw(const Voucher& v) {
        Recorder p;
        p.set_paper(b, false);
        p.begin_page();
        draw_invoice(p, b, v, *b.vtype_by_id(v.vtype), "");
        p.end_page();
        return p;
    }
};

// The money cells of the summary's lines below its "Tax Amount" heading, by
// their right edge; the last line is the total row.
std::vector<std::map<long, std::int64_t>> summary_lines(Recorder& p) {
    // A summary that runs over pages repeats this heading, so the last one is taken and only the
    // rows on its page are read.
    const std::vector<Drawn> heads = p.find("Tax Amount");
    if (heads.empty()) return {};
    const Drawn head = heads.back();
    // Keyed by height, then by right edge: the outer order runs down the page, which is what puts
    // the total row last.
    std::map<long, std::map<long, std::int64_t>> by_y;
    for (const Drawn& d : p.texts) {
        if (d.page != head.page || d.y <= head.y + 2) continue;
        // Stops at the first such text in drawing order that stands below the heading; what is
        // drawn after it is not read.
        if (d.text.rfind("Tax Amount (in words)", 0) == 0) break;
        // A point is required and nothing but digits, commas and points may appear, so the code
        // 2202 and a rate with a percent sign are passed over, while 1,000.00 becomes 100000
        // paise.
        bool money = d.text.find('.') != std::string::npos;
        std::string digits;
        for (char c : d.text) {
            if (std::isdigit(static_cast<unsigned char>(c)))
                digits += c;
            else
                money = money && (c == ',' || c == '.');
        }
        if (!money || digits.empty()) continue;
        // Rounded to a whole point, so tiny differences in text width don't split a column into
        // two keys.
        const long right = std::lround(d.x + p.text_width(d.text, d.bold, d.size));
        by_y[std::lround(d.y * 10)][right] = std::stoll(digits);
    }
    std::vector<std::map<long, std::int64_t>> out;
    for (auto& [y, cells] : by_y) out.push_back(cells);
    return out;
}

}  // namespace

TEST_F(CessSummary, EachTaxHasAColumnWhoseTotalIsItsLedgers) {
    struct Case {
        const char* name;
        bool interstate;
        std::vector<Line> lines;
        std::vector<std::string> heads;  // duty heads in column order
        bool cess_column;
    } cases[] = {
        {"intra-state with cess",
         false,
         {{"Soda", 10, 100}, {"Coal", 3, 1000}, {"Widget", 2, 250.25}},
         {"CGST", "SGST", "Cess"},
         true},
        {"inter-state with cess",
         true,
         {{"Soda", 10, 100}, {"Coal", 3, 1000}, {"Widget", 2, 250.25}},
         {"IGST", "Cess"},
         true},
        {"a cess ledger with nothing to bear",
         false,
         {{"Widget", 2, 250.25}, {"Gadget", 1, 99.99}},
         {"CGST", "SGST"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v = cess_sales(c.lines, c.interstate);
        // Saved and loaded again before drawing, so the page and the SQL totals both come from the
        // stored voucher.
        const std::int64_t id = save(v);
        Recorder p = draw(b.load_voucher(id));
        EXPECT_EQ(p.has("Cess"), c.cess_column) << p.page_text(0);
        EXPECT_EQ(p.has("SGST/UTGST"), !c.interstate);
        const auto lines = summary_lines(p);
        ASSERT_GE(lines.size(), 2u) << p.page_text(0);
        const std::map<long, std::int64_t> total = lines.back();
        // Taxable value, one column per head, total tax: left to right.
        ASSERT_EQ(total.size(), c.heads.size() + 2) << p.page_text(0);
        std::int64_t taxable = 0;
        for (const Line& l : c.lines) taxable += std::llround(l.qty * l.rate * 100);
        // In the first two cases the taxable value is 100000 + 300000 + 50050 = 450050 paise.
        std::vector<std::int64_t> want = {taxable};
        std::int64_t all = 0;
        for (const std::string& head : c.heads) {
            want.push_back(head_tax(id, head));
            // A head without postings would read as 0; this keeps a zero from passing as a match.
            EXPECT_GT(want.back(), 0) << head;
            all += want.back();
        }
        want.push_back(all);
        std::vector<std::int64_t> got;
        for (auto [right, value] : total) got.push_back(value);
        EXPECT_EQ(got, want);
        std::map<long, std::int64_t> sums;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            for (auto [right, value] : lines[i]) sums[right] += value;
        // Map equality compares the right edges too, so a column found in the rows but not in the
        // total, or the reverse, also fails.
        EXPECT_EQ(sums, total) << "each column of the total row is the sum of its rows";
    }
}

TEST_F(CessSummary, CessIsSharedOverTheCodesByTheirOwnCess) {
    // Soda bears 12 % of 1,000.00, coal 400.00 a unit on 3 units, the widget none.
    Voucher v = cess_sales({{"Soda", 10, 100}, {"Coal", 3, 1000}, {"Widget", 2, 250}}, false);
    const std::int64_t id = save(v);
    ASSERT_EQ(head_tax(id, "Cess"), 132000);
    Recorder p = draw(b.load_voucher(id));
    const auto lines = summary_lines(p);
    ASSERT_EQ(lines.size(), 4u) << p.page_text(0);  // 2202, 2701, 8471 and the total
    // The total row's cells run taxable value, CGST, SGST, cess, so the fourth key is the cess
    // column.
    const long cess_column = std::next(lines.back().begin(), 3)->first;
    auto cess_of = [&](size_t row) {
        const auto it = lines[row].find(cess_column);
        // A blank cell leaves no key in the row and counts as zero.
        return it == lines[row].end() ? std::int64_t(0) : it->second;
    };
    EXPECT_EQ(cess_of(0), 12000);
    EXPECT_EQ(cess_of(1), 120000);
    EXPECT_EQ(cess_of(2), 0) << "a code without cess prints none";

    // The shares of the summary rows themselves, to the paisa.
    struct Case {
        const char* name;
        // The third figure of each total is the code's own cess and serves as a weight: 120 to
        // 1200 splits 132001 into 12000 and 120001, which add back to the whole. With no weights,
        // 100 paise over taxable values of 100 and 200 gives 33 and 67.
        std::map<std::string, HsnTotal> totals;
        std::int64_t cess;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"by the codes' own cess",
         {{"2202", {100000, 28, 120}}, {"2701", {300000, 5, 1200}}},
         132001,
         {12000, 120001}},
        {"no code with cess: by taxable value",
         {{"1001", {100, 5, 0}}, {"1002", {200, 5, 0}}},
         100,
         {33, 67}},
        {"no cess", {{"1001", {100, 5, 7}}}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int64_t> got;
        for (const HsnRow& r : hsn_summary_rows(c.totals, 10, 10, c.cess)) {
            got.push_back(r.cess);
            EXPECT_EQ(r.tax(), r.first + r.second + r.cess);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(CessSummary, ReverseChargeLineNamesTheCessWhenThereIsSome) {
    Voucher v = cess_sales({{"Soda", 10, 100}}, false);
    // Set after the tax is posted, so the duty entries keep their amounts: 14 % of 1,000.00 twice
    // and 12 % cess.
    v.rcm = true;
    Recorder p = draw(v);
    EXPECT_TRUE(p.has("Tax on reverse charge:  CGST 140.00,  SGST 140.00,  Cess 120.00")) << p.page_text(0);
    // The cess ledger is posted here too, but with nothing, as the widget bears no cess.
    Voucher plain = cess_sales({{"Widget", 1, 100}}, false);
    plain.rcm = true;
    EXPECT_TRUE(draw(plain).has("Tax on reverse charge:  CGST 9.00,  SGST 9.00"));
}
