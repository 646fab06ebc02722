// Company print name and report heading, the invoice party box, state codes
// and print settings read with a default, drawn on a recording vector page.
#include <gtest/gtest.h>

#include "books/company_create.h"
#include "print/layouts/company_blocks.h"
#include "tests/print/recorder.h"
#include "tests/support/test_support.h"

using namespace prt;

using printtest::Recorder;

// Draws the company heading and the party box on a Recorder, then compares the recorded texts,
// their positions and the final y; state codes and print settings are checked by their return
// values alone. In both drawing functions y goes in as the top of the block and comes back moved
// down by the height used, so a line left out for empty data shows up as a smaller y.
TEST(CompanyBlocks, PrintNameAndReportHeading) {
    Books b;
    b.company.name = "Kesar Foods";
    b.company.mailing = " \t";
    EXPECT_EQ(company_print_name(b), "Kesar Foods");  // blank mailing name is not used
    b.company.mailing = "Kesar Foods Pvt Ltd";
    b.company.address = "12 Mall Road";
    b.company.state = "Delhi";
    b.company.gstin = "07AAAAA0000A1Z5";
    b.company.phone = "9876543210";
    Recorder p;
    double y = 46;
    report_company_heading(p, b, y);
    EXPECT_DOUBLE_EQ(y, 46 + 14 + 11 + 11);
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.texts[0].text, "Kesar Foods Pvt Ltd");
    EXPECT_TRUE(p.texts[0].bold);
    EXPECT_DOUBLE_EQ(p.texts[0].size, 13);
    // Centred between margins of 36: half of the width left over by the text is added to the left
    // margin.
    EXPECT_NEAR(p.texts[0].x, 36 + (p.width - 72 - p.text_width("Kesar Foods Pvt Ltd", true, 13)) / 2, 1e-9);
    EXPECT_EQ(p.texts[1].text, "12 Mall Road, Delhi");
    EXPECT_EQ(p.texts[2].text, "GSTIN: 07AAAAA0000A1Z5   Ph: 9876543210");

    Books bare;
    bare.company.name = "Bare";
    // Address and state are both empty here, so nothing is left to join into an address line.
    bare.company.state = "";
    bare.company.phone = "1";
    Recorder q;
    y = 0;
    report_company_heading(q, bare, y);
    // 14 for the name plus 11 for the contact line, which holds the phone alone, without the GSTIN
    // label or the gap after it.
    EXPECT_DOUBLE_EQ(y, 25);  // no address line
    ASSERT_EQ(q.texts.size(), 2u);
    EXPECT_EQ(q.texts[1].text, "Ph: 1");
}

TEST(CompanyBlocks, PartyBlock) {
    struct Case {
        const char* name;
        bool addr, gst;
        std::string address, gstin, state;
        std::vector<std::string> lines;  // texts after label and name
        // Label and name alone use 32.5, and each further row adds 9.6. A caption and its value
        // are two texts on one row, so the five texts of "all lines" make three rows and end at
        // 161.3.
        double end;                      // y after the block, from 100
    } cases[] = {
        {"nothing but the name", true, true, "", "", "", {}, 132.5},
        {"all lines", true, true, "Shop 4, Gandhi Nagar", "27AAAAA0000A1Z5", "maharashtra",
         {"Shop 4, Gandhi Nagar", "GSTIN/UIN", ": 27AAAAA0000A1Z5", "State Name", ": maharashtra, Code : 27"},
         132.5 + 3 * 9.6},
        {"gst switched off", true, false, "Shop 4", "27AAAAA0000A1Z5", "Maharashtra", {"Shop 4"}, 132.5 + 9.6},
        {"address switched off", false, true, "Shop 4", "", "Orissa", {"State Name", ": Orissa"}, 132.5 + 9.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder p;
        double y = 100;
        party_block(p, 30, 300, y, c.addr, c.gst, "Buyer (Bill to)", "Om Traders", c.address, c.gstin, c.state);
        EXPECT_NEAR(y, c.end, 1e-9);
        ASSERT_GE(p.texts.size(), 2u);
        EXPECT_EQ(p.texts[0].text, "Buyer (Bill to)");
        EXPECT_DOUBLE_EQ(p.texts[0].y, 109);
        EXPECT_EQ(p.texts[1].text, "Om Traders");
        EXPECT_TRUE(p.texts[1].bold);
        std::vector<std::string> rest;
        // The label and name were checked above, so the comparison starts at the third text.
        for (size_t i = 2; i < p.texts.size(); ++i) rest.push_back(p.texts[i].text);
        EXPECT_EQ(rest, c.lines);
        EXPECT_NE(p.content.find("0.40 w 30.00"), std::string::npos);  // the closing rule
    }
}

TEST(CompanyBlocks, StateCodes) {
    // Letter case is ignored but spaces are not: "DELHI" gives 07 while " Delhi" gives nothing. An
    // unknown state gives an empty code, which is why the party box prints "Orissa" without a
    // "Code" part.
    const std::pair<const char*, const char*> cases[] = {
        {"Delhi", "07"}, {"delhi", "07"}, {"DELHI", "07"}, {" Delhi", ""}, {"Orissa", ""},
        {"Dadra & Nagar Haveli and Daman & Diu", "26"}, {"Ladakh", "38"}, {"", ""},
    };
    for (const auto& [state, code] : cases) EXPECT_EQ(state_code_of(state), code) << state;
}

TEST(CompanyBlocks, PrintSettingOr) {
    testsupport::TempDir dir;
    CompanyInfo info;
    info.name = "Setting Co";
    const std::string path = new_company(dir.str("Data"), info, 0);
    Books b;
    b.open_company(path);
    // Nothing has been stored under "prt.title" yet, so the default comes back. The caller passes
    // the key without the "prt." prefix that set_meta needs.
    EXPECT_EQ(print_setting_or(b, "title", "Tax Invoice"), "Tax Invoice");
    // A stored but empty value counts as unset and also yields the default.
    b.set_meta("prt.title", "");
    EXPECT_EQ(print_setting_or(b, "title", "Tax Invoice"), "Tax Invoice");
    b.set_meta("prt.title", "Bill of Supply");
    EXPECT_EQ(print_setting_or(b, "title", "Tax Invoice"), "Bill of Supply");
}
