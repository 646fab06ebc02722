// The GSTIN check (check_gstin, and the company forms' check_company_gstin)
// and the GST state codes against python-stdnum (Debian's python3-stdnum):
// 20,000 well-formed GSTINs, half of them valid by construction, and
// stdnum's table of state codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "books/states.h"
#include "tests/support/test_support.h"

namespace {

// The python interpreter that has stdnum; empty when none has.
std::string python_with_stdnum() {
    for (const char* py : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(py) + " -c 'import stdnum.in_.gstin' >/dev/null 2>&1").c_str()) == 0) return py;
    return {};
}

std::string script() { return KP_STDNUM_SCRIPT; }

bool ours_valid(const std::string& g) {
    try {
        check_gstin(g);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The company forms' check of the GSTIN with the State of its own code.
bool company_takes(const std::string& g) {
    try {
        check_company_gstin(g, gstin_state_name(g));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// A name as a loose key: lower case, " and " as "&", letters, digits and "&" only.
std::string key(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 5, " and ") == 0) {
            out += '&';
            i += 4;
            continue;
        }
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '&') out += c;
    }
    return out;
}

TEST(StdnumCrossCheck, GstinCheckAgreesOnTwentyThousandNumbers) {
    const std::string py = python_with_stdnum();
    if (py.empty()) GTEST_SKIP() << "python3-stdnum is not installed";
    testsupport::TempDir tmp;
    const std::string out = (tmp.path() / "gstins.txt").string();
    ASSERT_EQ(std::system((py + " '" + script() + "' gstins 20000 13 '" + out + "'").c_str()), 0);
    std::ifstream in(out);
    std::string g;
    int theirs = 0, rows = 0, valid = 0;
    while (in >> g >> theirs) {
        ++rows;
        valid += theirs;
        EXPECT_EQ(ours_valid(g), theirs == 1) << g;
        EXPECT_EQ(company_takes(g), theirs == 1) << g;
    }
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(valid, 10000);  // stdnum also finds exactly the constructed half valid
}

TEST(StdnumCrossCheck, StateCodesAgreeWhereBothHaveTheCode) {
    const std::string py = python_with_stdnum();
    if (py.empty()) GTEST_SKIP() << "python3-stdnum is not installed";
    testsupport::TempDir tmp;
    const std::string out = (tmp.path() / "states.txt").string();
    ASSERT_EQ(std::system((py + " '" + script() + "' states '" + out + "'").c_str()), 0);
    // Codes whose stdnum name is an older or other spelling of ours.
    const std::map<std::string, std::string> renamed = {
        {"21", "Orissa"},                                 // now Odisha
        {"22", "Chattisgarh"},                            // spelt Chhattisgarh
        {"25", "Daman and Diu"},                          // merged into code 26's territory
        {"26", "Dadar and Nagar Haveli"},                 // merged territory
        {"35", "Anadaman and Nicobar Islands"},           // misspelt in stdnum
        {"37", "Andhra Pradesh (New)"},                   // Andhra Pradesh since 2014
    };
    std::ifstream in(out);
    std::string line;
    std::map<std::string, std::string> theirs;
    while (std::getline(in, line)) theirs[line.substr(0, 2)] = line.substr(3);
    ASSERT_EQ(theirs.size(), 37u);
    for (const auto& [code, name] : theirs) {
        SCOPED_TRACE(code + " " + name);
        const std::string ours = gstin_state_name(code);
        if (code == "28") {  // the old Andhra Pradesh code: no row of ours
            EXPECT_EQ(ours, "");
            continue;
        }
        ASSERT_FALSE(ours.empty());
        auto r = renamed.find(code);
        if (r != renamed.end())
            EXPECT_EQ(name, r->second);
        else
            EXPECT_EQ(key(ours), key(name));
    }
    // Ladakh (38) is ours alone; stdnum 1.18 predates it.
    EXPECT_EQ(theirs.count("38"), 0u);
    EXPECT_EQ(gstin_state_name("38"), "Ladakh");
}

}  // namespace
