// The Modern item form: save and alter through the quick layer, prices typed
// with or before GST, the fields the item options show, strict amounts and
// numbers, the opening batches and serial numbers, a new GST rate, the
// question before typed values are dropped, delete, and F12.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "books/books.h"
#include "platform/keys.h"
#include "quick/items.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/item_config_fixture.h"
#include "ui/modern/config_form.h"
#include "ui/modern/hooks.h"
#include "ui/modern/item_form.h"
#include "ui/modern/openers.h"

namespace mitem_test {
namespace {

// Drives the item form as a user would: opens it over the harness company, enters values by keys
// or by writing field texts, saves with Ctrl+S and reads the stored item back through the quick
// layer. A save closes the form and passes the item's id to a callback that keeps it in saved_id;
// a refused save leaves the form on top with its message in kit.error. Item options live in the
// books' meta table and are read when the form is built, so tests store them before opening it.
// Field boxes and shown flags date from the last paint, hence the repaints before they are
// checked.
class ItemFormTest : public ModernFormsTest {
protected:
    std::int64_t saved_id = -1;  // what the form's callback got

    // Id 0 starts a new item with the given name filled in, while a stored id opens that item for
    // alteration. The repaint gives the fields their boxes and shown flags before a test looks at
    // them.
    mui::ItemFormS& open_item(std::int64_t id = 0, const std::string& name = {}) {
        mui::open_item_form(app(), id, name, [this](std::int64_t got) { saved_id = got; });
        h.repaint();
        auto* f = h.top<mui::ItemFormS>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Focuses the field and types the text as the user does.
    void type_into(mui::ItemFormS& f, const std::string& key, const std::string& text) {
        f.kit.focus_key(key);
        h.repaint();
        h.type(text);
    }
    // The top of the card, from where the name field's box was drawn.
    static int card_top(mui::ItemFormS& f) { return f.kit.find("name")->box[1] - 88; }
    // Gives 0 when the books hold no item of that name, which the refusal tests take as proof that
    // nothing was saved.
    std::int64_t item_id(const std::string& name) {
        const StockItem* s = books().item_by_name(name);
        return s ? s->id : 0;
    }
};

// The stored item of the form's save and the form a second opening shows.
TEST_F(ItemFormTest, SaveThenAlterKeepsWhatTheFormDoesNotShow) {
    mui::ItemFormS& f = open_item(0, "Steel Bowl");
    EXPECT_EQ(h.top_title(), "Add Item");
    EXPECT_EQ(focused_key(f), "name");
    EXPECT_EQ(text_of(f, "unit"), "Nos");
    EXPECT_EQ(text_of(f, "gst"), "0 %");
    put(f, "gst", "18 %");
    type_into(f, "hsn", "7323");
    type_into(f, "sale", "118");
    type_into(f, "purchase", "59");
    type_into(f, "oqty", "5");
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ItemFormS>(), nullptr) << f.kit.error;
    EXPECT_EQ(h.status(), "Item saved: Steel Bowl");
    ASSERT_GT(saved_id, 0);

    quick::Item it = quick::load_item(books(), saved_id);
    EXPECT_EQ(it.name, "Steel Bowl");
    EXPECT_EQ(it.hsn, "7323");
    EXPECT_EQ(it.gst_rate, 18);
    // Prices are typed with GST by default and stored before it: 118 / 1.18 is 100 and 59 / 1.18
    // is 50.
    EXPECT_NEAR(it.sale_price, 100, 1e-9);
    EXPECT_NEAR(it.purchase_price, 50, 1e-9);
    EXPECT_EQ(it.opening_qty, 5);
    EXPECT_NEAR(it.opening_rate, 50, 1e-9);  // no cost typed: the purchase price before GST

    // A value the form does not read survives an alteration.
    it.category = "Kitchen";
    quick::save_item(books(), it);
    const std::int64_t first = saved_id;
    // Cleared so that finding the first id here again proves the second save called back, and that
    // it altered the item instead of adding another.
    saved_id = -1;
    mui::ItemFormS& g = open_item(first);
    EXPECT_EQ(h.top_title(), "Edit Item");
    // The stored 100 is shown with its GST put back: 100 x 1.18 is 118.
    EXPECT_EQ(text_of(g, "sale"), "118");
    EXPECT_EQ(text_of(g, "purchase"), "59");
    EXPECT_EQ(text_of(g, "gst"), "18 %");
    EXPECT_EQ(text_of(g, "oqty"), "5");
    EXPECT_EQ(text_of(g, "orate"), "50");
    EXPECT_EQ(text_of(g, "hsn"), "7323");
    put(g, "name", "Steel Bowl 1L");
    // Ctrl+A saves and closes just as Ctrl+S does.
    h.ctrl('A');
    ASSERT_EQ(h.top<mui::ItemFormS>(), nullptr) << g.kit.error;
    EXPECT_EQ(saved_id, first);
    const quick::Item back = quick::load_item(books(), first);
    EXPECT_EQ(back.name, "Steel Bowl 1L");
    EXPECT_EQ(back.category, "Kitchen");
    EXPECT_NEAR(back.sale_price, 100, 1e-9);
}

TEST_F(ItemFormTest, PricesTypedWithOrBeforeGst) {
    // The stored price is before GST whichever way it is typed. With GST, 99.75 at 5 % gives 99.75
    // / 1.05 = 95; before GST, 1,500 is stored as it stands and the note shows 1500 x 1.05 =
    // 1,575.00. A rate text without a number counts as 0 %, so 250 stays 250.
    struct Case {
        const char* name;
        const char* incl;  // the item option "incl"
        const char* rate;
        const char* typed;
        double stored;
        const char* label;
        const char* note;
    } cases[] = {
        {"with GST", "Yes", "18 %", "118", 100, "Sale price (with GST)", "before GST \u20b9 100.00"},
        {"before GST", "No", "18 %", "100", 100, "Sale price (before GST)", "with GST \u20b9 118.00"},
        {"with a small rate", "Yes", "5 %", "99.75", 95, "Sale price (with GST)", "before GST \u20b9 95.00"},
        {"a grouped amount", "No", "5 %", "1,500", 1500, "Sale price (before GST)", "with GST \u20b9 1,575.00"},
        {"a rate that is no number", "Yes", "GST %", "250", 250, "Sale price (with GST)", "before GST \u20b9 250.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the form opens; a form already built would keep the option it had read.
        books().set_meta("mcfg.item.incl", c.incl);
        // A new name for each case keeps the saved items apart.
        const std::string name = "Priced " + std::to_string(++n);
        mui::ItemFormS& f = open_item(0, name);
        EXPECT_EQ(f.kit.find("sale")->label, c.label);
        put(f, "gst", c.rate);
        type_into(f, "sale", c.typed);
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains(c.note));
        h.ctrl('S');
        ASSERT_EQ(h.top<mui::ItemFormS>(), nullptr) << f.kit.error;
        EXPECT_NEAR(quick::load_item(books(), saved_id).sale_price, c.stored, 1e-9);
        // Opened again, the price reads as it was typed.
        mui::ItemFormS& g = open_item(saved_id);
        // The stored price is turned back into the typed kind and written without grouping commas,
        // so 1,500 comes back as 1500.
        EXPECT_EQ(text_of(g, "sale"), std::string(c.typed) == "1,500" ? "1500" : c.typed);
        app().pop();
    }
}

// Texts that do not read are refused with the field's text; nothing is
// saved and the form keeps what was typed.
TEST_F(ItemFormTest, UnreadableEntriesAreRefused) {
    // Money fields answer "Not an amount" and plain number fields "Not a number", both followed by
    // the typed text. The price 99999999999999 consists of digits alone but lies above the
    // 10000000000000 rupees that parse_paise still reads.
    struct Case {
        const char* name;
        const char* key;
        const char* text;
        const char* message;
    } cases[] = {
        {"no name", "name", "   ", "Enter the item name"},
        {"a huge price", "sale", "1e30", "Not an amount: 1e30"},
        {"an endless price", "purchase", "inf", "Not an amount: inf"},
        {"a hexadecimal cost", "orate", "0x10", "Not an amount: 0x10"},
        {"letters in the cess per unit", "cessu", "abc", "Not an amount: abc"},
        {"too many lakh crore", "sale", "99999999999999", "Not an amount: 99999999999999"},
        {"letters in the quantity", "oqty", "2x", "Not a number: 2x"},
        {"an exponent in the low-stock level", "low", "1e5", "Not a number: 1e5"},
        {"not a number cess", "cess", "nan", "Not a number: nan"},
        {"a rate above 100", "gst", "150 %", "A GST rate is 0 to 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::ItemFormS& f = open_item(0, "Refused Item");
        // A readable price goes in first, so the case's own text is the one thing wrong with the
        // form; in the rows about the sale price the next line overwrites it.
        put(f, "sale", "10");
        put(f, c.key, c.text);
        // put writes the text behind the form's back, so the mark that a user's entry would set is
        // set by hand.
        f.changed = true;
        // Earlier sounds are dropped so that the single warning counted below belongs to this
        // save.
        h.clear_sounds();
        h.ctrl('S');
        // Comparing addresses shows that the same form stayed open, not that another was opened in
        // its place.
        ASSERT_EQ(h.top<mui::ItemFormS>(), &f);
        EXPECT_EQ(f.kit.error, c.message);
        EXPECT_EQ(text_of(f, c.key), c.text);
        EXPECT_EQ(item_id("Refused Item"), 0);
        EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
        EXPECT_EQ(saved_id, -1);
        f.changed = false;
        app().pop();
    }
}

TEST_F(ItemFormTest, TheItemOptionsDecideTheFields) {
    // Options decide most fields, but the form's own values count too. A service has no batches or
    // opening stock. Batch-wise stock hides the opening cost, since the batches carry their own.
    // An item that already keeps expiry dates shows that field even with the option off, so its
    // setting stays in reach.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;  // item options stored
        const char* type;
        const char* batches;
        const char* expiry;
        std::vector<std::string> shown;
        int cess_row;  // label top of the cess row below the card top; 0: not shown
    } cases[] = {
        {"the defaults", {}, "Product", "No", "No",
         {"name", "type", "unit", "hsn", "gst", "sale", "purchase", "batches", "oqty", "orate", "cess", "cessu"}, 432},
        {"a service", {}, "Service", "No", "No", {"name", "type", "unit", "hsn", "gst", "sale", "purchase", "cess", "cessu"}, 288},
        {"everything off",
         {{"hsn", "No"}, {"unit", "No"}, {"purchase", "No"}, {"opening", "No"}, {"cess", "No"}},
         "Product", "No", "No", {"name", "type", "gst", "sale", "batches"}, 0},
        {"HSN without the unit", {{"unit", "No"}, {"opening", "No"}}, "Product", "No", "No",
         {"name", "type", "hsn", "gst", "sale", "purchase", "batches", "cess", "cessu"}, 360},
        {"low stock and expiry on", {{"low", "Yes"}, {"expiry", "Yes"}}, "Product", "No", "No",
         {"name", "type", "unit", "hsn", "gst", "sale", "purchase", "batches", "expiry", "oqty", "orate", "low", "cess",
          "cessu"},
         432},
        {"batch-wise: the quantity with its batches", {}, "Product", "Batch", "No",
         {"name", "type", "unit", "hsn", "gst", "sale", "purchase", "batches", "oqty", "cess", "cessu"}, 432},
        {"an item keeping expiry dates shows them with the option off", {}, "Product", "Batch", "Yes",
         {"name", "type", "unit", "hsn", "gst", "sale", "purchase", "batches", "expiry", "oqty", "cess", "cessu"}, 432},
        {"only the low-stock level", {{"opening", "No"}, {"low", "Yes"}}, "Product", "No", "No",
         {"name", "type", "unit", "hsn", "gst", "sale", "purchase", "batches", "low", "cess", "cessu"}, 432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, so options a case does not name are back at their
        // defaults.
        db::Statement(books().db, "DELETE FROM meta WHERE k LIKE 'mcfg.item.%'").run();
        for (const auto& [key, value] : c.options) books().set_meta(std::string("mcfg.item.") + key, value);
        mui::ItemFormS& f = open_item(0, "Shown");
        put(f, "type", c.type);
        put(f, "batches", c.batches);
        put(f, "expiry", c.expiry);
        h.repaint();
        // The comparison covers the order as well, which is the order Tab follows.
        EXPECT_EQ(shown_keys(f), c.shown);
        const mui::Field* cess = f.kit.find("cess");
        if (c.cess_row != 0) {
            // The label starts 20 above its box. A row takes 72: without the opening stock the
            // cess row moves up from 432 to 360, and a service, which loses the batches row too,
            // has it at 288.
            EXPECT_EQ(cess->box[1] - 20 - card_top(f), c.cess_row);
        }
        // The button goes with batch-wise stock, so a service must not show it even if its batches
        // field says otherwise.
        EXPECT_EQ(h.drawn_text_contains("Give batches"), std::string(c.batches) != "No" && c.type != std::string("Service"));
        app().pop();
    }
}

TEST_F(ItemFormTest, SerialNumbersNeedAWholeNumberOfPieces) {
    int asked = 0;
    // Stands in for the batches form and just counts the calls; it gives no lines back. The
    // fixture restores the saved hooks after the test.
    mui::hooks().open_batches = [&](App&, const std::string&, double, bool, std::int64_t,
                                    const std::vector<quick::OpenBatch>&,
                                    std::function<void(std::vector<quick::OpenBatch>)>) { ++asked; };
    struct Case {
        const char* quantity;
        bool opens;
    } cases[] = {{"2.5", false}, {"501", false}, {"500", true}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        asked = 0;
        mui::ItemFormS& f = open_item(0, "Phone");
        put(f, "batches", "Serial no. (each piece)");
        h.repaint();
        type_into(f, "oqty", c.quantity);
        h.press(plat::VK_RETURN);
        EXPECT_EQ(asked, c.opens ? 1 : 0);
        // An empty quantity and 0 mean no opening stock, so they neither open the batches form nor
        // count as errors. 2.5 is no whole number and 501 is one above the limit of 500; these two
        // are refused.
        const bool refused = !c.opens && std::string(c.quantity) != "0" && *c.quantity;
        EXPECT_EQ(f.kit.error, refused ? "Serial numbers: a whole number of pieces (up to 500)" : "");
        f.changed = false;
        while (h.top<mui::ItemFormS>()) app().pop();
    }
}

// The quantity's Enter opens the batches form with what it needs; the
// lines it gives back are the opening stock that is saved.
TEST_F(ItemFormTest, OpeningStockBatchByBatch) {
    // The starting values differ from what the form should pass, so a hook that was not called, or
    // an argument left out, shows up in the checks.
    struct Asked {
        std::string title;
        double rate = -1;
        bool expiry = false;
        std::int64_t cost = -1;
        std::size_t lines = 99;
    } asked;
    mui::hooks().open_batches = [&](App&, const std::string& title, double rate, bool expiry, std::int64_t cost,
                                    const std::vector<quick::OpenBatch>& lines,
                                    std::function<void(std::vector<quick::OpenBatch>)> done) {
        asked = {title, rate, expiry, cost, lines.size()};
        // Answers within the call itself, so the lines are already in the form when the key press
        // returns: 4 pieces at 40 and 6 at 42.5.
        done({{"B-01", 4, 40, 0}, {"B-02", 6, 42.5, 0}});
    };
    books().set_meta("mcfg.item.low", "Yes");
    // The spaces around the name check that the title passed to the batches form is trimmed.
    mui::ItemFormS& f = open_item(0, " Rice 25kg ");
    fill(f, {{"gst", "5 %"}, {"batches", "Batch"}, {"expiry", "Yes"}, {"purchase", "1050"}});
    h.repaint();
    type_into(f, "oqty", "10");
    h.ctrl('S');  // no lines yet
    EXPECT_EQ(f.kit.error, "Give the opening stock batch by batch: Enter on the opening quantity");
    f.kit.focus_key("oqty");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(asked.title, "Opening stock - batches: Rice 25kg");
    EXPECT_EQ(asked.rate, 5);
    EXPECT_TRUE(asked.expiry);
    EXPECT_EQ(asked.cost, 100000);  // 1050 with GST at 5 % is 1000.00 before it
    EXPECT_EQ(asked.lines, 0u);
    EXPECT_EQ(f.opening_lines.size(), 2u);
    // Once the lines are in, focus moves past the quantity to the next shown field. That is the
    // low-stock level, because its option was switched on above.
    EXPECT_EQ(focused_key(f), "low");
    EXPECT_TRUE(f.changed);
    h.repaint();
    // 4 x 40 + 6 x 42.5 is 160 + 255 = 415.00, and the quantity is the sum 4 + 6.
    EXPECT_TRUE(h.drawn_text_contains("2 batches, 10 - \u20b9 415.00"));
    EXPECT_TRUE(h.drawn_text_contains("Change batches"));
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ItemFormS>(), nullptr) << f.kit.error;
    const quick::Item it = quick::load_item(books(), saved_id);
    EXPECT_TRUE(it.batches);
    EXPECT_FALSE(it.serials);
    EXPECT_EQ(it.opening_qty, 10);
    // Stops the test here if the count is wrong, since the lines below index the second batch.
    ASSERT_EQ(it.openings.size(), 2u);
    EXPECT_EQ(it.openings[1].batch, "B-02");
    EXPECT_EQ(it.openings[1].rate, 42.5);
}

// Until the opening-batches form is built the quantity's Enter says so and
// the form keeps its place.
TEST_F(ItemFormTest, WithoutTheBatchesFormTheUserIsTold) {
    // With no hook set there is nothing to open, so the form has to answer Enter itself with a
    // status text.
    mui::hooks().open_batches = nullptr;
    mui::ItemFormS& f = open_item(0, "Cement");
    put(f, "batches", "Batch");
    h.repaint();
    type_into(f, "oqty", "10");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.status(), "The opening batches form is not available in this build yet");
    EXPECT_EQ(h.top<mui::ItemFormS>(), &f);
    EXPECT_EQ(focused_key(f), "oqty");
    EXPECT_TRUE(f.opening_lines.empty());
}

// The added rate stays in the books after its case, so the row that adds 3 % has to come last;
// before the others it would break their check that 3 is not among the rates.
TEST_F(ItemFormTest, ANewGstRateFromTheRateList) {
    struct Case {
        const char* name;
        const char* typed;
        const char* field;  // the rate field afterwards
        const char* error;
        const char* top;    // the top screen's title
        bool added;         // 3 % joined the rates in use
    } cases[] = {
        {"nothing typed opens the rates form", "  ", "0 %", "", "GST Rates in Use", false},
        {"letters add no rate", "abc", "0 %", "Not a number: abc", "Add Item", false},
        {"a rate is added and chosen", "3", "3 %", "", "Add Item", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::ItemFormS& f = open_item(0, "Gold Ring");
        // Calls the field's create function directly with the typed text, without going through
        // the open list.
        f.kit.find("gst")->create(c.typed);
        EXPECT_EQ(text_of(f, "gst"), c.field);
        EXPECT_EQ(f.kit.error, c.error);
        EXPECT_EQ(h.top_title(), c.top);
        const std::vector<double> rates = quick::gst_rates(books());
        EXPECT_EQ(std::find(rates.begin(), rates.end(), 3.0) != rates.end(), c.added);
        // A refused text or a visit to the rates form leaves the item untouched, so closing it
        // need not ask.
        EXPECT_EQ(f.changed, c.added);
        while (h.depth() > 1) app().pop();
    }
}

TEST_F(ItemFormTest, EscAsksBeforeDroppingTypedValues) {
    struct Case {
        const char* name;
        const char* key;
        const char* typed;  // typed into the field, then Enter
    } cases[] = {
        {"a typed name", "name", "Brass Lamp"},
        {"a picked type", "type", "Service"},
        {"a typed price", "sale", "250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::ItemFormS& f = open_item();
        type_into(f, c.key, c.typed);
        // Enter finishes the entry, and for the type field picks the matching choice.
        h.press(plat::VK_RETURN);
        EXPECT_TRUE(f.changed);
        h.press(plat::VK_ESCAPE);
        if (h.top<mui::ItemFormS>() == &f) h.press(plat::VK_ESCAPE);  // a key closed an open list first
        ASSERT_EQ(h.top_title(), "Confirm");
        EXPECT_TRUE(h.drawn_text_contains("Close without saving?"));
        h.type("y");
        EXPECT_EQ(h.top<mui::ItemFormS>(), nullptr);
    }
    mui::ItemFormS& untouched = open_item();
    (void)untouched;
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<mui::ItemFormS>(), nullptr);  // nothing typed: no question
    // None of the forms closed above may have left an item behind.
    EXPECT_EQ(books().items.size(), 0u);
}

TEST_F(ItemFormTest, DeleteAsksAndRemovesTheItem) {
    quick::Item it;
    it.name = "Old Stock";
    // Saved through the quick layer and not the form, so saved_id keeps its -1 for the check after
    // the delete.
    const std::int64_t id = quick::save_item(books(), it);
    mui::ItemFormS& f = open_item(id);
    ASSERT_TRUE(click_text("Delete"));
    ASSERT_EQ(h.top_title(), "Confirm");
    EXPECT_TRUE(h.drawn_text_contains("Delete this item?"));
    h.type("n");
    // Answering no returns to the same form, from which the delete can be tried again.
    EXPECT_EQ(h.top<mui::ItemFormS>(), &f);
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    EXPECT_EQ(h.top<mui::ItemFormS>(), nullptr);
    EXPECT_EQ(h.status(), "Item deleted");
    EXPECT_EQ(books().item_by_id(id), nullptr);
    EXPECT_EQ(saved_id, -1);  // the callback is for saves only

    open_item();
    EXPECT_FALSE(click_text("Delete"));  // a new item has nothing to delete
}

// A role without the right to manage masters neither saves nor deletes an
// item; the refusal is the one the books give and nothing changes.
TEST_F(ItemFormTest, ARoleWithoutMastersRightIsRefused) {
    // This item is stored before the rights check is installed; afterwards the save would be
    // refused.
    quick::Item kept;
    kept.name = "Kept Item";
    const std::int64_t id = quick::save_item(books(), kept);
    App& a = app();
    // Makes the books ask the App, so a write that reaches them is held to the rights of the
    // logged-in user.
    books().rights_check = [&a](const std::string& right) { a.require_right(right); };
    log_in_with({"sales"});
    const std::string refusal = refusal_of("manage_masters");
    // An empty text would mean the role does have the right, and the comparisons below would prove
    // nothing.
    ASSERT_FALSE(refusal.empty());

    mui::ItemFormS& f = open_item(0, "New Item");
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ItemFormS>(), &f);
    EXPECT_EQ(f.kit.error, refusal);
    EXPECT_EQ(item_id("New Item"), 0);
    app().pop();

    open_item(id);
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    // A refused delete reports on the status line as an error, whereas a refused save puts its
    // text in the form's kit.error.
    EXPECT_EQ(h.status(), refusal);
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.top<mui::ItemFormS>(), nullptr);
    EXPECT_NE(books().item_by_id(id), nullptr);
    // The check holds a reference to the App, so it is taken off before the test ends.
    books().rights_check = nullptr;
}

// F12 (or "Configure") opens the item options over the form; once they are
// saved the form follows them without being opened again.
TEST_F(ItemFormTest, TheConfigurationOverTheFormChangesItsFields) {
    mui::ItemFormS& f = open_item(0, "Paint");
    h.repaint();
    EXPECT_FALSE(f.kit.find("low")->shown);
    h.press(plat::VK_F12);
    auto* cfg = h.top<mui::ConfigForm>();
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->kind, "item");
    put(*cfg, "low", "Yes");
    put(*cfg, "hsn", "No");
    // The key goes to the configuration form, which is on top. Its save closes it and uncovers the
    // item form, the same object as before.
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ItemFormS>(), &f);
    EXPECT_EQ(h.status(), "Configuration saved: Items");
    // The shown flags change with the next paint, so they are read after it.
    h.repaint();
    EXPECT_TRUE(f.kit.find("low")->shown);
    EXPECT_FALSE(f.kit.find("hsn")->shown);
    ASSERT_TRUE(click_text("Configure"));
    EXPECT_NE(h.top<mui::ConfigForm>(), nullptr);
}

// A paint or a pointer move reads nothing from the company: the options
// the layout follows were read when the form was built.
TEST_F(ItemFormTest, PaintsAndPointerMovesRunNoStatement) {
    int statements = 0;
    // SQLite calls the function as each statement starts to run. A lambda passed as a C callback
    // cannot capture, so the counter travels as the context pointer.
    sqlite3_trace_v2(
        books().db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void*) -> int {
            ++*static_cast<int*>(ctx);
            return 0;
        },
        &statements);
    struct Case {
        const char* name;
        bool item;
    } cases[] = {{"item form", true}, {"configuration form", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::MScreen* form = nullptr;
        if (c.item) {
            form = &open_item(0, "Traced");
            // A price and batch-wise stock bring the GST note and the batches button into the
            // paint, so their drawing is covered as well.
            put(*form, "sale", "118");
            put(*form, "batches", "Batch");
        } else {
            mui::open_config_form(app(), "sale");
            form = h.top<mui::MScreen>();
        }
        ASSERT_NE(form, nullptr);
        // The canvas height is the content area's: 800 less the 52 above it.
        plat::Canvas canvas(1280, 748);
        Painter p(canvas, 1.0);
        // Opening a form does read the books, so counting starts after that.
        statements = 0;
        for (int i = 0; i < 3; ++i) form->paint(p, plat::Rect{0, 52, 1280, 800});
        // Fourteen points on a slant, from (0, 300) to (1261, 615), so the pointer crosses
        // different rows and both sides of the card.
        for (int x = 0; x < 1280; x += 97) form->hover(x, 300 + x / 4);
        EXPECT_EQ(statements, 0);
        app().pop();
    }
    // An empty mask and no callback end the trace; it must not outlive the local counter it writes
    // to.
    sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
}

// The card at 1280 x 800 with the options a shop turns on: batch-wise
// opening stock and a low-stock level.
TEST_F(ItemFormTest, PictureAt1280x800) {
    books().set_meta("mcfg.item.low", "Yes");
    mui::ItemFormS& f = open_item(0, "Steel Bowl");
    fill(f, {{"gst", "18 %"}, {"hsn", "7323"}, {"sale", "118"}, {"purchase", "59"}, {"batches", "Batch"},
             {"oqty", "5"}, {"low", "2"}});
    // Fixes which field is drawn with the focus, since that is part of the picture.
    f.kit.focus_key("purchase");
    h.advance(7000);  // the status line of opening the company has gone
    h.repaint();
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_item_form"));
}

// The saved item as another program reads the company file.
using ItemOutsideTest = ItemFormTest;

// The alias gives this test a suite name of its own on the same fixture, so it can be picked out
// by name.
TEST_F(ItemOutsideTest, SqliteReadsTheSavedItem) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    mui::ItemFormS& f = open_item(0, "Copper Wire");
    fill(f, {{"gst", "18 %"}, {"hsn", "7408"}, {"unit", "Mtr"}, {"sale", "59"}, {"oqty", "120.5"}, {"orate", "40"}});
    h.ctrl('S');
    ASSERT_EQ(h.top<mui::ItemFormS>(), nullptr) << f.kit.error;
    // Shows how the values are stored: the unit as an id into units, the opening amount in paise
    // (120.5 x 40 is 4820.00, so 482000), and the sale price before GST, 59 / 1.18 = 50, as a text
    // in meta under qsp. and the item's id.
    EXPECT_EQ(sqlite_rows("SELECT i.name, i.hsn, i.gst_rate, u.symbol, o.qty, o.amount, m.v FROM items i "
                          "JOIN units u ON u.id=i.unit JOIN item_openings o ON o.item=i.id "
                          "JOIN meta m ON m.k='qsp.'||i.id WHERE i.id=" +
                          std::to_string(saved_id)),
              "Copper Wire|7408|18.0|Mtr|120.5|482000|50.000000\n");
}

}  // namespace
}  // namespace mitem_test
