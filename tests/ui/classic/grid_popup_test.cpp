// GridPopup: lines, the empty last line, amounts, skipped cells, its ways out
// and its drawing.
#include <stdexcept>

#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

std::vector<GridCol> bill_cols() {
    GridCol name{"name", "Bill", classic::kText, 160, 'l'};
    GridCol amt{"amt", "Amount", classic::kAmount, 120, 'r'};
    GridCol side{"side", "Dr/Cr", classic::kList, 60, 'l'};
    // The argument is the row the list is asked for. These two choices are the same on each line,
    // so it is ignored here; a later test records it.
    side.list = [](int) { return opts({"Dr", "Cr"}); };
    return {name, amt, side};
}

class GridTest : public ToolkitTest {
protected:
    Rows accepted;
    int accepts = 0;

    GridPopup& bills(Rows rows = {}) {
        GridPopup& g = open_grid(bill_cols(), std::move(rows));
        g.on_accept = [this](GridPopup& grid) {
            ++accepts;
            // A copy, because the grid leaves the stack after accepting and the tests compare the
            // rows afterwards.
            accepted = grid.rows;
        };
        return g;
    }
    std::vector<std::string> keys_of(GridPopup& g) {
        std::vector<std::string> out;
        for (const Cell& c : g.cells) out.push_back(c.key);
        return out;
    }
};

TEST_F(GridTest, NewGridOffersOnlyTheFirstColumnOfAnEmptyLine) {
    GridPopup& g = bills();
    EXPECT_EQ(g.rows.size(), 1u);
    // Keys are the row, a colon and the column. Storing a name opens the other columns of that
    // line and adds a new empty line, which again has its first column alone.
    EXPECT_EQ(keys_of(g), (std::vector<std::string>{"0:name"}));
    EXPECT_EQ(g.cur_key, "0:name");
    h.script("B-1{ENTER}");
    EXPECT_EQ(keys_of(g), (std::vector<std::string>{"0:name", "0:amt", "0:side", "1:name"}));
    EXPECT_EQ(g.cur_key, "0:amt");
    // The second column starts at 236: the left edge at 60, the first column's 160 and a gap of
    // 16. Lines are 22 px apart, so the second one stands at 98.
    EXPECT_EQ(g.cells[1].x, 60 + 160 + 16);
    EXPECT_EQ(g.cells[3].y, 76 + 22);
}

struct GridEntryCase {
    const char* name;
    Rows start;
    const char* keys;
    Rows result;  // rows handed to on_accept
};

TEST_F(GridTest, EntryAndAccepting) {
    // Painting reads every cell, so the columns of a line that has cells are
    // all present in its map (empty when nothing was typed).
    const GridEntryCase cases[] = {
        {"two lines, then Enter on the empty line",
         {},
         "B-1{ENTER}1500{ENTER}{ENTER}B-2{ENTER}250.5{ENTER}c{ENTER}{ENTER}",
         {{{"name", "B-1"}, {"amt", "1,500.00"}, {"side", "Dr"}},
          {{"name", "B-2"}, {"amt", "250.50"}, {"side", "Cr"}}}},
        {"zero amount stored empty", {}, "B-1{ENTER}0{ENTER}{ENTER}{ENTER}",
         {{{"name", "B-1"}, {"amt", ""}, {"side", "Dr"}}}},
        {"grouped and negative amounts", {}, "X{ENTER}(-)1,00,000{ENTER}^a",
         {{{"name", "X"}, {"amt", "(-)1,00,000.00"}, {"side", ""}}}},
        {"arithmetic in an amount", {}, "X{ENTER}10*12.5{ENTER}^a",
         {{{"name", "X"}, {"amt", "125.00"}, {"side", ""}}}},
        {"blanking a middle line drops it",
         {{{"name", "A"}, {"amt", "1.00"}}, {{"name", "B"}, {"amt", "2.00"}}, {{"name", "C"}, {"amt", "3.00"}}},
         "{ENTER}{ENTER}{ENTER}{DEL}{ENTER}",
         {{{"name", "A"}, {"amt", "1.00"}, {"side", "Dr"}}, {{"name", "C"}, {"amt", "3.00"}, {"side", ""}}}},
        {"ctrl+a keeps the lines", {{{"name", "A"}, {"amt", "1.00"}}}, "^a",
         {{{"name", "A"}, {"amt", "1.00"}, {"side", ""}}}},
        {"esc accepts like ctrl+a", {{{"name", "A"}, {"amt", "1.00"}}}, "{ESC}",
         {{{"name", "A"}, {"amt", "1.00"}, {"side", ""}}}},
        {"esc after a typed change first undoes it", {{{"name", "A"}}}, "Z{ESC}{ESC}",
         {{{"name", "A"}, {"amt", ""}, {"side", ""}}}},
        {"moving past the last cell accepts", {{{"name", "A"}, {"amt", "1.00"}, {"side", "Dr"}}},
         "{ENTER}{ENTER}{ENTER}{ENTER}", {{{"name", "A"}, {"amt", "1.00"}, {"side", "Dr"}}}},
    };
    for (const GridEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        accepts = 0;
        // The fixture is shared by the whole loop, so the count and rows of the case before have
        // to go first.
        accepted.clear();
        GridPopup& g = bills(c.start);
        h.script(c.keys);
        EXPECT_EQ(accepts, 1);
        // Enter on an untouched side cell stores the first choice, Dr, while a side that was not
        // visited stays empty. In the blanked line case three Enters pass A's cells and give it
        // Dr; emptying B's name then ends the entry at once, so B is dropped and C keeps an empty
        // side.
        EXPECT_EQ(accepted, c.result);
        EXPECT_FALSE(on_stack(g));
        EXPECT_EQ(question(), nullptr);  // a plain grid never asks
    }
}

TEST_F(GridTest, DiscardingGridLeavesWithoutAccepting) {
    GridPopup& g = bills({{{"name", "A"}}});
    g.esc = GridPopup::EscAction::Discard;
    h.script("{ESC}");  // nothing changed: leaves at once
    EXPECT_FALSE(on_stack(g));
    EXPECT_EQ(accepts, 0);

    GridPopup& g2 = bills({{{"name", "A"}}});
    g2.esc = GridPopup::EscAction::Discard;
    // Enter stores the B, so nothing typed is left for Esc to undo and the first Esc already asks.
    // The unchanged grid above closed without a question.
    h.script("B{ENTER}{ESC}");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Quit without saving?");
    h.type("n");
    EXPECT_TRUE(on_top(g2));
    h.script("{ESC}y");
    EXPECT_FALSE(on_stack(g2));
    EXPECT_EQ(accepts, 0);
    // Ctrl+A still accepts a discarding grid.
    GridPopup& g3 = bills({{{"name", "A"}}});
    g3.esc = GridPopup::EscAction::Discard;
    h.ctrl('A');
    EXPECT_EQ(accepts, 1);
}

TEST_F(GridTest, FailedAcceptKeepsTheGridOpenWithoutEmptyLines) {
    GridPopup& g = open_grid(bill_cols(), {{{"name", "A"}}, {{"name", ""}}, {{"name", "C"}}});
    g.on_accept = [](GridPopup&) { throw std::runtime_error("Allocations must total 500.00"); };
    h.ctrl('A');
    EXPECT_TRUE(on_top(g));
    EXPECT_EQ(g.error, "Allocations must total 500.00");
    EXPECT_TRUE(h.drawn_text_contains("Allocations must total 500.00"));
    ASSERT_EQ(g.rows.size(), 3u);  // A, C and the new empty line
    // The grid started with three lines too, so the count alone would not show that the empty one
    // was dropped. Finding C in second place does.
    EXPECT_EQ(g.rows[1]["name"], "C");
}

TEST_F(GridTest, AcceptActionThatClosesTheGridItselfOrOpensAScreen) {
    GridPopup& g = bills({{{"name", "A"}}});
    // The action has already removed the grid, so accepting must not close a second screen. The
    // pointer to the screen below, taken before the key, shows that it is still on top afterwards.
    g.on_accept = [this](GridPopup& grid) { grid.app->pop(); };
    Screen* under = h.app().screens[h.app().screens.size() - 2].get();
    h.ctrl('A');
    EXPECT_FALSE(on_stack(g));
    EXPECT_EQ(h.app().top_screen(), under);  // the screen under the grid stays

    GridPopup& g2 = bills({{{"name", "A"}}});
    // Here the question lies above the grid when the action returns. Accepting has to take out the
    // grid itself and not whatever is on top.
    g2.on_accept = [this](GridPopup&) { h.app().confirm("Print now?", nullptr); };
    h.ctrl('A');
    EXPECT_FALSE(on_stack(g2));
    ASSERT_NE(question(), nullptr);  // what the action opened stays open
    EXPECT_EQ(question()->question, "Print now?");
}

TEST_F(GridTest, ChangeCallbackAndSkippedCells) {
    GridPopup& g = bills();
    std::vector<std::pair<int, std::string>> changes;
    // Reads the row as it is now, so the name just typed decides at once whether the line has a
    // side cell.
    g.skip = [&g](int row, const std::string& key) { return key == "side" && g.rows[row]["name"] == "Opening"; };
    g.on_change = [&](GridPopup& grid, int row, const std::string& key) {
        changes.emplace_back(row, key);
        if (key == "name") grid.rows[row]["amt"] = "100.00";
    };
    h.script("Opening{ENTER}");
    EXPECT_EQ(g.rows[0]["amt"], "100.00");  // shown at once
    EXPECT_EQ(keys_of(g), (std::vector<std::string>{"0:name", "0:amt", "1:name"}));
    h.script("{ENTER}");  // past the amount: the skipped column is jumped over
    EXPECT_EQ(g.cur_key, "1:name");
    // The amount is listed once, for the Enter that passed it. Writing it from inside the callback
    // is not reported as a change of its own.
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::string>>{{0, "name"}, {0, "amt"}}));
}

TEST_F(GridTest, ExtraKeysRunWithoutCommitting) {
    GridPopup& g = bills();
    int runs = 0;
    FormKey fk;
    fk.key = "Alt+N";
    fk.caption = "New bill";
    fk.vk = 'N';
    fk.alt = true;
    fk.action = [&] { ++runs; };
    g.keys.push_back(fk);
    // The grid leaves the typed text alone, unlike a form, which commits before an extra key. The
    // action runs while abc is still in the field and the row's name is still empty.
    h.script("abc%n");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(g.rows[0]["name"], "");
    EXPECT_EQ(to_utf8(g.edit), "abc");
    ASSERT_EQ(g.side_keys().size(), 1u);
    ASSERT_EQ(g.bottom_keys().size(), 2u);
    EXPECT_EQ(g.bottom_keys()[0].caption, "Next");
    EXPECT_EQ(g.bottom_keys()[1].key, "Ctrl+A");
}

TEST_F(GridTest, PanelGrowsWithEveryLine) {
    GridPopup& g = bills();
    g.footer = [] { return std::string("Total: 0.00"); };
    h.repaint();
    auto footer_y = [&]() -> int {
        for (const auto& t : h.drawn_text_items())
            if (t.text == "Total: 0.00") return t.rect.y1;
        return -1;
    };
    const int y1 = footer_y();
    // A footer that was not drawn gives -1, which would make the comparison below meaningless, so
    // the test stops here in that case.
    ASSERT_GE(y1, 0);
    h.script("A{ENTER}");
    // Storing the name adds the next empty line, and the footer moves down by the height of that
    // one line.
    EXPECT_EQ(footer_y(), y1 + 22);
    EXPECT_TRUE(h.drawn_text_contains("Test Grid"));
    EXPECT_TRUE(h.drawn_text_contains("Amount"));
}

TEST_F(GridTest, ListColumnShowsItsPaneAndRowArgument) {
    std::vector<int> asked;
    std::vector<GridCol> cols = bill_cols();
    cols[2].list = [&asked](int row) {
        asked.push_back(row);
        return opts({"Dr", "Cr"});
    };
    cols[2].list_title = "Side";
    GridPopup& g = open_grid(cols, {{{"name", "A"}}, {{"name", "B"}}});
    // Five moves: amount and side of the first line, then name, amount and side of the second.
    h.script("{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}");  // on to row 1's side
    EXPECT_EQ(g.cur_key, "1:side");
    EXPECT_TRUE(h.drawn_text_contains("Side"));
    ASSERT_FALSE(asked.empty());
    // The list may be asked for several times on the way, so just the latest call is checked. It
    // has to carry the row of the focused cell.
    EXPECT_EQ(asked.back(), 1);
}

}  // namespace
}  // namespace toolkit_test
