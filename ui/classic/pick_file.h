#pragma once
// pick_file: the one way the imports ask for the file they read (the Excel
// master import, the item list of Generate Sales, the bank statement import,
// the Tally XML form). A pop-up of the program's own, no desktop dialog; the
// environment variable SZ_PICK_FILE stands in for it in unattended runs.
#include <functional>
#include <string>
#include <vector>

class App;

namespace classic {

// One file kind the picker offers: what the user reads and the name pattern
// ("*.xlsx"; "*.*" takes every file). The extension compares without regard
// to case.
struct FileFilter {
    std::string label;    // "Excel workbook (*.xlsx)"
    std::string pattern;  // "*.xlsx"
};
// The filter lists of the callers, each ending with "All files" ("*.*"); F3
// (or Ctrl+F) switches to the next filter in the pop-up.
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

}  // namespace classic
