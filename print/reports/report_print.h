#pragma once
// Printing from a report screen: the print form (what to print, in which
// format, where to) and its worker, which hands a document of the report
// table, the Ledger Account or the vouchers behind the lines to the printer,
// the preview or a PDF file in the export folder.
#include <string>

#include "books/books.h"
#include "reports/report.h"

class App;

namespace prt {

// Choices of the form's lists.
inline constexpr const char* kWhatReport = "Report as shown";
inline constexpr const char* kWhatSelected = "Selected lines (as a list)";
inline constexpr const char* kWhatSelectedVouchers = "Selected vouchers (invoice / voucher print)";
inline constexpr const char* kWhatCurrentVoucher = "Voucher on the current line (invoice print)";
inline constexpr const char* kWhatAllVouchers = "All vouchers in the report (invoice print)";
inline constexpr const char* kFormatLedger = "Ledger Account";
inline constexpr const char* kFormatTable = "Table";
inline constexpr const char* kToPreview = "Preview (on screen)";
inline constexpr const char* kToPrinter = "Printer";
inline constexpr const char* kToPdf = "PDF (preview, save or print from it)";

// Pushes the print form for the request.
void print_report(App& app, const reports::ReportPrint& request);

// The form's accept action with the form's values (what, fmt, to, cfg): pops
// the form, then prints. A PDF that cannot be written is shown as an error
// message (the form is gone by then).
void run_report_print(App& app, const reports::ReportPrint& request, bool ledger_offered, const std::string& what,
                      const std::string& fmt, const std::string& to, const std::string& cfg);

// Saves the report table as a PDF in the export folder without asking and
// returns the path; shows nothing and opens nothing.
std::string report_pdf(App& app, const reports::RTable& table);

}  // namespace prt
