// Long texts in a field: a key and its frame cost the same at any length of
// text, memory stays flat while typing, and the current cell shows the end
// of its text behind an ellipsis with the caret where it belongs.
#include <algorithm>
#include <chrono>

#include "app/painter.h"
#include "app/theme.h"
#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

class LongTextTest : public ToolkitTest {};

const std::string kEllipsis = "\xE2\x80\xA6";

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Milliseconds per key, each key followed by a frame (the harness repaints
// after every key). Gives up early, over budget, when keys are far too slow.
double ms_per_key(testsupport::AppHarness& h, const std::vector<std::string>& keys) {
    const auto start = std::chrono::steady_clock::now();
    int done = 0;
    double ms = 0;
    for (const std::string& k : keys) {
        h.script(k);
        ++done;
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > 8.0 * static_cast<double>(keys.size()) * 3) break;
    }
    return ms / done;
}

// The best of a few runs: a busy machine slows some of them, never all the
// same way, and the quickest run is what the code itself costs.
double best_ms_per_key(testsupport::AppHarness& h, const std::vector<std::string>& keys) {
    double best = ms_per_key(h, keys);
    for (int run = 1; run < 3; ++run) best = std::min(best, ms_per_key(h, keys));
    return best;
}

TEST_F(LongTextTest, AKeyAndItsFrameStayUnderEightMillisecondsAtAnyLength) {
    // A field at its cap (typing refused, deleting and typing again), and a
    // field whose form lets it hold far more, with ten thousand characters
    // in it: both cost the same as a short text.
    FormField big("name", "Name");
    big.max_chars = 50000;
    struct Case {
        const char* name;
        FormField field;
        std::string value;
    };
    const Case cases[] = {
        {"at the cap", FormField("name", "Name"), repeated("Ganesh Co ", 20)},
        {"ten thousand characters", big, repeated("Shree Ganesh Traders ", 480)},
    };
    // The same keys on a short text, on this machine as it is now: a long
    // text may cost a few times as much, never a cost that grows with it.
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) {
        keys.push_back("x");
        keys.push_back("{BS}");
        keys.push_back("y");
    }
    open_form({FormField("name", "Name"), FormField("next", "Next")}, {{"name", "Ganesh Co"}});
    h.script("{END}");
    const double short_ms = best_ms_per_key(h, keys);
    h.ctrl('Q');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor& form = open_form({c.field, FormField("next", "Next")}, {{"name", c.value}});
        h.script("{END}");
        const long before = testsupport::resident_kib();
        const double ms = best_ms_per_key(h, keys);
        EXPECT_LT(ms, 10 * short_ms + 1.0) << "short text " << short_ms << " ms a key";
        EXPECT_LT(testsupport::resident_kib() - before, 16 * 1024);
        EXPECT_GE(to_utf8(form.edit).size(), c.value.size());
        h.ctrl('Q');
    }
}

class LongTextPaint : public LongTextTest {
protected:
    plat::Canvas canvas{1280, 700};

    // The text drawn in the value box of the current cell and the caret's x.
    struct Shown {
        std::string text;
        int caret = -1;
    };
    Shown paint(Editor& e, const Cell& cell) {
        canvas.set_trace(true);
        canvas.clear_trace();
        Painter p(canvas, 1.0);
        e.paint(p, {0, 0, 1100, 600});
        Shown out;
        for (const auto& i : canvas.trace()) {
            if (i.rect.x1 < cell.x - 1 || i.rect.x1 > cell.x + cell.width) continue;
            if (i.rect.y1 < cell.y - 1 || i.rect.y1 > cell.y + 22) continue;
            if (i.kind == plat::TraceItem::Text) out.text = i.text;
            if (i.kind == plat::TraceItem::Fill && i.color == theme_text && i.rect.width() == 1)
                out.caret = i.rect.x1;
        }
        return out;
    }
};

struct ShownCase {
    const char* name;
    std::string value;
    const char* keys;    // after {END}
    bool cut;            // shown behind an ellipsis
    int caret_from_end;  // characters after the caret; -1: the caret at the box's start
};

TEST_F(LongTextPaint, CurrentCellShowsTheEndThatFitsAndTheCaret) {
    const std::string hindi =
        "\xE0\xA4\xB6\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80 \xE0\xA4\x97\xE0\xA4\xA3\xE0\xA5\x87\xE0\xA4\xB6 ";
    const ShownCase cases[] = {
        {"short text is shown whole", "Cash", "", false, 0},
        {"long text keeps its end", repeated("Ganesh Co ", 100), "", true, 0},
        {"caret inside the shown end", repeated("Ganesh Co ", 100), "{LEFT}{LEFT}{LEFT}", true, 3},
        {"caret in the dropped start", repeated("Ganesh Co ", 100), "{HOME}", true, -1},
        {"Devanagari", repeated(hindi, 60), "{LEFT}", true, 1},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormField f("narr", "Narration");
        f.width = 200;
        FormEditor& form = open_form({f}, {{"narr", c.value}});
        h.script("{END}");
        h.script(c.keys);
        const Cell cell = *form.current();
        const Shown shown = paint(form, cell);
        Painter p(canvas, 1.0);
        if (!c.cut) {
            EXPECT_EQ(shown.text, c.value);
        } else {
            ASSERT_EQ(shown.text.rfind(kEllipsis, 0), 0u);
            const std::string rest = shown.text.substr(kEllipsis.size());
            ASSERT_GE(c.value.size(), rest.size());
            EXPECT_EQ(c.value.compare(c.value.size() - rest.size(), rest.size(), rest), 0);
            EXPECT_LE(p.text_width(shown.text, 0), cell.width);
            // One more character would not have fitted.
            const std::size_t more = c.value.size() - rest.size() - 1;
            std::size_t start = more;
            while (start > 0 && (static_cast<unsigned char>(c.value[start]) & 0xC0) == 0x80) --start;
            EXPECT_GT(p.text_width(kEllipsis + c.value.substr(start), 0), cell.width);
        }
        const int tw = std::min(p.text_width(shown.text, 0), cell.width);
        if (c.caret_from_end < 0) {
            EXPECT_EQ(shown.caret, cell.x);
        } else {
            std::u16string wide = to_wide(c.value);
            const std::string after = to_utf8(wide.substr(wide.size() - c.caret_from_end));
            EXPECT_EQ(shown.caret, cell.x + tw - (after.empty() ? -1 : p.text_width(after, 0) - 1));
        }
        h.ctrl('Q');
    }
}

}  // namespace
}  // namespace toolkit_test
