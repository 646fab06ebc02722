// The party card checked with outside programs: the running balances against
// hledger's register of the party's account (the company written out by the
// reports' journal writer), Share Ledger's PDF through qpdf --check and
// pdftotext, and the reminder link decoded by python3's urllib.parse.parse_qs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reports/outside/journal.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"
#include "tests/ui/modern/mparties_fixture.h"

namespace mparties_test {
namespace {

using PartiesOutside = PartiesCompany;

// The cells of one CSV line (quotes removed; no quoted commas expected).
std::vector<std::string> csv_cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    out.push_back(cell);
    return out;
}

std::int64_t paise_of(const std::string& amount) {
    return static_cast<std::int64_t>(std::llround(std::stod(amount) * 100));
}

TEST_F(PartiesOutside, RunningBalancesEqualHledgersRegister) {
    if (!testsupport::have_program("hledger")) GTEST_SKIP() << "hledger is not installed (scripts/install-deps)";
    // One more voucher on the party's opening day and one with two entries of
    // the party, so that the order within a day and the net of a voucher count.
    Voucher two;
    two.vtype = books().vtype_by_name("Journal")->id;
    two.date = 20260510;
    two.entries.push_back(Entry{0, asha, 30000, {}, {}, {}});
    two.entries.push_back(Entry{0, asha, -12345, {}, {}, {}});
    two.entries.push_back(Entry{0, bharat, -17655, {}, {}, {}});
    books().save_voucher(two);

    struct Case {
        const char* name;
        std::int64_t party;
    };
    const Case cases[] = {{"owes us", asha}, {"we owe", bharat}};
    const testsupport::TempDir dir;
    const std::string journal = dir.str("books.journal");
    rt::write_journal(books(), journal);
    {
        // The difference of the openings goes to an equity account, as the
        // books carry it, so that hledger finds every transaction balanced.
        std::string text = testsupport::read_file(journal);
        text.replace(text.find("\n\n"), 2, "\n    equity:opening difference\n\n");
        testsupport::write_file(journal, text);
    }
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(*m, c.party);
        ASSERT_EQ(m->txns_for, c.party);
        const std::string account = rt::account_of(books(), c.party);
        const testsupport::CommandRun run =
            testsupport::run_command("hledger -f '" + journal + "' reg '^" + account + "$' -O csv 2>&1");
        ASSERT_EQ(run.status, 0) << run.output;
        // The running total after each voucher: its last posting's total.
        std::map<std::int64_t, std::int64_t> after;
        std::istringstream lines(run.output);
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            const std::vector<std::string> cells = csv_cells(line);
            ASSERT_GE(cells.size(), 7u) << line;
            const std::string& description = cells[3];
            if (description.rfind("voucher ", 0) != 0) continue;
            after[std::stoll(description.substr(8))] = paise_of(cells[6]);
        }
        ASSERT_FALSE(after.empty()) << run.output;
        int compared = 0;
        for (const quick::Txn& t : m->txns) {
            const auto it = after.find(t.id);
            if (it == after.end()) continue;  // a voucher that posts nothing for the party
            EXPECT_EQ(static_cast<std::int64_t>(m->balances.at(t.id).balance), it->second) << "voucher " << t.id;
            ++compared;
        }
        EXPECT_EQ(compared, static_cast<int>(after.size()));
    }
}

// The shared ledger is made of picture pages (the print layer's PDFs are
// 150 dpi images whenever the pages can be encoded), so pdftotext finds no
// text in it; its pages are read back with pdftoppm and tesseract instead.
TEST_F(PartiesOutside, SharedLedgerPdfPassesQpdfAndShowsPartyAndBalance) {
    for (const char* tool : {"qpdf", "pdftotext", "pdftoppm", "tesseract"})
        if (!testsupport::have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    show("parties");
    ASSERT_TRUE(click_caption("Share Ledger"));
    const std::string uri = h.platform().clipboard_uri_list();
    ASSERT_EQ(uri.rfind("file://", 0), 0u) << h.status();
    const std::string path = uri.substr(7, uri.find("\r\n") - 7);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const testsupport::CommandRun check = testsupport::run_command("qpdf --check '" + path + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.output;
    const testsupport::CommandRun text = testsupport::run_command("pdftotext -layout '" + path + "' - 2>&1");
    ASSERT_EQ(text.status, 0) << text.output;
    const testsupport::TempDir dir;
    const testsupport::CommandRun pages =
        testsupport::run_command("pdftoppm -r 150 -gray -png '" + path + "' '" + dir.str("page") + "' 2>&1");
    ASSERT_EQ(pages.status, 0) << pages.output;
    std::string read = text.output;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const testsupport::CommandRun ocr =
            testsupport::run_command("OMP_THREAD_LIMIT=1 tesseract '" + entry.path().string() + "' - 2>/dev/null");
        ASSERT_EQ(ocr.status, 0) << ocr.output;
        read += ocr.output;
    }
    EXPECT_NE(read.find("Asha Traders"), std::string::npos) << read;
    EXPECT_NE(read.find("2,320.00"), std::string::npos) << read;
}

TEST_F(PartiesOutside, ReminderLinkDecodesToTheMessage) {
    const char* const script =
        "import sys, urllib.parse\n"
        "q = urllib.parse.urlsplit(open(sys.argv[1], encoding='utf-8').read()).query\n"
        "sys.stdout.write(urllib.parse.parse_qs(q)['text'][0])\n";
    const testsupport::TempDir dir;
    testsupport::write_file(dir.str("decode.py"), script);
    struct Case {
        const char* name;
        std::int64_t party;
        const char* text;
    };
    const Case cases[] = {
        {"due", asha,
         "Dear Asha Traders,\nYour balance due to *Modern Test Traders* is *\u20b9 2,320.00*. Kindly pay at the "
         "earliest.\nThank you!"},
        {"payable", bharat, nullptr},
        {"settled", chetan, "Dear Chetan Stores,\nYour account with Modern Test Traders is settled.\nThank you!"},
    };
    mui::Master* m = show("parties");
    ASSERT_TRUE(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m->selected = c.party;
        const std::size_t before = h.platform().opened().size();
        ASSERT_TRUE(click_caption("WhatsApp"));
        ASSERT_EQ(h.platform().opened().size(), before + 1);
        testsupport::write_file(dir.str("link.txt"), h.platform().opened().back());
        const testsupport::CommandRun run =
            testsupport::run_command("/usr/bin/python3 '" + dir.str("decode.py") + "' '" + dir.str("link.txt") + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        if (c.text) {
            EXPECT_EQ(run.output, c.text);
        } else {
            EXPECT_EQ(run.output.rfind("Dear Bharat Supplies,\nOur balance payable to you is \u20b9 ", 0), 0u)
                << run.output;
            EXPECT_EQ(run.output.substr(run.output.size() - 12), ".\nThank you!");
        }
    }
}

}  // namespace
}  // namespace mparties_test
