// Makes the company the first-keys script plays on: "Quick Keys Traders" in
// the data folder given, books from the financial year of today, with a
// supplier paid in cash. Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Quick Keys Traders";
    info.state = "Rajasthan";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo&) {
        testsupport::script_ledger(b, "Kiran Textiles", "Sundry Creditors");
    });
}
