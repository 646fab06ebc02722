// Report tables on paper, read back from a recording page: columns scaled to
// the page, side-by-side statements, indents, page breaks that repeat the
// heading and column headers, the footer switches, sections without headers,
// landscape paper, drawing in slices giving the same pages as at once, and
// figures too wide for their columns drawn smaller before they are cut.
#include <gtest/gtest.h>

#include "books/books.h"
#include "print/layouts/report_table.h"
#include "tests/books/books_test_util.h"
#include "tests/print/reports/trace_page.h"
#include "tests/support/test_support.h"

using prtest::TracePage;
using reports::RRow;
using reports::RSection;
using reports::RTable;

namespace {

class ReportTableTest : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books books;

    void SetUp() override {
        bt::make_company(dir.str("books.db"), "Paper Traders");
        books.open_company(dir.str("books.db"));
        books.set_meta("prt.rpt_printed", "No");  // no date of today on the pages
    }

    static RSection section(int rows, const std::string& prefix = "Row") {
        RSection s({"Particulars", "Debit", "Credit"}, {2, 1, 1}, "lrr");
        for (int i = 0; i < rows; ++i) s.rows.push_back(RRow({prefix + " " + std::to_string(i + 1), "1,000.00", ""}));
        s.set_total({"Total", "1,000.00", ""});
        return s;
    }
    static RTable table(const std::string& title, std::vector<RSection> sections) {
        RTable t;
        t.title = title;
        t.subtitle = "1-Apr-27 to 31-Mar-28";
        t.sections = std::move(sections);
        return t;
    }
    TracePage draw(const RTable& t) {
        TracePage p;
        prt::draw_report_table(p, books, t);
        return p;
    }
};

TEST_F(ReportTableTest, ColumnsFillTheWidthInProportion) {
    const prt::ColumnLayout c = prt::report_columns(section(0), 36, 595.28 - 72);
    ASSERT_EQ(c.width.size(), 3u);
    EXPECT_NEAR(c.width[0], 261.64, 1e-9);
    EXPECT_NEAR(c.width[1], 130.82, 1e-9);
    EXPECT_NEAR(c.width[2], 130.82, 1e-9);
    EXPECT_NEAR(c.x[2], 36 + 261.64 + 130.82, 1e-9);
    // Landscape paper widens every column in proportion.
    books.set_meta("prt.rpt_orient", "Landscape");
    TracePage p = draw(table("Trial Balance", {section(1)}));
    EXPECT_NEAR(p.width, 841.89, 1e-9);
    const auto* credit = p.find("Credit");
    ASSERT_NE(credit, nullptr);
    EXPECT_GT(credit->x, 841.89 - 36 - 0.25 * (841.89 - 72));
}

TEST_F(ReportTableTest, StatementsPrintTheirTwoSidesNextToEachOther) {
    struct Case {
        const char* title;
        int sections;
        bool side;
    } cases[] = {
        {"Profit & Loss A/c", 2, true},
        {"Profit & Loss A/c", 3, false},
        {"Balance Sheet", 1, false},
        {"Balance Sheet", 2, true},
        {"Trial Balance", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.sections));
        std::vector<RSection> ss;
        for (int i = 0; i < c.sections; ++i) ss.push_back(section(2, "S" + std::to_string(i)));
        TracePage p = draw(table(c.title, ss));
        const auto* left = p.find("S0 1");
        const auto* right = p.find("S1 1");
        ASSERT_NE(left, nullptr);
        ASSERT_EQ(right != nullptr, c.sections > 1);
        EXPECT_EQ(right && right->x > p.width / 2 && left->y == right->y, c.side);
    }
}

TEST_F(ReportTableTest, IndentMovesTheFirstCellSixPointsALevel) {
    RSection s = section(0);
    s.rows.push_back(RRow({"Flat", "1.00", ""}, 0));
    s.rows.push_back(RRow({"Deep", "2.00", ""}, 3));
    TracePage p = draw(table("Trial Balance", {s}));
    ASSERT_NE(p.find("Flat"), nullptr);
    ASSERT_NE(p.find("Deep"), nullptr);
    EXPECT_NEAR(p.find("Deep")->x - p.find("Flat")->x, 18, 1e-9);
}

TEST_F(ReportTableTest, LongSectionsBreakPagesRepeatingHeadingAndHeaders) {
    TracePage p = draw(table("Day Book", {section(120)}));
    ASSERT_GE(p.pages_ended, 3);
    EXPECT_EQ(p.pages_begun, p.pages_ended);
    for (const prtest::Drawn& d : p.items)
        if (d.kind == 't' && d.text.rfind("Row ", 0) == 0) {
            EXPECT_LE(d.y, p.height - 60) << d.text;
        }
    // The company heading on the first page only; title, subtitle and headers on every page.
    EXPECT_NE(p.find("Paper Traders", 1), nullptr);
    for (int page = 1; page <= p.pages_ended; ++page) {
        SCOPED_TRACE(page);
        EXPECT_NE(p.find("Day Book", page), nullptr);
        EXPECT_NE(p.find("1-Apr-27 to 31-Mar-28", page), nullptr);
        EXPECT_NE(p.find("Particulars", page), nullptr);
        EXPECT_NE(p.find("Page " + std::to_string(page), page), nullptr);
        if (page > 1) {
            EXPECT_EQ(p.find("Paper Traders", page), nullptr);
        }
    }
    // Every row printed once, in order.
    std::vector<std::string> rows;
    for (const std::string& t : p.texts())
        if (t.rfind("Row ", 0) == 0) rows.push_back(t);
    ASSERT_EQ(rows.size(), 120u);
    EXPECT_EQ(rows.back(), "Row 120");
}

TEST_F(ReportTableTest, FooterFollowsItsSwitches) {
    struct Case {
        const char* pageno;
        const char* printed;
        bool page_shown, printed_shown;
    } cases[] = {{"Yes", "Yes", true, true}, {"No", "No", false, false}, {"Yes", "No", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pageno) + c.printed);
        books.set_meta("prt.rpt_pageno", c.pageno);
        books.set_meta("prt.rpt_printed", c.printed);
        TracePage p = draw(table("Trial Balance", {section(1)}));
        EXPECT_EQ(p.find("Page 1") != nullptr, c.page_shown);
        bool printed = false;
        for (const std::string& t : p.texts()) printed |= t.rfind("Printed ", 0) == 0;
        EXPECT_EQ(printed, c.printed_shown);
        int rules = 0;  // the footer rule is always there
        for (const prtest::Drawn& d : p.items) rules += d.kind == 'l' && d.y == p.height - 32 && d.y2 == p.height - 32;
        EXPECT_EQ(rules, 1);
    }
}

TEST_F(ReportTableTest, SectionsWithoutHeadersLeaveHeadingNotesAndFooter) {
    RSection bare;
    bare.rows.push_back(RRow({"never printed"}));
    RTable t = table("Stock Summary", {bare, bare});
    t.notes = {"No stock items"};
    TracePage p = draw(t);
    EXPECT_EQ(p.pages_ended, 1);
    EXPECT_EQ(p.count("never printed"), 0);
    EXPECT_NE(p.find("Stock Summary"), nullptr);
    EXPECT_NE(p.find("No stock items"), nullptr);
    EXPECT_NE(p.find("Page 1"), nullptr);
}

TEST_F(ReportTableTest, DrawingInSlicesGivesTheSamePages) {
    RSection below = section(150);
    below.tail.push_back(RRow({"Tail", "", ""}));
    RTable t = table("Day Book", {below, section(40, "Second")});
    t.notes = {"Note one", "Note two"};
    RTable side = table("Balance Sheet", {section(90, "L"), section(70, "R")});
    for (const RTable* tt : {&t, &side}) {
        SCOPED_TRACE(tt->title);
        TracePage whole = draw(*tt);
        for (std::size_t slice : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
            SCOPED_TRACE(slice);
            TracePage parts;
            prt::ReportTableRun run(parts, books, *tt);
            int steps = 0;
            while (run.step(slice)) ++steps;
            EXPECT_GT(steps, 0);
            EXPECT_EQ(run.done(), run.total());
            EXPECT_EQ(parts.pages, whole.pages);
        }
    }
}

}  // namespace

// A figure too wide for its column is drawn smaller, whole, down to the least
// size, and only then cut; texts of other columns are cut as before.
TEST_F(ReportTableTest, WideFiguresShrinkBeforeTheyAreCut) {
    // Eleven columns on upright A4: the figure columns are about 44 points wide,
    // room for 1,000.00 but not for 12,34,567.89 at the row size.
    RSection s({"Particulars", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
               {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "lrrrrrrrrrr");
    const std::string fits = "1,000.00", wide = "12,34,567.89", huge = "1,23,45,67,890.12";
    const std::string name = "A party name far too long for the first column of this narrow table";
    s.rows.push_back(RRow({name, fits, wide, huge}));
    const TracePage page = draw(table("Narrow", {s}));

    // The drawn text of the row starting with the figure's first characters.
    auto drawn = [&page](const std::string& figure) -> const prtest::Drawn* {
        for (const prtest::Drawn& d : page.items)
            if (d.kind == 't' && d.size < 8.6 && d.text.rfind(figure.substr(0, 6), 0) == 0) return &d;
        return nullptr;
    };
    struct Case {
        const char* what;
        std::string figure;
        bool whole;    // drawn as it is, else cut with ".."
        bool smaller;  // below the row size of 8.5
    } cases[] = {
        {"a figure that fits", fits, true, false},
        {"a wide figure", wide, true, true},
        {"a figure too wide at the least size", huge, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const prtest::Drawn* d = drawn(c.figure);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text == c.figure, c.whole) << d->text;
        EXPECT_EQ(d->text.ends_with(".."), !c.whole);
        EXPECT_EQ(d->size < 8.5, c.smaller);
        EXPECT_GE(d->size, 6);
    }
    // The name is cut at the row size.
    bool cut = false;
    for (const prtest::Drawn& d : page.items)
        if (d.kind == 't' && d.text.rfind("A party", 0) == 0) cut = d.text.size() < name.size() && d.size == 8.5;
    EXPECT_TRUE(cut);
}
