// Switch Company: the signed-in account's online companies, the companies
// kept only on this PC (local copies of online companies are reached through
// the online rows) and the exit row of the open company.
#include "ui/classic/company_switch.h"

#include <filesystem>

#include "app/app.h"
#include "books/company_create.h"
#include "ui/classic/menu.h"

namespace classic {

namespace {

// The two paths name the same file.
bool same_file(const std::string& a, const std::string& b) {
    // open_path is empty when no company is open, so this test keeps any row from being marked as
    // open then.
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    // equivalent sees through different spellings of one path, but it reports an error when the
    // files cannot be examined. In that case the plain texts are compared.
    return ec ? a == b : same;
}

}  // namespace

void switch_company(App& app) {
    const std::string open_path = app.company_open ? app.books.db_path : std::string();
    const std::vector<CompanyInfo> companies = list_companies(app.data_path);
    const bool online = app.signed_in && !app.offline;
    MenuRows rows;
    if (online && !app.online_companies.empty()) {
        rows.emplace_back("#Online companies", nullptr);
        for (const cloud::Company& c : app.online_companies) {
            const bool is_open = app.company_open && app.online_company.id == c.id;
            rows.emplace_back(c.name + "  (" + std::to_string(c.number) + ")" + (is_open ? "  - open now" : ""),
                              [&app, c, is_open] {
                                  // The menu is popped before anything is opened, so the company
                                  // does not open on top of it. Choosing the company that is
                                  // already open just closes the menu.
                                  app.pop();
                                  if (!is_open) app.open_online(c);
                              });
        }
    }
    bool local_heading = false;
    for (const CompanyInfo& c : companies) {
        if (!c.sync_company.empty()) continue;
        // The title is added with the first local company, so no title stands over an empty
        // section.
        if (!local_heading) {
            rows.emplace_back(online ? "#On this PC only" : "#Companies in " + app.data_path, nullptr);
            local_heading = true;
        }
        const bool is_open = same_file(c.db_path, open_path);
        const std::string folder = std::filesystem::path(c.db_path).parent_path().filename().string();
        const std::string path = c.db_path;
        rows.emplace_back(c.name + "  (" + folder + ")" + (is_open ? "  - open now" : ""), [&app, path, is_open] {
            app.pop();
            if (is_open) return;
            // A company kept on this PC has no online identity. Clearing the record keeps the
            // online rows from being marked as open the next time this menu is built.
            app.online_company = cloud::Company{};
            app.load_company(path);
        });
    }
    if (app.company_open) {
        rows.emplace_back("#Current company", nullptr);
        rows.emplace_back("Exit " + app.books.company.name + " - go to Select Company", [&app] {
            app.pop();
            app.close_company();
        });
    }
    // With a company open the exit row is there, so this happens only when no company is open and
    // none can be offered.
    if (rows.empty()) {
        app.show_message("No other company in " + app.data_path + " (Alt+P on Select Company to look in another folder)",
                         true);
        return;
    }
    std::unique_ptr<MenuScreen> menu = make_menu("Switch Company", rows, true);
    menu->width = 520;
    // The selection starts on the first row that is not the open company, so Enter switches at
    // once. With no other company, that is the exit row.
    for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
        const MenuItem& m = menu->items[i];
        if (!m.heading && m.label.find("- open now") == std::string::npos) {
            menu->current = i;
            break;
        }
    }
    // Company names should not react to single letters, so the hotkeys are cleared. Headings are
    // skipped because their hotkey field holds the kind of heading.
    for (MenuItem& m : menu->items)
        if (!m.heading) m.hotkey = 0;
    app.push(std::move(menu));
}

}  // namespace classic
