// Modern-mode sections, going home and switching between the classic
// keyboard mode and the Modern mode.
#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"

namespace {

// The right a section needs; empty for none.
std::string section_right(const std::string& key) {
    if (key == "sale" || key == "salert") return "sales";
    if (key == "purchase" || key == "purrt") return "purchase";
    if (key == "payin" || key == "payout") return "payments";
    if (key == "expenses" || key == "assets" || key == "salary") return "expenses";
    if (key == "service") return "service";
    if (key == "reports") return "view_reports";
    if (key == "security") return "manage_users";
    return {};
}

}  // namespace

void App::show_section(const std::string& key) {
    if (!company_open) return;
    if (!group_name.empty() && key != "ghome") {
        show_message("Group data: Group Home only - open a business for its own sections", true);
        return;
    }
    const std::string right = section_right(key);
    if (!right.empty() && !has_right(right)) {
        show_message("Your role cannot open this section", true);
        return;
    }
    // The section's screen is made first: while the Modern screens are not in
    // this build, the screens already open stay as they are.
    std::unique_ptr<Screen> screen = modern_screen(*this, key);
    if (!screen) return;
    section = key;
    retire_all();
    push(std::move(screen));
}

void App::go_home() {
    if (!screens.empty() && screens.front()->is_modern()) {
        if (section == "advanced") {
            show_section("home");
            return;
        }
        while (screens.size() > 1) {
            retired.push_back(std::move(screens.back()));
            screens.pop_back();
        }
        screens.front()->refresh();
        invalidate();
        return;
    }
    pop_to_home();
}

void App::toggle_mode() {
    auto flip = [this] {
        classic_mode = !classic_mode;
        try {
            save_settings();
        } catch (const std::exception&) {
            // The mode holds for this run.
        }
        if (company_open) {
            std::unique_ptr<Screen> home = classic_mode ? make_gateway(*this) : modern_screen(*this, "home");
            if (home) {
                retire_all();
                section = "home";
                push(std::move(home));
            }
        }
        show_message(classic_mode ? "Keyboard (Tally) mode - Ctrl+Alt+T goes back to the Modern mode"
                                  : "Modern mode - Ctrl+Alt+T goes back to the keyboard (Tally) mode");
        invalidate();
    };
    if (is_editing()) confirm_leave("An entry is open and will not be saved. Switch the mode?", flip);
    else flip();
}
