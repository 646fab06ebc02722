// The HTTP client against a small local server (python3's http.server in a
// child process on 127.0.0.1, plain and TLS on two free ports).
#include "platform/http.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/python_standin.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers by path:
//   /echo            the request as text lines: method, path, each header, body in hex
//   /status/N        status N, body "status N"
//   /slow?ms=N       waits N ms before answering
//   /drip?n=K&ms=M   a K-byte body, one byte every M ms
//   /stall           headers and part of the body, then silence
//   /redirect?code=C&to=URL[&cookie=C]   status C with Location URL (and Set-Cookie C)
//   /cookie?set=C    Set-Cookie C
//   /loop            redirects to itself
//   /big?n=N&told=T  an N-byte body, its length told beforehand unless T is 0
const char* kServer = R"PY(
import http.server, socketserver, ssl, sys, os, time, threading, urllib.parse

class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def send_body(self, code, body, extra=()):
        self.send_response(code)
        for k, v in extra: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD": self.wfile.write(body)
    def handle_any(self):
        u = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(u.query))
        n = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(n) if n else b""
        p = u.path
        if p == "/echo":
            lines = ["method " + self.command, "path " + self.path]
            for k, v in self.headers.items(): lines.append("h " + k + ": " + v)
            lines.append("body " + body.hex())
            self.send_body(200, ("\n".join(lines) + "\n").encode())
        elif p.startswith("/status/"):
            c = int(p[8:])
            self.send_body(c, ("status %d" % c).encode())
        elif p == "/slow":
            time.sleep(int(q.get("ms", "1000")) / 1000.0)
            self.send_body(200, b"late")
        elif p == "/drip":
            k, ms = int(q["n"]), int(q["ms"])
            self.send_response(200)
            self.send_header("Content-Length", str(k))
            self.end_headers()
            self.wfile.flush()
            for i in range(k):
                time.sleep(ms / 1000.0)
                self.wfile.write(b"d")
                self.wfile.flush()
        elif p == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"part")
            self.wfile.flush()
            time.sleep(5)
        elif p == "/redirect":
            extra = [("Location", q["to"])] + ([("Set-Cookie", q["cookie"])] if "cookie" in q else [])
            self.send_body(int(q.get("code", "302")), b"moved", extra)
        elif p == "/cookie":
            self.send_body(200, b"set", [("Set-Cookie", q["set"])])
        elif p == "/big":
            k = int(q["n"])
            self.send_response(200)
            if q.get("told", "1") == "1":
                self.send_header("Content-Length", str(k))
            else:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            chunk = b"b" * 65536
            while k > 0:
                self.wfile.write(chunk[:min(k, len(chunk))])
                k -= min(k, len(chunk))
        elif p == "/loop":
            self.send_body(302, b"again", [("Location", "/loop")])
        else:
            self.send_body(404, b"no such page")
    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any

class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64
    def handle_error(self, request, client_address): pass

plain = S(("127.0.0.1", 0), H)
ports = [plain.server_address[1], 0]
servers = [plain]
if len(sys.argv) > 3:
    tls = S(("127.0.0.1", 0), H)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[2], sys.argv[3])
    tls.socket = ctx.wrap_socket(tls.socket, server_side=True)
    ports[1] = tls.server_address[1]
    servers.append(tls)
for s in servers:
    threading.Thread(target=s.serve_forever, daemon=True).start()
with open(sys.argv[1] + ".tmp", "w") as f: f.write("%d %d" % tuple(ports))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
parent = os.getppid()
deadline = time.time() + 600
while time.time() < deadline and os.getppid() == parent:
    time.sleep(0.2)
)PY";

// Runs the client against one Python server process that serves the whole suite, which is why its
// state is static. SetUpTestSuite writes the script, makes a certificate, starts the process and
// waits for the file in which the server reports its ports. The tests then build addresses with
// url and tls_url, and take /echo answers apart with lines_with and has_header to see what really
// arrived. SetUp skips a test when no server came up and drops the certificate authority an
// earlier test may have set.
class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir();
        const std::string script = dir_->str("server.py");
        testsupport::write_file(script, kServer);
        const std::string cert = dir_->str("cert.pem"), key = dir_->str("key.pem");
        // Without a certificate tls_ stays false and cert_ empty, and the plain server is still
        // used. Tests that need TLS look at tls_ and tls_port_ first.
        tls_ = testsupport::make_loopback_certificate(cert, key);
        if (tls_) cert_ = cert;
        const std::string port_file = dir_->str("ports");
        pid_ = testsupport::start_python_standin(script, port_file, tls_ ? cert : std::string(), key);
        // Polls every 20 ms until both numbers can be read. The server writes them under another
        // name and renames the file, so a half-written one is never seen. If the limit passes,
        // port_ is still 0 and SetUp skips the tests.
        for (auto until = Clock::now() + testsupport::kBlowUpLimit; Clock::now() < until;
             std::this_thread::sleep_for(20ms)) {
            std::ifstream in(port_file);
            if (in >> port_ >> tls_port_) break;
        }
    }
    static void TearDownTestSuite() {
        // The process is stopped before the folder holding its script and certificate is deleted.
        testsupport::stop_python_standin(pid_);
        // The authority file is a setting that outlasts a single test, so it is cleared for
        // whatever runs after this suite.
        http_detail::set_ca_file("");
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (port_ == 0) GTEST_SKIP() << "python3 test server did not start";
        http_detail::set_ca_file("");
    }
    // The host is given by number on purpose: the tests use localhost as a second name for the
    // same server when they need "another host".
    static std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    static std::string tls_url(const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(tls_port_) + path;
    }
    static std::string hex(const std::string& bytes) {
        static const char* d = "0123456789abcdef";
        std::string out;
        // The bytes must be unsigned here: as a negative char, a high byte would index before the
        // digit table. The output is lower case, two digits a byte, to match what Python's hex()
        // puts in the /echo answer; "{}" gives 7b7d.
        for (unsigned char c : bytes) {
            out.push_back(d[c >> 4]);
            out.push_back(d[c & 15]);
        }
        return out;
    }
    // Lines of an /echo answer that start with `prefix`.
    static std::vector<std::string> lines_with(const std::string& body, const std::string& prefix) {
        std::vector<std::string> out;
        std::istringstream in(body);
        for (std::string line; std::getline(in, line);) {
            // rfind with position 0 can match only at the start of the line. The prefix is cut
            // off: "h X-First: 1" gives "X-First: 1". An empty request body still yields one
            // entry, the empty string, because the "body " line is there.
            if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
        }
        return out;
    }
    static bool has_header(const std::string& echo, const std::string& name) {
        for (const auto& h : lines_with(echo, "h ")) {
            // The colon belongs to the comparison, so "Accept" does not match an "Accept-Encoding"
            // line. Case is ignored, as header names have none.
            if (strncasecmp(h.c_str(), (name + ":").c_str(), name.size() + 1) == 0) return true;
        }
        return false;
    }
    // Gives the tests an address at which nothing is meant to be listening.
    static int free_port() { return testsupport::loopback_free_port(); }

    // A port of 0 means that the server, or its TLS half, is not there. cert_ is also the
    // authority file the TLS tests hand to the client.
    static inline testsupport::TempDir* dir_ = nullptr;
    static inline pid_t pid_ = -1;
    static inline int port_ = 0;
    static inline int tls_port_ = 0;
    static inline bool tls_ = false;
    static inline std::string cert_;
};

TEST_F(HttpTest, GetSendsPathQueryAndHeadersInOrder) {
    const HttpResult r = net_request("GET", url("/echo?a=1&b=two"), {{"X-First", "1"}, {"X-Second", "zwei"}}, "", 5000);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"GET"});
    EXPECT_EQ(lines_with(r.body, "path "), std::vector<std::string>{"/echo?a=1&b=two"});
    const auto h = lines_with(r.body, "h ");
    // Gives the header's place in the request, or h.size() when it is absent; a result below
    // h.size() therefore means "found".
    auto pos = [&](const std::string& line) { return std::find(h.begin(), h.end(), line) - h.begin(); };
    ASSERT_LT(pos("X-First: 1"), static_cast<long>(h.size()));
    EXPECT_LT(pos("X-First: 1"), pos("X-Second: zwei"));
    EXPECT_LT(pos("User-Agent: KestoERP/1.0"), static_cast<long>(h.size()));
    // Nothing of the library's own beyond Host and the user agent.
    EXPECT_FALSE(has_header(r.body, "Accept"));
    // libcurl adds an Accept header by itself unless told not to, so these checks fail if that
    // suppression is lost.
    EXPECT_FALSE(has_header(r.body, "Accept-Encoding"));
    EXPECT_FALSE(has_header(r.body, "Content-Length"));
    EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{""});
}

TEST_F(HttpTest, PostSendsTheBodyRaw) {
    std::string body;
    // 7 and 256 have no common factor, so every byte value occurs within the first 256 steps. The
    // very first byte is NUL: a body handled as a C string would arrive empty.
    for (int i = 0; i < 5000; ++i) body.push_back(static_cast<char>(i * 7));  // NULs and high bytes included
    const HttpResult r = net_request("POST", url("/echo"), {}, body, 5000);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"POST"});
    EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{hex(body)});
    // Left to itself, libcurl marks a POST as form data and may announce a larger body with
    // Expect. Neither may reach the server unless the caller asked for it.
    EXPECT_FALSE(has_header(r.body, "Expect"));
    EXPECT_FALSE(has_header(r.body, "Content-Type"));
    EXPECT_FALSE(has_header(r.body, "Content-Encoding"));
    EXPECT_FALSE(has_header(r.body, "Transfer-Encoding"));
}

TEST_F(HttpTest, OtherMethodsAndEmptyHeaderValues) {
    HttpResult r = net_request("PUT", url("/echo"), {{"Content-Type", "application/json"}, {"X-Empty", ""}}, "{}", 5000);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"PUT"});
    EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{hex("{}")});
    const auto h = lines_with(r.body, "h ");
    EXPECT_NE(std::find(h.begin(), h.end(), "Content-Type: application/json"), h.end());
    // Needs care in the client: libcurl reads a header line with nothing after the colon as an
    // order to drop that header, and wants a special form to send it empty.
    EXPECT_TRUE(has_header(r.body, "X-Empty"));

    r = net_request("DELETE", url("/echo"), {}, "", 5000);
    EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"DELETE"});
    EXPECT_FALSE(has_header(r.body, "Content-Length"));

    // A POST without a body still says how long it is, and adds no type.
    r = net_request("POST", url("/echo"), {}, "", 5000);
    EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"POST"});
    const auto h2 = lines_with(r.body, "h ");
    EXPECT_NE(std::find(h2.begin(), h2.end(), "Content-Length: 0"), h2.end());
    EXPECT_FALSE(has_header(r.body, "Content-Type"));

    // The server announces a length of 10 for "status 204" but sends no body to a HEAD. The client
    // must not wait for those bytes, or this would end as a time-out.
    r = net_request("HEAD", url("/status/204"), {}, "", 5000);
    EXPECT_EQ(r.status, 204);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.error, "");
}

TEST_F(HttpTest, HttpErrorStatusIsNotANetworkFailure) {
    const HttpResult r = net_request("GET", url("/status/404"), {}, "", 5000);
    // The error text is kept for exchanges that failed. Any answer the server completes, a 404
    // included, comes back with its status and body and an empty error.
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "status 404");
    EXPECT_EQ(r.error, "");
}

TEST_F(HttpTest, UnusableRequestsFailWithoutTraffic) {
    // One row for each request that must be refused: addresses without a usable http or https
    // host, malformed methods and malformed headers. A line break in any of the three would start
    // a new line in the request, so "1\r\nX-Injected: 2" would reach the server as a header of its
    // own.
    struct Case {
        std::string method, url;
        HttpHeaders headers;
        std::string error;
    } cases[] = {
        {"GET", "127.0.0.1/echo", {}, "bad address"},
        {"GET", "no scheme at all", {}, "bad address"},
        {"GET", "", {}, "bad address"},
        {"GET", "ftp://127.0.0.1/file", {}, "bad address"},
        {"GET", "file:///etc/passwd", {}, "bad address"},
        {"GET", "http://", {}, "bad address"},
        {"GET", "http://127.0.0.1/a\r\nX: y", {}, "bad address"},
        {"GET\r\nX", "http://127.0.0.1/", {}, "bad method"},
        {"", "http://127.0.0.1/", {}, "bad method"},
        {"GET", "http://127.0.0.1/", {{"X-A", "1\r\nX-Injected: 2"}}, "bad header"},
        {"GET", "http://127.0.0.1/", {{"Bad Name", "1"}}, "bad header"},
        {"GET", "http://127.0.0.1/", {{"", "1"}}, "bad header"},
    };
    for (const auto& c : cases) {
        const HttpResult r = net_request(c.method, c.url, c.headers, "", 1000);
        EXPECT_EQ(r.status, 0) << c.url;
        // The text has to name the check that refused the request, and not be "cannot connect",
        // which is what a real attempt at a closed port gives in the next test.
        EXPECT_EQ(r.error, c.error) << c.method << " " << c.url;
        EXPECT_EQ(r.body, "");
    }
}

TEST_F(HttpTest, RefusedConnection) {
    const HttpResult r = net_request("GET", "http://127.0.0.1:" + std::to_string(free_port()) + "/", {}, "", 2000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "cannot connect");
}

TEST_F(HttpTest, ReceiveTimeOutBoundsEachWait) {
    // The answer would come after 4 s: "timed out" says the wait ended first,
    // and not before its own 500 ms.
    auto t0 = Clock::now();
    // The time-out counts the silence while waiting, so 500 ms without a byte is enough to end
    // this request.
    HttpResult r = net_request("GET", url("/slow?ms=4000"), {}, "", 500);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "timed out");
    EXPECT_GE(Clock::now() - t0, 500ms);

    // Headers came, then the body stopped: the status read stays.
    r = net_request("GET", url("/stall"), {}, "", 500);
    // The server promises 100 bytes, sends 4 and goes quiet. Status 200 together with an error is
    // therefore possible, and a caller has to look at the error before using the body.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.error, "timed out");

    // Bytes keep coming within the time-out: the whole transfer may last longer.
    t0 = Clock::now();
    // Six bytes at 250 ms each take about 1500 ms, twice the time-out of 700, yet no single gap
    // reaches it. The check for 1200 ms below leaves some slack for the clock.
    r = net_request("GET", url("/drip?n=6&ms=250"), {}, "", 700);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.body, "dddddd");
    EXPECT_GT(Clock::now() - t0, 1200ms);
}

TEST_F(HttpTest, StoppingEndsWaitingRequestsAtOnce) {
    HttpResult r;
    const auto t0 = Clock::now();
    // The thread writes r by reference; r may be read only after the join below.
    std::thread job([&] { r = net_request("GET", url("/slow?ms=4000"), {}, "", 60000); });
    // Gives the request time to be sent and to enter its wait, so that the stop meets a request
    // under way and not one about to start.
    std::this_thread::sleep_for(300ms);
    set_net_stopping(true);
    job.join();
    // The answer would come after 4 s and the time-out after a minute: only
    // the stop gives "stopped".
    EXPECT_GE(Clock::now() - t0, 300ms);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "stopped");
    // New requests are refused while stopping, and go again afterwards.
    EXPECT_EQ(net_request("GET", url("/"), {}, "", 2000).error, "stopped");
    // The stop holds for the whole program until it is taken back. Without this line the tests
    // that follow would get "stopped" as well.
    set_net_stopping(false);
    EXPECT_EQ(net_request("GET", url("/slow?ms=10"), {}, "", 2000).error, "");
}

TEST_F(HttpTest, RedirectsAreFollowed) {
    // Relative and absolute targets.
    HttpResult r = net_request("GET", url("/redirect?code=302&to=/status/201"), {}, "", 5000);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "status 201");
    r = net_request("GET", url("/redirect?code=301&to=" + url("/echo")), {}, "", 5000);
    EXPECT_EQ(r.status, 200);

    // See Other turns a POST into a GET without body; 307 and 308 keep both.
    r = net_request("POST", url("/redirect?code=303&to=/echo"), {}, "abc", 5000);
    EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"GET"});
    EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{""});
    for (const char* code : {"307", "308"}) {
        // The body travels twice: the server has already read "abc" at the first hop and must
        // receive it in full again at /echo.
        r = net_request("POST", url(std::string("/redirect?code=") + code + "&to=/echo"), {}, "abc", 5000);
        EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"POST"}) << code;
        EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{hex("abc")}) << code;
    }
}

TEST_F(HttpTest, RedirectsAreCapped) {
    const HttpResult r = net_request("GET", url("/loop"), {}, "", 5000);
    // The status is 0 although every hop answered 302: running into the cap is a failure, not an
    // answer. Its text has no wording of its own, see ErrorTexts below.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, net_error_text(CURLE_TOO_MANY_REDIRECTS));
}

TEST_F(HttpTest, CredentialsStayWithTheirHost) {
    // 127.0.0.1 and localhost are different hosts to the client.
    const std::string to = "http://localhost:" + std::to_string(port_) + "/echo";
    // Two of the names are ordinary custom headers. The rule therefore has to cover whatever
    // headers the caller passes, not just Authorization and Cookie.
    const HttpHeaders secrets = {{"Authorization", "Bearer s3cret"}, {"apikey", "k-123"}, {"X-Token", "t"},
                                 {"Cookie", "s=1"}};
    HttpResult r = net_request("GET", url("/redirect?code=302&to=" + to), secrets, "", 5000);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    for (const auto& [name, value] : secrets) EXPECT_FALSE(has_header(r.body, name)) << name;
    // The same host keeps them all.
    r = net_request("GET", url("/redirect?code=302&to=/echo"), secrets, "", 5000);
    for (const auto& [name, value] : secrets) EXPECT_TRUE(has_header(r.body, name)) << name;

    // A body goes to another host never: 307 and 308 there come back as they are,
    // while 301-303 go on as a GET without the body and without the headers.
    for (const char* code : {"307", "308"}) {
        r = net_request("POST", url(std::string("/redirect?code=") + code + "&to=" + to), secrets, "password=p", 5000);
        // The redirect answer itself is handed to the caller, who can decide whether to send the
        // body to the new host.
        EXPECT_EQ(r.status, std::atoi(code));
        EXPECT_EQ(r.body, "moved");
        // The same host gets it again.
        r = net_request("POST", url(std::string("/redirect?code=") + code + "&to=/echo"), secrets, "password=p", 5000);
        EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{hex("password=p")}) << code;
    }
    for (const char* code : {"301", "302", "303"}) {
        r = net_request("POST", url(std::string("/redirect?code=") + code + "&to=" + to), secrets, "password=p", 5000);
        EXPECT_EQ(lines_with(r.body, "method "), std::vector<std::string>{"GET"}) << code;
        EXPECT_EQ(lines_with(r.body, "body "), std::vector<std::string>{""}) << code;
        for (const auto& [name, value] : secrets) EXPECT_FALSE(has_header(r.body, name)) << code << " " << name;
    }
    // Another scheme and port on the same host is another place too.
    if (tls_ && tls_port_ != 0) {
        // Without trust in the certificate the second hop would fail, and headers missing from an
        // empty answer would prove nothing.
        http_detail::set_ca_file(cert_);
        r = net_request("GET", url("/redirect?code=302&to=" + tls_url("/echo")), secrets, "", 5000);
        ASSERT_EQ(r.error, "");
        for (const auto& [name, value] : secrets) EXPECT_FALSE(has_header(r.body, name)) << name;
    }
}

// The answer body is capped by the caller's limit (or the default): past it
// the request fails with a clear error and keeps nothing of the answer.
TEST_F(HttpTest, AnswersLargerThanTheLimitFail) {
    struct Case {
        const char* name;
        std::string path;
        std::size_t limit;
        bool ok;
    };
    // The limit itself is still allowed: 1000 bytes pass, 1001 fail. With "told" the client can
    // see the excess from Content-Length; without it the body ends when the connection closes, so
    // the client finds out only by counting what arrives.
    const Case cases[] = {
        {"at the limit", "/big?n=1000", 1000, true},
        {"one byte over, told", "/big?n=1001", 1000, false},
        {"one byte over, not told", "/big?n=1001&told=0", 1000, false},
        {"large, not told", "/big?n=3000000&told=0", 1000000, false},
        {"default, over", "/big?n=" + std::to_string(kHttpMaxBody + 1) + "&told=0", kHttpMaxBody, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default case leaves the last argument out, so it is the function's own default that
        // is tested and not a value passed in.
        const HttpResult r = c.limit == kHttpMaxBody ? net_request("GET", url(c.path), {}, "", 20000)
                                                     : net_request("GET", url(c.path), {}, "", 20000, c.limit);
        if (c.ok) {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.body.size(), c.limit);
        } else {
            EXPECT_EQ(r.error, "answer too large (more than " + std::to_string(c.limit) + " bytes)");
            // Here the status is dropped too, although the server sent 200. That differs from a
            // stalled body, where the status already read stays.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.body, "");
        }
    }
}

TEST_F(HttpTest, RedirectToOtherSchemesIsNotFollowed) {
    const HttpResult r = net_request("GET", url("/redirect?code=302&to=file:///etc/passwd"), {}, "", 5000);
    // An address that may not be followed is no error: the caller gets the 302 with its own body,
    // and nothing of the file named in it.
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "moved");
    EXPECT_EQ(r.error, "");
}

TEST_F(HttpTest, RedirectRules) {
    // Tests the rule by itself, without the network. Going from http up to https is allowed, going
    // down is refused even on the same host, the scheme is compared without regard to case, and
    // other schemes are refused.
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a/x", "http://b/y", true},
        {"http://a/x", "https://a/y", true},
        {"https://a/x", "https://b/y", true},
        {"https://a/x", "http://a/y", false},
        {"HTTPS://a/x", "HTTP://a/y", false},
        {"http://a/x", "ftp://a/y", false},
        {"http://a/x", "file:///etc/passwd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(http_detail::redirect_allowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST_F(HttpTest, CertificatesAreChecked) {
    if (!tls_ || tls_port_ == 0) GTEST_SKIP() << "openssl not available";
    // Our own authority is unknown to the system's bundle.
    HttpResult r = net_request("GET", tls_url("/echo"), {}, "", 5000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "secure connection failed");

    // The same server now succeeds, which shows that the failure above came from the unknown
    // authority alone.
    http_detail::set_ca_file(cert_);
    r = net_request("GET", tls_url("/echo?x=1"), {}, "", 5000);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(lines_with(r.body, "path "), std::vector<std::string>{"/echo?x=1"});

    // The certificate names 127.0.0.1, not localhost.
    r = net_request("GET", "https://localhost:" + std::to_string(tls_port_) + "/echo", {}, "", 5000);
    EXPECT_EQ(r.error, "secure connection failed");
}

TEST_F(HttpTest, NeverFromHttpsToHttp) {
    if (!tls_ || tls_port_ == 0) GTEST_SKIP() << "openssl not available";
    // The first hop has to succeed for the redirect to be seen at all; an unknown authority would
    // end the request earlier with an error.
    http_detail::set_ca_file(cert_);
    // https -> http: the redirect answer itself comes back.
    HttpResult r = net_request("GET", tls_url("/redirect?code=302&to=" + url("/echo")), {}, "", 5000);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "moved");
    // http -> https -> http stops at the second hop.
    const std::string hop2 = tls_url("/redirect?code=302%26to=" + url("/echo"));
    r = net_request("GET", url("/redirect?code=302&to=" + hop2), {}, "", 5000);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "moved");
    // http -> https is followed.
    r = net_request("GET", url("/redirect?code=302&to=" + tls_url("/status/202")), {}, "", 5000);
    EXPECT_EQ(r.status, 202);
}

TEST_F(HttpTest, RequestsFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start: each one writes its own element, nothing moves in memory and
    // no lock is needed.
    std::vector<HttpResult> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        // i is captured by value because the loop goes on changing it; results is captured by
        // reference and must outlive the threads, which the joins below ensure.
        threads.emplace_back([&, i] { results[i] = net_request("GET", url("/status/" + std::to_string(200 + i)), {}, "", 5000); });
    }
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        // Each request asked for a status of its own, 200 to 207, so an answer delivered to the
        // wrong thread would show.
        EXPECT_EQ(results[i].status, static_cast<int>(200 + i));
        EXPECT_EQ(results[i].error, "");
    }
}

TEST_F(HttpTest, TallyRequestPostsUtf16WithoutBom) {
    const std::u16string xml = u"<ENVELOPE>₹ नमस्ते</ENVELOPE>";
    const std::string tally = "http://localhost:" + std::to_string(port_) + "/echo";
    const std::string answer = tally_request(tally, xml);
    EXPECT_EQ(lines_with(answer, "method "), std::vector<std::string>{"POST"});
    const auto h = lines_with(answer, "h ");
    EXPECT_NE(std::find(h.begin(), h.end(), "Content-Type: text/xml;charset=utf-16"), h.end());
    EXPECT_NE(std::find(h.begin(), h.end(), "Host: 127.0.0.1:" + std::to_string(port_)), h.end());
    // at() throws when the answer has no body line, so the test fails there instead of reading
    // past an empty list.
    const std::string body = lines_with(answer, "body ").at(0);
    EXPECT_EQ(body.substr(0, 4), "3c00");  // '<' little-endian, no byte-order mark
    EXPECT_EQ(body, hex(utf16le_bytes(xml)));
    // Low byte first: A is 41 00 and U+20B9 is b9 20. The length 4 must be given, since the
    // literal would otherwise end at the NUL after the A.
    EXPECT_EQ(utf16le_bytes(u"A\u20b9"), std::string("A\0\xb9\x20", 4));
}

TEST_F(HttpTest, TallyFailuresBecomeMessages) {
    try {
        tally_request(url("/status/500"), u"<x/>");
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tally answered with error 500");
    }
    const std::string dead = "http://localhost:" + std::to_string(free_port());
    try {
        tally_request(dead, u"<x/>");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message repeats the address as the caller wrote it, with localhost and not the
        // number really used, and puts the client's own error text in brackets.
        EXPECT_EQ(std::string(e.what()),
                  "Tally is not answering at " + dead +
                      " (cannot connect). Open Tally with the company loaded, and in Tally press F1 > Settings > "
                      "Connectivity: set 'TallyPrime acts as' Server, port 9000.");
    }
}

TEST(HttpRules, TallyLoopbackUrl) {
    EXPECT_EQ(http_detail::tally_loopback_url("http://localhost:9000"), "http://127.0.0.1:9000");
    // Only the host is replaced; the same word in the path stays. An address with another host
    // passes through unchanged.
    EXPECT_EQ(http_detail::tally_loopback_url("http://localhost:9000/localhost"), "http://127.0.0.1:9000/localhost");
    EXPECT_EQ(http_detail::tally_loopback_url("http://192.168.1.5:9000"), "http://192.168.1.5:9000");
}

TEST(HttpRules, ErrorTexts) {
    // Several libcurl codes share one text, so callers cannot tell a failed receive from an empty
    // answer. A code without wording of its own falls back to its number, as 47 does.
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, "timed out"},
        {CURLE_COULDNT_RESOLVE_HOST, "no internet / name not resolved"},
        {CURLE_COULDNT_CONNECT, "cannot connect"},
        {CURLE_RECV_ERROR, "connection dropped"},
        {CURLE_GOT_NOTHING, "connection dropped"},
        {CURLE_PEER_FAILED_VERIFICATION, "secure connection failed"},
        {CURLE_SSL_CONNECT_ERROR, "secure connection failed"},
        {CURLE_TOO_MANY_REDIRECTS, "network error 47"},
    };
    for (const auto& c : cases) EXPECT_EQ(net_error_text(c.code), c.text) << c.code;
}

}  // namespace

TEST_F(HttpTest, CookieStoreCarriesCookiesOnlyWhenGiven) {
    NetCookies jar;
    // The escapes are decoded by the server, which sends "sid=abc; Path=/; HttpOnly". A cookie
    // marked HttpOnly still has to be kept in the store.
    HttpResult r = net_request("GET", url("/cookie?set=sid%3Dabc%3B%20Path%3D%2F%3B%20HttpOnly"), {}, "", 5000,
                               kHttpMaxBody, &jar);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(jar.size(), 1u);
    r = net_request("GET", url("/echo"), {}, "", 5000, kHttpMaxBody, &jar);
    // Only the name and value go back to the server; Path and HttpOnly are instructions to the
    // client and are not sent.
    EXPECT_EQ(lines_with(r.body, "h Cookie: "), std::vector<std::string>{"sid=abc"});
    // Without the store nothing is sent, and nothing set is kept.
    r = net_request("GET", url("/echo"), {}, "", 5000);
    EXPECT_FALSE(has_header(r.body, "Cookie"));
    // A cookie set by a redirect goes with the next hop and stays in the store.
    NetCookies hops;
    // The cookie arrives with the 302 itself, so it must be in use before the next hop is
    // requested, within the same call.
    r = net_request("GET", url("/redirect?code=302&to=%2Fecho&cookie=step%3D2%3B%20Path%3D%2F"), {}, "", 5000,
                    kHttpMaxBody, &hops);
    EXPECT_EQ(lines_with(r.body, "h Cookie: "), std::vector<std::string>{"step=2"});
    EXPECT_EQ(hops.size(), 1u);
    // A failed request leaves the store as it was.
    r = net_request("GET", "http://127.0.0.1:" + std::to_string(free_port()) + "/", {}, "", 2000, kHttpMaxBody, &hops);
    EXPECT_NE(r.error, "");
    EXPECT_EQ(hops.size(), 1u);
}
