// Listing the printers never holds the window for long: a print server that
// refuses, never answers, or never completes the connection gives an empty
// list with a clear message after about two seconds at most; a refusing
// printing system of this computer is simply no printer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/cups_print.h"
#include "print/page/output.h"
#include "tests/print/cups/server_setting.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// A TCP socket on a free port of 127.0.0.1 that plays a print server which
// cannot be reached: refusing (bound, not listening), silent (the kernel
// takes the connection, nobody ever answers) or full (its one-place queue is
// taken, so further connections are never completed).
class DeadServer {
public:
    enum Kind { Refusing, Silent, Full };

    explicit DeadServer(Kind kind) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (kind == Refusing) return;
        listen(fd_, kind == Full ? 0 : 8);
        if (kind == Full) {
            // Connections that fill the queue; the first completes, the rest wait.
            for (int i = 0; i < 4; ++i) {
                const int c = socket(AF_INET, SOCK_STREAM, 0);
                fcntl(c, F_SETFL, O_NONBLOCK);
                connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
                fillers_.push_back(c);
            }
        }
    }
    ~DeadServer() {
        for (int c : fillers_) close(c);
        if (fd_ >= 0) close(fd_);
    }
    DeadServer(const DeadServer&) = delete;
    DeadServer& operator=(const DeadServer&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

class PrinterList : public ::testing::Test {
protected:
    cupstest::ServerSetting setting;
};

// Only a listing without a bound of its own (about 2.25 s) comes near this:
// it stops a hang and says nothing about the machine's speed.
constexpr auto kNeverThatLong = testsupport::kBlowUpLimit;

TEST_F(PrinterList, AServerThatCannotBeReachedGivesAnEmptyListAndSaysSo) {
    const struct {
        const char* name;
        DeadServer::Kind kind;
        const char* host;
        bool problem;  // a message, rather than simply no printer
    } cases[] = {
        {"refusing server", DeadServer::Refusing, "127.0.0.1", true},
        {"silent server", DeadServer::Silent, "127.0.0.1", true},
        {"connection never completed", DeadServer::Full, "127.0.0.1", true},
        {"this computer without a printing system", DeadServer::Refusing, "localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeadServer server(c.kind);
        ASSERT_GT(server.port(), 0);
        const std::string name = std::string(c.host) + ":" + std::to_string(server.port());
        setting.use(name);
        std::string problem = "not set";
        const auto start = Clock::now();
        const std::vector<plat::PrinterInfo> printers = plat::list_printers(&problem);
        const auto took = Clock::now() - start;
        EXPECT_TRUE(printers.empty());
        EXPECT_EQ(problem, c.problem ? "the print server " + name + " cannot be reached" : "");
        EXPECT_LT(took, kNeverThatLong);
        std::printf(
            "[ info     ] %s: %lld ms\n", c.name,
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
}

TEST_F(PrinterList, ThePrintCommandTellsTheServerCannotBeReached) {
    DeadServer server(DeadServer::Silent);
    ASSERT_GT(server.port(), 0);
    const std::string name = "127.0.0.1:" + std::to_string(server.port());
    setting.use(name);
    testsupport::AppHarness h;
    const std::size_t depth = h.depth();
    const auto start = Clock::now();
    prt::print_to_printer(
        h.app(), "Day Book", [](prt::Page&) {}, false);
    EXPECT_LT(Clock::now() - start, kNeverThatLong);
    EXPECT_EQ(h.depth(), depth + 1);  // no printer list: the preview-or-PDF choice
    EXPECT_EQ(h.top_title(), "Cannot print (the print server " + name + " cannot be reached) - instead");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.status(), "Printing failed: the print server " + name + " cannot be reached");
}

}  // namespace
