// The calculator panel through the App's key dispatch.
#include "app/calculator.h"

#include "app/utf16.h"
#include "tests/app/services_fixture.h"

namespace {

// A form that takes the calculator's result.
class FakeForm : public PlainScreen, public CalcTarget {
public:
    // sink, when given, also receives the result (it outlives the form).
    explicit FakeForm(std::string* sink = nullptr) : PlainScreen("Ledger Creation"), sink(sink) {}
    bool take_calc_result(const std::string& field, const std::string& text) override {
        if (field != "amount") return false;
        amount = text;
        if (sink) *sink = text;
        return true;
    }
    std::string amount;
    std::string* sink;
};

class CalcTest : public ServicesTest {
protected:
    std::string input() { return to_utf8(app->calc.input); }
    void open() {
        key('N', true);
        ASSERT_TRUE(app->calc_open);
    }
    void enter() { key(plat::VK_RETURN); }
};

TEST_F(CalcTest, EvaluatesAndKeepsHistory) {
    open();
    EXPECT_EQ(app->calc.target, nullptr);
    type("1200x3+18%");
    EXPECT_EQ(input(), "1200*3+18%");  // x is kept as *
    enter();
    EXPECT_EQ(input(), "4248");
    EXPECT_TRUE(app->calc.result_shown);
    ASSERT_EQ(app->calc.history.size(), 1u);
    EXPECT_EQ(app->calc.history[0].expression, "1200*3+18%");
    EXPECT_EQ(app->calc.history[0].result, "4248");
    EXPECT_TRUE(app->calc_open);  // no target: it stays open

    type("+5");  // an operator continues from the result
    EXPECT_EQ(input(), "4248+5");
    enter();
    EXPECT_EQ(input(), "4253");
    type("7");  // a digit starts afresh
    EXPECT_EQ(input(), "7");
    enter();
    type("(");
    EXPECT_EQ(input(), "(");  // "(" and "." also start afresh
    key(plat::VK_DELETE);
    type(".5");
    EXPECT_EQ(input(), ".5");
}

TEST_F(CalcTest, TypingAndEditingKeys) {
    open();
    type("12a#b3");
    EXPECT_EQ(input(), "123");  // other characters are ignored
    key(plat::VK_BACK);
    EXPECT_EQ(input(), "12");
    key(plat::VK_DELETE);
    EXPECT_EQ(input(), "");
    type("9");
    key(plat::VK_ESCAPE);  // clears first
    EXPECT_EQ(input(), "");
    EXPECT_TRUE(app->calc_open);
    key(plat::VK_ESCAPE);  // then closes
    EXPECT_FALSE(app->calc_open);

    open();
    key(plat::VK_F5);  // every key goes to the calculator
    EXPECT_TRUE(app->calc_open);
    key('M', true);
    EXPECT_FALSE(app->calc_open);
    open();
    key('N', true, true);  // Ctrl+Alt+N does not close
    EXPECT_TRUE(app->calc_open);
    key('N', true);
    EXPECT_FALSE(app->calc_open);
}

TEST_F(CalcTest, ErrorsAreShownAndChangeNothing) {
    open();
    enter();
    EXPECT_EQ(app->status_text, "Type a calculation, e.g. 1200*3+18%");
    EXPECT_TRUE(app->status_error);
    type("5/0");
    enter();
    EXPECT_EQ(app->status_text, "Cannot divide by zero");
    EXPECT_EQ(input(), "5/0");
    EXPECT_TRUE(app->calc.history.empty());
}

TEST_F(CalcTest, UpAndDownRecallEarlierCalculations) {
    open();
    key(plat::VK_UP);  // empty history: nothing
    EXPECT_EQ(app->calc.selected, -1);
    for (const char* e : {"1+1", "2+2", "3+3"}) {
        type(e);
        enter();
    }
    key(plat::VK_UP);
    EXPECT_EQ(app->calc.selected, 2);
    EXPECT_EQ(input(), "3+3");
    EXPECT_FALSE(app->calc.result_shown);
    key(plat::VK_UP);
    key(plat::VK_UP);
    key(plat::VK_UP);
    EXPECT_EQ(app->calc.selected, 0);
    EXPECT_EQ(input(), "1+1");
    key(plat::VK_DOWN);
    EXPECT_EQ(input(), "2+2");
    key(plat::VK_DOWN);
    key(plat::VK_DOWN);
    EXPECT_EQ(app->calc.selected, -1);
    EXPECT_EQ(input(), "");
    key(plat::VK_UP);
    key(plat::VK_ESCAPE);
    EXPECT_EQ(app->calc.selected, -1);
}

TEST_F(CalcTest, HistoryKeepsTheNewest500) {
    open();
    for (int i = 1; i <= 503; ++i) {
        type(std::to_string(i) + "+0");
        enter();
    }
    ASSERT_EQ(app->calc.history.size(), 500u);
    EXPECT_EQ(app->calc.history.front().expression, "4+0");
    EXPECT_EQ(app->calc.history.back().result, "503");
}

TEST_F(CalcTest, MinusZeroIsStoredAsZero) {
    open();
    type("-0.001");
    enter();
    EXPECT_EQ(app->calc.history.back().result, "0");
    EXPECT_EQ(input(), "0");
}

TEST_F(CalcTest, ResultGoesIntoTheFormField) {
    auto& form = app->push_new<FakeForm>();
    app->open_calculator(&form, "amount", "1,00,000/4");
    EXPECT_EQ(input(), "1,00,000/4");
    enter();
    EXPECT_FALSE(app->calc_open);
    EXPECT_EQ(app->calc.target, nullptr);
    EXPECT_EQ(form.amount, "25000");
    EXPECT_EQ(app->status_text, "Calculated: 1,00,000/4 = 25,000.00");
    EXPECT_FALSE(app->status_error);

    // Enter on an empty line pastes the newest result.
    form.amount.clear();
    app->open_calculator(&form, "amount", "");
    enter();
    EXPECT_EQ(form.amount, "25000");
    EXPECT_EQ(app->calc.history.size(), 2u);
}

TEST_F(CalcTest, ATargetThatWentAwayReceivesNothing) {
    std::string received;
    auto& form = app->push_new<FakeForm>(&received);
    app->open_calculator(&form, "amount", "2+2");
    app->remove_screen(&form);
    enter();  // the form is destroyed at the start of this key
    EXPECT_TRUE(app->calc_open);
    EXPECT_EQ(received, "");
    EXPECT_EQ(input(), "4");
}

TEST_F(CalcTest, ADestroyedTargetIsForgotten) {
    auto& form = app->push_new<FakeForm>();
    app->open_calculator(&form, "amount", "2+2");
    app->remove_screen(&form);
    type("1");  // the next key destroys the retired form
    EXPECT_EQ(app->calc.target, nullptr) << "a new screen could take the old address";
    EXPECT_EQ(app->calc.target_key, "");
    EXPECT_TRUE(app->calc_open);
    h.repaint();
    EXPECT_FALSE(h.drawn_text_contains("Enter puts the result in the field"));
}

TEST_F(CalcTest, PanelPaints) {
    open();
    for (const char* e : {"1+1", "2+2", "3+3", "4+4", "5+5", "6+6"}) {
        type(e);
        enter();
    }
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Calc:"));
    EXPECT_TRUE(h.drawn_text_contains("6+6"));
    EXPECT_TRUE(h.drawn_text_contains("= 12.00"));
    EXPECT_FALSE(h.drawn_text_contains("1+1"));  // the newest five only
    type("+18%");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("= 14.16"));  // the preview of the line
    key(plat::VK_DELETE);
    type(std::string(300, '9'));  // longer than the line: cut at the front
    key(plat::VK_UP);
    h.repaint();
    EXPECT_GT(win.paints(), 0);
}

}  // namespace
