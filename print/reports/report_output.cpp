// Report PDFs made at once or in slices behind the progress screen.
#include "print/reports/report_output.h"

#include <memory>

#include "app/app.h"
#include "print/files/export_files.h"
#include "print/layouts/report_table.h"
#include "print/page/output.h"

namespace prt {

// Makes a report table into PDF bytes, either in one call or a slice of rows at a time.
// write_report_pdf chooses by the row count: a short report is drawn, written and announced before
// it returns, while a long one becomes a ReportPdfJob that the progress screen steps until no rows
// remain, and only then is the file written. The job owns its table and pages, so the caller's
// table need not live on.
std::size_t report_print_rows(const reports::RTable& table) {
    std::size_t n = table.notes.size();
    // A section adds one beyond its rows. With 2 head rows, 1500 rows, 1 tail row and no notes the
    // count is 1504, which is above 1500 and goes in slices.
    for (const reports::RSection& s : table.sections) n += s.head.size() + s.rows.size() + s.tail.size() + 1;
    return n;
}

std::string report_pdf_bytes(Books& books, const reports::RTable& table, std::vector<std::string>* notes) {
    Books* b = &books;
    return make_pdf([b, &table](Page& page) { draw_report_table(page, *b, table); }, notes);
}

struct ReportPdfJob::Impl {
    Books& books;
    reports::RTable table;
    RasterPdf raster;
    ReportTableRun run;
    // Members are built in the order they are declared, so run must stay last: it is given the
    // raster and the table stored here, not the parameter t.
    Impl(Books& b, reports::RTable t) : books(b), table(std::move(t)), run(raster, books, table) {}
};

ReportPdfJob::ReportPdfJob(Books& books, reports::RTable table) {
    // The run keeps a reference to the table: both live in one place that never moves.
    impl_ = std::make_unique<Impl>(books, std::move(table));
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ReportPdfJob::~ReportPdfJob() = default;

bool ReportPdfJob::step(std::size_t rows) { return impl_->run.step(rows); }
std::size_t ReportPdfJob::done() const { return impl_->run.done(); }
std::size_t ReportPdfJob::total() const { return impl_->run.total(); }
int ReportPdfJob::pages() const { return impl_->run.pages(); }

std::string ReportPdfJob::bytes(std::vector<std::string>* notes) {
    RasterPdf& r = impl_->raster;
    // Notes are added to those already in the list, and a null list is allowed.
    if (r.complete && !r.images.empty()) {
        if (notes) notes->insert(notes->end(), r.notes().begin(), r.notes().end());
        return write_raster_pdf(r.images, r.width, r.height);
    }
    // A page could not be encoded: the whole file as make_pdf makes it (its
    // vector fallback) instead.
    return report_pdf_bytes(impl_->books, impl_->table, notes);
}

namespace {

void show_notes(App& app, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    std::string text = notes.front();
    for (std::size_t i = 1; i < notes.size(); ++i) text += "; " + notes[i];
    app.show_message(text, true);
}

}  // namespace

void write_report_pdf(App& app, const reports::RTable& table, const std::string& path,
                      std::function<void(const std::string& path)> done) {
    if (report_print_rows(table) <= kReportStepRows) {
        std::vector<std::string> notes;
        write_file(path, report_pdf_bytes(app.books, table, &notes));
        if (done) done(path);
        show_notes(app, notes);
        return;
    }
    // The step and finish functions share the job, which cannot be copied and must live until the
    // later of them is done.
    auto job = std::make_shared<ReportPdfJob>(app.books, table);
    App* a = &app;
    a->run_steps(
        "Making the PDF of " + table.title,
        [job](StepState& st) {
            // Stepping comes first, so the counts below include the slice just drawn.
            const bool more = job->step();
            st.done = static_cast<int>(job->done());
            st.total = static_cast<int>(job->total());
            st.text = "Page " + std::to_string(job->pages());
            return more;
        },
        [a, job, path, done]() {
            std::vector<std::string> notes;
            try {
                write_file(path, job->bytes(&notes));
            } catch (const std::exception& e) {
                // The caller returned long ago, so the error is shown here, and done is not run
                // for a file that was not written.
                a->show_message(e.what(), true);
                return;
            }
            if (done) done(path);
            show_notes(*a, notes);
        },
        [a]() { a->show_message("Stopped - no PDF was written", true); },
        "Stop making the PDF? Nothing will be written");
}

}  // namespace prt
