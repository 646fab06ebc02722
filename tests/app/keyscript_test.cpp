// The key script: parsing, playing and the ".done" file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/keyscript.h"
#include "app/utf16.h"
#include "tests/app/test_screens.h"
#include "tests/support/app_harness.h"

using apptest::ch_key;
using apptest::vk_key;
using testsupport::AppHarness;

namespace {

// Passes no pointer list, so a pointer item in the text would be skipped here.
std::vector<Key> parse(std::string_view utf8) {
    std::vector<Key> out;
    parse_key_script(to_wide(utf8), out);
    return out;
}

Key shift_key(int vk) { return vk_key(vk, false, false, true); }

}  // namespace

// Each script must give exactly its list of keys, in order; the script itself is printed when a
// case fails.
TEST(KeyScriptParse, Items) {
    struct Case {
        const char* script;
        std::vector<Key> keys;
    };
    // ^ is Ctrl, % is Alt and + is Shift, in either order and harmless when repeated. With Ctrl or
    // Alt a letter becomes the virtual key of its capital, so ^s and ^S are the same. + before a
    // plain character is itself a character: +a gives two keys. A modifier with nothing after it
    // is a character too, so x^% ends in Ctrl with '%'. Unknown or lower-case names vanish
    // together with their modifiers, line breaks are dropped even inside a name, and an unclosed
    // brace drops the rest.
    const Case cases[] = {
        {"abc{ENTER}", {ch_key(u'a'), ch_key(u'b'), ch_key(u'c'), vk_key(13)}},
        {"^{F5}", {vk_key(116, true)}},
        {"%{F2}", {vk_key(113, false, true)}},
        {"+{TAB}", {shift_key(9)}},
        {"{+}", {ch_key(u'+')}},
        {"+{+}", {ch_key(u'+')}},
        {"+a", {ch_key(u'+'), ch_key(u'a')}},
        {"^s", {vk_key('S', true)}},
        {"%^t", {vk_key('T', true, true)}},
        {"^%t", {vk_key('T', true, true)}},
        {"^%{F4}", {vk_key(115, true, true)}},
        {"^+{TAB}", {vk_key(9, true, false, true)}},
        {"^^a", {vk_key('A', true)}},
        {"x^%", {ch_key(u'x'), vk_key('%', true)}},
        {"^S", {vk_key('S', true)}},
        {"%f", {vk_key('F', false, true)}},
        {"{^}{%}{{}{}}", {ch_key(u'^'), ch_key(u'%'), ch_key(u'{'), ch_key(u'}')}},
        {"a\r\nb\n{EN\r\nTER}", {ch_key(u'a'), ch_key(u'b'), vk_key(13)}},
        {"{ESC}{BS}{DEL}{END}{HOME}{PGUP}{PGDN}{LEFT}{RIGHT}{UP}{DOWN}",
         {vk_key(27), vk_key(8), vk_key(46), vk_key(35), vk_key(36), vk_key(33), vk_key(34), vk_key(37),
          vk_key(39), vk_key(38), vk_key(40)}},
        {"{F1}{F12}", {vk_key(112), vk_key(123)}},
        {"a{WAIT}b", {ch_key(u'a'), vk_key(-5), ch_key(u'b')}},
        {"{NOPE}x", {ch_key(u'x')}},
        {"{enter}x", {ch_key(u'x')}},
        {"^{a}x", {ch_key(u'x')}},
        {"x^", {ch_key(u'x'), ch_key(u'^')}},
        {"x%", {ch_key(u'x'), ch_key(u'%')}},
        {"ab{ENTER", {ch_key(u'a'), ch_key(u'b')}},
        {"a{", {ch_key(u'a')}},
        {"\u20B9{ENTER}", {ch_key(u'\u20B9'), vk_key(13)}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.script), c.keys) << c.script;
}

namespace {

// Plays scripts through a whole App. Each test keeps the harness that start() returns, and time
// moves only when the test advances it, so keys can be counted tick by tick.
class ScriptTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Uses the same file name each time, so a test that needs two scripts at once writes its own
    // files.
    std::string script_path(const std::string& text) {
        std::string p = dir.str("script.txt");
        testsupport::write_file(p, text);
        return p;
    }
    // Starts the App with the given arguments. Script keys come only with the timer, so a screen
    // pushed right after start-up still gets the first one.
    std::unique_ptr<AppHarness> start(const std::vector<std::string>& args) {
        testsupport::HarnessOptions o;
        o.args = args;
        o.start = false;
        auto h = std::make_unique<AppHarness>(o);
        screen = new apptest::RecordingScreen("Script Target");
        // The screen goes on before start-up pushes the first one; put it on top after.
        h->start();
        h->app().push(std::unique_ptr<Screen>(screen));
        return h;
    }
    // Owned by the App once pushed; valid only while the harness from start() lives.
    apptest::RecordingScreen* screen = nullptr;
};

}  // namespace

TEST_F(ScriptTest, PlaysAndWritesTheDoneFile) {
    auto path = script_path("abc{ENTER}");
    auto h = start({"--play", path});
    EXPECT_EQ(h->platform().timers().at(kTimerKeyScript), 30u);
    // One tick plays all four keys, reaches the end, writes the done file and takes the timer
    // away.
    h->advance(30);
    EXPECT_EQ(screen->keys, (std::vector<Key>{ch_key(u'a'), ch_key(u'b'), ch_key(u'c'), vk_key(13)}));
    EXPECT_EQ(testsupport::read_file(path + ".done"), "done 4 keys\n");
    EXPECT_EQ(h->platform().timers().count(kTimerKeyScript), 0u);
}

TEST_F(ScriptTest, HundredCharactersPlayInThreeTicks) {
    // A tick plays at most 40 keys, so 100 characters go as 40, 40 and 20.
    auto path = script_path(std::string(100, 'x'));
    auto h = start({"--play", path});
    h->advance(30);
    EXPECT_EQ(screen->keys.size(), 40u);
    h->advance(30);
    EXPECT_EQ(screen->keys.size(), 80u);
    // The file may appear only after the last key, so that finding it means the script has ended.
    EXPECT_FALSE(std::filesystem::exists(path + ".done"));
    h->advance(30);
    EXPECT_EQ(screen->keys.size(), 100u);
    EXPECT_EQ(testsupport::read_file(path + ".done"), "done 100 keys\n");
}

TEST_F(ScriptTest, WaitAfterEveryKeyPlaysOneKeyPerTick) {
    // A WAIT ends its tick. The third tick plays c and then the last WAIT, which is the end of the
    // script, so no fourth tick is needed before the done file is there.
    auto path = script_path("a{WAIT}b{WAIT}c{WAIT}");
    auto h = start({"--play", path});
    for (size_t n = 1; n <= 3; ++n) {
        h->advance(30);
        EXPECT_EQ(screen->keys.size(), n);
    }
    EXPECT_EQ(testsupport::read_file(path + ".done"), "done 6 keys\n") << "WAIT items count";
}

TEST_F(ScriptTest, SeveralScriptsAppendAndTheLastNamesTheDoneFile) {
    std::string a = dir.str("a.txt"), b = dir.str("b.txt");
    testsupport::write_file(a, "x");
    testsupport::write_file(b, "yz");
    // The keys join into one list, x then yz, short enough for one tick; the count of 3 covers
    // both files.
    auto h = start({"--play", a, "--play", b});
    h->advance(30);
    EXPECT_EQ(screen->keys.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(a + ".done"));
    EXPECT_EQ(testsupport::read_file(b + ".done"), "done 3 keys\n");
}

TEST_F(ScriptTest, MissingFileGivesNoKeysAndRemovesTheOldDoneFile) {
    std::string p = dir.str("missing.txt");
    // Left as if by an earlier run: if it stayed, it would pass for the result of this one.
    testsupport::write_file(p + ".done", "done 9 keys\n");
    auto h = start({"--play", p});
    EXPECT_FALSE(std::filesystem::exists(p + ".done"));
    // With no keys there is no timer, so no tick can write a new done file either.
    EXPECT_EQ(h->platform().timers().count(kTimerKeyScript), 0u);
    h->advance(100);
    EXPECT_FALSE(std::filesystem::exists(p + ".done"));
}

TEST_F(ScriptTest, PlayAsLastArgumentIsIgnored) {
    // The option needs a path after it; without one the script stays empty and no timer is set.
    auto h = start({"--play"});
    EXPECT_TRUE(h->app().script.empty());
    EXPECT_EQ(h->platform().timers().count(kTimerKeyScript), 0u);
}

TEST_F(ScriptTest, ScriptedCtrlAltTIsAnOrdinaryKey) {
    auto path = script_path("^%t");  // one key, Ctrl+Alt+T
    auto h = start({"--play", path});
    // Remembered before the key plays: the key must reach the screen and leave the mode as it was.
    bool mode = h->app().classic_mode;
    h->advance(30);
    EXPECT_EQ(h->app().classic_mode, mode);
    EXPECT_FALSE(screen->keys.empty());
}

// Pointer items become markers in the key list, each naming its item in the
// pointer list; malformed ones are skipped like unknown names.
TEST(KeyScriptParse, PointerItems) {
    std::vector<Key> out;
    std::vector<ScriptPointer> pointers;
    // Only the first three pointer items count. The others lack a number, have letters for
    // numbers, carry a modifier or have a number too many. The ^ goes with its skipped item and
    // does not turn the final b into Ctrl+B.
    parse_key_script(to_wide("a{CLICK 10 20}{DCLICK 5 6}{WHEEL -2}{CLICK 1}{CLICK a b}^{CLICK 1 2}{WHEEL 1 2}b"), out,
                     &pointers);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], ch_key(u'a'));
    EXPECT_EQ(out[4], ch_key(u'b'));
    ASSERT_EQ(pointers.size(), 3u);
    // Marker i stands at out[i + 1], after the a, and its ch holds the index into the pointer list
    // rather than a character.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i) + 1].vk, kScriptPointer);
        EXPECT_EQ(out[static_cast<std::size_t>(i) + 1].ch, i);
    }
    EXPECT_EQ(pointers[0].kind, ScriptPointer::Click);
    EXPECT_EQ(pointers[0].x, 10);
    EXPECT_EQ(pointers[0].y, 20);
    EXPECT_EQ(pointers[1].kind, ScriptPointer::DoubleClick);
    EXPECT_EQ(pointers[2].kind, ScriptPointer::Wheel);
    EXPECT_EQ(pointers[2].notches, -2);

    std::vector<Key> plain;
    parse_key_script(to_wide("{CLICK 1 2}x"), plain);  // no pointer list: skipped
    EXPECT_EQ(plain, std::vector<Key>{ch_key(u'x')});
}

// A played pointer item reaches the screen as the window's own events would:
// the pointer moves there, presses (twice for a double click), or turns the
// wheel by notches of 120.
TEST_F(ScriptTest, PointerItemsPlayAsWindowEvents) {
    auto path = script_path("{CLICK 300 200}{DCLICK 310 210}{WHEEL -2}x");
    auto h = start({"--play", path});
    screen->takes_wheel = true;
    h->advance(30);
    // The script gives window positions, while the screen gets x counted from its own left edge,
    // past the side bar and the content offset; y is passed on unchanged.
    const int dx = h->app().sidebar_w + h->app().content_x;
    // A classic screen takes the second press of a double click as a click.
    EXPECT_EQ(screen->clicks, (std::vector<std::pair<int, int>>{{300 - dx, 200}, {310 - dx, 210}, {310 - dx, 210}}));
    // Two notches of 120 arrive as one turn of -240.
    EXPECT_EQ(screen->wheels, std::vector<int>{-240});
    EXPECT_EQ(screen->keys, std::vector<Key>{ch_key(u'x')});
    // Counts script items, not events: the double click is one item although it gives two clicks.
    EXPECT_EQ(testsupport::read_file(path + ".done"), "done 4 keys\n");
}
