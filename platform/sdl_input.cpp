/*
 * Turns SDL key presses and typed text into the program's key-down and character events. A press
 * is first given a virtual-key number, tried in turn by fixed scancode, by the character on the
 * key and by its position on a US keyboard. The translator then decides whether right Alt acts as
 * AltGr and remembers the answer. The text that follows a press relies on that memory, so key_down
 * must run before text for the same key.
 */
#include "platform/sdl_input.h"

#include <SDL.h>

namespace plat::sdlmap {

// The header repeats SDL's modifier bits without including SDL; these checks stop the build if the
// two sets ever differ, since raw SDL modifier values are tested against them.
static_assert(MOD_LSHIFT == KMOD_LSHIFT && MOD_RSHIFT == KMOD_RSHIFT);
static_assert(MOD_LCTRL == KMOD_LCTRL && MOD_RCTRL == KMOD_RCTRL);
static_assert(MOD_LALT == KMOD_LALT && MOD_RALT == KMOD_RALT);
static_assert(MOD_NUM == KMOD_NUM && MOD_CAPS == KMOD_CAPS && MOD_MODE == KMOD_MODE);

namespace {

constexpr unsigned kCtrl = MOD_LCTRL | MOD_RCTRL;
constexpr unsigned kAlt = MOD_LALT | MOD_RALT;
constexpr unsigned kShift = MOD_LSHIFT | MOD_RSHIFT;

// Keys whose number does not depend on the layout.
int fixed_key(int sc, bool numlock) {
    // A result of 0 means the key is not fixed and the caller goes on to the character and
    // position rules.
    switch (sc) {
        case SDL_SCANCODE_RETURN: return VK_RETURN;
        case SDL_SCANCODE_RETURN2: return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
        case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_INSERT: return VK_INSERT;
        case SDL_SCANCODE_HOME: return VK_HOME;
        case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
        case SDL_SCANCODE_DELETE: return VK_DELETE;
        case SDL_SCANCODE_END: return VK_END;
        case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
        case SDL_SCANCODE_RIGHT: return VK_RIGHT;
        case SDL_SCANCODE_LEFT: return VK_LEFT;
        case SDL_SCANCODE_DOWN: return VK_DOWN;
        case SDL_SCANCODE_UP: return VK_UP;
        case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDL_SCANCODE_APPLICATION: return VK_APPS;
        case SDL_SCANCODE_HELP: return VK_HELP;
        // Left and right keys share one number here; only the modifier bits still tell the sides
        // apart.
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return VK_CONTROL;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_MODE: return VK_MENU;
        case SDL_SCANCODE_LGUI: return VK_LWIN;
        case SDL_SCANCODE_RGUI: return VK_RWIN;
        // Keypad operators and Enter, whatever NumLock says.
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
        default: break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    // SDL's scancodes for F13 to F24 do not follow on from F12, so they need a range of their own:
    // F13 gives VK_F1 + 12.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
    // Keypad digits and point: digits with NumLock on, navigation keys off.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) {
        // Both tables are in scancode order, 1 to 9, then 0, then the point, and must stay the
        // same length. Keypad 7 has index 6: VK_NUMPAD7 with NumLock on, VK_HOME with it off.
        static constexpr int digits[] = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4,
                                         VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8,
                                         VK_NUMPAD9, VK_NUMPAD0, VK_DECIMAL};
        static constexpr int nav[] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                      VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};
        int i = sc - SDL_SCANCODE_KP_1;
        return numlock ? digits[i] : nav[i];
    }
    return 0;
}

// Punctuation keys by the character they type (US naming of the keys).
int oem_of_char(std::int32_t c) {
    switch (c) {
        case ';': return VK_OEM_1;
        case '=': return VK_OEM_PLUS;
        case ',': return VK_OEM_COMMA;
        case '-': return VK_OEM_MINUS;
        case '.': return VK_OEM_PERIOD;
        case '/': return VK_OEM_2;
        case '`': return VK_OEM_3;
        case '[': return VK_OEM_4;
        case '\\': return VK_OEM_5;
        case ']': return VK_OEM_6;
        case '\'': return VK_OEM_7;
        default: return 0;
    }
}

// Character keys by their position (US layout), for layouts whose characters
// are not ASCII.
int by_position(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return VK_A + (sc - SDL_SCANCODE_A);
    // Scancodes run 1 to 9 and then 0, so 0 cannot be part of this sum and has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    switch (sc) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
        default: return 0;
    }
}

// First code point of a UTF-8 text (0 when empty or broken).
char32_t first_code_point(std::string_view s) {
    if (s.empty()) return 0;
    auto b = static_cast<unsigned char>(s[0]);
    // Reads without a bounds check, so each use below tests the size first.
    auto cont = [&](std::size_t i) { return static_cast<unsigned char>(s[i]) & 0x3Fu; };
    if (b < 0x80) return b;
    // Two-byte example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is é.
    if ((b >> 5) == 6 && s.size() >= 2) return ((b & 0x1Fu) << 6) | cont(1);
    if ((b >> 4) == 14 && s.size() >= 3) return ((b & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
    if ((b >> 3) == 30 && s.size() >= 4)
        return ((b & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    return 0;
}

// Folds ASCII letters only, so that Shift or Caps Lock alone does not make a typed letter look
// different from its key.
char32_t fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

int vk_from_sdl(std::int32_t sym, int scancode, unsigned mod) {
    // Fixed keys come first because the NumLock state matters only to them.
    if (int vk = fixed_key(scancode, (mod & MOD_NUM) != 0)) return vk;
    // The character wins over the position: the AZERTY key in the US Q place has sym 'a' and gives
    // 'A'.
    if (sym >= 'a' && sym <= 'z') return sym - 'a' + 'A';
    if (sym >= 'A' && sym <= 'Z') return sym;
    // The digit row gives digits on every layout (AZERTY types symbols there).
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) return by_position(scancode);
    if (sym >= '0' && sym <= '9') return sym;
    // Has to come after the digit row: the AZERTY 6 key has sym '-' and would otherwise become
    // VK_OEM_MINUS.
    if (int vk = oem_of_char(sym)) return vk;
    return by_position(scancode);
}

Mods KeyTranslator::mods_of(unsigned mod, bool altgr) {
    Mods m;
    m.ctrl = (mod & kCtrl) != 0 || altgr;
    m.alt = (mod & kAlt) != 0 || altgr;
    m.shift = (mod & kShift) != 0;
    return m;
}

Event KeyTranslator::key_down(std::int32_t sym, int scancode, unsigned mod,
                              std::string_view following_text) {
    Event e;
    int vk = vk_from_sdl(sym, scancode, mod);
    // Leaves before last_altgr_ is written, so a key without a number keeps the previous answer.
    if (vk == 0) return e;
    bool altgr = (mod & MOD_MODE) != 0;
    // The mode bit settles it at once. Otherwise only right Alt without left Alt or Ctrl is in
    // question, and the typed text decides.
    if (!altgr && (mod & MOD_RALT) && !(mod & MOD_LALT) && !(mod & kCtrl)) {
        char32_t typed = first_code_point(following_text);
        // Right Alt with E typing € differs from sym 'e' and counts as AltGr; typing 'e' or
        // nothing stays plain Alt.
        altgr = typed != 0 && (sym <= 0 || fold(typed) != fold(static_cast<char32_t>(sym)));
    }
    last_altgr_ = altgr;
    Mods m = mods_of(mod, altgr);
    e.type = EventType::KeyDown;
    e.vk = vk;
    e.ctrl = m.ctrl;
    e.alt = m.alt;
    e.shift = m.shift;
    // AltGr sets this too, because mods_of reports it as Ctrl+Alt.
    e.system = m.alt;
    return e;
}

void KeyTranslator::text(std::string_view s, unsigned mod, std::vector<Event>& out) {
    // The remembered answer holds only while right Alt is still down.
    bool altgr = (mod & MOD_MODE) != 0 || (last_altgr_ && (mod & MOD_RALT));
    if (!altgr && (mod & (kCtrl | kAlt))) return;
    // With AltGr the real bits are replaced by plain Ctrl+Alt, which loses Shift; the next line
    // puts it back.
    Mods m = mods_of(altgr ? 0 : mod, altgr);
    m.shift = (mod & kShift) != 0;
    auto push = [&](char16_t u) {
        Event e;
        e.type = EventType::Char;
        e.ch = u;
        e.ctrl = m.ctrl;
        e.alt = m.alt;
        e.shift = m.shift;
        out.push_back(e);
    };
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // A byte that cannot start a sequence counts as length 1; it decodes to 0 and is skipped,
        // so the loop always moves on.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is dropped.
        if (i + len > s.size()) break;
        char32_t cp = first_code_point(s.substr(i, len));
        i += len;
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) continue;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the top bits 0x3D give D83D, the low ten bits 0x200 give
            // DE00.
            cp -= 0x10000;
            push(static_cast<char16_t>(0xD800 + (cp >> 10)));
            push(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            push(static_cast<char16_t>(cp));
        }
    }
}

}  // namespace plat::sdlmap
