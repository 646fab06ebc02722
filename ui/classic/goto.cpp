// The go-to picker: its one list cell, the entries of each mode, what a
// chosen entry opens, and its drawing (a page in "goto" mode, a narrow pop-up
// at the right in the other modes).
#include "ui/classic/goto.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "books/books.h"
#include "ui/classic/gateway.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace {

// Lets Shift through: only Ctrl or Alt sends Enter and Esc on to the Editor instead of the
// picker's own handling.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Headings travel in the same list as the entries, so they count in its length and row numbers.
// Only the flag tells them apart.
Opt heading_opt(const std::string& text) {
    Opt o;
    o.text = text;
    o.heading = true;
    return o;
}

Opt entry(const std::string& text, const std::string& detail = {}) {
    Opt o;
    o.text = text;
    o.detail = detail;
    return o;
}

// The go-to entries that ask for a master before their report opens.
struct PickEntry {
    // Shown in the list and compared again in go(), so it also identifies the entry and must
    // differ from the report titles, which go() tries first.
    const char* text;
    const char* kind;
    const char* title;
    // The report key that is opened with the id of the picked master. Two entries may share a kind
    // and differ only here, as the two ledger entries do.
    const char* report;
    const char* detail;
};
constexpr PickEntry kPickEntries[] = {
    {"Ledger Vouchers", "ledger", "Select Ledger", "ledger", "pick ledger"},
    {"Group Summary", "group", "Select Group", "group", "pick group"},
    {"Stock Item Vouchers", "item", "Select Stock Item", "item", "pick item"},
    {"Ledger Outstanding", "ledger", "Select Ledger", "receivable", "pick ledger"},
    {"Budget Variance", "budget", "Select Budget", "budget", "pick budget"},
    {"Pay Slip", "employee", "Select Employee", "payslip", "pick employee"},
    {"Cost Centre Breakup", "cc", "Select Cost Centre", "cc", "pick cost centre"},
};

// These prefixes are joined to a name in options() and cut off again in go(), so the trailing
// space counts: "Create Voucher: Sales" gives "Sales".
const std::string kCreateVoucher = "Create Voucher: ";
const std::string kCreateMaster = "Create Master: ";
const std::string kAlterMaster = "Alter Master: ";

// The list is created on first use, so tools can be added during static initialisation without
// depending on the order in which files are initialised.
std::vector<GoToTool>& goto_tools() {
    static std::vector<GoToTool> tools;
    return tools;
}

}  // namespace

void add_goto_tool(GoToTool tool) {
    auto& tools = goto_tools();
    // Section and text together identify a tool. Adding the same pair again replaces the tool in
    // its place, so repeated registration makes no duplicates.
    auto same = [&tool](const GoToTool& t) { return t.section == tool.section && t.text == tool.text; };
    if (auto it = std::find_if(tools.begin(), tools.end(), same); it != tools.end()) {
        *it = std::move(tool);
        return;
    }
    // Kept beside the entries of its heading.
    auto last = std::find_if(tools.rbegin(), tools.rend(),
                             [&tool](const GoToTool& t) { return t.section == tool.section; });
    // base() of the reverse iterator points just after the last tool of the section: with sections
    // A, A, B a new A goes in at index 2. A new section goes to the end. options() prints a
    // heading at each change of section, so scattered tools would repeat it.
    tools.insert(last == tools.rend() ? tools.end() : last.base(), std::move(tool));
}

// The whole picker is one list cell. Its callbacks capture this picker, so the cell must not
// outlive it, and the list is built by options() whenever it is asked for.
void GoTo::layout(std::vector<Cell>& out) {
    Cell c;
    c.key = "v";
    c.kind = classic::kList;
    c.label = title();
    c.label_x = 60;
    c.x = 240;
    c.y = 44;
    c.width = 300;
    c.text = [this] { return text; };
    c.store = [this](const std::string& v) { text = v; };
    c.list = [this] { return options(); };
    c.list_title = mode == "voucher" ? "List of Voucher Types" : "List of Reports";
    out.push_back(std::move(c));
}

std::vector<Opt> GoTo::options() {
    std::vector<Opt> out;
    if (!app || !app->company_open) return out;
    const Books& b = app->books;
    if (mode == "voucher") {
        // The outer loop fixes the order, so types appear grouped under their base type. A type
        // named differently from its base shows the base at the right; one named the same shows
        // nothing there. Inactive types are left out.
        for (const std::string& base : voucher_base_types())
            for (const VoucherType& t : b.vtypes)
                if (t.active && t.base == base) out.push_back(entry(t.name, t.name == base ? "" : base));
        return out;
    }
    std::string section;
    // Needed in case the first report has an empty section: that would equal the initial value of
    // section, and its heading would be skipped.
    bool first = true;
    for (const ReportEntry& r : report_menu()) {
        if (first || r.section != section) out.push_back(heading_opt(r.section));
        first = false;
        section = r.section;
        out.push_back(entry(r.title));
    }
    out.push_back(heading_opt("Account Books"));
    for (const PickEntry& p : kPickEntries) out.push_back(entry(p.text, p.detail));
    // Modes other than "goto" and "voucher" end here, with reports and account books only.
    if (mode != "goto") return out;
    out.push_back(heading_opt("Vouchers"));
    for (const VoucherType& t : b.vtypes)
        if (t.active) out.push_back(entry(kCreateVoucher + t.name));
    out.push_back(heading_opt("Masters"));
    for (const classic::MasterKind& k : classic::master_kinds()) {
        out.push_back(entry(kCreateMaster + k.name));
        out.push_back(entry(kAlterMaster + k.name));
    }
    out.push_back(heading_opt("Company"));
    out.push_back(entry("Alter Company"));
    out.push_back(entry("Features (F11)"));
    out.push_back(entry("Backup Company"));
    std::string tool_section;
    for (const GoToTool& t : goto_tools()) {
        // The heading is written only when the section changes, which relies on add_goto_tool()
        // keeping each section together.
        if (t.section != tool_section) out.push_back(heading_opt(t.section));
        tool_section = t.section;
        out.push_back(entry(t.text));
    }
    return out;
}

// Works from its arguments alone, so key() can call it after the picker has been popped. The order
// of the tests decides when texts collide: report titles, then the entries that pick a master,
// then the prefixes and company entries, and registered tools last.
void GoTo::go(App& app, const std::string& mode, const std::string& text) {
    if (text.empty()) return;
    // Everything the picker opens belongs to the open company.
    if (!classic::require_company(app)) return;
    auto voucher = [&app](const std::string& name) {
        if (auto s = make_voucher_screen(app, name, 0)) app.push(std::move(s));
    };
    if (mode == "voucher") {
        voucher(text);
        return;
    }
    // Here the text is the bare name of a master kind. A name that matches none opens nothing.
    if (mode == "create" || mode == "alter") {
        for (const classic::MasterKind& k : classic::master_kinds()) {
            if (k.name != text) continue;
            // Altering needs an existing record and so opens a list to choose from, while creating
            // goes straight to a form with id 0.
            if (mode == "alter") {
                classic::open_alter_list(app, k.key);
            } else if (auto s = classic::make_master_form(app, k.key, 0, {}, {})) {
                app.push(std::move(s));
            }
            return;
        }
        return;
    }
    for (const ReportEntry& r : report_menu()) {
        if (r.title != text) continue;
        // Registers have their own opener, which takes just the sub-key. Every other report goes
        // through open_report().
        if (r.key == "register") open_register(app, r.sub);
        else classic::open_report(app, r.key, r.sub);
        return;
    }
    for (const PickEntry& p : kPickEntries) {
        if (text != p.text) continue;
        App* a = &app;
        // The callback may run after go() has returned, so it holds a copy of the key and the App
        // pointer, not references to locals.
        const std::string key = p.report;
        classic::pick_master(app, p.kind, p.title, [a, key](std::int64_t id) { classic::open_report(*a, key, {}, id); });
        return;
    }
    // rfind with position 0 tests only the start of the text, so a prefix further inside a name
    // does not match.
    if (text.rfind(kCreateVoucher, 0) == 0) {
        voucher(text.substr(kCreateVoucher.size()));
    } else if (text.rfind(kCreateMaster, 0) == 0) {
        // Calls itself once with the bare name. The "create" and "alter" branch always returns, so
        // it goes no deeper.
        go(app, "create", text.substr(kCreateMaster.size()));
    } else if (text.rfind(kAlterMaster, 0) == 0) {
        go(app, "alter", text.substr(kAlterMaster.size()));
    } else if (text == "Alter Company") {
        if (auto s = make_company_form(app, true)) app.push(std::move(s));
    } else if (text == "Features (F11)") {
        if (auto s = make_features(app)) app.push(std::move(s));
    } else if (text == "Backup Company") {
        backup_company(app);
    } else {
        for (const GoToTool& t : goto_tools())
            if (t.text == text && t.open) {
                t.open(app);
                return;
            }
    }
}

bool GoTo::key(const Key& k) {
    if (cells.empty()) focus_first();  // a key before the first paint
    if (k.ch == 0 && plain(k) && k.vk == plat::VK_ESCAPE) {
        app->pop();
        return true;
    }
    if (k.ch == 0 && plain(k) && k.vk == plat::VK_RETURN) {
        // A false result keeps the picker open, with the key consumed, so the entry can be
        // corrected.
        if (!commit(false)) return true;
        App* a = app;
        // Copied before pop(), which may destroy this picker and its strings. Popping first also
        // puts the new screen over the one the picker was opened from, so Esc there does not
        // return to the picker.
        const std::string t = text, m = mode;
        a->pop();
        go(*a, m, t);
        return true;
    }
    return Editor::key(k);
}

void GoTo::paint(Painter& p, const plat::Rect& r) {
    area = r;
    if (cells.empty()) focus_first();
    const bool page = mode == "goto";
    int w, x, y, bottom;
    if (page) {
        p.fill(r.x1, r.y1, r.width(), r.height(), theme_page);
        w = std::min(r.width() - 40, 560);
        x = (r.x2 - w) / 2;
        y = r.y1 + 24;
        bottom = r.y2 - 24;
    } else {
        w = std::min(r.width() - 40, 440);
        x = r.x2 - w - 8;
        y = r.y1 + 8;
        bottom = r.y2 - 8;
    }
    const int h = bottom - y;
    p.fill(x + 3, y + 3, w, h, theme_shadow);
    p.fill(x, y, w, h, theme_card);
    p.frame(x, y, w, h, theme_accent);
    p.fill(x, y, w, 30, theme_accent);
    p.text(x, y, w, 30, title(), theme_on_accent, 1, 'c');

    p.text(x + 18, y + 40, w - 36, 18, page ? "Type a report, voucher or master name" : "Type to search", theme_muted, 2,
           'l');
    p.fill(x + 18, y + 60, w - 36, 26, theme_edit_fill);
    p.hline(x + 18, x + w - 18, y + 85, theme_edit_line);
    const std::string typed = to_utf8(edit);
    p.text(x + 26, y + 60, w - 52, 26, typed, theme_text, 0, 'l');
    // The caret follows the typed text but stops at w - 60. With w = 440 it gets no further than x
    // + 407, inside the field that ends at x + 422.
    p.fill(x + 27 + std::min(p.text_width(typed, 0), w - 60), y + 65, 1, 16, theme_text);

    const std::vector<Opt> entries = list_entries();
    const int n = static_cast<int>(entries.size());
    // The 104 is 96 above the list and 8 below it. A height of 600 gives 496 / 24 = 20 rows; with
    // room for fewer than two, one row is still shown.
    visible_rows = h - 104 >= 48 ? (h - 104) / 24 : 1;
    if (sel < first_row) first_row = sel;
    // Scrolls just far enough to show the selection: with 20 rows and sel = 25, first_row becomes
    // 6 and rows 6 to 25 show.
    if (sel >= first_row + visible_rows) first_row = sel + 1 - visible_rows;
    // Typing can shorten the list below the old scroll position. The inner max keeps the upper
    // bound at 0 for an empty list, as clamp needs bounds in order.
    first_row = std::clamp(first_row, 0, std::max(0, n - 1));
    if (n == 0) p.text(x + 40, y + 96, w - 58, 24, "(no match)", theme_faint, 5, 'l');
    for (int i = first_row; i < n && i < first_row + visible_rows; ++i) {
        const Opt& o = entries[i];
        const int ry = y + 96 + (i - first_row) * 24;
        const bool selected = i == sel;
        if (o.heading) {
            p.text(x + 18, ry + 4, w - 36, 16, o.text, selected ? theme_accent_dark : theme_accent_light, 3, 'l');
            p.hline(x + 26 + p.text_width(o.text, 3), x + w - 18, ry + 15, theme_border);
            continue;
        }
        if (selected) p.fill(x + 8, ry + 1, w - 16, 22, theme_select);
        const std::uint32_t main = selected ? theme_on_select : theme_text;
        const std::uint32_t soft = selected ? theme_on_select_muted : theme_muted;
        // This entry and the end-of-list entry are drawn with fixed captions instead of their own
        // text, so both are tested before the general drawing.
        if (is_create_entry(o)) {
            p.text(x + 40, ry, w - 58, 24, "Create  (Alt+C)", selected ? main : theme_accent_dark, 3, 'l');
            continue;
        }
        if (is_end_list_entry(o)) {
            p.text(x + 40, ry, w - 58, 24, "End of List", selected ? main : theme_muted, 5, 'l');
            continue;
        }
        // The detail gets its text width plus 8, at most 180, and the name gets the rest. With w =
        // 440 and a detail text of 70, the detail starts at x + 344 and the name has 304.
        const int detail_w = o.detail.empty() ? 0 : std::min(p.text_width(o.detail, 2) + 8, 180);
        const int detail_x = x + w - 18 - detail_w;
        p.text(x + 40, ry, detail_x - (x + 40), 24, o.text, main, 0, 'l');
        if (!o.alias.empty()) {
            const int ax = x + 46 + p.text_width(o.text, 0);
            // The alias is dropped unless more than 60 remains between the name and the detail, so
            // it is not squeezed into a sliver.
            if (ax < detail_x - 60) p.text(ax, ry, detail_x - ax, 24, "(" + o.alias + ")", soft, 2, 'l');
        }
        if (detail_w) p.text(detail_x, ry, detail_w, 24, o.detail, soft, 2, 'r');
    }
    // Shown only when the list does not fit. The position counts from 1 and includes headings: sel
    // = 4 of 30 reads "5 / 30".
    if (n > visible_rows)
        p.text(x + 18, bottom - 22, w - 36, 18, std::to_string(sel + 1) + " / " + std::to_string(n), theme_faint, 2,
               'r');
    if (!error.empty()) {
        if (page) {
            p.text(x + 18, bottom + 8, w - 36, 20, error, theme_error, 1, 'l');
        } else {
            // The pop-up leaves only 8 below its card, too little for a line of text, so the error
            // takes the place of the search hint. The fill wipes the hint first, or the two texts
            // would overlap.
            p.fill(x + 18, y + 40, w - 36, 18, theme_card);
            p.text(x + 18, y + 40, w - 36, 18, error, theme_error, 3, 'l');
        }
    }
}
