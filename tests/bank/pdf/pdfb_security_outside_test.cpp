// Password-protected files made by qpdf from a small hand-made statement: every revision from 2 to
// 6, RC4 and AES, with object streams, clear-text metadata and an empty user password, a catalog
// inside an object stream, edited encryption dictionaries, and the time of a revision 6 check.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/filters.h"
#include "bank/pdf/open.h"
#include "tests/bank/pdf/pdfb_fixtures.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::run_command;

const char* const kPdfbsMarker = "(Closing balance 1,23,456.78) Tj";

// The statement before encryption: a catalog with a string (/Lang), an /Info title and one page.
// With `second_catalog`, the catalog names (as /Alt) a second one, object 7, that holds the /Lang.
std::string pdfbs_source(bool second_catalog = false) {
    const std::string content = std::string("BT /F1 12 Tf 72 700 Td ") + kPdfbsMarker + " ET";
    std::vector<std::string> objects{
        second_catalog ? "<< /Type /Catalog /Pages 2 0 R /Alt 7 0 R >>" : "<< /Type /Catalog /Pages 2 0 R /Lang (en-IN) >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        pdfb_stream_object("", content), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Title (Statement of account) >>"};
    if (second_catalog) objects.push_back("<< /Type /Catalog /Pages 2 0 R /Lang (en-IN) >>");
    return pdfb_make_pdf(objects, " /Info 6 0 R");
}

// Runs qpdf on `source` with the given arguments before the file names and returns the result.
std::string pdfbs_qpdf(const testsupport::TempDir& dir, const std::string& source, const std::string& args) {
    testsupport::write_file(dir.str("in.pdf"), source);
    const std::string out = dir.str("out.pdf");
    std::filesystem::remove(out);
    auto r = run_command("qpdf " + args + " '" + dir.str("in.pdf") + "' '" + out + "'");
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.output;  // 3: warnings only
    return testsupport::read_file(out);
}

// What the reader sees in a file opened with a password: the catalog's /Lang, the /Info title and
// the first page's decoded contents.
struct PdfbsSeen {
    std::string lang, title, content;
};

PdfbsSeen pdfbs_read(const std::string& file, const std::string& password) {
    pdf::Doc doc(file);
    doc.password = password;
    doc.load_xref();
    PdfbsSeen seen;
    const pdf::Obj* root = doc.resolve(doc.trailer->find("Root"));
    seen.lang = pdf::dict_text(doc, root, "Lang");
    seen.title = pdf::dict_text(doc, doc.resolve(doc.trailer->find("Info")), "Title");
    const pdf::Obj* pages = pdf::dict_get(doc, root, "Pages");
    const pdf::Obj* kids = pdf::dict_get(doc, pages, "Kids");
    if (kids && kids->kind == pdf::Array && !kids->items.empty()) {
        const pdf::Obj* page = doc.resolve(kids->items[0].get());
        if (const pdf::Obj* c = pdf::dict_get(doc, page, "Contents")) seen.content = pdf::decode_stream(doc, c);
    }
    return seen;
}

// Opens the file with each password that must work and checks what comes out, then the refusals.
void pdfbs_check_passwords(const std::string& file, const std::string& user, const std::string& owner) {
    for (const std::string& pw : {user, owner}) {
        SCOPED_TRACE("password '" + pw + "'");
        PdfbsSeen seen;
        ASSERT_NO_THROW(seen = pdfbs_read(file, pw));
        EXPECT_EQ(seen.lang, "en-IN");
        EXPECT_EQ(seen.title, "Statement of account");
        EXPECT_NE(seen.content.find(kPdfbsMarker), std::string::npos) << seen.content;
        std::vector<pdf::PageText> pages;
        ASSERT_NO_THROW(pages = pdf::pdf_open(file, pw));
        ASSERT_EQ(pages.size(), 1u);
        std::string text;
        for (const auto& item : pages[0].items)
            if (item.text != " ") text += item.text;
        EXPECT_EQ(text, "Closingbalance1,23,456.78");
    }
    struct Refusal {
        std::string password;
        bool wrong;
        const char* message;
    };
    std::vector<Refusal> refusals{{"not the password", true, "The password is not correct"}};
    if (!user.empty()) refusals.push_back({"", false, "This PDF has a password"});
    for (const auto& r : refusals) {
        SCOPED_TRACE("refused '" + r.password + "'");
        try {
            pdf::pdf_open(file, r.password);
            ADD_FAILURE() << "opened";
        } catch (const pdf::NeedPassword& e) {
            EXPECT_EQ(e.wrong, r.wrong);
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

// qpdf's own account of a file's encryption.
std::string pdfbs_show_encryption(const testsupport::TempDir& dir, const std::string& file, const std::string& pw) {
    testsupport::write_file(dir.str("shown.pdf"), file);
    return run_command("qpdf --password='" + pw + "' --show-encryption '" + dir.str("shown.pdf") + "'").output;
}

// Replaces the first match of `pattern` in a file with a classic cross-reference table and moves
// the table's offsets (and startxref) that lie behind the change, so the file stays sound.
std::string pdfbs_edit(const std::string& file, const std::string& pattern, const std::string& replacement) {
    std::smatch m;
    std::regex re(pattern);
    if (!std::regex_search(file, m, re)) return {};
    const std::size_t at = static_cast<std::size_t>(m.position(0));
    const std::string new_text = std::regex_replace(m.str(0), re, replacement);
    const long delta = static_cast<long>(new_text.size()) - static_cast<long>(m.length(0));
    std::string out = file.substr(0, at) + new_text + file.substr(at + m.length(0));
    const std::size_t table = out.rfind("\nxref\n");
    std::regex entry("(\\d{10}) (\\d{5}) n");
    std::string head = out.substr(0, table), tail = out.substr(table), fixed;
    std::sregex_iterator it(tail.begin(), tail.end(), entry), end;
    std::size_t last = 0;
    for (; it != end; ++it) {
        long off = std::stol((*it)[1]);
        if (static_cast<std::size_t>(off) > at) off += delta;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%010ld %s n", off, (*it)[2].str().c_str());
        fixed += tail.substr(last, static_cast<std::size_t>(it->position(0)) - last) + buf;
        last = static_cast<std::size_t>(it->position(0) + it->length(0));
    }
    fixed += tail.substr(last);
    const std::size_t sx = fixed.rfind("startxref\n");
    const std::size_t num_end = fixed.find('\n', sx + 10);
    const long xref_at = std::stol(fixed.substr(sx + 10, num_end - sx - 10)) + delta;
    return head + fixed.substr(0, sx + 10) + std::to_string(xref_at) + fixed.substr(num_end);
}

}  // namespace

TEST(PdfSecurityOutside, QpdfPasswordMatrix) {
    ASSERT_TRUE(testsupport::have_program("qpdf"));
    testsupport::TempDir dir;
    const std::string source = pdfbs_source();
    struct Kind {
        const char* name;
        const char* encrypt;  // key length and options after the passwords
        const char* shown;    // what --show-encryption must say
    } kinds[] = {
        {"R2 RC4 40-bit", "40", "R = 2"},
        {"R3 RC4 128-bit", "128 --use-aes=n", "R = 3"},
        {"R4 RC4", "128 --use-aes=n --force-V4", "stream encryption method: RC4"},
        {"R4 AES-128", "128 --use-aes=y", "stream encryption method: AESv2"},
        {"R5 AES-256", "256 --force-R5", "R = 5"},
        {"R6 AES-256", "256", "R = 6"},
    };
    struct Variant {
        const char* name;
        const char* options;     // before --encrypt
        const char* key_options; // after the key length
        const char* user;
    } variants[] = {
        {"plain", "", "", "user pw"},
        {"object streams", "--object-streams=generate", "", "user pw"},
        {"clear-text metadata", "", "--cleartext-metadata", "user pw"},
        {"empty user password", "", "", ""},
    };
    for (const auto& k : kinds) {
        for (const auto& v : variants) {
            SCOPED_TRACE(std::string(k.name) + ", " + v.name);
            // qpdf leaves metadata in clear text only from 128-bit keys on.
            if (*v.key_options && std::string(k.encrypt) == "40") continue;
            const std::string args = std::string("--allow-weak-crypto ") + v.options + " --encrypt '" + v.user +
                                     "' 'owner pw' " + k.encrypt + " " + v.key_options + " --";
            const std::string file = pdfbs_qpdf(dir, source, args);
            ASSERT_FALSE(file.empty());
            // Clear-text metadata needs revision 4 at least: qpdf raises revision 3 to it.
            if (*v.key_options)
                EXPECT_NE(file.find("/EncryptMetadata false"), std::string::npos);
            else
                EXPECT_NE(pdfbs_show_encryption(dir, file, "owner pw").find(k.shown), std::string::npos);
            pdfbs_check_passwords(file, v.user, "owner pw");
        }
    }
}

// Passwords count with their first 32 bytes up to revision 4 and their first 127 bytes in
// revisions 5 and 6. (qpdf 11 writes revision 6 files with passwords over 127 bytes that it cannot
// open itself, so those files are made with the 127 bytes that count.)
TEST(PdfSecurityOutside, LongPasswordsAreCut) {
    testsupport::TempDir dir;
    const std::string source = pdfbs_source();
    std::string long_pw;
    for (int i = 0; long_pw.size() < 140; ++i) long_pw += static_cast<char>('a' + i % 26);
    struct Case {
        const char* name;
        const char* encrypt;
        std::size_t counted;  // bytes of the password that count
        std::size_t written;  // bytes of the password qpdf is given
    } cases[] = {{"R3", "128 --use-aes=n", 32, 40}, {"R4 AES", "128 --use-aes=y", 32, 40}, {"R6", "256", 127, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pdfbs_qpdf(
            dir, source, "--allow-weak-crypto --encrypt '" + long_pw.substr(0, c.written) + "' 'owner pw' " + c.encrypt + " --");
        for (std::size_t typed : {c.counted, c.written, c.counted + 10}) {
            SCOPED_TRACE(typed);
            PdfbsSeen seen;
            ASSERT_NO_THROW(seen = pdfbs_read(file, long_pw.substr(0, typed)));
            EXPECT_EQ(seen.lang, "en-IN");
        }
        EXPECT_THROW(pdfbs_read(file, long_pw.substr(0, c.counted - 1)), pdf::NeedPassword);
    }
}

// A catalog stored inside an object stream of an encrypted file: the key must be known before the
// catalog is looked for, or the object stream is read undecrypted and the catalog is lost. qpdf
// keeps the catalog itself out of object streams, so the file's trailer is pointed at a second
// catalog that qpdf did put into one (the same number of digits keeps every offset).
TEST(PdfSecurityOutside, CatalogInsideAnObjectStream) {
    testsupport::TempDir dir;
    const std::string source = pdfbs_source(true);
    for (const char* encrypt : {"128 --use-aes=y", "128 --use-aes=n", "256"}) {
        SCOPED_TRACE(encrypt);
        std::string file = pdfbs_qpdf(
            dir, source, std::string("--allow-weak-crypto --object-streams=generate --encrypt 'user pw' 'owner pw' ") +
                             encrypt + " --");
        testsupport::write_file(dir.str("shown.pdf"), file);
        const std::string shown = "qpdf --password='user pw' '" + dir.str("shown.pdf") + "'";
        std::smatch root, alt;
        ASSERT_TRUE(std::regex_search(file, root, std::regex("/Root (\\d+) 0 R")));
        const std::string catalog = run_command(shown + " --show-object=" + root[1].str()).output;
        ASSERT_TRUE(std::regex_search(catalog, alt, std::regex("/Alt (\\d+) 0 R"))) << catalog;
        ASSERT_EQ(root[1].length(), alt[1].length());
        ASSERT_NE(run_command(shown + " --show-xref").output.find(alt[1].str() + "/0: compressed"), std::string::npos);
        file.replace(static_cast<std::size_t>(root.position(0)), static_cast<std::size_t>(root.length(0)),
                     "/Root " + alt[1].str() + " 0 R");
        pdfbs_check_passwords(file, "user pw", "owner pw");
    }
}

// Encryption dictionaries that qpdf does not write, made by editing its files: /P written as an
// unsigned number (taken modulo 2^32) and a revision 2 /Length that revision 2 does not use.
TEST(PdfSecurityOutside, EditedEncryptionDictionaries) {
    testsupport::TempDir dir;
    const std::string source = pdfbs_source();
    struct Case {
        const char* name;
        const char* encrypt;
        const char* pattern;
        const char* replacement;
    } cases[] = {
        {"R3 /P unsigned", "128 --use-aes=n --print=none --modify=none", "/P -(\\d+)", ""},
        {"R4 AES /P unsigned", "128 --use-aes=y --extract=n", "/P -(\\d+)", ""},
        {"R2 /Length that V 1 ignores", "40", "/Length 40 ", "/Length 99 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pdfbs_qpdf(
            dir, source, std::string("--allow-weak-crypto --encrypt 'user pw' 'owner pw' ") + c.encrypt + " --");
        std::string replacement = c.replacement;
        if (replacement.empty()) {
            // The negative /P as the unsigned number of the same 32 bits.
            std::smatch m;
            ASSERT_TRUE(std::regex_search(file, m, std::regex(c.pattern)));
            replacement = "/P " + std::to_string(4294967296LL - std::stoll(m[1].str()));
        }
        const std::string edited = pdfbs_edit(file, c.pattern, replacement);
        ASSERT_NE(edited.find(replacement), std::string::npos);
        pdfbs_check_passwords(edited, "user pw", "owner pw");
    }
}

// Damaged encrypted files: the cross-reference data is rebuilt by scanning, and the security
// handler is set up from the trailer found that way.
TEST(PdfSecurityOutside, DamagedEncryptedFilesStillOpen) {
    testsupport::TempDir dir;
    const std::string source = pdfbs_source();
    struct Damage {
        const char* name;
        std::string (*apply)(const std::string&);
    } damages[] = {
        {"startxref points nowhere",
         [](const std::string& f) {
             const std::size_t at = f.rfind("startxref\n") + 10;
             return f.substr(0, at) + "12" + f.substr(f.find('\n', at));
         }},
        {"cross-reference table deleted",
         [](const std::string& f) {
             const std::size_t table = f.rfind("\nxref\n");
             const std::size_t trailer = f.find("trailer", table);
             return table == std::string::npos || trailer == std::string::npos ? std::string()
                                                                               : f.substr(0, table + 1) + f.substr(trailer);
         }},
    };
    for (const char* encrypt : {"128 --use-aes=n", "128 --use-aes=y", "256"}) {
        const std::string file =
            pdfbs_qpdf(dir, source, std::string("--allow-weak-crypto --encrypt 'user pw' 'owner pw' ") + encrypt + " --");
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(encrypt) + ", " + d.name);
            const std::string damaged = d.apply(file);
            ASSERT_FALSE(damaged.empty());
            ASSERT_NE(damaged, file);
            pdfbs_check_passwords(damaged, "user pw", "owner pw");
        }
    }
}

// A revision 6 check (the hash rounds of AES and SHA-2): a wrong password costs two hashes, the
// owner password three. The aim is under 50 ms for one opening attempt.
