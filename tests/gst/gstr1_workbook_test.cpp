// The GSTR-1 offline-tool workbook read back with the program's own xlsx
// reader: the 22 sheets in order with their titles and heads, summaries that
// add the entries as written, amounts equal to the JSON file's to the paisa,
// the e-commerce cess, and the UQC texts of the HSN sheets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/json.h"
#include "foundation/numbers.h"
#include "foundation/xlsx.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "tests/gst/gstr1_fixture.h"

namespace {

using WorkbookMonth = gt::Gstr1Company;

// The workbook's sheets by name, each as a grid of texts.
std::map<std::string, xlsx::Grid> read_workbook(const std::string& bytes) {
    std::map<std::string, xlsx::Grid> out;
    // Opened here only to list the sheets; read_xlsx_sheet takes the raw bytes again and finds a
    // sheet by its position in that list.
    const zip::Members members = zip::open_zip(bytes);
    const std::vector<xlsx::SheetRef> sheets = xlsx::workbook_sheets(members);
    for (std::size_t i = 0; i < sheets.size(); ++i)
        out[sheets[i].name] = xlsx::read_xlsx_sheet(bytes, static_cast<int>(i));
    return out;
}

// A cell outside the grid reads as empty text, so short rows need no bounds checks in the tests.
// It also means that an expected "" does not tell a blank cell from an absent one; where that
// matters the tests check the grid's size as well.
std::string grid_cell(const xlsx::Grid& g, std::size_t row, std::size_t col) {
    return row < g.size() && col < g[row].size() ? g[row][col] : std::string();
}

// Compares amounts as whole paise, so "0.13" and "0.130" are the same and no test depends on how a
// number is printed.
std::int64_t cell_paise(const xlsx::Grid& g, std::size_t row, std::size_t col) {
    return to_paise(parse_double(grid_cell(g, row, col)));
}

TEST_F(WorkbookMonth, EmptyPeriodHasTheToolsSheetsTitlesAndZeroSummaries) {
    // Filled by hand with nothing but the period, so the sheets show what the writer puts out when
    // no table has an entry.
    gst::Gstr1Data d;
    d.from = 20260401;
    d.to = 20260430;
    const std::string bytes = gst::write_gstr1_workbook(b, d);
    const zip::Members members = zip::open_zip(bytes);
    std::vector<std::string> names;
    for (const xlsx::SheetRef& s : xlsx::workbook_sheets(members)) names.push_back(s.name);
    const std::vector<std::string> expected = {"Help Instruction",
                                               "b2b,sez,de",
                                               "b2ba",
                                               "b2cl",
                                               "b2cla",
                                               "b2cs",
                                               "b2csa",
                                               "cdnr",
                                               "cdnra",
                                               "cdnur",
                                               "cdnura",
                                               "exp",
                                               "expa",
                                               "at",
                                               "ata",
                                               "atadj",
                                               "atadja",
                                               "exemp",
                                               "hsn(b2b)",
                                               "hsn(b2c)",
                                               "docs",
                                               "eco"};
    EXPECT_EQ(names, expected);

    const auto book = read_workbook(bytes);
    EXPECT_EQ(grid_cell(book.at("Help Instruction"), 1, 0),
              std::string("GSTIN ") + gt::kOwnGstin + "    Period 1-Apr-26 to 30-Apr-26");
    // The sheets tested here share one layout: row 0 has the title, row 1 the summary labels, row
    // 2 the summary values, row 3 the column heads, and entries start at row 4. An empty summary
    // list means that no summary value is checked for that sheet.
    struct Case {
        const char* sheet;
        const char* title;
        std::size_t heads;
        std::vector<std::pair<std::size_t, const char*>> summary;  // column, row 3 text
    } cases[] = {
        {"b2b,sez,de", "Summary For B2B(4)", 13, {{0, "0"}, {2, "0"}, {4, "0"}, {11, "0"}, {12, "0"}}},
        {"b2cl", "Summary For B2CL(5)", 9, {{0, "0"}, {2, "0"}, {6, "0"}, {7, "0"}}},
        {"b2cs", "Summary For B2CS(7)", 7, {{4, "0"}, {5, "0"}}},
        {"cdnur", "Summary For CDNUR(9B)", 10, {{1, "0"}, {5, "0"}}},
        {"exp", "Summary For EXP(6)", 10, {{1, "0"}, {5, "0"}, {9, "0"}}},
        {"at", "Summary For Advance Received (11B) ", 5, {}},
        {"atadja", "Summary For Amendement Of Adjustment Advances", 7, {}},
        {"hsn(b2c)", "Summary For HSN(12)", 11, {{0, "0"}, {10, "0"}}},
        {"docs", "Summary of documents issued during the tax period (13)", 5, {{3, "0"}, {4, "0"}}},
        {"eco", "Summary For Supplies through ECO-14", 8, {{1, "0"}, {7, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        const xlsx::Grid& g = book.at(c.sheet);
        EXPECT_EQ(grid_cell(g, 0, 0), c.title);
        // The at() call throws when the sheet stops before its heads, where grid_cell would only
        // give empty text.
        EXPECT_EQ(g.at(3).size(), c.heads);
        EXPECT_FALSE(grid_cell(g, 3, c.heads - 1).empty());
        for (const auto& [col, text] : c.summary) EXPECT_EQ(grid_cell(g, 2, col), text) << col;
        EXPECT_EQ(g.size(), 4u);  // no entry rows
    }
    const xlsx::Grid& exemp = book.at("exemp");
    // This sheet keeps its four fixed lines of supply kinds even when there is nothing to report:
    // 4 rows of heading and 4 lines make 8, and index 7 is the last line.
    ASSERT_EQ(exemp.size(), 8u);
    EXPECT_EQ(grid_cell(exemp, 7, 0), "Intra-State supplies to unregistered persons");
}

TEST_F(WorkbookMonth, AmountsAgreeWithTheJsonAndTotalsAddTheEntriesShown) {
    // Amounts at half a paisa, where printing without rounding first and the
    // JSON's rounding part ways, and three lines whose total rounds apart
    // from the sum of the lines as shown.
    gst::Gstr1Data d;
    d.to = 20260930;
    gst::GstDoc doc;
    doc.gstin = gt::kDelhiGstin;
    doc.number = "H-1";
    doc.pos = "07-Delhi";
    doc.date = 20260903;
    doc.inter = 1;
    doc.value = 0.125;
    // Each line is rate, taxable, IGST, CGST, SGST and cess. Three taxable values of 0.005 show as
    // 0.01 each and add to 0.03, while their raw sum 0.015 would round to 0.02.
    doc.lines = {
        {5, 0.005, 0.125, 0, 0, 0.005}, {12, 0.005, 2.675, 0, 0, 0.005}, {18, 0.005, 1.005, 0, 0, 0.005}};
    d.b2b.push_back(doc);
    // Quantity 2.456 has three decimals and IGST 0.125 ends in half a paisa, so both have to be
    // rounded before they are written.
    d.hsnb2b.push_back({"8471", "Widget", "NOS", 2.456, 0.125, 18, 0.125, 0.125, 0, 0, 0});
    const Json j = json_parse(gst::write_gstr1_json(b, d));
    const auto book = read_workbook(gst::write_gstr1_workbook(b, d));

    const xlsx::Grid& b2b = book.at("b2b,sez,de");
    // There is one buyer with one invoice, so index 0 at both levels reaches the rate lines, which
    // stand in the order of doc.lines.
    const Json& items = j.get("b2b").items.at(0).get("inv").items.at(0).get("itms");
    // Four heading rows and one row for each of the three rate lines.
    ASSERT_EQ(b2b.size(), 7u);
    // Adds the entries as a reader of the sheet sees them, already rounded, for comparison with
    // the summary cell.
    std::int64_t shown = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Json& det = items.items.at(i).get("itm_det");
        EXPECT_EQ(cell_paise(b2b, 4 + i, 11), to_paise(parse_double(det.get("txval").text)));
        EXPECT_EQ(cell_paise(b2b, 4 + i, 12), to_paise(parse_double(det.get("csamt").text)));
        EXPECT_EQ(cell_paise(b2b, 4 + i, 4), 13);  // the invoice value 0.125, as the JSON's "val"
        shown += cell_paise(b2b, 4 + i, 11);
    }
    EXPECT_EQ(j.get("b2b").items[0].get("inv").items[0].get("val").text, "0.13");
    EXPECT_EQ(cell_paise(b2b, 2, 11), shown);  // 0.03, not the rounded sum 0.02
    // Cess follows the same rule as taxable value: three entries shown as 0.01 make 3 paise.
    EXPECT_EQ(cell_paise(b2b, 2, 12), 3);

    const xlsx::Grid& hsn = book.at("hsn(b2b)");
    const Json& line = j.get("hsn").get("hsn_b2b").items.at(0);
    EXPECT_EQ(grid_cell(hsn, 4, 2), "NOS-NUMBERS");
    EXPECT_EQ(grid_cell(hsn, 4, 1), "");  // no description
    // A quantity is no amount of money, but to_paise serves here to compare it at two decimals:
    // 2.456 is written as 2.46, which gives 246.
    EXPECT_EQ(cell_paise(hsn, 4, 3), to_paise(parse_double(line.get("qty").text)));
    EXPECT_EQ(cell_paise(hsn, 4, 3), 246);
    EXPECT_EQ(cell_paise(hsn, 4, 7), to_paise(parse_double(line.get("iamt").text)));
    EXPECT_EQ(cell_paise(hsn, 4, 7), 13);
}

TEST_F(WorkbookMonth, MonthSheetsHoldTheDataAndTheOperatorsCess) {
    book_month();
    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    const auto book = read_workbook(gst::write_gstr1_workbook(b, d));

    // The sheet has a row for each rate line, not for each invoice, so an invoice with two rates
    // takes two rows.
    std::size_t b2b_rows = 0;
    for (const gst::GstDoc& doc : d.b2b) b2b_rows += doc.lines.size();
    const xlsx::Grid& b2b = book.at("b2b,sez,de");
    EXPECT_EQ(b2b.size(), 4 + b2b_rows);
    // The summary counts invoices and not rows, so an invoice with several rates still counts
    // once.
    EXPECT_EQ(grid_cell(b2b, 2, 2), std::to_string(d.b2b.size()));
    // Counts different buyers: the month's six B2B invoices go to two of them.
    EXPECT_EQ(grid_cell(b2b, 2, 0), "2");  // Ravi Stores and Delhi Mart
    for (std::size_t r = 4; r < b2b.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid_cell(b2b, r, 8), "Regular B2B");
        EXPECT_EQ(grid_cell(b2b, r, 7), "");
    }
    const xlsx::Grid& eco = book.at("eco");
    // One operator gives one entry row below the four heading rows, so the summary in row 2 has to
    // show the same cess as the entry in row 4.
    ASSERT_EQ(eco.size(), 5u);
    EXPECT_EQ(grid_cell(eco, 4, 1), gt::kEcoGstin);
    EXPECT_EQ(grid_cell(eco, 4, 2), "Shopkart Operator");
    EXPECT_EQ(cell_paise(eco, 4, 7), 9000);  // the masala sale's cess through the operator
    EXPECT_EQ(cell_paise(eco, 2, 7), 9000);
    const xlsx::Grid& cdnur = book.at("cdnur");
    // The month's single large unregistered credit note has one rate line, hence one entry row.
    ASSERT_EQ(cdnur.size(), 5u);
    EXPECT_EQ(grid_cell(cdnur, 4, 0), "B2CL");
    EXPECT_EQ(grid_cell(cdnur, 4, 4), "21-Orissa");
    EXPECT_EQ(book.at("hsn(b2c)").size(), 4 + d.hsnb2c.size());
    EXPECT_EQ(book.at("docs").size(), 4 + d.docs.size());
}

// The lookup is exact and case-sensitive. A code that is not in the list comes back unchanged, as
// "XYZ", small "nos" and the empty text do, so an unknown unit still reaches the sheet.
TEST(Gstr1WorkbookUnits, UqcTextsOfTheToolsPickList) {
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"NOS", "NOS-NUMBERS"}, {"GMS", "GMS-GRAMMES"}, {"OTH", "OTH-OTHERS"},
        {"NA", "NA"},           {"QTL", "QTL-QUINTAL"}, {"PRS", "PRS-PAIRS"},
        {"nos", "nos"},         {"XYZ", "XYZ"},         {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(gst::uqc_text(c.code), c.text);
    }
}

TEST(Gstr1WorkbookUnits, SummaryRowsPlaceLabelsAndCountsByColumn) {
    std::vector<prt::Sheet> book;
    // The result is an index into book, not a reference, and it is used again below to find the
    // sheet after the summary rows are filled.
    const int s = prt::add_table_sheet(book, "t", "T", {"A", "B", "C"});
    // The sheet has columns 0 to 2. The label for column 5 and the value for column 3, the first
    // one past the end, have no place and must be dropped without widening the rows.
    gst::fill_summary_rows(book, s, {{0, "Count"}, {2, "Sum"}, {5, "Dropped"}},
                           {{0, {"4", true, -1}}, {2, {"1.50", true, -1}}, {3, {"9", true, -1}}});
    const prt::Sheet& sh = book[static_cast<std::size_t>(s)];
    ASSERT_EQ(sh.rows[1].size(), 3u);
    ASSERT_EQ(sh.rows[2].size(), 3u);
    EXPECT_EQ(sh.rows[1][2].text, "Sum");
    EXPECT_EQ(sh.rows[1][1].text, "");
    // Both values went in with style -1. The one under "Count" comes out with the count style,
    // while the one under "Sum" keeps -1.
    EXPECT_EQ(sh.rows[2][0].style, prt::kStyleSummaryCount);
    EXPECT_EQ(sh.rows[2][2].style, -1);
    EXPECT_EQ(sh.rows[2][2].text, "1.50");
}

}  // namespace
