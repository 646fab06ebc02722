// The serial numbers card of a document line: the pieces it opens with,
// the numbers in stock it offers when goods go out, the checks of its save
// and the text it gives the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/ui/modern/mbatch_fixture.h"

namespace mbatch_test {
namespace {

std::vector<std::string> mbatch_serial_texts(mui::MScreen& s) {
    std::vector<std::string> out;
    for (const mui::Field& f : s.kit.fields) out.push_back(f.key + "=" + f.text);
    return out;
}

std::vector<std::string> mbatch_labels_of(const std::vector<mui::Option>& options) {
    std::vector<std::string> out;
    for (const mui::Option& o : options) out.push_back(o.label + " (" + o.hint + ")");
    return out;
}

// One field per piece (the quantity to the nearest whole number), filled
// from what the line held whatever the separators.
TEST_F(SerialCards, PiecesItOpensWith) {
    struct Case {
        const char* name;
        const char* quantity;
        const char* typed;
        const char* title;
        std::vector<std::string> fields;
    } cases[] = {
        {"a half piece rounds up", "2.5", "", "Serial numbers - Smart Phone  (3 pieces)", {"s0=", "s1=", "s2="}},
        {"one piece", "1", "", "Serial numbers - Smart Phone  (1 piece)", {"s0="}},
        {"numbers split at any separator", "3", "a1; b2,\n\n c3,,", "Serial numbers - Smart Phone  (3 pieces)",
         {"s0=a1", "s1=b2", "s2=c3"}},
        {"numbers beyond the pieces are not shown", "2", "A1, B7, C3", "Serial numbers - Smart Phone  (2 pieces)",
         {"s0=A1", "s1=B7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::MScreen* s = card_for(quick::kPurchase, c.quantity, c.typed);
        ASSERT_NE(s, nullptr) << h.status() << form()->kit.error;
        EXPECT_EQ(s->title_text, c.title);
        EXPECT_EQ(mbatch_serial_texts(*s), c.fields);
        EXPECT_EQ(focused_key(*s), "s0");
        s->changed = false;
        h.app().pop();
        form()->changed = false;
        h.app().pop();
    }
}

// Going out, each field offers the numbers in stock that no other field
// holds; coming in there is nothing to offer and typed letters are capitals.
TEST_F(SerialCards, NumbersInStockAreOfferedGoingOut) {
    mui::MScreen* s = card_for(quick::kSale, "2");
    ASSERT_NE(s, nullptr) << form()->kit.error;
    EXPECT_TRUE(h.drawn_text_contains("Pick or type the serial numbers going out (Enter moves on)"));
    mui::Field* first = s->kit.find("s0");
    ASSERT_TRUE(first->options);
    EXPECT_EQ(mbatch_labels_of(first->options()),
              (std::vector<std::string>{"A1 (in stock)", "B7 (in stock)", "C3 (in stock)"}));
    first->text = "B7";
    EXPECT_EQ(mbatch_labels_of(s->kit.find("s1")->options()), (std::vector<std::string>{"A1 (in stock)", "C3 (in stock)"}));
    first->text = "b7";  // letter case counts
    EXPECT_EQ(s->kit.find("s1")->options().size(), 3u);
    s->changed = false;
    h.app().pop();
    form()->changed = false;
    h.app().pop();

    s = card_for(quick::kPurchase, "1");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(h.drawn_text_contains("Type (or scan) the serial / IMEI number of each piece"));
    EXPECT_FALSE(s->kit.find("s0")->options);
    h.type("imei-9");
    EXPECT_EQ(s->kit.find("s0")->text, "IMEI-9");
}

// The save refuses an empty piece and a number given twice (letter case
// counts) on that field; a good save gives the line its numbers joined by
// ", " and moves on to the line's price.
TEST_F(SerialCards, SaveChecksEveryPiece) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;
        const char* error;  // "" for a save
        const char* focus;
        const char* line;   // the line's text after a save
    } cases[] = {
        {"an empty piece", {"A1", " ", "C3"}, "Serial number 2 is empty - one for every piece", "s1", ""},
        {"a number twice", {"A1", "C3", " C3 "}, "C3 is typed twice", "s2", ""},
        {"other letters are other numbers", {" a1 ", "A1", "C3"}, "", "", "a1, A1, C3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::MScreen* s = card_for(quick::kPurchase, "3");
        ASSERT_NE(s, nullptr);
        for (std::size_t i = 0; i < c.typed.size(); ++i) s->kit.find("s" + std::to_string(i))->text = c.typed[i];
        h.ctrl('S');
        if (*c.error) {
            ASSERT_EQ(serial_card(), s);
            EXPECT_EQ(s->kit.error, c.error);
            EXPECT_EQ(focused_key(*s), c.focus);
            s->changed = false;
            h.app().pop();
        } else {
            ASSERT_EQ(serial_card(), nullptr) << s->kit.error;
            mui::DocForm* f = form();
            ASSERT_TRUE(f);
            EXPECT_EQ(f->kit.value(line_key("b", 0)), c.line);
            EXPECT_EQ(focused_key(*f), line_key("p", 0));
            EXPECT_TRUE(f->changed);
            h.repaint();
            EXPECT_TRUE(h.drawn_text_contains(std::string("3/3: ") + c.line));
        }
        form()->changed = false;
        h.app().pop();
    }
}

}  // namespace
}  // namespace mbatch_test
