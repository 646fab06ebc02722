// Makes one company ("Script Traders", books from 1-Apr-26) in the data folder
// given on the command line, for the key-script test of the real program.
#include <cstdio>
#include <exception>

#include "books/company_create.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        CompanyInfo info;
        info.name = "Script Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        std::printf("%s\n", new_company(argv[1], info, 0).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
