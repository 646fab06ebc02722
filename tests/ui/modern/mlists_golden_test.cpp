// The Sale Invoices and Service Jobs lists at 1280 x 800 in the Modern frame,
// compared with stored pictures (tests/fixtures/ui/modern_sale_invoices.png
// and modern_service_jobs.png; KP_UPDATE_FIXTURES=1 writes them again after
// an intended change of the drawing).
#include "quick/service.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mlists_fixture.h"
#include "ui/modern/service_list.h"

namespace mlists_test {
namespace {

class MListsGolden : public MListsApp {};

TEST_F(MListsGolden, SaleInvoicesAt1280By800) {
    fill_june();
    doc(quick::kSale, party("Kavya Stores", ""), 20260612, 4, 250, 40000);  // partly paid
    doc(quick::kSale, party("Zeta Mart", ""), 20260613, 2, 450);          // unpaid
    show("sale");
    h.move(h.app().sidebar_w + 400, 300);  // the pointer over the first row
    h.repaint();
    ASSERT_TRUE(h.drawn_text_contains("Ravi Traders"));
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_sale_invoices"));
}

TEST_F(MListsGolden, ServiceJobsAt1280By800) {
    const char* const statuses[] = {"Open", "In Progress", "Waiting for Parts", "Done", "Delivered", "Cancelled"};
    const char* const customers[] = {"Asha Rao", "Bala Iyer", "Chitra Das", "Dev Nair", "Esha Khan", "Farid Ali"};
    for (int i = 0; i < 6; ++i) {
        quick::Job j;
        j.customer = customers[i];
        j.phone = "90000 0000" + std::to_string(i + 1);
        j.product = i % 2 ? "Ceiling Fan" : "Mixer Grinder";
        j.serial = i % 2 ? "" : "SN-" + std::to_string(100 + i);
        j.problem = "Noise when running";
        j.assigned = "Kiran";
        j.status = statuses[i];
        j.charges = (i + 1) * 25000;
        j.date = 20260601 + i;
        quick::save_service_job(books(), j, "test");
    }
    show("service");
    mui::ServiceList* list = h.top<mui::ServiceList>();
    ASSERT_NE(list, nullptr);
    list->kit.focus_key("status");
    h.type("All");
    h.press(plat::VK_RETURN);
    list->kit.focus(-1);  // no caret in the picture
    h.move(h.app().sidebar_w + 400, 300);
    h.repaint();
    ASSERT_TRUE(h.drawn_text_contains("Farid Ali"));
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_service_jobs"));
}

}  // namespace
}  // namespace mlists_test
