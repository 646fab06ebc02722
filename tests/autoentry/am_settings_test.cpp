// The settings screens of Auto Entry: Profit Setting (its form and the meta
// keys it writes), the item-wise profit grid (average cost, sales rate,
// saving) and Item Setting (per-item limits, clearing removed rows).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "autoentry/menu.h"
#include "autoentry/settings.h"
#include "foundation/db.h"
#include "tests/autoentry/am_fixture.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"

namespace amtest {
namespace {

// Opens the settings screens of Auto Entry, changes their values and reads the result back from
// the company's meta keys. The difference between a key that is absent and one that holds an empty
// text runs through these tests: the first was never written, the second was written as blank.
// Meta values last for the whole test, so a loop over cases either overwrites them or deletes them
// first. The profit tests also follow a percentage from the form or grid to the cost and rate
// figures computed from it.
class AmSettings : public AmScreens {
protected:
    // A purchase of qty Widgets at the rate on 2-Apr-26, without tax.
    void buy_widgets(double qty, double rate) {
        Books& b = books();
        Ledger s;
        s.name = "Supplier " + std::to_string(b.ledgers.size());
        s.grp = b.group_id_by_name("Sundry Creditors");
        aetest::record_purchase(b, b.save_ledger(s), widget, qty, rate, 20260402);
    }

    // Each call opens a new form, which reads the stored setting again. The tests use this to see
    // what a save left behind.
    FormEditor* profit_form() {
        autoentry::open_profit_form(h.app());
        h.repaint();
        return h.top<FormEditor>();
    }

    GridPopup* item_setting() {
        autoentry::open_item_setting(h.app());
        h.repaint();
        return h.top<GridPopup>();
    }

    // Reads the three keys as min|max|decimals. '||' means they were written as blank, while
    // '<absent>' in each place means that nothing was saved for the item.
    std::string limits(std::int64_t item) {
        const std::string id = std::to_string(item);
        return meta("gen_imin_" + id) + "|" + meta("gen_imax_" + id) + "|" + meta("gen_idec_" + id);
    }
};

TEST_F(AmSettings, ProfitFormOfANewCompanyShowsTheDefaults) {
    FormEditor* f = profit_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Profit Setting");
    EXPECT_EQ(f->popup_width, 860);
    EXPECT_EQ(f->label_width, 360);
    const std::map<std::string, std::string> expected = {
        {"mode", "Same profit % on all items"}, {"pct", "10"}, {"basis", "Cost"}, {"on", "No"}};
    // The whole map is compared, so a value added to the form must be added here as well.
    EXPECT_EQ(f->values, expected);
    EXPECT_TRUE(
        h.drawn_text_contains("Generate Sales (Auto Entry) and the Sales rate suggestion both use these."));
}

TEST_F(AmSettings, SavingTheProfitFormWritesTheMetaKeys) {
    struct Case {
        const char* name;
        const char* mode;
        const char* pct;
        const char* basis;
        const char* on;
        const char* margin;  // profit_margin as stored
        const char* stored;  // profit_mode, profit_basis, profit_suggest
    };
    // The percentage is stored as a short text with at most three decimals: 12.50 becomes 12.5 and
    // 12.3456 becomes 12.346. A zero is stored as an empty text, the same as a field left blank.
    const Case cases[] = {
        {"two decimals lose the trailing zero", "Same profit % on all items", "12.50", "Cost", "No", "12.5",
         "same|cost|0"},
        {"three decimals at most", "Same profit % on all items", "12.3456", "Sale value (margin)", "Yes",
         "12.346", "same|sale|1"},
        {"zero is an empty text", "Same profit % on all items", "0", "Cost", "Yes", "", "same|cost|1"},
        {"empty stays empty", "Same profit % on all items", "", "Cost", "No", "", "same|cost|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = profit_form();
        ASSERT_NE(f, nullptr);
        f->values = {{"mode", c.mode}, {"pct", c.pct}, {"basis", c.basis}, {"on", c.on}};
        f->rebuild();
        h.ctrl('A');
        EXPECT_EQ(h.find<FormEditor>(), nullptr);
        EXPECT_EQ(h.status(), "Profit setting saved");
        EXPECT_EQ(meta("profit_margin"), c.margin);
        EXPECT_EQ(meta("profit_mode") + "|" + meta("profit_basis") + "|" + meta("profit_suggest"), c.stored);
        // The form shows what was saved the next time.
        FormEditor* again = profit_form();
        ASSERT_NE(again, nullptr);
        // The form shows the stored text and not what was typed, so a typed 0 comes back as an
        // empty field.
        EXPECT_EQ(again->values["pct"], c.margin);
        EXPECT_EQ(again->values["basis"], c.basis);
        // The second form was opened just to look at it. Closing it leaves no form on the stack,
        // which the next case checks for after its own save.
        h.app().pop();
    }
}

TEST_F(AmSettings, ItemWiseModeOpensTheGridAndNegativeIsRefused) {
    FormEditor* f = profit_form();
    ASSERT_NE(f, nullptr);
    f->values["pct"] = "-5";
    f->rebuild();
    h.ctrl('A');
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(f->error, "The profit % cannot be negative");
    // The refusal comes before anything is written, so the key does not exist yet.
    EXPECT_EQ(meta("profit_margin"), "<absent>");

    // The same form is corrected and accepted again. Choosing the item-wise mode saves it and then
    // goes on to the grid.
    f->values["pct"] = "15";
    f->values["mode"] = "Item-wise profit %";
    f->rebuild();
    h.ctrl('A');
    EXPECT_EQ(meta("profit_mode"), "item");
    EXPECT_EQ(h.top_title().find("Profit Setting - Item-wise") != std::string::npos, true) << h.top_title();
}

TEST_F(AmSettings, ProfitMenuRows) {
    h.app().push(autoentry::tools_profit(h.app()));
    const std::vector<std::string> expected = {"#Settings", "Profit method and common profit %",
                                               "Item-wise profit % (all items; new items separately)",
                                               "#Reports", "Item-wise Gross Profit"};
    EXPECT_EQ(menu_rows(), expected);
    choose("Item-wise Gross Profit");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].key, "profit");
    EXPECT_EQ(reports[0].to, 20270331);
}

TEST_F(AmSettings, AverageCostFallsBackToTheStandardRate) {
    EXPECT_DOUBLE_EQ(autoentry::average_cost(books(), widget, 20260430), 100);  // standard rate
    EXPECT_DOUBLE_EQ(autoentry::average_cost(books(), gadget, 20260430), 0);
    buy_widgets(10, 80);
    // Ten pieces bought at 80 give 800 / 10 = 80, which takes the place of the standard rate of
    // 100.
    EXPECT_DOUBLE_EQ(autoentry::average_cost(books(), widget, 20260430), 80);
    // The cost is worked out as of the date asked for. The purchase is dated 2 April, so on 1
    // April the standard rate still applies.
    EXPECT_DOUBLE_EQ(autoentry::average_cost(books(), widget, 20260401), 100);  // before the purchase
}

TEST_F(AmSettings, ProfitGridShowsCostAndRateAndSavesOnlyChanges) {
    buy_widgets(10, 100);  // closing 10 Nos worth 1,000.00
    // Written straight to the meta key, so the grid opens with the gadget among the items already
    // set and the widget among the new ones.
    books().set_meta("profit_i_" + std::to_string(gadget), "12");
    autoentry::open_profit_grid(h.app());
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("ITEMS WITH PROFIT SET (1)"));
    EXPECT_TRUE(h.drawn_text_contains("NEW ITEMS - PROFIT NOT SET YET (1)"));
    // The cost is 1,000.00 / 10 = 100.00, and the rate below it is 100.00 plus 10 % = 110.00.
    EXPECT_TRUE(h.drawn_text_contains("100.00 / Nos"));
    EXPECT_TRUE(h.drawn_text_contains("110.00"));  // the common 10 %
    // The grid is reached through its Editor base, which provides the focus and the current cell.
    // Cells are named 'p' followed by the item's id.
    auto* grid = dynamic_cast<Editor*>(h.app().top_screen());
    ASSERT_NE(grid, nullptr);
    // The gadget's 12 % (the first cell) is cleared, then 25 typed for the
    // widget shows its rate before the commit; Enter past the last cell saves.
    grid->focus("p" + std::to_string(gadget));
    h.press(plat::VK_DELETE);
    h.press(plat::VK_RETURN);
    EXPECT_EQ(grid->cur_key, "p" + std::to_string(widget));
    h.type("25");
    // The rate follows the typing: 100.00 plus 25 % is 125.00 before Enter has committed the cell.
    EXPECT_TRUE(h.drawn_text_contains("125.00"));
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.status(), "Item-wise profit saved (Profit Setting: item-wise)");
    EXPECT_EQ(meta("profit_i_" + std::to_string(widget)), "25");
    // Clearing a percentage writes an empty text instead of removing the key. profit_percent()
    // treats that as not set and returns the common 10, which is the default here because no
    // margin was saved.
    EXPECT_EQ(meta("profit_i_" + std::to_string(gadget)), "");
    EXPECT_EQ(meta("profit_mode"), "item");
    EXPECT_DOUBLE_EQ(autoentry::profit_percent(books(), widget), 25);
    EXPECT_DOUBLE_EQ(autoentry::profit_percent(books(), gadget), 10);
}

TEST_F(AmSettings, ProfitGridWithoutChangesWritesNoItemKey) {
    autoentry::open_profit_grid(h.app());
    h.ctrl('A');
    // Accepting the grid switches the mode to item-wise even when no cell was changed, while an
    // untouched item gets no key of its own.
    EXPECT_EQ(meta("profit_mode"), "item");
    EXPECT_EQ(meta("profit_i_" + std::to_string(widget)), "<absent>");
}

TEST_F(AmSettings, ItemSettingStoresTheLimits) {
    struct Case {
        const char* name;
        const char* min;
        const char* max;
        const char* dec;
        const char* stored;  // min|max|decimals
        const char* error;
    };
    // Limits keep six significant digits, so 1234567 is stored as 1.23457e+06. Zero and negative
    // numbers become blank, equal limits are allowed, and 'As the run says' is stored as an empty
    // text.
    const Case cases[] = {
        {"at least only", "2.5", "", "As the run says", "2.5||", ""},
        {"equal limits", "5", "5", "No", "5|5|No", ""},
        {"six significant digits", "", "1234567", "Yes", "|1.23457e+06|Yes", ""},
        {"zero and negative are no limit", "0", "-3", "Yes", "||Yes", ""},
        {"at least above at most", "10", "5", "No", "<absent>|<absent>|<absent>",
         "Widget: 'at least' is more than 'at most'"},
    };
    for (const Case& c : cases) {
        // The keys are deleted before each case. Otherwise the refused case would find the values
        // of the case before it and could not show that nothing was written.
        SCOPED_TRACE(c.name);
        for (const char* k : {"gen_imin_", "gen_imax_", "gen_idec_"})
            db::exec_sql(books().db,
                         "DELETE FROM meta WHERE k = '" + std::string(k) + std::to_string(widget) + "'");
        GridPopup* g = item_setting();
        ASSERT_NE(g, nullptr);
        // The item is typed with spaces and in lower case and must still be matched to Widget.
        g->rows = {{{"item", " widget "}, {"min", c.min}, {"max", c.max}, {"dec", c.dec}}};
        g->rebuild();
        h.ctrl('A');
        // Checked for refused cases too: when the limits contradict each other, the decimals
        // choice is not saved either.
        EXPECT_EQ(limits(widget), c.stored);
        if (*c.error) {
            EXPECT_EQ(h.top<GridPopup>(), g);
            EXPECT_EQ(g->error, c.error);
            h.app().pop();
        } else {
            EXPECT_EQ(h.find<GridPopup>(), nullptr);
            EXPECT_EQ(h.status(), "Item setting saved");
        }
    }
}

TEST_F(AmSettings, ItemSettingShowsStoredLimitsAndEscClearsARemovedRow) {
    // Here 0 means no limit and an empty text leaves the decimals to the run. The grid must show
    // them as a blank cell and as 'As the run says'.
    autoentry::write_item_limits(books(), widget, {2.5, 0, ""});
    autoentry::write_item_limits(books(), gadget, {0, 0, "No"});
    GridPopup* g = item_setting();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)");
    // Gadget comes first: items are listed by name.
    ASSERT_GE(g->rows.size(), 2u);
    EXPECT_EQ(g->cell_text(0, "item") + "|" + g->cell_text(0, "min") + "|" + g->cell_text(0, "max") + "|" +
                  g->cell_text(0, "dec"),
              "Gadget|||No");
    EXPECT_EQ(g->cell_text(1, "item") + "|" + g->cell_text(1, "min") + "|" + g->cell_text(1, "max") + "|" +
                  g->cell_text(1, "dec"),
              "Widget|2.5||As the run says");
    g->rows.erase(g->rows.begin());  // the gadget's row goes
    g->rebuild();
    // Esc saves this grid and closes it without a question, unlike the item list editor, where
    // leaving with Esc drops the changes.
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.find<GridPopup>(), nullptr);
    // The item whose row was removed has its three keys blanked, not deleted, and the row that
    // stayed keeps its limit.
    EXPECT_EQ(limits(gadget), "||");
    EXPECT_EQ(limits(widget), "2.5||");
}

TEST_F(AmSettings, EmptyItemSettingWritesNothing) {
    GridPopup* g = item_setting();
    ASSERT_NE(g, nullptr);
    h.ctrl('A');
    EXPECT_EQ(h.status(), "Item setting saved");
    // Accepting an empty grid succeeds but creates no keys, not even blank ones.
    EXPECT_EQ(limits(widget), "<absent>|<absent>|<absent>");
}

TEST_F(AmSettings, ARoleThatMayNotAlterTheCompanyWritesNothing) {
    const std::string refusal = "Your role (Clerk) cannot alter company details in this company";
    // The refusal text is captured by value because the check stays in the books after this test
    // body has ended. Other rights pass, so just the change to the company is refused.
    books().rights_check = [refusal](const std::string& right) {
        if (right == "alter_company") throw std::runtime_error(refusal);
    };
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"profit form", [this] { autoentry::open_profit_form(h.app()); }},
        {"item-wise grid", [this] { autoentry::open_profit_grid(h.app()); }},
        {"item setting",
         [this] {
             autoentry::open_item_setting(h.app());
             // The grid needs a row worth saving, since an empty one writes nothing and would
             // prove nothing about the right.
             h.top<GridPopup>()->rows = {{{"item", "Widget"}, {"min", "2"}}};
             h.top<GridPopup>()->rebuild();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Screen* screen = h.app().top_screen();
        h.ctrl('A');
        EXPECT_EQ(h.app().top_screen(), screen);
        auto* editor = dynamic_cast<Editor*>(screen);
        ASSERT_NE(editor, nullptr);
        // The refusal may appear as the editor's own error or, with 'Error: ' before it, on the
        // status line. Either will do, as long as the screen stays open.
        EXPECT_TRUE(editor->error == refusal || h.status() == "Error: " + refusal)
            << editor->error << h.status();
        h.app().pop();
    }
    // Checked after the three screens have tried to save. The mode matters most here, because the
    // grid would write it even without a changed cell.
    EXPECT_EQ(meta("profit_mode"), "<absent>");
    EXPECT_EQ(meta("profit_margin"), "<absent>");
    EXPECT_EQ(limits(widget), "<absent>|<absent>|<absent>");
}

}  // namespace
}  // namespace amtest
