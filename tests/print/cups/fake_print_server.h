#pragma once
// A print server of the test's own on a free port of 127.0.0.1 that speaks
// just enough IPP over HTTP to list one printer ("Office") and take a job,
// and that fails in a chosen way: it stops answering at the printer's
// attributes or at the document, stops reading the document, cuts the
// connection half way, or refuses the job. Every loop is bounded: at most
// kMaxConnections connections and kMaxRequests requests each, and the server
// stops by itself after its lifetime. It notes the requests it was sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cupstest {

// How the server fails.
enum class Fault {
    None,               // answers everything and takes the document
    SilentAtPrinter,    // lists its printer, then never answers Get-Printer-Attributes
    SilentAtDocument,   // takes the job and reads the whole document, never answers it
    StopsReading,       // takes the job, stops reading the document after its first bytes
    ClosesMidDocument,  // takes the job, cuts the connection after the document's first bytes
    RefusesJob,         // answers Create-Job "not accepting jobs"
};

class FakePrintServer {
public:
    static constexpr int kMaxConnections = 32;
    static constexpr int kMaxRequests = 64;
    static constexpr std::size_t kFirstBytes = 64 * 1024;  // of the document, before a mid-document fault
    static constexpr int kJobId = 7;

    explicit FakePrintServer(Fault fault, std::chrono::milliseconds lifetime = std::chrono::seconds(40))
        : fault_(fault), deadline_(Clock::now() + lifetime) {
        listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (listen_fd_ < 0) return;
        const int one = 1;
        setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (fault == Fault::StopsReading) {
            // A small window, so the client's writes soon have nowhere to go.
            const int small = 4096;
            setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_fd_, 16) != 0 ||
            getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        accepter_ = std::thread([this] { accept_loop(); });
    }

    ~FakePrintServer() { stop(); }
    FakePrintServer(const FakePrintServer&) = delete;
    FakePrintServer& operator=(const FakePrintServer&) = delete;

    int port() const { return port_; }
    // The server as CUPS_SERVER names it.
    std::string name() const { return "127.0.0.1:" + std::to_string(port_); }

    // The requests so far, in order: the operation's name, and for
    // Cancel-Job the job's number ("Cancel-Job 7").
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    bool saw(const std::string& request) {
        const auto all = requests();
        return std::find(all.begin(), all.end(), request) != all.end();
    }
    // Waits (at most `limit`) until the request came.
    bool wait_for(const std::string& request, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!saw(request)) {
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Bytes of the document read so far.
    std::size_t document_bytes() const { return document_bytes_; }
    // The document as it arrived (a whole one only when the server took it).
    std::string document() {
        std::lock_guard<std::mutex> lock(mutex_);
        return document_;
    }
    // True once the lifetime ran out or stop() was called.
    bool stopped() const { return stopping_ || Clock::now() >= deadline_; }

    // Closes every connection and ends the server's threads.
    void stop() {
        stopping_ = true;
        if (accepter_.joinable()) accepter_.join();
        std::vector<std::thread> conns;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            conns.swap(connections_);
        }
        for (auto& t : conns) t.join();
        if (!port_ && listen_fd_ >= 0) close(listen_fd_);  // never served
    }

private:
    using Clock = std::chrono::steady_clock;

    // One client connection: its socket and what was read but not yet used.
    struct Conn {
        int fd = -1;
        std::string in;
    };

    // A request's IPP head: operation, request id and the first value of
    // each operation attribute (strings as they are, integers in decimal).
    struct Ipp {
        int op = 0;
        std::uint32_t id = 0;
        std::map<std::string, std::string> attrs;
    };

    void accept_loop() {
        int accepted = 0;
        while (!stopped() && accepted < kMaxConnections) {
            pollfd p{listen_fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd < 0) continue;
            ++accepted;
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.emplace_back([this, fd] {
                serve(fd);
                close(fd);
            });
        }
        // Gone: further connections are refused.
        close(listen_fd_);
    }

    // Reads more into c.in; false when the peer closed or the server stops.
    bool fill(Conn& c) {
        while (!stopped()) {
            pollfd p{c.fd, POLLIN, 0};
            const int r = poll(&p, 1, 50);
            if (r < 0) return false;
            if (r == 0) continue;
            char buf[16384];
            const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            c.in.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    }

    void send_all(int fd, const std::string& bytes) {
        std::size_t off = 0;
        while (off < bytes.size() && !stopped()) {
            const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }

    // Keeps the connection open and silent until the client leaves or the server stops.
    void stay_silent(Conn& c) {
        c.in.clear();
        while (fill(c)) c.in.clear();
    }

    // Holds the connection without reading another byte until the server stops.
    void stop_reading() {
        while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    void keep(const std::string& bytes) {
        document_bytes_ += bytes.size();
        std::lock_guard<std::mutex> lock(mutex_);
        if (document_.size() < (64u << 20)) document_ += bytes;
    }

    void note(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }

    void serve(int fd) {
        Conn c{fd, {}};
        for (int n = 0; n < kMaxRequests && !stopped(); ++n) {
            // The request line and headers.
            std::size_t end;
            while ((end = c.in.find("\r\n\r\n")) == std::string::npos) {
                if (c.in.size() > 65536 || !fill(c)) return;
            }
            const std::string head = lower(c.in.substr(0, end));
            c.in.erase(0, end + 4);
            const bool chunked = head.find("transfer-encoding: chunked") != std::string::npos;
            std::size_t length = 0;
            if (const auto at = head.find("content-length:"); at != std::string::npos)
                length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
            if (head.find("expect: 100-continue") != std::string::npos) send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n");
            if (head.rfind("post ", 0) != 0) {
                send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                continue;
            }
            // The body: the IPP head first, then any document.
            Body body{chunked, length};
            std::string ipp_bytes;
            Ipp ipp;
            std::size_t head_len = 0;
            while (!(head_len = parse_ipp(ipp_bytes, ipp))) {
                if (!body.read(*this, c, ipp_bytes)) return;
                if (body.done && !parse_ipp(ipp_bytes, ipp)) return;
            }
            const std::string op = op_name(ipp.op);
            note(op == "Cancel-Job" ? op + " " + ipp.attrs["job-id"] : op);
            if (ipp.op == kSendDocument) {
                std::size_t doc = ipp_bytes.size() - head_len;
                keep(ipp_bytes.substr(head_len));
                ipp_bytes.clear();
                while (!body.done) {
                    if ((fault_ == Fault::StopsReading || fault_ == Fault::ClosesMidDocument) && doc >= kFirstBytes) {
                        if (fault_ == Fault::ClosesMidDocument) {
                            const linger cut{1, 0};  // a reset, not an orderly close
                            setsockopt(fd, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
                        } else {
                            stop_reading();
                        }
                        return;
                    }
                    if (!body.read(*this, c, ipp_bytes)) return;
                    doc += ipp_bytes.size();
                    keep(ipp_bytes);
                    ipp_bytes.clear();
                }
                if (fault_ == Fault::SilentAtDocument) return stay_silent(c);
            } else {
                while (!body.done)  // the rest of a body we do not need
                    if (!body.read(*this, c, ipp_bytes)) return;
            }
            if (ipp.op == kGetPrinterAttributes && fault_ == Fault::SilentAtPrinter) return stay_silent(c);
            const std::string answer = answer_for(ipp);
            send_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                             std::to_string(answer.size()) + "\r\n\r\n" + answer);
        }
    }

    // A request body, plain (Content-Length) or chunked, read piece by piece.
    struct Body {
        bool chunked;
        std::size_t left;  // plain: bytes still to come
        bool done = false;
        std::size_t chunk_left = 0;

        Body(bool chunked, std::size_t length) : chunked(chunked), left(length) { done = !chunked && length == 0; }

        // Appends the next bytes of the body to out; false when the
        // connection ended first.
        bool read(FakePrintServer& s, Conn& c, std::string& out) {
            if (done) return true;
            if (!chunked) {
                if (c.in.empty() && !s.fill(c)) return false;
                const std::size_t n = std::min(left, c.in.size());
                out.append(c.in, 0, n);
                c.in.erase(0, n);
                left -= n;
                done = left == 0;
                return true;
            }
            if (chunk_left == 0) {
                std::size_t eol;
                while ((eol = c.in.find("\r\n")) == std::string::npos)
                    if (c.in.size() > 1024 || !s.fill(c)) return false;
                chunk_left = std::strtoul(c.in.c_str(), nullptr, 16);
                c.in.erase(0, eol + 2);
                if (chunk_left == 0) {
                    while (c.in.size() < 2)  // the empty trailer
                        if (!s.fill(c)) return false;
                    c.in.erase(0, 2);
                    done = true;
                    return true;
                }
                chunk_left += 2;  // its closing CR LF
            }
            if (c.in.empty() && !s.fill(c)) return false;
            const std::size_t n = std::min(chunk_left, c.in.size());
            const std::size_t data = std::min(n, chunk_left > 2 ? chunk_left - 2 : 0);
            out.append(c.in, 0, data);
            c.in.erase(0, n);
            chunk_left -= n;
            return true;
        }
    };

    static constexpr int kCreateJob = 0x0005, kSendDocument = 0x0006, kCancelJob = 0x0008,
                         kGetPrinterAttributes = 0x000B, kGetDefault = 0x4001, kGetPrinters = 0x4002;

    static std::string op_name(int op) {
        switch (op) {
            case kCreateJob: return "Create-Job";
            case kSendDocument: return "Send-Document";
            case kCancelJob: return "Cancel-Job";
            case kGetPrinterAttributes: return "Get-Printer-Attributes";
            case kGetDefault: return "CUPS-Get-Default";
            case kGetPrinters: return "CUPS-Get-Printers";
            default: return "operation " + std::to_string(op);
        }
    }

    static std::string lower(std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    }

    // The IPP head's length once the bytes hold all of it, else 0.
    static std::size_t parse_ipp(const std::string& b, Ipp& out) {
        auto u8 = [&b](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
        if (b.size() < 9) return 0;
        out.op = static_cast<int>(u8(2) << 8 | u8(3));
        out.id = u8(4) << 24 | u8(5) << 16 | u8(6) << 8 | u8(7);
        std::size_t i = 8;
        std::string name;
        while (i < b.size()) {
            const unsigned tag = u8(i++);
            if (tag == 0x03) return i;  // end of attributes
            if (tag < 0x10) continue;   // a group begins
            if (i + 2 > b.size()) return 0;
            const std::size_t nlen = u8(i) << 8 | u8(i + 1);
            if (i + 2 + nlen + 2 > b.size()) return 0;
            if (nlen) name = b.substr(i + 2, nlen);
            i += 2 + nlen;
            const std::size_t vlen = u8(i) << 8 | u8(i + 1);
            if (i + 2 + vlen > b.size()) return 0;
            const std::string value = b.substr(i + 2, vlen);
            i += 2 + vlen;
            if (!nlen || out.attrs.count(name)) continue;  // first values only
            if ((tag == 0x21 || tag == 0x23) && vlen == 4)
                out.attrs[name] = std::to_string(static_cast<std::int32_t>(
                    u8(i - 4) << 24 | u8(i - 3) << 16 | u8(i - 2) << 8 | u8(i - 1)));
            else
                out.attrs[name] = value;
        }
        return 0;
    }

    // IPP answers.
    struct Out {
        std::string b;
        void u16(unsigned v) { b += static_cast<char>(v >> 8), b += static_cast<char>(v & 0xFF); }
        void attr(unsigned tag, const std::string& name, const std::string& value) {
            b += static_cast<char>(tag);
            u16(static_cast<unsigned>(name.size()));
            b += name;
            u16(static_cast<unsigned>(value.size()));
            b += value;
        }
        void integer(unsigned tag, const std::string& name, std::int32_t v) {
            const auto u = static_cast<std::uint32_t>(v);
            attr(tag, name, std::string{static_cast<char>(u >> 24), static_cast<char>(u >> 16 & 0xFF),
                                        static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u & 0xFF)});
        }
    };

    std::string answer_for(Ipp& ipp) {
        const std::string printer_uri = "ipp://127.0.0.1:" + std::to_string(port_) + "/printers/Office";
        unsigned status = 0;
        std::string message;
        const bool for_printer = ipp.op == kGetPrinters || ipp.op == kGetDefault || ipp.op == kGetPrinterAttributes;
        if (ipp.op == kGetPrinterAttributes && ipp.attrs["printer-uri"].find("/printers/Office") == std::string::npos) {
            status = 0x0406;  // client-error-not-found
            message = "The printer or class does not exist.";
        } else if (ipp.op == kCreateJob && fault_ == Fault::RefusesJob) {
            status = 0x0506;  // server-error-not-accepting-jobs
            message = "Destination \"Office\" is not accepting jobs.";
        } else if (!for_printer && ipp.op != kCreateJob && ipp.op != kSendDocument && ipp.op != kCancelJob) {
            status = 0x0501;  // server-error-operation-not-supported
        }
        Out o;
        o.b = std::string{2, 0};
        o.u16(status);
        o.b += std::string{static_cast<char>(ipp.id >> 24), static_cast<char>(ipp.id >> 16 & 0xFF),
                           static_cast<char>(ipp.id >> 8 & 0xFF), static_cast<char>(ipp.id & 0xFF)};
        o.b += '\x01';
        o.attr(0x47, "attributes-charset", "utf-8");
        o.attr(0x48, "attributes-natural-language", "en");
        if (!message.empty()) o.attr(0x41, "status-message", message);
        if (status == 0 && for_printer) {
            o.b += '\x04';
            o.attr(0x42, "printer-name", "Office");
            o.attr(0x45, "printer-uri-supported", printer_uri);
            o.attr(0x41, "printer-info", "Office laser");
            o.attr(0x41, "printer-location", "Front desk");
            o.integer(0x23, "printer-state", 3);
            o.attr(0x22, "printer-is-accepting-jobs", std::string(1, '\x01'));
            o.integer(0x23, "printer-type", 0);
        } else if (status == 0 && (ipp.op == kCreateJob || ipp.op == kSendDocument)) {
            o.b += '\x02';
            o.integer(0x21, "job-id", kJobId);
            o.attr(0x45, "job-uri", "ipp://127.0.0.1:" + std::to_string(port_) + "/jobs/" + std::to_string(kJobId));
            o.integer(0x23, "job-state", 3);
        }
        o.b += '\x03';
        return o.b;
    }

    const Fault fault_;
    const Clock::time_point deadline_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> document_bytes_{0};
    int listen_fd_ = -1;
    int port_ = 0;
    std::thread accepter_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<std::string> requests_;
    std::string document_;
};

}  // namespace cupstest
