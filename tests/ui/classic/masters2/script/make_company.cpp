// Makes the company the stock item key-script test plays on: "Script Item
// Traders" in the data folder given (books from 1-Apr-26, no users, godowns
// on, a second godown "Back Store").
// Prints the path of its books.db.
#include <cstdio>
#include <exception>

#include "books/company_create.h"
#include "foundation/db.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        CompanyInfo info;
        info.name = "Script Item Traders";
        info.state = "Karnataka";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        const std::string path = new_company(argv[1], info, 0);
        // Godowns are an F11 feature; the items are split over two.
        db::Database d;
        d.open(path);
        exec_sql(d.handle(), "UPDATE meta SET v='1' WHERE k='f_godowns'");
        exec_sql(d.handle(), "INSERT INTO godowns(name,parent,address,branch,tender) VALUES('Back Store',0,'',0,0)");
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
