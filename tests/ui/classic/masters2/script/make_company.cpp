// Makes the company the stock item key-script test plays on: "Script Item
// Traders" in the data folder given (books from 1-Apr-26, no users, godowns
// on, a second godown "Back Store").
// Prints the path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Script Item Traders";
    info.state = "Karnataka";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    return testsupport::script_company_main(
        argc, argv, info,
        [](Books& b, const CompanyInfo&) {
            // Godowns are an F11 feature; the items are split over two.
            exec_sql(b.db, "UPDATE meta SET v='1' WHERE k='f_godowns'");
            exec_sql(b.db,
                     "INSERT INTO godowns(name,parent,address,branch,tender) VALUES('Back Store',0,'',0,0)");
        },
        false);
}
