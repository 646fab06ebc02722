// Report export: which XML cells are numbers, sheet names, cells that would
// run as spreadsheet formulas, file names that would leave the folder, and
// the export form on the trial balance writing every format, standing beside
// its lists in the keyboard mode and keeping keys typed before its first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/keyscript.h"
#include "app/utf16.h"
#include "print/reports/report_export.h"
#include "reports/screen.h"
#include "tests/print/reports/report_fixture.h"
#include "tests/ui/classic/pick_pane_check.h"
#include "ui/classic/form_editor.h"

namespace fs = std::filesystem;
using reports::RRow;
using reports::RSection;
using reports::RTable;

namespace {

// A cell counts as a number only when it has a point with a digit before it, so "100" and "2025"
// stay text and ".5" does too. Commas are dropped wherever they stand, and "(-)", a leading "-" or
// a trailing " Cr" makes the value negative, while " Dr" leaves it positive: "1,000.00 Cr" gives
// -1000. A side with no figure, a percentage or a second point is text.
TEST(ExportCells, FiguresWithAPointAreXmlNumbersEverythingElseText) {
    struct Case {
        const char* cell;
        bool number;
        double value;
    } cases[] = {
        {"(-)1,00,000.50", true, -100000.5}, {"12,34,567.89", true, 1234567.89}, {"0.05", true, 0.05},
        {"100", false, 0},                   {"2025", false, 0},               {"12,34,567.89 Dr", true, 1234567.89},
        {"1,000.00 Cr", true, -1000},        {"18%", false, 0},                {"1-Apr-27", false, 0},
        {"", false, 0},                      {"1.2.3", false, 0},              {"(-)", false, 0},
        {"-5.00", true, -5},                 {"- 5", false, 0},                {".5", false, 0},
        {"Dr", false, 0},                    {" Cr", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        double v = 0;
        EXPECT_EQ(prt::xml_number(c.cell, v), c.number);
        // The value is compared only for cells taken as numbers; for the others the test expects
        // nothing of what is left in v.
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    std::ostringstream out;
    // With true as the third argument, text cells carry style b and the figure style nb. "  Cash
    // " comes out with four leading blanks and no trailing ones, "100" stays text for want of a
    // point, and a cell of one blank keeps its blank.
    prt::xml_row(out, RRow({"  Cash  ", "(-)1,00,000.50", "100", " "}), true, 2);
    EXPECT_EQ(out.str(),
              "<Row><Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">    Cash</Data></Cell>"
              "<Cell ss:StyleID=\"nb\"><Data ss:Type=\"Number\">-100000.5</Data></Cell>"
              "<Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">100</Data></Cell>"
              "<Cell ss:StyleID=\"b\"><Data ss:Type=\"String\"> </Data></Cell></Row>\n");
    // A day book line: the date as a date (in the first column too), the
    // balance with its side kept by the cell's format.
    std::ostringstream line;
    // With false, plain text cells carry no style at all. "2" has no point and so remains a
    // string, while "1,230.00 Cr" loses its comma and becomes -1230 under style s.
    prt::xml_row(line, RRow({"5-Dec-26", "Rent", "2", "1,230.00 Cr"}), false, 0);
    EXPECT_EQ(line.str(),
              "<Row><Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">2026-12-05T00:00:00.000</Data></Cell>"
              "<Cell><Data ss:Type=\"String\">Rent</Data></Cell>"
              "<Cell><Data ss:Type=\"String\">2</Data></Cell>"
              "<Cell ss:StyleID=\"s\"><Data ss:Type=\"Number\">-1230</Data></Cell></Row>\n");
}

// A date comes back as one integer, year * 10000 + month * 100 + day, so "5-Dec-26" gives
// 20261205, and 0 means the cell is not a date. The form is strict: no leading zero on the day, a
// capitalised month, a two-digit year and nothing after it, though blanks around it are accepted.
// The day must exist too: 29 February passes for 2024 and fails for 2027.
TEST(ExportCells, DatesAreTheReportsOwnDates) {
    const struct {
        const char* cell;
        int date;
    } cases[] = {
        {"5-Dec-26", 20261205}, {"31-Mar-27", 20270331}, {" 1-Apr-27 ", 20270401}, {"29-Feb-24", 20240229},
        {"29-Feb-27", 0},       {"05-Dec-26", 0},        {"5-dec-26", 0},          {"5-Dec-2026", 0},
        {"Dec-26", 0},          {"5-Dec-26 Dr", 0},      {"", 0},                   {"1-Apr", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(prt::xml_date(c.cell), c.date);
    }
}

// Characters such as ":", "/", "[" and "*" each become one blank, then the name is cut at 28
// bytes, not characters. In the last case "Ledger  of " takes 11 bytes and each letter after it 3,
// so five letters reach 26 and a sixth would end at 29.
TEST(ExportCells, SheetNamesAreCutAndCleaned) {
    struct Case {
        std::string title, sheet;
    } cases[] = {
        {"Sales Register: Apr/May [2027]?", "Sales Register  Apr May  202"},
        {"A title that is exactly forty chars long", "A title that is exactly fort"},
        {"Star*Back\\slash", "Star Back slash"},
        // A character cut in two at byte 28 is dropped whole.
        {"Ledger  of \xE0\xA4\x85\xE0\xA4\x86\xE0\xA4\x87\xE0\xA4\x88\xE0\xA4\x89\xE0\xA4\x8A\xE0\xA4\x8B",
         "Ledger  of \xE0\xA4\x85\xE0\xA4\x86\xE0\xA4\x87\xE0\xA4\x88\xE0\xA4\x89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(prt::sheet_name(c.title), c.sheet);
    }
}

// A cell that begins with "=", "+", "-" or "@" gets an apostrophe in front, and so does the title.
// The test is on the first character alone: "-2" is marked although it is a plain number, while
// "(-)5.00" begins with a bracket and passes unchanged.
TEST(ExportCells, HtmlCellsCannotRunAsFormulas) {
    RTable t;
    t.title = "=Title";
    RSection s({"Particulars", "Amount"}, {3, 1}, "lr");
    s.rows.push_back(RRow({"=HYPERLINK(\"http://x\",\"click\")", "(-)5.00"}));
    s.rows.push_back(RRow({"+1+1", "-2"}));
    s.rows.push_back(RRow({"@SUM(A1)", "1,000.00"}));
    t.sections.push_back(s);
    Books none;
    const std::string html = prt::report_html(none, t);
    for (const char* cell : {"<td>'=HYPERLINK(&quot;http://x&quot;,&quot;click&quot;)</td>", "<td>'+1+1</td>",
                             "<td class=\"r\">'-2</td>", "<td>'@SUM(A1)</td>", "<td class=\"r\">(-)5.00</td>",
                             "<h2>'=Title</h2>"}) {
        SCOPED_TRACE(cell);
        EXPECT_NE(html.find(cell), std::string::npos);
    }
    const std::string csv = prt::report_csv(t);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file opens with the UTF-8 byte order mark and the quoted title. The same idiom serves as
    // "starts with" in the tests below.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF\"'=Title\"\n", 0), 0u);
    EXPECT_NE(csv.find("\"'+1+1\",\"'-2\""), std::string::npos);
    EXPECT_NE(csv.find("\"(-)5.00\""), std::string::npos);
}

// The period is written as shortly as its dates allow: one whole month as "Dec-26", a run of whole
// months as "Apr-26_to_Mar-27", a single day once, and anything else as two full days. 1 to 29
// February 2024 is a whole month because the year is a leap year. Zero dates add no period. In the
// title "&" turns into "and", a run of other characters gives a single "_", none is left at either
// end, and a title with nothing usable becomes "Export".
TEST(ExportCells, FileNamesAreReadable) {
    const struct {
        const char* title;
        int from, to;
        const char* name;
    } cases[] = {
        {"Profit & Loss A/c", 20261201, 20261231, "Profit_and_Loss_A_c_Dec-26"},
        {"Balance Sheet", 20260401, 20270331, "Balance_Sheet_Apr-26_to_Mar-27"},
        {"Day Book", 20261216, 20261216, "Day_Book_16-Dec-26"},
        {"Ledger: Kaveri Stores", 20261201, 20261215, "Ledger_Kaveri_Stores_1-Dec-26_to_15-Dec-26"},
        {"GSTR-1", 20260401, 20260630, "GSTR-1_Apr-26_to_Jun-26"},
        {"  Stock  Summary  ", 0, 0, "Stock_Summary"},
        {"Caf\xC3\xA9 & Co", 20240201, 20240229, "Caf_and_Co_Feb-24"},
        {"***", 0, 0, "Export"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        RTable t;
        t.title = c.title;
        t.from = c.from;
        t.to = c.to;
        EXPECT_EQ(prt::default_export_name(t), c.name);
    }
}

// Either slash is refused, and so is ".." anywhere in the name, even inside "x..y". Blanks and a
// single leading dot are allowed, and the extension is simply added at the end.
TEST(ExportCells, TypedNamesCannotLeaveTheFolder) {
    for (const char* bad : {"../escape", "sub/name", "..", "a\\b", "x..y"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(prt::export_path("/tmp/out", bad, ".csv"), std::runtime_error);
    }
    EXPECT_EQ(prt::export_path("/tmp/out", "Trial Balance 2027", ".csv"), "/tmp/out/Trial Balance 2027.csv");
    EXPECT_EQ(prt::export_path("/tmp/out", ".hidden", ".xls"), "/tmp/out/.hidden.xls");
}

class ExportForm : public prtest::ReportApp {
public:
    // Opens the trial balance and presses Alt+E on it. The result is null if no form came up on
    // top, so callers assert on it before use.
    FormEditor* open_form() {
        open("tb");
        h.alt('E');
        return h.top<FormEditor>();
    }
    // Sets the values by key instead of typing them, then accepts and lets the application run.
    // After a successful export the report is on top again, so a test that exports twice fetches a
    // new form with open_form; after a refusal the same form is still there.
    void accept(FormEditor* f, const std::string& fmt, const std::string& name, const std::string& folder,
                const char* open_after = "No") {
        f->values["fmt"] = fmt;
        f->values["name"] = name;
        f->values["dir"] = folder;
        f->values["open"] = open_after;
        f->accept();
        h.pump();
    }
};

TEST_F(ExportForm, StartsWithTheReportsDefaults) {
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Export: Trial Balance");
    EXPECT_EQ(f->values["fmt"], "Excel (.xls)");
    EXPECT_EQ(f->values["dir"], app().exports_dir);
    // Only the start is compared, because the report's period follows the title.
    EXPECT_EQ(f->values["name"].rfind("Trial_Balance_", 0), 0u) << f->values["name"];
    EXPECT_EQ(f->values["open"], "Yes");
    EXPECT_EQ(f->fields[0].show_if(), false);  // "Export" is offered for the GST returns only
}

TEST_F(ExportForm, WritesEveryFormatIntoTheChosenFolder) {
    struct Case {
        const char* fmt;
        const char* ext;
        const char* starts;
    } cases[] = {
        {"Excel (.xls)", ".xls", "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>"},
        {"XML (Excel 2003)", ".xml", "<?xml version=\"1.0\"?>"},
        {"PDF", ".pdf", "%PDF-1.4"},
        {"HTML", ".html", "<!doctype html><html><head><meta charset=\"utf-8\"><title>Trial Balance</title>"},
        {"CSV (comma separated)", ".csv", "\xEF\xBB\xBF\"Trial Balance\"\n"},
    };
    const fs::path folder = h.home() / "chosen";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        FormEditor* f = open_form();
        ASSERT_NE(f, nullptr);
        // The test does not create the folder, so the export has to. The name can be the same on
        // each pass because the extensions differ; a name already taken would get a suffix.
        accept(f, c.fmt, "tb out", folder.string(), "Yes");
        const fs::path file = folder / (std::string("tb out") + c.ext);
        ASSERT_TRUE(fs::exists(file));
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.rfind(c.starts, 0), 0u);
        EXPECT_EQ(h.status(), "Exported: " + file.string());
        // A successful export also makes the chosen folder the application's export folder, which
        // is why the refusal test below checks that it did not change.
        EXPECT_EQ(app().exports_dir, folder.string());
        EXPECT_EQ(h.platform().opened().back(), file.string());
        EXPECT_NE(h.top<reports::ReportScreen>(), nullptr);
        h.press(plat::VK_ESCAPE);
    }
}

// Each case must leave the very same form on top with its error showing, and must neither create
// the folder nor change the remembered one.
TEST_F(ExportForm, RefusalsKeepTheFormAndWriteNothing) {
    struct Case {
        const char* name;
        const char* fmt;
        const char* name_typed;
        std::string error;
    } cases[] = {
        {"name leaving the folder", "CSV (comma separated)", "../outside", "The file name cannot contain"},
        {"name with a folder", "HTML", "sub/inside", "The file name cannot contain"},
        {"no format", "", "x", "Choose the file format"},
        {"GST file", "JSON - upload on the portal", "x", prt::kGstFilesMissing},
    };
    const fs::path folder = h.home() / "refused";
    const std::string before = app().exports_dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_form();
        ASSERT_NE(f, nullptr);
        accept(f, c.fmt, c.name_typed, folder.string());
        EXPECT_EQ(h.top<FormEditor>(), f);
        EXPECT_EQ(f->error.rfind(c.error, 0), 0u) << f->error;
        EXPECT_FALSE(fs::exists(folder));
        // "../outside" taken from the "refused" folder would land here, one level up.
        EXPECT_FALSE(fs::exists(h.home() / "outside.csv"));
        EXPECT_EQ(app().exports_dir, before);
        h.press(plat::VK_ESCAPE);
        h.press(plat::VK_ESCAPE);
        // If a form is still on top after both Escapes, "y" is typed to it, so that the next case
        // starts by opening its own.
        if (h.top<FormEditor>()) h.type("y");
    }
}

TEST_F(ExportForm, EmptyNameTakesTheCleanTitleAndNoOpeningWhenAskedNot) {
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    // The list of opened files is compared by length before and after, as the export must add
    // nothing to it.
    const std::size_t opened = h.platform().opened().size();
    accept(f, "Excel (.xls)", "  ", (h.home() / "plain").string(), "No");
    // The readable title and the period; a second export takes the next free name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(h.home() / "plain")) names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("Trial_Balance_", 0), 0u) << names[0];
    // Four characters are the length of ".xls"; the stem is needed to foretell the second file's
    // name.
    const std::string stem = names[0].substr(0, names[0].size() - 4);
    EXPECT_EQ(names[0], stem + ".xls");
    EXPECT_EQ(h.platform().opened().size(), opened);
    f = open_form();
    ASSERT_NE(f, nullptr);
    accept(f, "Excel (.xls)", "", (h.home() / "plain").string(), "No");
    EXPECT_TRUE(fs::exists(h.home() / "plain" / (stem + "_2.xls")));
}

// A folder longer than its box at 900 x 600 keeps its end (the folder the
// file goes into) in view behind an ellipsis while another field is current,
// and the whole path is still what is exported into.
TEST_F(ExportForm, ALongFolderKeepsItsEndInView) {
    app().classic_mode = true;
    h.platform().resize(900, 600);
    h.pump();
    h.platform().frame().set_trace(true);
    ASSERT_NE(open("tb"), nullptr);
    h.alt('E');
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    const std::string folder = "/home/anita.sharma/Documents/KestoPlen/Om Traders 2026-27/Exports/Year End";
    f->values["dir"] = folder;
    // The focus goes to the format so that the folder is drawn as a field not being edited, and
    // the list shows.
    f->focus("fmt");
    h.repaint();
    ASSERT_TRUE(f->showing_list());
    EXPECT_EQ(pick_test::kept_end_fault(h.platform().frame(), folder, "/Year End"), "");
    // The shortening belongs to the drawing alone; the stored value must stay whole.
    EXPECT_EQ(f->values["dir"], folder);
}

// In the keyboard mode every list of the export form opens beside the form:
// the form's title, labels and values all show whole and every value box
// ends left of the list pane,
// at 900 x 600 and at 1024 x 768, with a folder of a real home's length.
TEST_F(ExportForm, EveryValueStaysInViewBesideEachList) {
    app().classic_mode = true;
    const struct {
        const char* report;
        const char* field;
        const char* pane;
    } cases[] = {
        {"tb", "fmt", "Formats"},
        {"gstr1", "as", "Export"},
        {"gstr1", "fmt", "Formats"},
        {"gstr3b", "fmt", "Formats"},
    };
    for (const auto& [w, hgt] : {std::pair{900, 600}, std::pair{1024, 768}}) {
        h.platform().resize(w, hgt);
        h.pump();
        h.platform().frame().set_trace(true);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.report) + " " + c.field + " at " + std::to_string(w));
            while (h.depth() > 1) app().pop();
            ASSERT_NE(open(c.report), nullptr);
            h.alt('E');
            auto* f = h.top<FormEditor>();
            ASSERT_NE(f, nullptr);
            f->values["dir"] = "/home/anita.sharma/KestoPlen/Exports";
            f->focus(c.field);
            h.repaint();
            ASSERT_TRUE(f->showing_list());

            std::vector<std::string> wanted = {f->title_text};
            for (const Cell& cell : f->cells) {
                wanted.push_back(cell.label);
                wanted.push_back(f->values[cell.key]);
                // The value's box (drawn 7 px beyond the value) ends before the pane.
                EXPECT_LE(cell.x + cell.width + 7, f->list_left) << cell.key << "'s box runs under the list pane";
            }
            plat::Canvas& canvas = h.platform().frame();
            const std::vector<plat::TraceItem>& trace = canvas.trace();
            int pane_left = -1;
            // The pane's left edge is worked out from where its heading was drawn, 12 pixels in.
            // The last match wins, which matters when the form itself draws the same word, as a
            // label "Export" would. With no match it stays -1 and the assertion below stops the
            // test.
            for (const plat::TraceItem& t : trace)
                if (t.kind == plat::TraceItem::Text && t.text == c.pane) pane_left = t.rect.x1 - 10 - 2;
            ASSERT_GT(pane_left, 0) << "no list pane";
            for (const std::string& text : wanted) {
                if (text.empty()) continue;
                SCOPED_TRACE(text);
                // One complete drawing of the text left of the pane is enough. The start is worked
                // out from the alignment: a text 40 wide in a box from 100 to 200 starts at 160
                // when right-aligned and at 130 when centred. A copy inside the pane does not
                // count, since it ends beyond pane_left.
                bool whole = false;
                for (const plat::TraceItem& t : trace) {
                    if (t.kind != plat::TraceItem::Text || t.text != text) continue;
                    const int tw = canvas.text_width(t.text, t.font);
                    int x1 = t.rect.x1;
                    if (t.align == plat::Align::Right) x1 = t.rect.x2 - tw;
                    if (t.align == plat::Align::Center) x1 = t.rect.x1 + (t.rect.width() - tw) / 2;
                    if (tw <= t.rect.width() + 1 && x1 >= 0 && x1 + tw <= pane_left) whole = true;
                }
                EXPECT_TRUE(whole) << "cut, or under the list pane that starts at " << pane_left;
            }
        }
    }
}

// Keys typed into the export form before its first frame (which places the
// card beside the lists) stay in the field they were typed into.
TEST_F(ExportForm, KeysTypedBeforeTheFirstFrameAreKept) {
    app().classic_mode = true;
    h.platform().resize(900, 600);
    h.pump();
    ASSERT_NE(open("tb"), nullptr);
    const fs::path folder = h.home() / "typed";
    std::vector<Key> ks;
    // Alt+E opens the form, the first Enter passes over the format, the folder is typed and
    // entered, and "tb q3" is left unfinished in the name field.
    parse_key_script(to_wide("%e{ENTER}" + folder.string() + "{ENTER}tb q3"), ks, nullptr);
    h.keys(ks);  // one frame, after all of them
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cur_key, "name");
    // The name is still being typed, so it is read from the edit buffer, which holds wide text.
    EXPECT_EQ(to_utf8(f->edit), "tb q3");
    // Enter leaves the name, "n" answers that the file is not to be opened, and Ctrl+A accepts the
    // form. The untouched format makes the file an .xls.
    h.script("{ENTER}n^a");
    EXPECT_TRUE(fs::exists(folder / "tb q3.xls")) << h.status();
}

}  // namespace
