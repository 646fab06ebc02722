// Printing: the printer choice list in place of a system print dialog, and
// the job itself. Pages are drawn at 300 dpi and sent as a picture PDF while
// the document runs, each page as soon as it is finished, so a long document
// never sits in memory; a document that fails half way cancels its job.
// The program prints behind the progress box: the document is drawn a page a
// turn on a thread that runs only while the UI thread waits for it, and the
// pages go through a short queue to a sender thread that talks to the print
// server, so a server that stops answering never holds the window.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/crashlog.h"
#include "platform/cups_print.h"
#include "platform/picture.h"
#include "platform/raster_page.h"
#include "print/page/output.h"
#include "print/preview/preview.h"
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
    // after_page (may be empty) runs when a page's bytes are all out.
    PrinterPage(std::function<void(std::string_view)> sink, std::function<void()> after_page)
        : DrawnPage(kPrinterDpi), sink_(std::move(sink)), after_page_(std::move(after_page)) {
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
        if (after_page_) after_page_();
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
    std::function<void()> after_page_;
    size_t written_ = 0;
    std::vector<size_t> offsets_;  // by object number - 1
    std::string kids_;
    int count_ = 0;
};

// The picture PDF of the document into the sink; after_page as PrinterPage's.
int draw_pdf(const Document& document, const Paper& paper, const std::function<void(std::string_view)>& sink,
             std::function<void()> after_page) {
    PrinterPage page(sink, std::move(after_page));
    page.width = paper.width;
    page.height = paper.height;
    document(page);
    if (page.pages() > 0) page.finish();
    return page.pages();
}

// ---- the document in turns -----------------------------------------------------------

// Runs a document on a thread of its own in turns: the thread runs only while
// the UI thread waits in next(), and a turn ends when a page is finished or
// the document ends. The document thus reads the Books as it would on the UI
// thread, and the window paints and takes keys between two pages.
class PageTurns {
public:
    PageTurns(Document document, Paper paper) : document_(std::move(document)), paper_(std::move(paper)) {}
    ~PageTurns() { stop(); }
    PageTurns(const PageTurns&) = delete;
    PageTurns& operator=(const PageTurns&) = delete;

    // Runs the document up to the end of its next page and hands over the
    // bytes made meanwhile. False when the document ended in this turn; what
    // the document threw is thrown here then.
    bool next(std::string& bytes) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ended_) return false;
        drawer_turn_ = true;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                drawer_turn_ = false;
                throw plat::PrintError("Printing failed: the document could not be started");
            }
        } else {
            turn_.notify_all();
        }
        turn_.wait(lock, [this] { return !drawer_turn_; });
        bytes = std::move(out_);
        out_.clear();
        if (!ended_) return true;
        lock.unlock();
        thread_.join();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        return false;
    }

    // Pages finished so far.
    int pages() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pages_;
    }

    // Ends the document: its next page call throws PrintStopped, and the
    // document leaves through it (in a last turn, waited for here).
    void stop() noexcept {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!thread_.joinable()) return;
        if (!ended_) {
            stopping_ = true;
            drawer_turn_ = true;
            turn_.notify_all();
            turn_.wait(lock, [this] { return ended_; });
        }
        lock.unlock();
        thread_.join();
    }

private:
    void run() {
        crash::prepare_thread();
        std::exception_ptr error;
        try {
            draw_pdf(document_, paper_, [this](std::string_view b) { out_.append(b); }, [this] { page_done(); });
        } catch (const plat::PrintStopped&) {
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = error;
        ended_ = true;
        drawer_turn_ = false;
        turn_.notify_all();
    }

    // On the document's thread after each page: the turn goes back to the UI
    // thread until it asks for the next page or stops the document.
    void page_done() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopping_) throw plat::PrintStopped();
        ++pages_;
        drawer_turn_ = false;
        turn_.notify_all();
        turn_.wait(lock, [this] { return drawer_turn_; });
        if (stopping_) throw plat::PrintStopped();
    }

    const Document document_;
    const Paper paper_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable turn_;
    bool drawer_turn_ = false;  // the document's thread runs; the UI thread waits
    bool stopping_ = false;
    bool ended_ = false;
    int pages_ = 0;
    std::string out_;  // bytes of the turn (written by the document's thread during its turn)
    std::exception_ptr error_;
};

// ---- the sender ----------------------------------------------------------------------

// Finished pages that may wait for the sender: the drawing pauses beyond.
constexpr std::size_t kPagesAhead = 2;

// What the UI thread and the sender thread share.
struct Sending {
    enum State { Running, Done, Failed, Stopped };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pieces;  // document bytes waiting to be sent, a page each
    bool last = false;               // no more pieces come: end the document
    std::atomic<bool> stop{false};   // give the job up and cancel it
    bool created = false;            // the job exists on the server
    int sent = 0;                    // pieces sent
    int queued = 0;                  // pieces handed over, sent or not
    std::chrono::steady_clock::time_point moved = std::chrono::steady_clock::now();  // the job last moved on
    State state = Running;
    std::string failure;  // the user's message once Failed
};

// The sender thread: makes the job, sends the pieces as they come and ends
// the document after the last; a stop or a failure cancels the job.
void send_job(const std::shared_ptr<Sending>& s, const std::string& printer, const std::string& title,
              const std::string& media) {
    crash::prepare_thread();
    Sending::State state = Sending::Done;
    std::string failure;
    try {
        plat::PrintJob job(printer, title, "application/pdf", {{"media", media}}, &s->stop);
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->created = true;
            s->moved = std::chrono::steady_clock::now();
        }
        s->changed.notify_all();
        for (;;) {
            std::string piece;
            {
                std::unique_lock<std::mutex> lock(s->mutex);
                s->changed.wait(lock, [&s] { return !s->pieces.empty() || s->last || s->stop; });
                if (s->stop) throw plat::PrintStopped();
                if (s->pieces.empty()) break;
                piece = std::move(s->pieces.front());
                s->pieces.pop_front();
            }
            s->changed.notify_all();  // room for another page
            job.write(piece);
            std::lock_guard<std::mutex> lock(s->mutex);
            ++s->sent;
            s->moved = std::chrono::steady_clock::now();
        }
        job.finish();
    } catch (const plat::PrintStopped&) {
        state = Sending::Stopped;
    } catch (const std::exception& e) {
        state = Sending::Failed;
        failure = e.what();
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->state = state;
        s->failure = failure;
    }
    s->changed.notify_all();
}

// What the job is doing, for the progress box: asking the printer, sending,
// or waiting for the server to take the document; and, once the server has
// let it wait a while, for how long.
std::string doing(const Sending& s, bool drawing, const std::string& printer) {
    std::string text;
    if (!s.created)
        text = "Asking " + printer;
    else if (drawing || s.sent < s.queued)
        text = "Sending to " + printer;
    else
        text = "Waiting for " + printer + " to take the document";
    const auto still = std::chrono::steady_clock::now() - s.moved;
    if (still >= std::chrono::seconds(2))
        text += " - no answer for " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(still).count()) + " s";
    return text;
}

// One print job of the program: the document in turns on the UI thread's
// steps, the sending on a thread of its own.
class PrintRun {
public:
    PrintRun(std::string printer, const std::string& title, Document document, const Paper& paper)
        : printer_(std::move(printer)), turns_(std::move(document), paper) {
        // Detached: cancelling a job on a server that stopped answering must
        // hold neither the window nor the program's end; the thread keeps
        // what it shares with us alive, and its waits are bounded.
        std::thread([s = sending_, p = printer_, title, media = paper.media] { send_job(s, p, title, media); })
            .detach();
    }
    ~PrintRun() { stop(); }

    // One step of the progress box: the next page drawn when the sender has
    // room for it, else a short wait for the sender. False once the server
    // took the whole document. Throws the user's message when the job failed.
    bool step(StepState& st) {
        std::unique_lock<std::mutex> lock(sending_->mutex);
        if (sending_->state == Sending::Failed) {
            failed_ = true;
            throw plat::PrintError(sending_->failure);
        }
        if (sending_->state != Sending::Running) return false;
        const int drawn = turns_.pages();
        st.total = sending_->created ? drawn + (drawing_ ? 1 : 0) : 0;
        st.done = std::min(sending_->sent, drawn);
        st.text = doing(*sending_, drawing_, printer_);
        if (!sending_->created || !drawing_ || sending_->pieces.size() >= kPagesAhead) {
            sending_->changed.wait_for(lock, std::chrono::milliseconds(10));
            return true;
        }
        lock.unlock();
        std::string bytes;
        bool more = false;
        try {
            more = turns_.next(bytes);
            if (!more && turns_.pages() == 0) throw plat::PrintError("Nothing to print: the document has no pages");
        } catch (...) {
            failed_ = true;
            throw;
        }
        drawing_ = more;
        lock.lock();
        sending_->pieces.push_back(std::move(bytes));
        ++sending_->queued;
        sending_->last = !more;
        lock.unlock();
        sending_->changed.notify_all();
        return true;
    }

    // Stops the document and tells the sender to give the job up (it cancels
    // the job on the server on its own thread). False when the server had
    // already taken the whole document.
    bool stop() {
        turns_.stop();
        {
            std::lock_guard<std::mutex> lock(sending_->mutex);
            if (sending_->state == Sending::Done) return false;
            sending_->stop = true;
        }
        sending_->changed.notify_all();
        return true;
    }

    // The run ended on a failure whose message the progress box shows.
    bool failed() const { return failed_; }

private:
    std::string printer_;
    std::shared_ptr<Sending> sending_ = std::make_shared<Sending>();
    PageTurns turns_;
    bool drawing_ = true;
    bool failed_ = false;
};

// Prints behind the progress box; Esc there (after its question) stops the job.
void start_print_run(App& app, const std::string& printer, const std::string& title, const Document& document,
                     const Paper& paper) {
    std::shared_ptr<PrintRun> run;
    try {
        run = std::make_shared<PrintRun>(printer, title, document, paper);
    } catch (const std::system_error&) {
        app.show_message("Printing failed: the job could not be started", true);
        return;
    }
    const std::string sent = "Sent to printer: " + title;
    app.run_steps(
        "Printing " + title, [run](StepState& st) { return run->step(st); },
        [&app, sent] { app.show_message(sent); },
        [&app, run, sent] {
            const bool stopped = run->stop();
            if (run->failed()) return;  // the box shows the failure
            app.show_message(stopped ? std::string(kPrintingStopped) : sent);
        },
        "Stop printing?");
}

}  // namespace

std::vector<PrinterChoice> printer_choices(std::string* problem) {
    std::vector<PrinterChoice> out;
    for (const plat::PrinterInfo& p : plat::list_printers(problem))
        out.push_back({p.name, p.info.empty() ? p.name : p.info, p.location, p.is_default});
    return out;
}

int stream_printer_pdf(const Document& document, const Paper& paper,
                       const std::function<void(std::string_view)>& sink) {
    return draw_pdf(document, paper, sink, {});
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
        const std::string why = problem.empty() ? std::string("no printer is set up on this computer") : problem;
        app.show_message("Printing failed: " + why, true);
        // Not a dead end: the same pages on screen, or as a PDF to print elsewhere.
        MenuRows instead = {
            {"Preview on screen",
             [&app, title, document, report] {
                 app.pop();
                 show_preview(app, title, document, report);
             }},
            {"Save as PDF in the Exports folder",
             [&app, title, document, report] {
                 app.pop();
                 try {
                     const std::string path = report ? save_titled_pdf(app, title, document)
                                                     : save_text_first_pdf(app, title, document);
                     app.show_message("PDF saved in the Exports folder: " + path);
                 } catch (const std::exception& e) {
                     app.show_message(e.what(), true);
                 }
             }},
        };
        app.push(classic::pick_list("Cannot print (" + why + ") - instead", instead));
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
                            start_print_run(app, name, title, document, paper);
                        }});
    }
    auto list = classic::pick_list(
        "Select Printer: " + paper.name + (paper.landscape ? " landscape" : ""), rows);
    app.push(std::move(list));
}

}  // namespace prt
