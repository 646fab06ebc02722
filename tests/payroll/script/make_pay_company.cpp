// Makes the company the payroll key-script test works in: "Pay Road Traders"
// in the data folder given, its books beginning with the financial year of
// today, with a bank account beside Cash. Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Pay Road Traders";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        testsupport::script_ledger(b, "HDFC Bank", "Bank Accounts");
    });
}
