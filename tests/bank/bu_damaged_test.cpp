// A statement PDF cut short, or whose rows' balances do not run on, warns on
// the settings form before anything is chosen or saved: the file read through
// the import's own road (the bytes of the chosen file, pdf_open, the reader).
// The statements are written here: three pages of twelve rows each, in
// Helvetica, with the cross-reference table at the end of the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bank/pdf/open.h"
#include "tests/bank/bu_fixture.h"

namespace bu_damaged_test {
namespace {

using bu_fixture::BankUiApp;

// "1,23,456.78" for paise, as Indian statements print it.
std::string rupees(std::int64_t paise) {
    std::string whole = std::to_string(paise / 100);
    std::string grouped;
    const int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
        grouped += whole[static_cast<std::size_t>(i)];
        const int left = n - 1 - i;
        if (left > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) grouped += ',';
    }
    char cents[4];
    std::snprintf(cents, sizeof cents, "%02d", static_cast<int>(paise % 100));
    return grouped + "." + cents;
}

// One row of a statement: day of April 2026, narration, amount (+ in, - out).
struct Row {
    int day;
    std::string narration;
    std::int64_t amount;
};

// 36 rows after an opening of 50,000.00: deposits and withdrawals in turn.
std::vector<Row> april_rows() {
    std::vector<Row> rows;
    for (int i = 0; i < 36; ++i)
        rows.push_back({1 + i * 29 / 36, (i % 2 ? "NEFT OUT VENDOR " : "NEFT IN CUSTOMER ") + std::to_string(i + 1),
                        (i % 2 ? -1 : 1) * (100000 + 2500 * i)});
    return rows;
}

std::string text_at(double x, double y, const std::string& text) {
    char pos[64];
    std::snprintf(pos, sizeof pos, "BT /F1 8 Tf %.1f %.1f Td (", x, 842 - y);
    return pos + text + ") Tj ET\n";
}

// A whole PDF of the rows, twelve to a page, each page headed by the column names. The row
// `lost` (when given) counts in the balances but is not printed.
std::string statement_pdf(std::vector<Row> rows, int lost = -1) {
    std::vector<std::int64_t> balances;
    std::int64_t balance = 5000000;
    for (const Row& row : rows) balances.push_back(balance += row.amount);
    if (lost >= 0) {
        rows.erase(rows.begin() + lost);
        balances.erase(balances.begin() + lost);
    }
    std::vector<std::string> objects;  // object i + 1
    const std::size_t pages = (rows.size() + 11) / 12;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::size_t r = 0;
    for (std::size_t p = 0; p < pages; ++p) {
        std::string content;
        if (p == 0) {
            content += text_at(36, 40, "HDFC BANK   Statement of account   Account No 50100012345678   IFSC HDFC0001234");
            content += text_at(36, 52, "Opening Balance " + rupees(5000000));
        }
        content += text_at(36, 70, "Date") + text_at(100, 70, "Narration") + text_at(330, 70, "Withdrawal") +
                   text_at(400, 70, "Deposit") + text_at(480, 70, "Balance");
        for (int line = 0; line < 12 && r < rows.size(); ++line, ++r) {
            const Row& row = rows[r];
            const double y = 90 + 16 * line;
            char date[16];
            std::snprintf(date, sizeof date, "%02d-04-2026", row.day);
            content += text_at(36, y, date) + text_at(100, y, row.narration);
            content += text_at(row.amount < 0 ? 330 : 400, y, rupees(row.amount < 0 ? -row.amount : row.amount));
            content += text_at(480, y, rupees(balances[r]));
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " + std::to_string(5 + 2 * p) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t o : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

class BankDamagedPdf : public BankUiApp {
protected:
    // The settings form of the bytes read as the import reads a chosen file.
    FormEditor* open_bytes(const std::string& bytes) {
        job = std::make_shared<bank::ImportJob>();
        job->path = "/tmp/april.pdf";
        job->file_name = "april.pdf";
        job->data = bytes;
        bank::open_settings(app, job);
        h.repaint();
        return settings();
    }
};

TEST_F(BankDamagedPdf, ACutOrBrokenStatementSaysSoOnTheSettingsForm) {
    const std::string whole = statement_pdf(april_rows());
    const struct {
        const char* name;
        std::string file;
        bool warned;
        bool all_rows;
    } cases[] = {
        {"whole", whole, false, true},
        {"cut in half", whole.substr(0, whole.size() / 2), true, false},
        {"cut before its end-of-file marker only", whole.substr(0, whole.rfind("%%EOF")), true, true},
        {"a row missing in a sound file", statement_pdf(april_rows(), 20), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_bytes(c.file);
        ASSERT_NE(f, nullptr) << h.status();
        EXPECT_EQ(f->values.count("warn") != 0 && f->values["warn"] == bank::kDamagedWarning, c.warned);
        bool shown = false;
        for (const FormField& field : f->fields) shown = shown || field.key == "warn";
        EXPECT_EQ(shown, c.warned);
        EXPECT_EQ(h.drawn_text_contains(bank::kDamagedWarning), c.warned);
        EXPECT_EQ(job->statement.txns.size() == 36, c.all_rows) << job->statement.txns.size() << " rows";
        EXPECT_FALSE(job->statement.txns.empty());
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0) << "nothing saved";
        h.press(plat::VK_ESCAPE);
        EXPECT_EQ(settings(), nullptr);
    }
}

// The reader's own word: a file read whole says nothing, a cut one is damaged.
TEST(BankDamagedPdfRead, PdfOpenTellsWhenItReadADamagedFile) {
    const std::string whole = statement_pdf(april_rows());
    bool damaged = true;
    EXPECT_EQ(pdf::pdf_open(whole, "", &damaged).size(), 3u);
    EXPECT_FALSE(damaged);
    EXPECT_FALSE(pdf::pdf_open(whole.substr(0, whole.size() / 2), "", &damaged).empty());
    EXPECT_TRUE(damaged);
}

}  // namespace
}  // namespace bu_damaged_test
