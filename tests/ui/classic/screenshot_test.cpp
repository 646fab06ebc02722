// The drawing of a two-column form with its list pane open, compared with a
// reference image, so that any change in how forms look is seen.
//
// On a mismatch the drawn image is written to the test's working folder (the
// build folder) as form_list_pane.actual.png. After an intended change of the
// drawing, run the test with KP_UPDATE_FIXTURES=1 to write a new reference
// into tests/fixtures/ui, look at it, and commit it.
#include <cstdlib>
#include <filesystem>

#include "app/painter.h"
#include "app/theme.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/classic/toolkit_fixture.h"

namespace toolkit_test {
namespace {

namespace fs = std::filesystem;

Opt group(const char* name, const char* parent, const char* alias = "", const char* balance = "") {
    Opt o;
    o.text = name;
    o.detail = parent;
    o.alias = alias;
    if (*balance) o.columns = {balance};
    return o;
}

std::vector<Opt> groups() {
    Opt assets;
    assets.text = "Assets";
    assets.heading = true;
    return {heads_entry({"Balance|110"}),
            assets,
            group("Sundry Debtors", "Current Assets", "Debtors", "4,52,300.00"),
            group("Cash-in-Hand", "Current Assets", "", "18,250.00"),
            group("Bank Accounts", "Current Assets", "", "2,10,000.00"),
            group("Sundry Creditors", "Current Liabilities", "Creditors", "(-)1,25,000.00"),
            group("Sales Accounts", "Income", "", ""),
            group("Indirect Expenses", "Expenses", "", ""),
            group("Suspense A/c", "Primary", "", "")};
}

std::unique_ptr<FormEditor> ledger_form() {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Ledger Creation";
    FormField under("under", "Under", classic::kList);
    under.list = groups;
    under.master = "group";
    under.list_title = "List of Groups";
    FormField state("state", "State", classic::kList, 1);
    state.list = [] { return opts({"Rajasthan", "Gujarat", "Delhi"}); };
    state.heading = "Tax registration";
    FormField gstin("gstin", "GSTIN", classic::kText, 1);
    gstin.width = 180;
    FormField bill("billwise", "Maintain bill-by-bill", classic::kYesNo);
    bill.width = 60;
    FormField opening("opening", "Opening balance", classic::kAmount);
    opening.width = 140;
    FormField pw("pin", "Portal password", classic::kText, 1);
    pw.masked = true;
    pw.width = 180;
    f->fields = {FormField("name", "Name"), under, bill, opening, state, gstin, pw};
    f->values = {{"name", "Shree Ganesh Traders"}, {"billwise", "Yes"}, {"state", "Rajasthan"},
                 {"gstin", "08ABCDE1234F1Z5"}, {"pin", "secret"}};
    f->notes = {"Ctrl+A saves the ledger; Alt+C on Under creates a group."};
    f->show_notes = true;
    f->right_label_width = 160;
    return f;
}

class ScreenshotTest : public ToolkitTest {};

TEST_F(ScreenshotTest, TwoColumnFormWithListPane) {
    auto owned = ledger_form();
    FormEditor& form = *owned;
    h.app().push(std::move(owned));
    h.repaint();
    // A refused opening balance leaves its message; then back up to "Under"
    // and type so that the list pane opens filtered.
    h.script("{ENTER}{ENTER}{ENTER}12x{ENTER}");
    ASSERT_EQ(form.error, "Not a number: 12x");
    h.script("{UP}{UP}s");
    ASSERT_EQ(form.cur_key, "under");
    ASSERT_TRUE(form.showing_list());

    // Draw it alone into a canvas of its own, with the window geometry fixed
    // here, so that the picture does not depend on the window frame.
    const int W = 1440, H = 600;
    h.app().view_width = W;
    h.app().view_height = H;
    form.rebuild();
    plat::Canvas canvas(W, H);
    {
        Painter p(canvas, 1.0);
        form.paint(p, plat::Rect{0, 0, W, H});
    }
    EXPECT_TRUE(matches_golden(canvas, "form_list_pane"));
}

}  // namespace
}  // namespace toolkit_test
