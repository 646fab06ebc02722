// The one-value pop-up and the "Change Period" form: blank dates filled from
// the financial year, the books beginning, and refused periods.
#include "tests/ui/classic/menus/menus_fixture.h"

#include "ui/classic/input_forms.h"

namespace menus_test {
namespace {

// Drives two pop-up forms with scripted keys and checks what they hand back, one through a
// callback, the other through the caller's own date variables. A raw pointer is kept before
// ownership moves to the app, and comparing it with the top screen tells whether the form has
// closed or still waits for a valid entry.
class InputFormsTest : public MenusTest {};

TEST_F(InputFormsTest, OneValueFormHandsBackTheTextAfterClosing) {
    std::string got;
    Screen* top_when_called = nullptr;
    auto f = classic::make_input(h.app(), "Name", "Company name", "Old", [&](const std::string& t) {
        got = t;
        top_when_called = h.app().top_screen();
    });
    EXPECT_EQ(f->popup_width, 520);
    EXPECT_TRUE(f->prompt.empty());
    FormEditor* form = f.get();
    h.app().push(std::move(f));
    // Three backspaces empty the preset "Old", otherwise the typed name would be added to it.
    h.script("{BACKSPACE}{BACKSPACE}{BACKSPACE}New Name{ENTER}");
    EXPECT_EQ(got, "New Name");
    EXPECT_NE(top_when_called, form);
    auto d = classic::make_input(h.app(), "Change Current Date", "Date", "1-Apr-26", [](const std::string&) {});
    EXPECT_EQ(d->popup_width, 300);
    EXPECT_EQ(d->label_width, 70);
    EXPECT_EQ(d->fields[0].width, 150);
    EXPECT_EQ(d->fields[0].kind, classic::kDate);
}

struct PeriodCase {
    const char* name;
    int books_from;
    const char* keys;  // typed into From, Enter, To, Enter
    int from, to;      // 0: refused, the form stays
};

TEST_F(InputFormsTest, ChangePeriodFillsBlankDatesFromTheFinancialYear) {
    open_company();
    // A blank From becomes the later of the year's start and the books beginning; a blank To
    // becomes the end of the financial year holding From. So 1-4-25 alone ends on 20260331, and a
    // typed From may precede the books.
    const PeriodCase cases[] = {
        {"both blank", 20260401, "{ENTER}{ENTER}", 20260401, 20270331},
        {"both blank, books begun later", 20260601, "{ENTER}{ENTER}", 20260601, 20270331},
        {"only from", 20260401, "1-4-25{ENTER}{ENTER}", 20250401, 20260331},
        {"only to", 20260401, "{ENTER}10-2-27{ENTER}", 20260401, 20270210},
        {"to before from", 20260401, "5-5-26{ENTER}4-5-26{ENTER}", 0, 0},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        h.app().books.company.books_from = c.books_from;
        int from = 20260401, to = 20260815;
        int done = 0;
        auto f = classic::make_period(h.app(), &from, &to, [&] { ++done; });
        EXPECT_EQ(f->notes, (std::vector<std::string>{"Now: 1-Apr-26 to 15-Aug-26"}));
        FormEditor* form = f.get();
        h.app().push(std::move(f));
        h.script(c.keys);
        if (c.from) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
            EXPECT_EQ(done, 1);
            EXPECT_NE(h.app().top_screen(), form);
        } else {
            EXPECT_EQ(h.app().top_screen(), form);
            EXPECT_EQ(form->error, "Enter a valid period");
            EXPECT_EQ(from, 20260401);
            EXPECT_EQ(done, 0);
            h.app().pop();
        }
        // The closed form goes here, while the from, to and done it was given are still in scope.
        h.app().destroy_retired();
    }
}

}  // namespace
}  // namespace menus_test
