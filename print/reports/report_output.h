#pragma once
// A report table as PDF bytes or a PDF file. A short report is made at once;
// a long one (thousands of rows, hundreds of pages) is drawn a slice of rows
// at a time behind the progress screen, so the window keeps answering and
// the user can stop it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/books.h"
#include "reports/report.h"

class App;

namespace prt {

// Rows above which a report PDF is made behind the progress screen.
inline constexpr std::size_t kReportStepRows = 1500;
// Rows drawn per slice of the progress screen.
inline constexpr std::size_t kReportSliceRows = 250;

// The PDF bytes of the report table (picture pages, the vector file as the
// fallback); what the file could not keep goes to *notes.
std::string report_pdf_bytes(Books& books, const reports::RTable& table, std::vector<std::string>* notes = nullptr);

// Makes a report table's PDF in slices. step() draws the next slice and
// returns true while more remains; bytes() finishes the file.
class ReportPdfJob {
public:
    ReportPdfJob(Books& books, reports::RTable table);
    ~ReportPdfJob();
    ReportPdfJob(const ReportPdfJob&) = delete;
    ReportPdfJob& operator=(const ReportPdfJob&) = delete;

    bool step(std::size_t rows = kReportSliceRows);
    std::size_t done() const;
    std::size_t total() const;
    int pages() const;
    // The finished file; call after step() returned false.
    std::string bytes(std::vector<std::string>* notes = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Rows the report prints (for choosing between at once and in slices).
std::size_t report_print_rows(const reports::RTable& table);

// Writes the report's PDF to path and then runs done with the path; a long
// report is made behind the progress screen (stopping it writes nothing).
// Errors of a report made at once are thrown; those of a slice run are shown
// as an error message.
void write_report_pdf(App& app, const reports::RTable& table, const std::string& path,
                      std::function<void(const std::string& path)> done);

}  // namespace prt
