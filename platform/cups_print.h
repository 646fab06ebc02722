#pragma once
// Printing through CUPS: the printers the server offers, and one print job
// holding one document whose bytes are streamed as they are made, every wait
// for the server bounded in time. The server is the one the user's CUPS
// configuration names (CUPS_SERVER, client.conf).
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

struct PrinterInfo {
    std::string name;       // queue name
    std::string info;       // "printer-info" (description), may be empty
    std::string location;   // "printer-location", may be empty
    bool is_default = false;
};

// How long listing the printers may keep the caller waiting, in ms: an
// unreachable or silent server gives an empty list after about this long.
inline constexpr int kPrinterListMs = 2000;

// The server's printers, the default first, then by name. Empty when there
// are none or the server cannot be reached. The server is asked on a thread
// of its own, and the caller waits at most kPrinterListMs (plus a moment for
// the answer to arrive): a server that cannot be reached, does not answer in
// time, or whose name does not resolve in time gives an empty list, and
// *problem (when given) says "the print server <name> cannot be reached".
// A printing system of this computer (its local socket or "localhost") that
// refuses the connection is no printing system: empty list, empty problem.
// Without the CUPS library (opened on the first call) the list is empty and
// *problem says that the library cannot be loaded.
std::vector<PrinterInfo> list_printers(std::string* problem = nullptr);

// Refused by the printing system; what() is the user's message.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The job was given up because its stop flag turned true.
class PrintStopped : public PrintError {
public:
    PrintStopped() : PrintError("Printing stopped") {}
};

// How long the print server may stay silent while a job is made and sent, in
// ms: a connection not made, an answer not come, or a piece of the document
// not taken within this long fails the job with "the printer <name> does not
// answer". A working server answers in milliseconds and takes a piece of the
// document at network speed; ten seconds of nothing is no slow server but a
// dead one, and is as long as the user should watch the wait box for it.
inline constexpr int kPrintSilenceMs = 10000;
// How long cancelling a job on the server may take, in ms.
inline constexpr int kPrintCancelMs = 3000;

// One job of one document, on a connection of its own to the server. Every
// wait for the server is bounded by the silence limit and ends early once the
// stop flag (when given) turns true; the flag may be set from any thread and
// must outlive the job. A job that is neither finished nor cancelled when
// the object goes is cancelled: an interrupted document never prints half.
// One thread uses the object at a time.
class PrintJob {
public:
    // Connects to the server, finds the printer, creates the job and starts
    // its document of the given MIME type. Throws PrintError "Printing
    // failed: <reason>" (also when the CUPS library cannot be loaded), or
    // PrintStopped.
    PrintJob(const std::string& printer, const std::string& title, const std::string& mime,
             const std::vector<std::pair<std::string, std::string>>& options,
             const std::atomic<bool>* stop = nullptr, int silence_ms = kPrintSilenceMs);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    int id() const;
    // Sends more of the document. A failure cancels the job and throws
    // PrintError or PrintStopped.
    void write(std::string_view bytes);
    // Ends the document and waits for the server to take it; the job is then
    // the server's. A failure cancels the job and throws as write() does.
    void finish();
    // Drops the document and cancels the job on the server, waiting at most
    // kPrintCancelMs for it (never throws).
    void cancel() noexcept;

    struct Impl;

private:
    // Cancels the job and throws why the last request failed: PrintStopped,
    // or PrintError "Printing failed: " + the printer does not answer, `lost`
    // (the connection broke) or `refused` with the server's own words.
    [[noreturn]] void give_up(const std::string& lost, const std::string& refused);

    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
