// The preview of an Excel import plan: five summary tiles, the headings read
// and not used, one line per sheet row with its action and messages, and the
// save key that names how many masters will be saved.
#include <memory>
#include <utility>

#include "app/app.h"
#include "foundation/numbers.h"
#include "import_xl/plan.h"
#include "ui/classic/table_preview.h"

namespace import_xl {

namespace {

using classic::TablePreview;

// "a, b, c".
std::string joined_headings(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list) {
        // The separator goes in once out holds text, so an empty list gives an empty string and no
        // comma trails the last heading.
        if (!out.empty()) out += ", ";
        out += s;
    }
    return out;
}

// Nine columns in the order of the cells built by item_cells. Add or move a column in both
// functions, or values land under the wrong heading.
std::vector<TablePreview::Column> item_columns() {
    return {{"Row", 50, true},         {"Name", 230, false},       {"Action", 70, false},
            {"Unit", 70, false},       {"HSN/SAC", 90, false},     {"GST %", 60, true},
            {"Opening Qty", 100, true}, {"Value", 110, true},      {"Note", 0, false}};
}

// Eight columns, paired by position with the cells of ledger_cells in the same way.
std::vector<TablePreview::Column> ledger_columns() {
    return {{"Row", 50, true},    {"Name", 220, false},  {"Action", 70, false},
            {"Group", 150, false}, {"State", 110, false}, {"GSTIN", 150, false},
            {"Opening", 120, true}, {"Note", 0, false}};
}

std::vector<std::string> item_cells(const Books& books, const Row& r) {
    // A unit text carried by the row itself wins. The lookup by id is the fallback, and an id that
    // finds no unit leaves the cell blank.
    std::string unit = r.new_unit;
    if (unit.empty())
        if (const Unit* u = books.unit_by_id(r.item.unit)) unit = u->symbol;
    // A zero GST rate or opening quantity is shown as a blank cell rather than as "0".
    return {std::to_string(r.number),
            r.name,
            r.action,
            unit,
            r.item.hsn,
            r.item.gst_rate != 0 ? format_qty(r.item.gst_rate) : std::string(),
            r.open_qty != 0 ? format_qty(r.open_qty) : std::string(),
            format_paise(r.open_value, true),
            r.note};
}

std::vector<std::string> ledger_cells(const Books& books, const Row& r) {
    const Group* g = books.group_by_id(r.ledger.grp);
    const std::int64_t opening = r.ledger.opening;
    std::string shown_opening;
    // The sign becomes a suffix: positive is Dr, negative is Cr, and the amount is formatted
    // without its sign. An opening of -250000 is formatted as 250000 with " Cr" after it; zero
    // leaves the cell blank.
    if (opening != 0) shown_opening = format_paise(opening < 0 ? -opening : opening) + (opening > 0 ? " Dr" : " Cr");
    return {std::to_string(r.number), r.name,      r.action,      g ? g->name : std::string(),
            r.ledger.state,           r.ledger.gstin, shown_opening, r.note};
}

}  // namespace

void show_plan(App& app, std::shared_ptr<Plan> plan, const std::string& file_name) {
    const bool items = plan->kind == "items";
    auto preview = std::make_unique<TablePreview>();
    // tp stays valid after the unique_ptr is moved into app.push, because the move hands over the
    // pointer and not the object. The save action is given this same address.
    TablePreview& tp = *preview;
    tp.title_text = items ? "Import Stock Items from Excel" : "Import Ledgers from Excel";
    tp.subtitle = app.books.company.name + "   " + file_name;

    std::int64_t created = 0, altered = 0, left_out = 0, warned = 0;
    for (const Row& r : plan->rows) {
        if (r.action == "Create") ++created;
        else if (r.action == "Alter") ++altered;
        // A separate test, not part of the chain above: a Create or Alter row with a note counts
        // both there and as a warning, while an Error row counts as left out even when it has a
        // note. Rows Create, Create with note, Alter and Error give 2 new, 1 altered, 1 warned, 1
        // left out.
        if (r.action == "Error") ++left_out;
        else if (!r.note.empty()) ++warned;
    }
    tp.tiles = {{"ROWS", int_text(static_cast<std::int64_t>(plan->rows.size()))},
                {"NEW", int_text(created)},
                {"ALTERED (ALREADY THERE)", int_text(altered)},
                {"WITH A WARNING", int_text(warned)},
                {"LEFT OUT (ERRORS / NO OPENING)", int_text(left_out)}};

    tp.note = "Columns read: " + joined_headings(plan->columns_read);
    if (!plan->columns_not_used.empty()) tp.note += "     Not used: " + joined_headings(plan->columns_not_used);

    tp.columns = items ? item_columns() : ledger_columns();
    tp.rows.reserve(plan->rows.size());
    for (const Row& r : plan->rows) {
        TablePreview::Row row;
        // The same precedence as the tiles: an error outranks a note.
        row.tone = r.action == "Error" ? TablePreview::kError : !r.note.empty() ? TablePreview::kWarning
                                                                                : TablePreview::kNormal;
        row.cells = items ? item_cells(app.books, r) : ledger_cells(app.books, r);
        tp.rows.push_back(std::move(row));
    }

    tp.accept_caption = "save " + int_text(created + altered) + (items ? " stock items" : " ledgers");
    if (left_out != 0) tp.accept_caption += " (" + int_text(left_out) + " with errors left out)";
    tp.discard_question = "Discard this import? Nothing will be saved";
    // The plan is given away here, so whatever reads its rows or columns has to stand above this
    // line.
    tp.on_accept = plan_save_action(app, std::move(plan), &tp);
    app.push(std::move(preview));
}

}  // namespace import_xl
