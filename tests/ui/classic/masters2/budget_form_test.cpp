// The budget form: its period, the lines grid, refusals with their texts
// (a line naming neither a group nor a ledger included), and what is stored.
#include "tests/ui/classic/masters2/masters2_fixture.h"

#include "books/budget_store.h"

namespace masters2_test {
namespace {

// Takes one budget through its whole life on the classic form: a refused save, a corrected one,
// then alteration and a clash of names. The form holds its fields as text in a values map, while
// the lines are edited in a grid that the "lines" field opens and that hands them back on accept.
// The helper accept returns the form's refusal text, empty when there is none, and load_budget
// shows what reached the books. The second test covers a user without the right to manage masters.
TEST_F(Masters2Test, BudgetFormSavesLinesAndRefusesBadOnes) {
    FormEditor* f = open("budget", 0, {}, "Plan 26-27");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title_text, "Budget Creation");
    EXPECT_EQ(f->values["from"], "1-Apr-26");
    EXPECT_EQ(f->values["to"], "31-Mar-27");
    EXPECT_EQ(f->values["lines"], "0 line(s)");
    for (FormField& fl : f->fields)
        if (fl.key == "lines") fl.then();
    auto* g = h.top<GridPopup>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title_text, "Budgets under 'Plan 26-27'");
    // The third row has an amount but no name and is dropped on accept, so four rows come back as
    // 3 line(s). The unknown "Travel Costs" is let through by the grid and refused only when the
    // form itself is saved.
    g->rows = {{{"name", "Indirect Expenses"}, {"type", ""}, {"amt", "50,000.00"}},
               {{"name", "cash"}, {"type", "On Closing Balance"}, {"amt", "1,000.00"}},
               {{"name", ""}, {"amt", "7.00"}},
               {{"name", "Travel Costs"}, {"amt", "9.00"}}};
    g->accept();
    EXPECT_EQ(f->values["lines"], "3 line(s)");

    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* error;
    };
    // All cases run on one form and their values pile up, so the order matters: the second case
    // puts the name back after the blank one, and the last puts "to" right so that the save gets
    // as far as checking the lines.
    const std::vector<Case> cases = {
        {"blank name", {{"name", " "}}, "Name cannot be blank"},
        {"no period", {{"name", "Plan 26-27"}, {"from", "abc"}}, "Enter a valid budget period"},
        {"period backwards", {{"from", "1-4-26"}, {"to", "31-3-26"}}, "Enter a valid budget period"},
        {"neither group nor ledger", {{"to", "31-3-27"}}, "'Travel Costs' is neither a group nor a ledger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [k, v] : c.values) f->values[k] = v;
        EXPECT_EQ(accept(f), c.error);
    }
    // Id 1 is the first budget's, so finding nothing there shows that none of the refusals left a
    // partial record.
    BudgetRecord none;
    EXPECT_FALSE(load_budget(books(), 1, none));

    // Mended in the grid: saved with a group line, a ledger line and the default type.
    for (FormField& fl : f->fields)
        if (fl.key == "lines") fl.then();
    g = h.top<GridPopup>();
    ASSERT_EQ(g->rows.size(), 3u);
    // The nameless row is already gone, which makes "Travel Costs" the last of the three.
    g->rows.pop_back();
    g->accept();
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Created: Plan 26-27");
    BudgetRecord r;
    ASSERT_TRUE(load_budget(books(), 1, r));
    EXPECT_EQ(r.from, 20260401);
    EXPECT_EQ(r.to, 20270331);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].kind, "group");
    // The type was left empty in the grid and is filled in on the way to the books.
    EXPECT_EQ(r.lines[0].btype, "On Nett Transactions");
    // Amounts are stored in hundredths: 50,000.00 becomes 5000000.
    EXPECT_EQ(r.lines[0].amount, 5000000);
    EXPECT_EQ(r.lines[1].kind, "ledger");
    // The grid said "cash"; the match ignores case, and the line keeps the ledger's id.
    EXPECT_EQ(r.lines[1].ref, books().ledger_by_name("Cash")->id);
    EXPECT_EQ(r.lines[1].btype, "On Closing Balance");

    // Alteration shows the lines; a second budget of the same name is refused.
    h.app().pop();
    f = open("budget", 1);
    EXPECT_EQ(f->title_text, "Budget Alteration");
    EXPECT_EQ(f->values["lines"], "2 line(s)");
    h.app().pop();
    // Id 0 means creation, so the saved "Plan 26-27" counts as another budget even though the case
    // differs.
    f = open("budget", 0, {}, "PLAN 26-27");
    EXPECT_EQ(accept(f), "Budget 'PLAN 26-27' already exists");
}

TEST_F(Masters2Test, BudgetNeedsTheRightToManageMasters) {
    h.app().user = "clerk";
    h.app().role = "data entry";
    h.app().rights = {"view_reports"};
    FormEditor* f = open("budget", 0, {}, "Plan");
    // The form still opens for this user; the right is tested on accept.
    EXPECT_NE(accept(f).find("cannot create or alter masters"), std::string::npos);
    BudgetRecord r;
    EXPECT_FALSE(load_budget(books(), 1, r));
}

}  // namespace
}  // namespace masters2_test
