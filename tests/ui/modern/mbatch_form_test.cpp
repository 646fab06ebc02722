// The opening batches / serial numbers card of the Modern item form: the
// rows it opens with, the checks of its save (strict numbers and dates,
// values beyond the books' range), the rows Enter adds and the lines it
// hands back to the item form.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "platform/keys.h"
#include "quick/records.h"
#include "tests/ui/modern/item_config_fixture.h"
#include "ui/modern/hooks.h"
#include "ui/modern/item_form.h"
#include "ui/modern/openers.h"

namespace mbatch_test {
namespace {

class BatchCard : public mitem_test::ModernFormsTest {
protected:
    std::optional<std::vector<quick::OpenBatch>> given;  // what the card handed back

    mui::MScreen* card() {
        auto* s = dynamic_cast<mui::MScreen*>(app().top_screen());
        return s && s->title_text.rfind("Opening stock - ", 0) == 0 ? s : nullptr;
    }
    // The card opened straight through the hook over the home section.
    mui::MScreen& open_card(bool serial, double gst, bool expiry, std::int64_t rate,
                            const std::vector<quick::OpenBatch>& lines) {
        given.reset();
        mui::open_batches(app(), std::string(serial ? "Opening stock - serial numbers: " : "Opening stock - batches: ") +
                                     "Widget",
                          gst, expiry, rate, lines, [this](std::vector<quick::OpenBatch> got) { given = got; });
        h.repaint();
        mui::MScreen* s = card();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // The item form with the settings, its opening quantity typed, Enter.
    mui::ItemFormS& item_form_asking(const std::vector<std::pair<std::string, std::string>>& texts,
                                     const std::string& quantity) {
        mui::open_item_form(app(), 0, "Widget", [](std::int64_t) {});
        auto* f = h.top<mui::ItemFormS>();
        EXPECT_NE(f, nullptr);
        fill(*f, texts);
        h.repaint();
        f->kit.focus_key("oqty");
        h.repaint();
        h.type(quantity);
        h.press(plat::VK_RETURN);
        h.repaint();
        return *f;
    }
    static std::vector<std::string> texts_of(mui::MScreen& s, const std::vector<std::string>& keys) {
        std::vector<std::string> out;
        for (const std::string& k : keys) out.push_back(text_of(s, k));
        return out;
    }
};

// The rows the item form's quantity opens: one per piece for serial
// numbers, the lines already given (else one with the whole quantity) for
// batches, each with the purchase price before GST as its cost.
TEST_F(BatchCard, RowsItOpensWith) {
    struct Case {
        const char* name;
        bool prices_with_gst;
        std::vector<std::pair<std::string, std::string>> item;
        const char* quantity;
        std::vector<std::string> keys;      // fields of the card after "incl"
        std::vector<std::string> texts;     // their texts
        const char* first_label;
        const char* total;
    } cases[] = {
        {"three pieces, no lines yet", false, {{"batches", "Serial no. (each piece)"}, {"purchase", "250"}}, "3",
         {"b0", "r0", "b1", "r1", "b2", "r2"}, {"", "250", "", "250", "", "250"}, "Serial / IMEI 1",
         "Total: 0 pieces   value \u20b9 0.00 (before GST)"},
        {"ten in batches: one row with all of it", false, {{"batches", "Batch"}, {"purchase", "40"}}, "10",
         {"b0", "q0", "r0"}, {"", "10", "40"}, "Batch / lot no.", "Total: 10   value \u20b9 400.00 (before GST)"},
        {"a price with GST 18 % gives the cost before it", true,
         {{"batches", "Batch"}, {"gst", "18 %"}, {"purchase", "100"}}, "2", {"b0", "q0", "r0"}, {"", "2", "84.75"},
         "Batch / lot no.", "Total: 2   value \u20b9 169.50 (before GST)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        books().set_meta("mcfg.item.incl", c.prices_with_gst ? "Yes" : "No");
        item_form_asking(c.item, c.quantity);
        mui::MScreen* s = card();
        ASSERT_NE(s, nullptr) << h.status();
        std::vector<std::string> keys;
        for (const mui::Field& f : s->kit.fields) keys.push_back(f.key);
        std::vector<std::string> want = {"incl"};
        want.insert(want.end(), c.keys.begin(), c.keys.end());
        EXPECT_EQ(keys, want);
        EXPECT_EQ(texts_of(*s, c.keys), c.texts);
        EXPECT_EQ(s->kit.find("b0")->label, c.first_label);
        EXPECT_EQ(focused_key(*s), "b0");
        EXPECT_TRUE(h.drawn_text_contains(c.total));
        s->changed = false;
        while (app().top_screen() && !app().top_screen()->is_home()) app().pop();
    }
}

// Every row is read strictly: the first refusal names the row's value and
// takes the focus there, and nothing goes back to the item form.
TEST_F(BatchCard, SaveRefusesWhatDoesNotRead) {
    struct Case {
        const char* name;
        bool serial;
        bool expiry;
        std::vector<std::pair<std::string, std::string>> typed;
        const char* error;
        const char* focus;
    } cases[] = {
        {"the same serial in other letters", true, false, {{"b0", "AB1"}, {"b1", "ab1"}}, "ab1 is typed twice", "b1"},
        {"a piece without its serial", true, false, {{"b0", "AB1"}, {"b1", " "}},
         "Serial number 2 is empty - one for every piece", "b1"},
        {"a quantity without a batch", false, false, {{"b0", ""}, {"q0", "5"}, {"b1", ""}, {"q1", ""}},
         "Line 1: the batch no.", "b0"},
        {"a batch of nothing", false, false, {{"b0", "B1"}, {"q0", "0"}, {"b1", ""}, {"q1", ""}}, "B1: the quantity",
         "q0"},
        {"letters for a quantity", false, false, {{"b0", "B1"}, {"q0", "ten"}, {"b1", ""}, {"q1", ""}},
         "Not a number: ten", "q0"},
        {"a cost with letters after it", false, false, {{"b0", "B1"}, {"q0", "2"}, {"r0", "12x"}, {"b1", ""}},
         "Not a number: 12x", "r0"},
        {"a negative cost", false, false, {{"b0", "B1"}, {"q0", "2"}, {"r0", "-5"}, {"b1", ""}}, "B1: the cost",
         "r0"},
        {"an expiry that is no date", false, true, {{"b0", "B1"}, {"q0", "2"}, {"e0", "soon"}, {"b1", ""}},
         "Invalid date: soon", "e0"},
        {"a batch worth more than ten lakh crore", false, false,
         {{"b0", "BIG"}, {"q0", "10000000"}, {"r0", "1000000000"}, {"b1", ""}}, "The opening value of BIG is too large",
         "q0"},
        {"batches that together are worth too much", false, false,
         {{"b0", "P1"}, {"q0", "1"}, {"r0", "6000000000000"}, {"b1", "P2"}, {"q1", "1"}, {"r1", "6000000000000"}},
         "The opening value is too large", "q1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::MScreen& s = open_card(c.serial, 0, c.expiry, 0, {{"X1", 1, 0, 0}, {"X2", 1, 0, 0}});
        fill(s, c.typed);
        h.ctrl('S');
        ASSERT_EQ(card(), &s);
        EXPECT_EQ(s.kit.error, c.error);
        EXPECT_EQ(focused_key(s), c.focus);
        EXPECT_FALSE(given.has_value());
        s.changed = false;
        app().pop();
    }
}

// What a save hands back: costs typed with GST taken out, dates read, rows
// left empty skipped, lines over the rows dropped.
TEST_F(BatchCard, SaveHandsBackTheLines) {
    mui::MScreen& s = open_card(false, 18, true, 0, {{"B1", 4, 0, 0}, {"", 0, 0, 0}});
    fill(s, {{"incl", "With GST"}, {"b0", " b-01 "}, {"q0", "1,000"}, {"r0", "118"}, {"e0", "31-3-2027"}});
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Total: 1000   value \u20b9 1,00,000.00 (before GST)"));
    h.ctrl('A');
    ASSERT_EQ(card(), nullptr) << s.kit.error;
    ASSERT_TRUE(given.has_value());
    ASSERT_EQ(given->size(), 1u);
    EXPECT_EQ((*given)[0].batch, "b-01");
    EXPECT_EQ((*given)[0].quantity, 1000);
    EXPECT_EQ((*given)[0].rate, 100);
    EXPECT_EQ((*given)[0].expiry, 20270331);

    // Every row empty: an empty list goes back.
    mui::MScreen& empty = open_card(false, 0, false, 0, {});
    h.ctrl('S');
    ASSERT_EQ(card(), nullptr) << empty.kit.error;
    ASSERT_TRUE(given.has_value());
    EXPECT_TRUE(given->empty());
}

// Enter on the last field of a batch row with its number adds a row; on
// an empty last row it moves to Save, and a further Enter saves. Serial
// numbers never add rows; "+ Add batch" does in batch mode.
TEST_F(BatchCard, EnterOnTheLastRowAddsOne) {
    mui::MScreen& s = open_card(false, 0, false, 0, {});
    h.type("b1");
    EXPECT_EQ(text_of(s, "b0"), "B1");  // capitals as typed
    h.press(plat::VK_TAB);
    h.type("3");
    h.press(plat::VK_TAB);
    h.type("10");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(focused_key(s), "b1");
    EXPECT_EQ(text_of(s, "r0"), "10");
    h.repaint();
    ASSERT_TRUE(click_text("+ Add batch"));
    EXPECT_EQ(focused_key(s), "b2");
    h.press(plat::VK_TAB);
    h.press(plat::VK_TAB);
    h.press(plat::VK_RETURN);  // past the last, empty row: Save is marked
    EXPECT_EQ(s.kit.find("b3"), nullptr);
    EXPECT_TRUE(s.save_armed);
    h.press(plat::VK_RETURN);
    ASSERT_EQ(card(), nullptr) << s.kit.error;
    ASSERT_TRUE(given.has_value());
    ASSERT_EQ(given->size(), 1u);
    EXPECT_EQ((*given)[0].quantity, 3);

    mui::MScreen& serial = open_card(true, 0, false, 5000, {{"S1", 1, 0, 0}});
    h.type("s1");
    h.press(plat::VK_TAB);
    h.press(plat::VK_RETURN);
    EXPECT_EQ(serial.kit.find("b1"), nullptr);
    EXPECT_FALSE(h.drawn_text_contains("+ Add batch"));
}

// A changed card asks before it closes; the item form keeps its lines.
TEST_F(BatchCard, CancelAsksBeforeDroppingTypedRows) {
    mui::MScreen& s = open_card(false, 0, false, 0, {});
    h.type("LOT7");
    ASSERT_TRUE(click_text("Cancel"));
    EXPECT_TRUE(h.drawn_text_contains("Close without saving?"));
    EXPECT_FALSE(given.has_value());
    (void)s;
}

// The lines come back into the item form: its quantity becomes their sum,
// the focus goes on to the low-stock level and the item saves with them.
TEST_F(BatchCard, LinesGoBackIntoTheItemForm) {
    books().set_meta("mcfg.item.low", "Yes");
    mui::ItemFormS& f = item_form_asking({{"batches", "Batch"}, {"purchase", "20"}}, "10");
    mui::MScreen* s = card();
    ASSERT_NE(s, nullptr);
    fill(*s, {{"b0", "L1"}, {"q0", "4"}});
    ASSERT_TRUE(click_text("+ Add batch"));
    fill(*s, {{"b1", "L2"}, {"q1", "2.5"}, {"r1", "30"}});
    ASSERT_TRUE(click_text("Save"));
    ASSERT_EQ(h.top<mui::ItemFormS>(), &f) << s->kit.error;
    EXPECT_EQ(text_of(f, "oqty"), "6.5");
    EXPECT_EQ(focused_key(f), "low");
    EXPECT_TRUE(f.changed);
    ASSERT_EQ(f.opening_lines.size(), 2u);
    EXPECT_EQ(f.opening_lines[1].rate, 30);
}

// A serial count the card cannot hold is refused by the item form, which
// never opens it.
TEST_F(BatchCard, SerialCountsOutOfReachDoNotOpen) {
    for (const char* quantity : {"2.5", "501"}) {
        SCOPED_TRACE(quantity);
        mui::ItemFormS& f = item_form_asking({{"batches", "Serial no. (each piece)"}}, quantity);
        EXPECT_EQ(card(), nullptr);
        EXPECT_EQ(f.kit.error, "Serial numbers: a whole number of pieces (up to 500)");
        f.changed = false;
        app().pop();
    }
}

}  // namespace
}  // namespace mbatch_test
