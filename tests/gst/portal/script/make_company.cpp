// Makes the company the GSTIN look-up key-script test plays on: "Script GST
// Traders" of Maharashtra in the data folder given (books from 1-Apr-26, no
// users). Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Script GST Traders";
    info.state = "Maharashtra";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    return testsupport::script_company_main(argc, argv, info, [](Books&, const CompanyInfo&) {}, false);
}
