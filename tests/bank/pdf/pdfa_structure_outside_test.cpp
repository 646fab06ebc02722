// The file structure against real files: a statement written by reportlab and rewritten by qpdf
// (object streams, linearized, uncompressed, QDF) reads to the same pages and text as the
// original, with qpdf's page count; damaged copies (cut before the table, startxref shifted, table
// deleted, every /Length wrong) are rebuilt and still give the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/pdf/open.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

// Every page's size and its items' text (blanks are no glyphs), one line a page.
std::string pdfa_summary(const std::vector<pdf::PageText>& pages) {
    std::string s;
    for (const auto& p : pages) {
        s += std::to_string(static_cast<int>(p.width)) + "x" + std::to_string(static_cast<int>(p.height)) + ":";
        for (const auto& it : p.items) s += it.text;
        s += "\n";
    }
    return s;
}

const char* const kPdfaStatementScript = R"(
import sys
from reportlab.pdfgen import canvas
from reportlab.lib.pagesizes import A4
c = canvas.Canvas(sys.argv[1], pagesize=A4, pageCompression=int(sys.argv[2]))
for page in range(3):
    c.setFont('Helvetica-Bold', 14)
    c.drawString(40, 800, 'Statement of account, page %d' % (page + 1))
    c.setFont('Helvetica', 9)
    for row in range(40):
        y = 770 - row * 18
        n = page * 40 + row
        c.drawString(40, y, '%02d-Apr-25' % (row % 28 + 1))
        c.drawString(110, y, 'UPI/%06d/PAYMENT TO SHOP %d' % (n * 7919 % 1000000, n))
        c.drawRightString(480, y, '%d.%02d' % (n * 37 % 9000, n % 100))
        c.drawRightString(560, y, '%d.00' % (100000 + n * 13))
    c.showPage()
c.save()
)";

class PdfaStructureOutside : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"qpdf", "/usr/bin/python3"})
            if (!testsupport::have_program(p)) GTEST_SKIP() << p << " is not installed";
        testsupport::write_file(dir.path() / "make.py", kPdfaStatementScript);
    }
    // Runs a command and fails the test when it does not succeed.
    void run(const std::string& command) {
        const testsupport::CommandRun r = testsupport::run_command(command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
    }
    std::string made(const std::string& name) { return testsupport::read_file(dir.path() / name); }
    int qpdf_pages(const std::string& name) {
        const testsupport::CommandRun r = testsupport::run_command("qpdf --show-npages '" + dir.str(name) + "'");
        return r.status == 0 ? std::stoi(r.output) : -1;
    }
    testsupport::TempDir dir;
};

TEST_F(PdfaStructureOutside, QpdfRewritesReadAlike) {
    ASSERT_NO_FATAL_FAILURE(run("/usr/bin/python3 '" + dir.str("make.py") + "' '" + dir.str("plain.pdf") + "' 1"));
    const std::string expected = pdfa_summary(pdf::pdf_open(made("plain.pdf"), ""));
    ASSERT_NE(expected.find("Statementofaccount,page3"), std::string::npos) << expected;
    ASSERT_NE(expected.find("UPI/"), std::string::npos);
    struct Case {
        const char* name;
        const char* options;
    };
    const std::vector<Case> cases = {
        {"object streams", "--object-streams=generate"},
        {"linearized", "--linearize"},
        {"linearized with object streams", "--linearize --object-streams=generate"},
        {"uncompressed", "--stream-data=uncompress"},
        {"qdf", "--qdf --object-streams=disable"},
        {"qdf with object streams", "--qdf --object-streams=generate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            run(std::string("qpdf ") + c.options + " '" + dir.str("plain.pdf") + "' '" + dir.str("out.pdf") + "'"));
        const std::vector<pdf::PageText> pages = pdf::pdf_open(made("out.pdf"), "");
        EXPECT_EQ(static_cast<int>(pages.size()), qpdf_pages("out.pdf"));
        EXPECT_EQ(pdfa_summary(pages), expected);
    }
}

// The file with its last "startxref" offset moved by `by` bytes.
std::string pdfa_shift_startxref(std::string file, long by) {
    const size_t at = file.rfind("startxref") + 9;
    const size_t digits = file.find_first_of("0123456789", at);
    const size_t end = file.find_first_not_of("0123456789", digits);
    file.replace(digits, end - digits, std::to_string(std::stol(file.substr(digits, end - digits)) + by));
    return file;
}

// The file with every direct /Length changed by `by`.
std::string pdfa_bend_lengths(const std::string& file, long by) {
    std::string out;
    size_t from = 0;
    for (size_t at = file.find("/Length "); at != std::string::npos; at = file.find("/Length ", at + 1)) {
        const size_t digits = at + 8;
        const size_t end = file.find_first_not_of("0123456789", digits);
        if (end == digits || file.compare(end, 4, " 0 R") == 0) continue;
        out += file.substr(from, digits - from) + std::to_string(std::stol(file.substr(digits, end - digits)) + by);
        from = end;
    }
    return out + file.substr(from);
}

TEST_F(PdfaStructureOutside, DamagedCopiesStillReadAlike) {
    // Uncompressed content, so that a wrong /Length cannot be told by the filter either.
    ASSERT_NO_FATAL_FAILURE(run("/usr/bin/python3 '" + dir.str("make.py") + "' '" + dir.str("plain.pdf") + "' 0"));
    const std::string plain = made("plain.pdf");
    const std::string expected = pdfa_summary(pdf::pdf_open(plain, ""));
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3);
    const size_t table = plain.rfind("\nxref") + 1;
    const size_t trailer = plain.rfind("trailer");
    struct Case {
        const char* name;
        std::string file;
    };
    std::string no_table = plain;
    no_table.erase(table, trailer - table);
    const std::vector<Case> cases = {
        {"cut before the table", plain.substr(0, table)},
        {"cut in the middle of the table", plain.substr(0, table + (trailer - table) / 2)},
        {"startxref shifted forward", pdfa_shift_startxref(plain, 7)},
        {"startxref shifted back", pdfa_shift_startxref(plain, -40)},
        {"table deleted", no_table},
        {"lengths too long", pdfa_bend_lengths(plain, 25)},
        {"lengths too short", pdfa_bend_lengths(plain, -3)},
        {"lengths far too long", pdfa_bend_lengths(plain, 10'000'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.file, plain);
        EXPECT_EQ(pdfa_summary(pdf::pdf_open(c.file, "")), expected);
    }
}

}  // namespace
