// Long texts: the layout cache stays within its bytes, a drawn text is laid
// out only as far as it can show, and the end of a text that fits behind an
// ellipsis is found from one layout of what can show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/painter.h"
#include "foundation/text.h"
#include "platform/canvas.h"
#include "tests/support/test_support.h"

namespace {

using plat::Canvas;

constexpr plat::Color kPage = plat::rgb(255, 255, 255);
constexpr plat::Color kInk = plat::rgb(0, 0, 0);

const std::string kEllipsis = "\xE2\x80\xA6";

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    return s.substr(0, utf8_boundary(s, bytes));
}

TEST(TextCache, StaysWithinItsBytesAfterManyLongTexts) {
    Canvas c(10, 10);
    const plat::FontSpec f;
    const long before = testsupport::resident_kib();
    for (int i = 0; i < 1500; ++i)
        c.text_width(std::to_string(i) + repeated("Shree Ganesh Traders ", 2000), f);
    const plat::TextCacheStats s = plat::text_cache_stats();
    EXPECT_LE(s.bytes, s.max_bytes);
    EXPECT_LE(s.entries, s.max_entries);
    EXPECT_LE(s.max_bytes, std::size_t{32} << 20);
    // Honest estimates: the memory really kept stays near the bound (1500
    // such layouts kept would take about 100 MB).
    EXPECT_LT(testsupport::resident_kib() - before, 48 * 1024);
    // Short texts are still kept and found again.
    c.text_width("Cash", f);
    const std::size_t entries = plat::text_cache_stats().entries;
    c.text_width("Cash", f);
    EXPECT_EQ(plat::text_cache_stats().entries, entries);
}

TEST(Canvas, LongTextIsLaidOutOnlyAsFarAsItCanShow) {
    const std::string huge =
        repeated("Shree Ganesh Traders \xE0\xA4\x97\xE0\xA4\xA3\xE0\xA5\x87\xE0\xA4\xB6 ", 1 << 20);
    const std::string cut = huge.substr(0, utf8_boundary(huge, 3000));
    Canvas a(400, 40), b(400, 40);
    a.fill_rect({0, 0, 400, 40}, kPage);
    b.fill_rect({0, 0, 400, 40}, kPage);
    a.set_trace(true);
    a.draw_text({10, 5, 310, 35}, huge, plat::FontSpec{}, kInk, plat::Align::Left);
    b.draw_text({10, 5, 310, 35}, cut, plat::FontSpec{}, kInk, plat::Align::Left);
    ASSERT_EQ(a.trace().size(), 1u);
    const std::string& drawn = a.trace()[0].text;
    EXPECT_LE(drawn.size(), plat::shown_bytes(300));
    EXPECT_EQ(huge.compare(0, drawn.size(), drawn), 0);
    EXPECT_EQ(utf8_boundary(huge, drawn.size()), drawn.size());  // whole characters
    // What shows is what a shorter, still too long text shows: the start and
    // an ellipsis.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
}

TEST(Painter, LongTextsAreNeitherMeasuredNorDrawnWhole) {
    Canvas c(400, 40);
    Painter p(c, 1.5);
    for (int i = 0; i < 100; ++i) p.text_width("Ledger " + std::to_string(i), 0);
    const std::size_t kept = plat::text_cache_stats().entries;
    ASSERT_GE(kept, 100u);
    // Laid out whole, the text would take some 40 MB of the cache and push
    // every other layout out.
    const std::string huge = repeated("Cash ", 1 << 20);
    EXPECT_EQ(p.width_within("Cash", 0, 200), p.text_width("Cash", 0));
    EXPECT_EQ(p.width_within(repeated("Cash ", 500), 0, 200), 200);
    EXPECT_EQ(p.width_within(huge, 0, 200), 200);
    p.text(10, 5, 200, 24, huge, kInk, 0, 'l');
    const std::size_t end = p.fitting_end(huge, kEllipsis, 0, 200);
    EXPECT_GT(end, huge.size() - 100);
    EXPECT_LE(p.text_width(kEllipsis + huge.substr(end), 0), 200);
    EXPECT_GE(plat::text_cache_stats().entries, kept);
}

// Drops one character at a time from the start until lead + rest fits, or
// one is left: the rule fitting_end keeps, done the slow way from `from`.
std::size_t dropped_one_by_one(Painter& p, const std::string& s, const std::string& lead, int font, int w,
                               std::size_t from) {
    if (from == 0 && p.text_width(s, font) <= w) return 0;
    std::size_t at = from;
    while (true) {
        std::size_t next = at + 1;
        while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
        if (next >= s.size()) return at == 0 ? 0 : at;
        at = next;
        if (p.text_width(lead + s.substr(at), font) <= w) return at;
    }
}

struct FitCase {
    const char* name;
    std::string text;
    int font;
    int width;
    double scale;
};

TEST(Painter, FittingEndDropsTheFewestCharacters) {
    const std::string hindi =
        "\xE0\xA4\xB6\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80 \xE0\xA4\x97\xE0\xA4\xA3\xE0\xA5\x87\xE0\xA4\xB6 ";
    const std::string smile = "\xF0\x9F\x98\x80";
    const FitCase cases[] = {
        {"fits whole", "Cash", 0, 200, 1.0},
        {"one character", "W", 0, 4, 1.0},
        {"plain words", "Shree Ganesh Traders Private Limited", 0, 80, 1.0},
        {"semibold at a larger scale", "Shree Ganesh Traders Private Limited", 1, 120, 1.5},
        {"narrow box", "Shree Ganesh Traders", 0, 12, 1.0},
        {"Devanagari", repeated(hindi, 300), 0, 150, 1.0},
        {"emoji", repeated("ab" + smile, 200), 2, 100, 1.25},
        {"ten thousand characters", repeated("Ganesh Co ", 10000), 0, 260, 1.0},
        {"ten thousand mixed", repeated("Om \xE2\x82\xB9" + hindi + smile, 30000), 0, 290, 1.0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 10);
        Painter p(canvas, c.scale);
        const std::size_t got = p.fitting_end(c.text, kEllipsis, c.font, c.width);
        // The slow rule from a start far enough back: what is left there is
        // still much wider than the box.
        std::size_t from = 0;
        for (std::size_t back = 100; back < c.text.size(); back += 100) {
            from = utf8_boundary(c.text, c.text.size() - back);
            if (p.text_width(c.text.substr(from), c.font) > c.width * 2) break;
            from = 0;
        }
        EXPECT_EQ(got, dropped_one_by_one(p, c.text, kEllipsis, c.font, c.width, from));
        EXPECT_EQ(utf8_boundary(c.text, got), got);
    }
}

}  // namespace
