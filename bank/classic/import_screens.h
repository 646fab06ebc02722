#pragma once
// The screens of a bank statement import: the state one import shares between
// its screens, the settings form (with the password form before it), the
// entries grid with its ledger forms, and the all-or-nothing save behind the
// progress screen that ends in the day book.
//
// Index of bodies:
//   import_flow.cpp     ImportJob, start_import, open_settings, show_preview, the settings texts
//   entries_grid.cpp    fill_rows, the summary and note, the grid's keys, the ledger forms
//   entries_save.cpp    save_bank_entries
// Everything runs on the UI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bank/match.h"
#include "bank/statement.h"

class App;
class FormEditor;
struct FormField;
struct Key;
struct Opt;
namespace classic {
class TablePreview;
}

namespace bank {

// The state of one import, held by a shared pointer by every screen, form and
// callback of it; it lives until the last of them lets go.
struct ImportJob {
    std::string path;            // the chosen file's full path
    std::string file_name;       // its last component ("" when the path ends in a separator)
    std::string data;            // the whole file, byte for byte
    std::string password;        // of a protected PDF; empty at first
    BankStatement statement;     // what the reader found (refilled after a password)
    bool damaged_file = false;   // the PDF was read as a damaged one (cut short, rebuilt)
    BankMatchResult match;       // the last matching, changed in place by the grid
};
using JobPtr = std::shared_ptr<ImportJob>;

// ---- The flow (import_flow.cpp) ---------------------------------------------------

// The Import menu's "Bank Statement (PDF)": asks for the file, reads it whole
// and opens the settings. Nothing when no company is open.
void start_import(App& app);
// Reads the job's PDF (asking for its password when it has one) and pushes
// the "Bank Statement Import" form; a failure becomes an error message.
void open_settings(App& app, const JobPtr& job);
// Pushes the settings form for the statement already in the job. A file read
// as a damaged one, or rows whose balances do not run on to the closing, put
// kDamagedWarning at the top of the form.
void settings_form(App& app, const JobPtr& job);
inline constexpr const char* kDamagedWarning = "This PDF is damaged: some rows may be missing";
// The settings form's accept: checks the values, matches the rows, stores the
// settings and opens the entries grid. Throws the user's message.
void show_preview(App& app, const JobPtr& job, FormEditor& form);
// The ledgers under "Bank Accounts" or "Bank OD A/c", with their account numbers.
std::vector<Opt> bank_ledger_options(App& app);
// Writes the comparison of the books' and the statement's balance before the
// "from" date into the form's "check" value (empty when it cannot be made).
void opening_check(App& app, const ImportJob& job, FormEditor& form);

// A statement balance (credit positive) as "1,234.00 Cr" / "1,234.00 Dr".
std::string bank_side_text(std::int64_t paise);
// A books balance (debit positive) as "1,234.00 Dr" / "1,234.00 Cr".
std::string books_side_text(std::int64_t paise);
// The threshold typed in the settings, in paise: "," and " " dropped, a
// leading "(-)" a minus; empty or anything that does not read whole gives 0.
std::int64_t threshold_paise(std::string_view typed);
// The stored UPI mode of the choice text of the settings form, and back.
std::string upi_mode_of(std::string_view choice);
std::string upi_choice_of(std::string_view mode);

// A field of the import's forms: key, label, cell kind and width in pixels.
FormField make_field(const std::string& key, const std::string& label, int kind, int width = 260);
// A pop-up form of the import without the "Accept?" question.
std::unique_ptr<FormEditor> popup_form(const std::string& title, int width, int label_width);

// ---- The entries grid (entries_grid.cpp) -------------------------------------------

// Builds the "Bank Statement - Entries" screen over the job's match and pushes it.
void open_entries(App& app, const JobPtr& job);
// Rebuilds the grid's rows, tiles, note and accept caption from the match.
void fill_rows(App& app, classic::TablePreview& grid, const ImportJob& job);
// The grid's own keys (Space, Alt+C, Alt+L, Alt+N, Alt+U); true when taken.
bool entries_key(App& app, const JobPtr& job, classic::TablePreview& grid, const Key& k, int row);
// The "Ledger for this row" form (Enter) and the "New party ledger" form (Alt+C).
void choose_ledger(App& app, const JobPtr& job, classic::TablePreview& grid, int row);
void new_party(App& app, const JobPtr& job, classic::TablePreview& grid, int row);
// Entered rows whose amount or balance the reader marked with a note.
int disagreeing_rows(const BankMatchResult& match);

// ---- Saving (entries_save.cpp) -----------------------------------------------------

// Ctrl+A on the grid: asks first when entered rows disagree with the
// statement, then saves every entered row in one savepoint behind the
// progress screen. Throws the user's message before anything is written.
void save_bank_entries(App& app, const JobPtr& job, classic::TablePreview& grid);

// The question asked before saving entered rows that do not agree.
std::string disagree_question(int rows);

}  // namespace bank
