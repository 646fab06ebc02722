// The GSTR-1 files checked by outside programs: the JSON by python3's strict
// json and python3-jsonschema against a schema of the portal's upload format
// written by hand (tests/gst/data); the workbook by openpyxl (sheets, heads,
// pane, figures equal to the JSON's), unzip -t, xmllint on every part and
// LibreOffice's CSV of every sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "tests/gst/gstr1_fixture.h"
#include "tests/print/outside.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path gst_tests_here() {
    return testsupport::source_dir() / "tests" / "gst";
}
std::string files_check() {
    return "/usr/bin/python3 '" + (gst_tests_here() / "gstr1_files_check.py").string() + "' ";
}

bool python_module(const char* module) {
    return testsupport::run_command_once("/usr/bin/python3 -c 'import " + std::string(module) + "'").status ==
           0;
}

class Gstr1FilesOutside : public gt::Gstr1Company {
public:
    testsupport::TempDir out;

    std::string save_file(const std::string& name, const std::string& bytes) {
        testsupport::write_file(out.path() / name, bytes);
        return out.str(name);
    }
    // The month's files, and a small period whose texts hold what needs escaping.
    void write_files() {
        book_month();
        const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
        save_file("month.json", gst::write_gstr1_json(b, d));
        save_file("month.xlsx", gst::write_gstr1_workbook(b, d));
        gst::Gstr1Data odd;
        odd.from = 20260401;
        odd.to = 20260430;
        gst::GstDoc doc;
        doc.gstin = gt::kDelhiGstin;
        doc.party = "Tab\tand \"quotes\" \x01\xFF";
        doc.number = "Q\"1\\\t\x02\xC3";
        doc.pos = "07-Delhi";
        doc.date = 20260405;
        doc.inter = 1;
        doc.value = 118.005;
        doc.lines = {{18, 100.005, 18.005, 0, 0, 0}};
        odd.b2b.push_back(doc);
        save_file("odd.json", gst::write_gstr1_json(b, odd));
        save_file("odd.xlsx", gst::write_gstr1_workbook(b, odd));
        gst::Gstr1Data empty;
        empty.from = 20250301;
        empty.to = 20250331;
        save_file("empty.json", gst::write_gstr1_json(b, empty));
        save_file("empty.xlsx", gst::write_gstr1_workbook(b, empty));
    }
};

TEST_F(Gstr1FilesOutside, JsonIsStrictAndValidUnderThePortalsSchema) {
    if (!python_module("jsonschema")) GTEST_SKIP() << "python3-jsonschema is not installed";
    write_files();
    const std::string schema = (gst_tests_here() / "data" / "gstr1_upload_v3.schema.json").string();
    for (const char* name : {"month.json", "odd.json", "empty.json"}) {
        SCOPED_TRACE(name);
        const auto r =
            testsupport::run_command(files_check() + "json '" + out.str(name) + "' '" + schema + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "ok\n");
    }
    // The check bites: a place of supply written whole, a rate off the
    // list and an amount of three decimals are each refused.
    const std::string month = testsupport::read_file(out.path() / "month.json");
    struct Case {
        const char* name;
        std::string from, to;
    } cases[] = {
        {"place of supply", "\"pos\":\"08\"", "\"pos\":\"08-Rajasthan\""},
        {"rate", "\"rt\":18", "\"rt\":17"},
        {"three decimals", "\"txval\":", "\"txval\":0.001,\"x\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = month;
        const std::size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, c.from.size(), c.to);
        const auto r = testsupport::run_command(files_check() + "json '" + save_file("bad.json", bad) +
                                                "' '" + schema + "'");
        EXPECT_EQ(r.status, 1) << r.output;
    }
}

TEST_F(Gstr1FilesOutside, WorkbookReadByOpenpyxlUnzipAndXmllint) {
    write_files();
    const bool openpyxl = python_module("openpyxl");
    if (!openpyxl)
        std::printf("python3-openpyxl is not installed: the workbook's figures are not read back\n");
    for (const char* base : {"month", "odd", "empty"}) {
        SCOPED_TRACE(base);
        const std::string book = out.str(std::string(base) + ".xlsx");
        const std::string json = out.str(std::string(base) + ".json");
        if (openpyxl) {
            const auto r = testsupport::run_command(files_check() + "xlsx '" + book + "' '" + json + "'");
            EXPECT_EQ(r.status, 0) << r.output;
        }
        if (testsupport::have_program("unzip")) {
            const auto t = testsupport::run_command("unzip -t '" + book + "'");
            EXPECT_EQ(t.status, 0) << t.output;
            if (testsupport::have_program("xmllint")) {
                const auto parts = testsupport::run_command("unzip -Z1 '" + book + "'");
                ASSERT_EQ(parts.status, 0) << parts.output;
                std::istringstream in(parts.output);
                std::string part;
                int checked = 0;
                while (std::getline(in, part)) {
                    SCOPED_TRACE(part);
                    // unzip reads "[" in a name as a wildcard: "[Content_Types].xml" is asked for escaped.
                    std::string pattern;
                    for (char ch : part) {
                        if (ch == '[' || ch == ']') pattern += '\\';
                        pattern += ch;
                    }
                    const auto x = testsupport::run_command("unzip -p '" + book + "' '" + pattern +
                                                            "' | xmllint --noout -");
                    EXPECT_EQ(x.status, 0) << x.output;
                    ++checked;
                }
                EXPECT_EQ(checked, 4 + 22 + 1);  // content types, rels, workbook and its rels, styles, sheets
            }
        }
    }
}

TEST_F(Gstr1FilesOutside, LibreOfficeReadsEverySheetAsTheJsonSays) {
    if (!testsupport::have_program("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    write_files();
    const fs::path dir = out.path();
    // Every sheet to a CSV file of its own, the cells' values rather than as shown.
    const auto r = printtest::soffice(
        dir, "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' " +
                 (dir / "month.xlsx").string() + " --outdir " + (dir / "lo").string());
    ASSERT_TRUE(fs::exists(dir / "lo" / "month-b2b,sez,de.csv")) << r.output;
    std::size_t csvs = 0;
    for (const auto& f : fs::directory_iterator(dir / "lo")) csvs += f.path().extension() == ".csv";
    EXPECT_EQ(csvs, 22u);
    const auto c = testsupport::run_command(files_check() + "csv '" + (dir / "lo").string() + "' month '" +
                                            (dir / "month.json").string() + "'");
    EXPECT_EQ(c.status, 0) << c.output;
}

}  // namespace
