// TablePreview, the screen that shows rows before they are saved: its keys
// (accept, discard, the key hook, paging), the paging line and tones of the
// paint, and a failing save that leaves it open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/popups.h"
#include "app/theme.h"
#include "tests/support/app_harness.h"
#include "ui/classic/table_preview.h"

namespace xlb_preview_test {
namespace {

using classic::TablePreview;

class XlbTablePreview : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    // Counts runs of the save action. It and the two lists below add up over every preview opened
    // in one test, so a test with several cases clears what it checks.
    int accepted = 0;
    std::vector<int> entered;
    // Every key offered to the hook, in order. Ctrl+A and Alt+A are acted on before the hook and
    // leave nothing here.
    std::vector<Key> hooked;

    // Pushes a preview of n rows "r0".."r(n-1)" in one column, with every action counting.
    TablePreview& open(int n, bool paint = true) {
        auto tp = std::make_unique<TablePreview>();
        tp->title_text = "Import Ledgers from Excel";
        tp->columns = {{"Name", 0, false}};
        for (int i = 0; i < n; ++i) tp->rows.push_back({{"r" + std::to_string(i)}, 0});
        tp->on_accept = [this] { ++accepted; };
        tp->on_enter = [this](int row) { entered.push_back(row); };
        // Returning false says that the key was not used, so the preview goes on to handle it.
        // That is why a plain Down is recorded here and also moves the cursor.
        tp->on_key = [this](const Key& k, int) {
            hooked.push_back(k);
            return false;
        };
        // Taken before the move, since the unique_ptr is empty afterwards. The app owns the
        // screen, and the reference holds until the screen is removed.
        TablePreview& ref = *tp;
        h.app().push(std::move(tp));
        // Painting is what works out how many rows fit on a page. Without it the preview still has
        // its starting page size.
        if (paint) h.repaint();
        return ref;
    }
    // Compares addresses and never looks inside the pointer, so it can be asked about a preview
    // that has already been destroyed.
    bool on_stack(Screen* s) {
        for (auto& p : h.app().screens)
            if (p.get() == s) return true;
        return false;
    }
    // The rows a page shows in this window when every row fits.
    int rows_that_fit() {
        // One row is enough because the page size comes from the window and the layout, not from
        // the number of rows, as long as no paging line is needed. The helper preview is removed
        // again, so the caller's stack is unchanged.
        TablePreview& tp = open(1);
        const int fit = tp.page_rows;
        h.app().remove_screen(&tp);
        return fit;
    }
    // The whole text and the colour must match on the same drawn item. The same text in another
    // colour does not count.
    bool drawn_in(const std::string& text, std::uint32_t colour) {
        for (const auto& t : h.drawn_text_items())
            if (t.text == text && t.color == colour) return true;
        return false;
    }
};

struct NavCase {
    const char* name;
    int rows;
    int from;
    Key key;
    int cursor;     // after the key
    int accepts;    // on_accept runs
    bool hook;      // the key reached on_key
};

TEST_F(XlbTablePreview, KeysMoveAcceptOrReachTheHook) {
    // The keys split into two groups. Ctrl+A and Alt+A accept at once and do not reach the hook;
    // the others listed go to the hook first and then move the cursor or do nothing. The cursor
    // stops at both ends: PgDn from row 3 of 5 lands on 4, and with no rows it stays at 0. Extra
    // modifiers switch a key off, so Ctrl+Esc does not ask to discard and Ctrl+Alt+A does not
    // save. A typed "A" is a character without a key code and is no command.
    const NavCase cases[] = {
        {"down", 5, 1, key_of(plat::VK_DOWN), 2, 0, true},
        {"down on the last row", 5, 4, key_of(plat::VK_DOWN), 4, 0, true},
        {"up on row 0", 5, 0, key_of(plat::VK_UP), 0, 0, true},
        {"down with no rows", 0, 0, key_of(plat::VK_DOWN), 0, 0, true},
        {"pgdn on the last page goes to the last row", 5, 3, key_of(plat::VK_NEXT), 4, 0, true},
        {"pgup on the first page goes to row 0", 5, 3, key_of(plat::VK_PRIOR), 0, 0, true},
        {"ctrl+home", 5, 3, key_of(plat::VK_HOME, true), 0, 0, true},
        {"ctrl+end", 5, 1, key_of(plat::VK_END, true), 4, 0, true},
        {"alt+home does nothing", 5, 3, key_of(plat::VK_HOME, false, true), 3, 0, true},
        {"alt+end does nothing", 5, 1, key_of(plat::VK_END, false, true), 1, 0, true},
        {"ctrl+down does nothing", 5, 1, key_of(plat::VK_DOWN, true), 1, 0, true},
        {"ctrl+a accepts", 5, 2, key_of('A', true), 2, 1, false},
        {"alt+a accepts", 5, 2, key_of('A', false, true), 2, 1, false},
        {"ctrl+alt+a goes to the hook", 5, 2, key_of('A', true, true), 2, 0, true},
        {"ctrl+esc goes to the hook", 5, 2, key_of(plat::VK_ESCAPE, true), 2, 0, true},
        {"alt+esc goes to the hook", 5, 2, key_of(plat::VK_ESCAPE, false, true), 2, 0, true},
        {"a typed A goes to the hook", 5, 2, Key{0, u'A', true, false, false}, 2, 0, true},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        accepted = 0;
        hooked.clear();
        TablePreview& tp = open(c.rows);
        tp.cursor = c.from;
        h.key(c.key);
        EXPECT_EQ(tp.cursor, c.cursor);
        EXPECT_EQ(accepted, c.accepts);
        EXPECT_EQ(hooked.size(), c.hook ? 1u : 0u);
        EXPECT_EQ(h.app().top_screen(), &tp) << "no key leaves the preview or opens anything";
        h.app().remove_screen(&tp);
    }
}

// The page size has not been measured yet, so the starting value of 20 applies. The list has 100
// rows so that the end of the list cannot be what stops the cursor.
TEST_F(XlbTablePreview, BeforeTheFirstPaintPageDownMovesTwentyRows) {
    TablePreview& tp = open(100, false);
    h.press(plat::VK_NEXT);
    EXPECT_EQ(tp.cursor, 20);
}

TEST_F(XlbTablePreview, HookThatTakesAKeyStopsIt) {
    TablePreview& tp = open(5);
    // Replaces the hook set by open(). Returning true for Delete ends the handling of that key,
    // and other keys pass on.
    tp.on_key = [&](const Key& k, int row) {
        if (k.vk != plat::VK_DELETE) return false;
        // The hook may change the rows while the preview is open. Erasing row 4 of 5 leaves the
        // cursor one past the new last row until the next paint pulls it back to 3.
        tp.rows.erase(tp.rows.begin() + row);
        return true;
    };
    tp.cursor = 4;
    h.press(plat::VK_DELETE);
    EXPECT_EQ(tp.rows.size(), 4u);
    EXPECT_EQ(tp.cursor, 3) << "pulled back to the new last row by the paint after the key";
    EXPECT_TRUE(hooked.empty()) << "the hook of the test replaced the counting one";
}

// Both previews write to the same list. The single entry 2 therefore shows two things: Enter
// passes the current row, and on an empty preview it calls nothing, so a row action need not guard
// against a missing row.
TEST_F(XlbTablePreview, EnterCallsTheRowActionOnlyWithRows) {
    TablePreview& tp = open(3);
    tp.cursor = 2;
    h.press(plat::VK_RETURN);
    h.app().remove_screen(&tp);
    open(0);
    h.press(plat::VK_RETURN);
    EXPECT_EQ(entered, (std::vector<int>{2}));
}

TEST_F(XlbTablePreview, FailedSaveShowsItsOwnTextAndStaysOpen) {
    TablePreview& tp = open(3);
    tp.cursor = 1;
    // The save action reports failure by throwing. The text of the exception reaches the status
    // line unchanged and marked as an error, and the rows and cursor stay as they were, so the
    // user can read what is wrong and try again.
    tp.on_accept = [] { throw std::runtime_error("No row can be saved - correct the errors in the sheet and import again"); };
    h.ctrl('A');
    EXPECT_EQ(h.status(), "No row can be saved - correct the errors in the sheet and import again");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.app().top_screen(), &tp);
    EXPECT_EQ(tp.rows.size(), 3u);
    EXPECT_EQ(tp.cursor, 1);
}

TEST_F(XlbTablePreview, DiscardAsksAndYesTakesThePreviewOff) {
    struct Case {
        const char* name;
        Key key;
        const char* answer;
        bool gone;
    };
    const Case cases[] = {
        {"esc, no", key_of(plat::VK_ESCAPE), "n", false},
        {"esc, yes", key_of(plat::VK_ESCAPE), "y", true},
        {"ctrl+q, yes", key_of('Q', true), "y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePreview& tp = open(4);
        tp.discard_question = "Discard this import? Nothing will be saved";
        tp.cursor = 2;
        // Must be read before the key is sent, while the preview is still on top, because the
        // question box then adds another screen and the index would point elsewhere.
        Screen* below = h.app().screens[h.depth() - 2].get();
        h.key(c.key);
        auto* box = h.top<ConfirmBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->question, "Discard this import? Nothing will be saved");
        h.type(c.answer);
        EXPECT_EQ(accepted, 0);
        if (c.gone) {
            // By now the preview may be destroyed, so only its address is used. The cursor and the
            // rows are looked at just in the branch where it stayed.
            EXPECT_FALSE(on_stack(&tp));
            EXPECT_EQ(h.app().top_screen(), below);
            EXPECT_EQ(h.status(), "Discarded - nothing was saved");
            EXPECT_FALSE(h.status_error());
        } else {
            EXPECT_EQ(h.app().top_screen(), &tp);
            EXPECT_EQ(tp.cursor, 2);
            // After "no" the preview is still open and has to be taken off here, or the next case
            // would start on top of it.
            h.app().remove_screen(&tp);
        }
    }
}

TEST_F(XlbTablePreview, KeyButtonsNameTheSaveAndClickAsTheirKeys) {
    TablePreview& tp = open(2);
    tp.accept_caption = "save 2 ledgers";
    // The side list puts extra keys after the fixed ones. The bottom list leaves them out and
    // words the save as "Accept (...)".
    tp.extra_keys = {key_button("F4", "Ledger", plat::VK_F4)};
    std::vector<std::string> side, bottom;
    for (const KeyButton& b : tp.side_keys()) side.push_back(b.key + "|" + b.caption);
    for (const KeyButton& b : tp.bottom_keys()) bottom.push_back(b.key + "|" + b.caption);
    EXPECT_EQ(side, (std::vector<std::string>{"Ctrl+A|save 2 ledgers", "Esc|Discard", "F4|Ledger"}));
    EXPECT_EQ(bottom, (std::vector<std::string>{"A|Accept (save 2 ledgers)", "Esc|Discard"}));
    EXPECT_EQ(tp.title(), "Import Ledgers from Excel");
    EXPECT_TRUE(tp.is_editing());
    // The caption and the F4 key were set after open() had painted, so the screen is painted again
    // before its buttons are clicked.
    h.repaint();
    ASSERT_TRUE(h.click_button("F4"));
    // A click on a button goes the same way as its key: F4 is no command of the preview and
    // arrives at the hook, while Ctrl+A runs the save.
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0].vk, plat::VK_F4);
    ASSERT_TRUE(h.click_button("Ctrl+A"));
    EXPECT_EQ(accepted, 1);
}

TEST_F(XlbTablePreview, PagingLineOnlyWhenRowsDoNotFit) {
    const int fit = rows_that_fit();
    // The cases name rows from both ends of the page, and a smaller page would make those rows run
    // into each other.
    ASSERT_GT(fit, 3);
    struct Case {
        const char* name;
        int rows;
        int cursor;
        int page;
        std::vector<std::string> drawn, not_drawn;
    };
    const std::string n1 = std::to_string(fit + 1);
    // The paging line costs one row of space. If 10 rows fit, 11 rows leave a page of 9: from the
    // top r0 to r8 show with "2 more", and r9 is not drawn. With the cursor on r10 the page holds
    // r2 to r10, so there are 2 above. Exactly 10 rows need no paging line and show no total, and
    // neither does an empty list.
    const Case cases[] = {
        {"nothing", 0, 0, fit, {"Nothing found"}, {"Total 0"}},
        {"exactly as many as fit", fit, 0, fit, {"r0", "r" + std::to_string(fit - 1)}, {"Nothing found", "Total " + std::to_string(fit)}},
        {"one more than fit", fit + 1, 0, fit - 1, {"\u25BC 2 more", "Total " + n1}, {"r" + std::to_string(fit - 1)}},
        {"at the end", fit + 1, fit, fit - 1, {"\u25B2 end of the list", "\u25B2 2 above   |   Total " + n1}, {"r0", "r1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePreview& tp = open(c.rows);
        tp.cursor = c.cursor;
        h.repaint();
        EXPECT_EQ(tp.page_rows, c.page);
        const std::vector<std::string> texts = h.drawn_texts();
        // Looks for the whole text, because a search for part of it would find "r1" inside "r10".
        auto drawn = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        for (const std::string& t : c.drawn) EXPECT_TRUE(drawn(t)) << t;
        for (const std::string& t : c.not_drawn) EXPECT_FALSE(drawn(t)) << t;
        h.app().remove_screen(&tp);
    }
}

// A note so long that no row fits below it still leaves one row per page (a
// page of none would stop PgDn and hide the current row).
TEST_F(XlbTablePreview, CrowdedScreenStillShowsOneRow) {
    TablePreview& tp = open(5);
    // Sixty lines take more height than the window has, so the room left for rows falls below one.
    for (int i = 0; i < 60; ++i) tp.note += "note line\n";
    h.repaint();
    EXPECT_EQ(tp.page_rows, 1);
    h.press(plat::VK_NEXT);
    EXPECT_EQ(tp.cursor, 1);
    // With one row to a page the top row has to follow the cursor, or the current row would be out
    // of sight.
    EXPECT_EQ(tp.top, 1);
    const std::vector<std::string> texts = h.drawn_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "r1"), texts.end());
}

TEST_F(XlbTablePreview, LongListsDrawOnlyThePage) {
    TablePreview& tp = open(200000);
    tp.cursor = 150000;
    h.repaint();
    int rows_drawn = 0;
    // Only texts with "r" and then a digit are rows of the list. Headings, captions and the paging
    // line do not fit that form.
    for (const std::string& t : h.drawn_texts())
        if (t.size() > 1 && t[0] == 'r' && t[1] >= '0' && t[1] <= '9') ++rows_drawn;
    // Cells are drawn for the visible page alone, so the cost of a paint does not grow with the
    // 200,000 rows. The total still counts them all.
    EXPECT_EQ(rows_drawn, tp.page_rows);
    EXPECT_TRUE(h.drawn_text_contains("r150000"));
    EXPECT_TRUE(h.drawn_text_contains("Total 2,00,000"));
}

TEST_F(XlbTablePreview, TextsTonesAndNoteLines) {
    TablePreview& tp = open(0);
    tp.subtitle = "Om Traders   parties.xlsx";
    tp.note = "Columns read: Name\nsecond\n";
    tp.note_alert = true;
    tp.tiles = {{"ROWS", "4"}, {"NEW", "2"}};
    tp.columns = {{"Row", 50, true}, {"Name", 0, false}};
    // One row for each tone, and the first has tone 2 under the cursor, to show that the selection
    // colour wins over the error colour. Rows need not have as many cells as there are columns: a
    // spare cell is ignored and a missing one stays blank.
    tp.rows = {{{"1", "cursor row"}, 2}, {{"2", "plain"}, 0}, {{"3", "warned"}, 1}, {{"4", "wrong", "beyond"}, 2},
               {{"5"}, 3}};
    tp.accept_caption = "save 2 ledgers (1 with errors left out)";
    h.repaint();
    EXPECT_TRUE(drawn_in("Import Ledgers from Excel  (not saved yet)", palette.accent_text));
    EXPECT_TRUE(drawn_in("Om Traders   parties.xlsx", palette.text_soft));
    EXPECT_TRUE(drawn_in("ROWS", palette.text_soft));
    EXPECT_TRUE(drawn_in("2", palette.text));
    EXPECT_TRUE(drawn_in("Columns read: Name", palette.error)) << "note_alert colours the first line";
    EXPECT_TRUE(drawn_in("second", palette.accent_text));
    EXPECT_TRUE(drawn_in("cursor row", palette.on_accent)) << "the current row takes the selection colour";
    EXPECT_TRUE(drawn_in("plain", palette.text));
    // Tone 1, the warning, has a colour of its own outside the palette. Tone 2 uses the error
    // colour and tone 3 the soft one.
    EXPECT_TRUE(drawn_in("warned", rgb(180, 95, 6)));
    EXPECT_TRUE(drawn_in("wrong", palette.error));
    EXPECT_FALSE(h.drawn_text_contains("beyond")) << "cells past the last column are not drawn";
    EXPECT_TRUE(drawn_in("5", palette.text_soft));
    EXPECT_TRUE(drawn_in("Ctrl+A: save 2 ledgers (1 with errors left out)      Esc: discard", palette.accent_text));
    // The note's trailing line feed leaves an empty third line: the heading
    // band stands three note lines (66 px) below the tiles.
    int note_y = -1, band_y = -1;
    for (const auto& t : h.drawn_text_items()) {
        if (t.text == "Columns read: Name") note_y = t.rect.y1;
        if (t.text == "Row") band_y = t.rect.y1;
    }
    ASSERT_GE(note_y, 0);
    // Three note lines of 22 px make 66, and the heading text sits 2 px further down. If the empty
    // last line were dropped, the distance would be 22 px less.
    EXPECT_EQ(band_y - note_y, 66 + 2);
}

}  // namespace
}  // namespace xlb_preview_test
