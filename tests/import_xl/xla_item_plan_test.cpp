// The stock-item plan: one sheet row per case, planned against a small
// company with the built-in units, with the row's action, note, the item
// fields it fills, its opening stock and the group and unit to be made.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "foundation/numbers.h"
#include "import_xl/plan.h"
#include "tests/import_xl/xla_fixture.h"

namespace {

using xlat::sheet;

// Sets up the stored data that the item cases are planned against and turns a planned row into
// text. SetUp runs before the test; check_plan_cases then hands each one-row sheet to item_plan
// and calls field for each value the case names. No plan is saved by the test, so new groups and
// units stay as names in the row, and cases can reuse the same stored item.
class XlaItemPlan : public xlat::XlaCompany {
public:
    void SetUp() override {
        // Has to come first: the saves below use the company behind b, and the Kg lookup needs the
        // built-in units to be there.
        XlaCompany::SetUp();
        StockGroup g;
        g.name = "Grocery";
        b.save_stock_group(g);
        Unit u;
        u.symbol = "No";
        u.formal = "Number";
        // The symbol No sits beside the built-in Nos to test the order of matching. "Nos" must
        // give the unit Nos itself and not No with its plural s dropped, while "Numbs" matches
        // neither No nor the formal name Number and so becomes a new unit.
        b.save_unit(u);
        StockItem it;
        it.name = "Stored Rice";
        // The result is dereferenced unchecked, so the test relies on Kg being a built-in unit.
        it.unit = b.unit_by_symbol("Kg")->id;
        // The "stored rice" case has a blank Cess cell and 12 under GST, so this 2 must survive
        // while the 5 below becomes 12. Stored values that equalled the sheet's would prove
        // nothing.
        it.cess_rate = 2;
        it.gst_rate = 5;
        b.save_item(it);
        StockItem bare;
        bare.name = "Stored Bare";
        // Saved with no unit on purpose. A sheet that gives only a GST rate must then fail for the
        // missing unit, and one that gives Box must be an Alter. Neither case expects a complaint
        // about the opening quantity, which a new goods item does get.
        b.save_item(bare);
    }

    // Looks up one value by the key used in the case table. Most come from the planned item, but
    // the opening figures and the names of a group or unit still to be made come from the row
    // around it.
    std::string field(const import_xl::Row& r, const std::string& key) {
        const StockItem& it = r.item;
        // An id of zero marks an item not yet in the books, so this key tells an Alter of a stored
        // item from a Create.
        if (key == "id") return it.id ? "stored" : "new";
        if (key == "name") return it.name;
        if (key == "group") {
            const StockGroup* g = b.stock_group_by_id(it.grp);
            // A group still to be made has no stored record, so the answer is empty. The "raw
            // materials" case checks both sides: group is "" and new_group is "Raw Materials".
            return g ? g->name : "";
        }
        if (key == "unit") {
            const Unit* u = b.unit_by_id(it.unit);
            return u ? u->symbol : "";
        }
        if (key == "kind") return it.kind;
        if (key == "hsn") return it.hsn;
        if (key == "category") return it.category;
        if (key == "gst") return format_qty(it.gst_rate);
        if (key == "cess") return format_qty(it.cess_rate);
        if (key == "cess_qty") return format_qty(it.cess_qty);
        if (key == "price") return format_qty(it.std_rate);
        if (key == "reorder") return format_qty(it.reorder);
        if (key == "part_no") return it.part_no;
        if (key == "qty") return format_qty(r.open_qty);
        if (key == "rate") return format_qty(r.open_rate);
        // A whole number of paise, unlike the quantity and rate: 10 at 50 is 500 rupees and reads
        // "50000".
        if (key == "value") return std::to_string(r.open_value);
        if (key == "new_group") return r.new_group;
        if (key == "new_unit") return r.new_unit;
        // A misspelt key gives a text such as "?qyt", which fails the comparison instead of
        // passing as an empty field.
        return "?" + key;
    }
};


TEST_F(XlaItemPlan, RowsBecomeItems) {
    // Shared by the cases that vary quantity, rate and value. An empty cell here means the column
    // exists but says nothing, so the planner works out the missing figure: quantity 10 with value
    // 500 gives rate 50.
    const std::vector<std::string> stock = {"Name", "Unit", "Opening Qty", "Opening Rate", "Opening Value"};
    // Notes are compared whole, so their wording and order matter. A refused figure may also count
    // as blank: -5 gives both "below zero" and "blank". A value one rupee off quantity x rate
    // passes silently (501 against 500), but 520 is noted, and the sheet's value is kept in both.
    // Rates below one are read as fractions: 0.18 is 18, and 0.25 is 25, not a quarter of a
    // percent. Many later cases use type S because a service needs no unit or opening stock, which
    // leaves just the field under test.
    const std::vector<xlat::PlanCase> cases = {
        // What a new goods item needs.
        {"only a name and a group", {"Name", "Group"}, {"I1", "Grocery"}, "Error",
         "Opening quantity is blank - not created; Unit is blank - not created (a Unit column, or the unit with the "
         "quantity: 100 Kg)",
         {}},
        {"quantity and rate", stock, {"I2", "Kg", "10", "50", ""}, "Create", "",
         {{"unit", "Kg"}, {"qty", "10"}, {"rate", "50"}, {"value", "50000"}, {"id", "new"}}},
        {"quantity and value", stock, {"I3", "Kg", "10", "", "500"}, "Create", "", {{"rate", "50"}, {"value", "50000"}}},
        {"value differs from quantity x rate", stock, {"I4", "Kg", "10", "50", "520"}, "Create",
         "opening value is not quantity x rate - the value is kept", {{"rate", "50"}, {"value", "52000"}}},
        {"one rupee off is no difference", stock, {"I5", "Kg", "10", "50", "501"}, "Create", "", {{"value", "50100"}}},
        {"no value", stock, {"I6", "Kg", "10", "", ""}, "Error", "Opening value is blank - not created", {}},
        {"below zero", stock, {"I7", "Kg", "-5", "10", ""}, "Error",
         "Opening quantity is below zero; Opening quantity is blank - not created", {}},
        {"quantity times rate past the limit", stock, {"I8", "Kg", "1000000000", "100000", ""}, "Error",
         "Opening value (quantity x rate) is too large", {}},
        {"value past the limit", stock, {"I9", "Kg", "10", "", "2e13"}, "Error",
         "Opening value '2e13' is too large; Opening value is blank - not created", {}},
        {"infinite rate", stock, {"I10", "Kg", "10", "inf", ""}, "Error",
         "Opening rate 'inf' is not a number; Opening value is blank - not created", {}},
        {"hexadecimal GST rate", {"Name", "Type", "GST"}, {"I11", "S", "0x12"}, "Error", "GST rate '0x12' is not a number",
         {}},
        // Units: with the quantity, by formal name or UQC, plurals, new ones.
        {"unit with the quantity", {"Name", "Opening Qty", "Opening Rate"}, {"J1", "100 Kg", "40"}, "Create", "",
         {{"unit", "Kg"}, {"qty", "100"}, {"value", "400000"}}},
        {"unit with the rate", {"Name", "Opening Qty", "Rate"}, {"J2", "100", "40/ltr"}, "Create", "",
         {{"unit", "Ltr"}, {"rate", "40"}}},
        {"unit by formal name", stock, {"J3", "kilograms", "1", "1", ""}, "Create", "", {{"unit", "Kg"}}},
        {"unit by UQC", stock, {"J4", "KGS", "1", "1", ""}, "Create", "", {{"unit", "Kg"}}},
        {"plural of a symbol", stock, {"J5", "Nos", "1", "1", ""}, "Create", "", {{"unit", "Nos"}}},
        {"plural falls back to the symbol", stock, {"J6", "Boxs", "1", "1", ""}, "Create", "", {{"unit", "Box"}}},
        {"symbol written with a point", stock, {"J7", "Nos.", "1", "1", ""}, "Create", "", {{"unit", "Nos"}}},
        {"unknown plural is a new unit", stock, {"J9", "Numbs", "1", "1", ""}, "Create", "new unit Numbs",
         {{"unit", ""}, {"new_unit", "Numbs"}}},
        {"new unit", {"Name", "Opening Qty", "Opening Value"}, {"J8", "100 Jars", "500"}, "Create", "new unit Jars",
         {{"new_unit", "Jars"}, {"qty", "100"}, {"rate", "5"}}},
        // Kind, HSN/SAC and the GST rate.
        {"service needs no stock", {"Name", "Type"}, {"K1", "Service"}, "Create", "", {{"kind", "Services"}}},
        {"SAC makes a service", {"Name", "HSN/SAC"}, {"K2", "99 83.11"}, "Create", "",
         {{"kind", "Services"}, {"hsn", "998311"}}},
        {"goods or services", {"Name", "Goods/Services"}, {"K3", "Goods/Services"}, "Create", "", {{"kind", "Services"}}},
        {"kind not understood", {"Name", "Nature", "Unit", "Qty", "Rate"}, {"K4", "Consumable", "Kg", "1", "1"},
         "Create", "type 'Consumable' not understood (taken as Goods)", {{"kind", "Goods"}}},
        {"GST as a percent", {"Name", "Type", "GST Rate"}, {"K5", "S", "18%"}, "Create", "", {{"gst", "18"}}},
        {"GST as a fraction", {"Name", "Type", "GST Rate"}, {"K6", "S", "0.18"}, "Create", "", {{"gst", "18"}}},
        {"GST not usual", {"Name", "Type", "Tax Rate"}, {"K7", "S", "15"}, "Create", "GST rate 15% is not a usual rate",
         {{"gst", "15"}}},
        {"quarter as a fraction", {"Name", "Type", "IGST"}, {"K8", "S", "0.25"}, "Create",
         "GST rate 25% is not a usual rate", {{"gst", "25"}}},
        {"GST not a number", {"Name", "Type", "GST"}, {"K9", "S", "nan"}, "Error", "GST rate 'nan' is not a number", {}},
        // Cess, prices, reorder, group, category and part number.
        {"cess as a fraction", {"Name", "Type", "Cess %", "Cess per Unit"}, {"L1", "S", "0.5", "2"}, "Create", "",
         {{"cess", "50"}, {"cess_qty", "2"}}},
        {"other fields", {"Name", "Type", "MRP", "Reorder Level", "SKU", "Category", "Under"},
         {"L2", "S", "Rs 1,250", "20 Nos", "AB-1", "Dry", "grocery"}, "Create", "",
         {{"price", "1250"}, {"reorder", "20"}, {"part_no", "AB-1"}, {"category", "Dry"}, {"group", "Grocery"}}},
        {"new stock group", {"Name", "Type", "Stock Group"}, {"L3", "S", "raw materials"}, "Create",
         "new stock group Raw Materials", {{"new_group", "Raw Materials"}, {"group", ""}}},
        // Stored items.
        {"stored item keeps what the sheet leaves blank", {"Name", "Cess", "GST"}, {"stored rice", "", "12"}, "Alter", "",
         {{"cess", "2"}, {"gst", "12"}, {"unit", "Kg"}, {"name", "Stored Rice"}, {"id", "stored"}}},
        {"stored goods without a unit", {"Name", "GST"}, {"Stored Bare", "5"}, "Error",
         "Unit is blank - not created (a Unit column, or the unit with the quantity: 100 Kg)", {}},
        {"stored goods given a unit", {"Name", "Unit"}, {"Stored Bare", "Box"}, "Alter", "", {{"unit", "Box"}}},
    };
    // Both lambdas capture by reference, which is fine because they are used only during this
    // call. A plan without exactly one row ends the helper's loop, so the cases after it go
    // unchecked.
    xlat::check_plan_cases(
        cases, "items", [&](const import_xl::Sheet& rows) { return import_xl::item_plan(b, rows); },
        [&](const import_xl::Row& row, const std::string& key) { return field(row, key); });
}

}  // namespace
