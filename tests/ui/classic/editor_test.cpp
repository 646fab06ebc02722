// The Editor base itself: focus movement, scrolling, groups, actions after a
// commit, and the drawing of cells, list pane and message line.
#include <algorithm>

#include "app/painter.h"
#include "app/theme.h"
#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

// An Editor whose cells are plain records kept by the test.
struct Sheet : Editor {
    std::vector<Cell> defs;
    std::map<std::string, std::string> values;
    int accepts = 0;
    // Works on a copy of each record, so the callbacks filled in here don't leak back into defs,
    // and a test can edit defs and call rebuild. A text or store that a test sets itself is kept.
    void layout(std::vector<Cell>& out) override {
        for (Cell c : defs) {
            const std::string k = c.key;
            // The key is copied into the lambda because c is gone once the loop moves on. Reading
            // through values[] adds an empty string for an unknown key, so a cell that was not
            // stored yet shows blank.
            if (!c.text) c.text = [this, k] { return values[k]; };
            if (!c.store && c.kind != classic::kReadOnly) c.store = [this, k](const std::string& v) { values[k] = v; };
            out.push_back(c);
        }
    }
    void accept() override { ++accepts; }
    std::string title() override { return "Sheet"; }
};

Cell cell(const std::string& key, int y, int kind = classic::kText) {
    Cell c;
    c.key = key;
    c.kind = kind;
    c.x = 200;
    c.y = y;
    return c;
}

class EditorTest : public ToolkitTest {
protected:
    // The app takes ownership on push, which leaves s empty, so the reference is taken first. It
    // stays good after the move because only the pointer changes hands, not the Sheet.
    Sheet& open_sheet(std::vector<Cell> defs) {
        auto s = std::make_unique<Sheet>();
        s->defs = std::move(defs);
        Sheet& ref = *s;
        h.app().push(std::move(s));
        h.repaint();
        return ref;
    }
};

TEST_F(EditorTest, FocusMovementAtBothEnds) {
    Cell off = cell("off", 40);
    off.editable = false;
    // Of the four cells just a and b can take the focus: off is not editable and ro is read-only.
    // Both stand between them, so one Tab has to pass over two cells in a row.
    Sheet& s = open_sheet({cell("a", 20), off, cell("ro", 60, classic::kReadOnly), cell("b", 80)});
    EXPECT_EQ(s.cur_key, "a");
    h.script("{UP}");  // before the first field: nothing happens
    EXPECT_EQ(s.cur_key, "a");
    h.script("{TAB}");  // skips the cells that cannot take the focus
    EXPECT_EQ(s.cur_key, "b");
    h.script("{UP}");
    EXPECT_EQ(s.cur_key, "a");
    h.script("{TAB}{TAB}");  // past the last one: accept
    EXPECT_EQ(s.accepts, 1);
}

TEST_F(EditorTest, LayoutThatDropsTheCurrentCell) {
    Sheet& s = open_sheet({cell("a", 20), cell("b", 40), cell("c", 60)});
    h.script("{TAB}");
    ASSERT_EQ(s.cur_key, "b");
    // The focus is on b, at index 1. Once its cell is gone, current() has to give null and not the
    // neighbour that slid into its place.
    s.defs.erase(s.defs.begin() + 1);  // b becomes invisible
    s.rebuild();
    EXPECT_EQ(s.current(), nullptr);
    h.script("x");  // the next key focuses the first field and is typed there
    EXPECT_EQ(s.cur_key, "a");
    EXPECT_EQ(to_utf8(s.edit), "x");
}

TEST_F(EditorTest, ScrollsTheFocusedCellIntoView) {
    Sheet& s = open_sheet({cell("top", 30), cell("far", 1000)});
    s.area = {0, 0, 800, 500};
    s.focus("far");
    // The scroll is the cell's y less the visible height plus 88 px: 1000 - 500 + 88 = 588. With
    // the footer band set further down, 100 px less is visible and the same cell needs 688.
    EXPECT_EQ(s.scroll, 1000 - 500 + 88);
    s.focus("top");
    EXPECT_EQ(s.scroll, 0);
    // A footer band shortens the visible height.
    s.footer_height = 100;
    s.focus("far");
    EXPECT_EQ(s.scroll, 1000 - 400 + 88);
}

TEST_F(EditorTest, EmptyCommitInAGroupLeavesTheGroup) {
    std::vector<Cell> defs;
    for (int row = 0; row < 2; ++row) {
        Cell item = cell("item" + std::to_string(row), 20 + 22 * row);
        item.group = "lines";
        // Set on the item cells and not on the quantities. That is the difference the keys below
        // rely on: an empty qty0 simply moves on to item1, while an empty item1 ends the lines and
        // jumps over qty1 to the narration.
        item.end_list = true;
        Cell qty = cell("qty" + std::to_string(row), 20 + 22 * row, classic::kNumber);
        qty.group = "lines";
        defs.push_back(item);
        defs.push_back(qty);
    }
    defs.push_back(cell("narration", 100));
    Sheet& s = open_sheet(defs);
    h.script("Pen{ENTER}");
    EXPECT_EQ(s.cur_key, "qty0");
    h.script("{ENTER}{ENTER}");  // qty0 empty: on to item1, which is empty too: leaves the lines
    EXPECT_EQ(s.cur_key, "narration");
    EXPECT_EQ(s.accepts, 0);
    // With no cell after the group, the empty commit accepts.
    s.defs.pop_back();
    s.rebuild();
    // The focused narration is gone, so the first Tab lands on item0 and acts there, moving to
    // qty0. The second reaches item1, and Enter on that empty cell finds nothing after the group.
    h.script("{TAB}{TAB}{ENTER}");  // from the first field on to the empty item1
    EXPECT_EQ(s.accepts, 1);
}

TEST_F(EditorTest, ActionThatOpensAScreenDefersTheMove) {
    Cell a = cell("a", 20);
    // Declared before the sheet exists because the action is copied into the cell first. The
    // lambda holds the pointer by reference and so sees the address assigned after open_sheet;
    // capturing it by value would keep the null.
    Sheet* sheet = nullptr;
    a.then = [this, &sheet] {
        auto sub = std::make_unique<FormEditor>();
        sub->title_text = "Details";
        sub->fields = {FormField("d", "Detail")};
        h.app().push(std::move(sub));
        EXPECT_EQ(sheet->values["a"], "x");  // stored before the action runs
    };
    Sheet& s = open_sheet({a, cell("b", 40)});
    sheet = &s;
    h.script("x{ENTER}");
    EXPECT_EQ(h.top_title(), "Details");
    EXPECT_EQ(s.cur_key, "a");
    // While the sub-form is on top the move is only noted: the key stays a and this flag is set.
    // Closing the sub-form carries the move out and clears the flag.
    EXPECT_TRUE(s.advance_pending);
    h.script("{ESC}");  // closing the sub-form moves on
    EXPECT_EQ(h.app().top_screen(), &s);
    EXPECT_EQ(s.cur_key, "b");
    EXPECT_FALSE(s.advance_pending);
}

TEST_F(EditorTest, CommitWithoutAdvanceShowsTheStoredForm) {
    // The entry 1/4 has no year, so the result must not depend on the machine's clock. With this
    // date it is read day first and becomes 1-Apr-26.
    h.app().today = 20260115;
    Sheet& s = open_sheet({cell("d", 20, classic::kDate), cell("e", 40)});
    h.script("1/4");
    EXPECT_TRUE(s.commit(false));
    EXPECT_EQ(s.cur_key, "d");
    EXPECT_EQ(to_utf8(s.edit), "1-Apr-26");
    // The stored form replaces what was typed and counts as untouched again, as if the cell had
    // just been focused.
    EXPECT_TRUE(s.fresh);
}

TEST_F(EditorTest, ConfigChangeRefocusesTheSameCell) {
    Sheet& s = open_sheet({cell("a", 20), cell("b", 40)});
    s.values["b"] = "old";
    // Typed into b but not committed, so values still holds old. The config change drops this text
    // and reads the cell again, which is why reloaded shows and not new.
    h.script("{TAB}new");
    s.values["b"] = "reloaded";
    s.config_changed();
    EXPECT_EQ(s.cur_key, "b");
    EXPECT_EQ(to_utf8(s.edit), "reloaded");
    // With b gone there is no same cell to return to, and the focus falls back to the first field.
    s.defs.pop_back();
    s.config_changed();
    EXPECT_EQ(s.cur_key, "a");
}

// ---- drawing ---------------------------------------------------------------------

class PaintTest : public EditorTest {
protected:
    plat::Canvas canvas{1280, 700};

    std::vector<plat::TraceItem> paint(Editor& e, plat::Rect r = {0, 0, 1100, 600}) {
        // The trace is cleared before painting, so the counts in these tests cover this one paint
        // and not earlier ones. The caller gets its own copy, which later paints leave alone.
        canvas.set_trace(true);
        canvas.clear_trace();
        Painter p(canvas, 1.0);
        e.paint(p, r);
        return canvas.trace();
    }
    // The result points into t. Where a test passes paint(s) directly, that vector lives until the
    // end of the full expression, which is enough for a comparison with null but not for keeping
    // the pointer.
    static const plat::TraceItem* text(const std::vector<plat::TraceItem>& t, const std::string& s) {
        for (const auto& i : t)
            if (i.kind == plat::TraceItem::Text && i.text == s) return &i;
        return nullptr;
    }
    static int fills(const std::vector<plat::TraceItem>& t, plat::Color c) {
        return static_cast<int>(std::count_if(t.begin(), t.end(), [c](const plat::TraceItem& i) {
            return i.kind == plat::TraceItem::Fill && i.color == c;
        }));
    }
};

TEST_F(PaintTest, FreshValueIsMarkedAndTypingShowsTheCaret) {
    Sheet& s = open_sheet({cell("a", 20), cell("b", 40)});
    s.values["a"] = "Cash";
    s.focus("a");
    auto t = paint(s);
    EXPECT_EQ(fills(t, theme_text_mark), 1);
    EXPECT_EQ(fills(t, theme_text), 0);  // no caret
    h.script("Ba");
    t = paint(s);
    EXPECT_EQ(fills(t, theme_text_mark), 0);
    EXPECT_EQ(fills(t, theme_text), 1);
    EXPECT_NE(text(t, "Ba"), nullptr);
}

TEST_F(PaintTest, LongTextKeepsItsEndInView) {
    Cell a = cell("a", 20);
    a.width = 80;
    Sheet& s = open_sheet({a, cell("b", 40)});
    h.type("Shree Ganesh Traders Private Limited");
    auto t = paint(s);
    const plat::TraceItem* shown = nullptr;
    for (const auto& i : t)
        if (i.kind == plat::TraceItem::Text && i.text.rfind("\xE2\x80\xA6", 0) == 0) shown = &i;
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->text.find("Limited"), std::string::npos);
    // Sizes are in bytes and the ellipsis takes three. The full text has 36, so at most 32 bytes
    // of it may be left behind the ellipsis.
    EXPECT_LT(shown->text.size(), std::string("Shree Ganesh Traders Private Limited").size());
}

TEST_F(PaintTest, MaskedCellShowsBulletsWithAndWithoutFocus) {
    Cell pw = cell("pw", 20);
    pw.masked = true;
    Sheet& s = open_sheet({pw, cell("b", 40)});
    s.values["pw"] = "abc";
    s.focus("pw");
    // One bullet for each character of abc. The cell is painted with the focus and then without
    // it, and the second paint also checks that the plain value is not drawn.
    const std::string three = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
    EXPECT_NE(text(paint(s), three), nullptr);
    s.focus("b");
    auto t = paint(s);
    EXPECT_NE(text(t, three), nullptr);
    EXPECT_EQ(text(t, "abc"), nullptr);
}

TEST_F(PaintTest, ListPaneScrollsWithTheSelection) {
    Cell l = cell("l", 20, classic::kList);
    l.list = [] {
        std::vector<Opt> v;
        // Takes a ready entry from opts and then replaces its text. The comma keeps both steps
        // inside the loop body, so each of the 50 entries gets its own number.
        for (int i = 0; i < 50; ++i) v.push_back(opts({"x"})[0]), v.back().text = "Entry " + std::to_string(i);
        return v;
    };
    Sheet& s = open_sheet({l});
    s.sel = 30;
    const plat::Rect r{0, 0, 1100, 440};  // (440 - 28 - 2) / 20 = 20 rows
    auto t = paint(s, r);
    // The selection becomes the last of the 20 visible rows: 30 - 20 + 1 = 11, so entries 11 to 30
    // show and 10 is just off the top. Going back to 5, above that top, puts the selection on the
    // first row instead.
    EXPECT_EQ(s.list_top, 11);
    EXPECT_NE(text(t, "Entry 30"), nullptr);
    EXPECT_EQ(text(t, "Entry 10"), nullptr);
    s.sel = 5;
    paint(s, r);
    EXPECT_EQ(s.list_top, 5);
    EXPECT_NE(text(t, "List"), nullptr);  // the default pane title
}

TEST_F(PaintTest, EmptyListShowsNoMatch) {
    Cell l = cell("l", 20, classic::kList);
    // The list holds a heading and nothing to choose, so the pane says there is no match but still
    // draws the heading. The part after the bar is the column's width, checked in head_widths
    // below.
    l.list = [] { return std::vector<Opt>{heads_entry({"GSTIN|150"})}; };
    l.list_title = "Parties";
    Sheet& s = open_sheet({l});
    auto t = paint(s);
    EXPECT_NE(text(t, "(no match)"), nullptr);
    EXPECT_NE(text(t, "Parties"), nullptr);
    EXPECT_NE(text(t, "GSTIN"), nullptr);
    EXPECT_EQ(s.head_widths, std::vector<int>{150});
}

TEST_F(PaintTest, MessageBandIsShorterBesideTheListPane) {
    Cell l = cell("l", 20, classic::kList);
    l.list = [] { return opts({"Cash"}); };
    Sheet& s = open_sheet({cell("a", 20), l});
    s.error = "Something is wrong";
    const plat::Rect r{0, 0, 1100, 600};
    auto band = [&](const std::vector<plat::TraceItem>& t) -> plat::Rect {
        for (const auto& i : t)
            if (i.kind == plat::TraceItem::Fill && i.color == theme_error_fill) return i.rect;
        return {};
    };
    auto t = paint(s, r);
    EXPECT_EQ(band(t), (plat::Rect{0, 572, 1100, 600}));
    s.focus("l");
    t = paint(s, r);
    // The pane stands at the right of the canvas (the clip), 316 px wide
    // with a 2 px border; the band stops at the border.
    EXPECT_EQ(band(t), (plat::Rect{0, 572, canvas.width() - 318, 600}));
    // The canvas is 1280 wide, so the border starts at 962. The paint rectangle ends at 1100 and
    // plays no part in where the pane stands.
    EXPECT_EQ(s.list_left, canvas.width() - 318);
    EXPECT_NE(text(t, "Something is wrong"), nullptr);
}

TEST_F(PaintTest, PinnedCellsOnlyWithAFooterBand) {
    Cell total = cell("total", 560, classic::kReadOnly);
    total.pinned = true;
    Sheet& s = open_sheet({cell("a", 20), total});
    s.values["total"] = "9,999.00";
    // At y 560 the total would fit inside the 600 px area, so it is missing for lack of a footer
    // band and not because it is cut off.
    EXPECT_EQ(text(paint(s), "9,999.00"), nullptr);
    s.footer_height = 60;
    EXPECT_NE(text(paint(s), "9,999.00"), nullptr);
}

}  // namespace
}  // namespace toolkit_test
