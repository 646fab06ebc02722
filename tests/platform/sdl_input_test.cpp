// Keyboard translation of the SDL back end, fed with plain SDL numbers
// (key codes, USB scancodes and modifier bits).
#include "platform/sdl_input.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace plat;
using namespace plat::sdlmap;

constexpr std::int32_t kScanMask = 1 << 30;  // key codes of keys without a character
// Sets the marker bit on the scancode, as SDL does for such keys: 58 (F1) becomes 0x4000003A.
constexpr std::int32_t nonchar(int scancode) { return scancode | kScanMask; }

// One key press and the virtual key expected for it. sym is what the active layout puts on the
// key, scancode is its physical position, and mod holds the modifier bits. A vk of 0 means that
// the key has no virtual key.
struct KeyCase {
    const char* what;
    std::int32_t sym;
    int scancode;
    unsigned mod;
    int vk;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

// A readable test name from a case's description: letters and digits kept,
// every other run of characters one underscore.
std::string test_name(const char* what) {
    // "AZERTY & on the 1 position" becomes AZERTY_on_the_1_position: the space, ampersand and
    // space collapse into one underscore. Separators at the start are dropped because out is still
    // empty, and those at the end are popped. Two descriptions that differ only in punctuation
    // would give the same name, which GoogleTest does not accept within a suite.
    std::string out;
    for (const char* p = what; *p; ++p) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    // GoogleTest rejects an empty parameter name, so a description without letters or digits still
    // gets one.
    return out.empty() ? "none" : out;
}

class SdlKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyTable, GivesTheVirtualKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(vk_from_sdl(c.sym, c.scancode, c.mod), c.vk) << c.what;
}

// The cases pin down which input wins. A Latin letter or known punctuation mark follows the
// layout's symbol, so q at position 4 is Q. A symbol without a key of its own falls back to the
// position: Cyrillic ef at 4 is A, u-umlaut at 47 is VK_OEM_4. The digit row goes by position, so
// & at 30 is still 1. Keypad digits and the point depend on NumLock: 89 is VK_NUMPAD1 with MOD_NUM
// and VK_END without it.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyTable,
    ::testing::Values(
        KeyCase{"a", 'a', 4, 0, 'A'}, KeyCase{"shift z", 'z', 29, MOD_LSHIFT, 'Z'},
        KeyCase{"AZERTY q on the A position", 'q', 4, 0, 'Q'},
        KeyCase{"Cyrillic ef on the A position", 0x444, 4, 0, 'A'},
        KeyCase{"AZERTY & on the 1 position", '&', 30, 0, '1'}, KeyCase{"1", '1', 30, 0, '1'},
        KeyCase{"0", '0', 39, 0, '0'}, KeyCase{"9", '9', 38, 0, '9'},
        KeyCase{"AZERTY comma on the M position", ',', 16, 0, VK_OEM_COMMA},
        KeyCase{"semicolon", ';', 51, 0, VK_OEM_1}, KeyCase{"equals", '=', 46, 0, VK_OEM_PLUS},
        KeyCase{"comma", ',', 54, 0, VK_OEM_COMMA}, KeyCase{"minus", '-', 45, 0, VK_OEM_MINUS},
        KeyCase{"period", '.', 55, 0, VK_OEM_PERIOD}, KeyCase{"slash", '/', 56, 0, VK_OEM_2},
        KeyCase{"grave", '`', 53, 0, VK_OEM_3}, KeyCase{"left bracket", '[', 47, 0, VK_OEM_4},
        KeyCase{"backslash", '\\', 49, 0, VK_OEM_5}, KeyCase{"right bracket", ']', 48, 0, VK_OEM_6},
        KeyCase{"apostrophe", '\'', 52, 0, VK_OEM_7},
        KeyCase{"ISO extra key", '<', 100, 0, VK_OEM_102},
        KeyCase{"German u-umlaut by position", 0xFC, 47, 0, VK_OEM_4},
        KeyCase{"Enter", '\r', 40, 0, VK_RETURN}, KeyCase{"Escape", 27, 41, 0, VK_ESCAPE},
        KeyCase{"Backspace", 8, 42, 0, VK_BACK}, KeyCase{"Tab", 9, 43, 0, VK_TAB},
        KeyCase{"Space", ' ', 44, 0, VK_SPACE}, KeyCase{"Delete", 127, 76, 0, VK_DELETE},
        KeyCase{"F1", nonchar(58), 58, 0, VK_F1}, KeyCase{"F4 with Alt", nonchar(61), 61, MOD_LALT, VK_F4},
        KeyCase{"F12", nonchar(69), 69, 0, VK_F12}, KeyCase{"F13", nonchar(104), 104, 0, 0x7C},
        KeyCase{"F24", nonchar(115), 115, 0, VK_F24},
        KeyCase{"Insert", nonchar(73), 73, 0, VK_INSERT}, KeyCase{"Home", nonchar(74), 74, 0, VK_HOME},
        KeyCase{"Page Up", nonchar(75), 75, 0, VK_PRIOR}, KeyCase{"End", nonchar(77), 77, 0, VK_END},
        KeyCase{"Page Down", nonchar(78), 78, 0, VK_NEXT},
        KeyCase{"Right", nonchar(79), 79, 0, VK_RIGHT}, KeyCase{"Left", nonchar(80), 80, 0, VK_LEFT},
        KeyCase{"Down", nonchar(81), 81, 0, VK_DOWN}, KeyCase{"Up", nonchar(82), 82, 0, VK_UP},
        KeyCase{"Pause", nonchar(72), 72, 0, VK_PAUSE}, KeyCase{"Menu key", nonchar(101), 101, 0, VK_APPS},
        KeyCase{"left Shift", nonchar(225), 225, MOD_LSHIFT, VK_SHIFT},
        KeyCase{"right Ctrl", nonchar(228), 228, MOD_RCTRL, VK_CONTROL},
        KeyCase{"left Alt", nonchar(226), 226, MOD_LALT, VK_MENU},
        KeyCase{"right Alt", nonchar(230), 230, MOD_RALT, VK_MENU},
        KeyCase{"keypad 1, NumLock on", nonchar(89), 89, MOD_NUM, VK_NUMPAD1},
        KeyCase{"keypad 1, NumLock off", nonchar(89), 89, 0, VK_END},
        KeyCase{"keypad 2, NumLock off", nonchar(90), 90, 0, VK_DOWN},
        KeyCase{"keypad 5, NumLock off", nonchar(93), 93, 0, VK_CLEAR},
        KeyCase{"keypad 9, NumLock off", nonchar(97), 97, 0, VK_PRIOR},
        KeyCase{"keypad 0, NumLock on", nonchar(98), 98, MOD_NUM, VK_NUMPAD0},
        KeyCase{"keypad 0, NumLock off", nonchar(98), 98, 0, VK_INSERT},
        KeyCase{"keypad point, NumLock on", nonchar(99), 99, MOD_NUM, VK_DECIMAL},
        KeyCase{"keypad point, NumLock off", nonchar(99), 99, 0, VK_DELETE},
        KeyCase{"keypad Enter", nonchar(88), 88, 0, VK_RETURN},
        KeyCase{"keypad plus", nonchar(87), 87, 0, VK_ADD},
        KeyCase{"keypad minus", nonchar(86), 86, MOD_NUM, VK_SUBTRACT},
        KeyCase{"keypad times", nonchar(85), 85, 0, VK_MULTIPLY},
        KeyCase{"keypad divide", nonchar(84), 84, 0, VK_DIVIDE},
        KeyCase{"mute has no number", nonchar(127), 127, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return test_name(info.param.what); });

// The translator comes in by reference so that a test can feed the key press and then its text to
// the same object, in the order SDL reports them.
std::vector<Event> typed(KeyTranslator& t, std::string_view text, unsigned mod) {
    std::vector<Event> out;
    t.text(text, mod, out);
    return out;
}

// The key event carries the virtual key and the character follows as an event of its own, so one
// press of A yields 'A' from key_down and u'a' from text.
TEST(SdlKeys, PlainLetterComesAsKeyAndCharacter) {
    KeyTranslator t;
    Event k = t.key_down('a', 4, 0, "a");
    EXPECT_EQ(k.type, EventType::KeyDown);
    EXPECT_EQ(k.vk, 'A');
    EXPECT_FALSE(k.ctrl || k.alt || k.shift || k.system);
    auto chars = typed(t, "a", 0);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].type, EventType::Char);
    EXPECT_EQ(chars[0].ch, u'a');
    EXPECT_FALSE(chars[0].ctrl || chars[0].alt);
}

// The symbol stays the unshifted 'a' while the text is already "A". Shift is therefore reported as
// a flag on both events and is not applied to the character a second time.
TEST(SdlKeys, ShiftedCharacterKeepsShift) {
    KeyTranslator t;
    Event k = t.key_down('a', 4, MOD_RSHIFT, "A");
    EXPECT_TRUE(k.shift);
    auto chars = typed(t, "A", MOD_RSHIFT);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].ch, u'A');
    EXPECT_TRUE(chars[0].shift);
}

TEST(SdlKeys, CtrlAndAltCombinationsTypeNoText) {
    struct Case {
        const char* what;
        std::int32_t sym;
        int sc;
        unsigned mod;
        const char* text;
        bool ctrl, alt;
    };
    for (const Case& c : {Case{"Ctrl+A", 'a', 4, MOD_LCTRL, "a", true, false},
                          Case{"Ctrl+Shift+S", 's', 22, MOD_RCTRL | MOD_LSHIFT, "S", true, false},
                          Case{"left Alt+K", 'k', 14, MOD_LALT, "k", false, true},
                          Case{"right Alt+K on a layout without AltGr", 'k', 14, MOD_RALT, "k", false, true},
                          Case{"Ctrl+Alt+T", 't', 23, MOD_LCTRL | MOD_LALT, "t", true, true}}) {
        // A new translator for each case keeps the modifier state of one combination from reaching
        // the next.
        KeyTranslator t;
        Event k = t.key_down(c.sym, c.sc, c.mod, c.text);
        // Moves the lower-case symbol to its capital, which is the virtual key of a letter: 'k' is
        // 107 - 97 + 65 = 75, or 'K'.
        EXPECT_EQ(k.vk, c.sym - 'a' + 'A') << c.what;
        EXPECT_EQ(k.ctrl, c.ctrl) << c.what;
        EXPECT_EQ(k.alt, c.alt) << c.what;
        // The system flag follows Alt alone, so it is also set for Ctrl+Alt+T and stays clear for
        // Ctrl+A.
        EXPECT_EQ(k.system, c.alt) << c.what;
        // Text is offered for every combination, yet no Char event may come out, or a shortcut
        // would also type its letter into a field.
        EXPECT_TRUE(typed(t, c.text, c.mod).empty()) << c.what;
    }
}

// The counterpart of the right Alt+K case above: the modifier bit is the same, but there the text
// is the key's own letter, while here it is another character. The press then reports Ctrl and Alt
// together, and its text is still delivered.
TEST(SdlKeys, AltGrCountsAsCtrlAltAndKeepsItsCharacter) {
    KeyTranslator t;
    // German layout: AltGr+E types the euro sign.
    Event k = t.key_down('e', 8, MOD_RALT, "\xE2\x82\xAC");
    EXPECT_EQ(k.vk, 'E');
    EXPECT_TRUE(k.ctrl);
    EXPECT_TRUE(k.alt);
    auto chars = typed(t, "\xE2\x82\xAC", MOD_RALT);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].ch, 0x20AC);
    EXPECT_TRUE(chars[0].ctrl && chars[0].alt);
    // The same through the Mode modifier.
    KeyTranslator m;
    m.key_down('q', 20, MOD_MODE, "@");
    chars = typed(m, "@", MOD_MODE);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].ch, u'@');
    // Once AltGr is released, Alt-free text is plain again.
    k = t.key_down('e', 8, 0, "e");
    // This translator handled the AltGr press above, so the check shows that the state is worked
    // out anew for each key and does not stick.
    EXPECT_FALSE(k.ctrl || k.alt);
    chars = typed(t, "e", 0);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_FALSE(chars[0].ctrl || chars[0].alt);
}

TEST(SdlKeys, TextBecomesUtf16Units) {
    KeyTranslator t;
    // Three, four and three bytes of UTF-8 give one, two and one units. For U+1F600, taking off
    // 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
    // 0xDE00.
    auto chars = typed(t, "\xE2\x82\xB9\xF0\x9F\x98\x80\xE0\xA4\x95", 0);  // rupee, U+1F600, ka
    std::vector<char16_t> units;
    for (const auto& e : chars) units.push_back(e.ch);
    EXPECT_EQ(units, (std::vector<char16_t>{0x20B9, 0xD83D, 0xDE00, 0x0915}));
    // Broken UTF-8 tails are dropped rather than turned into stray units.
    EXPECT_TRUE(typed(t, "\xE2\x82", 0).empty());
}

TEST(SdlKeys, KeysWithoutNumberGiveNoEvent) {
    KeyTranslator t;
    // Scancode 127 maps to virtual key 0 in the table above. key_down then returns an event of
    // type None, which a caller has to tell apart from a real key press.
    EXPECT_EQ(t.key_down(nonchar(127), 127, 0, "").type, EventType::None);
}

TEST(SdlKeys, ModsOfTreatsAltGrAsCtrlAlt) {
    // With the second argument false, only the modifier bits count. With it true, Ctrl and Alt are
    // both reported even though no bit is set, and Shift still comes from the bits alone.
    Mods m = KeyTranslator::mods_of(MOD_LSHIFT | MOD_LCTRL, false);
    EXPECT_TRUE(m.shift && m.ctrl && !m.alt);
    m = KeyTranslator::mods_of(0, true);
    EXPECT_TRUE(m.ctrl && m.alt && !m.shift);
}

}  // namespace
