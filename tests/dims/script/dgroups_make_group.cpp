// Makes the business-group folder the key-script test plays on, in the data
// folder given: Asha Traders, Bharat Stores and Chetan Agencies in one group
// (each writes its name in other letters; Chetan asks for logins) and Dhruv
// Mart, whose file cannot be read. Prints the books.db path of the first three.
#include <cstdio>
#include <ctime>
#include <exception>

#include "tests/dims/group_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    try {
        // The books begin with the financial year that holds today.
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const dgfix::GroupFolder g =
            dgfix::make_group_folder(argv[1], tm.tm_year + 1900 - (tm.tm_mon < 3 ? 1 : 0));
        std::printf("%s\n%s\n%s\n", g.asha.c_str(), g.bharat.c_str(), g.chetan.c_str());
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
