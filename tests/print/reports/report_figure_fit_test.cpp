// Figures too wide for their report column: drawn smaller, whole, down to
// the least size, and only then cut; texts of other columns are cut as before.
#include <gtest/gtest.h>

#include "books/books.h"
#include "print/layouts/report_table.h"
#include "tests/books/books_test_util.h"
#include "tests/print/reports/trace_page.h"
#include "tests/support/test_support.h"

namespace {

class ReportFigureFit : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books books;

    void SetUp() override {
        bt::make_company(dir.str("books.db"), "Narrow Traders");
        books.open_company(dir.str("books.db"));
    }
};

}  // namespace

TEST_F(ReportFigureFit, WideFiguresShrinkBeforeTheyAreCut) {
    // Eleven columns on upright A4: the figure columns are about 44 points wide,
    // room for 1,000.00 but not for 12,34,567.89 at the row size.
    reports::RSection s({"Particulars", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
                        {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "lrrrrrrrrrr");
    const std::string fits = "1,000.00", wide = "12,34,567.89", huge = "1,23,45,67,890.12";
    const std::string name = "A party name far too long for the first column of this narrow table";
    s.rows.push_back(reports::RRow({name, fits, wide, huge}));
    reports::RTable t;
    t.title = "Narrow";
    t.sections.push_back(s);
    prtest::TracePage page;
    prt::draw_report_table(page, books, t);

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
