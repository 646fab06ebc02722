// Share on a document list row: the phone comes from the voucher's party or
// its first debtor or creditor line, a voucher that is not a sale, purchase
// or return gets the short amount note, its PDF goes on the clipboard, and a
// document shares its own message. The
// outside check decodes the opened link with python3 and reads the PDF with
// qpdf and pdfinfo.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/test_support.h"
#include "tests/ui/modern/mlists_fixture.h"
#include "ui/modern/helpers.h"
#include "ui/modern/share_text.h"
#include "ui/modern/txn_list.h"

namespace mlists_test {
namespace {

class MListsShare : public MListsApp {
protected:
    // The text the opened link carries, still encoded; empty when none.
    std::string link_text() {
        const auto& opened = h.platform().opened();
        if (opened.empty()) return {};
        const std::string& link = opened.back();
        const std::size_t at = link.find("text=");
        return at == std::string::npos ? std::string() : link.substr(at + 5);
    }
    // The path of the file the clipboard holds (its text/uri-list).
    std::string clipboard_file() {
        std::string uri = h.platform().clipboard_uri_list();
        const std::string scheme = "file://";
        if (uri.rfind(scheme, 0) != 0) return {};
        uri = uri.substr(scheme.size());
        while (!uri.empty() && (uri.back() == '\n' || uri.back() == '\r')) uri.pop_back();
        std::string out;
        for (std::size_t i = 0; i < uri.size(); ++i) {
            if (uri[i] == '%' && i + 2 < uri.size()) {
                out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += uri[i];
            }
        }
        return out;
    }
};

struct ShareCase {
    const char* name;
    const char* section;
    const char* cell;   // a cell of the row to share
    const char* phone;  // digits the link names; empty: no "phone="
    const char* text;
};

TEST_F(MListsShare, NonDocumentsShareTheAmountNoteWithTheirPdf) {
    fill_june();
    const ShareCase cases[] = {
        {"receipt: the party's phone", "payin", "On account: 40.00", "919876543210",
         "*Modern Test Traders*\nReceipt No. 2 dated 6-Jun-26\nAmount: \u20b9 40.00\nThank you!"},
        {"payment to a creditor", "payout", "On account: 250.00", "919123456780",
         "*Modern Test Traders*\nPayment No. 1 dated 7-Jun-26\nAmount: \u20b9 250.00\nThank you!"},
        {"payment straight to an expense: no party, no phone", "expenses", "Tea & Snacks", "",
         "*Modern Test Traders*\nPayment No. 2 dated 8-Jun-26\nAmount: \u20b9 30.00\nThank you!"},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.section);
        const std::size_t before = h.platform().opened().size();
        ASSERT_TRUE(click_in_row(c.cell, "Share"));
        ASSERT_EQ(h.platform().opened().size(), before + 1) << h.status();
        const std::string& link = h.platform().opened().back();
        EXPECT_EQ(link_text(), mui::url_encode(c.text));
        if (*c.phone)
            EXPECT_NE(link.find(std::string("phone=") + c.phone + "&"), std::string::npos) << link;
        else
            EXPECT_EQ(link.find("phone="), std::string::npos) << link;
        const std::string pdf = clipboard_file();
        EXPECT_NE(pdf.find(".pdf"), std::string::npos) << h.platform().clipboard_uri_list();
        EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
        EXPECT_FALSE(h.status_error()) << h.status();
    }
}

TEST_F(MListsShare, DocumentsShareTheirOwnMessage) {
    fill_june();
    for (const char* section : {"sale", "purchase", "salert", "purrt"}) {
        SCOPED_TRACE(section);
        show(section);
        auto* list = h.top<mui::TxnList>();
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->rows.empty());
        const std::size_t before = h.platform().opened().size();
        ASSERT_TRUE(click_text("Share"));
        ASSERT_EQ(h.platform().opened().size(), before + 1) << h.status();
        EXPECT_EQ(link_text(), mui::url_encode(mui::doc_share_text(h.app(), list->rows.front().id)));
        EXPECT_FALSE(h.status_error()) << h.status();
    }
}

TEST_F(MListsShare, CreatorTagNeedsAnExistingLedger) {
    fill_june();
    struct TagCase {
        const char* name;
        std::string stored;
        std::string tag;
    };
    const TagCase cases[] = {
        {"a ledger", std::to_string(sunil), "  (by Sunil Staff)"},
        {"nothing stored", "", ""},
        {"no number", "Sunil", ""},
        {"no such ledger", "987654", ""},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        books().set_meta("qby." + std::to_string(receipt), c.stored);
        EXPECT_EQ(mui::created_by_tag(h.app(), receipt), c.tag);
    }
}

// The cross-check with outside programs (slow).
class MListsShareOutside : public MListsShare {};

TEST_F(MListsShareOutside, LinkDecodesToTheNoteAndThePdfReads) {
    for (const char* program : {"qpdf", "pdfinfo"})
        if (!testsupport::have_program(program)) GTEST_SKIP() << program << " is not installed";
    fill_june();
    show("payin");
    ASSERT_TRUE(click_in_row("On account: 40.00", "Share"));
    testsupport::TempDir dir;
    testsupport::write_file(dir.str("link.txt"), h.platform().opened().back());
    testsupport::write_file(dir.str("decode.py"),
                            "import sys, urllib.parse\n"
                            "u = urllib.parse.urlsplit(open(sys.argv[1], encoding='utf-8').read())\n"
                            "q = urllib.parse.parse_qs(u.query, keep_blank_values=True, strict_parsing=True)\n"
                            "sys.stdout.buffer.write((q['phone'][0] + '|' + q['text'][0]).encode('utf-8'))\n");
    const testsupport::CommandRun link =
        testsupport::run_command("/usr/bin/python3 " + dir.str("decode.py") + " " + dir.str("link.txt"));
    ASSERT_EQ(link.status, 0) << link.output;
    EXPECT_EQ(link.output,
              "919876543210|*Modern Test Traders*\nReceipt No. 2 dated 6-Jun-26\nAmount: \u20b9 40.00\nThank you!");
    const std::string pdf = clipboard_file();
    const testsupport::CommandRun check = testsupport::run_command("qpdf --check '" + pdf + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    // The voucher's page is drawn as one picture: poppler finds the page,
    // not words, so the check stops at the page count.
    const testsupport::CommandRun info = testsupport::run_command("pdfinfo '" + pdf + "'");
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
}

}  // namespace
}  // namespace mlists_test
