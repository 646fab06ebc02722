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
};

// The section screen for "reports"; the factory sets its title.
std::unique_ptr<MScreen> make_reports(App& app);

}  // namespace mui
