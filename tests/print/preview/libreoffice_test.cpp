// Our xlsx workbooks read by LibreOffice: converted headless to CSV, every
// sheet gives back the cells we wrote (texts with quotes, commas, markup
// characters and Indian scripts, numbers, gaps). Skipped when soffice is
// missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "print/files/xlsx.h"
#include "tests/print/outside.h"
#include "tests/support/test_support.h"

namespace print_screens_test {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// RFC 4180 records; trailing empty cells and rows dropped (LibreOffice pads
// every row to the sheet's used width).
Rows parse_csv(const std::string& text) {
    // One pass over the text with three pieces of state: the cell being read, the row it belongs
    // to and whether a quote is open. Separators count only while no quote is open.
    Rows rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    // Closes the last cell, which has no comma after it, and then trims. A blank line becomes a
    // row of one empty cell and so an empty row, which is kept so that gaps between rows survive.
    auto end_row = [&] {
        row.push_back(cell);
        cell.clear();
        while (!row.empty() && row.back().empty()) row.pop_back();
        rows.push_back(row);
        row.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Inside quotes a doubled quote stands for one and both characters are used up, so "M/s.
        // ""Om"" Traders, Pune" comes back as M/s. "Om" Traders, Pune in a single cell.
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
            else if (c == '"') quoted = false;
            else cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            // Reached only outside quotes, so the line break within "Line one\nline two" stays in
            // its cell.
            end_row();
        } else if (c != '\r') {
            cell += c;
        }
    }
    // Takes in a last record without a newline. After a final newline both are empty and no extra
    // row is made.
    if (!cell.empty() || !row.empty()) end_row();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// Trims the same way as parse_csv, since otherwise a written empty cell at a row's end would count
// as a difference. Empty cells inside a row stay: "<Tag> & Sons", "", "-0.25" keeps its three.
Rows texts_of(const prt::Sheet& s) {
    Rows out;
    for (const auto& r : s.rows) {
        std::vector<std::string> row;
        for (const prt::SheetCell& c : r) row.push_back(c.text);
        while (!row.empty() && row.back().empty()) row.pop_back();
        out.push_back(row);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// t makes a text cell and n a number cell. Both hold their value as a string, so numbers too are
// compared by their written form.
prt::SheetCell t(const std::string& s, int style = -1) { return {s, false, style}; }
prt::SheetCell n(const std::string& s, int style = prt::kStyleDataNumber) { return {s, true, style}; }

// Converts the workbook with LibreOffice; sheet name -> CSV rows.
std::map<std::string, Rows> through_libreoffice(const std::string& xlsx) {
    testsupport::TempDir dir;
    testsupport::write_file(dir.path() / "book.xlsx", xlsx);
    // Comma, double quote, UTF-8, from line 1, raw values (not as shown), every sheet.
    const std::string filter = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";
    // The names "out" and "book.xlsx" can be relative because soffice() first changes into the
    // directory. The filter is quoted for the shell because of its spaces and brackets.
    const printtest::Run r =
        printtest::soffice(dir.path(), "--convert-to '" + filter + "' --outdir out book.xlsx");
    std::map<std::string, Rows> sheets;
    EXPECT_EQ(r.status, 0) << r.output;
    std::error_code ec;
    // With `ec` a missing "out" directory leaves the map empty instead of throwing, and the
    // caller's check on the sheet count then fails.
    for (const auto& e : fs::directory_iterator(dir.path() / "out", ec)) {
        const std::string name = e.path().stem().string();  // book-<sheet>
        // The file book-b2b.csv has the stem "book-b2b", and dropping five characters leaves the
        // sheet name "b2b". A name without that prefix is kept whole.
        sheets[name.rfind("book-", 0) == 0 ? name.substr(5) : name] = parse_csv(testsupport::read_file(e.path()));
    }
    return sheets;
}

TEST(LibreOfficeOutside, ConvertsOurWorkbookToTheSameCells) {
    if (!printtest::have("soffice")) GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    std::vector<prt::Sheet> book;
    prt::Sheet s;
    s.name = "Sales";
    // The values are ones a reader could easily change: "0001" would lose its zeros as a number,
    // "=not a formula" could be calculated, the padded text could be trimmed, and the empty row
    // must come back as a gap.
    s.rows = {
        {t("Party", prt::kStyleColumnHead), t("Invoice", prt::kStyleColumnHead), t("Amount", prt::kStyleColumnHead)},
        {t("M/s. \"Om\" Traders, Pune"), t("INV/26-27/001"), n("1234.5")},
        {t("<Tag> & Sons"), t(""), n("-0.25")},
        {t("राम ट्रेडर्स ₹"), t("0001"), n("12345678.9")},
        {},
        {t("after a gap"), t("  padded  "), n("0")},
        {t("Line one\nline two"), t("=not a formula"), n("100")},
    };
    s.bold_rows = {0};
    s.freeze_rows = 1;
    book.push_back(s);
    const int tbl = prt::add_table_sheet(book, "b2b", "Summary For B2B(4)",
                                         {"GSTIN/UIN of Recipient", "Invoice Number", "Invoice Value"});
    // The sheet is reached through the returned index, as `book` owns it.
    book[static_cast<std::size_t>(tbl)].rows.push_back({t("27AAPFU0939F1ZV"), t("A-1"), n("1180")});

    const auto sheets = through_libreoffice(prt::write_xlsx(book));
    ASSERT_EQ(sheets.size(), book.size());
    for (const prt::Sheet& sheet : book) {
        SCOPED_TRACE(sheet.name);
        ASSERT_EQ(sheets.count(sheet.name), 1u);
        EXPECT_EQ(sheets.at(sheet.name), texts_of(sheet));
    }
}

TEST(LibreOfficeOutside, ReadsAOneTableWorkbook) {
    if (!printtest::have("soffice")) GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    const Rows rows = {{"Name", "Under", "Opening"}, {"Cash", "Cash-in-Hand", "5,000.00 Dr"}, {"Bank; HDFC", "Bank Accounts", ""}};
    const auto sheets = through_libreoffice(prt::table_to_xlsx("Ledgers", rows));
    ASSERT_EQ(sheets.size(), 1u);
    Rows want = rows;
    // The last row ends in an empty cell, which parse_csv drops, so two cells are expected there.
    want[2].pop_back();
    EXPECT_EQ(sheets.begin()->second, want);
}

}  // namespace
}  // namespace print_screens_test
