// The outputs the program's screens call: a titled PDF in the export folder
// (named by the title and the time, what it could not keep told to the
// user, a write failure passed on), and printing with no printer to be had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/app.h"
#include "print/page/output.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"

using namespace prt;

namespace {

testsupport::HarnessOptions classic() {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\n";
    return o;
}

Document one_page(std::string picture = {}) {
    return [picture](Page& p) {
        p.begin_page();
        p.text(36, 60, "Day Book", true, 12);
        p.image(36, 80, 60, 60, picture);
        p.end_page();
    };
}

}  // namespace

TEST(TitledPdf, SavedInTheExportFolderUnderTitleAndTime) {
    testsupport::AppHarness h(classic());
    const std::string path = save_titled_pdf(h.app(), "Day Book 1/4 \xE2\x82\xB9", one_page());
    const std::filesystem::path p(path);
    EXPECT_EQ(p.parent_path(), std::filesystem::path(h.app().exports_dir));
    // Every byte of the title but letters, digits and "-" is "_": the blank, then
    // the three bytes of the rupee sign.
    EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex("Day_Book_1_4____-\\d{8}-\\d{6}\\.pdf")))
        << p.filename();
    const std::string bytes = testsupport::read_file(p);
    EXPECT_EQ(bytes.compare(0, 15, "%PDF-1.4\n%\342\343\317\323\n"), 0);
    EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_FALSE(h.status_error());
}

TEST(TitledPdf, WhatThePdfCouldNotKeepIsTold) {
    testsupport::AppHarness h(classic());
    const std::string path = save_titled_pdf(h.app(), "Invoice", one_page("BM not a picture"));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.status(), "A picture was not drawn: The picture is not a PNG or JPEG file");
}

TEST(TitledPdf, AWriteFailureReachesTheCaller) {
    testsupport::AppHarness h(classic());
    std::filesystem::remove_all(h.app().exports_dir);
    { std::ofstream(h.app().exports_dir) << "a file where the folder should be"; }
    try {
        save_titled_pdf(h.app(), "Invoice", one_page());
        ADD_FAILURE() << "saved into a file";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Cannot write " + h.app().exports_dir)) << e.what();
    }
}

TEST(PrinterChoice, NoPrintingSystemMeansAClearMessage) {
    // Nothing listens on port 9 of this machine's loopback.
    setenv("CUPS_SERVER", "127.0.0.1:9", 1);
    testsupport::AppHarness h(classic());
    const size_t depth = h.depth();
    print_to_printer(h.app(), "Day Book", one_page(), false);
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.status(), "Printing failed: the print server 127.0.0.1:9 cannot be reached");
    // No dead end: the preview or a PDF instead.
    ASSERT_EQ(h.depth(), depth + 1);
    EXPECT_EQ(h.top_title(), "Cannot print (the print server 127.0.0.1:9 cannot be reached) - instead");
    h.press(plat::VK_DOWN);
    h.press(plat::VK_RETURN);  // Save as PDF in the Exports folder
    EXPECT_EQ(h.depth(), depth);
    EXPECT_FALSE(h.status_error()) << h.status();
    const std::string said = "PDF saved in the Exports folder: ";
    ASSERT_EQ(h.status().rfind(said, 0), 0u) << h.status();
    const std::filesystem::path pdf = h.status().substr(said.size());
    EXPECT_EQ(pdf.parent_path(), std::filesystem::path(h.app().exports_dir));
    EXPECT_TRUE(std::filesystem::exists(pdf));

    print_to_printer(h.app(), "Day Book", one_page(), false);
    h.press(plat::VK_RETURN);  // Preview on screen
    EXPECT_EQ(h.depth(), depth + 1);
    EXPECT_NE(h.top_title().find("Day Book"), std::string::npos) << h.top_title();
}
