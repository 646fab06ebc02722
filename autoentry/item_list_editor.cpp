// The item list editor of Generate Sales: its grid and pick lists, the unit
// and "Value is" filled in when an item is chosen, the running summary, and
// the import of the list from the first sheet of an .xlsx workbook.
#include "autoentry/item_list_editor.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/xlsx.h"
#include "reports/screen.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/pick_file.h"

namespace autoentry {

namespace {

// Lets the user edit a list of things to sell as rows of text cells keyed "what", "unit", "qty",
// "value" and "vt". The editor works on a copy: the grid takes the rows of the shared list, and
// only accepting writes them back and calls the caller's function. A workbook import turns sheet
// rows into the same keyed rows and adds them to the grid, so they too reach the list only on
// accept. A row with a blank "what" counts as empty and is dropped on import, in the summary and
// on accept.
const char* const kTaxable = "Taxable";
const char* const kWithTax = "With tax";

std::string row_text(const std::map<std::string, std::string>& row, const std::string& key) {
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

bool has_what(const std::map<std::string, std::string>& row) {
    return !trim(row_text(row, "what")).empty();
}

// The set both sorts the codes and removes repeats, since many items can share one. The "HSN "
// prefix is the same form the import writes into "what", so picked and imported rows look alike.
std::vector<Opt> items_and_hsn(Books& b) {
    std::vector<Opt> out;
    std::set<std::string> codes;
    for (const StockItem& it : b.items) {
        out.push_back(Opt{it.name});
        std::string code = trim(b.item_hsn(it, b.working_date));
        if (!code.empty()) codes.insert(std::move(code));
    }
    for (const std::string& code : codes) out.push_back(Opt{"HSN " + code});
    return out;
}

// The empty option comes first so that a row can go without a unit.
std::vector<Opt> unit_opts(Books& b) {
    std::vector<Opt> out{Opt{}};
    for (const Unit& u : b.units) out.push_back(Opt{u.symbol});
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // A file that cannot be opened gives an empty string, which import_item_rows then refuses as
    // being no workbook.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Column positions of the sheet's roles, from a heading row when the first
// row has one.
struct SheetColumns {
    // These positions hold for a sheet without headings, and for each role that a heading row does
    // not name.
    std::size_t item = 0, unit = 1, qty = 2, value = 3, vt = 4;
    bool heading = false;
};

// One recognised cell is enough to make the first row a heading. When two cells match the same
// role, the later one wins.
SheetColumns sheet_columns(const std::vector<std::string>& first) {
    SheetColumns c;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string t = lower(trim(first[i]));
        // The order of the tests matters: the heading "Value is" contains both "is" and "value",
        // and becomes the vt column only because "is" is tried before "value".
        auto has = [&t](const char* part) { return t.find(part) != std::string::npos; };
        if (has("item") || has("hsn") || has("name"))
            c.item = i;
        else if (has("unit") || t == "uom")
            c.unit = i;
        else if (has("qty") || has("quantity"))
            c.qty = i;
        else if (has("is") || has("tax"))
            c.vt = i;
        else if (has("value") || has("amount"))
            c.value = i;
        else
            continue;
        c.heading = true;
    }
    return c;
}

void import_into(App& app, GridPopup& grid) {
    App* a = &app;
    GridPopup* g = &grid;
    // The callback works through raw pointers, so the app and the grid must still exist when a
    // path comes back.
    classic::pick_file(app, classic::excel_filters(), [a, g](const std::string& path) {
        std::vector<std::string> rejected;
        ItemRows imported;
        // The grid is not touched until the whole sheet has been read, so a failed import leaves
        // its rows as they were.
        try {
            imported = import_item_rows(a->books, file_bytes(path), rejected);
        } catch (const std::exception& ex) {
            a->show_message(std::string("Could not read the file: ") + ex.what(), true);
            return;
        }
        // Filled rows are kept and the imported ones go after them. The old rows are moved from,
        // so g->rows must be replaced before the grid is rebuilt.
        ItemRows rows;
        for (auto& r : g->rows)
            if (has_what(r)) rows.push_back(std::move(r));
        rows.insert(rows.end(), imported.begin(), imported.end());
        g->rows = std::move(rows);
        g->rebuild();
        // With two rejected texts this reads "3 line(s) imported - not an item or HSN: abc, xyz";
        // the count covers only the accepted rows.
        std::string message = int_text(static_cast<std::int64_t>(imported.size())) + " line(s) imported";
        for (std::size_t i = 0; i < rejected.size(); ++i)
            message += (i == 0 ? " - not an item or HSN: " : ", ") + rejected[i];
        a->show_message(message, !rejected.empty());
    });
}

}  // namespace

ItemRows import_item_rows(Books& books, const std::string& bytes, std::vector<std::string>& rejected) {
    // An .xlsx file is a zip archive, which begins with "PK". Other formats stop here with advice,
    // before the reader sees them.
    if (bytes.size() < 4 || bytes.compare(0, 2, "PK") != 0)
        throw std::runtime_error("This is not an .xlsx workbook (save it in Excel as .xlsx)");
    const xlsx::Grid sheet = xlsx::read_xlsx_sheet(bytes, 0);
    if (sheet.empty()) throw std::runtime_error("The sheet is empty");
    const SheetColumns col = sheet_columns(sheet[0]);
    ItemRows out;
    // Without a heading the first row is data and is read like the rest.
    for (std::size_t r = col.heading ? 1 : 0; r < sheet.size(); ++r) {
        const std::vector<std::string>& cells = sheet[r];
        // A row can be shorter than the sheet's widest one, so a missing cell comes back as null
        // and each use below tests for it.
        auto cell = [&cells](std::size_t at) -> const std::string* {
            return at < cells.size() ? &cells[at] : nullptr;
        };
        if (!cell(col.item)) continue;
        const std::string name = trim(*cell(col.item));
        if (name.empty()) continue;
        std::map<std::string, std::string> row;
        // The item name is tried first, so an item whose name is made of digits is taken as the
        // item and not as a code.
        if (const StockItem* it = books.item_by_name(name)) {
            row["what"] = it->name;
            if (const Unit* u = books.unit_by_id(it->unit)) row["unit"] = u->symbol;
        } else {
            // Everything but digits is ignored, so "HSN 8471.30" gives 847130. Fewer than 4 or
            // more than 8 digits sends the text to the rejected list.
            std::string digits;
            for (char ch : name)
                if (ch >= '0' && ch <= '9') digits += ch;
            if (digits.size() < 4 || digits.size() > 8) {
                rejected.push_back(name);
                continue;
            }
            row["what"] = "HSN " + digits;
        }
        // A known unit in the sheet replaces the item's own. A blank or unknown symbol leaves what
        // was set above, which for an HSN row is nothing.
        if (const std::string* u = cell(col.unit)) {
            const std::string symbol = trim(*u);
            if (!symbol.empty())
                if (const Unit* unit = books.unit_by_symbol(symbol)) row["unit"] = unit->symbol;
        }
        row["qty"] = cell(col.qty) ? trim(*cell(col.qty)) : std::string();
        // Amounts are held in paise and written back in the grid's own format; zero becomes a
        // blank cell.
        const std::int64_t paise = cell(col.value) ? reports::parse_amount_text(trim(*cell(col.value))) : 0;
        row["value"] = paise != 0 ? format_paise(paise, true) : std::string();
        // A missing cell, or a text with neither "with" nor "incl", means Taxable.
        const std::string vt = cell(col.vt) ? lower(trim(*cell(col.vt))) : std::string();
        const bool with = vt.find("with") != std::string::npos || vt.find("incl") != std::string::npos;
        row["vt"] = with ? kWithTax : kTaxable;
        out.push_back(std::move(row));
    }
    return out;
}

// Quantities are added up whatever their units. A line whose value cannot be read still counts as
// a line but adds nothing to the value.
std::string item_list_footer(const ItemRows& rows) {
    int lines = 0;
    double qty = 0;
    std::int64_t value = 0;
    for (const auto& r : rows) {
        if (!has_what(r)) continue;
        ++lines;
        qty += parse_double(row_text(r, "qty"));
        bool ok = false;
        const std::int64_t v = reports::parse_amount_text(row_text(r, "value"), &ok);
        if (ok) value += v;
    }
    return int_text(lines) + " line(s)    quantity " + format_qty(qty) + "    value " +
           format_paise(value, true);
}

void open_item_list_editor(App& app, std::shared_ptr<ItemRows> list, std::function<void()> done) {
    App* a = &app;
    auto grid = std::make_unique<GridPopup>();
    // The callbacks need the grid after it has been moved into the app. The move hands over
    // ownership without changing the object's address, so this pointer stays good.
    GridPopup* g = grid.get();
    grid->title_text =
        "Item-wise list: what to sell (an item, or an HSN - its items are picked by what was bought)";
    GridCol what{"what", "Item / HSN", classic::kList, 260, 'l'};
    what.list = [a](int) { return items_and_hsn(a->books); };
    what.list_title = "Items and HSN";
    GridCol unit{"unit", "Unit", classic::kList, 70, 'l'};
    unit.list = [a](int) { return unit_opts(a->books); };
    unit.list_title = "Units";
    GridCol vt{"vt", "Value is", classic::kList, 110, 'l'};
    vt.list = [](int) { return make_opts({kTaxable, kWithTax}); };
    vt.list_title = "Value is";
    grid->cols = {what,
                  unit,
                  {"qty", "Quantity", classic::kNumber, 100, 'r'},
                  {"value", "Value", classic::kAmount, 140, 'r'},
                  vt};
    grid->rows = *list;
    // Leaving without accepting keeps the list as it was.
    grid->esc = GridPopup::EscAction::Discard;
    // Only a change of "what" matters. A chosen item brings its own unit, or a blank if it has
    // none, while an HSN keeps the unit already there. "Value is" is filled only when empty, so a
    // choice already made survives.
    grid->on_change = [a](GridPopup& gp, int row, const std::string& key) {
        if (key != "what" || row < 0 || row >= static_cast<int>(gp.rows.size())) return;
        auto& r = gp.rows[static_cast<std::size_t>(row)];
        if (const StockItem* it = a->books.item_by_name(row_text(r, "what"))) {
            const Unit* u = a->books.unit_by_id(it->unit);
            r["unit"] = u ? u->symbol : std::string();
        }
        if (row_text(r, "vt").empty()) r["vt"] = kTaxable;
    };
    grid->footer = [g] { return item_list_footer(g->rows); };
    grid->keys.push_back(alt_form_key('I', "Import from Excel", [a, g] { import_into(*a, *g); }));
    // The shared list is refilled in place, so its other holders see the new rows, and it is
    // complete before `done` runs. Capturing the pointer keeps the list alive while the grid is
    // open.
    grid->on_accept = [list, done](GridPopup& gp) {
        list->clear();
        for (const auto& r : gp.rows)
            if (has_what(r)) list->push_back(r);
        if (done) done();
    };
    app.push(std::move(grid));
}

}  // namespace autoentry
