// The stock item form: its defaults, typed refusals, opening figures and
// their split over godowns and batches, GST changes with their dates, and the
// save that writes nothing when a check refuses.
#include "tests/ui/classic/masters2/masters2_fixture.h"

namespace masters2_test {
namespace {

// Follows a stock item from the blank form to the books. Fields are text in the values map;
// on_change works out dependent figures, and the action on the opening value may open a grid that
// splits the opening stock. On accept the form is checked as a whole before anything is written,
// and a changed HSN code or GST rate on an existing item first raises a second form asking for the
// date. Tests read the result back from books(), where opening stock is kept as separate rows by
// godown and batch.
TEST_F(Masters2Test, NewItemDefaultsAndShownFields) {
    FormEditor* f = open("item", 0, {}, "Blue Paint 1L");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title_text, "Stock Item Creation");
    EXPECT_EQ(f->values["name"], "Blue Paint 1L");
    EXPECT_EQ(f->values["kind"], "Goods");
    EXPECT_EQ(f->values["val"], "Avg. Cost");
    EXPECT_EQ(f->values["gstapp"], "Applicable");
    EXPECT_EQ(f->values["cat"], "Not Applicable");
    EXPECT_EQ(f->values["under"], "Primary");
    EXPECT_EQ(f->values["oq"], "");
    EXPECT_EQ(f->values["oval"], "");
    // A new item has no extra key; the GST History key appears when an item with GST details is
    // altered.
    EXPECT_TRUE(f->keys.empty());
    EXPECT_FALSE(f->on_delete);
    EXPECT_FALSE(shown(f, "std"));
    // Visibility is worked out from the current values each time it is asked for, so setting the
    // value is enough and no on_change call is needed.
    f->values["val"] = "Std. Cost";
    EXPECT_TRUE(shown(f, "std"));
    EXPECT_FALSE(shown(f, "expiry"));
    f->values["batches"] = "Yes";
    EXPECT_TRUE(shown(f, "expiry"));
    EXPECT_TRUE(shown(f, "hsn"));
    EXPECT_FALSE(shown(f, "hsndesc"));  // empty description
    f->values["gstapp"] = "Not Applicable";
    for (const char* k : {"hsn", "hsndesc", "gst", "cess", "cessq"}) EXPECT_FALSE(shown(f, k)) << k;
}

TEST_F(Masters2Test, OpeningFiguresFollowEachOther) {
    FormEditor* f = open("item", 0, {}, "Brush");
    f->values["oq"] = "10";
    f->values["orate"] = "12.5";
    // Changing the rate works out the value: 10 x 12.5 = 125.00.
    f->on_change(*f, "orate");
    EXPECT_EQ(f->values["oval"], "125.00");
    f->values["oval"] = "130";
    // Changing the value works backwards to the rate: 130 / 10 = 13.00.
    f->on_change(*f, "oval");
    EXPECT_EQ(f->values["orate"], "13.00");
    f->values["oq"] = "";
    f->values["orate"] = "7.00";
    f->values["oval"] = "99";
    // With the quantity empty there is nothing to divide by, so 99 must not disturb the rate of
    // 7.00.
    f->on_change(*f, "oval");
    EXPECT_EQ(f->values["orate"], "7.00");  // no quantity: the rate stays
}

TEST_F(Masters2Test, SaveRefusalsAndWhatIsStored) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* error;
    };
    add_item("Primer", "", 0);
    // Each case gets a fresh form, so its values must be complete up to the check it aims at; the
    // later ones name a unit for that reason. Names and aliases are compared without regard to
    // case. The name message repeats the typed 'PRIMER', while the alias message quotes the stored
    // 'Primer'.
    const std::vector<Case> cases = {
        {"goods without a unit", {{"name", "Putty"}}, "Select the unit (Alt+C creates one)"},
        {"blank name", {{"name", ""}, {"unit", "Nos"}}, "Name cannot be blank"},
        {"name taken, any case", {{"name", "PRIMER"}, {"unit", "nos"}}, "Stock item 'PRIMER' already exists"},
        {"alias is another item's name", {{"name", "Thinner"}, {"alias", "primer"}, {"unit", "Nos"}},
         "Alias 'primer' is already used by stock item 'Primer'"},
        {"unknown stock group", {{"name", "Thinner"}, {"under", "Solvents"}, {"unit", "Nos"}},
         "Stock group 'Solvents' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open("item");
        for (const auto& [k, v] : c.values) f->values[k] = v;
        EXPECT_EQ(accept(f), c.error);
        // A refused form stays on top with what was typed, so it has to be popped before the next
        // case.
        EXPECT_EQ(h.top<FormEditor>(), f);
        h.app().pop();
    }
    // The cursor lands on Units for the missing unit.
    FormEditor* f = open("item", 0, {}, "Putty");
    accept(f);
    ASSERT_TRUE(f->current());
    EXPECT_EQ(f->current()->key, "unit");
    // A service needs no unit.
    f->values["kind"] = "Services";
    EXPECT_EQ(accept(f), "");
    const StockItem* s = books().item_by_name("Putty");
    ASSERT_TRUE(s);
    // Unit 0 stands for no unit, which only the change to Services made acceptable here.
    EXPECT_EQ(s->unit, 0);
    EXPECT_EQ(s->kind, "Services");
    EXPECT_EQ(h.status(), "Created: Putty");
    EXPECT_EQ(h.top_title(), "Stock Item Creation");  // a fresh form follows
}

TEST_F(Masters2Test, RefusedItemLeavesNoNewCategory) {
    add_item("Primer", "", 0);
    FormEditor* f = open("item", 0, {}, "primer");
    f->values["unit"] = "Nos";
    // This category does not exist yet; saving would create it along with the item.
    f->values["cat"] = "Decorative";
    EXPECT_EQ(accept(f), "Stock item 'primer' already exists");
    EXPECT_FALSE(books().stock_category_by_name("Decorative"));
    // The look-up above saw only the masters in memory. Loading them again shows that no category
    // was left in the database either.
    books().load_masters();
    EXPECT_FALSE(books().stock_category_by_name("Decorative"));
    // Accepted, the text becomes a stock category.
    f->values["name"] = "Wall Primer";
    EXPECT_EQ(accept(f), "");
    EXPECT_TRUE(books().stock_category_by_name("Decorative"));
    EXPECT_EQ(books().item_by_name("Wall Primer")->category, "Decorative");
}

TEST_F(Masters2Test, NotApplicableGstDropsCessKeepsRate) {
    FormEditor* f = open("item", 0, {}, "Cement Bag");
    f->values["unit"] = "Nos";
    f->values["hsn"] = "2523";
    f->values["gst"] = "28";
    f->values["cess"] = "1";
    f->values["cessq"] = "2";
    f->values["gstapp"] = "Not Applicable";
    ASSERT_EQ(accept(f), "");
    const StockItem* s = books().item_by_name("Cement Bag");
    EXPECT_FALSE(s->gst_app);
    // The typed cess figures, 1 and 2, are stored as 0, whereas the rate and the HSN code survive
    // the switch to Not Applicable.
    EXPECT_EQ(s->cess_rate, 0);
    EXPECT_EQ(s->cess_qty, 0);
    EXPECT_EQ(s->gst_rate, 28);
    EXPECT_EQ(s->hsn, "2523");
}

TEST_F(Masters2Test, UnsplitOpeningGoesToTheFirstGodown) {
    FormEditor* f = open("item", 0, {}, "Nails 1kg");
    f->values["unit"] = "Nos";
    f->values["oq"] = "5";
    f->values["orate"] = "10";
    f->values["oval"] = "50.00";
    ASSERT_EQ(accept(f), "");
    const std::int64_t id = books().item_by_name("Nails 1kg")->id;
    const auto rows = books().item_openings(id);
    // The grid was never opened, yet an opening needs a row, so the save makes one with an empty
    // batch.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].godown, books().godowns.front().id);
    EXPECT_EQ(rows[0].batch, "");
    EXPECT_EQ(rows[0].qty, 5);
    EXPECT_EQ(rows[0].rate, 10);
    // Amounts are in hundredths: 5 x 10 = 50.00 is stored as 5000, while quantity and rate stay in
    // plain units.
    EXPECT_EQ(rows[0].amount, 5000);
}

TEST_F(Masters2Test, OneGodownWithoutBatchesTakesTheFormsFigures) {
    FormEditor* f = open("item", 0, {}, "Screws");
    f->values["unit"] = "Nos";
    f->values["oq"] = "4";
    f->values["orate"] = "2.50";
    f->values["oval"] = "10.00";
    // Runs the action that follows the opening value field. With one godown and no batches there
    // is nothing to split.
    for (FormField& fl : f->fields)
        if (fl.key == "oval") fl.then();
    EXPECT_EQ(h.top<FormEditor>(), f);  // no grid
    // With batches the grid opens with one row in that godown.
    f->values["batches"] = "Yes";
    for (FormField& fl : f->fields)
        if (fl.key == "oval") fl.then();
    auto* g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title_text, "Opening allocations: Screws");
    // the row of the earlier single-godown action
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(g->cell_text(0, "godown"), books().godowns.front().name);
    EXPECT_EQ(g->cell_text(0, "qty"), "4");
    EXPECT_EQ(g->cell_text(0, "val"), "10.00");
}

TEST_F(Masters2Test, GridSplitsOverGodownsAndBatches) {
    // A second godown is enough to make the grid open, even with batches left off.
    add_godown("Back Store");
    FormEditor* f = open("item", 0, {}, "Tiles");
    f->values["unit"] = "Nos";
    // The lambda copies the pointer f as it is now. Once f is set to the alteration form further
    // down, this would still run on the old form, which is why the loop is written out again
    // there.
    auto run_then = [f] {
        for (FormField& fl : f->fields)
            if (fl.key == "oval") fl.then();
    };
    run_then();  // quantity 0, no rows: nothing opens
    EXPECT_EQ(h.top<FormEditor>(), f);
    f->values["oq"] = "1";
    run_then();
    auto* g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    // The rows replace whatever the grid started with and carry no value column; on_change has to
    // work that out from quantity and rate.
    g->rows = {{{"godown", "Main Location"}, {"batch", "A1"}, {"qty", "3"}, {"rate", "40"}},
               {{"godown", "back store"}, {"batch", "B7"}, {"qty", "2"}, {"rate", "50"}}};
    g->on_change(*g, 0, "rate");
    EXPECT_EQ(g->cell_text(0, "val"), "120.00");
    // A change of quantity refigures the value as well: 2 x 50 = 100.00, which the total of 220.00
    // below depends on.
    g->on_change(*g, 1, "qty");
    // A godown nobody has stops the accept.
    g->rows.push_back({{"godown", "Nowhere"}, {"qty", "1"}});
    // Cleared so that the text checked next can come only from this accept.
    g->error.clear();
    g->accept();
    EXPECT_EQ(g->error, "Select a godown");
    EXPECT_EQ(h.top<GridPopup>(), g);
    std::erase_if(g->rows, [](auto& r) { return r["godown"] == "Nowhere"; });
    g->error.clear();
    g->accept();
    EXPECT_EQ(h.top<FormEditor>(), f);
    // The grid's totals overwrite the quantity of 1 typed earlier: 3 + 2 = 5, 120 + 100 = 220.00,
    // and the rate is the average, 220 / 5 = 44.00.
    EXPECT_EQ(f->values["oq"], "5");
    EXPECT_EQ(f->values["oval"], "220.00");
    EXPECT_EQ(f->values["orate"], "44.00");
    ASSERT_EQ(accept(f), "");
    const std::int64_t id = books().item_by_name("Tiles")->id;
    auto rows = books().item_openings(id);
    ASSERT_EQ(rows.size(), 2u);
    // Typed as "back store" in the grid and resolved to the godown's id.
    EXPECT_EQ(rows[1].godown, books().godown_by_name("Back Store")->id);
    EXPECT_EQ(rows[1].batch, "B7");
    EXPECT_EQ(rows[1].amount, 10000);

    // Altering shows the totals (rate without decimals) and the grid shows the rows.
    h.app().pop();
    f = open("item", id);
    EXPECT_EQ(f->values["oq"], "5");
    EXPECT_EQ(f->values["orate"], "44");
    EXPECT_EQ(f->values["oval"], "220.00");
    for (FormField& fl : f->fields)
        if (fl.key == "oval") fl.then();
    g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->rows.size(), 2u);
    EXPECT_EQ(g->cell_text(1, "rate"), "50.00");
    h.app().pop();  // quitting the grid keeps the rows
    // Quantity 0 drops every opening row.
    f->values["oq"] = "";
    ASSERT_EQ(accept(f), "");
    EXPECT_TRUE(books().item_openings(id).empty());
}

TEST_F(Masters2Test, GstChangeAsksFromWhen) {
    const std::int64_t id = add_item("Varnish", "3208", 18);
    FormEditor* f = open("item", id);
    ASSERT_EQ(f->keys.size(), 1u);
    EXPECT_EQ(f->keys[0].caption, "GST History");
    f->values["gst"] = "18.0";  // same rate written otherwise: no question
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Altered: Varnish");

    f = open("item", id);
    f->values["hsn"] = "320810";
    // An empty error does not mean saved here: the form has no complaint, but the save waits for
    // the date form now on top.
    EXPECT_EQ(accept(f), "");
    auto* dates = h.top<FormEditor>();
    ASSERT_NE(dates, f);
    EXPECT_EQ(dates->fields[0].label, "New HSN/SAC applies from");
    // Leaving the date form abandons the save. The history checked below still has 3208 from the
    // start, so 320810 was not recorded.
    h.app().pop();

    // Back to the stored code, so that only the rate differs and the question names the rate
    // alone.
    f->values["hsn"] = "3208";
    f->values["gst"] = "12";
    EXPECT_EQ(accept(f), "");
    dates = h.top<FormEditor>();
    ASSERT_NE(dates, f);
    EXPECT_EQ(dates->fields[0].label, "New GST rate applies from");
    dates->values["d"] = "1-7-26";
    EXPECT_EQ(accept(dates), "");
    const StockItem* s = books().item_by_id(id);
    // Entries are separated by semicolons, each holding start date, rate and HSN code. The old
    // pair is kept from date 0, and 1-7-26 becomes 20260701 with the new rate of 12. The item's
    // own rate follows the entry in force on the working date, not the newest one.
    EXPECT_EQ(s->gst_hist, "0|18|3208;20260701|12|3208");
    EXPECT_EQ(s->gst_rate, 18);  // the working date is 1 June
    EXPECT_EQ(h.status(), "Altered: Varnish");

    // "-" from the history grid clears the history.
    f = open("item", id);
    f->values["__hist"] = "-";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().item_by_id(id)->gst_hist, "");
}

TEST_F(Masters2Test, SaveNeedsTheRightToManageMasters) {
    h.app().user = "clerk";
    h.app().role = "data entry";
    h.app().rights = {"view_reports", "enter_vouchers"};
    FormEditor* f = open("item", 0, {}, "Glue");
    f->values["unit"] = "Nos";
    const std::string error = accept(f);
    EXPECT_NE(error.find("cannot create or alter masters"), std::string::npos) << error;
    EXPECT_FALSE(books().item_by_name("Glue"));
    // The right is looked up at each accept and not fixed when the form opens, so the same form
    // now saves.
    h.app().rights.insert("manage_masters");
    EXPECT_EQ(accept(f), "");
    EXPECT_TRUE(books().item_by_name("Glue"));
}

}  // namespace
}  // namespace masters2_test
