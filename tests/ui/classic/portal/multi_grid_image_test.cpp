// The multiple masters grid drawn as a full page: a reference picture of an
// item grid being typed (numbered rows, edit highlight, list pane, summary),
// and rows kept inside the band between the headings and the summary.
//
// On a mismatch the drawn image is written to the build folder as
// multi_grid_items.actual.png; after an intended change of the drawing, run
// with KP_UPDATE_FIXTURES=1, look at the new reference and commit it.
#include <algorithm>
#include <cctype>

#include "app/painter.h"
#include "tests/ui/classic/masters2/masters2_fixture.h"
#include "tests/ui/classic/png_image.h"
#include "ui/classic/masters/multi_grid.h"

namespace masters2_test {
namespace {

using classic::masters::MultiMaster;

class MultiGridPage : public Masters2Test {
protected:
    bool drawn(const std::string& text) {
        const auto texts = h.drawn_texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The grid's page as drawn into a 1280 x 800 canvas.
    void looks_like(MultiMaster* g, const std::string& golden) {
        const int W = 1280, H = 800;
        App& a = h.app();
        a.view_width = W;
        a.view_height = H;
        plat::Canvas canvas(W, H);
        {
            Painter p(canvas, 1.0);
            g->paint(p, plat::Rect{0, 0, W, H});
        }
        EXPECT_TRUE(toolkit_test::matches_golden(canvas, golden));
    }
};

// Rows being typed: serial numbers, the edit highlight of a list cell and its pane.
TEST_F(MultiGridPage, ItemGridAt1280x800) {
    MultiMaster* g = open_grid("item", false);
    h.script("Red Oxide 1L{ENTER}Primary{ENTER}Nos{ENTER}3208{ENTER}18{ENTER}10{ENTER}45.5{ENTER}"
             "Red Oxide 4L{ENTER}{ENTER}");
    ASSERT_EQ(g->error, "");
    ASSERT_EQ(g->cur_key, "1:unit");
    h.type("N");
    looks_like(g, "multi_grid_items");
}

// A refused line: right-aligned amounts and the message strip over the summary.
TEST_F(MultiGridPage, RefusalAt1280x800) {
    MultiMaster* g = open_grid("ledger", false);
    h.script("Ravi Traders{ENTER}Sundry Debtors{ENTER}5000{ENTER}{ENTER}Cash{ENTER}^a");
    ASSERT_EQ(h.top<MultiMaster>(), g);
    ASSERT_NE(g->error, "");
    looks_like(g, "multi_grid_refusal");
}

TEST_F(MultiGridPage, RowsStayInsideTheBand) {
    const std::int64_t debtors = books().group_by_name("Sundry Debtors")->id;
    for (int i = 1; i <= 60; ++i) {
        Ledger l;
        l.name = "Party " + std::to_string(i);
        l.grp = debtors;
        books().save_ledger(l);
    }
    MultiMaster* g = open_grid("ledger", true);
    const int n = static_cast<int>(g->rows.size());  // the stored ledgers and the empty line
    ASSERT_GT(n, 60);
    EXPECT_TRUE(drawn("S.No"));
    EXPECT_TRUE(drawn("Name of Ledger"));
    EXPECT_TRUE(drawn("1."));
    EXPECT_FALSE(drawn(std::to_string(n) + "."));
    EXPECT_TRUE(drawn("0 line(s) changed  -  Ctrl+A saves them all"));

    // The cursor on the last line scrolls the page: the first rows leave the
    // band instead of running over the headings.
    g->focus(std::to_string(n - 1) + ":name");
    h.repaint();
    EXPECT_TRUE(drawn(std::to_string(n) + "."));
    EXPECT_FALSE(drawn("1."));
    int serials = 0;
    for (const std::string& t : h.drawn_texts())
        if (t.size() >= 2 && t.back() == '.' && std::all_of(t.begin(), t.end() - 1, ::isdigit)) ++serials;
    EXPECT_LE(serials, (g->area.height() - 96) / 22 + 2);
}

}  // namespace
}  // namespace masters2_test
