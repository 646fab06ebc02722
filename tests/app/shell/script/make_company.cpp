// Makes the company the shell's key-script test plays on: "Script Shell
// Traders" in the data folder given; prints the path of its books.db.
#include <cstdio>
#include <exception>

#include "books/company_create.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        CompanyInfo info;
        info.name = "Script Shell Traders";
        std::printf("%s\n", new_company(argv[1], info, 0).c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
