// The branch and tender form: a new branch with its godown, altering, the
// refusals that keep the form open (a tender date that does not read among
// them), the running branch of a tender and deleting.
#include <string>
#include <vector>

#include "app/popups.h"
#include "tests/ui/modern/dims_fixture.h"

namespace mdims_test {
namespace {

using mui::DimForm;

// Works the branch and tender form with keys and clicks and checks both the screen and the books
// behind it. open_form() first calls show_list(), which clears the screen stack, so each case
// starts from one list with one form over it, however the last case ended. An id of 0 opens a
// blank form, another id the stored record. Some tests type the name at once because a new form
// has its focus there; other fields are reached through fill(). A form reference holds only while
// that form stays open: a successful save or delete closes it, a refusal leaves it.
class DimsFormTest : public DimsApp {
protected:
    DimForm& open_form(const std::string& kind, std::int64_t id = 0, std::int64_t branch = 0) {
        show_list();
        h.app().push(std::make_unique<DimForm>(h.app(), kind, id, branch));
        h.repaint();
        return *h.top<DimForm>();
    }
    // Focuses the field and types into it (a list field: its choice, then Enter).
    void fill(DimForm& f, const std::string& key, const std::string& text) {
        // The key must belong to the kind of form that is open, since the field found for it is
        // used below without a null check.
        f.kit.focus_key(key);
        h.type(text);
        if (f.kit.find(key)->kind == mui::FK_LIST) h.press(plat::VK_RETURN);
    }
};

TEST_F(DimsFormTest, NewBranchSavesWithTheCompanyStateAndReportsItsGodown) {
    DimForm& f = open_form("Branch");
    EXPECT_EQ(f.title(), "New Branch");
    // Comes from the company made in SetUp, not from anything typed.
    EXPECT_EQ(f.kit.value("state"), "Rajasthan");
    EXPECT_TRUE(h.drawn_text_contains("A godown is made for the branch"));
    EXPECT_EQ(count_drawn("Delete"), 0);
    h.type("Udaipur");
    fill(f, "code", "UDR");
    fill(f, "phone", "9414000000");
    h.ctrl('S');
    EXPECT_EQ(h.status(), "Udaipur saved - its godown Udaipur Godown is ready");
    EXPECT_EQ(h.top<DimForm>(), nullptr);
    const Dim* d = books().dim_by_name("Branch", "Udaipur");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->code, "UDR");
    EXPECT_EQ(d->state, "Rajasthan");
    EXPECT_EQ(d->phone, "9414000000");
    // A tender of 0 asks for the godown of the branch itself.
    EXPECT_NE(books().place_godown(d->id, 0), 0);
}

TEST_F(DimsFormTest, AlteringReportsOnlyTheNameAndCtrlASavesWhileAltSDoesNot) {
    const std::int64_t id = make_branch("Udaipur");
    DimForm& f = open_form("Branch", id);
    EXPECT_EQ(f.title(), "Branch - Udaipur");
    EXPECT_EQ(count_drawn("Delete"), 1);
    fill(f, "address", "Lake Road");
    h.press('S', false, true);  // Alt+S: not a save key
    EXPECT_EQ(h.top<DimForm>(), &f);
    // Checked in the books as well as on screen, so a save that left the form open would also be
    // noticed.
    EXPECT_EQ(books().dim_by_id(id)->address, "");
    h.ctrl('A');
    // No godown is named this time: the branch got its own when make_branch() saved it.
    EXPECT_EQ(h.status(), "Udaipur saved");
    EXPECT_EQ(books().dim_by_id(id)->address, "Lake Road");
    EXPECT_EQ(books().godowns.size(), 2u);  // the main godown and the branch's, no second one
}

TEST_F(DimsFormTest, RefusalsKeepTheFormAndSaveNothing) {
    struct Case {
        const char* name;
        const char* kind;
        std::vector<std::pair<std::string, std::string>> typed;  // field, text
        const char* error;
    };
    // The dates are read day first, so "31-2" fails as 31 February and "5-13-26" as month 13. An
    // amount may be a sum to work out, and "5/0" has no result.
    const Case cases[] = {
        {"blank name", "Branch", {{"name", "   "}}, "Name cannot be blank"},
        {"a name in use in another case", "Tender", {{"name", "JAIPUR"}}, "'JAIPUR' already exists (as a branch)"},
        {"a start date that does not read", "Tender", {{"name", "Canal"}, {"start", "31-2"}}, "Invalid date: 31-2"},
        {"an end date that does not read", "Tender", {{"name", "Canal"}, {"end", "5-13-26"}}, "Invalid date: 5-13-26"},
        {"a value that does not work out", "Tender", {{"name", "Canal"}, {"value", "5/0"}}, "Not an amount: 5/0"},
    };
    // Needed by the second case: names are compared without regard to case and across kinds, so a
    // tender "JAIPUR" clashes with this branch.
    make_branch("Jaipur");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, before the form opens, so that any record added by a refused
        // save shows up.
        const std::size_t dims = books().dims.size();
        DimForm& f = open_form(c.kind);
        for (const auto& [key, text] : c.typed) fill(f, key, text);
        h.ctrl('S');
        ASSERT_EQ(h.top<DimForm>(), &f);
        EXPECT_EQ(f.kit.error, c.error);
        EXPECT_EQ(books().dims.size(), dims);
        h.app().pop();
    }
}

TEST_F(DimsFormTest, TenderKeepsItsRunningBranchValueAndDates) {
    const std::int64_t jaipur = make_branch("Jaipur");
    struct Case {
        const char* name;
        const char* branch;
        std::int64_t stored;
    };
    const Case cases[] = {{"run by the head office", "Head Office", 0}, {"run by a branch", "Jaipur", jaipur}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases start with Jaipur chosen, so the first also proves that the choice can be
        // taken back to the head office, which is stored as 0.
        DimForm& f = open_form("Tender", 0, jaipur);
        EXPECT_EQ(f.kit.value("branch"), "Jaipur");
        // The case name keeps the two tenders apart; a repeated name would be refused.
        const std::string name = std::string("Canal ") + c.name;
        h.type(name);
        fill(f, "branch", c.branch);
        fill(f, "value", "2,50,000.5");
        fill(f, "start", "5-4-26");
        fill(f, "end", "");
        fill(f, "status", "Applied");
        h.ctrl('S');
        // The error text is read only when this check fails, and then the form is still open and f
        // still valid.
        ASSERT_EQ(h.top<DimForm>(), nullptr) << f.kit.error;
        const Dim* d = books().dim_by_name("Tender", name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->branch, c.stored);
        // Amounts are kept in paise: 2,50,000.5 rupees times 100 is 25000050.
        EXPECT_EQ(d->value, 25000050);
        EXPECT_EQ(d->deposit, 0);
        EXPECT_EQ(d->start, 20260405);
        EXPECT_EQ(d->end_d, 0);
        EXPECT_EQ(d->status, "Applied");
        // Opened again: the value as typed, an empty deposit box.
        DimForm& again = open_form("Tender", d->id);
        // Shown without the grouping commas and with two decimals, while a stored 0 for the
        // deposit or the end date comes back as an empty box.
        EXPECT_EQ(again.kit.value("value"), "250000.50");
        EXPECT_EQ(again.kit.value("deposit"), "");
        EXPECT_EQ(again.kit.value("start"), "5-Apr-26");
        EXPECT_EQ(again.kit.value("end"), "");
        h.app().pop();
    }
}

TEST_F(DimsFormTest, NewTenderReportsTheSiteGodownOfItsPlace) {
    const std::int64_t jaipur = make_branch("Jaipur");
    DimForm& f = open_form("Tender", 0, jaipur);
    h.type("Canal Works");
    (void)f;
    h.ctrl('S');
    EXPECT_EQ(h.status(), "Canal Works saved - its godown Canal Works Site is ready");
    const Dim* d = books().dim_by_name("Tender", "Canal Works");
    ASSERT_NE(d, nullptr);
    // Looked up by branch and tender together, so the site godown must be tied to this pair and
    // not only carry the right name.
    const Godown* g = books().godown_by_id(books().place_godown(jaipur, d->id));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "Canal Works Site");
}

TEST_F(DimsFormTest, DeleteAsksAndRefusesAPlaceInUse) {
    // A branch whose own godown was removed can go; one that still has its
    // godown, or has entries, is refused by the books.
    const std::int64_t idle = make_branch("Idle Branch");
    books().delete_master("godown", books().place_godown(idle, 0));
    const std::int64_t stocked = make_branch("Stocked Branch");
    const std::int64_t busy = make_branch("Busy Branch");
    // Removed so that the entry made next is the only thing left to hold this branch.
    books().delete_master("godown", books().place_godown(busy, 0));
    receipt(make_ledger("Counter Sales", "Sales Accounts"), 50000, busy);
    struct Case {
        const char* name;
        std::int64_t id;
        // An empty message means the wording is not compared; the loop then asks only for some
        // error text.
        const char* message;
        bool error;
    };
    const Case cases[] = {{"unused", idle, "Deleted", false},
                          {"with its godown", stocked, "Godowns belong to this branch; move them first", true},
                          {"with an entry", busy, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied now, because a successful delete takes the record away.
        const std::string name = books().dim_by_id(c.id)->name;
        DimForm& f = open_form("Branch", c.id);
        ASSERT_TRUE(click_text("Delete"));
        auto* box = h.top<ConfirmBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->question, "Delete " + name + "?");
        h.type("y");
        EXPECT_EQ(h.status_error(), c.error);
        if (*c.message) {
            EXPECT_EQ(h.status(), c.message);
        }
        if (!c.error) {
            EXPECT_EQ(h.top<DimForm>(), nullptr);
            EXPECT_EQ(books().dim_by_id(c.id), nullptr);
        } else {
            EXPECT_FALSE(h.status().empty());
            // After a refusal the question has closed and the very same form is on top again, with
            // the branch still in the books.
            EXPECT_EQ(h.top<DimForm>(), &f);
            EXPECT_NE(books().dim_by_id(c.id), nullptr);
        }
    }
}

}  // namespace
}  // namespace mdims_test
