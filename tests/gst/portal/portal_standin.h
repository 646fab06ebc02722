#pragma once
// The GST portal stand-in (portal_standin.py beside this file) in a child
// process on 127.0.0.1, with its request log, and a port where nothing listens.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/json.h"
#include "platform/http.h"
#include "tests/support/python_standin.h"
#include "tests/support/test_support.h"

namespace portal_test {

class PortalStandIn {
public:
    // With tls, a certificate of its own for 127.0.0.1 (cert_file()) and https.
    explicit PortalStandIn(bool tls = false) : tls_(tls) {
        const std::string script = (testsupport::source_dir() / "tests/gst/portal/portal_standin.py").string();
        const std::string port_file = dir_.str("port");
        const std::string cert = dir_.str("cert.pem"), key = dir_.str("key.pem");
        if (tls && !testsupport::make_loopback_certificate(cert, key)) return;
        pid_ = testsupport::start_python_standin(script, port_file, tls ? cert : std::string(), key);
        using namespace std::chrono_literals;
        for (auto until = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            std::ifstream in(port_file);
            if (in >> port_) break;
        }
    }
    ~PortalStandIn() { testsupport::stop_python_standin(pid_); }
    PortalStandIn(const PortalStandIn&) = delete;
    PortalStandIn& operator=(const PortalStandIn&) = delete;

    bool running() const { return port_ != 0; }
    // The services address of one behaviour: "services", "short", "down", "junk".
    std::string base(const std::string& segment = "services") const {
        return (tls_ ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_) + "/" + segment + "/";
    }
    std::string cert_file() const { return dir_.str("cert.pem"); }
    // The requests so far, oldest first.
    std::vector<Json> log() const {
        const HttpResult r = net_request("GET", base("log").substr(0, base("log").size() - 1), {}, "", 5000);
        std::vector<Json> out;
        std::istringstream in(r.body);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(json_parse(line));
        return out;
    }
    // A request's header (first of that name, case ignored); empty when absent.
    static std::string header(const Json& entry, const std::string& name) {
        for (const Json& h : entry.get("headers").items) {
            std::string k = h.items.at(0).text;
            if (k.size() == name.size() && strncasecmp(k.c_str(), name.c_str(), k.size()) == 0)
                return h.items.at(1).text;
        }
        return {};
    }
    // The paths of the logged requests whose path holds `part`.
    std::vector<std::string> paths_with(const std::string& part) const {
        std::vector<std::string> out;
        for (const Json& e : log())
            if (e.get("path").text.find(part) != std::string::npos) out.push_back(e.get("path").text);
        return out;
    }

    // An address on a loopback port where nothing listens.
    static std::string closed_base() {
        return "http://127.0.0.1:" + std::to_string(testsupport::loopback_free_port()) + "/services/";
    }

private:
    testsupport::TempDir dir_;
    bool tls_ = false;
    pid_t pid_ = -1;
    int port_ = 0;
};

// One stand-in for the whole test program, started on first use.
inline PortalStandIn& standin() {
    static PortalStandIn s;
    return s;
}

}  // namespace portal_test
