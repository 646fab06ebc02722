// The stock-item plan: each row of an item sheet becomes the whole item to
// save, its opening stock (quantity, rate, value) and the stock group and unit
// the apply step must make first, with the GST rate and HSN/SAC looked over.
#include <array>
#include <cmath>

#include "books/books.h"
#include "books/hsn_list.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "import_xl/columns.h"

namespace import_xl {

namespace {

constexpr double kUsualGstRates[] = {0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};

bool usual_gst_rate(double rate) {
    for (double r : kUsualGstRates)
        if (std::fabs(rate - r) < 0.000001) return true;
    return false;
}

bool has_letter(const std::string& text) {
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

// The company's stock groups and units with their matching keys, made once per plan.
struct ItemLists {
    const Books& books;
    std::vector<std::string> group_keys;                    // in stock group order
    std::vector<std::array<std::string, 3>> unit_keys;      // symbol, formal name, UQC (empty when none)

    explicit ItemLists(const Books& b) : books(b) {
        for (const StockGroup& g : b.stock_groups) group_keys.push_back(name_key(g.name));
        for (const Unit& u : b.units) unit_keys.push_back({name_key(u.symbol), name_key(u.formal), name_key(u.uqc)});
    }
    // The last stock group whose name has the key; null when none.
    const StockGroup* group(const std::string& key) const {
        const StockGroup* found = nullptr;
        for (std::size_t i = 0; i < group_keys.size(); ++i)
            if (group_keys[i] == key) found = &books.stock_groups[i];
        return found;
    }
    // The last unit whose symbol, formal name or UQC has the key, else the
    // last whose symbol is the key without a plural 's'; null when none.
    const Unit* unit(const std::string& key) const {
        const Unit* found = nullptr;
        for (std::size_t i = 0; i < unit_keys.size(); ++i) {
            const auto& k = unit_keys[i];
            if (k[0] == key || k[1] == key || (!k[2].empty() && k[2] == key)) found = &books.units[i];
        }
        if (found || key.size() <= 1 || key.back() != 's') return found;
        const std::string single = key.substr(0, key.size() - 1);
        for (std::size_t i = 0; i < unit_keys.size(); ++i)
            if (unit_keys[i][0] == single) found = &books.units[i];
        return found;
    }
};

// Reads a number field of the row into `value` (left as it was when the cell
// is blank or not a number, the latter an error of the row).
bool read_number(RowWork& w, const std::string& key, double& value, const std::string& label) {
    std::string text = w.text(key);
    if (text.empty()) return false;
    if (key == "open_qty" || key == "open_rate" || key == "reorder") {
        std::string number, unit;
        split_qty_unit(text, number, unit);
        if (has_letter(unit)) text = number;
    }
    NumberRead how = NumberRead::kNumber;
    const double v = parse_number(text, nullptr, &how);
    if (how != NumberRead::kNumber) {
        w.error(number_message(label, text, how));
        return false;
    }
    value = v;
    return true;
}

void plan_item(const Books& books, const ItemLists& lists, RowWork& w) {
    Row& row = w.row();
    const StockItem* held = books.item_by_name(row.name);
    w.exists = held != nullptr;
    StockItem it;
    if (held)
        it = *held;
    else
        it.name = row.name;

    if (std::string t = w.text("alias"); !t.empty()) it.alias = t;

    if (std::string t = w.text("group"); !t.empty()) {
        if (const StockGroup* g = lists.group(name_key(t))) {
            it.grp = g->id;
        } else {
            row.new_group = title_case(t);
            w.warn("new stock group " + row.new_group);
        }
    }

    if (std::string t = w.text("category"); !t.empty()) it.category = t;

    std::string qty_unit;
    for (const char* key : {"open_qty", "reorder", "open_rate"}) {
        std::string number, unit;
        split_qty_unit(w.text(key), number, unit);
        if (!unit.empty() && has_letter(unit)) {
            qty_unit = unit;
            break;
        }
    }
    std::string unit_text = w.text("unit");
    if (unit_text.empty()) unit_text = qty_unit;
    if (!unit_text.empty()) {
        if (const Unit* u = lists.unit(name_key(unit_text))) {
            it.unit = u->id;
        } else {
            row.new_unit = unit_text;
            w.warn("new unit " + unit_text);
        }
    }

    const std::string kind_text = w.text("kind");
    if (!kind_text.empty()) {
        const std::string k = name_key(kind_text);
        if (k.find("serv") != std::string::npos || k == "s" || k == "sac")
            it.kind = "Services";
        else if (k.find("good") != std::string::npos || k == "g" || k == "product")
            it.kind = "Goods";
        else
            w.warn("type '" + kind_text + "' not understood (taken as " + it.kind + ")");
    }

    if (std::string t = w.text("hsn"); !t.empty()) {
        std::string code;
        for (char c : t)
            if (c != ' ' && c != '.') code += c;
        if (code.size() > 1 && code.compare(0, 2, "99") == 0 && kind_text.empty()) it.kind = "Services";
        it.hsn = code;
        if (hsn::hsn_list_loaded())
            if (std::string problem = hsn::check_hsn(code, it.kind == "Services"); !problem.empty()) w.warn(problem);
    }

    double gst = 0;
    if (read_number(w, "gst", gst, "GST rate")) {
        if (gst > 0 && gst < 1) gst *= 100;
        if (!usual_gst_rate(gst)) w.warn("GST rate " + format_qty(gst) + "% is not a usual rate");
        it.gst_rate = gst;
    }
    double cess = 0;
    if (read_number(w, "cess", cess, "Cess")) {
        if (cess > 0 && cess < 1) cess *= 100;
        it.cess_rate = cess;
    }
    read_number(w, "cess_qty", it.cess_qty, "Cess per unit");
    read_number(w, "price", it.std_rate, "Selling price");
    read_number(w, "reorder", it.reorder, "Reorder level");

    if (std::string t = w.text("part_no"); !t.empty()) it.part_no = t;

    double q = 0, r = 0, v = 0;
    bool value_too_large = false;
    const bool q_given = read_number(w, "open_qty", q, "Opening quantity");
    const bool r_given = read_number(w, "open_rate", r, "Opening rate");
    const bool v_given = read_number(w, "open_value", v, "Opening value");
    if (q_given || v_given) {
        if (v_given && !r_given)
            r = q != 0 ? v / q : 0;
        else if (!v_given)
            v = q * r;
        if (!(std::fabs(v) <= kNumberLimit)) {
            // Quantity times rate passes the amount limit: not kept at all.
            w.error("Opening value (quantity x rate) is too large");
            value_too_large = true;
            v = 0;
        }
        row.open_qty = q;
        row.open_rate = r;
        row.open_value = to_paise(v);
        if (q_given && r_given && v_given && std::fabs(q * r - v) > 1)
            w.warn("opening value is not quantity x rate - the value is kept");
        if (q < 0) w.error("Opening quantity is below zero");
    }

    if (it.kind == "Goods") {
        if (!held) {
            if (!(row.open_qty > 0))
                w.error("Opening quantity is blank - not created");
            else if (row.open_value <= 0 && !value_too_large)
                w.error("Opening value is blank - not created");
        }
        if (it.unit == 0 && row.new_unit.empty())
            w.error("Unit is blank - not created (a Unit column, or the unit with the quantity: 100 Kg)");
    }
    row.item = std::move(it);
}

}  // namespace

Plan item_plan(const Books& books, const Sheet& rows) {
    const ItemLists lists(books);
    return plan_sheet(rows, "items", item_rules(), [&](RowWork& w) { plan_item(books, lists, w); });
}

}  // namespace import_xl
