#pragma once
// pick_file: the one way the imports ask for the file they read (the Excel
// master import, the item list of Generate Sales, the bank statement import,
// the Tally XML form). A pop-up of the program's own, no desktop dialog; the
// environment variable SZ_PICK_FILE stands in for it in unattended runs.
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"

class App;

namespace classic {

// One file kind the picker offers: what the user reads and the name pattern
// ("*.xlsx"; "*.*" takes every file). The extension compares without regard
// to case.
struct FileFilter {
    std::string label;    // "Excel workbook (*.xlsx)"
    std::string pattern;  // "*.xlsx"
};
// The filter lists of the callers, each ending with "All files" ("*.*"); Tab
// switches the pop-up to the next filter of its list.
std::vector<FileFilter> excel_filters();     // "Excel workbook (*.xlsx)", "All files"
std::vector<FileFilter> bank_filters();      // "Bank statement (*.pdf)", "All files"
std::vector<FileFilter> tally_xml_filters(); // "Tally XML export (*.xml)", "All files"

// The answer of the picker: the chosen file's full path, as the file
// system's own bytes (which need not be valid UTF-8).
using FileChosen = std::function<void(const std::string& path)>;

// Asks for a file. When SZ_PICK_FILE is set, its value is the answer at
// once, whether or not the file exists, and set but empty means cancelled.
// Otherwise the picker pops up over the current screen, in the folder last
// used in this run, else the home folder, and `chosen` runs after the pop-up
// has closed on a file. Esc, or a cancelled SZ_PICK_FILE, never calls
// `chosen` and shows nothing: the caller ends silently. Never throws.
void pick_file(App& app, const std::vector<FileFilter>& filters, FileChosen chosen);

// ---- The listing under the pop-up (exposed for tests and the benchmark) -------

// One entry of a folder as the picker lists it.
struct PickEntry {
    std::string name;     // the entry's name as the file system holds it (bytes)
    std::string shown;    // the name as drawn: valid UTF-8 (see readable_name)
    bool folder = false;
};

// The sub-folders of `folder` and then its files that match `pattern` (a
// FileFilter pattern), each group sorted by name without regard to case.
// Hidden entries (a leading dot) stay out. A folder that cannot be read
// throws std::runtime_error "Cannot open the folder " + the folder.
std::vector<PickEntry> list_folder(const std::string& folder, const std::string& pattern);

// A file name made fit to draw: valid UTF-8 stays as it is; every byte that
// does not begin a valid UTF-8 sequence is taken as a Latin-1 character
// ("Caf\xE9.xlsx" shows as "Café.xlsx").
std::string readable_name(const std::string& bytes);

// True when `name` matches the pattern ("*.*" or "*" any name, "*.ext" a
// name ending in ".ext" without regard to case).
bool matches_pattern(const std::string& name, const std::string& pattern);

// The path the user typed into the filter line, made whole: "~" or "~/..."
// starts at the home folder ($HOME); a relative path is taken from `folder`.
std::string typed_path(const std::string& typed, const std::string& folder);

// The folder the picker opens in: the folder last used in this run, else the
// home folder ($HOME), else the root.
std::string pick_start_folder();
// Remembers the folder of a chosen file for the next pick of this run.
void remember_pick_folder(const std::string& folder);

// ---- The pop-up ---------------------------------------------------------------

// The picker on the screen stack: the current folder, a find line, and the
// sub-folders then the matching files of the folder. Typing narrows the list
// (by the name's letters, without regard to case); a typed path ("/...",
// "~/...", or with a "/" inside) is taken as it stands on Enter. Enter opens a
// folder or chooses a file, Backspace on an empty find line goes up a folder,
// Tab switches the file kind, Esc closes it having chosen nothing. F12 goes on
// to the program's own keys, which say there is nothing to configure here.
class FilePicker : public Screen {
public:
    FilePicker(std::vector<FileFilter> filters, FileChosen chosen, std::string folder);

    std::vector<FileFilter> filters;
    std::size_t filter = 0;          // the filter in use
    FileChosen chosen;
    std::string folder;              // the folder listed (file-system bytes)
    std::u16string find;             // typed on the find line
    std::vector<PickEntry> entries;  // the whole folder under the filter
    std::vector<int> shown;          // indexes into entries that the find line lets through
    int cursor = 0;                  // index into shown
    int top = 0;                     // first index of shown drawn
    int page_rows = 12;              // rows of the last paint
    std::string error;               // a folder that could not be opened, a path not found

    // Lists `to` (a folder) and shows it with an empty find line; a folder
    // that cannot be read keeps the current listing and sets `error`.
    bool open_folder(const std::string& to);
    // Applies the find line to the entries.
    void narrow();

    std::string title() override { return "Choose a file"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    bool is_popup() override { return true; }
    // A click selects a row; a click on the selected row opens it.
    bool click(int x, int y) override;

private:
    // Enter: a typed path, else the current entry.
    void enter();
    // Pops the picker and hands the path on.
    void choose(const std::string& path);
    int list_y = 0, list_x1 = 0, list_x2 = 0;  // where the last paint put the rows
};

}  // namespace classic
