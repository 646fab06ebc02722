#pragma once
// Report export: the form that writes the report shown to a file (XML
// Spreadsheet 2003 as .xls or .xml, PDF, HTML or CSV with a byte-order mark)
// in a chosen folder, and the writers of those files. For the GST returns the
// form also offers the return files, written by the writers the GST module
// adds (add_gst_file_writer).
#include <functional>
#include <ostream>
#include <string>

#include "books/books.h"
#include "reports/report.h"

class App;
class FormEditor;

namespace prt {

// Choices of the form's "File format" list.
inline constexpr const char* kFmtXls = "Excel (.xls)";
inline constexpr const char* kFmtXml = "XML (Excel 2003)";
inline constexpr const char* kFmtPdf = "PDF";
inline constexpr const char* kFmtHtml = "HTML";
inline constexpr const char* kFmtCsv = "CSV (comma separated)";
inline constexpr const char* kFmtGstr1Xlsx = "Spreadsheet - GST offline tool (.xlsx)";
inline constexpr const char* kFmtGstr1Json = "JSON - upload on the portal";
inline constexpr const char* kFmtGstr1Pdf = "PDF - GSTR-1 tables";
inline constexpr const char* kFmtGstr3bPdf = "PDF - FORM GSTR-3B";
inline constexpr const char* kAsReport = "As report";
inline constexpr const char* kAsReturn = "As GST return (to file on the portal)";
// What a GST return format says when no writer has been added for it.
inline constexpr const char* kGstFilesMissing = "GST return files are not available in this build yet";

// The bytes of one GST return file of the report shown (its key, from and to
// give the return and the period); throws std::runtime_error with the user's
// message when the file cannot be made. Nothing is written to disk by it.
// What the file could not keep (a PDF's fallbacks) goes to *notes, in the
// user's words, for the form to show.
using GstFileWriter = std::function<std::string(Books&, const reports::RTable&, std::vector<std::string>* notes)>;
// Adds the writer of one "File format" choice of the GST returns (kFmtGstr1Json,
// kFmtGstr1Xlsx, kFmtGstr1Pdf, kFmtGstr3bPdf): the GST module calls it from its
// install function, one line a format. Adding a format again replaces its writer.
void add_gst_file_writer(const std::string& format, GstFileWriter writer);

// Pushes the export form for a finished report.
void export_report(App& app, const reports::RTable& table);
// The form's accept action: writes the file, remembers the folder, pops the
// form, opens the file when asked and reports "Exported: " + path. Every
// failure is thrown before the form is popped.
void run_export(App& app, reports::RTable table, FormEditor& form);

// The file extension of a "File format" choice (".xls", ".pdf", ...).
std::string export_extension(const std::string& fmt);

// The folder joined with the typed file name and the extension. Throws when
// the name could leave the folder (a "/" or "\\", or "..").
std::string export_path(const std::string& folder, const std::string& name, const std::string& extension);

// The file name the export form starts with: the title read as a name and
// the period ("Profit_and_Loss_A_c_Dec-26").
std::string default_export_name(const reports::RTable& table);

// The sheet name of a report title: its first 28 bytes (a character cut in
// two is dropped) with * / : ? [ \ ] as blanks.
std::string sheet_name(const std::string& title);

// The number an XML cell holds, when the cell is a figure with a decimal
// point ("12,34,567.89", "(-)450.00", "-5.00"), a balance's " Cr" below nil
// and " Dr" as it stands ("1,000.00 Cr" is -1000); false for any other text
// (whole numbers such as voucher numbers stay text).
bool xml_number(const std::string& cell, double& value);
// The date a cell holds as the reports write dates ("1-Apr-27"), else 0.
int xml_date(const std::string& cell);

// One table row of each file format.
void xml_row(std::ostream& out, const reports::RRow& row, bool bold, int level);
void html_row(std::ostream& out, const reports::RRow& row, const reports::RSection& section,
              const std::string& row_class);

// The whole files.
std::string report_xml(const Books& books, const reports::RTable& table);
std::string report_html(const Books& books, const reports::RTable& table);
// The UTF-8 byte-order mark followed by the report's CSV text.
std::string report_csv(const reports::RTable& table);

}  // namespace prt
