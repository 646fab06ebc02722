#pragma once
// The Modern "Settings" section: one scrolling page of tiles under seven
// headings. Each tile names a setting, shows its state in a second line and
// on a click opens the form that changes it or flips the switch at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/modern/screen.h"

class App;

namespace mui {

// One tile: its first line, its second line (the state where there is
// one) and what a click does.
struct SettingsTile {
    std::string title;
    std::string subtitle;
    std::function<void()> action;
};

// A heading and its tiles in order.
struct SettingsSection {
    std::string heading;
    std::vector<SettingsTile> tiles;
};

// The seven sections with the states the company, its settings and the App
// hold now (reads the company's meta table).
std::vector<SettingsSection> settings_sections(App& app);

// Tile layout: four tiles a row between margins of 20, 16 apart.
inline constexpr int kTileHeight = 70;
inline constexpr int kTileRowStep = 84;
inline constexpr int kTilesPerRow = 4;

class Settings : public MScreen {
public:
    explicit Settings(App& app);

    // Lays out and draws the tiles, registers their click areas and sets
    // scroll_max. The states are read once and kept until a tile is used or
    // the page becomes the top screen again, so that painting, hovering and
    // scrolling run no statement.
    void draw(Painter& p, const plat::Rect& rc) override;
    void refresh() override { loaded_ = false; }

    // The sections as the last paint drew them.
    const std::vector<SettingsSection>& shown_sections() const { return sections_; }

private:
    std::vector<SettingsSection> sections_;
    bool loaded_ = false;
};

// The hub for the side bar's "settings" key; the caller sets its title and
// section flag.
std::unique_ptr<MScreen> make_settings(App& app);

}  // namespace mui
