// Makes the company the master-forms key-script test plays on: "Script
// Master Traders" in the data folder given (books from 1-Apr-26, no users, godowns on).
// Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Script Master Traders";
    info.state = "Karnataka";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    return testsupport::script_company_main(
        argc, argv, info,
        [](Books& b, const CompanyInfo&) {
            // Godowns are an F11 feature; the script creates one.
            exec_sql(b.db, "UPDATE meta SET v='1' WHERE k='f_godowns'");
        },
        false);
}
