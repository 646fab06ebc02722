#pragma once
// Printing through CUPS: the printers the server offers, and one print job
// holding one document whose bytes are streamed as they are made. The server
// is the one the user's CUPS configuration names (CUPS_SERVER, client.conf).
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
std::vector<PrinterInfo> list_printers(std::string* problem = nullptr);

// Refused by the printing system; what() is the user's message.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One job of one document. A job that is neither finished nor cancelled when
// the object goes is cancelled: an interrupted document never prints half.
class PrintJob {
public:
    // Creates the job on the printer and starts its document of the given
    // MIME type. Throws PrintError "Printing failed: <reason>".
    PrintJob(const std::string& printer, const std::string& title, const std::string& mime,
             const std::vector<std::pair<std::string, std::string>>& options);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    int id() const;
    // Sends more of the document. Throws PrintError.
    void write(std::string_view bytes);
    // Ends the document; the job is then the server's. Throws PrintError.
    void finish();
    // Drops the document and cancels the job (never throws).
    void cancel() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
