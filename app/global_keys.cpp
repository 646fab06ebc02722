// The keys that work everywhere, tried by App::on_key when the top screen did
// not take a key: changing company, period and view, help, configuration, the
// company and data menus, the Modern section keys, and polite hints for keys
// pressed in the wrong place.
#include <array>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"

namespace {

// The Modern sections in the order Alt+Down and Alt+Up step through them.
constexpr std::array<const char*, 16> kSectionRing = {
    "home", "parties", "items", "sale", "payin", "salert", "purchase", "payout",
    "purrt", "expenses", "assets", "service", "dims", "cashbank", "reports", "settings"};

// Ctrl+1 to Ctrl+9.
constexpr std::array<const char*, 9> kDigitSections = {
    "home", "parties", "items", "sale", "purchase", "expenses", "cashbank", "reports", "settings"};

// The section reached from the current one one step forward or back,
// skipping the sections the company switched off.
std::string step_section(App& app, bool forward) {
    const int n = static_cast<int>(kSectionRing.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (app.section == kSectionRing[i]) at = i;
    for (int tries = 0; tries < n; ++tries) {
        at = (at + (forward ? 1 : n - 1)) % n;
        const std::string key = kSectionRing[at];
        if ((key == "service" || key == "assets") && app.books.get_meta("qsec." + key) == "No") continue;
        return key;
    }
    return app.section;
}

// Ctrl+1 .. Ctrl+9, Alt+Down/Up, Alt+G, Alt+M and the Modern entry keys.
bool modern_keys(App& app, const Key& k) {
    const bool vk = k.ch == 0;
    if (vk && k.ctrl && !k.alt && k.vk >= '1' && k.vk <= '9') {
        app.show_section(kDigitSections[k.vk - '1']);
        return true;
    }
    if (vk && k.alt && !k.ctrl && (k.vk == plat::VK_DOWN || k.vk == plat::VK_UP)) {
        const std::string next = step_section(app, k.vk == plat::VK_DOWN);
        if (app.is_editing())
            app.confirm_leave("An entry is open and not saved. Leave it?", [a = &app, next] { a->show_section(next); });
        else
            app.show_section(next);
        return true;
    }
    if (vk && k.alt && !k.ctrl && k.vk == 'G') {
        app.show_section("reports");
        return true;
    }
    if (vk && k.alt && !k.ctrl && k.vk == 'M') {
        app.go_home();
        return true;
    }
    return modern_vkey(app, k);
}

// F5 at home and Alt+F5: the masters read again, a sync round, a refresh.
void reload(App& app) {
    if (app.company_open) {
        app.books.load_masters();
        // The sync's problem stays in the frame until a pass goes through.
        app.sync_now();
    }
    if (Screen* top = app.top_screen()) top->refresh();
    app.show_message("Refreshed");
}

void push_if(App& app, std::unique_ptr<Screen> s) {
    if (s) app.push(std::move(s));
}

}  // namespace

bool App::global_key(const Key& k) {
    const bool vk = k.ch == 0;
    const bool plain = vk && !k.ctrl && !k.alt;
    auto is = [&](int code) { return vk && k.vk == code; };

    // 1. Keys of an open company.
    if (company_open) {
        if (!group_name.empty() && vk && k.vk >= plat::VK_F4 && k.vk <= plat::VK_F10 && !k.ctrl) {
            show_message("Group data is for viewing - open a business (Select Company) to make entries", true);
            return true;
        }
        if (is('B') && k.ctrl && !k.alt) {
            pick_view();
            return true;
        }
        if (!screens.empty() && screens.front()->is_modern() && modern_keys(*this, k)) return true;
    }

    // 2. General keys.
    if (is('K') && k.alt && !k.ctrl) {
        company_menu(*this);
        return true;
    }
    if (is(plat::VK_F1) && k.alt && !k.ctrl) {
        if (!company_open) {
            switch_company(*this);
        } else if (at_home()) {
            const std::string label = "Exit " + books.company.name + " - go to Select Company";
            MenuRows rows{{label, [this] {
                               pop();
                               close_company();
                           }}};
            push_if(*this, make_menu(*this, "Company", std::move(rows), true));
        } else {
            Key detail{plat::VK_F5, 0, false, true, false};
            Screen* top = top_screen();
            if (!top || !top->key(detail)) show_message("No detailed view on this screen");
        }
        return true;
    }
    if (is(plat::VK_F1) && plain) {
        push_if(*this, make_help(*this));
        return true;
    }
    if (is(plat::VK_F3) && plain && company_open) {
        switch_company(*this);
        return true;
    }
    if (is(plat::VK_F3) && k.alt && !k.ctrl) {
        if (company_open && has_right("alter_company")) push_if(*this, make_company_form(*this, true));
        else company_menu(*this);
        return true;
    }
    if (is(plat::VK_F3) && k.ctrl && !k.alt && company_open) {
        confirm("Shut " + books.company.name + "?", [this] { close_company(); });
        return true;
    }
    if (is(plat::VK_F5) && plain) {
        if (company_open && !at_home() && classic_mode && has_right("enter_vouchers")) {
            push_if(*this, make_voucher_screen(*this, "Payment", 0));
            return true;
        }
        if (!company_open || at_home()) {
            reload(*this);
            return true;
        }
    }
    if (is(plat::VK_F5) && k.alt && !k.ctrl) {
        reload(*this);
        return true;
    }
    if (is(plat::VK_F2) && k.alt && !k.ctrl && company_open) {
        push_if(*this, make_period(*this, &period_from, &period_to, [this] { invalidate(); }));
        return true;
    }
    if (is('P') && (k.ctrl != k.alt)) {
        show_message("Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)");
        return true;
    }
    if (is('E') && k.alt && !k.ctrl) {
        show_message("Export works in reports (Alt+E)");
        return true;
    }
    if (is('Y') && k.alt && !k.ctrl) {
        data_menu(*this);
        return true;
    }
    if (is('H') && k.ctrl && !k.alt) {
        push_if(*this, make_help(*this));
        return true;
    }
    if (is(plat::VK_F12) && plain) {
        Screen* top = top_screen();
        if (!top || top->config_options().empty())
            show_message("Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
        else
            open_config_form(*this, *top);
        return true;
    }
    if (is('G') && k.alt && !k.ctrl && company_open) {
        push_if(*this, make_goto(*this, "goto"));
        return true;
    }
    if (is('O') && k.alt && !k.ctrl && company_open) {
        import_menu(*this);
        return true;
    }
    if (is(plat::VK_F11) && plain && company_open) {
        push_if(*this, make_features(*this));
        return true;
    }

    // 3. Voucher keys outside the voucher screen.
    if (company_open && (!voucher_type_for_key(*this, k, "").empty() || (is(plat::VK_F10) && plain))) {
        show_message("Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first");
        return true;
    }
    return false;
}
