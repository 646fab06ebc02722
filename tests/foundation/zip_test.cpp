// ZIP reader and xlsx sheet reader: workbooks written by openpyxl and by
// LibreOffice Calc (tests/fixtures/xlsx, see make_fixtures.py there), and
// small archives built here for the rules and the damage cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/xlsx.h"
#include "foundation/zip.h"
#include "tests/support/test_support.h"

namespace {

using xlsx::Grid;
using Row = std::vector<std::string>;

// Returns the whole file as bytes, which is the form the readers take.
std::string fixture(const std::string& name) {
    return testsupport::read_file(testsupport::fixtures_dir() / "xlsx" / name);
}

// Gives the message of a std::runtime_error, or "(no error)" when f returns normally. Another
// exception type is not caught and fails the test, so this also checks that damaged input is
// reported by the expected kind of error.
template <class F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Appends the low 16 bits with the low byte first, the byte order ZIP uses: 0x1234 becomes 34 12.
// Higher bits are dropped.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
// The low half goes first, so 0x01020304 is written as 04 03 02 01.
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}
// Overwrites four bytes in place, low byte first. The length stays the same, so offsets found
// earlier in the archive remain valid; at + 3 must lie inside the string.
void set32(std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// DEFLATE data made of stored blocks.
std::string stored_deflate(const std::string& data) {
    std::string out;
    std::size_t at = 0;
    // The body runs at least once, so empty data still gives one final block of length 0, without
    // which the DEFLATE stream would have no end.
    do {
        // A stored block has a 16-bit length, hence at most 65535 bytes in each.
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        // Bit 0 marks the last block and the two type bits are 0 for "stored". 70000 bytes give a
        // block of 65535 with 0 here, then one of 4465 with 1.
        out += static_cast<char>(at + n == data.size() ? 1 : 0);
        put16(out, static_cast<uint32_t>(n));
        // The length is followed by its complement, which a decoder can check: 4 is written as 04
        // 00 and then fb ff. Four data bytes therefore take nine bytes in all.
        put16(out, static_cast<uint32_t>(~n & 0xffff));
        out.append(data, at, n);
        at += n;
    } while (at < data.size());
    return out;
}

// Writes ZIP archives, with hooks to make them disagree with themselves.
struct Member {
    // Takes only what an honest member needs; a test assigns the other fields afterwards to make
    // the headers disagree.
    Member(std::string n, std::string d, uint16_t m = 8) : name(std::move(n)), data(std::move(d)), method(m) {}
    std::string name;
    std::string data;
    uint16_t method = 8;                      // 8: deflated (as stored blocks), 0: stored, other: as is
    // Only the bytes and the compressed size follow raw; the uncompressed size written is still
    // that of data.
    std::optional<std::string> raw;           // the member's bytes as written, instead of data's
    // Also goes into the local header unless local_usize is set, so that setting it alone keeps
    // the two headers in agreement.
    std::optional<uint32_t> central_usize;    // sizes written, when not the true ones
    std::optional<uint32_t> local_csize, local_usize;
    // Despite its name this is written to the central directory entry too.
    uint16_t local_flags = 0;
};

// Lays out the archive as local headers each followed by its data, then the central directory,
// then the end record with the comment. The directory is collected in a second string during the
// same loop, because it has to come after all the members but needs the offset of each.
std::string build_zip(const std::vector<Member>& members, const std::string& comment = "") {
    std::string out, central;
    for (const Member& m : members) {
        const std::string body = m.raw ? *m.raw : m.method == 8 ? stored_deflate(m.data) : m.data;
        // Taken before anything of this member is appended, so it points at the member's local
        // header.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        out += "PK\x03\x04";
        put16(out, 20);
        put16(out, m.local_flags);
        put16(out, m.method);
        put32(out, 0);  // time, date
        put32(out, 0);  // crc (not read)
        put32(out, m.local_csize.value_or(static_cast<uint32_t>(body.size())));
        // Picks local_usize, else central_usize, else the true size. With central_usize = 10
        // alone, both headers say 10 and a test gets past the comparison of headers to the
        // inflating itself.
        put32(out, m.local_usize.value_or(m.central_usize.value_or(static_cast<uint32_t>(m.data.size()))));
        put16(out, static_cast<uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += body;

        central += "PK\x01\x02";
        put16(central, 20);
        put16(central, 20);
        put16(central, m.local_flags);
        put16(central, m.method);
        put32(central, 0);
        put32(central, 0);
        // Always the true size of the body; a test that wants a false one here patches the
        // finished archive, at offset 20 of the entry.
        put32(central, static_cast<uint32_t>(body.size()));
        put32(central, m.central_usize.value_or(static_cast<uint32_t>(m.data.size())));
        put16(central, static_cast<uint32_t>(m.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central += m.name;
    }
    // Noted before the directory is appended, so it is the position of its first entry.
    const uint32_t cd_offset = static_cast<uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    // The entry count is written twice: for this disk and for the whole archive.
    put16(out, static_cast<uint32_t>(members.size()));
    put16(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, cd_offset);
    // The field has 16 bits, so a comment can be no longer than 65535 bytes.
    put16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

// A one-sheet workbook around the given rows (the inside of sheetData).
std::string workbook(const std::string& rows, const std::string& shared = "", const std::string& styles = "") {
    // The rows are pasted in unchecked, so a test may pass broken XML, or close sheetData itself
    // to put something after it.
    std::vector<Member> m = {
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml",
         "<workbook><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
    };
    // The part is added only when text is given, so the default arguments produce a workbook that
    // lacks shared strings and styles altogether.
    if (!shared.empty()) m.push_back({"xl/sharedStrings.xml", "<sst>" + shared + "</sst>"});
    if (!styles.empty()) m.push_back({"xl/styles.xml", "<styleSheet>" + styles + "</styleSheet>"});
    return build_zip(m);
}

// Writes the rows into an archive and reads them back under the default limits, so every call runs
// the ZIP reader as well as the sheet reader.
Grid read_rows(const std::string& rows, const std::string& shared = "", const std::string& styles = "") {
    return xlsx::read_xlsx_sheet(workbook(rows, shared, styles), 0);
}

// ---------------------------------------------------------------------------
// Workbooks written by real spreadsheet programs.

TEST(XlsxFixtures, OpenpyxlWorkbookWithInlineStrings) {
    const std::string file = fixture("openpyxl.xlsx");
    const auto members = zip::open_zip(file);
    ASSERT_TRUE(members.count("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(members.count("xl/sharedStrings.xml"), 0u);  // every text is an inline string

    const auto sheets = xlsx::workbook_sheets(members);
    // Stops the test here if the count is off, since the lines below index into the list.
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "Ledgers");
    EXPECT_EQ(sheets[0].path, "xl/worksheets/sheet1.xml");  // target "/xl/worksheets/sheet1.xml"
    EXPECT_EQ(sheets[1].name, "Items");

    // Empty rows stay in the grid, so index 3 is row 4 of the sheet. Rows are not padded to equal
    // width: each ends at its last cell present in the file, which is why the "Gap" row has five
    // entries while the last row ends with an empty sixth.
    const Grid want = {
        {"Name", "Group", "Opening", "Dr/Cr", "Active", "Since"},
        // 0.00 "Dr" adds its text; dates stay serial numbers (2024-04-01).
        {"Cash", "Cash-in-Hand", "1234.5 Dr", "Dr", "TRUE", "45383"},
        // #,##0.00 "Cr";[Red]... : the positive section's text.
        {"A & B <Traders>", "Sundry Debtors", "2000 Cr", "", "FALSE", "45291"},
        {},
        {"\xE2\x82\xB9 Rupee Stores", "", "0.1", "", "", "  padded  "},
        {"Gap", "", "42", "", "-7.25 Dr"},
        // 1e+20 and pi as "%.10g"; a formula without a cached value is empty.
        {"Plain", "", "1234.5", "1e+20", "3.141592654", ""},
    };
    EXPECT_EQ(xlsx::read_xlsx_sheet(file, 0), want);
    // Two blank rows come before the data, so the text sits at index 2.
    const Grid items = {{}, {}, {"Widget", "10", "", "x"}};
    EXPECT_EQ(xlsx::read_xlsx_sheet(file, 1), items);
    // The index counts from 0 but the message counts from 1, so index 2 is reported as sheet 3.
    EXPECT_EQ(error_of([&] { xlsx::read_xlsx_sheet(file, 2); }), "The workbook has no sheet 3");
}

TEST(XlsxFixtures, LibreOfficeWorkbookWithSharedStrings) {
    const std::string file = fixture("libreoffice.xlsx");
    const auto members = zip::open_zip(file);
    ASSERT_TRUE(members.count("xl/sharedStrings.xml"));
    // "Bolt & Nut" stands in two rows, both resolved through the shared strings.
    const Grid want = {
        {"Item", "Value", "Taxable", "Since", "Note", "Rate"},
        {"Bolt & Nut", "1234.5 Dr", "TRUE", "45383", "", "0.1"},
        {},
        {"Plain bold end", "-7.25 Dr", "FALSE", "", "", "42"},  // a rich-text shared string
        {"Bolt & Nut", "", "", "", "<last>"},
    };
    EXPECT_EQ(xlsx::read_xlsx_sheet(file, 0), want);
    EXPECT_EQ(error_of([&] { xlsx::read_xlsx_sheet(file, 1); }), "The workbook has no sheet 2");
    // The same + 1 applies to a negative index, so -1 is reported as sheet 0.
    EXPECT_EQ(error_of([&] { xlsx::read_xlsx_sheet(file, -1); }), "The workbook has no sheet 0");
}

TEST(XlsxFixtures, DamagedCopiesOfARealWorkbook) {
    const std::string file = fixture("libreoffice.xlsx");
    // Searched from the back, as the end record comes last in the file.
    const std::size_t eocd = file.rfind("PK\x05\x06");
    ASSERT_NE(eocd, std::string::npos);
    // The directory offset is stored at byte 16 of the end record, low byte first. The casts to
    // uint8_t stop bytes of 0x80 and up from becoming negative, and the top byte is widened to
    // uint32_t so that shifting it by 24 cannot reach the sign bit of an int.
    const uint32_t cd = static_cast<uint8_t>(file[eocd + 16]) | static_cast<uint8_t>(file[eocd + 17]) << 8 |
                        static_cast<uint8_t>(file[eocd + 18]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(file[eocd + 19])) << 24;

    // The central directory cut off in the middle, the end record kept.
    const std::string cut = file.substr(0, cd + (eocd - cd) / 2) + file.substr(eocd);
    // The end record still states the size and entry count of the full directory, of which half is
    // gone.
    EXPECT_EQ(error_of([&] { zip::open_zip(cut); }), "damaged Excel file");
    // The directory's offset pointing past the end of the file.
    std::string moved = file;
    // Only the offset field changes; the file length and the members stay as they were.
    set32(moved, eocd + 16, static_cast<uint32_t>(file.size()));
    EXPECT_EQ(error_of([&] { zip::open_zip(moved); }), "damaged Excel file");
    // A flipped byte inside the deflated sheet.
    const std::size_t sheet_at = file.find("xl/worksheets/sheet1.xml");
    // The first match has to be the name in the local header, ahead of the directory; a missing
    // name gives npos and fails here as well.
    ASSERT_LT(sheet_at, cd);
    std::string flipped = file;
    // The name has 24 characters, so byte 60 from its start lies 36 bytes after its end. XOR with
    // a non-zero value is sure to change the byte.
    flipped[sheet_at + 60] = static_cast<char>(flipped[sheet_at + 60] ^ 0x55);
    const std::string err = error_of([&] { xlsx::read_xlsx_sheet(flipped, 0); });
    // Checks only that the message starts with "damaged ". What follows depends on how the changed
    // byte upsets the decoder: a bad block, too much data or a size that does not match.
    EXPECT_EQ(err.rfind("damaged ", 0), 0u) << err;
    // Cut anywhere: some clear message, never a crash.
    for (std::size_t n = 0; n < file.size(); n += 97)
        EXPECT_NE(error_of([&] { xlsx::read_xlsx_sheet(file.substr(0, n), 0); }), "(no error)") << n;
}

// ---------------------------------------------------------------------------
// The ZIP reader.

TEST(ZipReader, NotAZip) {
    // An end record without comment takes 22 bytes. Anything shorter gets the brief message, while
    // 22 bytes or more without a record get the advice to save as a workbook.
    EXPECT_EQ(error_of([] { zip::open_zip(""); }), "Not an Excel (.xlsx) file");
    EXPECT_EQ(error_of([] { zip::open_zip(std::string(21, 'P')); }), "Not an Excel (.xlsx) file");
    EXPECT_EQ(error_of([] { zip::open_zip(std::string(22, '\0')); }),
              "Not an Excel (.xlsx) file (save it as Excel Workbook)");
    EXPECT_EQ(error_of([] { zip::open_zip("Name,Group\nCash,Cash-in-Hand\n" + std::string(100, ' ')); }),
              "Not an Excel (.xlsx) file (save it as Excel Workbook)");
}

// The end record can only be found by searching back from the end of the file, across a comment of
// up to 65535 bytes. One deflated and one stored member are read through it.
TEST(ZipReader, EndRecordIsFoundBehindTheLongestComment) {
    const std::vector<Member> m = {{"a.txt", "alpha"}, {"b.txt", "beta", 0}};
    const auto members = zip::open_zip(build_zip(m, std::string(65535, 'c')));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members.at("a.txt"), "alpha");
    EXPECT_EQ(members.at("b.txt"), "beta");
    // One byte further back is out of reach.
    std::string far = build_zip(m, std::string(65535, 'c')) + "x";
    EXPECT_EQ(error_of([&] { zip::open_zip(far); }), "Not an Excel (.xlsx) file (save it as Excel Workbook)");
    // An archive of no members is just the end record; it is valid and gives an empty map.
    EXPECT_TRUE(zip::open_zip(build_zip({})).empty());
}

TEST(ZipReader, MembersThatAreLeftOutOrReplaced) {
    // Method 12 is neither stored nor deflated, so the member is left out without an error.
    Member unknown{"bz.txt", "x", 12};
    Member past_end{"big.txt", "data"};
    // The length 9 is needed because the bytes include a zero, which would end a plain C string.
    // The literal is split before "data" because the "da" would otherwise be read as more digits
    // of \xff.
    past_end.raw = std::string("\x01\x04\x00\xfb\xff" "data", 9);
    std::string zip = build_zip({{"same.txt", "first"}, {"same.txt", "second", 0}, unknown, past_end});
    // Make the last member's compressed size run past the end of the file.
    const std::size_t cd = zip.rfind("PK\x01\x02");
    // The last directory entry belongs to past_end, and its compressed size is at byte 20.
    set32(zip, cd + 20, 1000000);
    const std::size_t local = zip.find("PK\x03\x04" , zip.find("bz.txt"));
    // In the local header the same field is at byte 18. Both are changed alike, so the member is
    // left out for running past the end and not refused for disagreeing headers.
    set32(zip, local + 18, 1000000);
    const auto members = zip::open_zip(zip);
    // Two of the four entries are left out, and the two named same.txt fall together into one,
    // where the later wins.
    EXPECT_EQ(members.size(), 1u);
    EXPECT_EQ(members.at("same.txt"), "second");
}

TEST(ZipReader, SizesThatDisagreeAreRefused) {
    Member m{"x.xml", "<x/>"};
    EXPECT_EQ(zip::open_zip(build_zip({m})).at("x.xml"), "<x/>");

    Member local = m;
    // The local header now says 5 while the directory says 4.
    local.local_usize = 5;
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({local})); }), "damaged Excel file");
    // Starting again from m clears the hook set above, so each check has a single fault.
    local = m;
    // The true compressed size is 9: five bytes of block header and four of data.
    local.local_csize = 3;
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({local})); }), "damaged Excel file");

    // Sizes after the data (flag bit 3): zeros in the local header are fine.
    Member later = m;
    // The value 8 is bit 3, which says the sizes follow the data.
    later.local_flags = 8;
    later.local_csize = 0;
    later.local_usize = 0;
    EXPECT_EQ(zip::open_zip(build_zip({later})).at("x.xml"), "<x/>");

    Member stored{"s.xml", "<stored/>", 0};
    // A stored member must have equal compressed and uncompressed sizes. Both headers say 4 here,
    // while nine bytes are stored.
    stored.central_usize = 4;
    stored.local_usize = 4;
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({stored})); }), "damaged Excel file");

    Member shorter = m;  // inflates to less than the directory says
    shorter.central_usize = 10;
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({shorter})); }), "damaged Excel file");
    Member longer = m;  // inflates to more: stopped at the stated size
    // The output is cut off as soon as it would pass 2 bytes, which has a message of its own,
    // unlike the member above that ends too early.
    longer.central_usize = 2;
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({longer})); }), "damaged file (data larger than expected)");

    Member broken = m;
    // 0x07 is binary 111: the last-block bit, then block type 3, which DEFLATE reserves.
    broken.raw = std::string("\x07", 1);  // block type 3
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({broken})); }), "damaged file (bad block)");
}

TEST(ZipReader, BoundsOnMembersAndTheirTotal) {
    // At most 100 bytes for a member and 250 for all of them together.
    const zip::Limits small{100, 250};
    const std::string a(100, 'a');
    // A member of exactly 100 bytes is still accepted, and 200 in total is within the bound,
    // stored or deflated.
    EXPECT_EQ(zip::open_zip(build_zip({{"a", a}, {"b", a, 0}}), small).size(), 2u);
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({{"a", a + "!"}}), small); }), "The workbook is too large to read");
    // Each member is within its own bound, but 300 is over the total.
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({{"a", a}, {"b", a}, {"c", a}}), small); }),
              "The workbook is too large to read");
    // A directory claiming 4 GiB for a tiny member is refused before any work.
    Member huge{"h", "x"};
    huge.central_usize = 0xfffffff0u;
    EXPECT_EQ(error_of([&] { zip::open_zip(build_zip({huge})); }), "The workbook is too large to read");

    // Many directory entries sharing one member's data count each time.
    std::string zip = build_zip({{"a", a}});
    const std::size_t cd = zip.rfind("PK\x01\x02");
    // The one directory entry, from its signature up to the end record.
    const std::string entry = zip.substr(cd, zip.rfind("PK\x05\x06") - cd);
    std::string bomb = zip.substr(0, cd);
    // Every copy holds the same offset, so all three lead to the one local header and its data.
    for (int i = 0; i < 3; ++i) bomb += entry;
    std::string end = zip.substr(zip.rfind("PK\x05\x06"));
    // These are the low bytes of the two entry counts; the high bytes are already 0.
    end[8] = end[10] = 3;
    // The directory size has to grow with the entries. Its offset may stay, as the directory still
    // begins at the same place.
    set32(end, 12, static_cast<uint32_t>(entry.size() * 3));
    bomb += end;
    // Three times 100 is 300, over the total of 250, although the archive holds only 100 bytes of
    // data.
    EXPECT_EQ(error_of([&] { zip::open_zip(bomb, small); }), "The workbook is too large to read");
}

// ---------------------------------------------------------------------------
// Sheet reading rules, on small hand-made workbooks.

TEST(XlsxSheet, GapsInRowsAndColumns) {
    // A missing column becomes an empty text and a missing row an empty row, so positions in the
    // grid match those in the sheet. Nothing is added after the last cell.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"), Grid({{"1", "", "3"}}));
    EXPECT_EQ(read_rows("<row r=\"3\"><c r=\"B3\"><v>7</v></c></row>"), Grid({{}, {}, {"", "7"}}));
    // Column letters beyond Z; a cell without a reference follows the row's cells.
    Grid g = read_rows("<row r=\"1\"><c r=\"AA1\"><v>27</v></c><c><v>28</v></c></row>");
    ASSERT_EQ(g.size(), 1u);
    // AA is column 27, so the cell without a reference becomes column 28. The size is asserted
    // first because the next lines index that far.
    ASSERT_EQ(g[0].size(), 28u);
    EXPECT_EQ(g[0][26], "27");
    EXPECT_EQ(g[0][27], "28");
    // Rows without a number follow; a row number seen before is the same row.
    EXPECT_EQ(read_rows("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"A2\"><v>2</v></c></row>"
                        "<row r=\"1\"><c r=\"B1\"><v>9</v></c></row>"),
              Grid({{"1", "9"}, {"2"}}));
    // Self-closing rows and cells; a later cell at the same place wins.
    EXPECT_EQ(read_rows("<row r=\"2\"/><row r=\"1\"><c r=\"B1\" s=\"1\"/><c r=\"A1\"><v>5</v></c>"
                        "<c r=\"A1\"><v>6</v></c></row>"),
              Grid({{"6", ""}, {}}));
    // <rowBreaks> after the data is no row.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><rowBreaks count=\"0\"/><sheetData>"),
              Grid({{"1"}}));
}

TEST(XlsxSheet, CellTypes) {
    // Four entries, numbered from 0 in the order written, which is what the <v> of a t="s" cell
    // refers to. Entry 1 is split into two runs that have to be joined.
    const std::string shared =
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space=\"preserve\">text</t></r></si>"
        "<si><t>A &amp; B &lt;C&gt; &#8377;&#x20B9;</t><rPh><t>ph</t></rPh></si>"
        "<si><t/></si>";
    // The number rows show three ways of printing. Plain digits are copied as they stand, so 00123
    // keeps its zeros. Other whole values below 1e15 are written out in full, as 2.0E3 becomes
    // 2000. The rest get ten significant digits, which turns 0.30000000000000004 into 0.3 and 1e15
    // into 1e+15.
    struct Case {
        const char* cell;
        const char* want;
    } cases[] = {
        {"<c r=\"A1\" t=\"s\"><v>0</v></c>", "plain"},
        {"<c r=\"A1\" t=\"s\"><v>1</v></c>", "rich text"},
        {"<c r=\"A1\" t=\"s\"><v>2</v></c>", "A & B <C> \xE2\x82\xB9\xE2\x82\xB9ph"},  // phonetic runs count
        {"<c r=\"A1\" t=\"s\"><v>3</v></c>", ""},
        {"<c r=\"A1\" t=\"s\"><v>4</v></c>", ""},  // past the list
        {"<c r=\"A1\" t=\"s\"><v>-1</v></c>", ""},
        {"<c r=\"A1\" t=\"s\"></c>", ""},
        {"<c r=\"A1\" t=\"inlineStr\"><is><t>in</t><r><t>line &amp; more</t></r></is></c>", "inline & more"},
        {"<c r=\"A1\" t=\"b\"><v>1</v></c>", "TRUE"},
        {"<c r=\"A1\" t=\"b\"><v>0</v></c>", "FALSE"},
        {"<c r=\"A1\" t=\"b\"><v>true</v></c>", "FALSE"},
        {"<c r=\"A1\" t=\"str\"><f>A2</f><v>x &lt; y</v></c>", "x < y"},
        {"<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", "#DIV/0!"},
        {"<c r=\"A1\" t=\"d\"><v>2024-04-01T00:00:00</v></c>", "2024-04-01T00:00:00"},
        {"<c r=\"A1\"><v>1234.5</v></c>", "1234.5"},
        {"<c r=\"A1\" t=\"n\"><v>2.0E3</v></c>", "2000"},
        {"<c r=\"A1\"><v>0.1</v></c>", "0.1"},
        {"<c r=\"A1\"><v>1e15</v></c>", "1e+15"},
        {"<c r=\"A1\"><v>-999999999999999.0</v></c>", "-999999999999999"},
        {"<c r=\"A1\"><v>0.30000000000000004</v></c>", "0.3"},
        {"<c r=\"A1\"><v>45383</v></c>", "45383"},  // a date's serial number
        {"<c r=\"A1\"><v>00123</v></c>", "00123"},  // whole numbers keep their digits
        {"<c r=\"A1\"><v>1.5E-7</v></c>", "1.5e-07"},
        {"<c r=\"A1\"><v>1e500</v></c>", "inf"},  // beyond a double: not a quiet 0
        {"<c r=\"A1\"><v>-1E500</v></c>", "-inf"},
        {"<c r=\"A1\"><v>1e-500</v></c>", "0"},
        {"<c r=\"A1\"></c>", ""},
    };
    for (const auto& c : cases) {
        const Grid g = read_rows(std::string("<row r=\"1\">") + c.cell + "</row>", shared);
        // A cell without a value still has to produce one row with one entry, so the empty results
        // are real entries and not gaps.
        ASSERT_EQ(g.size(), 1u) << c.cell;
        ASSERT_EQ(g[0].size(), 1u) << c.cell;
        EXPECT_EQ(g[0][0], c.want) << c.cell;
    }
}

TEST(XlsxSheet, NumberFormatSuffixes) {
    // A cell's s counts the xf elements of cellXfs from 0, so s="5" means format 168. The xf
    // inside cellStyleXfs must not be counted: it would shift the list by one, s="5" would land on
    // 167, and the " Cr" would be lost.
    const std::string styles =
        "<numFmts count=\"7\">"
        "<numFmt numFmtId=\"164\" formatCode=\"0.00 &quot;Dr&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\\D\\r\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"dd-mm-yyyy\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"[$&#8377;-4009]\\ #,##0.00\"/>"
        "<numFmt numFmtId=\"168\" formatCode=\"#,##0 &quot;Cr&quot;;[Red]-#,##0 &quot;Dr&quot;\"/>"
        "<numFmt numFmtId=\"169\" formatCode=\"0.0 &quot;kg&quot; 0\"/>"
        "<numFmt numFmtId=\"170\" formatCode=\"0 &quot; &quot;\"/>"
        "</numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"164\"/></cellStyleXfs>"
        "<cellXfs count=\"9\"><xf numFmtId=\"164\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"168\"/>"
        "<xf numFmtId=\"169\"/><xf numFmtId=\"170\"/><xf numFmtId=\"14\"/></cellXfs>";
    struct Case {
        const char* cell;
        const char* want;
    } cases[] = {
        {"<c r=\"A1\" s=\"1\"><v>1234.5</v></c>", "1234.5 Dr"},
        {"<c r=\"A1\" s=\"0\"><v>1234.5</v></c>", "1234.5"},  // style 0 gets nothing
        {"<c r=\"A1\" s=\"2\"><v>10</v></c>", "10 Dr"},       // backslash-escaped letters
        {"<c r=\"A1\" s=\"3\"><v>45383</v></c>", "45383"},    // a date format
        {"<c r=\"A1\" s=\"4\"><v>5</v></c>", "5"},            // currency in brackets only
        {"<c r=\"A1\" s=\"5\"><v>-5</v></c>", "-5 Cr"},       // the positive section's text
        {"<c r=\"A1\" s=\"6\"><v>1.5</v></c>", "1.5"},        // text before the last placeholder
        {"<c r=\"A1\" s=\"7\"><v>1</v></c>", "1"},            // spaces only
        {"<c r=\"A1\" s=\"8\"><v>1</v></c>", "1"},            // built-in format
        {"<c r=\"A1\" s=\"9\"><v>1</v></c>", "1"},            // past the list
        {"<c r=\"A1\" s=\"1\"></c>", ""},                     // no value, no suffix
        {"<c r=\"A1\" s=\"1\" t=\"str\"><v>x</v></c>", "x"},  // only numbers get one
    };
    for (const auto& c : cases) {
        const Grid g = read_rows(std::string("<row r=\"1\">") + c.cell + "</row>", "", styles);
        ASSERT_EQ(g.size(), 1u) << c.cell;
        // at() throws if the row is empty, which the assertion on the grid does not cover.
        EXPECT_EQ(g[0].at(0), c.want) << c.cell;
    }
}

// Damage in the sheet's text is not an error, unlike damage to the archive: whatever was read up
// to that point is returned. In the first case A1's content swallows the B1 cell, yet its value is
// the first <v> inside, 1, and B1 is left as a gap before C1.
TEST(XlsxSheet, BrokenSheetTextEndsQuietly) {
    // A cell's content runs to the next "</c>", even past another cell's tag.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>1</v><c r=\"B1\"><v>2</v></c><c r=\"C1\"><v>3</v></c></row>"),
              Grid({{"1", "", "3"}}));
    // Without "</c>" it runs to the row's end; the row's later cells are lost.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>1</v><c r=\"B1\"><v>2</v></row>"
                        "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row>"),
              Grid({{"1"}, {"3"}}));
    // A cell tag without ">" ends its row.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"</row>"), Grid({{"1"}}));
    // A row without "</row>" ends the reading.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c>"),
              Grid({{"1"}}));
    // A value without "</v>" is empty.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\"><v>12</c></row>"), Grid({{""}}));
}

TEST(XlsxSheet, BoundsOnRowsColumnsCellsAndText) {
    // The largest sheet allowed: XFD is 24 * 676 + 6 * 26 + 4 = 16384 columns. The rows before the
    // last are empty, so only that one row has cells.
    EXPECT_EQ(read_rows("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>").size(), 1048576u);
    // The row number alone is enough to be refused, even with no cells in the row.
    EXPECT_EQ(error_of([] { read_rows("<row r=\"1048577\"/>"); }), "The sheet is too large to read (more than 1048576 rows)");
    // A number too long for any integer type has to end in the same refusal and not wrap round to
    // a small row.
    EXPECT_EQ(error_of([] { read_rows("<row r=\"99999999999999999999999\"/>"); }),
              "The sheet is too large to read (more than 1048576 rows)");
    // XFE is column 16385, the first one over.
    EXPECT_EQ(error_of([] { read_rows("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"); }),
              "The sheet is too large to read (more than 16384 columns)");
    // The same for column letters: a very long run must not overflow into a valid column.
    EXPECT_EQ(error_of([] { read_rows("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ1\"/></row>"); }),
              "The sheet is too large to read (more than 16384 columns)");

    xlsx::Limits small;
    small.cells = 10;
    small.text_bytes = 20;
    small.shared_strings = 2;
    // K is column 11. Only one cell is written, but the ten gaps before it take up entries too and
    // are counted.
    EXPECT_EQ(error_of([&] { xlsx::read_xlsx_sheet(workbook("<row r=\"1\"><c r=\"K1\"/></row>"), 0, small); }),
              "The sheet is too large to read (more than 10 cells)");
    // J is column 10, which just reaches the bound and is accepted.
    EXPECT_EQ(xlsx::read_xlsx_sheet(workbook("<row r=\"1\"><c r=\"J1\"/></row>"), 0, small)[0].size(), 10u);
    // One shared string used by many cells.
    const std::string cells = "<c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c>";
    // The shared text has 8 bytes and is counted at each use: 3 * 8 = 24 is over 20, although the
    // file holds it once.
    EXPECT_EQ(error_of([&] {
                  xlsx::read_xlsx_sheet(workbook("<row>" + cells + "</row>", "<si><t>12345678</t></si>"), 0, small);
              }),
              "The sheet is too large to read (more than 20 bytes of text)");
    // The bound on shared strings applies even though no cell uses them, and the message speaks of
    // the workbook, to which the list belongs.
    EXPECT_EQ(error_of([&] {
                  xlsx::read_xlsx_sheet(workbook("<row/>", "<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si>"), 0, small);
              }),
              "The workbook is too large to read");
}

// ---------------------------------------------------------------------------
// Workbook structure.

TEST(XlsxWorkbook, SheetsAndTheirPaths) {
    // r1 to r3 are three ways of writing a target: relative to xl/, absolute, and with xl/ already
    // in front. Each has to end as a member name that starts with xl/. The Id r4 appears twice,
    // and the later target counts.
    const std::string rels =
        "<Relationships>"
        "<Relationship Id=\"r1\" Target=\"worksheets/a.xml\"/>"
        "<Relationship Id=\"r2\" Target=\"/xl/worksheets/b.xml\"/>"
        "<Relationship Id=\"r3\" Target=\"xl/worksheets/c.xml\"/>"
        "<Relationship Id=\"r4\" Target=\"worksheets/old.xml\"/><Relationship Id=\"r4\" Target=\"worksheets/d&amp;e.xml\"/>"
        "</Relationships>";
    // Sheet E refers to an Id that no relationship has, so its path stays empty.
    const std::string wb =
        "<workbook><sheets><sheet name=\"A &amp; Co\" sheetId=\"1\" r:id=\"r1\"/>"
        "<sheet name=\"B\" r:id=\"r2\"/><sheet name=\"C\" r:id=\"r3\"/><sheet name=\"D\" r:id=\"r4\"/>"
        "<sheet name=\"E\" r:id=\"r9\"/><sheet name='F' r:id='r1'/></sheets></workbook>";
    // The member map is filled by hand, so no archive is involved in this test.
    const zip::Members m = {{"xl/workbook.xml", wb}, {"xl/_rels/workbook.xml.rels", rels}};
    const auto sheets = xlsx::workbook_sheets(m);
    // Sheets E and F are listed though they lack a path, because sheets are chosen by position and
    // dropping one would renumber the rest.
    ASSERT_EQ(sheets.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"A & Co", "xl/worksheets/a.xml"}, {"B", "xl/worksheets/b.xml"}, {"C", "xl/worksheets/c.xml"},
        {"D", "xl/worksheets/d&e.xml"},    {"E", ""},                    {"", ""},  // single quotes are not read
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sheets[i].name, want[i].first) << i;
        EXPECT_EQ(sheets[i].path, want[i].second) << i;
    }
    // Without relationships every path is empty.
    EXPECT_EQ(xlsx::workbook_sheets({{"xl/workbook.xml", wb}})[0].path, "");
    // Without xl/workbook.xml there is nothing to list, so this is an error, while missing
    // relationships above are not.
    EXPECT_EQ(error_of([] { xlsx::workbook_sheets({{"xl/other.xml", ""}}); }), "Not an Excel workbook");
}

TEST(XlsxWorkbook, MissingParts) {
    // A valid ZIP archive, but with no workbook part in it.
    EXPECT_EQ(error_of([] { xlsx::read_xlsx_sheet(build_zip({{"a.txt", "x"}}), 0); }), "Not an Excel workbook");
    const std::string no_sheet = build_zip({
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/s.xml\"/></Relationships>"},
    });
    // The sheet is listed and its relationship resolves, but the archive has no member at that
    // path.
    EXPECT_EQ(error_of([&] { xlsx::read_xlsx_sheet(no_sheet, 0); }), "The sheet could not be read");
    // An index past the list gets its own message, even when the listed sheet itself cannot be
    // read.
    EXPECT_EQ(error_of([&] { xlsx::read_xlsx_sheet(no_sheet, 1); }), "The workbook has no sheet 2");
    // No shared strings or styles: shared-string cells are empty, numbers plain.
    EXPECT_EQ(read_rows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1.50</v></c></row>"),
              Grid({{"", "1.5"}}));
}

// ---------------------------------------------------------------------------
// XML helpers.

TEST(XlsxXml, Unescape) {
    // A reference that cannot be decoded is left exactly as written. That covers unknown names,
    // missing or wrong digits, 0, the surrogate D800, values past 10FFFF and a missing semicolon.
    // In "&&amp;" the first & is kept and decoding goes on at the second.
    const std::pair<const char*, const char*> cases[] = {
        {"a &amp; b", "a & b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#X43;&#8377;&#x1F600;", "ABC\xE2\x82\xB9\xF0\x9F\x98\x80"},
        {"&#xE9;", "\xC3\xA9"},
        {"&#0000065;", "A"},
        {"&nbsp; &#; &#x; &#12a; &#x110000; &#0; &#xD800;", "&nbsp; &#; &#x; &#12a; &#x110000; &#0; &#xD800;"},
        {"fish & chips", "fish & chips"},
        {"A & B &amp; C", "A & B & C"},
        {"&&amp;", "&&"},
        {"trailing &", "trailing &"},
        {"&amp", "&amp"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(xlsx::xml_unescape(in), want) << in;
}

// The texts of all <t> elements are joined with nothing between them. Spaces inside a run are
// kept, a self-closing element adds nothing, and a run without its end tag is dropped while the
// text before it stays.
TEST(XlsxXml, TextRuns) {
    const std::pair<const char*, const char*> cases[] = {
        {"<si><t>one</t></si>", "one"},
        {"<r><t>a</t></r><r><t xml:space=\"preserve\"> b</t></r>", "a b"},
        {"<t/><t /><t>x</t>", "x"},
        {"<tr><t>y</t></tr>", "y"},  // <tr> is no text element
        {"<t>a &amp; b</t>", "a & b"},
        {"<t>a</t><t>unclosed", "a"},
        {"<t", ""},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(xlsx::xml_text_runs(in), want) << in;
}

TEST(XlsxXml, Attributes) {
    // The tag ends inside an open quote and has no ">", so the search for a closing quote has to
    // stop at the end of the text.
    const char* tag = "<c r=\"B2\" s=\"3\" t=\"s\" xr:uid=\"x\" note=\"a &amp; b\" q='single' broken=\"open";
    EXPECT_EQ(xlsx::xml_attr(tag, "r"), "B2");
    EXPECT_EQ(xlsx::xml_attr(tag, "s"), "3");
    EXPECT_EQ(xlsx::xml_attr(tag, "t"), "s");
    // Finding "uid" inside "xr:uid" would wrongly give x, so the whole name must match.
    EXPECT_EQ(xlsx::xml_attr(tag, "uid"), "");  // a prefixed name is another name
    EXPECT_EQ(xlsx::xml_attr(tag, "xr:uid"), "x");
    EXPECT_EQ(xlsx::xml_attr(tag, "note"), "a & b");
    EXPECT_EQ(xlsx::xml_attr(tag, "q"), "");
    // The value has no closing quote and counts as absent, the same as a name that is not there.
    EXPECT_EQ(xlsx::xml_attr(tag, "broken"), "");
    EXPECT_EQ(xlsx::xml_attr(tag, "missing"), "");
}

}  // namespace
