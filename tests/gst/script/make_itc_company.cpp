// Makes the company the ITC key-script test plays on: "Itc Traders"
// (08AAACR5055K1Z7, whose GSTR-2B the test imports) in the data folder
// given, its books beginning with the financial year of today,
// and one purchase from the registered supplier "Alpha Traders" on the tenth
// day (alpha_purchase.h: invoice INV-7 of 10,000.00 with 900.00 CGST and
// 900.00 SGST). Prints the path of its books.db.
#include "tests/gst/script/alpha_purchase.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Itc Traders";
    info.state = "Rajasthan";
    info.gstin = "08AAACR5055K1Z7";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        alpha::save_purchase(b, c.fy_from + 9);
    });
}
