#pragma once
// How an import sheet is understood: the heading rules that say which column
// feeds which field, the search for the header row, the readers of cell
// values, and the row steps the ledger and stock-item plans share.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "import_xl/plan.h"

namespace import_xl {

// One heading rule: the field it feeds and its test on the reduced heading.
struct Rule {
    const char* key;
    std::function<bool(const std::string& h)> test;
};

// The columns of the header row: field key -> column indexes (ascending).
struct Columns {
    std::map<std::string, std::vector<int>> by_key;
    int header_row = -1;  // index of the header row in the sheet; -1 until found
};

// The rule tables, in the order the rules are tried.
std::vector<Rule> ledger_rules();
std::vector<Rule> item_rules();

// The heading as the rules see it: ASCII letters and digits lowered, bytes
// from 0x80 kept, everything else dropped ("Opening Balance (Rs.)" ->
// "openingbalancers").
std::string reduce_heading(std::string_view heading);

// The first of the sheet's first 20 rows in which some column feeds "name";
// fills the plan's columns_read and columns_not_used. Throws
// std::runtime_error "No 'Name' column found in the first rows of the sheet".
Columns find_header(const Sheet& rows, const std::vector<Rule>& rules, Plan& plan);

// The text of a field in a data row: the trimmed non-empty cells of its
// columns joined by ", "; empty when the field has no column.
std::string cell_text(const std::vector<std::string>& cells, const Columns& cols, const std::string& key);

// The largest number an import reads, in rupees: the program's amount limit
// of 10^15 paise.
constexpr double kNumberLimit = 1e13;

// How a text read as a number.
enum class NumberRead { kNumber, kNotNumber, kTooLarge };

// A number as sheets write it: spaces, '%' and commas dropped, then a leading
// "Rs" / "rs" and a rupee sign; an empty rest is 0. The rest must be a plain
// decimal number (sign, digits, point, exponent): "inf", "nan" and hexadecimal
// are not numbers, and a value beyond kNumberLimit is too large (the result
// is then 0). `ok`, when given, says whether it was a number within the limit.
double parse_number(std::string_view text, bool* ok = nullptr, NumberRead* how = nullptr);

// A quantity written with its unit: "100 Kg" -> "100" and "Kg", "50/kg" ->
// "50" and "kg", "10 per box" -> "10" and "box"; "Kg 10" -> "Kg 10" and "".
void split_qty_unit(std::string_view text, std::string& number, std::string& unit);

// Letters upper-cased at the start and after ' ', '(', '-' or '.', every
// other letter lowered ("NEW DELHI" -> "New Delhi", "o'neil" -> "O'neil").
std::string title_case(std::string_view text);

// "yes", "y", "true", "1" or "applicable" (by their matching key).
bool yes_word(std::string_view text);

// The message of a number that did not read: label + " '" + text + "' is not
// a number", or "' is too large" for one beyond the limit.
std::string number_message(const std::string& label, const std::string& text, NumberRead how);

// One data row being planned, as the field steps of a plan builder see it.
class RowWork {
public:
    RowWork(const std::vector<std::string>& cells, const Columns& cols, Row& row)
        : cells_(cells), cols_(cols), row_(row) {}
    // cell_text of a field of this row.
    std::string text(const std::string& key) const { return cell_text(cells_, cols_, key); }
    // The row becomes "Error"; the message joins its note.
    void error(const std::string& message);
    // Kept for the note when the row ends without an error.
    void warn(const std::string& message) { warnings_.push_back(message); }
    Row& row() { return row_; }
    bool exists = false;  // the row alters a master the books hold

    // The row's end: "Alter" / "Create" unless in error, warnings into the note.
    void finish();

private:
    const std::vector<std::string>& cells_;
    const Columns& cols_;
    Row& row_;
    std::vector<std::string> warnings_;
};

// The plan of a sheet: its `kind`, the header row found with `rules`, then
// the shared row steps on every row below it, in order: blank rows are left
// out, a blank or repeated name is an error row, and `fill` looks the master
// up (setting RowWork::exists) and runs the builder's field steps.
Plan plan_sheet(const Sheet& rows, const char* kind, const std::vector<Rule>& rules,
                const std::function<void(RowWork&)>& fill);

}  // namespace import_xl
