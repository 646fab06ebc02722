// The CUPS client side of printing: destinations listed with cupsGetDests2
// on a connection of our own, bounded in time on a thread of its own so an
// unreachable server never holds the window; a job created with
// cupsCreateDestJob and its document streamed with cupsStartDestDocument /
// cupsWriteRequestData on a connection of its own to the server, which can
// be cut to drop a half-sent document.
#include "platform/cups_print.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <cups/cups.h>

namespace plat {

namespace {

std::string option(const cups_dest_t& d, const char* name) {
    const char* v = cupsGetOption(name, d.num_options, d.options);
    return v ? v : "";
}

[[noreturn]] void refuse(const char* what) {
    const char* reason = cupsLastErrorString();
    throw PrintError(std::string("Printing failed: ") + what +
                     (reason && *reason ? std::string(" (") + reason + ")" : std::string()));
}

// A connection of our own to the server the destinations came from (the
// user's CUPS_SERVER or client.conf, a local socket or host and port).
http_t* connect_server() {
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

using Clock = std::chrono::steady_clock;

// What the waiting caller needs after giving up on the server: a listing
// runs on its own thread and hands its result over here.
struct Listing {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::string server;  // the server's name as written in the settings
    std::vector<PrinterInfo> printers;
    std::string problem;
};

std::string unreachable(const std::string& server) {
    return server.empty() ? "the print server cannot be reached"
                          : "the print server " + server + " cannot be reached";
}

// The connection's wait callback: go on waiting while the deadline is ahead.
int before_deadline(http_t*, void* deadline) {
    return Clock::now() < *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

// Lists the printers of the configured server on the calling thread,
// connecting and waiting no later than the deadline.
void list_until(Listing& out, Clock::time_point deadline) {
    // A fresh thread reads the user's configuration afresh (CUPS keeps it per thread).
    const std::string host = cupsServer();
    const int port = ippPort();
    const bool socket = !host.empty() && host[0] == '/';
    std::string name = host;
    if (!socket && port != IPP_PORT) name += ":" + std::to_string(port);
    {
        std::lock_guard<std::mutex> lock(out.mutex);
        out.server = name;
    }
    const bool this_computer = socket || host == "localhost";
    std::vector<PrinterInfo> found;
    std::string problem;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    http_t* http = left > 0 ? httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                           static_cast<int>(left), nullptr)
                            : nullptr;
    if (!http) {
        if (!this_computer || left <= 0) problem = unreachable(name);
    } else {
        httpSetTimeout(http, 0.1, before_deadline, &deadline);
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(http, &dests);
        for (int i = 0; i < n; ++i) {
            if (dests[i].instance) continue;  // instances share their printer's queue
            PrinterInfo p;
            p.name = dests[i].name;
            p.info = option(dests[i], "printer-info");
            p.location = option(dests[i], "printer-location");
            p.is_default = dests[i].is_default != 0;
            found.push_back(std::move(p));
        }
        cupsFreeDests(n, dests);
        httpClose(http);
        if (found.empty() && Clock::now() >= deadline) problem = unreachable(name);
    }
    std::stable_sort(found.begin(), found.end(), [](const PrinterInfo& a, const PrinterInfo& b) {
        if (a.is_default != b.is_default) return a.is_default;
        return a.name < b.name;
    });
    std::lock_guard<std::mutex> lock(out.mutex);
    out.printers = std::move(found);
    out.problem = std::move(problem);
    out.done = true;
    out.done_cv.notify_all();
}

}  // namespace

std::vector<PrinterInfo> list_printers(std::string* problem) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPrinterListMs);
    auto listing = std::make_shared<Listing>();
    try {
        // Detached: a name lookup that hangs past the deadline ends on its own
        // later, and its result is then dropped with the shared listing.
        std::thread([listing, deadline] { list_until(*listing, deadline); }).detach();
    } catch (const std::system_error&) {
        list_until(*listing, deadline);  // no thread to be had: ask here
    }
    std::unique_lock<std::mutex> lock(listing->mutex);
    // A moment past the deadline, for the listing's own time-out to report.
    const bool done = listing->done_cv.wait_until(lock, deadline + std::chrono::milliseconds(250),
                                                  [&listing] { return listing->done; });
    if (problem) *problem = done ? listing->problem : unreachable(listing->server);
    if (!done) return {};
    return std::move(listing->printers);
}

struct PrintJob::Impl {
    cups_dest_t* dest = nullptr;
    http_t* http = nullptr;
    cups_dinfo_t* info = nullptr;
    int job = 0;
    bool writing = false;  // the document request is open
    bool done = false;     // finished or cancelled

    ~Impl() {
        if (info) cupsFreeDestInfo(info);
        if (http) httpClose(http);
        if (dest) cupsFreeDests(1, dest);
    }
};

PrintJob::PrintJob(const std::string& printer, const std::string& title, const std::string& mime,
                   const std::vector<std::pair<std::string, std::string>>& options)
    : impl_(std::make_unique<Impl>()) {
    Impl& j = *impl_;
    j.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!j.dest) refuse(("there is no printer " + printer).c_str());
    j.http = connect_server();
    if (!j.http) refuse("the printing system cannot be reached");
    j.info = cupsCopyDestInfo(j.http, j.dest);
    if (!j.info) refuse("the printer does not answer");
    int num = 0;
    cups_option_t* opts = nullptr;
    for (const auto& [k, v] : options) num = cupsAddOption(k.c_str(), v.c_str(), num, &opts);
    const ipp_status_t created =
        cupsCreateDestJob(j.http, j.dest, j.info, &j.job, title.c_str(), num, opts);
    cupsFreeOptions(num, opts);
    if (created > IPP_STATUS_OK_CONFLICTING || j.job <= 0) refuse("the job was refused");
    if (cupsStartDestDocument(j.http, j.dest, j.info, j.job, title.c_str(), mime.c_str(), 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
        cancel();
        refuse("the document was refused");
    }
    j.writing = true;
}

PrintJob::~PrintJob() {
    if (!impl_->done) cancel();
}

int PrintJob::id() const { return impl_->job; }

void PrintJob::write(std::string_view bytes) {
    Impl& j = *impl_;
    if (!j.writing) throw PrintError("Printing failed: the job is no longer open");
    if (bytes.empty()) return;
    if (cupsWriteRequestData(j.http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
        cancel();
        refuse("the printer stopped taking the document");
    }
}

void PrintJob::finish() {
    Impl& j = *impl_;
    if (!j.writing) throw PrintError("Printing failed: the job is no longer open");
    j.writing = false;
    const ipp_status_t st = cupsFinishDestDocument(j.http, j.dest, j.info);
    j.done = true;
    if (st > IPP_STATUS_OK_CONFLICTING) {
        cupsCancelDestJob(j.http, j.dest, j.job);
        refuse("the document was not accepted");
    }
}

void PrintJob::cancel() noexcept {
    Impl& j = *impl_;
    if (j.done) return;
    j.done = true;
    // A document request still open is cut off with its connection; the job
    // is then cancelled on a fresh one, so the server frees what it held.
    if (j.http) httpClose(j.http);
    j.http = nullptr;
    j.writing = false;
    if (j.job > 0 && j.dest) {
        if (http_t* http = connect_server()) {
            cupsCancelDestJob(http, j.dest, j.job);
            httpClose(http);
        }
    }
}

}  // namespace plat
