#pragma once
// The Modern section "Reports": the App's period with a link to change it and
// a fixed catalogue of report cards in groups. A card opens its report for the
// period in the Modern viewer, or first asks for a party or a file.
#include <memory>
#include <string>
#include <vector>

#include "ui/modern/screen.h"

class App;

namespace mui {

// One card of the catalogue.
struct ReportCard {
    const char* caption;
    const char* key;  // the report dispatcher's key
    const char* sub;  // its sub-key ("" none)
    const char* hint;
};

// One group of cards under its caption.
struct ReportGroup {
    const char* caption;
    std::vector<ReportCard> cards;
};

// The catalogue, in the order the screen shows it; the same for every company.
const std::vector<ReportGroup>& report_catalogue();

class Reports : public MScreen {
public:
    explicit Reports(App& app);
    ~Reports() override;

    void draw(Painter& p, const plat::Rect& rc) override;

    // Opens one card: "partyall" and "import2b" through their own dialogs,
    // "party" through the party chooser, any other key in the viewer for the
    // App's current period.
    static void open_report(App& app, const std::string& key, const std::string& sub);

private:
    // The width of a card when per_line cards share a content width.
    static int card_width(int width, int per_line);
    // How many cards a line holds at the content width, and how the hints
    // wrap: measured once for each width the screen is laid out at.
    void lay_out(Painter& p, int width);
    int laid_out_width_ = -1;       // the width the layout was measured for
    int per_line_ = 4;              // cards a line
    // Per card, in catalogue order: its hint's lines where it wraps; empty
    // where it shows on one line.
    std::vector<std::vector<std::string>> hint_lines_;
};

// The section screen for "reports"; the factory sets its title.
std::unique_ptr<MScreen> make_reports(App& app);

}  // namespace mui
