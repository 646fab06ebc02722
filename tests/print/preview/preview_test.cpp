// The print preview: page, zoom and scroll keys with their limits, the
// print keys, the buttons, the page drawn under the button row, saving and
// sharing the PDF, and a real document rendered and saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/theme.h"
#include "platform/keys.h"
#include "print/files/export_files.h"
#include "print/preview/preview.h"
#include "tests/print/preview/fixture.h"

namespace print_screens_test {
namespace {

namespace fs = std::filesystem;

// n pages of w x h pixels, all of one colour (B, G, R).
std::vector<prt::PageShot> plain_pages(int n, int w = 496, int h = 702, std::uint8_t b = 0, std::uint8_t g = 0,
                                       std::uint8_t r = 255) {
    std::vector<prt::PageShot> out(n);
    for (prt::PageShot& s : out) {
        s.pixel_width = w;
        s.pixel_height = h;
        s.bitmap.resize(static_cast<std::size_t>(w) * h * 4);
        // Four bytes a pixel in the order blue, green, red, alpha, with alpha at 255 so that
        // nothing behind the page shows through.
        for (std::size_t i = 0; i < s.bitmap.size(); i += 4) {
            s.bitmap[i] = b;
            s.bitmap[i + 1] = g;
            s.bitmap[i + 2] = r;
            s.bitmap[i + 3] = 255;
        }
    }
    return out;
}

// Opens previews whose callbacks only count and record. The tests can then check what a key or
// button set off without printing, writing a file or starting another program.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() : h(classic_options()) {}

    // Pushes a preview of the pages; counts prints and saves.
    prt::PreviewScr& open(std::vector<prt::PageShot> pages, std::string saved_path = "/tmp/x/Sales-1.pdf") {
        auto s = prt::make_preview(
            h.app(), "Sales 1", [pages] { return pages; }, [this] { ++prints; },
            [this, saved_path]() -> std::string {
                ++saves;
                // Read when the save runs and not when the preview is opened. A text in save_error
                // makes the save fail the way a real one does, by throwing; an empty one lets it
                // return the path.
                if (!save_error.empty()) throw std::runtime_error(save_error);
                return saved_path;
            });
        // Stands in for opening the file on the desktop: it notes the path and reports success.
        // The folder opener below does the same.
        s->opener = [this](const std::string& p) {
            opened.push_back(p);
            return true;
        };
        s->folder_opener = [this](const std::string& p) {
            folders.push_back(p);
            return true;
        };
        // Taken before the pointer is moved into the App. The screen itself stays where it is, so
        // the reference holds until the screen is closed.
        prt::PreviewScr& ref = *s;
        h.app().push(std::move(s));
        // counter() and where() read what was drawn last, so the new screen has to be painted
        // before a test can ask for anything.
        h.repaint();
        return ref;
    }
    // Compares addresses only, so it may be asked about a preview that Esc has already closed.
    bool on_top(prt::PreviewScr& s) { return h.app().top_screen() == &s; }
    // Returns the first drawn text that looks like a counter, "1 / 5" or a lone "0". The hint line
    // also contains " / " (PgUp / PgDn), so this depends on the counter being drawn before it.
    std::string counter() {
        for (const std::string& t : h.drawn_texts())
            if (t == "0" || t.find(" / ") != std::string::npos) return t;
        return "<none>";
    }
    // The drawn rectangle of a text (device pixels; the harness runs at scale
    // 1); the leftmost when the key column shows the same caption.
    plat::Rect where(const std::string& text) {
        // The start value lies to the right of anything drawn, so the first match replaces it. If
        // it is still there after the loop, the text was not found.
        plat::Rect found{1 << 30, 0, 0, 0};
        for (const plat::TraceItem& t : h.drawn_text_items())
            if (t.text == text && t.rect.x1 < found.x1) found = t.rect;
        if (found.x1 == 1 << 30) {
            // Marks the test as failed but does not stop it, so the caller goes on with the start
            // rectangle.
            ADD_FAILURE() << "not drawn: " << text;
        }
        return found;
    }
    void click_on(const std::string& label) {
        const plat::Rect r = where(label);
        h.click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    // The height of the viewing area at scale 1. The scroll limit and the page layout are worked
    // out from it below, so it has to follow any change to the preview's own layout.
    int area_height() { return h.app().content_h - 74; }

    testsupport::AppHarness h;
    int prints = 0, saves = 0;
    std::string save_error;
    std::vector<std::string> opened, folders;
};

TEST_F(PreviewTest, PageKeysStopAtTheFirstAndLastPageAndAreStillTaken) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int page;
        const char* counter;
    } cases[] = {
        {"opens on the first page", {}, 0, "1 / 5"},
        {"PgDn four times", std::vector<Key>(4, Key{plat::VK_NEXT}), 4, "5 / 5"},
        {"a fifth PgDn stays", std::vector<Key>(5, Key{plat::VK_NEXT}), 4, "5 / 5"},
        {"Right and Left", {Key{plat::VK_RIGHT}, Key{plat::VK_RIGHT}, Key{plat::VK_LEFT}}, 1, "2 / 5"},
        {"PgUp on the first page", {Key{plat::VK_PRIOR}}, 0, "1 / 5"},
        {"Ctrl+PgDn is not a page key", {Key{plat::VK_NEXT, 0, true}}, 0, "1 / 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prt::PreviewScr& s = open(plain_pages(5));
        for (const Key& k : c.keys) {
            // key() tells whether the preview took the key. A page key is taken even where the
            // page cannot change, while Ctrl+PgDn is left for others.
            const bool plain = !k.ctrl && !k.alt;
            EXPECT_EQ(s.key(k), plain);
        }
        h.repaint();
        EXPECT_EQ(s.page, c.page);
        EXPECT_EQ(counter(), c.counter);
        // Closes the preview so that the next case begins with a new one on its first page. From
        // here on `s` is only good for its address.
        h.press(plat::VK_ESCAPE);
        EXPECT_FALSE(on_top(s));
    }
}

TEST_F(PreviewTest, ZoomStaysBetweenHalfAndThreeAndZoomingOutGoesToTheTop) {
    prt::PreviewScr& s = open(plain_pages(1));
    // Steps of 0.25 from 1.0, so the eighth brings it to 3.0 exactly. The "=" after it is the same
    // key without Shift and must respect the same limit.
    for (int i = 0; i < 8; ++i) h.type("+");
    EXPECT_DOUBLE_EQ(s.zoom, 3.0);
    h.type("=");
    EXPECT_DOUBLE_EQ(s.zoom, 3.0);
    s.zoom = 1.0;
    h.type("=");
    EXPECT_DOUBLE_EQ(s.zoom, 1.25);
    s.zoom = 1.0;
    for (const double want : {0.75, 0.5, 0.5}) {
        // Set again before each step, as every "-" has to return to the top. That includes the
        // third one, where the zoom is already at 0.5 and does not change.
        s.scroll = 120;
        h.type("-");
        EXPECT_DOUBLE_EQ(s.zoom, want);
        EXPECT_EQ(s.scroll, 0);
    }
    // Other typed characters are not the preview's.
    EXPECT_FALSE(s.key(Key{0, u'x'}));
    // A plain p is not the print key; that needs Ctrl or Alt.
    EXPECT_FALSE(s.key(Key{0, u'p'}));
}

TEST_F(PreviewTest, ScrollingReachesTheBottomEdgeAndNoFurther) {
    // An A4-shaped page: at zoom 1.0 it fits the area height.
    prt::PreviewScr& s = open(plain_pages(1, 992, 1403));
    // At zoom 1.0 the page is as high as the area, nothing hangs over and there is nowhere to
    // scroll.
    h.press(plat::VK_DOWN);
    EXPECT_EQ(s.scroll, 0);
    h.type("++++");  // zoom 2.0
    ASSERT_DOUBLE_EQ(s.zoom, 2.0);
    h.press(plat::VK_DOWN);
    EXPECT_EQ(s.scroll, 60);
    h.press(plat::VK_DOWN);
    EXPECT_EQ(s.scroll, 120);
    // The part of the page that does not fit, which is the furthest scroll. With an area of 600
    // the page is 1200 high at zoom 2.0, so 600.
    const int overhang = static_cast<int>(area_height() * 2.0) - area_height();
    for (int i = 0; i < 100; ++i) h.press(plat::VK_DOWN);
    EXPECT_EQ(s.scroll, overhang);
    h.press(plat::VK_UP);
    // One step back from the exact limit. If the extra presses had been added up beyond it, this
    // would still show the bottom.
    EXPECT_EQ(s.scroll, overhang - 60);
    // The wheel: 80 a notch, never above the top.
    h.wheel(-120);
    // The notch would lead to overhang - 60 + 80 = overhang + 20, past the bottom, so the expected
    // value comes out as the overhang itself.
    EXPECT_EQ(s.scroll, overhang + 20 > overhang ? overhang : overhang + 20);
    s.scroll = 50;
    h.wheel(120);
    // 50 - 80 would be -30, so the scroll stops at 0.
    EXPECT_EQ(s.scroll, 0);
}

TEST_F(PreviewTest, PrintKeysTakeCtrlOrAltButNotBoth) {
    struct Case {
        const char* name;
        bool ctrl, alt, shift;
        bool prints;
    } cases[] = {
        {"Ctrl+P", true, false, false, true},
        {"Alt+P", false, true, false, true},
        {"Ctrl+Shift+P", true, false, true, true},
        {"Ctrl+Alt+P", true, true, false, false},
    };
    prt::PreviewScr& s = open(plain_pages(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One preview serves all the cases, so the count starts again for each.
        prints = 0;
        // The result and the count are checked together: a key that prints must also be reported
        // as taken, and Ctrl+Alt+P must do neither.
        EXPECT_EQ(s.key(Key{'P', 0, c.ctrl, c.alt, c.shift}), c.prints);
        EXPECT_EQ(prints, c.prints ? 1 : 0);
    }
}

TEST_F(PreviewTest, ButtonsActLikeTheirKeys) {
    prt::PreviewScr& s = open(plain_pages(3));
    // The clicks build on each other. The page and the zoom are each moved and put back, and Close
    // comes last because it removes the screen.
    click_on(">");
    EXPECT_EQ(s.page, 1);
    click_on("<");
    EXPECT_EQ(s.page, 0);
    click_on("+");
    EXPECT_DOUBLE_EQ(s.zoom, 1.25);
    click_on("-");
    EXPECT_DOUBLE_EQ(s.zoom, 1.0);
    click_on("Print");
    EXPECT_EQ(prints, 1);
    click_on("Save PDF");
    EXPECT_EQ(saves, 1);
    click_on("Close");
    EXPECT_FALSE(on_top(s));
}

TEST_F(PreviewTest, ThePageIsDrawnUnderTheButtonRowOnly) {
    std::vector<prt::PageShot> pages = plain_pages(1);  // a red page, then a blue one
    // The same size in blue, so a single pixel tells which of the two pages is shown.
    pages.push_back(plain_pages(1, 496, 702, 255, 0, 0)[0]);
    prt::PreviewScr& s = open(pages);
    const plat::Rect hint = where("PgUp / PgDn: page    + / -: zoom    Ctrl+P: print    Esc: close");
    const plat::Rect row = where("Close");  // a button of the row at the top
    // The middle of the hint line is used as the middle of the page, and its top as a mark to
    // measure up from.
    const int cx = (hint.x1 + hint.x2) / 2;
    EXPECT_EQ(h.pixel(cx, hint.y1 - 100), plat::rgb(255, 0, 0));
    h.press(plat::VK_NEXT);
    EXPECT_EQ(h.pixel(cx, hint.y1 - 100), plat::rgb(0, 0, 255));
    h.type("-");
    // Zoomed out to 0.75 the page ends higher up, so the pixel is taken 300 above the hint instead
    // of 100.
    EXPECT_EQ(h.pixel(cx, hint.y1 - 300), plat::rgb(0, 0, 255));
    h.press(plat::VK_PRIOR);
    // Zoomed in and scrolled down: the page would reach over the buttons.
    s.zoom = 3.0;
    s.scroll = 400;
    // The zoom and scroll were set directly and not by keys, so the screen has to be painted again
    // by hand.
    h.repaint();
    EXPECT_EQ(h.pixel(cx, row.y2 + 20), plat::rgb(255, 0, 0));
    // The viewing area starts 14 below the buttons, as the layout test below has it. A point 20
    // below them is therefore page, while one inside the row or 4 below it must not be, or the
    // page was drawn without being clipped.
    EXPECT_NE(h.pixel(cx, row.y1 + 2), plat::rgb(255, 0, 0));
    EXPECT_NE(h.pixel(cx, row.y2 + 4), plat::rgb(255, 0, 0));
}

TEST_F(PreviewTest, AShrunkenPageKeepsItsLayout) {
    // Left half red, right half blue, a black band across the top tenth.
    std::vector<prt::PageShot> pages = plain_pages(1, 992, 1403);
    prt::PageShot& pg = pages[0];
    for (int y = 0; y < pg.pixel_height; ++y)
        for (int x = 0; x < pg.pixel_width; ++x) {
            std::uint8_t* q = &pg.bitmap[(static_cast<std::size_t>(y) * pg.pixel_width + x) * 4];
            // The band covers the first 1403 / 10 = 140 rows and the right half starts at column
            // 496. The band goes before the halves, so it is black across the full width.
            const bool band = y < pg.pixel_height / 10, right = x >= pg.pixel_width / 2;
            q[0] = band ? 0 : right ? 255 : 0;
            q[1] = 0;
            q[2] = band ? 0 : right ? 0 : 255;
        }
    open(pages);
    const plat::Rect hint = where("PgUp / PgDn: page    + / -: zoom    Ctrl+P: print    Esc: close");
    const int cx = (hint.x1 + hint.x2) / 2;
    const int top = where("Close").y2 + 14;  // the viewing area starts under the buttons
    // At zoom 1.0 the page fills the height of the area and keeps its proportions: with an area of
    // 600 the width is 600 * 992 / 1403 = 424.
    const int page_h = area_height(), page_w = page_h * 992 / 1403;
    // The test is about shrinking, so it stops here if the window is high enough to show the page
    // at full size.
    ASSERT_LT(page_h, 1403);  // shown smaller than rendered
    // The points keep away from the borders between colours, where shrinking may blend them. A
    // quarter of the width from the middle is the centre of a half, and a twentieth of the height
    // is the centre of the band.
    const struct {
        const char* name;
        int x, y;
        plat::Color want;
    } cases[] = {
        {"left half", cx - page_w / 4, top + page_h / 2, plat::rgb(255, 0, 0)},
        {"right half", cx + page_w / 4, top + page_h / 2, plat::rgb(0, 0, 255)},
        {"top band", cx - page_w / 4, top + page_h / 20, plat::rgb(0, 0, 0)},
        {"near the bottom", cx + page_w / 4, top + page_h - 5, plat::rgb(0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.pixel(c.x, c.y), c.want);
    }
}

TEST_F(PreviewTest, NoPagesShowsNothingToShowAndTheActionsStillWork) {
    prt::PreviewScr& s = open({});
    EXPECT_TRUE(h.drawn_text_contains("Nothing to show"));
    EXPECT_EQ(counter(), "0");
    // With no pages there is nothing to turn to, yet the key is still taken, as it is on the last
    // page.
    EXPECT_TRUE(s.key(Key{plat::VK_NEXT}));
    h.ctrl('P');
    EXPECT_EQ(prints, 1);
    h.ctrl('S');
    EXPECT_EQ(saves, 1);
}

TEST_F(PreviewTest, SaveAndShareTellTheOutcome) {
    struct Case {
        const char* name;
        bool share;
        std::string error;
        bool clipboard;
        const char* status;
        bool status_error;
        int opened, folders;
    } cases[] = {
        {"save opens the file", false, "", false, "PDF saved: /tmp/x/Sales-1.pdf", false, 1, 0},
        {"save fails", false, "Cannot write /tmp/x/Sales-1.pdf (is it open in another program?)", false,
         "Cannot write /tmp/x/Sales-1.pdf (is it open in another program?)", true, 0, 0},
        {"share onto the clipboard", true, "", true, "PDF copied - press Ctrl+V in WhatsApp / mail to attach it", false, 0, 0},
        {"share without clipboard shows the folder", true, "", false, "", false, 0, 1},
        {"share fails", true, "The document failed", false, "The document failed", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.advance(7000);  // the last message has gone
        // The lists belong to the fixture and not to the preview, so paths from the case before
        // would be counted again.
        opened.clear();
        folders.clear();
        save_error = c.error;
        prt::PreviewScr& s = open(plain_pages(1));
        // Set only for the case that expects it. In the others the preview has to manage without a
        // clipboard, and sharing then shows the folder.
        if (c.clipboard) s.clipboard_file = [](const std::string&) { return true; };
        if (c.share) h.alt('S');
        else h.ctrl('S');
        EXPECT_EQ(h.status(), c.status);
        // Showing the folder leaves no message, and without one there is no error colour to check.
        if (*c.status) {
            EXPECT_EQ(h.status_error(), c.status_error);
        }
        // Only a save that worked opens the file; a share never does, and a failure opens neither
        // file nor folder.
        EXPECT_EQ(static_cast<int>(opened.size()), c.opened);
        EXPECT_EQ(static_cast<int>(folders.size()), c.folders);
        EXPECT_TRUE(on_top(s));  // the preview stays open
        h.press(plat::VK_ESCAPE);
    }
}

TEST_F(PreviewTest, ARealDocumentIsRenderedOnceAndSavedIntoTheExportFolder) {
    int runs = 0;
    prt::Document doc = [&runs](prt::Page& p) {
        // Counts how often the document is run. Opening the preview renders it once, and saving
        // has to run it a second time because the PDF is made from the document and not from the
        // kept pixels.
        ++runs;
        for (int i = 1; i <= 2; ++i) {
            p.begin_page();
            p.text(72, 100, "Preview page " + std::to_string(i), true, 14);
            p.fill(72, 120, 200, 20, 0);
            p.end_page();
        }
    };
    prt::show_preview(h.app(), "Day Book: 1/4/2026", doc, true);
    auto* s = h.top<prt::PreviewScr>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Preview - Day Book: 1/4/2026");
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(s->shots.size(), 2u);
    EXPECT_GT(s->shots[0].pixel_height, s->shots[0].pixel_width);  // portrait A4
    h.type("++");
    h.press(plat::VK_NEXT);
    h.press(plat::VK_DOWN);
    EXPECT_EQ(runs, 1);  // zoom, pages and scroll never run the document again
    std::vector<std::string> opened_files;
    // Replaced before saving, since this preview comes from show_preview and not from the
    // fixture's open(), so nothing has been put in place of its opener.
    s->opener = [&](const std::string& p) {
        opened_files.push_back(p);
        return true;
    };
    h.ctrl('S');
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(opened_files.size(), 1u) << h.status();
    const fs::path file = opened_files[0];
    EXPECT_EQ(file.parent_path(), fs::path(h.app().exports_dir));
    EXPECT_EQ(file.extension(), ".pdf");
    // The title holds a colon and slashes, so the cleaned name is compared. What follows the "-"
    // is left open.
    EXPECT_EQ(file.filename().string().rfind(prt::safe_file_name("Day Book: 1/4/2026") + "-", 0), 0u) << file;
    EXPECT_EQ(h.status(), "PDF saved: " + file.string());
    // Read back from the disk, which shows that the reported path leads to a written PDF.
    EXPECT_EQ(testsupport::read_file(file).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace print_screens_test
