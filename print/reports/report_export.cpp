// The export form and the report files it writes: XML Spreadsheet 2003,
// HTML, CSV and the printed table as PDF; the GST return files come from the
// writers the GST module adds.
#include "print/reports/report_export.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/app.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "platform/platform.h"
#include "print/files/export_files.h"
#include "print/layouts/company_blocks.h"
#include "print/reports/report_output.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/opt.h"

namespace prt {

using reports::RRow;
using reports::RSection;
using reports::RTable;

namespace {

// Turns a finished report table into a file the user picks on a form. export_report builds the
// form around its own copy of the table, and accepting it calls run_export, which settles the
// path, makes the bytes in memory for the chosen format, and only then writes them and closes the
// form. A long PDF is the exception: it is drawn after the form has closed. GST return files come
// from a shared map of writers, which add_gst_file_writer must fill before such a format is
// accepted. Formats are told apart by their display texts, so rewording one can change its branch.
bool is_gst_report(const std::string& key) { return key == "gstr1" || key == "gstr3b"; }

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A spreadsheet opening the page runs a cell that begins with one of these as
// a formula; a leading apostrophe keeps it text, as the report's CSV text does.
std::string plain(const std::string& text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
        return "'" + text;
    return text;
}

// The order matters: the apostrophe is chosen from the raw first character, before escaping can
// change it. "=A1<2" becomes "'=A1&lt;2".
std::string html_text(const std::string& text) { return xml_escape(plain(text)); }

// The cell is typed String, so text beginning with "=" stays text here and needs no apostrophe
// from plain. The style "b" must exist in the style list of report_xml.
void xml_text_cell(std::ostream& out, const std::string& text, bool bold) {
    out << "<Cell" << (bold ? " ss:StyleID=\"b\"" : "") << "><Data ss:Type=\"String\">" << xml_escape(text)
        << "</Data></Cell>";
}

// Writes the shortest plain decimal that reads back as the same double, with a point whatever the
// locale and no exponent: 1234567.5 gives "1234567.5". Grouping and the two decimals come from the
// cell's style, not from here.
std::string number_text(double v) {
    // Fixed notation of a very large or very small double runs past 300 characters, so a usual 32
    // or 64 byte buffer would not do. The result of to_chars is not checked, which relies on this
    // size.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::map<std::string, GstFileWriter>& gst_file_writers() {
    // Built on the first call, so a writer can be added during start-up whatever order the modules
    // are initialised in.
    static std::map<std::string, GstFileWriter> writers;
    return writers;
}

bool is_gst_format(const std::string& fmt) {
    // rfind with position 0 tests for a prefix. The two GST PDFs are compared whole, because a
    // "PDF" prefix would also catch the ordinary report PDF.
    return fmt.rfind("Spreadsheet", 0) == 0 || fmt.rfind("JSON", 0) == 0 || fmt == kFmtGstr1Pdf || fmt == kFmtGstr3bPdf;
}

void open_written(App& app, const std::string& path) {
    // Without a window the file is handed to the platform's own opener instead.
    if (app.window) app.window->open_external(path);
    else shell_open(path);
}

}  // namespace

// ---- file formats -----------------------------------------------------------------

void add_gst_file_writer(const std::string& format, GstFileWriter writer) {
    gst_file_writers()[format] = std::move(writer);
}

std::string export_extension(const std::string& fmt) {
    // The extension also steers run_export, which picks the maker of the bytes by it once the GST
    // formats are dealt with. A new format therefore needs its line here and a branch there.
    if (fmt.rfind("Spreadsheet", 0) == 0) return ".xlsx";
    if (fmt.rfind("JSON", 0) == 0) return ".json";
    if (fmt == kFmtGstr1Pdf || fmt == kFmtGstr3bPdf) return ".pdf";
    if (fmt.rfind("Excel", 0) == 0) return ".xls";
    if (fmt.rfind("XML", 0) == 0) return ".xml";
    if (fmt == kFmtPdf) return ".pdf";
    if (fmt == kFmtHtml) return ".html";
    // Any text not matched above counts as CSV, an unknown one included.
    return ".csv";
}

std::string export_path(const std::string& folder, const std::string& name, const std::string& extension) {
    // Joining a path with an absolute one drops the folder, so separators are refused before the
    // join. Two dots are refused anywhere, so "a..b" fails as well. Only the typed name is
    // checked; the folder is taken as given.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        throw std::runtime_error("The file name cannot contain \"/\", \"\\\" or \"..\": it is written in the folder above");
    // A null character would end the name early once it is passed on as a C string, and the
    // extension would be lost.
    if (name.find('\0') != std::string::npos) throw std::runtime_error("The file name holds a character a file name cannot have");
    return (std::filesystem::path(folder) / (name + extension)).string();
}

std::string sheet_name(const std::string& title) {
    std::string s = title.substr(0, std::min<std::size_t>(title.size(), 28));
    // A character cut in two at the end is dropped whole.
    std::size_t lead = s.size();
    while (lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
    // Stepping back over continuation bytes (10xxxxxx) has left lead just after the last
    // character's first byte, whose value tells how many bytes the character needs. Say a
    // three-byte character starts at byte 26 of a long title: the cut at 28 keeps two of its
    // bytes, lead stops at 27, 2 is less than 3, and the name shrinks to 26 bytes. A character
    // that fits whole is kept.
    if (lead > 0 && static_cast<unsigned char>(s[lead - 1]) >= 0xC0) {
        const unsigned char c = static_cast<unsigned char>(s[lead - 1]);
        const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (s.size() - (lead - 1) < need) s.resize(lead - 1);
    }
    // Each replaced character is a single byte below 0x80, so this cannot damage a longer UTF-8
    // character.
    for (char& c : s)
        if (c == '*' || c == '/' || c == ':' || c == '?' || c == '[' || c == '\\' || c == ']') c = ' ';
    return s;
}

// The text is peeled from the outside in: side, then minus mark, then commas, and what is left
// must be digits with a point. The value is set only when the result is true, so a caller must not
// read it after false.
bool xml_number(const std::string& cell, double& value) {
    std::string t = trim(cell);
    if (t.empty()) return false;
    // A balance's side: Dr as it stands, Cr below nil (xml_row shows the side again).
    double sign = 1;
    // The size test keeps a bare side without a figure from matching. The blank before Dr or Cr is
    // part of the match, so "100.00Cr" is not a figure.
    if (t.size() > 3 && (t.compare(t.size() - 3, 3, " Dr") == 0 || t.compare(t.size() - 3, 3, " Cr") == 0)) {
        if (t[t.size() - 2] == 'C') sign = -1;
        t = trim(t.substr(0, t.size() - 3));
    }
    bool negative = false;
    // Both ways of writing a minus are taken off here and applied together with the side at the
    // end. "(-)1,200.50 Cr" has sign -1 and negative set, so the two cancel and the value is
    // 1200.5.
    if (t.rfind("(-)", 0) == 0) {
        negative = true;
        t.erase(0, 3);
    } else if (t.rfind('-', 0) == 0) {
        negative = true;
        t.erase(0, 1);
    }
    std::string kept;
    for (char c : t) {
        // Commas are dropped wherever they stand, so Indian grouping and thousands grouping both
        // read: "12,34,567.89" and "1,234,567.89" give the same number.
        if (c == ',') continue;
        if ((c >= '0' && c <= '9') || c == '.') kept += c;
        else return false;
    }
    // Requiring a point keeps voucher numbers and other codes such as "1250" as text. A figure
    // without a digit before the point, such as ".50", stays text too.
    if (kept.empty() || kept.find('.') == std::string::npos || kept[0] == '.') return false;
    char* end = nullptr;
    const double v = std::strtod(kept.c_str(), &end);
    if (end != kept.c_str() + kept.size()) return false;  // "1.2.3"
    value = sign * (negative ? -v : v);
    return true;
}

// Checks the shape first, then the parts, and at last that the date written back gives the same
// text. "1-Apr-27" has dashes at 1 and 5 and length 8, which gives 20270401.
int xml_date(const std::string& cell) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string t = trim(cell);
    const std::size_t first = t.find('-');
    // When there is no first dash, this is npos as well; the test below looks at first before it
    // uses first + 4, so the short circuit matters.
    const std::size_t second = first == std::string::npos ? first : t.find('-', first + 1);
    if (first == std::string::npos || second != first + 4 || t.size() != second + 3 || first == 0 || first > 2)
        return 0;
    int day = 0, year = 0, month = 0;
    for (std::size_t i = 0; i < first; ++i) {
        if (t[i] < '0' || t[i] > '9') return 0;
        day = day * 10 + (t[i] - '0');
    }
    for (std::size_t i = second + 1; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return 0;
        year = year * 10 + (t[i] - '0');
    }
    for (int m = 0; m < 12; ++m)
        if (t.compare(first + 1, 3, kMonths[m]) == 0) month = m + 1;
    // The two-digit year is taken as 20yy, so "99" is 2099.
    const int date = (2000 + year) * 10000 + month * 100 + day;
    // Comparing with date_text leaves any spelling the reports would not write themselves as text,
    // so a cell is never turned into a date that would read differently.
    return month != 0 && valid_date(date) && date_text(date) == t ? date : 0;
}

// Each cell is tried as a date, then as a figure, and falls back to text. The style names are put
// together here from a letter and an optional "b" ("n", "nb", "s", "sb", "d", "db"), and each must
// be declared in report_xml.
void xml_row(std::ostream& out, const RRow& row, bool bold, int level) {
    out << "<Row>";
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const std::string& cell = row.cells[i];
        // Dates as dates and figures as numbers, so that the sheet sums and sorts them.
        if (const int date = xml_date(cell); date != 0) {
            char iso[32];
            std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT00:00:00.000", date / 10000, date / 100 % 100, date % 100);
            out << "<Cell ss:StyleID=\"" << (bold ? "db" : "d") << "\"><Data ss:Type=\"DateTime\">" << iso
                << "</Data></Cell>";
            continue;
        }
        double v = 0;
        // The first column holds the row's label, so a label that looks like a figure stays text.
        // It can still become a date, since that test comes first.
        if (i != 0 && xml_number(cell, v)) {
            const std::string t = trim(cell);
            // xml_number has folded the side into the sign, so the cell text is looked at again to
            // choose the style that shows it. "1,000.00 Cr" is stored as -1000 and the "s" style
            // displays it as 1,000.00 Cr.
            const bool side = t.size() > 3 && (t.compare(t.size() - 3, 3, " Dr") == 0 || t.compare(t.size() - 3, 3, " Cr") == 0);
            out << "<Cell ss:StyleID=\"" << (side ? "s" : "n") << (bold ? "b" : "") << "\"><Data ss:Type=\"Number\">"
                << number_text(v) << "</Data></Cell>";
            continue;
        }
        // Depth is shown with two leading blanks a level, so level 2 gets four. The cell is
        // trimmed first so that blanks already in it do not add to the indent, and a negative
        // level counts as 0.
        if (i == 0)
            xml_text_cell(out, std::string(2 * static_cast<std::size_t>(std::max(level, 0)), ' ') + trim(cell), bold);
        else
            xml_text_cell(out, cell, bold);
    }
    out << "</Row>\n";
}

std::string report_xml(const Books& books, const RTable& t) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook "
           "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Styles><Style ss:ID=\"h\"><Font "
           "ss:Bold=\"1\"/><Interior ss:Color=\"#E5F1E8\" ss:Pattern=\"Solid\"/></Style><Style ss:ID=\"t\"><Font "
           "ss:Bold=\"1\" ss:Size=\"13\"/></Style><Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style><Style "
           "ss:ID=\"n\"><NumberFormat ss:Format=\"#,##0.00\"/></Style><Style ss:ID=\"nb\"><Font "
           "ss:Bold=\"1\"/><NumberFormat ss:Format=\"#,##0.00\"/></Style>"
           // Balances with their side: Dr above nil, Cr below.
           "<Style ss:ID=\"s\"><NumberFormat ss:Format=\"#,##0.00&quot; Dr&quot;;#,##0.00&quot; Cr&quot;\"/></Style>"
           "<Style ss:ID=\"sb\"><Font ss:Bold=\"1\"/><NumberFormat "
           "ss:Format=\"#,##0.00&quot; Dr&quot;;#,##0.00&quot; Cr&quot;\"/></Style>"
           "<Style ss:ID=\"d\"><NumberFormat ss:Format=\"d-mmm-yy\"/></Style><Style ss:ID=\"db\"><Font "
           "ss:Bold=\"1\"/><NumberFormat ss:Format=\"d-mmm-yy\"/></Style></Styles>\n";
    // The title is cut before it is escaped; the other way round, the cut could fall inside an
    // entity and break the XML.
    out << "<Worksheet ss:Name=\"" << xml_escape(sheet_name(t.title)) << "\"><Table>\n";
    out << "<Row><Cell ss:StyleID=\"t\"><Data ss:Type=\"String\">" << xml_escape(company_print_name(books))
        << "</Data></Cell></Row>\n";
    out << "<Row><Cell ss:StyleID=\"b\"><Data ss:Type=\"String\">" << xml_escape(t.title) << "</Data></Cell></Row>\n";
    out << "<Row><Cell><Data ss:Type=\"String\">" << xml_escape(t.subtitle) << "</Data></Cell></Row>\n<Row/>\n";
    for (const RSection& s : t.sections) {
        // The caption goes through xml_row as a row of one cell, which puts it in the first
        // column, where it is not read as a figure. The notes below do the same.
        if (!s.caption.empty()) xml_row(out, RRow({s.caption}), true, 0);
        out << "<Row>";
        for (const std::string& h : s.headers)
            out << "<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">" << xml_escape(h) << "</Data></Cell>";
        out << "</Row>\n";
        for (const RRow& r : s.head) xml_row(out, r, true, 0);
        // Only these rows use their own weight and level. Head, total and tail rows are forced
        // bold and start at the margin.
        for (const RRow& r : s.rows) xml_row(out, r, r.bold, r.level);
        if (s.has_total) xml_row(out, s.total, true, 0);
        for (const RRow& r : s.tail) xml_row(out, r, true, 0);
        out << "<Row/>\n";
    }
    for (const std::string& n : t.notes) xml_row(out, RRow({n}), true, 0);
    out << "</Table></Worksheet>\n</Workbook>\n";
    return out.str();
}

// row_class is written into the tag as it stands, with its leading blank, so it must be a
// ready-made attribute such as kBold or an empty string, not report text.
void html_row(std::ostream& out, const RRow& row, const RSection& section, const std::string& row_class) {
    out << "<tr" << row_class << ">";
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        // The alignment list may be shorter than the row; cells beyond its end are left-aligned.
        out << "<td" << (i < section.align.size() && section.align[i] == 'r' ? " class=\"r\"" : "") << ">";
        if (i == 0)
            for (int k = 0; k < 4 * std::max(row.level, 0); ++k) out << "&nbsp;";
        out << html_text(trim(row.cells[i])) << "</td>";
    }
    out << "</tr>\n";
}

std::string report_html(const Books& books, const RTable& t) {
    static const char* kBold = " class=\"b\"";
    static const char* kTotal = " class=\"t\"";
    std::ostringstream out;
    out << "<!doctype html><html><head><meta charset=\"utf-8\"><title>" << xml_escape(t.title)
        << "</title><style>body{font-family:Segoe UI,Arial,sans-serif;font-size:12px;color:#172e31;margin:24px}"
           "h1{font-size:16px;margin:0;text-align:center}h2{font-size:14px;margin:4px 0 0;text-align:center}"
           ".c{text-align:center;color:#556b68}table{border-collapse:collapse;width:100%;margin-top:12px}"
           "th,td{border:1px solid #c9d6d0;padding:3px 6px}th{background:#e5f1e8}td.r,th.r{text-align:right}"
           "tr.b td{font-weight:bold}tr.t td{font-weight:bold;border-top:2px solid #173a40}"
           "@media print{body{margin:8mm}}</style></head><body>\n";
    out << "<h1>" << html_text(company_print_name(books)) << "</h1><h2>" << html_text(t.title)
        << "</h2><div class=\"c\">" << html_text(t.subtitle) << "</div>\n";
    for (const RSection& s : t.sections) {
        out << "<table><tr>";
        for (std::size_t i = 0; i < s.headers.size(); ++i)
            out << "<th" << (i < s.align.size() && s.align[i] == 'r' ? " class=\"r\"" : "") << ">"
                << html_text(s.headers[i]) << "</th>";
        out << "</tr>\n";
        for (const RRow& r : s.head) html_row(out, r, s, kBold);
        for (const RRow& r : s.rows) html_row(out, r, s, r.bold ? kBold : "");
        if (s.has_total) html_row(out, s.total, s, kTotal);
        for (const RRow& r : s.tail) html_row(out, r, s, kTotal);
        out << "</table>\n";
    }
    for (const std::string& n : t.notes) out << "<p><b>" << html_text(n) << "</b></p>\n";
    out << "</body></html>\n";
    return out.str();
}

// The three leading bytes are the UTF-8 byte-order mark, by which Excel recognises the encoding of
// a CSV file.
std::string report_csv(const RTable& t) { return "\xEF\xBB\xBF" + reports::table_csv(t); }

// ---- the form ---------------------------------------------------------------------

void run_export(App& app, RTable table, FormEditor& form) {
    auto value = [&form](const char* key) {
        auto it = form.values.find(key);
        return it == form.values.end() ? std::string() : it->second;
    };
    const std::string fmt = value("fmt");
    if (fmt.empty()) throw std::runtime_error("Choose the file format");
    std::string name = trim(value("name"));
    // An emptied name field counts as the made-up name too, so both get the numbering below. A
    // name the user typed is used as it stands, even when that file exists.
    const bool named_by_us = name.empty() || name == default_export_name(table);
    if (name.empty()) name = default_export_name(table);
    const std::string ext = export_extension(fmt);
    const std::string dir = trim(value("dir"));
    std::string path = export_path(dir, name, ext);
    // The name the form made up never replaces an earlier export of the same
    // report and period: the next free "_2", "_3" ... is taken instead.
    for (int n = 2; named_by_us && std::filesystem::exists(path) && n < 1000; ++n)
        path = export_path(dir, name + "_" + std::to_string(n), ext);
    const bool open = value("open") == "Yes";
    App* a = &app;
    // Captures its values by copy, because for a long PDF it runs after run_export has returned
    // and the form is gone.
    auto finish = [a, dir, open](const std::string& written) {
        a->exports_dir = dir;
        if (open) open_written(*a, written);
        a->show_message("Exported: " + written);
    };

    std::string bytes;
    if (is_gst_format(fmt)) {
        auto writer = gst_file_writers().find(fmt);
        // Thrown while the form is still open, so the user can choose another format.
        if (!is_gst_report(table.key) || writer == gst_file_writers().end()) throw std::runtime_error(kGstFilesMissing);
        std::vector<std::string> notes;
        bytes = writer->second(app.books, table, &notes);
        write_file(path, bytes);
        // From here on nothing may read the form. The folder and the open choice were copied out
        // of it earlier, and the table is this function's own copy.
        app.pop();
        finish(path);
        // The notes come after the "Exported" message, and only the first one is shown.
        if (!notes.empty()) app.show_message(notes.front(), true);
        return;
    } else if (ext == ".xls" || ext == ".xml") {
        bytes = report_xml(app.books, table);
    } else if (ext == ".html") {
        bytes = report_html(app.books, table);
    } else if (ext == ".csv") {
        bytes = report_csv(table);
    } else {
        // The printed table: a long one is drawn behind the progress screen,
        // after the form has closed.
        if (report_print_rows(table) > kReportStepRows) {
            // The file is written only after the last slice, when the form has closed. Making the
            // folder now lets a bad one fail while the user can still correct it; an empty folder
            // means the current one.
            std::filesystem::create_directories(dir.empty() ? std::string(".") : dir);
            app.pop();
            write_report_pdf(app, table, path, finish);
            return;
        }
        std::vector<std::string> notes;
        bytes = report_pdf_bytes(app.books, table, &notes);
        write_file(path, bytes);
        app.pop();
        finish(path);
        if (!notes.empty()) app.show_message(notes.front(), true);
        return;
    }
    write_file(path, bytes);
    app.pop();
    finish(path);
}

std::string default_export_name(const RTable& table) {
    const std::string period = period_file_part(table.from, table.to);
    return readable_file_name(table.title) + (period.empty() ? std::string() : "_" + period);
}

void export_report(App& app, const RTable& table) {
    auto f = std::make_unique<FormEditor>();
    const bool gst = is_gst_report(table.key);
    const std::string key = table.key;
    f->title_text = "Export: " + table.title;
    f->popup = true;
    f->popup_width = 820;
    f->label_width = 220;
    f->prompt = "";
    // The card stands left of the format and export lists, so that the
    // folder and file name stay readable beside them.
    f->beside_list = true;

    FormField as("as", "Export", classic::kList);
    as.list_title = "Export";
    as.list = [gst] { return gst ? make_opts({kAsReturn, kAsReport}) : make_opts({kAsReport}); };
    // The choice is hidden for other reports, but its value is still set below, because the format
    // list and on_change read it.
    as.show_if = [gst] { return gst; };
    FormField fmt("fmt", "File format", classic::kList);
    fmt.list_title = "Formats";
    FormEditor* self = f.get();
    // The list is worked out from the current "as" value each time it is asked for. The raw
    // pointer stays good because the form owns this function, and moving the unique_ptr does not
    // move the form.
    fmt.list = [self, key] {
        const std::string as_value = self->values["as"];
        if (as_value.rfind("As GST", 0) != 0) return make_opts({kFmtXls, kFmtXml, kFmtPdf, kFmtHtml, kFmtCsv});
        if (key == "gstr1") return make_opts({kFmtGstr1Xlsx, kFmtGstr1Json, kFmtGstr1Pdf});
        return make_opts({kFmtGstr3bPdf});
    };
    FormField dir("dir", "Folder");
    dir.width = 440;
    dir.keep_end = true;
    FormField name("name", "File name");
    name.width = 440;
    FormField open("open", "Open the file after export", classic::kYesNo);
    f->fields = {as, fmt, dir, name, open};

    f->values["as"] = gst ? kAsReturn : kAsReport;
    f->values["fmt"] = key == "gstr1" ? kFmtGstr1Xlsx : key == "gstr3b" ? kFmtGstr3bPdf : kFmtXls;
    f->values["dir"] = app.exports_dir;
    f->values["name"] = default_export_name(table);
    f->values["open"] = "Yes";

    // Keeps the format in step with the "as" choice. Going to the plain report replaces a GST
    // format with Excel; going to the return clears a plain format, and run_export refuses an
    // empty one until the user picks.
    f->on_change = [](FormEditor& form, const std::string& field) {
        if (field != "as") return;
        const std::string as_value = form.values["as"];
        std::string& fmt_value = form.values["fmt"];
        const bool gst_fmt = contains(fmt_value, "GST") || contains(fmt_value, "JSON") || contains(fmt_value, "GSTR");
        if (as_value == kAsReport && gst_fmt) fmt_value = kFmtXls;
        else if (as_value.rfind("As GST", 0) == 0 && !gst_fmt) fmt_value.clear();
    };
    App* a = &app;
    // The form may outlive the caller's table, so it holds its own. Sharing it means that copying
    // the accept function does not copy all the rows.
    auto copy = std::make_shared<const RTable>(table);
    f->on_accept = [a, copy](FormEditor& form) { run_export(*a, *copy, form); };
    app.push(std::move(f));
}

}  // namespace prt
