// Printing: the printer choice list in place of a system print dialog, and
// the job itself. Pages are drawn at 300 dpi and sent as a picture PDF while
// the document runs, each page as soon as it is finished, so a long document
// never sits in memory; a document that fails half way cancels its job.
#include <cstdio>
#include <functional>
#include <string_view>

#include "app/app.h"
#include "platform/cups_print.h"
#include "platform/picture.h"
#include "platform/raster_page.h"
#include "print/page/output.h"
#include "ui/classic/menu.h"

namespace prt {

namespace {

std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The printer back end: writes the picture PDF to a sink page by page. The
// page tree (object 2) comes last, once the pages are known; every other
// object is laid out as in the saved picture PDF.
class PrinterPage : public DrawnPage {
public:
    explicit PrinterPage(std::function<void(std::string_view)> sink)
        : DrawnPage(kPrinterDpi), sink_(std::move(sink)) {
        emit("%PDF-1.4\n%\342\343\317\323\n");
        object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    }

    int pages() const { return count_; }

    void begin_page() override { surface->begin(width, height); }

    void end_page() override {
        const int pw = surface->pixel_width(), ph = surface->pixel_height();
        std::string jpeg;
        try {
            jpeg = surface->end_jpeg(kPageJpegQuality);
        } catch (const plat::PictureError& e) {
            throw plat::PrintError(std::string("Printing failed: ") + e.what());
        }
        const int image_no = 3 + 3 * count_;
        const std::string w = num(width), h = num(height);
        const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n";
        std::string image = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(pw) +
                            " /Height " + std::to_string(ph) +
                            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                            std::to_string(jpeg.size()) + " >>\nstream\n";
        image += jpeg;
        image += "\nendstream";
        object(image_no, image);
        object(image_no + 1, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                 content + "endstream");
        object(image_no + 2, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                                 "] /Resources << /XObject << /Im1 " + std::to_string(image_no) +
                                 " 0 R >> >> /Contents " + std::to_string(image_no + 1) + " 0 R >>");
        kids_ += std::to_string(image_no + 2) + " 0 R ";
        ++count_;
    }

    // The page tree, the cross-reference section and the trailer.
    void finish() {
        object(2, "<< /Type /Pages /Kids [" + kids_ + "] /Count " + std::to_string(count_) + " >>");
        const size_t xref = written_;
        std::string tail = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t off : offsets_) {
            char line[32];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
            tail += line;
        }
        tail += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) +
                " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        emit(tail);
    }

private:
    void emit(std::string_view bytes) {
        sink_(bytes);
        written_ += bytes.size();
    }
    void object(int no, const std::string& body) {
        if (offsets_.size() < static_cast<size_t>(no)) offsets_.resize(no);
        offsets_[no - 1] = written_;
        emit(std::to_string(no) + " 0 obj\n");
        emit(body);
        emit("\nendobj\n");
    }

    std::function<void(std::string_view)> sink_;
    size_t written_ = 0;
    std::vector<size_t> offsets_;  // by object number - 1
    std::string kids_;
    int count_ = 0;
};

}  // namespace

std::vector<PrinterChoice> printer_choices(std::string* problem) {
    std::vector<PrinterChoice> out;
    for (const plat::PrinterInfo& p : plat::list_printers(problem))
        out.push_back({p.name, p.info.empty() ? p.name : p.info, p.location, p.is_default});
    return out;
}

int stream_printer_pdf(const Document& document, const Paper& paper,
                       const std::function<void(std::string_view)>& sink) {
    PrinterPage page(sink);
    page.width = paper.width;
    page.height = paper.height;
    document(page);
    if (page.pages() > 0) page.finish();
    return page.pages();
}

int print_document(const std::string& printer, const std::string& title,
                   const Document& document, const Paper& paper) {
    plat::PrintJob job(printer, title, "application/pdf", {{"media", paper.media}});
    // A throw from the document leaves here; the job's destructor cancels it.
    const int pages =
        stream_printer_pdf(document, paper, [&job](std::string_view bytes) { job.write(bytes); });
    if (pages == 0) {
        job.cancel();
        throw plat::PrintError("Nothing to print: the document has no pages");
    }
    job.finish();
    return job.id();
}

void print_to_printer(App& app, const std::string& title, const Document& document, bool report) {
    const Paper paper = app.company_open ? company_paper(app.books, report) : paper_of("", false);
    std::string problem;
    const std::vector<PrinterChoice> printers = printer_choices(&problem);
    if (printers.empty()) {
        app.show_message(problem.empty() ? std::string("Printing failed: no printer is set up on this computer")
                                         : "Printing failed: " + problem,
                         true);
        return;
    }
    MenuRows rows;
    for (const PrinterChoice& p : printers) {
        std::string label = p.name;
        if (p.info != p.name) label += " - " + p.info;
        if (!p.location.empty()) label += " (" + p.location + ")";
        if (p.is_default) label += " [default]";
        std::string name = p.name;
        rows.push_back({label, [&app, name, title, document, paper] {
                            app.pop();
                            try {
                                print_document(name, title, document, paper);
                                app.show_message("Sent to printer: " + title);
                            } catch (const std::exception& e) {
                                app.show_message(e.what(), true);
                            }
                        }});
    }
    auto list = classic::pick_list(
        "Select Printer: " + paper.name + (paper.landscape ? " landscape" : ""), rows);
    app.push(std::move(list));
}

}  // namespace prt
