#pragma once
// The colour palette every screen draws with.
//
// Two palettes exist, "Tally" and the default one ("Kesto"), each with a light
// and a dark variant. Colours are 0x00BBGGRR values (red + green*256 +
// blue*65536). apply_theme() replaces all of them at once; screens read them
// while painting, so the next paint shows the change.
#include <cstdint>
#include <string_view>

struct Palette {
    std::uint32_t link;            // links in the voucher screen
    std::uint32_t busy_bar;        // moving bar of the "Please wait" box
    std::uint32_t text;            // main text
    std::uint32_t error;           // error text and border
    std::uint32_t text_faint;      // faint / hint text
    std::uint32_t focus_fill;      // field in focus, selected pick-list row
    std::uint32_t text_soft;       // labels and secondary text
    std::uint32_t border;          // borders and lines
    std::uint32_t page;            // page background
    std::uint32_t on_bar;          // text on the top bar / on the accent colour
    std::uint32_t tint;            // strong accent tint
    std::uint32_t hotkey;          // hot-key letters of menus
    std::uint32_t soft_fill;       // buttons and soft panels
    std::uint32_t error_fill;      // background of error messages
    std::uint32_t selection_fill;  // selected row / value being edited
    std::uint32_t mark_fill;       // marked cells
    std::uint32_t shadow;          // card shadows
    std::uint32_t on_accent;       // text on focus_fill
    std::uint32_t positive;        // positive figures
    std::uint32_t card;            // card and panel background
    std::uint32_t hover_fill;      // target under the pointer
    std::uint32_t progress;        // progress bar, lighter accent
    std::uint32_t accent;          // accent fills
    std::uint32_t accent_text;     // headings and accent text
    std::uint32_t selection_text;  // text on selected rows
    std::uint32_t accent_line;     // thin accent rules
};

// The palette in force (process-wide; the default light palette at start).
extern Palette palette;

// The palette for a theme name and variant: "Tally" (exactly) selects the
// Tally palette, every other name the default one.
Palette theme_palette(std::string_view name, bool dark);

// Sets every colour of `palette` from the theme name and variant.
void apply_theme(std::string_view name, bool dark);

// Builds a colour value from its red, green and blue parts.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

// The names screens draw with. Each is a view of one palette entry, so it
// follows apply_theme().
inline const std::uint32_t& theme_text = palette.text;
inline const std::uint32_t& theme_muted = palette.text_soft;
inline const std::uint32_t& theme_faint = palette.text_faint;
inline const std::uint32_t& theme_border = palette.border;
inline const std::uint32_t& theme_page = palette.page;
inline const std::uint32_t& theme_card = palette.card;
inline const std::uint32_t& theme_tint = palette.soft_fill;
inline const std::uint32_t& theme_hover = palette.hover_fill;
inline const std::uint32_t& theme_accent = palette.accent;
inline const std::uint32_t& theme_accent_light = palette.progress;
inline const std::uint32_t& theme_accent_dark = palette.accent_text;
inline const std::uint32_t& theme_shadow = palette.shadow;
inline const std::uint32_t& theme_amber = palette.busy_bar;
inline const std::uint32_t& theme_error = palette.error;
inline const std::uint32_t& theme_error_fill = palette.error_fill;
inline const std::uint32_t& theme_on_accent = palette.on_bar;
inline const std::uint32_t& theme_select = palette.focus_fill;
inline const std::uint32_t& theme_on_select = palette.on_accent;
inline const std::uint32_t& theme_on_select_muted = palette.selection_text;
inline const std::uint32_t& theme_edit_fill = palette.selection_fill;
inline const std::uint32_t& theme_edit_line = palette.accent_line;
inline const std::uint32_t& theme_text_mark = palette.mark_fill;
inline const std::uint32_t& theme_link = palette.link;
inline const std::uint32_t& theme_hotkey = palette.hotkey;
inline const std::uint32_t& theme_positive = palette.positive;
inline const std::uint32_t& theme_accent_tint = palette.tint;

// The colour roles as the Modern drawing names them; views of the same
// palette entries.
namespace theme {
inline const std::uint32_t& text = palette.text;
inline const std::uint32_t& muted = palette.text_soft;
inline const std::uint32_t& faint = palette.text_faint;
inline const std::uint32_t& page = palette.page;
inline const std::uint32_t& card = palette.card;
inline const std::uint32_t& border = palette.border;
inline const std::uint32_t& hot_border = palette.progress;
inline const std::uint32_t& shadow = palette.shadow;
inline const std::uint32_t& accent = palette.accent;
inline const std::uint32_t& accent_hot = palette.accent_text;
inline const std::uint32_t& panel = palette.soft_fill;
inline const std::uint32_t& hover = palette.hover_fill;
inline const std::uint32_t& selection = palette.focus_fill;
inline const std::uint32_t& selection_text = palette.on_accent;
inline const std::uint32_t& selection_hint = palette.selection_text;
inline const std::uint32_t& text_select = palette.mark_fill;
inline const std::uint32_t& error_text = palette.error;
inline const std::uint32_t& error_back = palette.error_fill;
}  // namespace theme
