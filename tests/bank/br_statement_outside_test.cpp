// Statements drawn by reportlab in the layouts of six banks (tests/bank/statements/draw_statement.py),
// one of them also encrypted by qpdf with AES-256: pdftotext confirms each drawn row, and
// read_bank_pdf must give exactly the drawn rows, the bank, account, IFSC, opening and closing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bank/pdf/open.h"
#include "bank/statement_read.h"
#include "foundation/json.h"
#include "foundation/numbers.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::run_command;
using testsupport::TempDir;

// Draws a statement for each bank layout with an outside script and checks that
// bank::read_bank_pdf gives back what was drawn. br_draw returns the PDF's bytes, the script's
// JSON facts and pdftotext's view of the same file. The test first confirms the drawn rows in
// pdftotext's output, which tells a bad drawing from a bad reading, and then compares the reader's
// statement with the facts field by field.
struct BrDrawn {
    std::string pdf;     // the file's bytes
    Json facts;          // what the script drew
    std::string layout;  // pdftotext -layout of the file
};

// Both hdfc cases use the same file names in the one directory; that works because everything is
// read into memory before the function returns.
BrDrawn br_draw(const TempDir& dir, const std::string& layout, const std::string& password) {
    const std::string script = (testsupport::source_dir() / "tests/bank/statements/draw_statement.py").string();
    const std::string pdf = dir.str(layout + ".pdf"), facts = dir.str(layout + ".json");
    // Single quotes keep paths and the password whole in the shell, as "s3cret pw" holds a space.
    // None of them may contain a single quote itself.
    std::string command = "/usr/bin/python3 '" + script + "' " + layout + " '" + pdf + "'";
    if (!password.empty()) command += " '" + password + "'";
    const auto drawn = run_command(command + " --expect '" + facts + "'");
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void; the steps below therefore run even after a failed drawing.
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    BrDrawn out;
    out.pdf = read_file(pdf);
    const std::string json = read_file(facts);
    JsonReader reader(json);
    out.facts = reader.value();
    // pdftotext needs the user password for an encrypted file; the closing "-" sends the text to
    // standard output, where it is captured.
    const std::string upw = password.empty() ? "" : " -upw '" + password + "'";
    const auto text = run_command("pdftotext -layout" + upw + " '" + pdf + "' -");
    EXPECT_EQ(text.status, 0) << text.output;
    out.layout = text.output;
    return out;
}

// True when one line of pdftotext's layout holds both texts.
bool br_line_holds(const std::string& layout, const std::string& a, const std::string& b) {
    // Goes line by line, so a date and an amount on different rows do not count as a match.
    std::istringstream in(layout);
    for (std::string line; std::getline(in, line);)
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    return false;
}

std::int64_t br_number(const Json& j) { return parse_int64(j.as_text()); }

// An empty password means an unencrypted file.
struct BrLayoutCase {
    const char* layout;
    const char* password;
};

TEST(BrStatementOutside, ReaderGivesTheDrawnRows) {
    // qpdf is not called in this test directly; it is needed for the encrypted case.
    if (!testsupport::have_program("pdftotext") || !testsupport::have_program("qpdf"))
        GTEST_SKIP() << "pdftotext or qpdf missing";
    const BrLayoutCase cases[] = {
        {"sbin", ""}, {"hdfc", ""}, {"hdfc", "s3cret pw"}, {"icic", ""}, {"utib", ""}, {"barb", ""}, {"kkbk", ""},
    };
    TempDir dir;
    for (const BrLayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (*c.password ? " encrypted" : ""));
        const BrDrawn d = br_draw(dir, c.layout, c.password);
        const Json& rows = d.facts.get("rows");
        // Keeps the loops over the rows from passing on an empty or tiny drawing; the next check
        // makes sure the rows run over a page break.
        ASSERT_GT(rows.items.size(), 10u);
        ASSERT_GE(br_number(d.facts.get("pages")), 2);
        for (const Json& r : rows.items)
            EXPECT_TRUE(br_line_holds(d.layout, r.get("date_text").as_text(), r.get("amount_text").as_text()))
                << "pdftotext has no line with " << r.get("date_text").as_text() << " and "
                << r.get("amount_text").as_text();
        // Opening the encrypted file with an empty password must throw NeedPassword, which is how
        // a caller learns to ask for one.
        if (*c.password) {
            EXPECT_THROW(pdf::pdf_open(d.pdf, ""), pdf::NeedPassword);
        }

        const bank::BankStatement st = bank::read_bank_pdf(pdf::pdf_open(d.pdf, c.password));
        EXPECT_EQ(st.bank, d.facts.get("bank").as_text());
        EXPECT_EQ(st.account, d.facts.get("account").as_text());
        EXPECT_EQ(st.ifsc, d.facts.get("ifsc").as_text());
        EXPECT_TRUE(st.has_opening);
        EXPECT_EQ(st.opening, br_number(d.facts.get("opening")));
        EXPECT_EQ(st.closing, br_number(d.facts.get("closing")));
        // The message is evaluated only when the check fails, and then the list has a first
        // element.
        EXPECT_TRUE(st.problems.empty()) << st.problems.front();
        EXPECT_EQ(st.mismatch_rows, 0);
        // Must stop on a difference, since the loop uses one index for both lists.
        ASSERT_EQ(st.txns.size(), rows.items.size());
        for (std::size_t i = 0; i < st.txns.size(); ++i) {
            const bank::BankTxn& t = st.txns[i];
            const Json& r = rows.items[i];
            SCOPED_TRACE("row " + std::to_string(i + 1) + " " + r.get("narration").as_text());
            EXPECT_EQ(t.date, br_number(r.get("date")));
            EXPECT_EQ(t.amount, br_number(r.get("amount")));
            EXPECT_TRUE(t.has_balance);
            EXPECT_EQ(t.balance, br_number(r.get("balance")));
            EXPECT_EQ(t.narration, r.get("narration").as_text());
            EXPECT_EQ(t.reference, r.get("reference").as_text());
            // An empty note means the reader found nothing to question in the row.
            EXPECT_EQ(t.note, "");
            EXPECT_EQ(t.page, br_number(r.get("page")));
        }
        // The period is compared with the first and last drawn rows, which relies on the script
        // drawing them in date order.
        EXPECT_EQ(st.from_date, br_number(rows.items.front().get("date")));
        EXPECT_EQ(st.to_date, br_number(rows.items.back().get("date")));
    }
}

}  // namespace
