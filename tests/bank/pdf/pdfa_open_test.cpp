// Opening a PDF document: the marker check, the failures, the page walk with inherited values and
// its bounds, the page size, the contents of a page, and pages found by scanning.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bank/pdf/open.h"
#include "tests/bank/pdf/pdfa_fixture.h"
#include "tests/support/test_support.h"

namespace {

using pdfa_fixture::pdf_file;
using pdfa_fixture::pages_file;

// The message pdf_open fails with, or "" when it opens.
std::string pdfa_open_error(const std::string& file, const std::string& password = "") {
    // The pages are dropped, since only the outcome counts here. An exception with an empty
    // message would look the same as success.
    try {
        pdf::pdf_open(file, password);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(PdfOpen, RefusesWhatIsNotAReadablePdf) {
    // The marker stands at offset 0, so n bytes put in front move it to exactly offset n. The
    // table's offsets and startxref don't count that prefix, so the prefixed cases that must open
    // also need the reader to cope with offsets n bytes too small.
    const std::string good = pages_file({"[0 0 612 792]"});
    struct Case {
        const char* name;
        std::string file;
        const char* expected;
    };
    // Offset 1024 is the last place where the marker is accepted; 1025 is refused. A file that has
    // the marker but gives no root fails as damaged instead. The certificate case has a proper
    // catalog and page tree, so its failure comes from the encryption dictionary.
    const std::vector<Case> cases = {
        {"empty", "", pdf::kNotPdf},
        {"seven bytes", "%PDF-1.", pdf::kNotPdf},
        {"no marker", "hello, this is a letter and not a PDF at all", pdf::kNotPdf},
        {"marker after 2000 bytes", std::string(2000, ' ') + good, pdf::kNotPdf},
        {"marker at offset 1024", std::string(1024, 'x') + good, ""},
        {"marker after 1000 bytes of junk", std::string(1000, 'j') + good, ""},
        {"marker at offset 1025", std::string(1025, 'x') + good, pdf::kNotPdf},
        {"marker but nothing else", "%PDF-1.4\n%%EOF\n", pdf::kDamaged},
        {"objects without any root", "%PDF-1.4\n1 0 obj\n<</A 1>>\nendobj\ntrailer\n<</Size 2>>\n", pdf::kDamaged},
        {"a certificate", pdf_file({{1, "<</Type /Catalog /Pages 2 0 R>>"},
                                    {2, "<</Type /Pages /Kids [] /Count 0>>"},
                                    {3, "<</Filter /Adobe.PubSec /V 4 /R 4>>"}},
                                   "/Root 1 0 R /Encrypt 3 0 R /ID [<00><00>]"),
         pdf::kCertificate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdfa_open_error(c.file), c.expected);
    }
}

TEST(PdfOpen, RefusesAFileBeyondTheSizeBound) {
    std::string big = pages_file({"[0 0 612 792]"});
    // The padding follows the %%EOF of a readable file and makes it one byte longer than the
    // bound, so only the size can cause the refusal.
    big.resize(pdf::kMaxFileBytes + 1, ' ');
    EXPECT_EQ(pdfa_open_error(big), pdf::kTooLarge);
}

TEST(PdfOpen, PageSizesComeFromTheMediaBox) {
    struct Case {
        const char* name;
        const char* box;
        double width, height;
    };
    // Width is the third element minus the first, height the fourth minus the second: [10 20 610
    // 812] gives 610 - 10 = 600 and 812 - 20 = 792. A short box or a non-array falls back to 612
    // by 792. In [(a) 0 true 100] the string and the boolean count as 0, and the resulting width
    // of 0 is raised to 1.
    const std::vector<Case> cases = {
        {"A4", "[0 0 595 842]", 595, 842},
        {"shifted origin", "[10 20 610 812]", 600, 792},
        {"too short", "[0 0 595]", 612, 792},
        {"not an array", "/Letter", 612, 792},
        {"odd elements count as 0", "[(a) 0 true 100]", 1, 100},
        {"elements through references", "[0 0 9 0 R 300]", 200, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 9 is written for every case, though only the last box refers to it; numbers 4 to
        // 8 become free entries.
        const std::string file = pdf_file({{1, "<</Type /Catalog /Pages 2 0 R>>"},
                                           {2, "<</Type /Pages /Kids [3 0 R]>>"},
                                           {3, std::string("<</Type /Page /MediaBox ") + c.box + ">>"},
                                           {9, "200"}},
                                          "/Root 1 0 R");
        const std::vector<pdf::PageText> pages = pdf::pdf_open(file, "");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width, c.width);
        EXPECT_EQ(pages[0].height, c.height);
        EXPECT_TRUE(pages[0].items.empty());
    }
}

TEST(PdfOpen, PagesInheritResourcesAndMediaBoxFromTheirParents) {
    const std::string file = pdf_file(
        {{1, "<</Type /Catalog /Pages 2 0 R>>"},
         {2, "<</Type /Pages /Kids [3 0 R 4 0 R] /MediaBox [0 0 400 500] /Count 3>>"},
         {3, "<</Type /Page /Parent 2 0 R>>"},
         {4, "<</Type /Pages /Kids [5 0 R 6 0 R] /MediaBox [0 0 300 200]>>"},
         {5, "<</Type /Page>>"},
         {6, "<</MediaBox [0 0 100 100]>>"}},
        "/Root 1 0 R");
    // Object 3 takes 400 by 500 from the root node, object 5 takes 300 by 200 from its nearer
    // parent 4, and object 6 keeps its own box.
    const std::vector<pdf::PageText> pages = pdf::pdf_open(file, "");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].width, 400);
    EXPECT_EQ(pages[1].height, 200);
    EXPECT_EQ(pages[2].width, 100) << "a leaf without /Type is still a page";
}

// A chain of page-tree nodes `levels` deep above one page.
std::string pdfa_deep_tree(int levels) {
    std::vector<std::pair<int, std::string>> objs;
    objs.emplace_back(1, "<</Type /Catalog /Pages 2 0 R>>");
    // Node 2 + i points to object 3 + i. For 40 levels the nodes are 2 to 41 and the page is 42,
    // which lies 40 steps below the root node.
    for (int i = 0; i < levels; ++i)
        objs.emplace_back(2 + i, "<</Type /Pages /Kids [" + std::to_string(3 + i) + " 0 R]>>");
    objs.emplace_back(2 + levels, "<</Type /Page /MediaBox [0 0 100 100]>>");
    return pdf_file(objs, "/Root 1 0 R");
}

TEST(PdfOpen, PageTreeBounds) {
    // The page 40 levels below the root is read; at 41 it is lost (the scan finds it instead only
    // when the walk found no page at all, which is the case here).
    EXPECT_EQ(pdf::pdf_open(pdfa_deep_tree(40), "").size(), 1u);

    // A tree whose nodes repeat in Kids, refer to their ancestors and share children: each node
    // is entered once, so the two pages come out once each and quickly.
    std::vector<std::pair<int, std::string>> objs;
    objs.emplace_back(1, "<</Type /Catalog /Pages 2 0 R>>");
    // Both nodes of step i list the two nodes of the next step, the first of them again, and the
    // root. Without the rule of entering a node once, three ways down over 40 steps would make
    // 3^40 paths, besides the endless loop through object 2. The last step, i = 39, points to 82
    // and 83, the pages, which are just within the depth bound.
    for (int i = 0; i < 40; ++i) {
        const std::string a = std::to_string(2 + 2 * (i + 1)), b = std::to_string(3 + 2 * (i + 1));
        const std::string kids = a + " 0 R " + b + " 0 R " + a + " 0 R 2 0 R";
        objs.emplace_back(2 + 2 * i, "<</Type /Pages /Kids [" + kids + "]>>");
        objs.emplace_back(3 + 2 * i, "<</Type /Pages /Kids [" + kids + "]>>");
    }
    objs.emplace_back(82, "<</Type /Page /MediaBox [0 0 10 10]>>");
    objs.emplace_back(83, "<</Type /Page /MediaBox [0 0 20 20]>>");
    // The measured time includes building the file, because pdf_file runs inside the timed
    // statement.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<pdf::PageText> pages = pdf::pdf_open(pdf_file(objs, "/Root 1 0 R"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kBlowUpLimit);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].width, 10);
    EXPECT_EQ(pages[1].width, 20);
}

TEST(PdfOpen, TooDeepTreeLosesItsDeepPagesButTheScanStillFindsPagesOfTypePage) {
    // Too deep: the walk finds nothing, so the pages are found by scanning for /Type /Page.
    const std::vector<pdf::PageText> deep = pdf::pdf_open(pdfa_deep_tree(41), "");
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(deep[0].width, 100);

    // A deep tree beside a shallow page: only the shallow one is read.
    std::vector<std::pair<int, std::string>> objs;
    objs.emplace_back(1, "<</Type /Catalog /Pages 100 0 R>>");
    objs.emplace_back(100, "<</Type /Pages /Kids [101 0 R 2 0 R]>>");
    objs.emplace_back(101, "<</Type /Page /MediaBox [0 0 50 50]>>");
    // The chain starts one level below root node 100, so nodes 2 to 42 lie at depths 1 to 41 and
    // page 43 at depth 42, too deep for the walk. As the walk does find page 101, no scan follows
    // and page 43 stays lost.
    for (int i = 0; i < 41; ++i) objs.emplace_back(2 + i, "<</Type /Pages /Kids [" + std::to_string(3 + i) + " 0 R]>>");
    objs.emplace_back(43, "<</Type /Page /MediaBox [0 0 100 100]>>");
    const std::vector<pdf::PageText> mixed = pdf::pdf_open(pdf_file(objs, "/Root 1 0 R"), "");
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].width, 50);
}

TEST(PdfOpen, PagesFoundByScanningWhenThePageTreeIsMissing) {
    const std::string file = pdf_file({{1, "<</Type /Catalog>>"},
                                       {2, "<</Type /Page /MediaBox [0 0 200 200]>>"},
                                       {3, "<</Type /Pages /Kids []>>"},
                                       {4, "<</Type /Page /MediaBox [0 0 300 300]>>"},
                                       {5, "<</Type /Pagex>>"}},
                                      "/Root 1 0 R");
    const std::vector<pdf::PageText> pages = pdf::pdf_open(file, "");
    // The scan wants /Type to be exactly /Page, so the /Pages object 3 and the /Pagex object 5 are
    // passed over.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].width, 200);
    EXPECT_EQ(pages[1].width, 300);

    // Neither the tree nor the scan finds a page: an empty list, no error.
    EXPECT_TRUE(pdf::pdf_open(pdf_file({{1, "<</Type /Catalog>>"}}, "/Root 1 0 R"), "").empty());
}

TEST(PdfOpen, ContentsArrayIsJoinedWithLineFeeds) {
    using pdfa_fixture::stream_body;
    // Object 9 does not exist and object 4 is a string; both drop out of the array without an
    // error or a line feed of their own.
    const std::string file = pdf_file({{1, "<</Contents [2 0 R 9 0 R 3 0 R 4 0 R]>>"},
                                       {2, stream_body("", "BT (a) T")},
                                       {3, stream_body("", "j ET")},
                                       {4, "(not a stream)"},
                                       {5, "<</Contents 2 0 R>>"},
                                       {6, "<</Contents (text)>>"}},
                                      "/Root 1 0 R");
    pdf::Doc doc(file);
    doc.load_xref();
    // A line feed follows each stream of the array, the last one included, so the T and j of two
    // streams are not merged into one operator.
    EXPECT_EQ(pdf::page_contents(doc, doc.object(1).get()), "BT (a) T\nj ET\n");
    // A single stream comes back without an added line feed.
    EXPECT_EQ(pdf::page_contents(doc, doc.object(5).get()), "BT (a) T");
    EXPECT_EQ(pdf::page_contents(doc, doc.object(6).get()), "");
    // Object 4 is not even a dictionary, and still gives empty contents instead of an error.
    EXPECT_EQ(pdf::page_contents(doc, doc.object(4).get()), "");
}

}  // namespace
