// The file structure: classic tables and cross-reference streams, incremental updates, hybrid
// files, /Prev loops and long chains, stream bodies and their /Length, object streams, the object
// cache and reference chains, and rebuilding by scanning for object headers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bank/pdf/doc.h"
#include "bank/pdf/open.h"
#include "tests/bank/pdf/pdfa_fixture.h"
#include "tests/support/test_support.h"

namespace {

using pdfa_fixture::pdf_file;
using pdfa_fixture::stream_body;

// A Doc with its cross-reference data loaded.
struct LoadedDoc {
    explicit LoadedDoc(const std::string& file) : doc(file) { doc.load_xref(); }
    pdf::Doc doc;
    // The number an object holds, or -1.
    double number(int num) {
        const pdf::Obj* o = doc.object(num).get();
        return o && o->kind == pdf::Number ? o->num : -1;
    }
};

std::string pdfa_line(size_t offset, char kind) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%010zu 00000 %c \n", offset, kind);
    return buf;
}

TEST(PdfXref, StartxrefPointingAFewBytesEarlyIsReadAsIs) {
    std::string file = pdf_file({{1, "<</Type /Catalog>>"}}, "/Root 1 0 R");
    const size_t sx = file.rfind("startxref\n") + 10;
    const size_t xref_at = std::stoul(file.substr(sx));
    // Put a comment and blanks before "xref" and point at them.
    file.insert(xref_at, "  % old table\n");
    file.replace(file.rfind("startxref\n") + 10, std::to_string(xref_at + 14).size(), std::to_string(xref_at));
    LoadedDoc d(file);
    ASSERT_TRUE(d.doc.xref.count(0));
    EXPECT_EQ(d.doc.xref.at(0).type, 0) << "the table was read, not rebuilt";
}

TEST(PdfXref, BrokenCrossReferenceDataIsRebuiltByScanning) {
    const std::string good = pdf_file({{1, "<</Type /Catalog /Pages 2 0 R>>"}, {2, "42"}}, "/Root 1 0 R");
    const size_t sx = good.rfind("startxref\n") + 10;
    struct Case {
        const char* name;
        std::string file;
    };
    std::string shifted = good;
    shifted.replace(sx, 2, "12");
    std::string no_startxref = good.substr(0, good.rfind("startxref"));
    std::string no_table = good;
    no_table.erase(good.find("xref\n0 3"), good.find("trailer") - good.find("xref\n0 3"));
    std::string root_nowhere = good;
    root_nowhere.replace(root_nowhere.find("/Root 1 0 R"), 11, "/Root 7 0 R");
    std::string not_number = good;
    not_number.replace(sx, 1, "x");
    const std::vector<Case> cases = {
        {"startxref shifted", shifted},
        {"no startxref", no_startxref},
        {"table deleted", no_table},
        {"offset not a number", not_number},
        {"cut before the table: the catalog stands in for the trailer", good.substr(0, good.find("xref\n0 3"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedDoc d(c.file);
        EXPECT_FALSE(d.doc.xref.count(0)) << "rebuilt: object 0 has no entry";
        EXPECT_EQ(d.number(2), 42);
    }
    // The trailer names a root that is not there, and no other trailer, object with /Root or
    // catalog exists: damaged.
    std::string bad = root_nowhere.substr(0, root_nowhere.find("trailer")) + "startxref\n" + root_nowhere.substr(sx);
    bad.replace(bad.find("/Type /Catalog"), 14, "/Type /Other  ");
    pdf::Doc bad_doc(bad);
    EXPECT_THROW(bad_doc.load_xref(), std::runtime_error);
}

TEST(PdfXref, RootFoundInAnObjectWhenNoTrailerRemains) {
    // No table and no "trailer": the object with /Root of the highest number becomes the trailer.
    const std::string file = "%PDF-1.5\n1 0 obj <</Type /Catalog>> endobj\n5 0 obj <</Root 1 0 R /Size 9>> endobj\n"
                             "6 0 obj <</Other 1>> endobj\n";
    LoadedDoc d(file);
    ASSERT_TRUE(d.doc.trailer);
    EXPECT_TRUE(d.doc.trailer->find("Size"));
}

TEST(PdfXref, IncrementalUpdateNewestSectionWins) {
    // Version 1: objects 1 (catalog), 2 = 10, 3 = 30. Update: 2 = 20, 3 freed.
    std::string file = pdf_file({{1, "<</Type /Catalog>>"}, {2, "10"}, {3, "30"}}, "/Root 1 0 R");
    const size_t first_xref = std::stoul(file.substr(file.rfind("startxref\n") + 10));
    const size_t obj2 = file.size();
    file += "2 0 obj 20 endobj\n";
    const size_t second = file.size();
    file += "xref\n2 2\n" + pdfa_line(obj2, 'n') + pdfa_line(0, 'f') + "trailer\n<</Size 4 /Root 1 0 R /Prev " +
            std::to_string(first_xref) + ">>\nstartxref\n" + std::to_string(second) + "\n%%EOF\n";
    LoadedDoc d(file);
    EXPECT_EQ(d.number(2), 20);
    EXPECT_EQ(d.number(3), -1) << "freed in the newest section";
    EXPECT_EQ(d.doc.xref.at(3).type, 0);
}

TEST(PdfXref, TableLinesAndPrevLoops) {
    // An "n" line with offset 0 is free; a /Prev pointing at the section itself does not loop.
    std::string file = "%PDF-1.4\n";
    const size_t o1 = file.size();
    file += "1 0 obj <</Type /Catalog>> endobj\n";
    const size_t o2 = file.size();
    file += "2 0 obj 5 endobj\n";
    const size_t x = file.size();
    file += "xref\n0 4\n" + pdfa_line(0, 'f') + pdfa_line(o1, 'n') + pdfa_line(o2, 'n') + pdfa_line(0, 'n') +
            "trailer\n<</Size 4 /Root 1 0 R /Prev " + std::to_string(x) + ">>\nstartxref\n" + std::to_string(x) +
            "\n%%EOF\n";
    LoadedDoc d(file);
    EXPECT_EQ(d.number(2), 5);
    EXPECT_EQ(d.doc.xref.at(3).type, 0);
}

TEST(PdfXref, LongChainOfSectionsIsReadWithoutRecursion) {
    // 200,000 sections each naming the one before: read to the end without exhausting the stack.
    std::string file = "%PDF-1.4\n";
    const size_t o1 = file.size();
    file += "1 0 obj <</Type /Catalog>> endobj\n";
    size_t prev = file.size();
    file += "xref\n1 1\n" + pdfa_line(o1, 'n') + "trailer\n<</Size 2 /Root 1 0 R>>\n";
    for (int i = 0; i < 200000; ++i) {
        const size_t at = file.size();
        file += "xref\ntrailer\n<</Root 1 0 R /Prev " + std::to_string(prev) + ">>\n";
        prev = at;
    }
    file += "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
    LoadedDoc d(file);
    EXPECT_EQ(d.doc.xref.at(1).type, 1) << "the oldest section was reached";
    EXPECT_FALSE(d.doc.xref.count(0));
}

// A cross-reference stream object without filter: the rows as raw bytes.
std::string pdfa_xref_stream(int num, const std::string& dict, const std::string& rows) {
    return std::to_string(num) + " 0 obj\n" + stream_body("/Type /XRef " + dict, rows) + "\nendobj\n";
}

std::string pdfa_row(int type, uint64_t f2, int f3, int w2 = 2) {
    std::string r;
    r += static_cast<char>(type);
    for (int i = w2 - 1; i >= 0; --i) r += static_cast<char>((f2 >> (8 * i)) & 0xff);
    r += static_cast<char>(f3);
    return r;
}

TEST(PdfXref, CrossReferenceStreamsAndObjectStreams) {
    // Object 1 catalog and 2 the object stream are in the file; 3 and 4 inside the stream;
    // 5 is listed in the stream's header but the xref data puts it elsewhere (free).
    std::string file = "%PDF-1.5\n";
    const size_t o1 = file.size();
    file += "1 0 obj <</Type /Catalog /Pages 3 0 R>> endobj\n";
    const std::string members = "3 0 4 18 5 21 ";
    const std::string body = members + "<</Type /Pages>>  [7 8] (five)";
    const size_t o2 = file.size();
    file += "2 0 obj\n" + stream_body("/Type /ObjStm /N 3 /First " + std::to_string(members.size()), body) +
            "\nendobj\n";
    const size_t x = file.size();
    const std::string rows = pdfa_row(0, 0, 0) + pdfa_row(1, o1, 0) + pdfa_row(1, o2, 0) + pdfa_row(2, 2, 0) +
                             pdfa_row(2, 2, 1) + pdfa_row(0, 0, 0);
    file += pdfa_xref_stream(6, "/W [1 2 1] /Size 6 /Root 1 0 R", rows);
    file += "startxref\n" + std::to_string(x) + "\n%%EOF\n";
    LoadedDoc d(file);
    ASSERT_EQ(d.doc.xref.size(), 6u) << "no /Index: objects 0 to /Size - 1";
    EXPECT_EQ(d.doc.xref.at(4).type, 2);
    EXPECT_EQ(d.doc.xref.at(4).index, 1);
    const pdf::Obj* arr = d.doc.object(4).get();
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->kind, pdf::Array);
    EXPECT_TRUE(d.doc.cache.count(3)) << "the whole stream was split on the first look-up";
    EXPECT_FALSE(d.doc.cache.count(5)) << "not assigned to this stream";
    EXPECT_EQ(d.doc.object(5), nullptr);
    ASSERT_TRUE(d.doc.trailer);
    EXPECT_TRUE(d.doc.trailer->find("W"));
}

TEST(PdfXref, CrossReferenceStreamRowsAndWidths) {
    std::string head = "%PDF-1.5\n";
    const size_t o1 = head.size();
    head += "1 0 obj <</Type /Catalog>> endobj\n";
    const size_t o2 = head.size();
    head += "2 0 obj 77 endobj\n";
    struct Case {
        const char* name;
        std::string dict, rows;
        int entries;       // entries in xref afterwards
        double object2;    // object 2's value or -1
    };
    const std::string w0_rows = std::string("\0", 1) + static_cast<char>(o1) + std::string("\0", 1) +
                                static_cast<char>(o2);  // w1 = 0: every row type 1, width of offset 2
    const std::vector<Case> cases = {
        {"index pairs", "/W [1 2 1] /Index [1 2] /Root 1 0 R", pdfa_row(1, o1, 0) + pdfa_row(1, o2, 0), 2, 77},
        {"odd last index element ignored", "/W [1 2 1] /Index [1 2 9] /Root 1 0 R",
         pdfa_row(1, o1, 0) + pdfa_row(1, o2, 0), 2, 77},
        {"type field width 0", "/W [0 2 0] /Index [1 2] /Root 1 0 R", w0_rows, 2, 77},
        {"short data stops", "/W [1 2 1] /Index [1 2 5 5] /Root 1 0 R", pdfa_row(1, o1, 0) + "\x01\x00", 1, -1},
        {"unknown type is free", "/W [1 2 1] /Index [1 2] /Root 1 0 R", pdfa_row(1, o1, 0) + pdfa_row(7, o2, 0), 2,
         -1},
        {"W too short: section ignored", "/W [1 2] /Index [1 2] /Root 1 0 R", pdfa_row(1, o1, 0), 2, 77},
        {"all widths zero with a huge size: ignored", "/W [0 0 0] /Size 2000000000 /Root 1 0 R", "", 2, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = head;
        const size_t x = file.size();
        file += pdfa_xref_stream(3, c.dict, c.rows) + "startxref\n" + std::to_string(x) + "\n%%EOF\n";
        LoadedDoc d(file);
        if (std::string(c.name).find("ignored") != std::string::npos) {
            EXPECT_FALSE(d.doc.xref.count(0) && d.doc.xref.at(0).type == 0);
            EXPECT_EQ(d.number(2), c.object2) << "rebuilt by scanning";
            continue;
        }
        EXPECT_EQ(static_cast<int>(d.doc.xref.size()), c.entries);
        EXPECT_EQ(d.number(2), c.object2);
    }
}

TEST(PdfXref, HybridFileReadsTableThenStreamThenPrev) {
    // Object 2 is in the table (value 1), the /XRefStm stream (value 2) and the /Prev table
    // (value 3): the table wins; object 3 only in the stream and the /Prev table: the stream wins.
    std::string file = "%PDF-1.5\n";
    const size_t o1 = file.size();
    file += "1 0 obj <</Type /Catalog>> endobj\n";
    std::vector<size_t> at;
    for (const char* v : {"1", "2", "3", "33", "32"}) {
        at.push_back(file.size());
        file += std::string(at.size() < 4 ? "2" : "3") + " 0 obj " + v + " endobj\n";
    }
    const size_t old_table = file.size();
    file += "xref\n2 2\n" + pdfa_line(at[2], 'n') + pdfa_line(at[3], 'n') + "trailer\n<</Size 4>>\n";
    const size_t stream = file.size();
    file += pdfa_xref_stream(9, "/W [1 2 1] /Index [2 2]", pdfa_row(1, at[1], 0) + pdfa_row(1, at[4], 0));
    const size_t table = file.size();
    file += "xref\n0 3\n" + pdfa_line(0, 'f') + pdfa_line(o1, 'n') + pdfa_line(at[0], 'n') +
            "trailer\n<</Size 4 /Root 1 0 R /XRefStm " + std::to_string(stream) + " /Prev " +
            std::to_string(old_table) + ">>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    LoadedDoc d(file);
    EXPECT_EQ(d.number(2), 1);
    EXPECT_EQ(d.number(3), 32);
}

TEST(PdfXref, StreamBodiesAndTheirLength) {
    struct Case {
        const char* name;
        std::string object;  // object 2, after its header
        const char* body;
    };
    const std::vector<Case> cases = {
        {"exact length", "<</Length 3>>\nstream\nabc\nendstream", "abc"},
        {"CR LF after stream", "<</Length 3>>\nstream\r\nabc\r\nendstream", "abc"},
        {"length counting the line end", "<</Length 4>>\nstream\nabc\nendstream", "abc\n"},
        {"missing length", "<<>>\nstream\nabc\r\nendstream", "abc"},
        {"negative length", "<</Length -3>>\nstream\nabc\rendstream", "abc"},
        {"too long", "<</Length 999>>\nstream\nabc\nendstream", "abc"},
        {"too short", "<</Length 2>>\nstream\nabc\nendstream", "abc"},
        {"length through a reference", "<</Length 3 0 R>>\nstream\nabcdef\nendstream", "abcdef"},
        {"length names the object itself", "<</Length 2 0 R>>\nstream\nxy\nendstream", "xy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            pdf_file({{1, "<</Type /Catalog>>"}, {2, c.object}, {3, "6"}}, "/Root 1 0 R");
        LoadedDoc d(file);
        const pdf::Obj* s = d.doc.object(2).get();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->is_stream);
        EXPECT_EQ(s->stream, c.body);
    }
    // Without "endstream" the body runs to the end of the file.
    LoadedDoc open_end("%PDF-1.4\n1 0 obj <</Root 1 0 R>> endobj\n2 0 obj <</Length 99>>\nstream\nabc");
    ASSERT_TRUE(open_end.doc.object(2));
    EXPECT_EQ(open_end.doc.object(2)->stream, "abc");
}

TEST(PdfXref, ReferencesCyclesAndMissingObjects) {
    // 2 -> 3 -> ... a chain of 40 references ending at the number 99.
    std::vector<std::pair<int, std::string>> objs{{1, "<</Type /Catalog /Me 1 0 R>>"}};
    for (int i = 2; i < 42; ++i) objs.emplace_back(i, std::to_string(i + 1) + " 0 R");
    objs.emplace_back(42, "99");
    LoadedDoc d(pdf_file(objs, "/Root 1 0 R"));
    pdf::Obj start;
    start.kind = pdf::Ref;
    start.ref_num = 2;
    const pdf::Obj* end = d.doc.resolve(&start);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, pdf::Ref) << "the 32nd look-up's result, not the end of the chain";
    EXPECT_EQ(end->ref_num, 34);
    start.ref_num = 20;
    EXPECT_EQ(d.doc.resolve(&start)->num, 99);
    start.ref_num = 500;
    EXPECT_EQ(d.doc.resolve(&start), nullptr);
    EXPECT_FALSE(d.doc.cache.count(500)) << "a number without entry is not cached";
    // A dictionary referring to itself is read once and stays the same object.
    const pdf::Obj* cat = d.doc.object(1).get();
    EXPECT_EQ(pdf::dict_get(d.doc, cat, "Me"), cat);
}

TEST(PdfXref, RebuildingTakesTheLastHeaderOfANumber) {
    struct Case {
        const char* name;
        std::string body;
        int num;
        double value;  // the number the object holds, or -1 when not found
    };
    const std::vector<Case> cases = {
        {"later header wins", "4 0 obj 1 endobj\n4 0 obj 2 endobj\n", 4, 2},
        {"number after a letter", "x12 0 obj 3 endobj\n", 12, 3},
        {"two spaces not recognised", "13  0 obj 4 endobj\n", 13, -1},
        {"at the very start", "", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "%PDF-1.4\n1 0 obj <</Type /Catalog>> endobj\n" + c.body + "trailer <</Root 1 0 R>>";
        LoadedDoc d(file);
        EXPECT_EQ(d.number(c.num), c.value);
    }
    // A header at offset 0 is recorded at offset 0.
    pdf::Doc start_doc(std::string("7 0 obj <</Root 7 0 R>> endobj"));
    start_doc.load_xref();
    ASSERT_TRUE(start_doc.xref.count(7));
    EXPECT_EQ(start_doc.xref.at(7).offset, 0u);
}

TEST(PdfXref, ManyStreamsWithoutEndstreamAreRefusedQuickly) {
    // 60,000 streams without "endstream": each body runs to the end of the file, so reading them
    // all would copy the file 60,000 times (and keep the copies when they are cached). The file is
    // refused as too large instead, quickly, both while rebuilding and when the objects are read.
    std::string body;
    for (int i = 1; i <= 60000; ++i) body += std::to_string(i) + " 0 obj <</Length 999999>>stream\nxyz\n";
    struct Case {
        const char* name;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"no root: every object read while rebuilding", "%PDF-1.4\n" + body},
        {"pages looked for in every object", "%PDF-1.4\n999999 0 obj <</Type /Catalog>> endobj\n" + body +
                                                 "trailer <</Root 999999 0 R>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        try {
            pdf::pdf_open(c.file, "");
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), pdf::kTooLarge);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kBlowUpLimit);
    }
    // One stream without "endstream" (a file cut short) still reads to the end of the file.
    pdf::Doc cut("%PDF-1.4\n1 0 obj <</Root 1 0 R>> endobj\n2 0 obj <</Length 9>>stream\nabc");
    cut.load_xref();
    ASSERT_TRUE(cut.object(2));
    EXPECT_EQ(cut.object(2)->stream, "abc");
}

TEST(PdfXref, IsEncryptedLooksAtTheTrailerOnly) {
    const std::string plain = pdf_file({{1, "<</Type /Catalog>>"}}, "/Root 1 0 R");
    const std::string locked = pdf_file({{1, "<</Type /Catalog>>"}}, "/Root 1 0 R /Encrypt 9 0 R");
    const std::string null_encrypt = pdf_file({{1, "<</Type /Catalog>>"}}, "/Root 1 0 R /Encrypt null");
    EXPECT_FALSE(pdf::pdf_is_encrypted(plain));
    EXPECT_TRUE(pdf::pdf_is_encrypted(locked)) << "the value is not resolved";
    EXPECT_FALSE(pdf::pdf_is_encrypted(null_encrypt));
    EXPECT_FALSE(pdf::pdf_is_encrypted("garbage"));
}

}  // namespace
