// The page text of files made by four outside producers (cairo through
// pango-view, LibreOffice, groff with ps2pdf, reportlab) and of damaged copies,
// checked against pdftotext -bbox: the pieces our glyphs make by the statement
// reader's line builder (text_lines) are pdftotext's words, at its positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "bank/pdf/open.h"
#include "bank/statement_read.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::run_command;
using testsupport::TempDir;
using testsupport::write_file;

// One word: its text and box (for our pieces y0 = y1 = the line's baseline).
struct PdfcWord {
    std::string text;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
using PdfcPageWords = std::vector<PdfcWord>;

// Our pieces by the statement reader's line builder, each at its line's baseline.
PdfcPageWords pdfc_pieces(const pdf::PageText& page) {
    PdfcPageWords out;
    for (const bank::TextLine& line : bank::text_lines(page))
        for (const pdf::TextItem& it : line.pieces) out.push_back(PdfcWord{it.text, it.x, it.x_end, line.y, line.y});
    return out;
}

// pdftotext's text of a word in our terms: entities read, and its minus sign
// U+2212 as the hyphen-minus the reader gives the glyph name "minus".
std::string pdfc_their_text(std::string t) {
    const std::pair<const char*, const char*> swaps[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"\xE2\x88\x92", "-"}};
    for (const auto& [from, to] : swaps)
        for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + 1)) t.replace(at, std::string(from).size(), to);
    return t;
}

// The words of every page as pdftotext -bbox gives them (its complaints about
// a damaged file aside); fails the test when pdftotext does not answer.
std::vector<PdfcPageWords> pdfc_pdftotext(const std::string& pdf) {
    auto run = run_command("pdftotext -bbox '" + pdf + "' '" + pdf + ".html'");
    std::vector<PdfcPageWords> pages;
    if (run.status != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf << ": " << run.output;
        return pages;
    }
    run.output = read_file(pdf + ".html");
    static const std::regex word(
        R"rx(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(.*)</word>)rx");
    std::size_t pos = 0;
    while (true) {
        std::size_t line_end = run.output.find('\n', pos);
        if (line_end == std::string::npos) break;
        std::string line = run.output.substr(pos, line_end - pos);
        pos = line_end + 1;
        std::smatch m;
        if (line.find("<page ") != std::string::npos) {
            pages.emplace_back();
        } else if (std::regex_search(line, m, word) && !pages.empty()) {
            pages.back().push_back(PdfcWord{pdfc_their_text(m[5]), std::stod(m[1]), std::stod(m[3]), std::stod(m[2]),
                                            std::stod(m[4])});
        }
    }
    return pages;
}

// What differs between our pieces and pdftotext's words on each page, one
// line a difference; empty when they agree. A piece matches a word of the same
// text whose box holds the piece's baseline and, when positions count, whose
// left and right edges lie within 1 pt of the piece's.
std::string pdfc_compare(const std::vector<pdf::PageText>& ours, const std::vector<PdfcPageWords>& theirs,
                         bool positions) {
    std::string diff;
    if (ours.size() != theirs.size())
        diff += "pages: ours " + std::to_string(ours.size()) + ", pdftotext " + std::to_string(theirs.size()) + "\n";
    for (std::size_t p = 0; p < std::min(ours.size(), theirs.size()); ++p) {
        PdfcPageWords pieces = pdfc_pieces(ours[p]);
        std::vector<bool> used(theirs[p].size(), false);
        for (const PdfcWord& w : pieces) {
            bool found = false;
            for (std::size_t i = 0; i < theirs[p].size() && !found; ++i) {
                const PdfcWord& t = theirs[p][i];
                if (used[i] || t.text != w.text || w.y0 < t.y0 - 1 || w.y0 > t.y1 + 1) continue;
                if (positions && (std::fabs(t.x0 - w.x0) > 1 || std::fabs(t.x1 - w.x1) > 1)) continue;
                used[i] = found = true;
            }
            if (!found) {
                char buf[120];
                std::snprintf(buf, sizeof buf, " at x %.2f-%.2f, y %.2f", w.x0, w.x1, w.y0);
                diff += "page " + std::to_string(p + 1) + ": ours only: " + w.text + buf + "\n";
            }
        }
        for (std::size_t i = 0; i < theirs[p].size(); ++i) {
            if (used[i]) continue;
            const PdfcWord& t = theirs[p][i];
            char buf[120];
            std::snprintf(buf, sizeof buf, " at x %.2f-%.2f, y %.2f-%.2f", t.x0, t.x1, t.y0, t.y1);
            diff += "page " + std::to_string(p + 1) + ": pdftotext only: " + t.text + buf + "\n";
        }
    }
    return diff;
}

// Opens a file with the reader and compares its text with pdftotext's.
void pdfc_expect_words(const std::string& pdf, bool positions) {
    SCOPED_TRACE(pdf);
    auto theirs = pdfc_pdftotext(pdf);
    ASSERT_FALSE(theirs.empty()) << "pdftotext found no page";
    std::vector<pdf::PageText> ours;
    ASSERT_NO_THROW(ours = pdf::pdf_open(read_file(pdf), ""));
    std::size_t words = 0;
    for (const auto& p : theirs) words += p.size();
    EXPECT_GT(words, 20u) << "too few words for a check";
    EXPECT_EQ(pdfc_compare(ours, theirs, positions), "");
}

// The rows of a made-up statement, long enough for two pages or more.
struct PdfcRow {
    std::string date, narration, debit, credit, balance;
};

std::vector<PdfcRow> pdfc_statement_rows(int count, bool ascii_only) {
    const char* narrations[] = {
        "UPI/DR/412345/Ramesh Traders/office",
        "NEFT CR-HDFC0001234-fifth floor rent",
        "ATM WDL MG Road (Pune) #4471",
        "IMPS/P2A/998877/Priya & Sons",
        "Chq 000123 \"Sharma\" clearing",
        "Interest credited - quarter",
    };
    std::vector<PdfcRow> rows;
    long balance = 12000000;  // paise
    auto money = [](long paise) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld.%02ld", paise / 100, paise % 100);
        return std::string(buf);
    };
    for (int i = 0; i < count; ++i) {
        PdfcRow r;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/2026", 1 + i % 28, 4 + (i / 28) % 9);
        r.date = date;
        r.narration = narrations[i % 6];
        if (!ascii_only && i % 5 == 2) r.narration += " \xE2\x82\xB9 caf\xC3\xA9";  // rupee sign, e acute
        long amount = 100 * (137 + (i * 7919) % 45000) + i % 100;
        if (i % 3 == 1) {
            r.credit = money(amount);
            balance += amount;
        } else {
            r.debit = money(amount);
            balance -= amount;
        }
        r.balance = money(balance);
        rows.push_back(r);
    }
    return rows;
}

bool pdfc_have(const char* program) {
    if (testsupport::have_program(program)) return true;
    std::printf("[ skipped ] %s is not installed\n", program);
    return false;
}

// reportlab: the statement in Helvetica (base-14, no widths) or in an embedded
// DejaVu Sans (widths and ToUnicode), two pages, compressed or not.
std::string pdfc_reportlab(const TempDir& dir, const std::string& name, bool embedded, bool compress) {
    std::string rows;
    for (const auto& r : pdfc_statement_rows(110, !embedded))
        rows += "    ('" + r.date + "', '" + r.narration + "', '" + r.debit + "', '" + r.credit + "', '" + r.balance +
                "'),\n";
    std::string script =
        "from reportlab.pdfgen import canvas\n"
        "from reportlab.pdfbase import pdfmetrics\n"
        "from reportlab.pdfbase.ttfonts import TTFont\n"
        "rows = [\n" + rows + "]\n"
        "c = canvas.Canvas('" + dir.str(name) + "', pageCompression=" + (compress ? "1" : "0") + ")\n";
    if (embedded)
        script +=
            "pdfmetrics.registerFont(TTFont('DejaVu', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'))\n"
            "pdfmetrics.registerFont(TTFont('DejaVuB', '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'))\n"
            "body, bold = 'DejaVu', 'DejaVuB'\n";
    else
        script += "body, bold = 'Helvetica', 'Helvetica-Bold'\n";
    script +=
        "y = 0\n"
        "for i, r in enumerate(rows):\n"
        "    if i % 55 == 0:\n"
        "        if i: c.showPage()\n"
        "        c.setFont(bold, 13); c.drawString(40, 800, 'Savings Account Statement - \\u2013 page %d' % (i // 55 + 1))\n"
        "        c.setFont(bold, 8); c.drawString(40, 780, 'Date'); c.drawString(100, 780, 'Narration')\n"
        "        c.drawRightString(400, 780, 'Debit'); c.drawRightString(470, 780, 'Credit'); c.drawRightString(550, 780, 'Balance')\n"
        "        y = 765\n"
        "    c.setFont(body, 8)\n"
        "    c.drawString(40, y, r[0]); c.drawString(100, y, r[1])\n"
        "    c.drawRightString(400, y, r[2]); c.drawRightString(470, y, r[3]); c.drawRightString(550, y, r[4])\n"
        "    y -= 13\n"
        "c.save()\n";
    write_file(dir.str(name + ".py"), script);
    auto run = run_command("/usr/bin/python3 '" + dir.str(name + ".py") + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return dir.str(name);
}

// The statement as plain lines of text.
std::string pdfc_statement_text(int count, bool ascii_only) {
    std::string text = "Savings Account Statement\nDate        Narration                              Debit       Credit      Balance\n";
    for (const auto& r : pdfc_statement_rows(count, ascii_only)) {
        char line[256];
        std::snprintf(line, sizeof line, "%-12s%-40s%12s%12s%14s\n", r.date.c_str(), r.narration.c_str(),
                      r.debit.c_str(), r.credit.c_str(), r.balance.c_str());
        text += line;
    }
    return text;
}

TEST(PdfcOutside, ReportlabWordsMatchPdftotext) {
    if (!pdfc_have("pdftotext")) GTEST_SKIP();
    TempDir dir;
    // Helvetica is named without widths: the reader's own metrics of the standard fonts place it.
    pdfc_expect_words(pdfc_reportlab(dir, "base14.pdf", false, false), true);
    pdfc_expect_words(pdfc_reportlab(dir, "dejavu.pdf", true, false), true);
    pdfc_expect_words(pdfc_reportlab(dir, "dejavu-z.pdf", true, true), true);
}

TEST(PdfcOutside, CairoWordsMatchPdftotext) {
    if (!pdfc_have("pdftotext") || !pdfc_have("pango-view")) GTEST_SKIP();
    TempDir dir;
    write_file(dir.str("stmt.txt"), pdfc_statement_text(40, false));
    for (const char* font : {"DejaVu Sans 9", "DejaVu Sans Mono 8", "DejaVu Serif Bold 10"}) {
        SCOPED_TRACE(font);
        auto run = run_command(std::string("pango-view -q --font='") + font + "' -o '" + dir.str("cairo.pdf") + "' '" +
                               dir.str("stmt.txt") + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        pdfc_expect_words(dir.str("cairo.pdf"), true);
    }
}

TEST(PdfcOutside, GroffWordsMatchPdftotext) {
    if (!pdfc_have("pdftotext") || !pdfc_have("groff") || !pdfc_have("ps2pdf")) GTEST_SKIP();
    TempDir dir;
    // Ligatures (office, fifth), the minus and dashes come out of troff's own glyph names.
    write_file(dir.str("stmt.tr"), ".nf\n.ft R\n" + pdfc_statement_text(120, true) +
                                        ".ft B\nTotal \\- balance \\(em \\(en carried forward\n.fi\n");
    auto run = run_command("groff -Tps '" + dir.str("stmt.tr") + "' > '" + dir.str("stmt.ps") + "' && ps2pdf '" +
                           dir.str("stmt.ps") + "' '" + dir.str("groff.pdf") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    pdfc_expect_words(dir.str("groff.pdf"), true);
}

TEST(PdfcOutsideSoffice, CalcStatementWordsMatchPdftotext) {
    if (!pdfc_have("pdftotext") || !pdfc_have("soffice")) GTEST_SKIP();
    TempDir dir;
    std::string csv = "Date,Narration,Debit,Credit,Balance\n";
    for (const auto& r : pdfc_statement_rows(90, false))
        csv += r.date + ",\"" + std::regex_replace(r.narration, std::regex("\""), "\"\"") + "\"," + r.debit + "," +
               r.credit + "," + r.balance + "\n";
    write_file(dir.str("stmt.csv"), csv);
    auto run = run_command("cd '" + dir.str() + "' && timeout 300 soffice --headless -env:UserInstallation=file://" +
                           dir.str("profile") + " --infilter=CSV:44,34,76,1 --convert-to pdf stmt.csv");
    ASSERT_EQ(run.status, 0) << run.output;
    pdfc_expect_words(dir.str("stmt.pdf"), true);
}

// Damaged copies of a file, as a download cut short or an edit gone wrong
// leaves them. Each is made from the file's bytes.
struct PdfcDamage {
    const char* name;
    std::string (*apply)(std::string);
};

const PdfcDamage kPdfcDamages[] = {
    {"the end cut off after startxref",
     [](std::string b) { return b.substr(0, b.rfind("startxref") + 12); }},
    {"startxref pointing 5 bytes too far",
     [](std::string b) {
         std::size_t at = b.rfind("startxref") + 9;
         std::size_t digits = b.find_first_of("0123456789", at);
         std::size_t end = b.find_first_not_of("0123456789", digits);
         long offset = std::stol(b.substr(digits, end - digits)) + 5;
         return b.substr(0, digits) + std::to_string(offset) + b.substr(end);
     }},
    {"the xref table deleted",
     [](std::string b) {
         std::size_t from = b.rfind("\nxref") + 1;
         return b.substr(0, from) + b.substr(b.find("trailer", from));
     }},
    {"every /Length 40 bytes short",
     [](std::string b) {
         std::string out;
         std::size_t pos = 0;
         for (std::size_t at = b.find("/Length "); at != std::string::npos; at = b.find("/Length ", pos)) {
             std::size_t digits = at + 8;
             std::size_t end = b.find_first_not_of("0123456789", digits);
             out += b.substr(pos, digits - pos);
             pos = digits;
             if (end == digits) continue;
             out += std::to_string(std::stol(b.substr(digits, end - digits)) - 40);
             pos = end;
         }
         return out + b.substr(pos);
     }},
};

// Damaged copies of a reportlab file (direct stream lengths, plain or
// compressed) and of a cairo file (lengths in objects of their own) give the
// words pdftotext finds in the same copies.
TEST(PdfcOutside, DamagedCopiesGivePdftotextsWords) {
    if (!pdfc_have("pdftotext") || !pdfc_have("pango-view")) GTEST_SKIP();
    TempDir dir;
    std::vector<std::string> sources = {pdfc_reportlab(dir, "plain.pdf", true, false),
                                        pdfc_reportlab(dir, "packed.pdf", true, true)};
    write_file(dir.str("stmt.txt"), pdfc_statement_text(30, false));
    auto run = run_command("pango-view -q --font='DejaVu Sans 9' -o '" + dir.str("cairo.pdf") + "' '" +
                           dir.str("stmt.txt") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    sources.push_back(dir.str("cairo.pdf"));
    for (const std::string& source : sources) {
        const std::string bytes = read_file(source);
        for (const PdfcDamage& d : kPdfcDamages) {
            SCOPED_TRACE(d.name);
            std::string damaged = d.apply(bytes);
            ASSERT_NE(damaged, bytes);
            write_file(source + ".damaged.pdf", damaged);
            pdfc_expect_words(source + ".damaged.pdf", true);
        }
    }
}

// A download cut short inside the last page's contents: the pages before it
// give the whole file's words, and the cut page a part of its words (each
// piece one of pdftotext's words of that page in the whole file).
TEST(PdfcOutside, CutInsideTheLastPageKeepsTheWordsBefore) {
    if (!pdfc_have("pdftotext")) GTEST_SKIP();
    TempDir dir;
    // reportlab writes the pages' contents last, after the fonts and the catalog.
    std::string whole = pdfc_reportlab(dir, "whole.pdf", true, false);
    const std::string bytes = read_file(whole);
    std::size_t body = bytes.rfind("stream\n", bytes.rfind("endstream") - 1);
    ASSERT_NE(body, std::string::npos);
    std::size_t cut = body + (bytes.rfind("endstream") - body) / 2;
    std::vector<pdf::PageText> ours;
    ASSERT_NO_THROW(ours = pdf::pdf_open(bytes.substr(0, cut), ""));
    auto theirs = pdfc_pdftotext(whole);
    ASSERT_EQ(ours.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_GT(ours[1].items.size(), 100u);
    EXPECT_LT(ours[1].items.size(), ours[0].items.size());
    std::string diff = pdfc_compare(ours, theirs, true), kept;
    for (std::size_t at = 0, end; at < diff.size(); at = end + 1) {
        end = diff.find('\n', at);
        std::string line = diff.substr(at, end - at);
        if (line.rfind("page 2: pdftotext only:", 0) != 0) kept += line + "\n";
    }
    EXPECT_EQ(kept, "");
}

}  // namespace
