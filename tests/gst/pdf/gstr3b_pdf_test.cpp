// FORM GSTR-3B on a recording page: the header block, the places of supply
// of 3.2, the set-off of table 6 head by head, empty figures, and a 3.2 of
// 36 states on every paper size going on over the pages under its header
// rows with nothing below the bottom margin.
#include <gtest/gtest.h>

#include <regex>

#include "books/states.h"
#include "foundation/numbers.h"
#include "gst/gstr1.h"
#include "gst/gstr3b_pdf.h"
#include "tests/gst/gst_company.h"
#include "tests/gst/pdf/drawn_page.h"

namespace {

constexpr double kLabelX = 44;  // the left margin, the cell's inset and the box's point

class Gstr3bForm : public gt::GstCompany {
protected:
    gpdf::DrawnPage draw(const gst::Gstr3bFigures& f) {
        gpdf::DrawnPage page;
        gst::draw_gstr3b(page, b, f);
        return page;
    }
    static gst::Gstr3bFigures march() {
        gst::Gstr3bFigures f;
        f.from = 20260301;
        f.to = 20260331;
        return f;
    }
    // The cells of the body row whose label starts with the text.
    static std::vector<std::string> cells(const gpdf::DrawnPage& page, const std::string& label, std::size_t skip = 0) {
        const gpdf::Drawn* t = gpdf::at(page, kLabelX, label, true, skip);
        if (!t) {
            ADD_FAILURE() << "no row " << label;
            return {};
        }
        return gpdf::row(page, *t);
    }
};

using Cells = std::vector<std::string>;

}  // namespace

TEST_F(Gstr3bForm, HeaderTakesThePeriodsLastDayAndTheLegalName) {
    for (const std::string mailing : {"", "Om Traders Private Limited"}) {
        SCOPED_TRACE("mailing '" + mailing + "'");
        CompanyInfo info = b.company;
        info.mailing = mailing;
        b.save_company(info);
        const gpdf::DrawnPage page = draw(march());
        EXPECT_EQ(page.count("FORM GSTR-3B"), 1);
        const gpdf::Drawn* year = gpdf::at(page, page.width - 40 - 160 + 1, "Year");
        ASSERT_NE(year, nullptr);
        EXPECT_EQ(gpdf::row(page, *year), (Cells{"Year", "2026"}));
        const gpdf::Drawn* month = gpdf::at(page, page.width - 40 - 160 + 1, "Month");
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(gpdf::row(page, *month), (Cells{"Month", "March"}));
        ASSERT_NE(gpdf::at(page, 40, "1.   GSTIN"), nullptr);
        EXPECT_EQ(gpdf::row(page, *gpdf::at(page, 40, "1.   GSTIN")), (Cells{"1.   GSTIN", gt::kOwnGstin}));
        ASSERT_NE(gpdf::at(page, 240, mailing.empty() ? b.company.name : mailing), nullptr);
        // The footer once, on the last page, 28 points above its bottom edge.
        const std::string footer = "Made by Kesto ERP from the books of " + b.company.name + "  (1-Mar-26 to 31-Mar-26)";
        ASSERT_EQ(page.count(footer), 1);
        for (const gpdf::Drawn& t : gpdf::texts(page))
            if (t.text == footer) {
                EXPECT_EQ(t.page, page.pages_begun);
                EXPECT_NEAR(t.y, page.height - 28, 0.01);
                EXPECT_TRUE(t.italic);
            }
    }
}

TEST_F(Gstr3bForm, PlacesOfSupplyAndSetOffHeadByHead) {
    gst::Gstr3bFigures f = march();
    f.out_taxable = {1000000, 100000, 50000, 50000, -10000};
    f.itc_other = {0, 150000, 0, 20000, 5000};
    f.in_rcm = {200000, 0, 18000, 18000, 0};
    f.itc_rcm = {0, 0, 18000, 18000, 0};
    f.inter_unreg["Odisha"] = {400000, 72000};
    f.inter_unreg["Atlantis"] = {50000, 9000};
    const gpdf::DrawnPage page = draw(f);

    EXPECT_EQ(cells(page, "Supplies made to Unregistered Persons"), (Cells{"Supplies made to Unregistered Persons",
                                                                            "Atlantis", "500.00", "90.00"}));
    EXPECT_EQ(cells(page, "Supplies made to Unregistered Persons", 1),
              (Cells{"Supplies made to Unregistered Persons", "21-Odisha", "4,000.00", "720.00"}));
    EXPECT_EQ(gpdf::at(page, kLabelX, "Supplies made to Unregistered Persons", true, 2), nullptr);
    EXPECT_EQ(cells(page, "Supplies made to Composition"), (Cells{"Supplies made to Composition Taxable Persons"}));
    EXPECT_EQ(cells(page, "Supplies made to UIN holders"), (Cells{"Supplies made to UIN holders"}));

    // 4(C) adds 4A(3) and 4A(5).
    EXPECT_EQ(cells(page, "(C) Net ITC"), (Cells{"(C) Net ITC Available (A) - (B)", "1,500.00", "180.00", "380.00",
                                                 "50.00"}));
    struct Case {
        const char* head;
        Cells want;  // payable, paid through ITC, paid in cash
    } cases[] = {
        {"Integrated Tax", {"1,000.00", "1,000.00"}},          // credit above the payable: no cash
        {"Central Tax", {"680.00", "180.00", "500.00"}},       // 500 + 180 payable, only 4A(3)'s 180 credit
        {"State/UT Tax", {"680.00", "380.00", "300.00"}},
        {"Cess", {"(-)100.00"}},                               // more notes than sales: nothing set off or paid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        // The heads are header texts of other tables too; table 6 has them as labels.
        Cells want = {c.head};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(cells(page, c.head), want);
    }
}

TEST_F(Gstr3bForm, EmptyPeriodHasEveryTableAndNoFigure) {
    const gpdf::DrawnPage page = draw(march());
    for (const char* title : {"3.1 Details of Outward", "3.2 Of the supplies", "4. Eligible ITC", "5. Values of exempt",
                              "5.1 Interest & late fee payable", "6. Payment of tax", "7. TDS/TCS Credit",
                              "Verification (by Authorised signatory)", "Instructions:"})
        EXPECT_NE(gpdf::at(page, 40, title, true), nullptr) << title;
    EXPECT_EQ(cells(page, "Supplies made to Unregistered Persons"), (Cells{"Supplies made to Unregistered Persons"}));
    EXPECT_EQ(gpdf::at(page, kLabelX, "Supplies made to Unregistered Persons", true, 1), nullptr);
    const std::regex amount(R"(^(\(-\))?[0-9,]+\.[0-9]{2}$)");
    for (const gpdf::Drawn& t : gpdf::texts(page)) EXPECT_FALSE(std::regex_match(t.text, amount)) << t.text;
}

// All 36 states in 3.2: on A5 and Letter paper the table reaches the page
// bottom and goes on under its header rows; on every paper each state's row
// is whole and nothing is drawn below the bottom margin but the footer.
TEST_F(Gstr3bForm, LongPlaceTableGoesOnUnderItsHeaderRows) {
    gst::Gstr3bFigures f = march();
    std::int64_t k = 0;
    for (const std::string& state : state_names()) {
        ++k;
        f.inter_unreg[state] = {k * 100000, k * 18000};
    }
    ASSERT_EQ(f.inter_unreg.size(), 36u);
    struct Case {
        const char* paper;
        int last_page;  // where the last state's row stands
    } cases[] = {{"A4", 1}, {"A5", 3}, {"Letter", 2}};
    for (const auto& [paper, table_end] : cases) {
        SCOPED_TRACE(paper);
        b.set_meta("prt.paper", paper);
        const gpdf::DrawnPage page = draw(f);
        ASSERT_GE(page.pages_begun, 2);
        for (const gpdf::Drawn& t : gpdf::texts(page))
            if (!t.italic) {
                EXPECT_LE(t.y, page.height - 40) << t.text << " on page " << t.page;
            }
        EXPECT_LE(gpdf::lowest_rule(page), page.height - 40);

        int first_page = 0, last_page = 0;
        for (const auto& [state, amounts] : f.inter_unreg) {
            SCOPED_TRACE(state);
            // The taxable value tells the rows apart; label and place may wrap.
            const gpdf::Drawn* value = page.find(format_paise(amounts.first));
            ASSERT_NE(value, nullptr);
            const Cells row = gpdf::row(page, *value);
            ASSERT_EQ(row.size(), 4u);
            EXPECT_EQ(row[0].rfind("Supplies made to", 0), 0u) << row[0];
            EXPECT_EQ(row[1], gst::place_of_supply(state).substr(0, row[1].size()));
            EXPECT_EQ(row[3], format_paise(amounts.second));
            // Every page of the table has its header row above its rows.
            if (value->page != last_page) {
                last_page = value->page;
                if (first_page == 0) first_page = last_page;
                bool header = false;
                for (const gpdf::Drawn& t : gpdf::texts(page))
                    header |= t.page == value->page && t.text.rfind("Place of Supply", 0) == 0 && t.y < value->y;
                EXPECT_TRUE(header) << "page " << value->page;
            }
        }
        EXPECT_EQ(first_page, 1);
        EXPECT_EQ(last_page, table_end);
        for (const char* title : {"4. Eligible ITC", "6. Payment of tax", "7. TDS/TCS Credit",
                                  "Verification (by Authorised signatory)"})
            EXPECT_NE(gpdf::at(page, 40, title, true), nullptr) << title;
    }
}
