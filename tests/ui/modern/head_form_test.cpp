// The Modern head form driven through the App: expense and asset ledgers
// created under their groups with GST and depreciation as chosen, and the
// refusals (blank, taken name, missing group, unreadable rate) that keep the
// form open.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "books/books.h"
#include "foundation/text.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/modern/head_form.h"

namespace mparty_test {
namespace {

using mui::HeadForm;

class HeadFormTest : public MasterForms {
protected:
    // Opens the form with the name already filled in. The callback from record() puts the id of
    // each created ledger into saved, which the tests read to find the ledger. The reference
    // returned ends with the form.
    HeadForm& open(bool asset, const std::string& name) {
        mui::open_head_form(h.app(), asset, name, record());
        h.repaint();
        HeadForm* f = h.top<HeadForm>();
        EXPECT_TRUE(f);
        return *f;
    }
};

TEST_F(HeadFormTest, LedgersAreCreatedAsChosen) {
    // Empty texts mean that the field is left alone, so these cases test the defaults: Indirect
    // Expenses or Fixed Assets as the group, and GST applicable. Depreciation is on only for a
    // rate above zero; both "0" and a blank leave it off.
    struct Case {
        const char* name;
        bool asset;
        const char* typed_name;
        const char* group;  // picked when not empty
        const char* gst;    // picked when not empty
        const char* dep;    // typed last when not empty
        const char* under;
        bool gst_applicable;
        bool dep_on;
        double dep_rate;
    } cases[] = {
        {"an indirect expense", false, " Shop Rent ", "", "", "", "Indirect Expenses", true, false, 0},
        {"a direct expense without GST", false, "Freight Inward", "Direct Expenses", "No", "", "Direct Expenses",
         false, false, 0},
        {"an asset at 15 %", true, "Office Computer", "", "", "15", "Fixed Assets", true, true, 15},
        {"an asset with a rate of 0", true, "Old Table", "", "No", "0", "Fixed Assets", false, false, 0},
        {"an asset without a rate", true, "Delivery Van", "", "", "", "Fixed Assets", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ids would otherwise pile up over the cases, and both the count of one and saved[0]
        // would be wrong from the second case on.
        saved.clear();
        HeadForm& form = open(c.asset, c.typed_name);
        EXPECT_EQ(form.title_text, c.asset ? "Create Fixed Asset Ledger" : "Create Expense Ledger");
        if (*c.group) pick(form, "grp", c.group);
        if (*c.gst) pick(form, "gst", c.gst);
        if (*c.dep) enter(form, "dep", c.dep);
        save();
        // A successful save closes the form, so the reference may no longer be used. The message
        // after << is evaluated only when the check fails, and then the form is still open.
        ASSERT_FALSE(h.top<HeadForm>()) << form.kit.error;
        const std::string name = trim(c.typed_name);
        EXPECT_EQ(h.status(), "Ledger created: " + name);
        ASSERT_EQ(saved.size(), 1u);
        const Ledger* l = books().ledger_by_id(saved[0]);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->name, name);
        EXPECT_EQ(l->grp, books().group_id_by_name(c.under));
        EXPECT_EQ(l->gst_applicable, c.gst_applicable);
        EXPECT_EQ(l->dep_on, c.dep_on);
        EXPECT_DOUBLE_EQ(l->dep_rate, c.dep_rate);
        // The method is set for every ledger, expenses without depreciation included.
        EXPECT_EQ(l->dep_method, "WDV");
    }
}

TEST_F(HeadFormTest, OnlyTheAssetFormAsksForDepreciation) {
    HeadForm& asset = open(true, "Chair");
    EXPECT_TRUE(asset.kit.find("dep")->shown);
    EXPECT_TRUE(h.drawn_text_contains("Depreciation % a year (optional)"));
    // Joins the group choices in their order, so the check also covers which one comes first: that
    // is the group taken when nothing is picked.
    const auto labels = [](HeadForm& f) {
        std::string out;
        for (const mui::Option& o : f.kit.find("grp")->options()) out += o.label + ";";
        return out;
    };
    EXPECT_EQ(labels(asset), "Fixed Assets;");
    // Closes the asset form before the next one opens; the reference to it is not used after this.
    h.app().retire_all();

    HeadForm& expense = open(false, "Tea");
    EXPECT_FALSE(expense.kit.find("dep")->shown);
    EXPECT_FALSE(h.drawn_text_contains("Depreciation % a year (optional)"));
    EXPECT_EQ(labels(expense), "Indirect Expenses;Direct Expenses;");
    // Tab past GST ends the expense form: the hidden rate is skipped.
    expense.kit.focus_key("gst");
    h.press(plat::VK_TAB);
    // Leaving the last shown field arms the save. If the hidden rate still took part in the Tab
    // order, the focus would go there and nothing would be armed.
    EXPECT_TRUE(expense.save_armed);
}

TEST_F(HeadFormTest, RefusedSavesKeepTheFormAndWriteNothing) {
    struct Case {
        const char* name;
        bool asset;
        const char* typed_name;
        // Runs on the open form just before the save, for the cases that need more than a name to
        // go wrong.
        std::function<void(HeadForm&)> fill;
        const char* error;
    } cases[] = {
        {"a blank name", false, "  ", [](HeadForm&) {}, "Enter the name"},
        {"a ledger of that name in another case", false, "cash", [](HeadForm&) {},
         "cash is already there - pick it from the list"},
        {"a rate that is no number", true, "Lathe",
         [this](HeadForm& f) {
             // Pasted, not typed, so the whole text arrives in the field at once. Many number
             // readers, strtod among them, take 1e3 as 1000; the form must refuse it.
             h.platform().set_clipboard_text("1e3");
             f.kit.focus_key("dep");
             h.ctrl('V');
         },
         "Not a number: 1e3"},
        {"a missing group", false, "Wages",
         [this](HeadForm& f) {
             // The group is picked first and renamed afterwards. The copy keeps its id, so
             // save_group changes the existing group, and the form is left with a name that no
             // longer exists.
             pick(f, "grp", "Direct Expenses");
             Group g = *books().group_by_name("Direct Expenses");
             g.name = "Manufacturing Expenses";
             books().save_group(g);
         },
         "Group Direct Expenses is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = ledger_count();
        // Cleared for each case, so that exactly one warning must come from this save.
        h.clear_sounds();
        HeadForm& form = open(c.asset, c.typed_name);
        c.fill(form);
        save();
        ASSERT_EQ(h.top<HeadForm>(), &form);
        EXPECT_EQ(form.kit.error, c.error);
        EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
        EXPECT_EQ(ledger_count(), before);
        EXPECT_TRUE(saved.empty());
        // A refused form stays open and has to be removed before the next case opens its own.
        h.app().retire_all();
    }
}

TEST_F(HeadFormTest, EscAfterTypingAsks) {
    HeadForm& form = open(true, "Printer");
    enter(form, "dep", "40");
    form.kit.focus_key("name");
    h.press(plat::VK_ESCAPE);
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Close without saving?");
    h.press(plat::VK_RETURN);  // Yes (Esc would go back to the form)
    EXPECT_FALSE(h.find<HeadForm>());
    EXPECT_EQ(books().ledger_by_name("Printer"), nullptr);
}

}  // namespace
}  // namespace mparty_test
