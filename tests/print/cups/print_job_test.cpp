// A print server that stops answering never holds the window: the job is
// made and sent with bounded waits (a few seconds of silence fail it with a
// message naming the printer, never a system text such as "(Success)"), the
// program sends it from a thread of its own behind the progress box that
// keeps painting and taking keys, Esc stops it and the job is cancelled on
// the server. The servers are the test's own on 127.0.0.1 (fake_print_server.h).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/popups.h"
#include "app/progress_screen.h"
#include "platform/cups_print.h"
#include "print/page/output.h"
#include "tests/print/cups/drive_print.h"
#include "tests/print/cups/fake_print_server.h"
#include "tests/print/cups/server_setting.h"
#include "tests/print/outside.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using cupstest::FakePrintServer;
using cupstest::Fault;

// Points CUPS at the test's server for the test, and back afterwards.
class PrintJobs : public ::testing::Test {
protected:
    void use(const FakePrintServer& server) { setting_.use(server.name()); }
    void use(const std::string& server) { setting_.use(server); }

private:
    cupstest::ServerSetting setting_;
};

// A wait for something that must come: only a fault makes it run out.
constexpr std::chrono::milliseconds kNeverThatLong = testsupport::kBlowUpLimit;

long long ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// A document of n pages, each with its number.
prt::Document pages(int n) {
    return [n](prt::Page& p) {
        for (int i = 1; i <= n; ++i) {
            p.begin_page();
            p.text(36, 60, "Day Book, page " + std::to_string(i), true, 12);
            p.line(36, 66, p.width - 36, 66, 0.5);
            p.end_page();
        }
    };
}

// ---- the job itself ---------------------------------------------------------------------

// Silence limit of these cases, kept short so the table runs in seconds.
constexpr int kShortSilenceMs = 1500;

TEST_F(PrintJobs, EveryWayAServerFailsEndsInTimeWithItsCause) {
    const std::string office = "Printing failed: the printer Office ";
    const struct {
        const char* name;
        Fault fault;
        const char* printer;
        std::string expected;  // the message; empty: the document is taken
        bool cancelled;        // the job was cancelled on the server
    } cases[] = {
        {"a good server", Fault::None, "Office", "", false},
        {"silent at the printer's attributes", Fault::SilentAtPrinter, "Office", office + "does not answer", false},
        {"silent at the document", Fault::SilentAtDocument, "Office", office + "does not answer", true},
        {"stops reading the document", Fault::StopsReading, "Office", office + "does not answer", true},
        {"cuts the connection mid-document", Fault::ClosesMidDocument, "Office",
         office + "stopped taking the document", true},
        {"refuses the job", Fault::RefusesJob, "Office",
         office + "refused the job (Destination \"Office\" is not accepting jobs.)", false},
        {"no such printer", Fault::None, "Annex", "Printing failed: there is no printer Annex", false},
    };
    std::string document(6 << 20, '\0');  // more than the connection's buffers hold
    for (std::size_t i = 0; i < document.size(); ++i) document[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintServer server(c.fault, 30s);
        ASSERT_GT(server.port(), 0);
        use(server);
        std::string message;
        int job_id = 0;
        const auto start = Clock::now();
        try {
            plat::PrintJob job(c.printer, "Day Book", "application/pdf", {{"media", "iso_a4_210x297mm"}}, nullptr,
                               kShortSilenceMs);
            job_id = job.id();
            job.write(document);
            job.finish();
        } catch (const plat::PrintError& e) {
            message = e.what();
        }
        const auto took = Clock::now() - start;
        EXPECT_EQ(message, c.expected);
        EXPECT_EQ(message.find("(Success)"), std::string::npos);
        // Silence is noticed only once the limit has passed; the message says
        // it was the job's own limit, not the server's end, that stopped it.
        if (c.expected == office + "does not answer") {
            EXPECT_GE(took, std::chrono::milliseconds(kShortSilenceMs));
        }
        if (c.expected.empty()) {
            EXPECT_EQ(job_id, FakePrintServer::kJobId);
            EXPECT_EQ(server.document(), document);
        }
        EXPECT_EQ(server.wait_for("Cancel-Job 7", c.cancelled ? kNeverThatLong : 300ms), c.cancelled);
        std::printf("[ info     ] %s: %lld ms\n", c.name, ms(took));
    }
}

TEST_F(PrintJobs, AServerThatIsGoneCannotBeReached) {
    int port = 0;
    {
        FakePrintServer gone(Fault::None);
        port = gone.port();
    }  // closed: the port now refuses
    const std::string name = "127.0.0.1:" + std::to_string(port);
    use(name);
    try {
        plat::PrintJob job("Office", "Day Book", "application/pdf", {});
        ADD_FAILURE() << "a job was made";
    } catch (const plat::PrintError& e) {
        EXPECT_EQ(std::string(e.what()), "Printing failed: the print server " + name + " cannot be reached");
    }
}

TEST_F(PrintJobs, TheStopFlagEndsAWaitAtOnceAndCancelsTheJob) {
    FakePrintServer server(Fault::SilentAtDocument, 30s);
    use(server);
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    const auto start = Clock::now();
    bool stopped = false;
    try {
        plat::PrintJob job("Office", "Day Book", "application/pdf", {}, &stop);
        job.write("%PDF-1.4\n");
        job.finish();  // the server never answers: only the flag ends this
    } catch (const plat::PrintStopped&) {
        stopped = true;
    } catch (const plat::PrintError& e) {
        ADD_FAILURE() << e.what();
    }
    stopper.join();
    // Only the flag can have ended it: the server stays silent for longer than
    // any limit of the job's own, which would end in a PrintError.
    EXPECT_TRUE(stopped);
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_TRUE(server.wait_for("Cancel-Job 7", kNeverThatLong));
}

// ---- the program ------------------------------------------------------------------------

// Opens the printer list on the test's server and picks "Office" with Enter;
// returns how long Enter kept the window (printed, never a pass mark: the
// progress box on top once Enter is back shows it did not wait for the job).
Clock::duration pick_office(testsupport::AppHarness& h, const prt::Document& document) {
    prt::print_to_printer(h.app(), "Day Book", document, false);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Office - Office laser (Front desk)"));
    const auto start = Clock::now();
    h.press(plat::VK_RETURN);
    return Clock::now() - start;
}

// Under the old code Enter itself held the window for two minutes; the
// server's own lifetime (40 s) ends that wait so the test fails, not hangs:
// the server going away gives another message than its silence.
TEST_F(PrintJobs, AServerThatStopsAnsweringNeverHoldsTheWindow) {
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"silent at the printer's attributes", Fault::SilentAtPrinter},
        {"silent after taking the document", Fault::SilentAtDocument},
        {"stops reading mid-document", Fault::StopsReading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintServer server(c.fault);
        ASSERT_GT(server.port(), 0);
        use(server);
        testsupport::AppHarness h;
        const std::size_t depth = h.depth();
        const auto held = pick_office(h, pages(3));
        ASSERT_NE(h.top<ProgressScreen>(), nullptr) << "Enter held the window";
        EXPECT_FALSE(h.status_error()) << "Enter waited for the server's silence";
        EXPECT_TRUE(h.drawn_text_contains("Printing Day Book"));

        // While the job waits on the server, frames paint and keys are taken:
        // every half second Esc asks whether to stop, and N goes on.
        const int frames_before = h.paints();
        int keys = 0;
        auto last = Clock::now();
        const auto took = cupstest::drive_print_job(h, kNeverThatLong, [&] {
            if (Clock::now() - last < 500ms || !h.top<ProgressScreen>()) return;
            last = Clock::now();
            h.press(plat::VK_ESCAPE);
            if (!h.top<ConfirmBox>()) return;
            ++keys;
            h.type("n");
            if (h.top<ProgressScreen>()) ++keys;
        });
        EXPECT_EQ(h.depth(), depth);
        // The job's own silence limit ended it (the message below). Keys and
        // frames went on meanwhile; how many depends on the machine, a few
        // show the window was free.
        EXPECT_GE(keys, 3);
        EXPECT_GE(h.paints() - frames_before, 10);
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(h.status(), "Printing failed: the printer Office does not answer");
        EXPECT_EQ(h.status().find("(Success)"), std::string::npos);
        std::printf("[ info     ] %s: Enter %lld ms, failed after %lld ms, %d frames, %d keys\n", c.name,
                    ms(held), ms(took), h.paints() - frames_before, keys);
    }
}

TEST_F(PrintJobs, EscStopsThePrintJob) {
    const struct {
        const char* name;
        Fault fault;
        const char* waited_on;  // the request the job waits on when Esc comes
        bool cancelled;         // a job existed, so it is cancelled on the server
    } cases[] = {
        {"waiting for the printer", Fault::SilentAtPrinter, "Get-Printer-Attributes", false},
        {"sending the document", Fault::StopsReading, "Send-Document", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintServer server(c.fault);
        use(server);
        testsupport::AppHarness h;
        const std::size_t depth = h.depth();
        pick_office(h, pages(3));
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        const auto start = Clock::now();
        while (!server.saw(c.waited_on) && Clock::now() - start < kNeverThatLong) h.advance(1);
        ASSERT_TRUE(server.saw(c.waited_on));
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        h.press(plat::VK_ESCAPE);
        ASSERT_NE(h.top<ConfirmBox>(), nullptr);
        h.type("y");
        EXPECT_EQ(h.depth(), depth);
        EXPECT_EQ(h.status(), prt::kPrintingStopped);
        EXPECT_FALSE(h.status_error());
        EXPECT_EQ(server.wait_for("Cancel-Job 7", c.cancelled ? kNeverThatLong : 500ms), c.cancelled);
    }
}

TEST_F(PrintJobs, AGoodServerTakesTheWholeDocument) {
    FakePrintServer server(Fault::None);
    use(server);
    testsupport::AppHarness h;
    pick_office(h, pages(3));
    cupstest::drive_print_job(h, kNeverThatLong);
    EXPECT_FALSE(h.status_error());
    EXPECT_EQ(h.status(), "Sent to printer: Day Book");
    EXPECT_FALSE(server.saw("Cancel-Job 7"));
    const std::string pdf = server.document();
    ASSERT_TRUE(pdf.starts_with("%PDF-1.4"));
    if (!printtest::have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    testsupport::TempDir dir;
    const auto path = dir.path() / "sent.pdf";
    testsupport::write_file(path, pdf);
    const auto check = printtest::run("qpdf --check '" + path.string() + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(printtest::run("qpdf --show-npages '" + path.string() + "'").output.find("3"), std::string::npos);
}

TEST_F(PrintJobs, ADocumentThatFailsCancelsItsJob) {
    const struct {
        const char* name;
        prt::Document document;
        const char* status;
    } cases[] = {
        {"fails on its second page",
         [](prt::Page& p) {
             p.begin_page();
             p.text(36, 60, "Ledger Account", true, 12);
             p.end_page();
             p.begin_page();
             throw std::runtime_error("Ledger Om Traders no longer exists");
         },
         "Ledger Om Traders no longer exists"},
        {"has no pages", [](prt::Page&) {}, "Nothing to print: the document has no pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintServer server(Fault::None);
        use(server);
        testsupport::AppHarness h;
        const std::size_t depth = h.depth();
        pick_office(h, c.document);
        cupstest::drive_print_job(h, kNeverThatLong);
        EXPECT_EQ(h.depth(), depth);
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(h.status(), c.status);
        EXPECT_TRUE(server.wait_for("Cancel-Job 7", kNeverThatLong));
    }
}

}  // namespace
