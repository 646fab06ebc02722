// The Excel import checked against outside programs: workbooks made by
// openpyxl and by LibreOffice read as openpyxl reads them, the templates read
// back by both, the GSTIN check against python-stdnum, and sqlite3's view of
// the books after an import and after one that failed on its last row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/xlsx.h"
#include "import_xl/plan.h"
#include "tests/import_xl/xla_fixture.h"
#include "tests/print/outside.h"
#include "tests/support/app_harness.h"

namespace {

// Runs a python3 script (written to dir/name) with arguments; its output.
std::string xla_python(const testsupport::TempDir& dir, const std::string& name, const std::string& script,
                       const std::string& args) {
    // The argument string goes to the shell as it stands, so callers put their own quotes around
    // paths. Python's warnings are switched off because callers compare the output character by
    // character.
    testsupport::write_file(dir.str(name), script);
    const auto r = testsupport::run_command("/usr/bin/python3 -W ignore '" + dir.str(name) + "' " + args);
    // An EXPECT, because googletest's ASSERT macros cannot be used in a function that returns a
    // value. A failed script marks the test as failed, and its output still goes back to the
    // caller.
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

// The first sheet as openpyxl reads it with data_only=True: one line per row,
// cells joined by tabs, numbers as the xlsx reader writes them (whole numbers
// plainly, others with ten significant digits), dates as serial numbers,
// booleans as TRUE / FALSE; trailing empty cells and rows dropped.
const char* const kDumpFirstSheet = R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import to_excel
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws = wb.worksheets[0]
def text(v):
    if v is None: return ''
    if isinstance(v, bool): return 'TRUE' if v else 'FALSE'
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)): v = to_excel(v)
    if isinstance(v, (int, float)):
        if -1e15 < v < 1e15 and v == int(v): return str(int(v))
        return '%.10g' % v
    return str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')
lines = []
for row in ws.iter_rows():
    cells = [text(c.value) for c in row]
    while cells and cells[-1] == '': cells.pop()
    lines.append('\t'.join(cells))
while lines and lines[-1] == '': lines.pop()
sys.stdout.write(''.join(l + '\n' for l in lines))
)PY";

// The same text of the xlsx reader's grid.
std::string xla_grid_text(const xlsx::Grid& grid) {
    std::vector<std::string> lines;
    for (const auto& row : grid) {
        std::vector<std::string> cells;
        for (const std::string& c : row) {
            std::string t;
            for (char ch : c) {
                // Tabs and line breaks inside a cell are escaped because the same characters
                // separate cells and rows in the result. The backslash needs escaping too, or a
                // cell holding a real tab and one holding a backslash and a "t" would read alike.
                // The Python dump gets the same text by replacing backslashes first.
                if (ch == '\\') t += "\\\\";
                else if (ch == '\t') t += "\\t";
                else if (ch == '\n') t += "\\n";
                else t += ch;
            }
            cells.push_back(t);
        }
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
        // An empty row between filled ones stays as an empty line, such as row 2 of the made
        // workbook, so a row the reader dropped or added shows up as a shift. Only empty rows at
        // the end are cut, as in the Python dump.
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// A ledger workbook of every kind of cell: shared and inline strings,
// numbers, booleans, a date, formulas, a merged area, and two more sheets.
const char* const kMakeBook = R"PY(
import sys, datetime, zipfile, re, openpyxl
out = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Parties'
ws.append(['Party master'])
ws.append([])
ws.append(['Name', 'Group', 'Opening Balance', 'Dr/Cr', 'Credit Days', 'Bill wise', 'Since', 'Note'])
ws.append(['Mehta & Sons <Pune>', 'Sundry Debtors', 12500, 'Dr', 30, True, datetime.date(2026, 4, 1), 'tab\there'])
ws.append(['Shah Brothers', 'Creditors', 1234.5678, 'Cr', 45.5, False, datetime.datetime(2025, 12, 31, 18, 30), ''])
ws.append(['INLINE-NAME', 'Sundry Debtors', -0.1, None, None, None, None, 'line\nbreak'])
ws.append(['Formula Party', 'Sundry Debtors', '=C4*2', 'Dr', '=E4+1', None, None, '=A4&"!"'])
ws.append(['Big Numbers', 'Sundry Debtors', 123456789012345678, None, 1e-7, None, None, 0.30000000000000004])
ws.append(['Merged Party', 'Sundry Debtors', 10, 'Dr'])
ws.merge_cells('E9:G10')
ws['E9'] = 'merged note'
ws.append(['Unicode \u0916\u093e\u0924\u093e', 'Sundry Debtors', 5, 'Cr'])
ws['G4'].number_format = 'yyyy-mm-dd'
ws['G5'].number_format = 'dd/mm/yyyy hh:mm'
other = wb.create_sheet('Second')
other.append(['Name', 'Group'])
other.append(['Only In Second', 'Sundry Debtors'])
wb.create_sheet('Third').append(['Name'])
wb.save(out)
# openpyxl writes every text as an inline string: the texts of rows 1 to 5
# become shared strings, as Excel writes them.
z = zipfile.ZipFile(out)
parts = {n: z.read(n) for n in z.namelist()}
z.close()
shared = []
def to_shared(m):
    if int(re.sub('[A-Z]', '', m.group(1))) > 5: return m.group(0)
    shared.append(m.group(3))
    return '<c r="%s"%s t="s"><v>%d</v></c>' % (m.group(1), m.group(2), len(shared) - 1)
sheet = parts['xl/worksheets/sheet1.xml'].decode('utf-8')
sheet = re.sub(r'<c r="([A-Z]+[0-9]+)"([^>]*?) t="inlineStr"><is>(<t[^>]*>.*?</t>|<t/>)</is></c>', to_shared, sheet,
               flags=re.S)
assert len(shared) > 10 and 't="inlineStr"' in sheet, sheet[:3000]
parts['xl/worksheets/sheet1.xml'] = sheet.encode('utf-8')
parts['xl/sharedStrings.xml'] = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
    % (len(shared), len(shared), ''.join('<si>%s</si>' % t for t in shared))).encode('utf-8')
types = parts['[Content_Types].xml'].decode('utf-8')
parts['[Content_Types].xml'] = types.replace('</Types>', '<Override PartName="/xl/sharedStrings.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode()
rels = parts['xl/_rels/workbook.xml.rels'].decode('utf-8')
parts['xl/_rels/workbook.xml.rels'] = rels.replace('</Relationships>', '<Relationship Id="rIdXlaShared" '
    'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
    'Target="sharedStrings.xml"/></Relationships>').encode()
z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)
for name, data in parts.items(): z.writestr(name, data)
z.close()
)PY";

// Adds nothing to its base, which supplies the dir, b and path that the tests use; the class only
// gives these tests a suite name of their own.
class XlaOfficeOutside : public xlat::XlaCompany {};

// Three files go through the same comparison: the openpyxl workbook, LibreOffice's own save of it,
// and a CSV that LibreOffice turned into a workbook.
TEST_F(XlaOfficeOutside, SheetsReadAsOpenpyxlReadsThem) {
    const std::string book = dir.str("book.xlsx");
    // The script saves the workbook and then rewrites its zip, so texts in rows 1 to 5 are shared
    // strings and later ones stay inline. One sheet thus takes the reader through both ways of
    // storing text.
    xla_python(dir, "make.py", kMakeBook, "'" + book + "'");
    // A CSV of the kind users save from other programs.
    testsupport::write_file(dir.str("csvbook.csv"),
                            "Name,Group,Opening Balance,GSTIN\n"
                            "\"Rao, Iyer & Co\",Sundry Creditors,\"1,500.50\",27AAPFU0939F1ZV\n"
                            "Plain Party,Sundry Debtors,-200,\n");
    // The results go to a folder of their own, since the converted book.xlsx would otherwise
    // replace the openpyxl workbook that the loop also reads.
    ASSERT_EQ(printtest::soffice(dir.path(), "--convert-to xlsx --outdir office book.xlsx csvbook.csv").status, 0);

    for (const std::string& file : {book, dir.str("office/book.xlsx"), dir.str("office/csvbook.xlsx")}) {
        SCOPED_TRACE(file);
        // Checked apart from the exit status, because LibreOffice can end with status 0 without
        // having written a file.
        ASSERT_TRUE(std::filesystem::exists(file));
        // openpyxl does not calculate formulas, so in its own workbook the formula cells hold no
        // stored result and dump as empty text. The reader has to give empty cells there too; real
        // results are checked after the loop.
        const std::string want = xla_python(dir, "dump.py", kDumpFirstSheet, "'" + file + "'");
        const xlsx::Grid grid = xlsx::read_xlsx_sheet(testsupport::read_file(file), 0);
        EXPECT_EQ(xla_grid_text(grid), want);
        // Only the first sheet is imported, below its heading row.
        const auto plan = import_xl::read_plan_file(b, file, false);
        for (const import_xl::Row& r : plan->rows) EXPECT_NE(r.name, "Only In Second");
        // In book.xlsx the headings stand in row 3, below a title and a blank row, so finding
        // Mehta first shows that neither the title nor the headings were taken for a party. The
        // CSV has its headings in the first line.
        EXPECT_EQ(plan->rows.front().name, file.find("csvbook") != std::string::npos ? "Rao, Iyer & Co"
                                                                                       : "Mehta & Sons <Pune>");
    }
    // LibreOffice keeps the formulas' results, which the reader takes.
    const xlsx::Grid office = xlsx::read_xlsx_sheet(testsupport::read_file(dir.str("office/book.xlsx")), 0);
    // The sizes are asserted before indexing, since a missing row or cell would otherwise be read
    // out of bounds. Index 6 is sheet row 7, "Formula Party", because the blank row 2 counts as
    // well.
    ASSERT_GE(office.size(), 7u);
    ASSERT_GE(office[6].size(), 8u);
    // C7 is =C4*2, with 12500 in C4, which gives 25000. H7 joins the name in A4 with an
    // exclamation mark.
    EXPECT_EQ(office[6][2], "25000");
    EXPECT_EQ(office[6][7], "Mehta & Sons <Pune>!");
    const auto csv_plan = import_xl::read_plan_file(b, dir.str("office/csvbook.xlsx"), false);
    ASSERT_EQ(csv_plan->rows.size(), 2u);
    // Openings are kept in hundredths, with credit negative. The CSV has no Dr/Cr column, so the
    // group decides the side: 1,500.50 under Sundry Creditors becomes -150050, while -200 under
    // Sundry Debtors keeps its minus and becomes -20000.
    EXPECT_EQ(csv_plan->rows[0].ledger.opening, -150050);
    EXPECT_EQ(csv_plan->rows[0].ledger.gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(csv_plan->rows[1].ledger.opening, -20000);
}

TEST_F(XlaOfficeOutside, TemplatesOpenInLibreOfficeAndOpenpyxl) {
    testsupport::AppHarness h;
    // Has to exist before the first template is saved, because saving also hands the file to the
    // desktop's opener.
    xlat::OpenerStandIn opener;
    App& a = h.app();
    // Puts the templates below the temporary folder, where the LibreOffice command and the Python
    // script look for them.
    a.exports_dir = dir.str("Exports");
    const char* const kReadBack = R"PY(
import sys, csv, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert len(wb.worksheets) == 1
ws = wb.worksheets[0]
print(ws.title)
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
print('csv')
for row in csv.reader(open(sys.argv[2], newline='', encoding='utf-8')):
    print('|'.join(row))
)PY";
    for (bool items : {false, true}) {
        SCOPED_TRACE(items ? "items" : "ledgers");
        import_xl::save_import_template(a, items);
        const std::string name = import_xl::template_file_name(items);
        // Cuts the five characters of ".xlsx". LibreOffice names its CSV after the stem, so
        // Ledgers-Template.xlsx becomes Ledgers-Template.csv.
        const std::string stem = name.substr(0, name.size() - 5);
        ASSERT_EQ(printtest::soffice(dir.path(), "--convert-to csv --outdir csv 'Exports/" + name + "'").status, 0);
        std::string table;
        // The expected text is built from the same table the template is written from, joined with
        // the bar that the script prints between cells.
        for (const auto& row : import_xl::template_table(items)) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i];
            table += line + "\n";
        }
        // The script prints the sheet's title, the rows as openpyxl sees them, the word "csv" and
        // the rows of LibreOffice's CSV. The table therefore has to appear twice, identical both
        // times.
        EXPECT_EQ(xla_python(dir, "back.py", kReadBack,
                             "'" + dir.str("Exports/" + name) + "' '" + dir.str("csv/" + stem + ".csv") + "'"),
                  std::string(items ? "Stock Items" : "Ledgers") + "\n" + table + "csv\n" + table);
    }
}

// The check character of a GSTIN, as python-stdnum computes it (Luhn mod 36),
// for the GSTN sample and every one-character change of it.
TEST_F(XlaOfficeOutside, GstinCheckAgreesWithStdnum) {
    const std::string sample = "27AAPFU0939F1ZV";
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> gstins = {sample};
    // Each of the 15 places is tried with six characters, leaving out the one already there. That
    // gives 90 tries less 6 matches, so 84 changed numbers.
    for (std::size_t i = 0; i < sample.size(); ++i)
        for (char c : std::string("05AKZ9"))
            if (sample[i] != c) gstins.push_back(sample.substr(0, i) + c + sample.substr(i + 1));
    // Two swapped neighbours, which a plain sum would not notice.
    for (std::size_t i = 0; i + 1 < sample.size(); ++i) {
        std::string s = sample;
        std::swap(s[i], s[i + 1]);
        // Swapping the two neighbouring A's gives the sample back, so that pair is left out. The
        // other 13 swaps bring the list to 98 numbers with the sample itself.
        if (s != sample) gstins.push_back(s);
    }
    import_xl::Sheet rows = {{"Name", "Group", "GSTIN"}};
    std::string list;
    for (std::size_t i = 0; i < gstins.size(); ++i) {
        // The sheet and the text file are filled in the same order, because the verdicts are later
        // compared line by line.
        rows.push_back({"P" + std::to_string(i), "Sundry Debtors", gstins[i]});
        list += gstins[i] + "\n";
    }
    testsupport::write_file(dir.str("gstins.txt"), list);
    // Prints one verdict for each number and then one line for the sample from stdnum's full GSTIN
    // check, which confirms that the starting number is itself valid.
    const std::string answers = xla_python(dir, "luhn.py", R"PY(
import sys
from stdnum import luhn
from stdnum.in_ import gstin
alphabet = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'
for g in open(sys.argv[1]).read().split():
    print('ok' if luhn.is_valid(g, alphabet) else 'bad')
print('sample', gstin.is_valid(sys.argv[2]))
)PY",
                                           "'" + dir.str("gstins.txt") + "' " + sample);
    std::string ours;
    const import_xl::Plan plan = import_xl::ledger_plan(b, rows);
    // Rows with errors must stay in the plan too: a single dropped row would shift the verdicts
    // after it against those of the script.
    ASSERT_EQ(plan.rows.size(), gstins.size());
    int bad = 0;
    for (const import_xl::Row& r : plan.rows) {
        // Searched for within the note rather than compared whole, since a changed character can
        // spoil other parts of the number as well, such as the state code, and the note may say
        // more.
        const bool wrong = r.note.find("check digit does not match") != std::string::npos;
        bad += wrong;
        ours += wrong ? "bad\n" : "ok\n";
    }
    EXPECT_EQ(ours + "sample True\n", answers);
    // Luhn mod 36 notices a change of any single character, so at least the 84 changed numbers
    // should be bad. The bound keeps the comparison from passing on a list where hardly anything
    // is wrong.
    EXPECT_GT(bad, 50);
}

// What sqlite3 finds in books.db after an import, and after an import whose
// last row could not be saved.
TEST_F(XlaOfficeOutside, Sqlite3SeesTheImportOrNothing) {
    xla_python(dir, "books.py", R"PY(
import sys, openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['Name', 'Under', 'GSTIN', 'Registration Type', 'Opening Balance', 'Dr/Cr', 'State', 'PAN'])
ws.append(['Sharma Traders', 'Debtors', '27AAPFU0939F1ZV', '', 150000.75, 'Dr', None, None])
ws.append(['Local Buyer', 'Sundry Debtors', None, 'Consumer', None, None, 'rajasthan', None])
ws.append(['Gupta Supplies', 'Suppliers', None, 'Unregistered', 2500, None, 'Delhi', 'ABCDE1234F'])
wb.save(d + '/ledgers.xlsx')
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['Item Name', 'Stock Group', 'Unit', 'HSN Code', 'GST Rate %', 'Cess %', 'Opening Qty', 'Opening Rate',
           'Opening Value', 'Selling Price', 'Type'])
ws.append(['Basmati Rice', 'Grains', 'Kg', '1006 30', 0.05, None, 250, 80, None, 95, None])
ws.append(['Pan Masala', 'Tobacco Goods', 'Tins', '2106', 28, 0.6, '40 Tins', 150, 6100, 200, None])
ws.append(['Repair Work', None, None, '998714', 18, None, None, None, None, 500, None])
wb.save(d + '/items.xlsx')
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['Name', 'Group', 'Unit', 'Opening Qty', 'Opening Value', 'Alias'])
ws.append(['Fresh Item', 'Fresh Group', 'Jugs', 12, 600, None])
ws.append(['Other Item', 'Other Group', 'Pots', 3, 30, None])
ws.append(['Clash Item', None, 'Kg', 1, 1, 'fresh item'])
wb.save(d + '/failing.xlsx')
)PY",
               "'" + dir.str() + "'");
    // A separate process reads the database file, so it sees only what has been committed, not
    // what the test's own connection still holds open. The SQL stands in double quotes for the
    // shell and so must use single quotes itself.
    auto sqlite = [&](const std::string& sql) {
        const auto r = testsupport::run_command("sqlite3 -readonly '" + path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    };
    // Empties the history so that the full listing below holds only the entries of the two
    // imports.
    exec_sql(b.db, "DELETE FROM history");
    // The ledgers are saved before the items file is even read; the order of the history entries
    // checked below depends on this.
    const int ledgers = import_xl::apply_plan(b, *import_xl::read_plan_file(b, dir.str("ledgers.xlsx"), false));
    const int items = import_xl::apply_plan(b, *import_xl::read_plan_file(b, dir.str("items.xlsx"), true));
    EXPECT_EQ(ledgers, 3);
    EXPECT_EQ(items, 3);
    // Shows what the import fills in or tidies. "Debtors" and "Suppliers" land in the Sundry
    // groups, and "rajasthan" gets its capital. Sharma's blank state, PAN and registration type
    // come from the GSTIN: 27 is Maharashtra, and characters 3 to 12 are the PAN. Gupta's 2500 has
    // no side given and becomes a credit, -250000.
    EXPECT_EQ(sqlite("SELECT l.name, g.name, l.gstin, l.reg_type, l.state, l.pan, l.opening FROM ledgers l "
                     "JOIN groups g ON g.id=l.grp WHERE l.name NOT IN ('Cash','Profit & Loss A/c') ORDER BY l.name"),
              "Gupta Supplies|Sundry Creditors||Unregistered|Delhi|ABCDE1234F|-250000\n"
              "Local Buyer|Sundry Debtors||Consumer|Rajasthan||0\n"
              "Sharma Traders|Sundry Debtors|27AAPFU0939F1ZV|Regular|Maharashtra|AAPFU0939F|15000075\n");
    // Rates below one are taken as fractions, so 0.05 becomes 5 and 0.6 becomes 60, while 28 and
    // 18 stay. The space in "1006 30" is dropped. Repair Work has neither group nor unit, hence
    // the left joins, and is saved as Services although its Type cell is blank.
    EXPECT_EQ(sqlite("SELECT i.name, COALESCE(g.name,''), COALESCE(u.symbol,''), i.hsn, i.gst_rate, i.cess_rate, "
                     "i.std_rate, i.kind FROM items i LEFT JOIN stock_groups g ON g.id=i.grp "
                     "LEFT JOIN units u ON u.id=i.unit ORDER BY i.name"),
              "Basmati Rice|Grains|Kg|100630|5.0|0.0|95.0|Goods\n"
              "Pan Masala|Tobacco Goods|Tins|2106|28.0|60.0|200.0|Goods\n"
              "Repair Work|||998714|18.0|0.0|500.0|Services\n");
    // Rice has no value in the sheet, so it is worked out: 250 x 80 = 20000, stored as 2000000.
    // For Pan Masala the given 6100 wins over 40 x 150 = 6000, and "40 Tins" is read as 40. Repair
    // Work has no opening and gets no row.
    EXPECT_EQ(sqlite("SELECT i.name, g.name, o.qty, o.rate, o.amount FROM item_openings o JOIN items i ON i.id=o.item "
                     "JOIN godowns g ON g.id=o.godown ORDER BY i.name"),
              "Basmati Rice|Main Location|250.0|80.0|2000000\n"
              "Pan Masala|Main Location|40.0|150.0|610000\n");
    EXPECT_EQ(sqlite("SELECT name, parent, addable FROM stock_groups ORDER BY name"), "Grains|0|1\nTobacco Goods|0|1\n");
    // The sheet gives only the unit's symbol, so the new unit takes it as its formal name as well.
    EXPECT_EQ(sqlite("SELECT symbol, formal FROM units WHERE symbol='Tins'"), "Tins|Tins\n");
    // Each import writes one entry per saved row in sheet order, followed by a single summary
    // entry with the count.
    EXPECT_EQ(sqlite("SELECT kind, action, name FROM history ORDER BY id"),
              "Ledger|Created|Sharma Traders\nLedger|Created|Local Buyer\nLedger|Created|Gupta Supplies\n"
              "Ledger|Imported|3 from Excel\n"
              "Stock Item|Created|Basmati Rice\nStock Item|Created|Pan Masala\nStock Item|Created|Repair Work\n"
              "Stock Item|Imported|3 from Excel\n");

    // Gathers into one text the tables an item import writes to, each line tagged with a letter
    // for its table, so that one comparison covers them together.
    const std::string everything = "SELECT 'i', name FROM items UNION ALL SELECT 'g', name FROM stock_groups "
                                   "UNION ALL SELECT 'u', symbol FROM units UNION ALL SELECT 'o', item||' '||qty "
                                   "FROM item_openings UNION ALL SELECT 'h', action||' '||name FROM history";
    // Taken before the failing workbook is read, so the later comparison covers the reading of the
    // plan as well as the attempt to save it.
    const std::string before = sqlite(everything);
    const auto failing = import_xl::read_plan_file(b, dir.str("failing.xlsx"), true);
    // The clash lies within the sheet: the last row's alias is the first row's name. The plan
    // still marks that row "Create", so the failure comes during saving, after two rows have gone
    // through. Were it an error in the plan already, this test would not reach the undoing of
    // saved rows.
    ASSERT_EQ(failing->rows.back().action, "Create");
    try {
        import_xl::apply_plan(b, *failing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // Row 4 counts the heading as row 1, as a user sees it in the sheet. The alias clashes
        // although its case differs from the item's name.
        EXPECT_STREQ(e.what(), "Row 4 (Clash Item): Alias 'fresh item' is already used by stock item 'Fresh Item'");
    }
    // Nothing of the two good rows may remain, neither their items and openings nor their history
    // entries.
    EXPECT_EQ(sqlite(everything), before);
    // Groups and units are created along the way for rows that need them, so they have to
    // disappear together with the items they were made for.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM stock_groups WHERE name IN ('Fresh Group','Other Group')"), "0\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM units WHERE symbol IN ('Jugs','Pots')"), "0\n");
}

}  // namespace
