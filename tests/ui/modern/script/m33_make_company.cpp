// Makes the company the Modern document forms' key-script test works in:
// "Road Forms Traders" in the data folder given, its books beginning with the
// financial year of today. A phone kept by serial number is in stock under
// three numbers, "HDFC Bank" takes UPI payments, and "Shop Repairs" is an
// expense head. Prints the path of its books.db.
#include "quick/install.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/records.h"
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    quick::install();
    CompanyInfo info;
    info.name = "Road Forms Traders";
    info.state = "Karnataka";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        quick::Item phone;
        phone.name = "Smart Phone";
        phone.gst_rate = 18;
        phone.sale_price = 10000;
        phone.purchase_price = 8000;
        phone.batches = true;
        phone.serials = true;
        phone.openings = {{"SN-A1", 1, 8000, 0}, {"SN-B7", 1, 8000, 0}, {"SN-C3", 1, 8000, 0}};
        phone.opening_qty = 3;
        quick::save_item(b, phone);

        quick::Bank hdfc;
        hdfc.name = "HDFC Bank";
        hdfc.upi = true;
        hdfc.upi_id = "roadforms@hdfc";
        quick::save_bank(b, hdfc);

        testsupport::script_ledger(b, "Shop Repairs", "Indirect Expenses");
    });
}
