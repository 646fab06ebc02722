// Hostile and damaged files through pdf_open: an encrypted file whose catalog lies inside an object
// stream, decompression bombs in a page's contents and in an object stream, and a page whose
// contents cannot be decoded beside pages that can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/pdf/crypto.h"
#include "bank/pdf/open.h"
#include "tests/bank/pdf/pdfa_fixture.h"

namespace {

using pdfa_fixture::pdf_file;
using pdfa_fixture::stream_body;

// The text of a page's items joined.
std::string pdfa_page_text(const pdf::PageText& page) {
    std::string s;
    for (const auto& it : page.items) s += it.text;
    return s;
}

// A zlib stream that inflates to `bytes` zero bytes: one literal, then copies of 258 bytes at
// distance 1 in one fixed-Huffman block.
std::string pdfa_zero_bomb(size_t bytes) {
    std::string out = "\x78\x01";
    uint32_t acc = 0;
    int used = 0;
    const auto bits = [&](uint32_t v, int n) {  // LSB first
        for (int i = 0; i < n; ++i) {
            acc |= ((v >> i) & 1u) << used;
            if (++used == 8) {
                out += static_cast<char>(acc);
                acc = 0;
                used = 0;
            }
        }
    };
    const auto code = [&](uint32_t c, int n) {  // Huffman codes go most significant bit first
        for (int i = n - 1; i >= 0; --i) bits((c >> i) & 1u, 1);
    };
    bits(1, 1);           // final block
    bits(1, 2);           // fixed Huffman
    code(0x30, 8);        // literal 0
    for (size_t made = 1; made + 258 <= bytes; made += 258) {
        code(0xC5, 8);    // length 258
        code(0, 5);       // distance 1
    }
    code(0, 7);           // end of block
    if (used) out += static_cast<char>(acc);
    return out;
}

TEST(PdfDamage, BombsAreRefusedWithAClearMessage) {
    const std::string bomb = pdfa_zero_bomb(size_t{80} << 20);
    ASSERT_LT(bomb.size(), size_t{8} << 20);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> objects;
        std::string trailer;
    };
    std::string objstm_file = "%PDF-1.5\n";
    const std::vector<Case> cases = {
        {"page contents",
         {{1, "<</Type /Catalog /Pages 2 0 R>>"},
          {2, "<</Type /Pages /Kids [3 0 R]>>"},
          {3, "<</Type /Page /Contents 4 0 R>>"},
          {4, stream_body("/Filter /FlateDecode", bomb)}},
         "/Root 1 0 R"},
        {"object stream holding the page tree",
         {{1, "<</Type /Catalog /Pages 2 0 R>>"}, {5, stream_body("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", bomb)}},
         "/Root 1 0 R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = pdf_file(c.objects, c.trailer);
        if (std::string(c.name).find("object stream") != std::string::npos) {
            // Object 2 is the first member of object stream 5: append a cross-reference stream
            // that says so, as an update naming the table before it.
            const size_t prev = std::stoul(file.substr(file.rfind("startxref\n") + 10));
            const size_t x = file.size();
            const std::string rows = std::string("\x02\x00\x05\x00", 4);
            file += "9 0 obj\n" + stream_body("/Type /XRef /W [1 2 1] /Index [2 1] /Size 10 /Root 1 0 R /Prev " +
                                                  std::to_string(prev),
                                              rows) +
                    "\nendobj\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
        }
        try {
            pdf::pdf_open(file, "");
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), pdf::kTooLarge);
        }
    }
}

TEST(PdfDamage, APageWhoseContentsCannotBeDecodedLosesOnlyItsText) {
    const std::string text = "BT /F1 12 Tf 10 20 Td (Hi) Tj ET";
    const std::string file = pdf_file(
        {{1, "<</Type /Catalog /Pages 2 0 R>>"},
         {2, "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Resources <</Font <</F1 9 0 R>>>>>>"},
         {3, "<</Type /Page /Contents 6 0 R>>"},
         {4, "<</Type /Page /Contents 7 0 R>>"},
         {5, "<</Type /Page /Contents 8 0 R>>"},
         {6, stream_body("", text)},
         {7, stream_body("/Filter /JBIG2Decode", text)},
         {8, stream_body("/Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns -5>>", pdfa_zero_bomb(1000))},
         {9, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}},
        "/Root 1 0 R");
    const std::vector<pdf::PageText> pages = pdf::pdf_open(file, "");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pdfa_page_text(pages[0]), "Hi");
    EXPECT_TRUE(pages[1].items.empty()) << "an unsupported filter";
    EXPECT_TRUE(pages[2].items.empty()) << "a predictor with a negative row length";
}

// The 32-byte padding of the standard security handler.
const char kPdfaPad[] =
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A";

TEST(PdfDamage, EncryptedCatalogIsReadOnlyOnceTheKeyIsKnown) {
    // Revision 2, 40-bit RC4, an empty user password. The page tree and the page are members of
    // object stream 2, whose body is encrypted as a whole. The catalog lies in that stream too (it
    // can only be read once the key is known), or stands alone with an encrypted /Lang string (a
    // catalog read before the key was known would keep the string encrypted).
    const std::string pad(kPdfaPad, 32);
    const std::string owner(32, 'O');
    const std::string id0 = "0123456789abcdef";
    const std::string p_bytes("\xFC\xFF\xFF\xFF", 4);  // /P -4, low byte first
    const std::string key = pdf::md5(pad + owner + p_bytes + id0).substr(0, 5);
    const std::string user = pdf::rc4(key, pad);
    const auto object_key = [&](int num) {
        std::string k = key;
        k += static_cast<char>(num & 0xff);
        k += static_cast<char>((num >> 8) & 0xff);
        k += static_cast<char>((num >> 16) & 0xff);
        k += std::string(2, '\0');
        return pdf::md5(k).substr(0, 10);
    };
    const auto hex = [](const std::string& s) {
        static const char* digits = "0123456789abcdef";
        std::string h;
        for (unsigned char c : s) h += std::string{digits[c >> 4], digits[c & 15]};
        return "<" + h + ">";
    };
    for (const bool catalog_in_stream : {true, false}) {
        SCOPED_TRACE(catalog_in_stream ? "catalog in the object stream" : "catalog with an encrypted string");
        const std::string members_head = "3 0 4 64 5 96 ";
        std::string members = catalog_in_stream ? "<</Type /Catalog /Pages 4 0 R /Lang (en-IN)>>" : "null";
        members.resize(64, ' ');
        members += "<</Type /Pages /Kids [5 0 R]>>";
        members.resize(96, ' ');
        members += "<</Type /Page /MediaBox [0 0 300 400] /Contents 6 0 R /Resources <</Font <</F1 8 0 R>>>>>>";
        const std::string objstm = pdf::rc4(object_key(2), members_head + members);
        const std::string content = pdf::rc4(object_key(6), "BT /F1 10 Tf 5 5 Td (Paid) Tj ET");

        std::string file = "%PDF-1.5\n";
        std::vector<size_t> at(10, 0);
        const auto add = [&](int num, const std::string& body) {
            at[static_cast<size_t>(num)] = file.size();
            file += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
        };
        add(2, stream_body("/Type /ObjStm /N 3 /First " + std::to_string(members_head.size()), objstm));
        if (!catalog_in_stream)
            add(3, "<</Type /Catalog /Pages 4 0 R /Lang " + hex(pdf::rc4(object_key(3), "en-IN")) + ">>");
        add(6, stream_body("", content));
        add(7, "<</Filter /Standard /V 1 /R 2 /O " + hex(owner) + " /U " + hex(user) + " /P -4>>");
        add(8, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
        std::string rows;
        const auto row = [&rows](int type, size_t f2, int f3) {
            rows += static_cast<char>(type);
            rows += static_cast<char>((f2 >> 8) & 0xff);
            rows += static_cast<char>(f2 & 0xff);
            rows += static_cast<char>(f3);
        };
        row(0, 0, 0);
        row(0, 0, 0);
        row(1, at[2], 0);
        if (catalog_in_stream)
            row(2, 2, 0);
        else
            row(1, at[3], 0);
        row(2, 2, 1);
        row(2, 2, 2);
        row(1, at[6], 0);
        row(1, at[7], 0);
        row(1, at[8], 0);
        const size_t x = file.size();
        add(9, stream_body("/Type /XRef /W [1 2 1] /Size 9 /Root 3 0 R /Encrypt 7 0 R /ID [" + hex(id0) + hex(id0) + "]",
                           rows));
        file += "startxref\n" + std::to_string(x) + "\n%%EOF\n";

        const std::vector<pdf::PageText> pages = pdf::pdf_open(file, "");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width, 300);
        EXPECT_EQ(pdfa_page_text(pages[0]), "Paid");

        pdf::Doc doc(file);
        doc.password = "";
        doc.load_xref();
        EXPECT_EQ(pdf::dict_text(doc, doc.resolve(doc.trailer->find("Root")), "Lang"), "en-IN");
    }
}

}  // namespace
