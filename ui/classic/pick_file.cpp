// The program's own file picker: the listing of a folder (folders first,
// then the files of the chosen kind, by name without regard to case, names
// that are not UTF-8 drawn readably but opened by their bytes) and the pop-up
// that walks the folders and hands the chosen path to its caller.
#include "ui/classic/pick_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace classic {

namespace fs = std::filesystem;

// The picker opens with the first filter of a list, because FilePicker::filter starts at 0.
std::vector<FileFilter> excel_filters() { return {{"Excel workbook (*.xlsx)", "*.xlsx"}, {"All files", "*.*"}}; }
std::vector<FileFilter> bank_filters() { return {{"Bank statement (*.pdf)", "*.pdf"}, {"All files", "*.*"}}; }
std::vector<FileFilter> tally_xml_filters() { return {{"Tally XML export (*.xml)", "*.xml"}, {"All files", "*.*"}}; }

// ---- names and paths -------------------------------------------------------------

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there
// does not begin one (a stray continuation byte, an overlong form, a
// surrogate, a cut sequence, a code point above U+10FFFF).
std::size_t utf8_sequence(const std::string& s, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    if (c < 0x80) return 1;
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // C0 and C1 are left out because they could only begin overlong forms, and F5 upwards would
    // pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return 0;
    // Must come before the loop, which reads len - 1 bytes past the first.
    if (at + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(at + i) & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0 (overlong), ED A0 80 to
    // D800 (a surrogate) and F4 90 80 80 to 110000 (too high).
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::string home_folder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

bool is_folder(const std::string& path) {
    std::error_code ec;
    // The error_code form returns false instead of throwing when the path is missing or cannot be
    // examined.
    return fs::is_directory(path, ec);
}

// Shared by all pickers of the run: empty until a file is first chosen, written by
// remember_pick_folder() and read by pick_start_folder().
std::string& last_pick_folder() {
    static std::string folder;
    return folder;
}

}  // namespace

// For drawing and matching only. The result may differ from the real name, so files are opened by
// PickEntry::name. In "Caf\xE9.xlsx" the byte E9 announces three bytes, but "." is no continuation
// byte, so E9 alone becomes U+00E9 and the scan goes on at the ".".
std::string readable_name(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';  // a control character would break the line
            ++i;
        } else if (const std::size_t len = utf8_sequence(bytes, i)) {
            out.append(bytes, i, len);
            i += len;
        } else {
            append_utf8(out, c);  // the byte as a Latin-1 character
            ++i;
        }
    }
    return out;
}

bool matches_pattern(const std::string& name, const std::string& pattern) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    if (pattern.size() < 2 || pattern[0] != '*') return lower(name) == lower(pattern);
    const std::string tail = lower(pattern.substr(1));
    // The name must be longer than the tail, so a file called just ".xlsx" does not match
    // "*.xlsx".
    return name.size() > tail.size() && lower(name.substr(name.size() - tail.size())) == tail;
}

std::string typed_path(const std::string& typed, const std::string& folder) {
    // Only "~" alone or before a slash means the home folder; "~abc" stays as typed and is taken
    // as a relative path.
    std::string t = trim(typed);
    if (t == "~") t = home_folder();
    else if (t.rfind("~/", 0) == 0) t = home_folder() + t.substr(1);
    fs::path p(t);
    if (p.is_relative()) p = fs::path(folder) / p;
    // Works on the text alone, without looking at the disk: "../x" typed in "/a/b" becomes "/a/x".
    // The trailing slash is then dropped, except for the root, because "/a/b/" would have an empty
    // filename() and "/a/b" as its parent, and Backspace relies on both.
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string pick_start_folder() {
    const std::string& last = last_pick_folder();
    // Checked again on each call, since the folder may have been removed after the last pick.
    if (!last.empty() && is_folder(last)) return last;
    const std::string home = typed_path("~", "/");
    return is_folder(home) ? home : std::string("/");
}

void remember_pick_folder(const std::string& folder) { last_pick_folder() = folder; }

std::vector<PickEntry> list_folder(const std::string& folder, const std::string& pattern) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw std::runtime_error("Cannot open the folder " + readable_name(folder));
    struct Keyed {
        std::string key;
        PickEntry entry;
    };
    std::vector<Keyed> found;
    // An error part-way through ends the listing, and the entries found so far are kept; only a
    // failure to open the folder throws.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().native();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind_ec;
        const bool dir = it->is_directory(kind_ec);
        // Folders skip the pattern, so the user can walk through them under any file kind.
        // Whatever is neither a folder nor a regular file is left out.
        if (!dir && (!it->is_regular_file(kind_ec) || !matches_pattern(name, pattern))) continue;
        Keyed k;
        k.entry.shown = readable_name(name);
        // The lower-case key is made once per entry here, so the sort does not rebuild it at every
        // comparison.
        k.key = lower(k.entry.shown);
        k.entry.name = std::move(name);
        k.entry.folder = dir;
        found.push_back(std::move(k));
    }
    std::sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
        if (a.entry.folder != b.entry.folder) return a.entry.folder;
        if (a.key != b.key) return a.key < b.key;
        // Names that differ only in case share a key; comparing the bytes gives them a fixed
        // order, "A.xlsx" before "a.xlsx".
        return a.entry.name < b.entry.name;
    });
    std::vector<PickEntry> out;
    out.reserve(found.size());
    for (Keyed& k : found) out.push_back(std::move(k.entry));
    return out;
}

// ---- the pop-up --------------------------------------------------------------------

FilePicker::FilePicker(std::vector<FileFilter> f, FileChosen c, std::string start)
    : filters(std::move(f)), chosen(std::move(c)) {
    // filters must never be empty: open_folder() indexes it and Tab takes a remainder by its size.
    if (filters.empty()) filters.push_back({"All files", "*.*"});
    if (!open_folder(start) && start != "/") open_folder("/");
}

bool FilePicker::open_folder(const std::string& to) {
    try {
        // list_folder() throws before the assignment takes place, so on failure entries, folder
        // and find still belong together.
        entries = list_folder(to, filters[filter].pattern);
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
    folder = to;
    find.clear();
    error.clear();
    cursor = top = 0;
    narrow();
    return true;
}

// shown holds indexes into entries, so this must run after every change of entries or find. It
// matches the drawn name, not the raw bytes, and pulls the cursor back inside the shorter list.
void FilePicker::narrow() {
    shown.clear();
    const std::string f = to_utf8(find);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (contains_nocase(entries[i].shown, f)) shown.push_back(static_cast<int>(i));
    cursor = std::clamp(cursor, 0, std::max(0, static_cast<int>(shown.size()) - 1));
}

void FilePicker::choose(const std::string& path) {
    remember_pick_folder(fs::path(path).parent_path().string());
    // The callback and the app pointer are copied first, because pop() may free this picker and no
    // member may be touched after it. Popping before the call also lets the callback push a screen
    // of its own on top. For the same reason `path` must not refer to a member; enter() passes a
    // local string.
    FileChosen hand_on = chosen;
    App* a = app;
    a->pop();
    if (hand_on) hand_on(path);
}

void FilePicker::enter() {
    const std::string typed = to_utf8(find);
    // A slash anywhere or a leading "~" makes the line a path: "docs/a.pdf" is looked up from the
    // current folder, while "report" only narrows the list.
    if (typed.find('/') != std::string::npos || typed.rfind('~', 0) == 0) {
        const std::string path = typed_path(typed, folder);
        std::error_code ec;
        if (fs::is_directory(path, ec)) open_folder(path);
        else if (fs::is_regular_file(path, ec)) choose(path);
        else error = "Not found: " + readable_name(path);
        return;
    }
    if (shown.empty()) return;
    const PickEntry& e = entries[static_cast<std::size_t>(shown[static_cast<std::size_t>(cursor)])];
    // Built from the raw name, so a file whose name is not UTF-8 can still be opened. It is also a
    // separate string, which stays valid when open_folder() replaces the entries that `e` refers
    // to.
    const std::string path = (fs::path(folder) / e.name).string();
    if (e.folder) open_folder(path);
    else choose(path);
}

bool FilePicker::key(const Key& k) {
    const int n = static_cast<int>(shown.size());
    // An event that carries a character ends here: control characters and Ctrl combinations are
    // swallowed without being typed. The switch below sees only events whose ch is 0.
    if (k.ch != 0) {
        if (k.ch >= 0x20 && k.ch != 0x7F && !k.ctrl) {
            find += k.ch;
            error.clear();
            cursor = top = 0;
            narrow();
        }
        return true;
    }
    const bool plain = !k.ctrl && !k.alt;
    switch (k.vk) {
        case plat::VK_ESCAPE:
            if (plain) app->pop();
            break;
        case plat::VK_RETURN:
            if (plain) enter();
            break;
        case plat::VK_BACK:
            if (!plain) break;
            error.clear();
            if (!find.empty()) {
                find.pop_back();
                // A character above U+FFFF takes two UTF-16 units, such as D83D DE00; once the low
                // one is gone the high one must go too, or half a character would stay in find.
                if (!find.empty() && is_high_surrogate(find.back())) find.pop_back();
                narrow();
            } else if (fs::path(folder).has_relative_path()) {
                // The root has no relative part, so Backspace stops there. Going up from "/a/b"
                // lists "/a" and puts the cursor on "b", if that folder is among the rows shown.
                const fs::path from(folder);
                const std::string came_from = from.filename().native();
                if (open_folder(from.parent_path().string())) {
                    for (std::size_t i = 0; i < shown.size(); ++i)
                        if (entries[static_cast<std::size_t>(shown[i])].name == came_from) cursor = static_cast<int>(i);
                }
            }
            break;
        case plat::VK_TAB:
            if (plain) {
                filter = (filter + 1) % filters.size();
                // open_folder() empties the find line, so the typed text is saved and applied
                // again to the new listing.
                const std::u16string keep = find;
                open_folder(folder);
                find = keep;
                narrow();
            }
            break;
        case plat::VK_UP: cursor = std::max(cursor - 1, 0); break;
        // With no rows n - 1 is -1; the outer max brings the cursor back to 0.
        case plat::VK_DOWN: cursor = std::max(std::min(cursor + 1, n - 1), 0); break;
        case plat::VK_PRIOR: cursor = std::max(cursor - page_rows, 0); break;
        case plat::VK_NEXT: cursor = std::max(std::min(cursor + page_rows, n - 1), 0); break;
        case plat::VK_HOME: cursor = 0; break;
        case plat::VK_END: cursor = std::max(n - 1, 0); break;
        // The program's own answer: the picker has nothing to configure.
        case plat::VK_F12: return !plain;
        default: break;
    }
    return true;  // a pop-up: nothing reaches the screens below
}

std::vector<KeyButton> FilePicker::side_keys() {
    return {key_button("Enter", "Open", plat::VK_RETURN), key_button("Bksp", "Up a folder", plat::VK_BACK),
            key_button("Tab", "File kind", plat::VK_TAB), key_button("Esc", "Cancel", plat::VK_ESCAPE)};
}

bool FilePicker::click(int x, int y) {
    // The test on y has to come before the division: 5 pixels above the list, -5 / 24 rounds to 0
    // and would hit the top row.
    if (x < list_x1 || x >= list_x2 || y < list_y) return false;
    // 24 is the row height and must equal kRow in paint(). A click 50 pixels below list_y falls on
    // row top + 2.
    const int i = top + (y - list_y) / 24;
    if (i >= top + page_rows || i >= static_cast<int>(shown.size())) return false;
    if (i == cursor) enter();
    else cursor = i;
    return true;
}

void FilePicker::paint(Painter& p, const plat::Rect& rc) {
    constexpr int kRow = 24;
    p.shade(rc.x1, rc.y1, rc.x2, rc.y2);
    // At most 780 by 600, with at least 20 pixels free on each side: in an area 1000 wide the card
    // is 780 wide and starts 110 in.
    const int w = std::min(780, rc.width() - 40);
    const int h = std::min(600, rc.height() - 40);
    const int x = rc.x1 + (rc.width() - w) / 2;
    const int y = rc.y1 + (rc.height() - h) / 2;
    p.round_rect(x + 2, y + 4, w, h, 12, theme_shadow);
    p.round_rect(x, y, w, h, 12, theme_card, theme_border);
    p.text(x + 24, y + 12, w - 48, 30, title(), theme_text, 6, 'l');
    p.text(x + 24, y + 44, w - 48, 18, readable_name(folder), theme_muted, 2, 'l');
    p.text(x + 24, y + 64, w - 48, 18,
           "Files: " + filters[filter].label + (filters.size() > 1 ? "      Tab: " + filters[(filter + 1) % filters.size()].label : ""),
           theme_muted, 2, 'l');

    p.round_rect(x + 16, y + 88, w - 32, 30, 6, theme_card, theme_accent_light);
    // The "|" stands for the caret; it is only drawn and is not part of find.
    if (find.empty()) p.text(x + 28, y + 88, w - 56, 30, "Type to narrow the list, or a path such as ~/Documents", theme_faint, 0, 'l');
    else p.text(x + 28, y + 88, w - 56, 30, to_utf8(find) + "|", theme_text, 0, 'l');

    const int n = static_cast<int>(shown.size());
    // Kept for click(), which has no other knowledge of where the rows are.
    list_x1 = x + 12;
    list_x2 = x + w - 12;
    list_y = y + 126;
    // The 58 pixels below the rows hold the count line and the hint or error line. At full height
    // 416 pixels remain for the list, which gives 17 rows.
    const int list_bottom = y + h - 58;
    page_rows = std::max(1, (list_bottom - list_y) / kRow);
    cursor = std::clamp(cursor, 0, std::max(n - 1, 0));
    // Scrolls just far enough to show the cursor: with 40 entries, 17 rows, top 0 and cursor 20,
    // top becomes 4 and the cursor is on the last row. The final clamp avoids blank rows at the
    // end and keeps top at 0 for a short list.
    if (top > cursor) top = cursor;
    if (cursor >= top + page_rows) top = cursor - page_rows + 1;
    top = std::max(0, std::min(top, n - page_rows));

    int ry = list_y;
    for (int i = top; i < n && i < top + page_rows; ++i, ry += kRow) {
        const PickEntry& e = entries[static_cast<std::size_t>(shown[static_cast<std::size_t>(i)])];
        const bool sel = i == cursor;
        if (sel) p.round_rect(list_x1, ry + 1, list_x2 - list_x1, kRow - 2, 5, palette.focus_fill);
        const std::uint32_t colour = sel ? palette.on_accent : (e.folder ? theme_accent_dark : theme_text);
        p.text(x + 24, ry, w - 48, kRow, e.folder ? e.shown + "/" : e.shown, colour, e.folder ? 1 : 0, 'l');
    }
    // Tells an empty folder, or one without files of this kind, from a find line that lets nothing
    // through.
    if (n == 0) p.text(x + 24, ry, w - 48, kRow, entries.empty() ? "Nothing here" : "Nothing matches", theme_muted, 5, 'l');
    else if (n > page_rows)
        p.text(x + 24, list_bottom, w - 48, 18, int_text(n) + " entries   " + int_text(cursor + 1) + " of " + int_text(n),
               theme_muted, 2, 'r');

    if (!error.empty()) p.text(x + 24, y + h - 40, w - 48, 18, error, theme_error, 2, 'l');
    else
        p.text(x + 24, y + h - 40, w - 48, 18, "Enter: open      Backspace: up a folder      Tab: file kind      Esc: cancel",
               theme_faint, 2, 'l');
}

void pick_file(App& app, const std::vector<FileFilter>& filters, FileChosen chosen) {
    // With the variable set, `chosen` runs before pick_file() returns; with the pop-up it runs
    // later, from a key or a click. Callers must cope with both.
    if (const char* stand_in = std::getenv("SZ_PICK_FILE")) {
        if (*stand_in && chosen) chosen(stand_in);
        return;
    }
    // The picker takes its own copy of the filters, so the caller's list may be a temporary.
    app.push(std::make_unique<FilePicker>(filters, std::move(chosen), pick_start_folder()));
}

}  // namespace classic
