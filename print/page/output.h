#pragma once
// Turning a document into output: the picture back ends of Page (pages drawn
// with Cairo and Pango onto pixels), picture PDFs with the vector PDF as the
// fallback, page pictures for the preview, a titled PDF in the export folder,
// and printing through the printing system (CUPS) after the user picked a
// printer in our own list.
//
//   print/page/output.cpp     DrawnPage, RasterPdf, ShotPages, packed page shots, the raster
//                             file, make_pdf, render_shots, save_titled_pdf
//   print/page/printer.cpp    PrinterPage (pages streamed into a print job), print_document,
//                             print_to_printer with its job behind the progress box (the
//                             document in turns, the sender thread) and the printer choice list
//   print/page/paper.cpp      Page::set_paper and the paper table (paper.h)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "print/page/page.h"
#include "print/page/paper.h"

class App;

namespace plat {
class RasterPage;
}

namespace prt {

// Resolutions of the picture back ends, in pixels per inch.
inline constexpr double kRasterPdfDpi = 150;  // picture PDFs
inline constexpr double kShotDpi = 120;       // the on-screen preview
inline constexpr double kPrinterDpi = 300;    // pages sent to a printer
// JPEG quality of the pages of picture PDFs.
inline constexpr int kPageJpegQuality = 88;

// One page rendered for the on-screen preview. The pixels belong to the shot,
// either as they are (bitmap) or packed (a page is mostly long runs of white
// and a little grey text, so a packed A4 page takes tens of kilobytes
// instead of 5.6 MB); pixels() gives them back exactly either way.
struct PageShot {
    std::vector<std::uint8_t> bitmap;  // B, G, R, A bytes (opaque), rows from the top, 4 * pixel_width a row;
                                       // empty when the page is packed
    int pixel_width = 0;
    int pixel_height = 0;
    std::string packed;  // the pixels as pack_shot left them; empty while bitmap holds them

    // The B, G, R, A bytes, unpacked when the shot is packed (4 * width *
    // height of them; a bitmap is handed back as it stands).
    std::vector<std::uint8_t> pixels() const;
    // The bytes the shot keeps in memory.
    std::size_t kept_bytes() const { return bitmap.capacity() + packed.capacity(); }
};

// Packs the shot's bitmap and frees it; nothing happens to a shot already
// packed or to one whose bitmap is shorter than its size says.
void pack_shot(PageShot& shot);

// One finished page of a picture PDF.
struct JpegPage {
    std::string jpeg;  // the JPEG file bytes; empty when the page could not be encoded
    int pixel_width = 0;
    int pixel_height = 0;
};

// The back end shared by the picture outputs: every drawing call is drawn in
// Liberation Sans (Arial's metric twin) onto the pixels of the open page.
// Starts at A4 (595.28 x 841.89 points) until the document sets its paper.
class DrawnPage : public Page {
public:
    explicit DrawnPage(double dpi);
    ~DrawnPage() override;

    void text(double x, double y, const std::string& text, bool bold, double size,
              bool italic = false) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill(double x, double y, double w, double h, int grey) override;
    double text_width(const std::string& text, bool bold, double size) override;
    void image(double x, double y, double w, double h, const std::string& bytes) override;

    // Fonts made during the run (one per size in tenths of a point, weight, slant).
    int fonts_made() const;
    // Pictures that could not be drawn, in the user's words.
    const std::vector<std::string>& notes() const;

protected:
    std::unique_ptr<plat::RasterPage> surface;
};

// Every page drawn at 150 dpi and kept as a JPEG; the page's pixels exist
// only between begin_page and end_page.
class RasterPdf : public DrawnPage {
public:
    RasterPdf();
    std::vector<JpegPage> images;  // one per finished page, in order
    bool complete = true;          // false once a page could not be encoded

    void begin_page() override;
    void end_page() override;
};

// Every page drawn at 120 dpi for the preview.
class ShotPages : public DrawnPage {
public:
    ShotPages();
    std::vector<PageShot> shots;  // one per finished page
    bool pack = false;            // each page packed as it is finished

    void begin_page() override;
    void end_page() override;
};

// The bytes of a PDF 1.4 file of one JPEG image per page, each page width x
// height points (the image fills it).
std::string write_raster_pdf(const std::vector<JpegPage>& pages, double width, double height);

// The bytes of a PDF of the document: picture pages (150 dpi JPEG) when every
// page could be encoded and there was at least one; otherwise the document
// runs again on the vector back end (Helvetica, no pictures). Whatever a
// page could not keep (a picture refused; in the vector file, pictures and
// characters outside Helvetica's set) is added to *notes in the user's words
// when notes is given; callers that write the file should show them.
// Exceptions from the document pass through.
std::string make_pdf(const Document& document, std::vector<std::string>* notes = nullptr);

// The preview's pages: the document run on a ShotPages, each page packed as
// soon as it is drawn, so only one page's pixels exist at a time.
std::vector<PageShot> render_shots(const Document& document);

// Saves make_pdf of the document as safe_file_name(title) + "-" + time_stamp()
// + ".pdf" in the App's export folder and returns the full path. What the
// PDF could not keep is shown to the user as an error message. Throws the
// error of write_file.
std::string save_titled_pdf(App& app, const std::string& title, const Document& document);

// The one rule of the PDFs of vouchers and other documents read more than
// printed (Save as PDF, Share, the PDF offered when there is no printer): the
// text file, whose words the receiver can read, search and copy (the rupee
// sign written "Rs."), unless the document needs letters beyond its plain
// fonts or holds a picture (a logo, a QR code): then the picture file of
// save_titled_pdf. Saved and named like save_titled_pdf; returns the path.
std::string save_text_first_pdf(App& app, const std::string& title, const Document& document);

// ---- printing (print/page/printer.cpp) -----------------------------------------

// One printer of the printing system.
struct PrinterChoice {
    std::string name;        // the queue name
    std::string info;        // its description, or the name
    std::string location;
    bool is_default = false;
};

// The printers the printing system offers, the default first, then by name.
// Empty when there are none or the printing system cannot be reached; a
// print server that cannot be reached within about two seconds sets
// *problem (when given) to "the print server <name> cannot be reached".
std::vector<PrinterChoice> printer_choices(std::string* problem = nullptr);

// The picture PDF a printer is sent: the document drawn at 300 dpi on a
// page of the paper's size (until the document sets its own), each page
// handed to the sink as soon as it is finished, the page tree and the cross
// references after the last page. Returns the number of pages; with none,
// the file is left unfinished (the caller drops it). Exceptions from the
// document and from the sink pass through.
int stream_printer_pdf(const Document& document, const Paper& paper,
                       const std::function<void(std::string_view)>& sink);

// Prints the document on the named printer as one PDF job of the given
// paper, on the calling thread: the job is created first and every page is
// sent as it is finished; every wait for the server is bounded.
// A document that throws cancels the job (nothing is printed) and the
// exception passes on. Returns the job id. Throws std::runtime_error
// "Printing failed: <reason>" when the printing system refuses.
int print_document(const std::string& printer, const std::string& title,
                   const Document& document, const Paper& paper);

// What the status line says when the user stopped a print job.
inline constexpr const char* kPrintingStopped = "Printing stopped: the job was cancelled";

// Opens the printer choice list (the default printer first); Esc prints
// nothing. Enter prints the document there on the company's paper ("report"
// documents may be landscape) behind the progress box "Printing " + title:
// the window keeps painting and taking keys while the job is made and sent,
// the document is drawn a page at a time on the UI thread's steps (a thread
// of its own that runs only while the UI thread waits for it), and the pages
// go to the server from a thread of its own, waiting at most
// plat::kPrintSilenceMs for any answer. The end tells "Sent to printer: " +
// title, or "Printing failed: <reason>" (the server cannot be reached, the
// printer does not answer, refused the job ...), or what the document threw;
// Esc in the box stops the job after its question (kPrintingStopped) and the
// job is cancelled on the server. Listing the printers keeps the window
// waiting about two seconds at most. The list keeps a copy of the document
// and runs it only when the user picks a printer, after this call returned:
// like the preview's, the document must own what it draws (the open Books
// aside). With no printer to be had it says so at once ("Printing failed:
// <why>") and offers the same pages instead: the preview on screen, or a PDF
// in the Exports folder (save_titled_pdf for a report, save_text_first_pdf
// for any other document), whose path the status line then gives.
void print_to_printer(App& app, const std::string& title, const Document& document, bool report);

}  // namespace prt
