// The branch list at 1280 x 800 in the Modern frame, compared with a stored
// picture (tests/fixtures/ui/modern_branches.png; KP_UPDATE_FIXTURES=1
// writes it again after an intended change of the drawing).
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/dims_fixture.h"

namespace mdims_test {
namespace {

class DimsGolden : public DimsApp {};

TEST_F(DimsGolden, BranchesListAt1280By800) {
    const std::int64_t jaipur = make_branch("Jaipur");
    const std::int64_t ajmer = make_branch("Ajmer");
    make_branch("Kota");
    make_tender("Canal Works", jaipur);
    receipt(make_ledger("Counter Sales", "Sales Accounts"), 12345600, jaipur);
    receipt(make_ledger("Shop Rent", "Indirect Expenses"), -4500000, ajmer);
    reports::forget_figures();
    show_list();
    h.advance(10000);  // the opening messages have gone
    h.move(h.app().sidebar_w + 400, 340);  // the pointer over the second row
    h.repaint();
    ASSERT_TRUE(h.drawn_text_contains("Jaipur"));
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_branches"));
}

}  // namespace
}  // namespace mdims_test
