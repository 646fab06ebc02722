// The Data menu's Tally export on the whole App: the two files named after
// the company, the message, overwriting, and what a failed write leaves; the
// files checked by xmllint and python3's XML parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"
#include "tests/books/books_test_util.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class TallyExportApp : public ::testing::Test {
public:
    testsupport::AppHarness h;
    void SetUp() override {
        const fs::path dir = h.home() / "Data" / "10001";
        fs::create_directories(dir);
        const std::string path = (dir / "books.db").string();
        bt::make_company(path);
        {
            Books b;
            b.db.open(path);
            b.set_meta("name", "Ravi & Sons 2026/27");
        }
        h.app().load_company(path);
        ASSERT_TRUE(h.app().company_open);
    }
    // Runs the Data menu's export row, as the menu offers it.
    void run_export_row() {
        for (auto& [label, action] : data_menu_rows(h.app()))
            if (label == "Export to Tally (XML for Tally's Import Data)") {
                data_menu(h.app());  // the row pops the menu first
                action();
                return;
            }
        FAIL() << "no export row";
    }
    std::string stem() { return "Ravi___Sons_2026_27"; }
};

TEST_F(TallyExportApp, WritesBothFilesAndSaysWhere) {
    run_export_row();
    const std::string exports = h.app().exports_dir;
    EXPECT_EQ(h.status(), "Saved " + stem() + "-Masters.xml and -Vouchers.xml in " + exports +
                              ". In Tally: Import > Masters, then Import > Transactions.");
    EXPECT_FALSE(h.status_error());
    const std::string masters = testsupport::read_file(fs::path(exports) / (stem() + "-Masters.xml"));
    const std::string vouchers = testsupport::read_file(fs::path(exports) / (stem() + "-Vouchers.xml"));
    EXPECT_NE(masters.find("<SVCURRENTCOMPANY>Ravi &amp; Sons 2026/27</SVCURRENTCOMPANY>"), std::string::npos);
    EXPECT_NE(vouchers.find("<REPORTNAME>Vouchers</REPORTNAME>"), std::string::npos);
    // A second export replaces both files.
    testsupport::write_file(fs::path(exports) / (stem() + "-Vouchers.xml"), "old");
    run_export_row();
    EXPECT_EQ(testsupport::read_file(fs::path(exports) / (stem() + "-Vouchers.xml")), vouchers);
}

TEST_F(TallyExportApp, AFailedVouchersFileKeepsTheMastersFileAndSaysWhy) {
    const fs::path exports = h.app().exports_dir;
    fs::create_directories(exports / (stem() + "-Vouchers.xml"));  // a folder where the file should go
    run_export_row();
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.status(), "Cannot write " + (exports / (stem() + "-Vouchers.xml")).string());
    EXPECT_TRUE(fs::is_regular_file(exports / (stem() + "-Masters.xml")));
}

// xmllint and python3 read both files once the raw "&#4;" references, which
// XML 1.0 forbids but Tally needs, are taken out.
class TallyExportOutside : public TallyExportApp {};

TEST_F(TallyExportOutside, XmllintAndPythonParseBothFiles) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
    run_export_row();
    const fs::path exports = h.app().exports_dir;
    for (const char* which : {"-Masters.xml", "-Vouchers.xml"}) {
        SCOPED_TRACE(which);
        std::string text = testsupport::read_file(exports / (stem() + which));
        for (std::size_t at; (at = text.find("&#4;")) != std::string::npos;) text.erase(at, 4);
        const fs::path clean = exports / (std::string("clean") + which);
        testsupport::write_file(clean, text);
        int rc = std::system(("xmllint --noout '" + clean.string() + "' 2>&1").c_str());
        if (rc != 0 && !WIFEXITED(rc)) rc = std::system(("xmllint --noout '" + clean.string() + "'").c_str());
        EXPECT_EQ(rc, 0);
        const std::string py = "/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1])"
                               ".getroot(); sys.exit(0 if r.tag=='ENVELOPE' else 3)\" '" +
                               clean.string() + "'";
        EXPECT_EQ(std::system(py.c_str()), 0);
    }
}

}  // namespace
