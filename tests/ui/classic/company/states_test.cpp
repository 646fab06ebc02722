// The State list, the GST state codes and the GSTIN check: one name per code,
// the same names in every table, and the check digit of the Luhn mod 36 rule.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "books/states.h"
#include "ui/classic/company_gst.h"

namespace {

TEST(States, EveryListedStateHasExactlyOneCodeAndEveryCodeAListedName) {
    const auto& names = state_names();
    ASSERT_EQ(names.size(), 36u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    std::set<std::string> by_code;
    for (const GstState& s : gst_states()) {
        EXPECT_TRUE(by_code.insert(s.name).second) << s.name;
        EXPECT_EQ(gst_state_code(s.name), s.code);
    }
    EXPECT_EQ(by_code, std::set<std::string>(names.begin(), names.end()));
    // The shorter table of the GST details form uses the same names and codes.
    for (const GstState& s : gst_details_state_codes()) EXPECT_EQ(gst_state_code(s.name), s.code) << s.name;
    EXPECT_EQ(gst_details_state_codes().size(), 23u);
    EXPECT_EQ(classic::state_list().size(), 36u);
}

TEST(States, LookUps) {
    struct Case {
        const char* what;
        std::string got, want;
    };
    const Case cases[] = {
        {"code of a padded upper-case name", gst_state_code("  DELHI\t"), "07"},
        {"no aliases", gst_state_code("New Delhi"), ""},
        {"old name", gst_state_code("Orissa"), ""},
        {"GSTIN 27", gstin_state_name("27AAPFU0939F1ZV"), "Maharashtra"},
        {"GSTIN 25 is the merged territory", gstin_state_name("25"), "Dadra & Nagar Haveli and Daman & Diu"},
        {"GSTIN 26", gstin_state_name("26X"), "Dadra & Nagar Haveli and Daman & Diu"},
        {"GSTIN 38", gstin_state_name("38"), "Ladakh"},
        {"GSTIN 28 has no row", gstin_state_name("28"), ""},
        {"one character", gstin_state_name("2"), ""},
        {"details table knows 27", gst_details_state("27ABC"), "Maharashtra"},
        {"details table lacks 35", gst_details_state("35ABC"), ""},
        {"details table lacks 11", gst_details_state("11"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(States, GstinCheck) {
    struct Case {
        const char* gstin;
        bool ok;
    };
    const Case cases[] = {
        {"", true},
        {"27AAPFU0939F1ZV", true},
        {"27aapfu0939f1zv", true},        // lower case passes
        {"27AAPFU0939F1ZO", false},       // wrong check character
        {"28AAPFU0939F1ZV", false},       // one of the first 14 changed
        {"27AAPFU0939F1YV", false},
        {"27AAPFU0939F1Z", false},        // 14 characters
        {"27AAPFU0939F1ZVX", false},      // 16 characters
        {"27-APFU0939F1ZV", false},       // a character outside 0-9 and A-Z
        {"29AAGCB7383J1Z4", true},
        {"07AAACI1681G1ZR", true},
        {"07AAACI1681G1ZP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gstin);
        if (c.ok) {
            EXPECT_NO_THROW(check_gstin(c.gstin));
        } else {
            try {
                check_gstin(c.gstin);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "GSTIN is invalid (check digit mismatch)");
            }
        }
    }
}

}  // namespace
