// The xlsx writer: the archive layout, the worksheet rules (styles, padding,
// widths, panes) and the packages read back by unzip, python3's zipfile,
// xmllint and openpyxl.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/zip.h"
#include "print/files/export_files.h"
#include "print/files/xlsx.h"
#include "tests/print/outside.h"
#include "tests/support/test_support.h"

using namespace prt;

namespace {

// Builds workbooks in memory and compares the bytes and XML they turn into with exact expected
// fragments. le32 reads little-endian fields straight from the archive, so its layout is checked
// without the project's own reader, while sheet_xml goes through zip::open_zip to reach the first
// worksheet. The fragments fix attribute order and number spelling, so even a change that leaves
// the meaning alone fails here. The last test writes sample_book to a temporary file and hands it
// to outside programs, which can catch a mistake that writer and reader share.
uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // Starting at the highest byte lets each shift push the earlier ones up; the cast keeps a byte
    // of 0x80 or more from sign-extending where char is signed. The index is not checked, so at +
    // 3 must lie inside s.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

std::string sheet_xml(const Sheet& sh) {
    return zip::open_zip(write_xlsx({sh})).at("xl/worksheets/sheet1.xml");
}

bool has(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

// A workbook with the table sheet of the offline tool, a plain sheet and
// texts that need escaping or carry forbidden control characters.
std::vector<Sheet> sample_book() {
    std::vector<Sheet> book;
    int t = add_table_sheet(book, "b2b", "Summary For B2B(4)", {"GSTIN", "Invoice Number", "Value"});
    // Rows 1 and 2 sit between the title in row 0 and the column headers in row 3, so the data row
    // pushed below becomes row 4.
    book[t].rows[1] = {SheetCell{"No. of Recipients"}, SheetCell{}, SheetCell{"Total Value"}};
    // The true flag marks a number: the cell is written as a value, and openpyxl gives back 1
    // instead of '1'.
    book[t].rows[2] = {SheetCell{"1", true}, SheetCell{}, SheetCell{"1180.50", true}};
    book[t].rows.push_back({SheetCell{"27AAAAA0000A1Z5"}, SheetCell{"S/1 & <2>"}, SheetCell{"1180.50", true}});
    Sheet plain;
    plain.name = "Notes \"R&D\"";
    // XML 1.0 forbids the bell character, so it has to vanish, while the tab is legal and stays.
    // The empty middle row must keep its place, or the last text would move up one row.
    plain.rows = {{SheetCell{"bell\x07 and tab\t"}, SheetCell{"42", true}}, {}, {SheetCell{"\xE2\x82\xB9 caf\xC3\xA9"}}};
    plain.bold_rows = {0};
    book.push_back(plain);
    return book;
}

}  // namespace

TEST(Zip, CrcAndLayout) {
    EXPECT_EQ(crc32(""), 0u);
    EXPECT_EQ(crc32("abc"), 0x352441C2u);
    // The empty member covers a zero size and a zero CRC, and puts the second local header right
    // after the first name, at 30 + 5 = 35.
    std::string z = zip_store({{"empty", ""}, {"a/abc", "abc"}});
    // Local headers: 30 + 5 + 0, then 30 + 5 + 3; the directory follows them.
    EXPECT_EQ(le32(z, 0), 0x04034B50u);
    EXPECT_EQ(le32(z, 14), 0u);  // CRC of the empty entry
    EXPECT_EQ(le32(z, 18), 0u);
    EXPECT_EQ(le32(z, 35), 0x04034B50u);
    EXPECT_EQ(le32(z, 35 + 14), 0x352441C2u);
    // The end record takes 22 bytes when the archive has no comment, so it is found by counting
    // back from the end.
    const size_t end = z.size() - 22;
    EXPECT_EQ(le32(z, end), 0x06054B50u);
    EXPECT_EQ(le32(z, end + 16), 35u + 38u);               // directory offset
    EXPECT_EQ(le32(z, end + 12), 2 * (46u + 5u));          // directory size
    // The directory starts at 73 and its first entry takes 46 + 5 bytes, so the second starts at
    // 124; the field 42 bytes into it must point back to 35.
    EXPECT_EQ(le32(z, 35 + 38 + 46 + 5 + 42), 35u);        // second entry's local header
    auto members = zip::open_zip(z);
    EXPECT_EQ(members.at("a/abc"), "abc");
    EXPECT_EQ(members.at("empty"), "");
}

TEST(Xlsx, ColumnLetters) {
    // The letters have no zero digit: 26 is still Z, 27 is 26 + 1 and gives AA, 52 is 26 + 26 and
    // gives AZ. Two letters end at 702 (ZZ), so 703 is the first with three.
    const std::pair<size_t, const char*> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},
                                                    {52, "AZ"}, {53, "BA"}, {703, "AAA"}};
    for (const auto& [n, want] : cases) EXPECT_EQ(column_letters(n), want) << n;
}

TEST(Xlsx, PackageParts) {
    Sheet a, b;
    a.name = "One";
    b.name = "Two";
    std::string pkg = write_xlsx({a, b});
    // Entry names in archive order, read from the local headers.
    std::vector<std::string> names;
    // The walk stops at the first signature that is not a local header, which is where the
    // directory begins.
    for (size_t at = 0; le32(pkg, at) == 0x04034B50u;) {
        size_t nlen = static_cast<unsigned char>(pkg[at + 26]) | static_cast<unsigned char>(pkg[at + 27]) << 8;
        names.push_back(pkg.substr(at + 30, nlen));
        // The step works only while the local headers have no extra field and the size at offset
        // 18 is the true stored size. The first name has 19 characters, so the second header lies
        // at 49 plus the first member's size.
        at += 30 + nlen + le32(pkg, at + 18);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                               "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                               "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    auto m = zip::open_zip(pkg);
    // Sheet ids count from 1 and the relationship id follows the same number; the styles use rIdS,
    // which cannot clash with a numbered sheet.
    EXPECT_TRUE(has(m["xl/workbook.xml"], "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"));
    EXPECT_TRUE(has(m["xl/_rels/workbook.xml.rels"], "Id=\"rIdS\""));
    EXPECT_TRUE(has(m["xl/_rels/workbook.xml.rels"], "Target=\"worksheets/sheet2.xml\""));
    EXPECT_TRUE(has(m["xl/styles.xml"], "<cellXfs count=\"11\">"));
    // A sheet without rows still gets a default column range and an empty sheetData element.
    EXPECT_EQ(m["xl/worksheets/sheet1.xml"],
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols><col min=\"1\" "
              "max=\"20\" width=\"20\" customWidth=\"1\"/></cols><sheetData></sheetData></worksheet>");
}

TEST(Xlsx, WorksheetRules) {
    std::vector<Sheet> book;
    add_table_sheet(book, "t", "A title much longer than any column would be", {"H1", "H2", "H3"});
    Sheet& sh = book[0];
    sh.rows.push_back({SheetCell{std::string(100, 'x')}, SheetCell{"1.5", true}});  // short data row
    // Heights are keyed by the zero-based row, so 3 is the header in row 4; 32.7 comes out as 32,
    // the fraction dropped.
    sh.row_heights[3] = 32.7;
    std::string x = sheet_xml(sh);
    // Title, two summary rows and headers make four frozen rows, so scrolling begins at A5.
    EXPECT_TRUE(has(x, "<pane ySplit=\"4\" topLeftCell=\"A5\" activePane=\"bottomLeft\" state=\"frozen\"/>"));
    EXPECT_TRUE(has(x, "<row r=\"4\" ht=\"32\" customHeight=\"1\">"));
    // Blank cells are written here because their row has a style; without them the band would have
    // gaps.
    EXPECT_TRUE(has(x, "<row r=\"2\"><c r=\"A2\" s=\"2\"/><c r=\"B2\" s=\"2\"/><c r=\"C2\" s=\"2\"/></row>"));
    // A data row is not padded: the table has three columns, but this row ends at B5. Text and
    // number cells differ in style, 5 and 6.
    EXPECT_TRUE(has(x, "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\" s=\"5\"><is><t>" + std::string(100, 'x') +
                           "</t></is></c><c r=\"B5\" s=\"6\"><v>1.5</v></c></row>"));
    // Widths: the title row is skipped, the 100-byte text is capped at 48,
    // header texts count 0.6 a byte, so "H3" keeps 10.
    EXPECT_TRUE(has(x, "<col min=\"1\" max=\"1\" width=\"48.0\" customWidth=\"1\"/>"
                       "<col min=\"2\" max=\"2\" width=\"10.0\" customWidth=\"1\"/>"
                       "<col min=\"3\" max=\"3\" width=\"10.0\" customWidth=\"1\"/>"));

    Sheet plain;  // no row styles: empty unstyled cells are left out, others plain
    // The third field is the cell's own style, so the empty C1 is kept for its style 4 while the
    // empty A1 is dropped.
    plain.rows = {{SheetCell{}, SheetCell{"b"}, SheetCell{"", false, 4}}, {SheetCell{"bold"}}};
    plain.bold_rows = {1};
    x = sheet_xml(plain);
    EXPECT_TRUE(has(x, "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"C1\" s=\"4\"/></row>"));
    EXPECT_TRUE(has(x, "<c r=\"A2\" t=\"inlineStr\" s=\"9\">"));
}

TEST(Xlsx, TableWidthsAndEscaping) {
    std::string pkg = table_to_xlsx("T", {{"abcde", std::string(20, 'h'), std::string(40, 'h')},
                                          {"A & <B>", "\"q\""}});
    std::string x = zip::open_zip(pkg).at("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(has(x, "width=\"14.0\""));
    EXPECT_TRUE(has(x, "<col min=\"2\" max=\"2\" width=\"26.0\""));
    EXPECT_TRUE(has(x, "<col min=\"3\" max=\"3\" width=\"40.0\""));
    EXPECT_TRUE(has(x, "<t>A &amp; &lt;B&gt;</t>"));
    EXPECT_TRUE(has(x, "<t>&quot;q&quot;</t>"));
    EXPECT_TRUE(has(x, "<row r=\"1\" ht=\"30\" customHeight=\"1\">"));
    EXPECT_EQ(xlsx_of_table("T", {{"a"}}), table_to_xlsx("T", {{"a"}}));
    // A table with no rows at all takes the same default columns as a sheet without rows.
    EXPECT_TRUE(has(zip::open_zip(table_to_xlsx("E", {})).at("xl/worksheets/sheet1.xml"),
                    "<cols><col min=\"1\" max=\"20\" width=\"20\" customWidth=\"1\"/></cols><sheetData></sheetData>"));
}

TEST(XlsxOutside, ReadByUnzipZipfileXmllintAndOpenpyxl) {
    const std::string py = "/usr/bin/python3";
    if (!printtest::have("unzip") || !printtest::have("xmllint") ||
        printtest::run(py + " -c 'import openpyxl'").status != 0)
        GTEST_SKIP() << "unzip, xmllint or python3-openpyxl missing";
    testsupport::TempDir dir;
    const std::string file = dir.str("book.xlsx");
    write_file(file, write_xlsx(sample_book()));

    auto t = printtest::run("unzip -t " + file);
    EXPECT_EQ(t.status, 0) << t.output;
    // The script stands in single quotes for the shell, so it may use none itself. The 7 members
    // are five fixed parts and two worksheets.
    auto z = printtest::run(py + " -c 'import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\nprint(len(z.namelist()))' " + file);
    EXPECT_EQ(z.output, "7\n");
    // The quotes around [Content_Types].xml keep the shell from reading the brackets as a pattern.
    auto x = printtest::run("mkdir -p " + dir.str("x") + " && cd " + dir.str("x") + " && unzip -q " + file +
                            " && xmllint --noout '[Content_Types].xml' _rels/.rels xl/workbook.xml "
                            "xl/_rels/workbook.xml.rels xl/styles.xml xl/worksheets/sheet1.xml "
                            "xl/worksheets/sheet2.xml");
    EXPECT_EQ(x.status, 0) << x.output;
    // The fixed style sheet names no cell style, which openpyxl warns about.
    auto o = printtest::run(py + " -W ignore -c 'import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                                 "print(wb.sheetnames)\nfor ws in wb:\n"
                                 "  for row in ws.iter_rows(values_only=True): print(row)' " + file);
    ASSERT_EQ(o.status, 0) << o.output;
    // Numbers without quotes show that the cells were stored as values, 1180.50 reading back as
    // 1180.5. Short rows are filled with None up to the sheet's width.
    EXPECT_EQ(o.output,
              "['b2b', 'Notes \"R&D\"']\n"
              "('Summary For B2B(4)', None, None)\n"
              "('No. of Recipients', None, 'Total Value')\n"
              "(1, None, 1180.5)\n"
              "('GSTIN', 'Invoice Number', 'Value')\n"
              "('27AAAAA0000A1Z5', 'S/1 & <2>', 1180.5)\n"
              "('bell and tab\\t', 42)\n"
              "(None, None)\n"
              "('\xE2\x82\xB9 caf\xC3\xA9', None)\n");
}
