// Printing for real on a private CUPS server: the printers listed with the
// default first, a two-page document arriving as a PDF of two pages, a
// document failing half way cancelling its job, and the printer choice list
// of the running program with its job behind the progress box. Skipped with
// the reason where cupsd cannot run.
#include <gtest/gtest.h>

#include <regex>

#include "books/company_create.h"
#include "platform/picture.h"
#include "print/page/output.h"
#include "tests/print/cups/drive_print.h"
#include "tests/print/cups/private_cups.h"
#include "tests/print/outside.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"

using namespace prt;
using printtest::run;

namespace {

cupstest::PrivateCups* server = nullptr;
std::string server_problem;

class CupsPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new cupstest::PrivateCups;
        server_problem = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server_problem.empty()) GTEST_SKIP() << "no private CUPS server: " << server_problem;
    }
};

// Two pages, each with its number, a rule and a small picture.
Document two_pages() {
    return [](Page& p) {
        plat::Picture pic;
        pic.width = pic.height = 8;
        pic.rgba.assign(8 * 8 * 4, 200);
        const std::string png = plat::encode_png(pic);
        for (int i = 1; i <= 2; ++i) {
            p.begin_page();
            p.text(36, 60, "Sales Register, page " + std::to_string(i), true, 12);
            p.line(36, 66, p.width - 36, 66, 0.5);
            p.image(36, 80, 40, 40, png);
            p.end_page();
        }
    };
}

std::string pdfinfo_line(const std::string& path, const std::string& key) {
    const auto out = run("pdfinfo '" + path + "'").output;
    const size_t at = out.find(key + ":");
    if (at == std::string::npos) return "";
    size_t start = out.find_first_not_of(' ', at + key.size() + 1);
    return out.substr(start, out.find('\n', start) - start);
}

}  // namespace

TEST_F(CupsPrinting, PrintersAreListedDefaultFirst) {
    const auto printers = printer_choices();
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0].name, "Office");
    EXPECT_TRUE(printers[0].is_default);
    EXPECT_EQ(printers[0].info, "Office laser");
    EXPECT_EQ(printers[0].location, "Front desk");
    EXPECT_EQ(printers[1].name, "Annex");
    EXPECT_FALSE(printers[1].is_default);
}

TEST_F(CupsPrinting, ATwoPageDocumentArrivesAsAPdfOfTwoPages) {
    struct Case {
        const char* paper;
        const char* size;  // pdfinfo's page size of the job's document
        int width, height; // pixels of its page pictures at 300 dpi
    } cases[] = {
        {"A4", "595.28 x 841.89 pts", 2480, 3508},
        {"A5", "419.53 x 595.28 pts", 1748, 2480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        std::filesystem::remove(server->output("Annex"));
        const int job = print_document("Annex", "Sales Register", two_pages(), paper_of(c.paper, false));
        ASSERT_GT(job, 0);
        ASSERT_TRUE(server->idle());
        // What arrived at the device.
        const std::string arrived = server->output("Annex").string();
        ASSERT_TRUE(std::filesystem::exists(arrived)) << server->log("log/error_log");
        EXPECT_EQ(pdfinfo_line(arrived, "Pages"), "2");
        EXPECT_EQ(run("qpdf --check '" + arrived + "'").status, 0);
        // What we sent, as the server kept it.
        const std::string sent = server->spooled(job).string();
        const auto check = run("qpdf --check '" + sent + "'");
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(pdfinfo_line(sent, "Pages"), "2");
        EXPECT_TRUE(pdfinfo_line(sent, "Page size").starts_with(c.size)) << pdfinfo_line(sent, "Page size");
        const auto list = run("pdfimages -list '" + sent + "'").output;
        const std::regex row("image\\s+" + std::to_string(c.width) + "\\s+" + std::to_string(c.height) +
                             "\\s+rgb\\s+3\\s+8\\s+jpeg");
        EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), row), std::sregex_iterator()), 2)
            << list;
    }
}

TEST_F(CupsPrinting, ADocumentFailingHalfWayCancelsItsJob) {
    ASSERT_TRUE(server->idle());
    const std::string jobs_before = run("lpstat -W completed -o Office").output;
    std::filesystem::remove(server->output("Office"));
    auto failing = [](Page& p) {
        p.begin_page();
        p.text(36, 60, "Ledger Account", true, 12);
        p.end_page();
        p.begin_page();
        throw std::runtime_error("Ledger Om Traders no longer exists");
    };
    try {
        print_document("Office", "Ledger", failing, paper_of("A4", false));
        ADD_FAILURE() << "the document's error was swallowed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Ledger Om Traders no longer exists");
    }
    ASSERT_TRUE(server->idle()) << "a job was left waiting";
    EXPECT_FALSE(std::filesystem::exists(server->output("Office"))) << "half a document was printed";
    // The job is in the history, cancelled.
    const std::string jobs_after = run("lpstat -W completed -o Office").output;
    EXPECT_GT(jobs_after.size(), jobs_before.size());
    const std::string log = server->log("log/error_log");
    EXPECT_NE(log.find("canceled"), std::string::npos) << log;
}

// The running program: the list names every printer, the default first;
// Enter prints there on the company's paper behind the progress box, Esc
// prints nothing, and a document failing half way cancels its job.
TEST_F(CupsPrinting, ThePrinterListOfTheProgram) {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\n";
    testsupport::AppHarness h(o);
    CompanyInfo info;
    info.name = "Print Traders";
    h.app().load_company(new_company(h.app().data_path, info, 0));
    ASSERT_TRUE(h.app().company_open) << h.status();
    h.app().books.set_meta("prt.paper", "Letter");
    const size_t depth = h.depth();
    const Document failing = [](Page& p) {
        p.begin_page();
        p.text(36, 60, "Ledger Account", true, 12);
        p.end_page();
        p.begin_page();
        throw std::runtime_error("Ledger Om Traders no longer exists");
    };
    struct Case {
        const char* name;
        Document document;
        std::string keys;
        std::string status;
        bool printed;
    } cases[] = {
        {"Esc prints nothing", two_pages(), "{ESC}", "", false},
        {"Enter prints on the default", two_pages(), "{ENTER}", "Sent to printer: Day Book", true},
        {"a document failing half way", failing, "{ENTER}", "Ledger Om Traders no longer exists", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(server->output("Office"));
        const std::string jobs_before = run("lpstat -W completed -o Office").output;
        print_to_printer(h.app(), "Day Book", c.document, false);
        h.repaint();
        ASSERT_EQ(h.depth(), depth + 1);
        EXPECT_TRUE(h.drawn_text_contains("Office - Office laser (Front desk) [default]"));
        EXPECT_TRUE(h.drawn_text_contains("Annex - Annex inkjet"));
        EXPECT_TRUE(h.drawn_text_contains("Select Printer: Letter"));
        h.script(c.keys);
        cupstest::drive_print_job(h, std::chrono::seconds(30));
        EXPECT_EQ(h.depth(), depth);
        if (!c.status.empty()) {
            EXPECT_EQ(h.status(), c.status);
        }
        ASSERT_TRUE(server->idle());
        EXPECT_EQ(std::filesystem::exists(server->output("Office")), c.printed);
        if (c.printed) {
            EXPECT_EQ(pdfinfo_line(server->output("Office").string(), "Pages"), "2");
        }
        if (!c.printed && c.keys == "{ENTER}") {  // the job was made, then cancelled
            EXPECT_GT(run("lpstat -W completed -o Office").output.size(), jobs_before.size());
        }
    }
}
