#pragma once
// The Excel master import: a sheet of ledgers or stock items turned into a
// plan (one planned row per data row: create, alter, or why not), the plan
// applied in one savepoint, and the blank templates of such sheets.
//
// Where each part lives:
//   columns.h / columns.cpp   heading rules, the header row, cell readers
//   ledger_plan.cpp           ledger_plan
//   item_plan.cpp             item_plan
//   read_plan.cpp             read_plan_bytes, read_plan_file (workbook -> plan)
//   read_import.cpp           read_import_plan (file picked -> preview)
//   apply_plan.cpp            apply_plan and the preview's save action
//   templates.cpp             the blank templates
//   plan_preview.cpp          show_plan (the preview of a plan)
//
// Building a plan only reads the books; nothing is saved before apply_plan.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/records.h"

class App;
class Books;
class Screen;

namespace import_xl {

// One planned data row.
struct Row {
    int number = 0;          // the row's sheet row number, from 1
    std::string name;        // the text of its name column, trimmed
    std::string action;      // "Create", "Alter" or "Error" (never applied)
    std::string note;        // errors joined by "; ", else warnings; empty when neither
    Ledger ledger;           // the whole ledger to save (ledger plans); id 0 = new
    StockItem item;          // the whole stock item to save (item plans); id 0 = new
    double open_qty = 0;     // opening quantity of the item; 0 when none
    double open_rate = 0;    // opening rate, rupees
    std::int64_t open_value = 0;  // opening value, paise
    std::string new_group;   // stock group the apply step makes and puts the item in
    std::string new_unit;    // unit (symbol) the apply step makes and gives the item
};

// The plan of one import.
struct Plan {
    std::string kind;                           // "ledgers" or "items"
    std::vector<std::string> columns_read;      // trimmed headings a rule took, in column order
    std::vector<std::string> columns_not_used;  // trimmed headings no rule took
    std::vector<Row> rows;                      // in sheet order
};

// Sheet rows as the xlsx reader gives them: row n of the sheet at n - 1,
// column A at 0; rows may differ in length.
using Sheet = std::vector<std::vector<std::string>>;

// ---- Plans (ledger_plan.cpp, item_plan.cpp) ------------------------------------
// Throw std::runtime_error "No 'Name' column found in the first rows of the
// sheet" when no header row is found; everything else wrong stays on its row.
Plan ledger_plan(const Books& books, const Sheet& rows);
Plan item_plan(const Books& books, const Sheet& rows);

// ---- Reading a workbook (read_plan.cpp) ----------------------------------------
// The plan of the first sheet of a workbook given as its bytes: "This is not an
// .xlsx workbook (an old .xls? Save it in Excel as .xlsx)" for bytes that are no
// ZIP archive, the xlsx reader's and the plan builders' messages, and "The sheet
// has headings but no rows below them" for a plan without rows.
std::shared_ptr<Plan> read_plan_bytes(const Books& books, const std::string& bytes, bool items);
// The same for a file, opened by its bytes; "Cannot open " + path when it
// cannot be read.
std::shared_ptr<Plan> read_plan_file(const Books& books, const std::string& path, bool items);

// ---- The import screens (read_import.cpp, plan_preview.cpp) --------------------
// Asks for a workbook (classic::pick_file), builds its plan and shows the
// preview; every failure is one error status message with the failure's own
// text. Nothing happens when no company is open or nothing is chosen.
void read_import_plan(App& app, bool items);
// The workbook chosen: its plan shown in the preview, or the failure as one
// error status message. `path` is the chosen file's path (file system bytes).
void import_workbook(App& app, const std::string& path, bool items);
// Pushes the preview of a plan; `file_name` is the workbook's name without its
// folder. Defined with the preview (plan_preview.cpp).
void show_plan(App& app, std::shared_ptr<Plan> plan, const std::string& file_name);

// ---- Applying (apply_plan.cpp) -------------------------------------------------
// Creates or alters every row that is not "Error" through the books' own save
// paths, in one savepoint, and returns how many were saved. Each master keeps
// its "Created" / "Altered" history row, and one "Imported" row sums the import
// up. A row that cannot be saved throws "Row <n> (<name>): <reason>" after
// everything was undone (stock groups and units made for earlier rows too).
int apply_plan(Books& books, const Plan& plan);
// The save action of the preview `preview` (any screen on the stack): refuses
// a plan without a row to save ("No row can be saved - correct the errors in
// the sheet and import again") and a role without manage_masters, applies the
// plan, takes the preview off the stack and says how many were imported.
// Throws on refusal or failure; the preview shows the message.
std::function<void()> plan_save_action(App& app, std::shared_ptr<Plan> plan, Screen* preview);

// ---- Blank templates (templates.cpp) -------------------------------------------
// The 15 headings of each template, in order; every one is taken by the rule
// of its own field.
std::vector<std::string> ledger_template_columns();
std::vector<std::string> item_template_columns();
// The template's two rows: the headings and one sample row.
std::vector<std::vector<std::string>> template_table(bool items);
// "Ledgers-Template.xlsx" or "StockItems-Template.xlsx".
std::string template_file_name(bool items);
// Writes the template into the Exports folder (the Data folder when there is
// none), opens it with the desktop's program and says "Template saved: " +
// the path; a failure to write is one error status message.
void save_import_template(App& app, bool items);

}  // namespace import_xl
