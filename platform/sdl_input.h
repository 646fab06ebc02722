#pragma once
// Translation of SDL keyboard input into key-down and character events, kept
// apart from SDL's headers so that tests can feed it plain numbers: SDL key
// codes (printable keys are their character, others scancode | 1 << 30),
// scancodes (USB usage numbers) and SDL modifier bits.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat::sdlmap {

// SDL modifier bits (the same numbers as SDL's KMOD_ values).
inline constexpr unsigned MOD_LSHIFT = 0x0001, MOD_RSHIFT = 0x0002;
inline constexpr unsigned MOD_LCTRL = 0x0040, MOD_RCTRL = 0x0080;
inline constexpr unsigned MOD_LALT = 0x0100, MOD_RALT = 0x0200;
inline constexpr unsigned MOD_NUM = 0x1000, MOD_CAPS = 0x2000, MOD_MODE = 0x4000;

// The virtual-key number of a key; 0 for keys the program has no number for.
// Letters and digits follow the key's character when it is an ASCII letter or
// digit and the key's position otherwise (non-Latin layouts); punctuation keys
// and the keypad follow the position; the keypad digits and point give
// navigation keys while NumLock is off.
int vk_from_sdl(std::int32_t sym, int scancode, unsigned mod);

// Turns one key press and the text it typed into events.
class KeyTranslator {
public:
    // A key went down. following_text is the text the key typed (the text
    // event queued behind it), empty when none. Right Alt counts as AltGr
    // (Ctrl+Alt, as the program expects it) when the key typed a character
    // other than its own; otherwise it is a plain Alt. Returns a KeyDown
    // event, or an event of type None for keys without a number.
    Event key_down(std::int32_t sym, int scancode, unsigned mod, std::string_view following_text);
    // Text typed (UTF-8): appended to out as Char events, one per UTF-16 unit
    // (surrogate pairs high first), unless Ctrl or Alt was held; text typed
    // with AltGr is kept and carries ctrl and alt.
    void text(std::string_view utf8, unsigned mod, std::vector<Event>& out);

    // Modifier flags as the program sees them: AltGr counts as Ctrl+Alt.
    static Mods mods_of(unsigned mod, bool altgr);

private:
    bool last_altgr_ = false;
};

}  // namespace plat::sdlmap
