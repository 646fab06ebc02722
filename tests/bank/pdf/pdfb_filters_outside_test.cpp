// The stream filters against outside encoders: ghostscript's LZWEncode (both EarlyChange settings,
// long enough to fill and clear the table), ASCII85Encode and ASCIIHexEncode chained the way PDF
// writers chain them, and python3's zlib with and without its header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/filters.h"
#include "tests/bank/pdf/pdfb_fixtures.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::run_command;

// Statement-like text with enough repetition to compress and enough variety to fill the table.
std::string pdfbf_text(std::size_t n, unsigned seed) {
    static const char* const words[] = {"UPI/", "NEFT ", "SHARMA TRADERS ", "IMPS/", "0", "1", "2", "3", "4",
                                        "5",    "6",     "7",               "8",     "9", "\n", "Cr ", "Dr "};
    std::string s;
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1664525u + 1013904223u;
        s += words[(x >> 16) % (sizeof words / sizeof *words)];
    }
    s.resize(n);
    return s;
}

// Runs `data` through a chain of ghostscript encoding filters, the first named filter applied
// last (the order of the PDF /Filter array that decodes it).
std::string pdfbf_gs_encode(const testsupport::TempDir& dir, const std::string& data, const std::string& filters) {
    testsupport::write_file(dir.str("gs_in"), data);
    const std::string out = dir.str("gs_out");
    const std::string program = "/o (" + out + ") (w) file " + filters + " def /i (" + dir.str("gs_in") +
                                ") (r) file def { i 65536 string readstring exch o exch writestring not {exit} if } "
                                "loop o closefile";
    auto r = run_command("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=nullpage -c '" + program + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    return testsupport::read_file(out);
}

}  // namespace

TEST(PdfFiltersOutside, GhostscriptEncodersAndOurDecoders) {
    ASSERT_TRUE(testsupport::have_program("gs"));
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        const char* gs_filters;  // PostScript filters, the outermost first
        const char* dict;        // the stream dictionary that decodes them
    } cases[] = {
        {"LZW", "/LZWEncode filter", "<< /Filter /LZWDecode >>"},
        {"LZW EarlyChange 0", "<< /EarlyChange 0 >> /LZWEncode filter",
         "<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>"},
        {"ASCII85 over LZW", "/ASCII85Encode filter /LZWEncode filter", "<< /Filter [/ASCII85Decode /LZWDecode] >>"},
        {"ASCIIHex", "/ASCIIHexEncode filter", "<< /Filter /AHx >>"},
    };
    // Each ghostscript run costs a few tenths of a second: empty, tiny, one table's worth, and long
    // enough for ghostscript to clear the full table several times.
    for (std::size_t size : {0u, 5u, 4000u, 300000u}) {
        const std::string text = pdfbf_text(size, static_cast<unsigned>(size) + 7);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes");
            const std::string encoded = pdfbf_gs_encode(dir, text, c.gs_filters);
            pdf::Doc doc;
            EXPECT_EQ(pdf::decode_stream(doc, pdfb_stream(c.dict, encoded).get()), text);
        }
    }
}

TEST(PdfFiltersOutside, PythonZlibWithAndWithoutHeader) {
    testsupport::TempDir dir;
    const std::string text = pdfbf_text(200000, 3);
    testsupport::write_file(dir.str("z_in"), text);
    struct Case {
        const char* name;
        const char* compress;  // python expression over the bytes d
    } cases[] = {
        {"zlib level 9", "zlib.compress(d, 9)"},
        {"zlib level 1", "zlib.compress(d, 1)"},
        {"zlib stored", "zlib.compress(d, 0)"},
        {"raw deflate", "(lambda c: c.compress(d) + c.flush())(zlib.compressobj(6, zlib.DEFLATED, -15))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_command("/usr/bin/python3 -c 'import sys, zlib; d = open(sys.argv[1], \"rb\").read(); "
                             "open(sys.argv[2], \"wb\").write(" + std::string(c.compress) + ")' '" + dir.str("z_in") +
                             "' '" + dir.str("z_out") + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        pdf::Doc doc;
        EXPECT_EQ(pdf::decode_stream(doc, pdfb_stream("<< /Filter /FlateDecode >>", testsupport::read_file(dir.str("z_out"))).get()),
                  text);
    }
}
