// Makes the company the GST returns' road test plays on: "Gulab GST Traders"
// with its month of sales (gulab_company.h) and, on the tenth day, the
// purchase from "Alpha Traders" (alpha_purchase.h: invoice INV-7 of 10,000.00
// with 900.00 CGST and 900.00 SGST) that the test's GSTR-2B statement holds.
// Prints the path of its books.db.
#include "tests/gst/script/alpha_purchase.h"
#include "tests/gst/script/gulab_company.h"

int main(int argc, char** argv) {
    return testsupport::script_company_main(argc, argv, gulab::info(), [](Books& b, const CompanyInfo& c) {
        gulab::fill(b, c);
        alpha::save_purchase(b, c.fy_from + 9);
    });
}
