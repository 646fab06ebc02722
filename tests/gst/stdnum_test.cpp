// State codes of random GSTINs against python-stdnum (Debian's
// python3-stdnum): the state stdnum names for each GSTIN, read loosely, must
// be the state of the GSTIN's code, save stdnum's own misspellings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "books/gst_rates.h"
#include "books/states.h"
#include "gst/states.h"
#include "tests/support/test_support.h"

namespace {

std::string python_with_stdnum() {
    for (const char* py : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(py) + " -c 'import stdnum.in_.gstin' >/dev/null 2>&1").c_str()) == 0) return py;
    return {};
}

TEST(StdnumStates, StateOfRandomGstinsAgrees) {
    const std::string py = python_with_stdnum();
    if (py.empty()) GTEST_SKIP() << "python3-stdnum is not installed";
    testsupport::TempDir tmp;
    const std::string out = (tmp.path() / "gstins.txt").string();
    ASSERT_EQ(std::system((py + " '" KP_GST_STDNUM_SCRIPT "' 3000 29 '" + out + "'").c_str()), 0);
    // Codes whose stdnum name is not the state of our row, with the code we
    // read from that name: misspellings (22 Chattisgarh, 26 Dadar, 35
    // Anadaman), "Andhra Pradesh (New)" of 37, and the old Andhra Pradesh code
    // 28 that has no row of ours (its name is today's 37).
    const std::map<std::string, std::string> theirs_differ = {
        {"22", ""}, {"26", ""}, {"28", "37"}, {"35", ""}, {"37", ""}};
    std::ifstream in(out);
    std::string line;
    int rows = 0, old_names = 0;
    std::set<std::string> codes;
    while (std::getline(in, line)) {
        ++rows;
        const std::string g = line.substr(0, 15), name = line.substr(16), code = g.substr(0, 2);
        SCOPED_TRACE(line);
        codes.insert(code);
        if (auto d = theirs_differ.find(code); d != theirs_differ.end()) {
            EXPECT_EQ(gst::state_code(name), d->second);
            continue;
        }
        EXPECT_TRUE(gstin_check_ok(g));
        EXPECT_EQ(gst::normalize_state(name), gstin_state_name(g));
        // Code 25 (Daman and Diu) is now part of the territory of code 26.
        EXPECT_EQ(gst::state_code(name), code == "25" ? "26" : code);
        if (gst_state_code(name).empty()) ++old_names;
    }
    EXPECT_EQ(rows, 3000);
    EXPECT_EQ(codes.size(), 37u);
    EXPECT_GT(old_names, 0);  // Orissa, Jammu and Kashmir, Daman and Diu came through the loose reading
}

}  // namespace
