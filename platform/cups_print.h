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

// The server's printers, the default first, then by name. Empty when there
// are none or the server cannot be reached.
std::vector<PrinterInfo> list_printers();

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
