// The CUPS client side of printing: destinations listed with cupsGetDests2
// on a connection of our own, bounded in time on a thread of its own so an
// unreachable server never holds the window; a job made with plain IPP
// requests (Get-Printer-Attributes, Create-Job, Send-Document streamed with
// cupsWriteRequestData, Cancel-Job) on a connection of its own whose every
// wait is bounded and can be stopped, and which can be cut to drop a
// half-sent document. CUPS's own default connection (a minute a wait) is
// never used.
#include "platform/cups_print.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <cups/cups.h>

#include "platform/shared_library.h"

namespace plat {

namespace {

// The functions of the CUPS library printing uses. The library is opened when
// the printers are first listed or a job first made (see SharedLibrary): at
// start-up it and the libraries it brings cost tens of milliseconds before
// the first frame.
struct CupsCalls {
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsSetServer) cupsSetServer = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
    decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::cupsLastError) cupsLastError = nullptr;
    decltype(&::httpError) httpError = nullptr;
    decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddInteger) ippAddInteger = nullptr;
    decltype(&::cupsUser) cupsUser = nullptr;
    decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2 = nullptr;
    decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::httpSeparateURI) httpSeparateURI = nullptr;
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsEncodeOptions2) cupsEncodeOptions2 = nullptr;
    decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippAddBoolean) ippAddBoolean = nullptr;
    decltype(&::cupsSendRequest) cupsSendRequest = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::cupsGetResponse) cupsGetResponse = nullptr;
    std::string error;  // why printing cannot work; empty when it can
};

// The CUPS library, opened once per process by whichever thread asks first.
// Every other function of this file runs only once it is ready.
const CupsCalls& cups() {
    static const CupsCalls calls = [] {
        CupsCalls c;
        SharedLibrary lib("libcups.so.2", "printing");
#define KP_FIND_CUPS(name) lib.find(c.name, #name)
        KP_FIND_CUPS(cupsGetOption);
        KP_FIND_CUPS(cupsEncryption);
        KP_FIND_CUPS(cupsSetServer);
        KP_FIND_CUPS(cupsServer);
        KP_FIND_CUPS(ippPort);
        KP_FIND_CUPS(httpConnect2);
        KP_FIND_CUPS(httpSetTimeout);
        KP_FIND_CUPS(cupsGetDests2);
        KP_FIND_CUPS(cupsFreeDests);
        KP_FIND_CUPS(httpClose);
        KP_FIND_CUPS(cupsLastError);
        KP_FIND_CUPS(httpError);
        KP_FIND_CUPS(cupsLastErrorString);
        KP_FIND_CUPS(cupsDoRequest);
        KP_FIND_CUPS(ippNewRequest);
        KP_FIND_CUPS(ippAddString);
        KP_FIND_CUPS(ippAddInteger);
        KP_FIND_CUPS(cupsUser);
        KP_FIND_CUPS(cupsSetPasswordCB2);
        KP_FIND_CUPS(httpAssembleURIf);
        KP_FIND_CUPS(ippAddStrings);
        KP_FIND_CUPS(ippDelete);
        KP_FIND_CUPS(ippGetString);
        KP_FIND_CUPS(ippFindAttribute);
        KP_FIND_CUPS(httpSeparateURI);
        KP_FIND_CUPS(cupsAddOption);
        KP_FIND_CUPS(cupsEncodeOptions2);
        KP_FIND_CUPS(cupsFreeOptions);
        KP_FIND_CUPS(ippGetInteger);
        KP_FIND_CUPS(ippAddBoolean);
        KP_FIND_CUPS(cupsSendRequest);
        KP_FIND_CUPS(cupsWriteRequestData);
        KP_FIND_CUPS(cupsGetResponse);
#undef KP_FIND_CUPS
        c.error = lib.error();
        return c;
    }();
    return calls;
}

std::string option(const cups_dest_t& d, const char* name) {
    const char* v = cups().cupsGetOption(name, d.num_options, d.options);
    return v ? v : "";
}

using Clock = std::chrono::steady_clock;

// The configured server's host (a host name, an address or a local socket's
// path) and port. CUPS reads the user's setting once a thread and keeps it;
// it is read afresh here, so a changed setting counts from the next job on.
struct Server {
    std::string host;
    int port = IPP_PORT;
    std::string name;  // as the user wrote it: the host, ":port" when not the usual one

    static Server configured() {
        cups().cupsSetServer(nullptr);
        Server s;
        s.host = cups().cupsServer();
        s.port = cups().ippPort();
        s.name = s.host;
        if (!s.socket() && s.port != IPP_PORT) s.name += ':' + std::to_string(s.port);
        return s;
    }
    bool socket() const { return !host.empty() && host[0] == '/'; }
    // A connection to it, made within ms milliseconds; null when it cannot be.
    http_t* connect(int ms) const {
        return cups().httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cups().cupsEncryption(), 1, ms, nullptr);
    }
};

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
    const Server server = Server::configured();
    const std::string& name = server.name;
    {
        std::lock_guard<std::mutex> lock(out.mutex);
        out.server = name;
    }
    const bool this_computer = server.socket() || server.host == "localhost";
    std::vector<PrinterInfo> found;
    std::string problem;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    http_t* http = left > 0 ? server.connect(static_cast<int>(left)) : nullptr;
    if (!http) {
        if (!this_computer || left <= 0) problem = unreachable(name);
    } else {
        cups().httpSetTimeout(http, 0.1, before_deadline, &deadline);
        cups_dest_t* dests = nullptr;
        const int n = cups().cupsGetDests2(http, &dests);
        for (int i = 0; i < n; ++i) {
            if (dests[i].instance) continue;  // instances share their printer's queue
            PrinterInfo p;
            p.name = dests[i].name;
            p.info = option(dests[i], "printer-info");
            p.location = option(dests[i], "printer-location");
            p.is_default = dests[i].is_default != 0;
            found.push_back(std::move(p));
        }
        cups().cupsFreeDests(n, dests);
        cups().httpClose(http);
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
    if (!cups().error.empty()) {
        if (problem) *problem = cups().error;
        return {};
    }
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

// ---- PrintJob ------------------------------------------------------------------------

struct PrintJob::Impl {
    Server server;
    std::string printer;
    const std::atomic<bool>* stop = nullptr;
    Clock::duration silence{};
    http_t* http = nullptr;
    std::string uri;       // the printer's own URI, as the server gave it
    std::string resource;  // its path on the server
    int job = 0;
    bool writing = false;  // the document request is open
    bool done = false;     // finished or cancelled
    // The wait in progress: when it began, and why it was given up.
    Clock::time_point since{};
    bool timed_out = false;
    bool stopped = false;

    ~Impl() {
        if (http) cups().httpClose(http);
    }

    // A new wait for the server begins.
    void arm() {
        since = Clock::now();
        timed_out = false;
    }
};

namespace {

// Poll interval of the connection's waits, in seconds: how soon a stop is seen.
constexpr double kPollSeconds = 0.1;
// The document goes out in pieces of at most this many bytes, each allowed
// the whole silence limit: a slow link that keeps taking the document is no
// silent server.
constexpr std::size_t kWritePiece = 64 * 1024;

// The job connection's wait callback: keep waiting unless stopped or silent too long.
int keep_waiting(http_t*, void* data) {
    PrintJob::Impl& j = *static_cast<PrintJob::Impl*>(data);
    if (j.stop && j.stop->load()) {
        j.stopped = true;
        return 0;
    }
    if (Clock::now() - j.since >= j.silence) {
        j.timed_out = true;
        return 0;
    }
    return 1;
}

// Never asked: a window program has no console to ask a password on.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Why the last request failed, in the user's words: stopped, silent, the
// connection lost (`lost`), or refused by the server (`refused`, with the
// server's own words). CUPS's text for a failed connection is a system error
// text, often of no error at all ("Success"); it is never shown.
std::string failure_text(const PrintJob::Impl& j, const std::string& lost, const std::string& refused) {
    if (j.stopped) return {};
    if (j.timed_out) return "Printing failed: the printer " + j.printer + " does not answer";
    const ipp_status_t st = cups().cupsLastError();
    if ((j.http && cups().httpError(j.http) != 0) || st == IPP_STATUS_ERROR_INTERNAL) return "Printing failed: " + lost;
    const char* reason = cups().cupsLastErrorString();
    return "Printing failed: " + refused + (reason && *reason ? std::string(" (") + reason + ")" : std::string());
}

// Sends a request on the job's connection and returns the answer (null when
// none came); the request is consumed.
ipp_t* ask(PrintJob::Impl& j, ipp_t* request, const std::string& resource) {
    j.arm();
    return cups().cupsDoRequest(j.http, request, resource.c_str());
}

ipp_t* job_request(const PrintJob::Impl& j, ipp_op_t op) {
    ipp_t* r = cups().ippNewRequest(op);
    cups().ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, j.uri.c_str());
    if (j.job > 0) cups().ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", j.job);
    cups().ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    return r;
}

bool refused_answer(ipp_t* answer) { return !answer || cups().cupsLastError() > IPP_STATUS_OK_CONFLICTING; }

}  // namespace

PrintJob::PrintJob(const std::string& printer, const std::string& title, const std::string& mime,
                   const std::vector<std::pair<std::string, std::string>>& options,
                   const std::atomic<bool>* stop, int silence_ms)
    : impl_(std::make_unique<Impl>()) {
    if (!cups().error.empty()) throw PrintError("Printing failed: " + cups().error);
    Impl& j = *impl_;
    j.server = Server::configured();
    j.printer = printer;
    j.stop = stop;
    j.silence = std::chrono::milliseconds(silence_ms);
    cups().cupsSetPasswordCB2(no_password, nullptr);
    const std::string lost = "the connection to the print server " + j.server.name + " was lost";
    j.done = true;  // nothing to cancel until the job exists
    j.http = j.server.connect(silence_ms);
    if (!j.http) throw PrintError("Printing failed: " + unreachable(j.server.name));
    cups().httpSetTimeout(j.http, kPollSeconds, keep_waiting, &j);

    // The printer's own URI (a class has /classes/ in it), asked the way CUPS asks.
    char uri[1024];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", j.server.port,
                     "/printers/%s", printer.c_str());
    j.uri = uri;
    ipp_t* request = job_request(j, IPP_OP_GET_PRINTER_ATTRIBUTES);
    static const char* const wanted[] = {"printer-uri-supported"};
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* answer = ask(j, request, "/");
    if (refused_answer(answer)) {
        const bool not_found = answer && cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
        cups().ippDelete(answer);
        if (not_found) throw PrintError("Printing failed: there is no printer " + printer);
        give_up(lost, "the printer " + printer + " cannot be used");
    }
    if (const char* own = cups().ippGetString(cups().ippFindAttribute(answer, "printer-uri-supported", IPP_TAG_URI), 0, nullptr))
        j.uri = own;
    cups().ippDelete(answer);
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (cups().httpSeparateURI(HTTP_URI_CODING_ALL, j.uri.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        throw PrintError("Printing failed: the printer " + printer + " cannot be used");
    j.resource = resource;

    request = job_request(j, IPP_OP_CREATE_JOB);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    int num = 0;
    cups_option_t* opts = nullptr;
    for (const auto& [k, v] : options) num = cups().cupsAddOption(k.c_str(), v.c_str(), num, &opts);
    cups().cupsEncodeOptions2(request, num, opts, IPP_TAG_OPERATION);
    cups().cupsEncodeOptions2(request, num, opts, IPP_TAG_JOB);
    cups().cupsFreeOptions(num, opts);
    answer = ask(j, request, j.resource);
    const bool no_job = refused_answer(answer);
    j.job = cups().ippGetInteger(cups().ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER), 0);
    cups().ippDelete(answer);
    j.done = j.job <= 0;
    if (no_job || j.job <= 0) give_up(lost, "the printer " + printer + " refused the job");

    request = job_request(j, IPP_OP_SEND_DOCUMENT);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title.c_str());
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, mime.c_str());
    cups().ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    j.arm();
    const http_status_t started = cups().cupsSendRequest(j.http, request, j.resource.c_str(), CUPS_LENGTH_VARIABLE);
    cups().ippDelete(request);
    if (started != HTTP_STATUS_CONTINUE) give_up(lost, "the printer " + printer + " refused the document");
    j.writing = true;
}

PrintJob::~PrintJob() {
    if (!impl_->done) cancel();
}

int PrintJob::id() const { return impl_->job; }

void PrintJob::write(std::string_view bytes) {
    Impl& j = *impl_;
    if (!j.writing) throw PrintError("Printing failed: the job is no longer open");
    while (!bytes.empty()) {
        if (j.stop && j.stop->load()) {
            cancel();
            throw PrintStopped();
        }
        const std::size_t n = std::min(bytes.size(), kWritePiece);
        j.arm();
        if (cups().cupsWriteRequestData(j.http, bytes.data(), n) != HTTP_STATUS_CONTINUE) {
            const std::string stopped_taking = "the printer " + j.printer + " stopped taking the document";
            give_up(stopped_taking, stopped_taking);
        }
        bytes.remove_prefix(n);
    }
}

void PrintJob::finish() {
    Impl& j = *impl_;
    if (!j.writing) throw PrintError("Printing failed: the job is no longer open");
    j.writing = false;
    j.arm();
    ipp_t* answer = cups().cupsGetResponse(j.http, j.resource.c_str());
    if (refused_answer(answer)) {
        cups().ippDelete(answer);
        give_up("the printer " + j.printer + " stopped taking the document",
                "the printer " + j.printer + " did not accept the document");
    }
    cups().ippDelete(answer);
    j.done = true;
}

void PrintJob::give_up(const std::string& lost, const std::string& refused) {
    const std::string text = failure_text(*impl_, lost, refused);
    cancel();
    if (text.empty()) throw PrintStopped();
    throw PrintError(text);
}

void PrintJob::cancel() noexcept {
    Impl& j = *impl_;
    // A document request still open is cut off with its connection; the job
    // is then cancelled on a fresh one, so the server frees what it held.
    if (j.http) cups().httpClose(j.http);
    j.http = nullptr;
    j.writing = false;
    if (j.done) return;
    j.done = true;
    if (j.job <= 0) return;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPrintCancelMs);
    http_t* http = j.server.connect(kPrintCancelMs);
    if (!http) return;
    cups().httpSetTimeout(http, kPollSeconds, before_deadline, &deadline);
    cups().ippDelete(cups().cupsDoRequest(http, job_request(j, IPP_OP_CANCEL_JOB), j.resource.c_str()));
    cups().httpClose(http);
}

}  // namespace plat
