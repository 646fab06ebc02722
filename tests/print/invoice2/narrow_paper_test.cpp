// The item table on every paper: on A5 the fixed columns shrink to the
// printable width while the description keeps a readable width, long item and
// ledger names wrap onto more lines instead of being cut (on A4 too), wide
// numbers are drawn smaller rather than cut, rows run on over pages whole,
// and on A4 the columns keep their widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"
#include "print/layouts/invoice.h"
#include "tests/print/invoice/invoice_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

class NarrowPaper : public InvoiceBooks {};

// Every place the name is drawn whole: consecutive texts that join to it,
// each line 10.4 points below the one before on the same page.
std::vector<std::vector<Drawn>> drawn_whole(const Recorder& p, const std::string& name) {
    std::vector<std::vector<Drawn>> found;
    for (size_t i = 0; i < p.texts.size(); ++i) {
        std::string joined;
        std::vector<Drawn> parts;
        for (size_t k = i; k < p.texts.size(); ++k) {
            const Drawn& d = p.texts[k];
            if (!parts.empty() && (d.page != parts.back().page || std::abs(d.y - parts.back().y - 10.4) > 1e-6))
                break;
            // Lines wrapped at a blank join with one; a word broken between characters joins without.
            const std::string next =
                joined.empty() ? d.text : joined + (name.compare(joined.size(), 1, " ") == 0 ? " " : "") + d.text;
            if (name.compare(0, next.size(), next) != 0) break;
            joined = next;
            parts.push_back(d);
            if (joined == name) {
                found.push_back(parts);
                break;
            }
        }
    }
    return found;
}

}  // namespace

TEST_F(NarrowPaper, LongNamesWrapAndEveryTextStaysInsideItsColumn) {
    struct Case {
        const char* name;
        const char* paper;
        bool discount;
        int repeat;  // the invoice's item lines over again, to run on over pages
    } cases[] = {
        {"A5", "A5", false, 1},
        {"A5 with a discount column", "A5", true, 1},
        {"A5 over several pages", "A5", false, 12},
        {"Letter with a discount column", "Letter", true, 1},
        {"A4", "A4", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.set_meta("prt.paper", c.paper);
        Voucher v = long_names_sales();
        std::vector<InvLine>& lines = v.entries[1].inv;
        if (c.discount) lines[0].disc = 12.5;
        const std::vector<InvLine> once = lines;
        for (int i = 1; i < c.repeat; ++i) lines.insert(lines.end(), once.begin(), once.end());
        LineRecorder p = printed(v);
        const double w = p.width, h = p.height;

        // Every name whole, item names once per line of the invoice.
        for (const std::string& name : long_item_names())
            EXPECT_EQ(drawn_whole(p, name).size(), size_t(c.repeat)) << name;
        for (const std::string& name : long_ledger_names()) EXPECT_EQ(drawn_whole(p, name).size(), 1u) << name;
        const auto longest = drawn_whole(p, long_item_names()[0]);
        ASSERT_FALSE(longest.empty());
        EXPECT_GT(longest[0].size(), 1u) << "the long name wraps";
        for (int serial = 1; serial <= 3 * c.repeat; ++serial)
            EXPECT_EQ(p.find(std::to_string(serial)).size(), 1u) << serial;

        // The columns at the first row: the description at least 120 wide;
        // on A4 every other column as wide as it always was.
        const Drawn first = longest[0][0];
        const std::vector<double> rules = p.rules_across(first.page, first.y);
        ASSERT_EQ(rules.size(), c.discount ? 10u : 9u);
        EXPECT_DOUBLE_EQ(rules.front(), 30);
        EXPECT_DOUBLE_EQ(rules.back(), w - 30);
        EXPECT_GE(rules[2] - rules[1], 120 - 1e-9);
        if (std::string(c.paper) == "A4") {
            const std::vector<double> fixed = {20, 52, 56, 54, 52, 30, 72};
            for (size_t i = 0, k = 0; i + 1 < rules.size(); ++i) {
                if (i == 1) continue;  // the description takes what is left
                EXPECT_NEAR(rules[i + 1] - rules[i], fixed[k++], 1e-9) << "column " << i;
            }
        }

        // The item table of every page, from its headings down to the totals
        // row: each text inside one column, nothing cut short.
        for (int page = 0; page < p.begun; ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            double top = -1, bottom = h - 50;
            for (const Drawn& d : p.texts) {
                if (d.page != page) continue;
                if (d.text == "Description of") top = d.y - 9;
                if (d.text == "Total" && d.size == 8.4) bottom = d.y;
            }
            ASSERT_GE(top, 0);
            for (const Drawn& d : p.texts) {
                if (d.page != page || d.y <= top || d.y > bottom) continue;
                SCOPED_TRACE(d.text);
                const std::vector<double> at = p.rules_across(page, d.y - 2);
                const double right = d.x + p.text_width(d.text, d.bold, d.size);
                const auto in = std::find_if(at.begin(), at.end(), [&](double x) { return x > d.x; });
                ASSERT_TRUE(in != at.begin() && in != at.end());
                EXPECT_GE(d.x, *(in - 1) + 1 - 1e-9);
                EXPECT_LE(right, *in - 1 + 1e-9);
                EXPECT_EQ(d.text.find(".."), std::string::npos);
            }
        }
        // The numbers whole too, the widest drawn smaller where they must be.
        EXPECT_TRUE(p.has(format_paise(lines[0].amount)));
        EXPECT_TRUE(p.has("12,345.67"));

        // Every text inside the margins, above the frame's foot but for the
        // footer, and over no other.
        for (const Drawn& d : p.texts) {
            SCOPED_TRACE(d.text + " on page " + std::to_string(d.page + 1));
            EXPECT_GE(d.x, 30 - 0.01);
            EXPECT_LE(d.x + p.text_width(d.text, d.bold, d.size), w - 30 + 0.01);
            if (d.text != "This is a Computer Generated Invoice") {
                EXPECT_LE(d.y, h - 40 + 0.01);
            }
        }
        for (size_t i = 0; i < p.texts.size(); ++i)
            for (size_t j = i + 1; j < p.texts.size(); ++j) {
                const Drawn &a = p.texts[i], &o = p.texts[j];
                if (a.page == o.page && overlap(p, a, o))
                    ADD_FAILURE() << "'" << a.text << "' and '" << o.text << "' overlap on page " << a.page + 1;
            }
        if (c.repeat > 1) {
            EXPECT_GE(p.begun, 3);
            for (int page = 1; page < p.begun; ++page)
                EXPECT_EQ(p.find("continued to page " + std::to_string(page + 1)).size(), 1u);
        }
    }
}

TEST_F(NarrowPaper, AWordWiderThanTheDescriptionBreaksBetweenCharacters) {
    const std::string name = "Supercalifragilisticexpialidociousnessitem";
    item(b, name, 12, "84713010");
    b.set_meta("prt.paper", "A5");
    LineRecorder p = printed(sales({{name, 2, 5}}));
    const auto whole = drawn_whole(p, name);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].size(), 2u);
    const std::vector<double> rules = p.rules_across(whole[0][0].page, whole[0][0].y);
    for (const Drawn& d : whole[0]) EXPECT_LE(d.x + p.text_width(d.text, d.bold, d.size), rules[2] - 1 + 1e-9);
}
