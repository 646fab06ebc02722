#include "app/theme.h"

namespace {

// #RRGGBB as written in the palette tables, turned into a colour value.
constexpr std::uint32_t hex(std::uint32_t rrggbb) {
    return rgb(static_cast<int>(rrggbb >> 16), static_cast<int>((rrggbb >> 8) & 0xFF), static_cast<int>(rrggbb & 0xFF));
}

// Entries in the order of the Palette fields.
constexpr Palette tally_light = {
    hex(0x2364B4),  // link
    hex(0xFEC229),  // busy_bar
    hex(0x000000),  // text
    hex(0xB91C1C),  // error
    hex(0x777C83),  // text_faint
    hex(0xFEC229),  // focus_fill
    hex(0x4A5560),  // text_soft
    hex(0xB7C7D4),  // border
    hex(0xF0F0F0),  // page
    hex(0xFFFFFF),  // on_bar
    hex(0xFFF1C7),  // tint
    hex(0x8A2A00),  // hotkey
    hex(0xE4F1FF),  // soft_fill
    hex(0xFEE2E2),  // error_fill
    hex(0xFEE8AB),  // selection_fill
    hex(0xFEC229),  // mark_fill
    hex(0xB7BEC4),  // shadow
    hex(0x000000),  // on_accent
    hex(0x15803D),  // positive
    hex(0xFFFFFF),  // card
    hex(0xDCEEFC),  // hover_fill
    hex(0x2F7AD0),  // progress
    hex(0x2364B4),  // accent
    hex(0x1B4F8F),  // accent_text
    hex(0x4A3800),  // selection_text
    hex(0xC99610),  // accent_line
};

constexpr Palette tally_dark = {
    hex(0x7DD3FC),  // link
    hex(0xFDE68A),  // busy_bar
    hex(0xF1F5F9),  // text
    hex(0xF87171),  // error
    hex(0x94A3B8),  // text_faint
    hex(0xE0A419),  // focus_fill
    hex(0xCBD5E1),  // text_soft
    hex(0x334155),  // border
    hex(0x0F172A),  // page
    hex(0xF1F5F9),  // on_bar
    hex(0x2A4A75),  // tint
    hex(0x6B2E00),  // hotkey
    hex(0x1A2436),  // soft_fill
    hex(0x451A1A),  // error_fill
    hex(0x273449),  // selection_fill
    hex(0x5A4810),  // mark_fill
    hex(0x050810),  // shadow
    hex(0x111111),  // on_accent
    hex(0x4ADE80),  // positive
    hex(0x1E293B),  // card
    hex(0x273449),  // hover_fill
    hex(0x3B82F6),  // progress
    hex(0x1E3A5F),  // accent
    hex(0x93C5FD),  // accent_text
    hex(0x3B2F05),  // selection_text
    hex(0x60A5FA),  // accent_line
};

constexpr Palette kesto_light = {
    hex(0x004AAD),  // link
    hex(0xF5A623),  // busy_bar
    hex(0x0F1E36),  // text
    hex(0xB42318),  // error
    hex(0x8A94A6),  // text_faint
    hex(0x004AAD),  // focus_fill
    hex(0x4A5872),  // text_soft
    hex(0xDAE2EE),  // border
    hex(0xF4F6FA),  // page
    hex(0xFFFFFF),  // on_bar
    hex(0xCFE0FA),  // tint
    hex(0xFFC94A),  // hotkey
    hex(0xF1F5FC),  // soft_fill
    hex(0xFDECEC),  // error_fill
    hex(0xFFF6DA),  // selection_fill
    hex(0xFFE4A0),  // mark_fill
    hex(0xCBD5E3),  // shadow
    hex(0xFFFFFF),  // on_accent
    hex(0x1E7E4F),  // positive
    hex(0xFFFFFF),  // card
    hex(0xE4ECF8),  // hover_fill
    hex(0x2F6FD0),  // progress
    hex(0x004AAD),  // accent
    hex(0x0A3D8F),  // accent_text
    hex(0xE4ECF8),  // selection_text
    hex(0xD9920B),  // accent_line
};

constexpr Palette kesto_dark = {
    hex(0x8CC4FF),  // link
    hex(0xF5B544),  // busy_bar
    hex(0xEEF2FA),  // text
    hex(0xFF8080),  // error
    hex(0x8E9BB2),  // text_faint
    hex(0x2F6BD6),  // focus_fill
    hex(0xC2CCDD),  // text_soft
    hex(0x364562),  // border
    hex(0x0A0F1A),  // page
    hex(0xFFFFFF),  // on_bar
    hex(0x2A4775),  // tint
    hex(0xF5B544),  // hotkey
    hex(0x202C45),  // soft_fill
    hex(0x451E22),  // error_fill
    hex(0x3A3418),  // selection_fill
    hex(0x6A5512),  // mark_fill
    hex(0x03060D),  // shadow
    hex(0xFFFFFF),  // on_accent
    hex(0x5EE095),  // positive
    hex(0x1A2438),  // card
    hex(0x273757),  // hover_fill
    hex(0x5B8DEF),  // progress
    hex(0x2F6BD6),  // accent
    hex(0x9FC4FF),  // accent_text
    hex(0xB9C8E2),  // selection_text
    hex(0xF5B544),  // accent_line
};

}  // namespace

Palette palette = kesto_light;

Palette theme_palette(std::string_view name, bool dark) {
    if (name == "Tally") return dark ? tally_dark : tally_light;
    return dark ? kesto_dark : kesto_light;
}

void apply_theme(std::string_view name, bool dark) { palette = theme_palette(name, dark); }
