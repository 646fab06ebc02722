// The Reports section: every card of the catalogue for a bare company, the
// card lines of a group, the period line, the hover border, the party
// chooser, the GSTR-2B import's right and the joins that wait for business
// groups.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/theme.h"
#include "platform/keys.h"
#include "tests/ui/modern/mcash_fixture.h"
#include "ui/classic/menu.h"
#include "ui/modern/mreport.h"
#include "ui/modern/report_list.h"

namespace mcash_test {
namespace {

using ReportsScreen = McashApp;

// Every card caption and hint shows for a company without branches,
// tenders, payroll or a business group, scrolling down to the closing hint.
// A hint too long for its card shows as lines drawn one after the other.
TEST_F(ReportsScreen, EveryCardShowsForABareCompany) {
    mui::Reports& s = show<mui::Reports>("reports");
    std::set<std::string> seen;
    for (int turn = 0; turn < 40; ++turn) {
        const std::vector<std::string> texts = h.drawn_texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::string joined = texts[i];
            seen.insert(joined);
            for (std::size_t j = i + 1; j < texts.size() && j < i + 3; ++j) seen.insert(joined += " " + texts[j]);
        }
        if (s.scroll >= s.scroll_max) break;
        h.wheel(-120);
        h.repaint();
    }
    int cards = 0;
    for (const mui::ReportGroup& g : mui::report_catalogue()) {
        SCOPED_TRACE(g.caption);
        EXPECT_TRUE(seen.count(g.caption));
        for (const mui::ReportCard& c : g.cards) {
            SCOPED_TRACE(c.caption);
            EXPECT_TRUE(seen.count(c.caption));
            EXPECT_TRUE(seen.count(c.hint));
            ++cards;
        }
    }
    EXPECT_EQ(cards, 33);
    EXPECT_EQ(mui::report_catalogue().size(), 9u);
    EXPECT_TRUE(seen.count("Click a line to open it. Print and Export are on top of each report; Esc comes back."));
    EXPECT_TRUE(seen.count("Reports for 1-Apr-26 to 31-Mar-27"));
}

// Four cards to a line: a group of four takes one line, the six cards of
// "Business Group" two, the second with two cards.
TEST_F(ReportsScreen, CardsGoFourToALine) {
    show<mui::Reports>("reports");
    h.wheel(-120);
    h.wheel(-120);
    h.wheel(-120);
    h.wheel(-120);
    h.wheel(-120);
    h.wheel(-120);
    h.repaint();
    const auto first = drawn("Group Balance Sheet");
    const auto fourth = drawn("All Parties (all businesses)");
    const auto fifth = drawn("All Items (all businesses)");
    const auto sixth = drawn("Who Bought What");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(fourth.size(), 1u);
    ASSERT_EQ(fifth.size(), 1u);
    ASSERT_EQ(sixth.size(), 1u);
    EXPECT_EQ(fourth[0].rect.y1, first[0].rect.y1);
    EXPECT_EQ(fifth[0].rect.x1, first[0].rect.x1);
    EXPECT_EQ(fifth[0].rect.y1 - first[0].rect.y1, 84);
    EXPECT_EQ(sixth[0].rect.y1, fifth[0].rect.y1);
    // The next group follows the second line.
    const auto next = drawn("Business Status");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].rect.y1 - first[0].rect.y1, 2 * 84 + 14 - 10);
}

// The pointer over a card draws the hover border; moving off drops it.
TEST_F(ReportsScreen, TheHoveredCardGetsItsBorder) {
    show<mui::Reports>("reports");
    const auto card = drawn("Day Book");
    ASSERT_EQ(card.size(), 1u);
    const auto bordered = [&] {
        int n = 0;
        for (const auto& t : h.platform().frame().trace())
            if (t.kind == plat::TraceItem::RoundRect && t.rect.x1 == card[0].rect.x1 - 16 &&
                t.rect.y1 == card[0].rect.y1 - 10)
                ++n;
        return n;
    };
    const int plain = bordered();
    h.move(card[0].rect.x1 + 4, card[0].rect.y1 + 4);
    h.repaint();
    EXPECT_EQ(bordered(), plain + 1);
    h.move(card[0].rect.x1 + 4, card[0].rect.y1 - 40);
    h.repaint();
    EXPECT_EQ(bordered(), plain);
}

// "Party Statement": nothing to choose without parties; with parties the
// chooser lists them by name, and a pick closes it and opens the report.
TEST_F(ReportsScreen, PartyStatementChoosesAParty) {
    show<mui::Reports>("reports");
    const std::size_t depth = h.depth();
    ASSERT_TRUE(click_text("Party Statement"));
    EXPECT_EQ(h.status(), "No parties yet");
    EXPECT_EQ(h.depth(), depth);

    make_party("Zeta Stores");
    make_party("Alpha Agencies");
    make_ledger("Shop Rent", "Indirect Expenses");
    ASSERT_TRUE(click_text("Party Statement"));
    auto* chooser = h.top<MenuScreen>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title_text, "Party Statement - choose the party");
    std::vector<std::string> labels;
    for (const MenuItem& m : chooser->all_items) labels.push_back(m.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Alpha Agencies", "Zeta Stores"}));
    h.press(plat::VK_RETURN);
    h.pump();
    EXPECT_FALSE(h.find<MenuScreen>());
}

// "Import GSTR-2B" is refused before a file is asked for when the role may
// not import data; otherwise the file chooser opens.
TEST_F(ReportsScreen, ImportGstr2bNeedsTheImportRight) {
    struct Case {
        const char* name;
        std::set<std::string> rights;
        bool opens;
    };
    const Case cases[] = {
        {"without import_data", {"view_reports"}, false},
        {"with import_data", {"view_reports", "import_data"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_in_with(c.rights);
        show<mui::Reports>("reports");
        const std::size_t depth = h.depth();
        for (int i = 0; i < 3; ++i) h.wheel(-120);
        ASSERT_TRUE(click_text("Import GSTR-2B"));
        if (c.opens) {
            EXPECT_EQ(h.depth(), depth + 1);
            EXPECT_NE(h.top_title().find("GSTR-2B"), std::string::npos) << h.top_title();
        } else {
            EXPECT_EQ(h.depth(), depth);
            EXPECT_TRUE(h.status_error());
            EXPECT_NE(h.status().find("cannot import data"), std::string::npos) << h.status();
        }
    }
}

// "Party in all Businesses" goes to the business groups' chooser of the
// company's parties, which says so when there are none.
TEST_F(ReportsScreen, PartyInAllBusinessesWaitsForBusinessGroups) {
    show<mui::Reports>("reports");
    for (int i = 0; i < 6; ++i) h.wheel(-120);
    ASSERT_TRUE(click_text("Party in all Businesses"));
    EXPECT_EQ(h.status(), "No parties yet");
}

// Painting the list reads nothing from the books.
TEST_F(ReportsScreen, FramesRunNoStatements) {
    show<mui::Reports>("reports");
    modern_test::StatementCount count(books().db.handle());
    for (int i = 0; i < 20; ++i) {
        h.move(h.app().sidebar_w + 50 + i * 45, 120 + i * 30);
        h.wheel(i % 2 ? 120 : -120);
        h.repaint();
    }
    EXPECT_EQ(count.count(), 0);
}

}  // namespace
}  // namespace mcash_test

namespace mcash_test {
namespace {

// A card opens its report in the Modern viewer for the App's period, with
// the card's key and sub-key; reports whose part of the program is missing
// open the same way (their table says so).
TEST_F(ReportsScreen, ACardOpensItsReportForTheAppsPeriod) {
    h.app().period_from = 20260501;
    h.app().period_to = 20260531;
    struct Case {
        const char* caption;
        const char* key;
        const char* sub;
        int wheel_turns;  // to bring the card into view
    };
    const Case cases[] = {
        {"Sale Report", "register", "Sales", 0},
        {"Purchase Report", "register", "Purchase", 0},
        {"Trial Balance", "tb", "", 8},
        {"Branch-wise Summary", "dimsum", "Branch", 6},
        {"Tender-wise Summary", "dimsum", "Tender", 6},
        {"Salary Register", "salreg", "", 5},
        {"Group Balance Sheet", "grpbs", "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        show<mui::Reports>("reports");
        for (int i = 0; i < c.wheel_turns; ++i) h.wheel(-120);
        ASSERT_TRUE(click_text(c.caption));
        auto* viewer = h.top<mui::MReport>();
        ASSERT_TRUE(viewer) << h.status();
        EXPECT_EQ(viewer->query.key, c.key);
        EXPECT_EQ(viewer->query.sub, c.sub);
        EXPECT_EQ(viewer->query.id, 0);
        EXPECT_EQ(viewer->query.from, 20260501);
        EXPECT_EQ(viewer->query.to, 20260531);
    }
}

TEST_F(ReportsScreen, APickedPartyOpensItsLedger) {
    const std::int64_t asha = make_party("Asha Traders");
    show<mui::Reports>("reports");
    ASSERT_TRUE(click_text("Party Statement"));
    ASSERT_TRUE(h.top<MenuScreen>());
    h.press(plat::VK_RETURN);
    h.pump();
    auto* viewer = h.top<mui::MReport>();
    ASSERT_TRUE(viewer) << h.status();
    EXPECT_FALSE(h.find<MenuScreen>());
    EXPECT_EQ(viewer->query.key, "ledger");
    EXPECT_EQ(viewer->query.id, asha);
    EXPECT_EQ(viewer->query.from, h.app().period_from);
    EXPECT_EQ(viewer->query.to, h.app().period_to);
}

// A role without view_reports opens no report from a card (the section
// itself asks for the right too; here the list is put up directly).
TEST_F(ReportsScreen, CardsNeedTheReportRight) {
    log_in_with({"sales"});
    h.app().push(mui::make_reports(h.app()));
    h.repaint();
    const std::size_t depth = h.depth();
    ASSERT_TRUE(click_text("Day Book"));
    EXPECT_EQ(h.depth(), depth);
    EXPECT_FALSE(h.top<mui::MReport>());
    EXPECT_TRUE(h.status_error());
}

}  // namespace
}  // namespace mcash_test

namespace mcash_test {
namespace {

// The link opens the App's period form; a period set there shows at once and
// is the one the next card opens with.
TEST_F(ReportsScreen, TheLinkChangesThePeriod) {
    show<mui::Reports>("reports");
    const std::size_t depth = h.depth();
    ASSERT_TRUE(click_text("Change period (Alt+F2)"));
    EXPECT_EQ(h.depth(), depth + 1) << h.top_title();
    h.press(plat::VK_ESCAPE);
    h.pump();
    h.app().period_from = 20260601;
    h.app().period_to = 20260630;
    h.repaint();
    EXPECT_EQ(count_drawn("Reports for 1-Jun-26 to 30-Jun-26"), 1);
    ASSERT_TRUE(click_text("Day Book"));
    auto* viewer = h.top<mui::MReport>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->query.from, 20260601);
    EXPECT_EQ(viewer->query.to, 20260630);
}

}  // namespace
}  // namespace mcash_test
