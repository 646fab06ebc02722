// The Modern screen factory, the page shown for a section that a later part
// of the program builds, and the entry keys.
#include "ui/modern/factory.h"

#include <map>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/keys.h"
#include "ui/modern/batch_form.h"
#include "ui/modern/dims.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/hooks.h"
#include "ui/modern/job_form.h"
#include "ui/modern/look.h"
#include "ui/modern/money_form.h"
#include "ui/modern/mreport.h"
#include "ui/modern/screen.h"
#include "ui/modern/sections.h"
#include "ui/modern/security.h"
#include "ui/modern/settings_hub.h"

namespace mui {

namespace {

// Maps section keys to captions, matched exactly. A missing key is no error: section_title() falls
// back to the key itself, so a new section still opens, but under its raw key until it gets a row
// here. The table is built on the first call and shared afterwards.
const std::map<std::string, std::string>& titles() {
    static const std::map<std::string, std::string> table = {
        {"home", "Home"},
        {"parties", "Parties"},
        {"items", "Items"},
        {"sale", "Sale Invoices"},
        {"payin", "Payment-In"},
        {"salert", "Sale Return / Credit Note"},
        {"purchase", "Purchase Bills"},
        {"payout", "Payment-Out"},
        {"purrt", "Purchase Return / Debit Note"},
        {"expenses", "Expenses"},
        {"assets", "Fixed Assets"},
        {"service", "Service Jobs"},
        {"security", "Security - Users and Roles"},
        {"dims", "Branches & Tenders"},
        {"ghome", "Group Home"},
        {"salary", "Salary"},
        {"cashbank", "Cash & Bank"},
        {"reports", "Reports"},
        {"settings", "Settings"},
    };
    return table;
}

// A section whose screen this build does not have yet: a page that says so.
class NotYetPage : public MScreen {
public:
    explicit NotYetPage(std::string what) : what_(std::move(what)) {}
    void draw(Painter& p, const plat::Rect& rc) override {
        // At most 560 wide, otherwise 20 free on each side: a width of 1000 gives w 560 and x 220,
        // a width of 400 gives w 360 and x 20.
        const int w = std::min(560, rc.width() - 40);
        const int x = (rc.width() - w) / 2;
        const int y = rc.y1 + 60;
        draw_card(p, x, y, w, 140);
        p.text(x + 24, y + 24, w - 48, 30, title_text, theme::text, 6);
        p.text(x + 24, y + 66, w - 48, 24, what_ + " is not available in this build yet", theme::muted, 0);
        p.text(x + 24, y + 96, w - 48, 22, "Ctrl+Alt+T switches to the keyboard (Tally) mode", theme::faint, 2);
    }

private:
    std::string what_;
};

// The sections this module builds itself; null for the others.
std::unique_ptr<MScreen> own_section(App& app, const std::string& key) {
    // make_screen() asks here before the section hook, so a hook that also answers one of these
    // three keys is not reached for it.
    if (key == "settings") return make_settings(app);
    if (key == "dims") return make_dim_list(app);
    if (key == "security") return make_security(app);
    return nullptr;
}

// One shortcut. vk and alt must both equal the pressed key, and right is the name checked with
// has_right() before open may run.
struct EntryKey {
    int vk;
    bool alt;
    const char* right;
    std::function<void(App&)> open;
};

// F8 and F9 each stand twice and differ only in alt. Since alt is compared for equality, Alt+F5
// matches no row and modern_vkey() leaves it to the caller.
const std::vector<EntryKey>& entry_keys() {
    static const std::vector<EntryKey> keys = {
        {plat::VK_F4, false, "payments", [](App& a) { new_journal(a, true, 0); }},
        {plat::VK_F5, false, "payments", [](App& a) { new_money(a, "out", 0, 0); }},
        {plat::VK_F6, false, "payments", [](App& a) { new_money(a, "in", 0, 0); }},
        {plat::VK_F7, false, "payments", [](App& a) { new_journal(a, false, 0); }},
        {plat::VK_F8, false, "sales", [](App& a) { new_doc(a, 0, 0); }},
        {plat::VK_F8, true, "sales", [](App& a) { new_doc(a, 2, 0); }},
        {plat::VK_F9, false, "purchase", [](App& a) { new_doc(a, 1, 0); }},
        {plat::VK_F9, true, "purchase", [](App& a) { new_doc(a, 3, 0); }},
    };
    return keys;
}

// Pops the forms above the current section, then opens the entry.
void start_entry(App& app, const std::function<void(App&)>& open) {
    while (app.screens.size() > 1 && !app.screens.back()->is_home()) app.pop();
    // Runs after the loop has stopped at a home screen or at the last screen left, so the new
    // entry goes on top of that one and not on another form.
    open(app);
}

}  // namespace

std::string section_title(const std::string& key) {
    auto it = titles().find(key);
    return it == titles().end() ? key : it->second;
}

std::unique_ptr<MScreen> make_screen(App& app, const std::string& key) {
    // Three sources in order: this module, the section hook, then the placeholder page. The hook
    // is tested before the call because calling an empty std::function throws; the placeholder
    // makes sure that screen is set when the title is written.
    std::unique_ptr<MScreen> screen = own_section(app, key);
    if (!screen && hooks().section) screen = hooks().section(app, key);
    if (!screen) screen = std::make_unique<NotYetPage>(section_title(key));
    // Replaces whatever title the builder gave. Title and section flag are set before attach(), so
    // attach() already finds both in place.
    screen->title_text = section_title(key);
    screen->section = true;
    screen->attach(app);
    return screen;
}

bool modern_vkey(App& app, const Key& k) {
    // Ctrl combinations, and keys without a virtual key code, are turned down before the table is
    // searched.
    if (k.vk == 0 || k.ctrl) return false;
    for (const EntryKey& e : entry_keys()) {
        if (e.vk != k.vk || e.alt != k.alt) continue;
        if (!app.has_right(e.right)) {
            app.show_message("Your role cannot make this entry", true);
            // A refused key still counts as taken, so the caller does not go on to use it for
            // something else.
            return true;
        }
        // A copy, which the question's callback keeps for itself, because the answer may come
        // after this function has returned.
        std::function<void(App&)> open = e.open;
        if (app.is_editing())
            app.confirm_leave("An entry is open and not saved. Leave it and start the new one?",
                              [&app, open] { start_entry(app, open); });
        else
            start_entry(app, open);
        // True means that the key was used, not that the entry is open: with an unsaved entry,
        // start_entry() waits for the answer to the question.
        return true;
    }
    return false;
}

void install() {
    hooks().section = make_section;
    install_report_viewer();
    install_doc_forms();
    install_batch_forms();
    install_job_form();
    // Hands the finished screen over as the base type Screen, so the shell needs no knowledge of
    // MScreen.
    joins().modern_screen = [](App& app, const std::string& key) -> std::unique_ptr<Screen> {
        return make_screen(app, key);
    };
    joins().modern_vkey = [](App& app, const Key& k) { return mui::modern_vkey(app, k); };
    install_money_forms();
}

}  // namespace mui
