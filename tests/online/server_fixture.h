#pragma once
// The loopback online-company server of the tests (tests/online/server/
// office_server.py) in a child process: https on a free loopback port with a
// certificate authority that openssl makes into the test's folder, its
// addresses and keys, its fault switches and its request log.
//
// While a server lives, net_request trusts its authority only (as the CA
// bundle setting does for a private deployment).
#include <signal.h>
#include <strings.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/json.h"
#include "online/client.h"
#include "platform/http.h"
#include "tests/support/test_support.h"

namespace office_test {

inline constexpr const char* kAuthKey = "anon-auth-key";
inline constexpr const char* kRpcKey = "anon-rpc-key";
inline constexpr const char* kRpcPath = "/rest/v1/rpc/office";

// The users every server knows unless its config names others.
inline constexpr const char* kOwner = "owner@office.test";   // office administrator, no two-step
inline constexpr const char* kOwnerPass = "owner-pass";
inline constexpr const char* kTotp = "totp@office.test";     // has a TOTP factor
inline constexpr const char* kTotpPass = "totp-pass";
inline constexpr const char* kClerk = "clerk@office.test";   // staff
inline constexpr const char* kClerkPass = "clerk-pass";
inline constexpr const char* kViewer = "viewer@office.test"; // staff
inline constexpr const char* kViewerPass = "viewer-pass";
inline constexpr const char* kNeeds = "needs@office.test";   // refused without two-step ("MFA_REQUIRED")
inline constexpr const char* kNeedsPass = "needs-pass";

class OfficeServer {
public:
    // config_json: optional server config (users, token_ttl, ...), see the script.
    explicit OfficeServer(const std::string& config_json = {}) {
        const std::string script = (testsupport::source_dir() / "tests/online/server/office_server.py").string();
        std::string config;
        if (!config_json.empty()) {
            config = dir_.str("config.json");
            testsupport::write_file(config, config_json);
        }
        pid_ = fork();
        if (pid_ == 0) {
            if (config.empty())
                execl("/usr/bin/python3", "python3", script.c_str(), dir_.str().c_str(), nullptr);
            else
                execl("/usr/bin/python3", "python3", script.c_str(), dir_.str().c_str(), config.c_str(), nullptr);
            _exit(127);
        }
        using namespace std::chrono_literals;
        for (auto until = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            std::ifstream in(dir_.str("port"));
            if (in >> port_) break;
            if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
        }
        if (port_ != 0) http_detail::set_ca_file(ca_path());
    }
    ~OfficeServer() {
        http_detail::set_ca_file("");
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OfficeServer(const OfficeServer&) = delete;
    OfficeServer& operator=(const OfficeServer&) = delete;

    bool running() const { return port_ != 0; }
    int port() const { return port_; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string auth_url() const { return base(); }
    std::string rpc_url() const { return base() + kRpcPath; }
    std::string ca_path() const { return dir_.str("ca.pem"); }
    // The lines of KestoPlen.ini that point the App at this server.
    std::string app_settings() const {
        return "OnlineAuth=" + auth_url() + "\r\nOnlineAuthKey=" + kAuthKey + "\r\nOnlineRpc=" + rpc_url() +
               "\r\nOnlineRpcKey=" + kRpcKey + "\r\nOnlineCA=" + ca_path() + "\r\n";
    }
    std::string folder() const { return dir_.str(); }

    // A client set up for this server: keys, addresses, net_request with the
    // given wait for answers, and the real clock.
    cloud::Client client(int receive_timeout_ms = 10000) const {
        cloud::Client c;
        c.auth_url = auth_url();
        c.auth_key = kAuthKey;
        c.rpc_url = rpc_url();
        c.rpc_key = kRpcKey;
        c.transport = [receive_timeout_ms](const std::string& m, const std::string& u, const HttpHeaders& h,
                                           const std::string& b) { return net_request(m, u, h, b, receive_timeout_ms); };
        c.clock = [] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
        };
        return c;
    }

    // POSTs to the control address /_ctl/<what>; the answer as JSON.
    Json control(const std::string& what, const std::string& body = "{}") const {
        const HttpResult r =
            net_request("POST", base() + "/_ctl/" + what, {{"x-ctl", "ctl"}, {"Content-Type", "application/json"}},
                        body, 10000);
        if (r.status != 200) return Json{};
        return json_parse(r.body);
    }
    // Sets fault switches, e.g. R"({"fail_503": 1})".
    void set(const std::string& switches_json) const { control("switch", switches_json); }
    // Every fault switch off, token lives of an hour, an empty request log.
    void reset() const {
        set(R"({"slow":0,"slow_count":0,"rpc_401":0,"fail_503":0,"cut_body":0,"stuck_pull":false,)"
            R"("refresh_fail":0,"fault_after_pulls":0,"hold":false,"token_ttl":3600})");
        clear_log();
    }
    // Every request so far (method, path, body, headers, json_ok), oldest first.
    std::vector<Json> log() const { return control("log").items; }
    void clear_log() const { control("clear_log"); }
    // The requests whose path holds `part`.
    std::vector<Json> requests(const std::string& part) const {
        std::vector<Json> out;
        for (Json& e : log())
            if (e.get("path").text.find(part) != std::string::npos) out.push_back(std::move(e));
        return out;
    }
    // A request's header by name (case ignored); empty when absent.
    static std::string header(const Json& entry, const std::string& name) {
        for (const Json& h : entry.get("headers").items) {
            const std::string& k = h.items.at(0).text;
            if (k.size() == name.size() && strncasecmp(k.c_str(), name.c_str(), k.size()) == 0)
                return h.items.at(1).text;
        }
        return {};
    }
    // The current six-digit code of a TOTP user.
    std::string code(const std::string& email) const {
        return control("code", "{\"email\":\"" + email + "\"}").get("code").text;
    }
    // Makes a company with members (a JSON object email -> role); its id.
    std::string make_company(const std::string& name, const std::string& members_json = "{}", int number = 0) const {
        std::string body = "{\"name\":\"" + name + "\",\"members\":" + members_json;
        if (number > 0) body += ",\"number\":" + std::to_string(number);
        return control("company", body + "}").get("id").text;
    }
    // The documents the server keeps for a company, by revision.
    std::vector<Json> docs(const std::string& company_id) const {
        return control("docs", "{\"company\":\"" + company_id + "\"}").items;
    }
    // Live sessions (refresh tokens) on the server.
    int sessions() const { return std::stoi(control("sessions").get("count").text); }

private:
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// One server for all the tests of a suite: started before the first, stopped
// after the last. Each test starts with the switches off and an empty log,
// and is skipped when the server could not start.
class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new OfficeServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->running()) GTEST_SKIP() << "the loopback server did not start (python3, jwt, pyotp, openssl)";
        server_->reset();
    }
    OfficeServer& server() { return *server_; }

    static inline OfficeServer* server_ = nullptr;
};

}  // namespace office_test
