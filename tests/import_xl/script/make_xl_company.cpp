// Makes the company the Excel import key-script test works in: "Xl Road
// Traders" in the data folder given, its books beginning with the financial
// year of today, with the party "Asha Traders" that the workbook alters.
// Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Xl Road Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        testsupport::script_ledger(b, "Asha Traders", "Sundry Debtors");
    });
}
