// The business-group home through the harness, with the business figures
// filled by the test's own hook (and with the hook empty): the businesses and
// their total, loading once per period, a failed load that keeps the rows,
// opening a business for entries, the report tiles and the scrolling page.
#include <stdexcept>

#include "books/company_create.h"
#include "platform/keys.h"
#include "tests/ui/modern/mdash_fixture.h"
#include "ui/modern/group_home.h"
#include "ui/modern/group_join.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"

namespace mdash_test {
namespace {

using mui::BusinessFigures;

class MdashGroup : public MdashApp {
protected:
    int loads = 0;
    std::vector<BusinessFigures> answer;
    std::string other_path;  // the second business's company file

    void SetUp() override {
        MdashApp::SetUp();
        CompanyInfo info;
        info.name = "Sharma Retail";
        info.fy_from = info.books_from = 20260401;
        other_path = new_company(h.app().data_path, info, 0);
        answer = {business("Modern Test Traders", 5000000, 3000000, db_path),
                  business("Sharma Retail", 1000000, 1700000, other_path),
                  business("Sharma Exports", 0, 0, other_path)};
        BusinessFigures total = business("Total (all businesses)", 6000000, 4700000, "");
        total.member = 0;
        answer.push_back(total);
        mui::group_hooks().business_figures = [this](const std::string&, Books&, int from, int to) {
            ++loads;
            EXPECT_EQ(from, h.app().period_from);
            EXPECT_EQ(to, h.app().period_to);
            return answer;
        };
        h.app().group_name = "Sharma Group";
    }
    void TearDown() override {
        mui::group_hooks().business_figures = nullptr;
        MdashApp::TearDown();
    }
    static BusinessFigures business(const std::string& name, std::int64_t income, std::int64_t expenses,
                                    const std::string& folder) {
        BusinessFigures b;
        b.name = name;
        b.income = income;
        b.expenses = expenses;
        b.net_profit = income - expenses;
        b.cash_bank = -25000;
        b.folder = folder;
        return b;
    }
    mui::GroupHome& group_home() {
        h.app().show_section("ghome");
        h.repaint();
        auto* g = dynamic_cast<mui::GroupHome*>(h.app().top_screen());
        EXPECT_NE(g, nullptr);
        return *g;
    }
};

TEST_F(MdashGroup, ShowsEachBusinessAndTheTotal) {
    mui::GroupHome& g = group_home();
    EXPECT_EQ(h.top_title(), "Group Home");
    EXPECT_EQ(drawn("Group: Sharma Group").size(), 1u);
    EXPECT_EQ(drawn("3 businesses   |   1-Apr-26 to 31-Mar-27   |   view only - entries are made in each business")
                  .size(),
              1u);
    ASSERT_EQ(g.rows.size(), 4u);
    const auto total = drawn("Total (all businesses)");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].font.weight, drawn("Sharma Retail")[0].font.weight);  // semibold like the names
    // A loss and a negative balance show their minus; the loss in the bad colour.
    const auto loss = drawn("- \u20b9 7,000.00");
    ASSERT_EQ(loss.size(), 1u);
    EXPECT_EQ(loss[0].color, mui::bad_colour());
    EXPECT_EQ(drawn("- \u20b9 250.00").size(), 4u);
    EXPECT_EQ(drawn("Group Reports").size(), 1u);
    for (const mui::GroupTile& t : mui::group_report_tiles) EXPECT_EQ(drawn(t.title).size(), 1u) << t.title;
}

TEST_F(MdashGroup, LoadsOncePerPeriodAndKeepsTheRowsWhenALoadFails) {
    mui::GroupHome& g = group_home();
    EXPECT_EQ(loads, 1);
    for (int i = 0; i < 10; ++i) {
        h.move(h.app().sidebar_w + 100 + i * 40, 200 + i * 30);
        h.repaint();
    }
    EXPECT_EQ(loads, 1);
    // A new period loads again, and a failure keeps the rows with the message.
    mui::group_hooks().business_figures = [this](const std::string&, Books&, int, int)
        -> std::vector<BusinessFigures> {
        ++loads;
        throw std::runtime_error("Cannot open Sharma Exports");
    };
    h.app().period_from = 20260501;
    h.repaint();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(h.status(), "Cannot open Sharma Exports");
    EXPECT_EQ(g.rows.size(), 4u);
    EXPECT_EQ(drawn("3 businesses   |   1-May-26 to 31-Mar-27   |   view only - entries are made in each business")
                  .size(),
              1u);
    h.repaint();
    EXPECT_EQ(loads, 2);  // no new attempt until the period changes or a refresh
    g.refresh();
    h.repaint();
    EXPECT_EQ(loads, 3);
}

TEST_F(MdashGroup, WithoutTheGroupJoinItSaysSo) {
    mui::group_hooks().business_figures = nullptr;
    mui::GroupHome& g = group_home();
    EXPECT_TRUE(g.rows.empty());
    EXPECT_EQ(h.status(), mui::kGroupFiguresMissing);
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(drawn("0 businesses   |   1-Apr-26 to 31-Mar-27   |   view only - entries are made in each business")
                  .size(),
              1u);
}

TEST_F(MdashGroup, ABusinessOpensForEntriesAfterTheQuestion) {
    group_home();
    ASSERT_TRUE(click_text("Sharma Retail"));
    EXPECT_EQ(h.top_title(), "Confirm");
    EXPECT_TRUE(h.drawn_text_contains("Open Sharma Retail (its own data, for entries)?"));
    h.type("n");
    h.repaint();
    EXPECT_EQ(h.top_title(), "Group Home");
    EXPECT_EQ(h.app().books.company.name, "Modern Test Traders");
    // The total row opens nothing.
    ASSERT_TRUE(click_text("Total (all businesses)"));
    EXPECT_EQ(h.top_title(), "Group Home");

    ASSERT_TRUE(click_text("Sharma Retail"));
    h.type("y");
    h.repaint();
    EXPECT_TRUE(h.app().company_open);
    EXPECT_EQ(h.app().books.company.name, "Sharma Retail");
    EXPECT_TRUE(h.app().group_name.empty());  // entered alone, for entries
}

TEST_F(MdashGroup, TilesOpenTheirReportsAndForms) {
    // The party chooser's join says it is missing; the group settings open
    // the Business Group form.
    group_home();
    ASSERT_TRUE(click_text("Party in all Businesses"));
    EXPECT_EQ(h.status(), "Party in all Businesses is not available in this build yet");
    group_home();
    ASSERT_TRUE(click_text("Business Group settings"));
    EXPECT_EQ(h.top_title(), "Business Group");
    // The report tiles open the Modern viewer on the App's period.
    struct Report {
        const char* tile;
        const char* key;
        const char* sub;
    };
    const Report reports[] = {
        {"Group Balance Sheet", "grpbs", ""},
        {"All Items", "grpitem", ""},
        {"Branch-wise (all businesses)", "grpdim", "Branch"},
        {"Tender-wise (all businesses)", "grpdim", "Tender"},
    };
    for (const Report& c : reports) {
        SCOPED_TRACE(c.tile);
        group_home();
        ASSERT_TRUE(click_text(c.tile));
        auto* viewer = dynamic_cast<mui::MReport*>(h.app().top_screen());
        ASSERT_NE(viewer, nullptr) << h.status();
        EXPECT_EQ(viewer->query.key, c.key);
        EXPECT_EQ(viewer->query.sub, c.sub);
        EXPECT_EQ(viewer->query.from, 20260401);
        EXPECT_EQ(viewer->query.to, 20270331);
    }
}

TEST_F(MdashGroup, TheWholePageScrollsUntilTheLastTilesShow) {
    for (int i = 0; i < 12; ++i) answer.insert(answer.begin(), business("Unit " + std::to_string(i), 100, 0, db_path));
    mui::GroupHome& g = group_home();
    ASSERT_GT(g.scroll_max, 60);
    const int y_before = drawn("Group: Sharma Group")[0].rect.y1;
    h.wheel(-120);
    h.repaint();
    EXPECT_EQ(g.scroll, 60);
    EXPECT_EQ(drawn("Group: Sharma Group")[0].rect.y1, y_before - 60);
    for (int i = 0; i < 40; ++i) h.wheel(-120);
    h.repaint();
    EXPECT_EQ(g.scroll, g.scroll_max);
    // The last line of tiles is in view.
    const auto last = drawn("Business Group settings");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_LE(last[0].rect.y2, h.app().content_h + 52);
}

}  // namespace
}  // namespace mdash_test
