// Reading a workbook file into a plan: the refusals of files that are no
// workbook, the reader's own messages, a sheet without data rows, and paths
// that are not plain ASCII.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_xl/plan.h"
#include "print/files/xlsx.h"
#include "tests/import_xl/xla_fixture.h"

namespace {

class XlaRead : public xlat::XlaCompany {};

TEST_F(XlaRead, RefusesWhatIsNoWorkbook) {
    const std::string not_xlsx = "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty file", "", not_xlsx},
        {"three bytes", "PK\x03", not_xlsx},
        {"old .xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), not_xlsx},
        {"CSV named .xlsx", "Name,Group\nA,Debtors\n", not_xlsx},
        {"PK but no archive", "PK garbage that is no zip at all", ""},
        {"headings only", prt::xlsx_of_table("S", {{"Name", "Group"}}), "The sheet has headings but no rows below them"},
        {"headings and blank rows", prt::xlsx_of_table("S", {{"Name", "Group"}, {"", ""}, {" ", ""}}),
         "The sheet has headings but no rows below them"},
        {"no name column", prt::xlsx_of_table("S", {{"Group", "Phone"}, {"x", "y"}}),
         "No 'Name' column found in the first rows of the sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = dir.str("book.xlsx");
        testsupport::write_file(f, c.bytes);
        std::string got;
        try {
            import_xl::read_plan_file(b, f, false);
        } catch (const std::exception& e) {
            got = e.what();
        }
        if (c.message.empty()) {
            // The xlsx reader speaks for itself, not the .xls refusal.
            EXPECT_FALSE(got.empty());
            EXPECT_NE(got, not_xlsx);
        } else {
            EXPECT_EQ(got, c.message);
        }
    }
}

TEST_F(XlaRead, OpensByTheBytesOfItsPath) {
    const std::string book = prt::xlsx_of_table("S", {{"Name", "Group"}, {"Error Row", ""}, {"Good", "Debtors"}});
    // UTF-8 and a name that is not UTF-8 at all (Latin-1).
    for (const std::string& name : {std::string("\xE0\xA4\x96\xE0\xA4\xBE\xE0\xA4\xA4\xE0\xA4\xBE.xlsx"),
                                   std::string("Caf\xE9 list.xlsx")}) {
        const std::string f = dir.str(name);
        testsupport::write_file(f, book);
        const auto plan = import_xl::read_plan_file(b, f, false);
        ASSERT_EQ(plan->rows.size(), 2u);
        // A sheet whose rows have errors is still a plan.
        EXPECT_EQ(plan->rows[0].action, "Error");
        EXPECT_EQ(plan->rows[1].name, "Good");
    }
    for (const std::string& missing : {dir.str("nothing.xlsx"), dir.str()}) {
        SCOPED_TRACE(missing);
        try {
            import_xl::read_plan_file(b, missing, true);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open " + missing);
        }
    }
}

}  // namespace
