// The HSN/SAC code list (loading, look-up, checks, search, usual rates, the
// shipped list) and the stock item form's HSN reaction and rate hints.
#include "tests/ui/classic/masters2/masters2_fixture.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "foundation/inflate.h"
#include "platform/resources.h"

namespace masters2_test {
namespace {

// Tests the HSN/SAC code list, which is state shared by the whole process, and the item form that
// reads it. The list is either loaded from text at once or supplied by a reader that runs on first
// use; look-up, search, description and check then work from it. Since a loaded list outlives its
// test, the tests of the list end by loading empty text. The last two tests use the list and the
// items already in the books to fill in the form and to rank rate hints.
const char* const kSmallList =
    "H\t01\tLIVE ANIMALS\n"
    "H\t0101\tLIVE HORSES, ASSES, MULES AND HINNIES\n"
    "H\t01011010\tLive horses pure-bred\n"
    "H\t01011020\tLIVE ASSES\r\n"
    "s\t3208\tPAINTS AND VARNISHES\n"
    "H\t320810\tPAINTS BASED ON POLYESTERS\n"
    "H\t01011010\tA later duplicate\n"
    "H\tno second tab\n"
    "H\t\tempty code\n"
    "S\t9954\tConstruction services\n"
    "S\t995411\tConstruction of dwellings";

TEST(HsnList, LoadsLooksUpAndSearches) {
    // Each line is kind, code and description split by tabs. The last line has no newline and must
    // still be loaded.
    hsn::load_hsn_list(kSmallList);
    ASSERT_TRUE(hsn::hsn_list_loaded());
    const hsn::HsnEntry* e = hsn::find_hsn("01011010");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->description, "Live horses pure-bred");  // the first of a duplicate
    EXPECT_EQ(hsn::find_hsn("01011020")->description, "LIVE ASSES");  // CR dropped
    EXPECT_EQ(hsn::find_hsn("3208")->kind, 'H');  // lower-case s is goods
    EXPECT_EQ(hsn::find_hsn("9954")->kind, 'S');
    EXPECT_TRUE(hsn::find_hsn("01"));
    // find_hsn wants the exact code and trims nothing, unlike hsn_description below, which accepts
    // " 320810 ".
    EXPECT_FALSE(hsn::find_hsn(" 01"));
    // Four hits for 0101: the heading, 01011010 twice and 01011020. The duplicate that find_hsn
    // passes over still appears in a search.
    EXPECT_EQ(hsn::search_hsn("0101", 5).size(), 4u);
    EXPECT_EQ(hsn::search_hsn("0101", 2).size(), 2u);
    // Search also looks in descriptions and ignores case: "LIVE HORSES..." at 0101 and "Live
    // horses pure-bred" at 01011010.
    const auto horses = hsn::search_hsn("horses", 10);
    ASSERT_EQ(horses.size(), 2u);
    EXPECT_EQ(horses[1]->code, "01011010");
    // An empty query matches everything up to the limit, and a limit of 0 gives nothing.
    EXPECT_EQ(hsn::search_hsn("", 3).size(), 3u);
    EXPECT_TRUE(hsn::search_hsn("", 0).empty());

    struct Case {
        const char* code;
        bool service;
        const char* result;
    };
    // The form of the code is judged before the list is consulted, so "12345" is refused for its
    // length and not for being unlisted. A code that is only the beginning of a listed one passes:
    // 010110 is accepted because of 01011010, while nothing starts with 0102.
    const Case checks[] = {
        {"", false, "HSN/SAC not given"},
        {"12 34", false, "HSN/SAC has letters or spaces (12 34)"},
        {"123", false, "HSN/SAC needs at least 4 digits (123)"},
        {"12345", false, "HSN/SAC has 4, 6 or 8 digits (12345)"},
        {"9954", false, "Goods need an HSN code, not SAC 9954"},
        {"1006", true, "A service needs a SAC code (starting 99), not HSN 1006"},
        {"9954", true, ""},
        {"320820", false, "320820 is not in the GST portal's HSN/SAC list"},
        {"320810", false, ""},
        {"010110", false, ""},  // the heading of a listed 8-digit code
        {"0102", false, "0102 is not in the GST portal's HSN/SAC list"},
    };
    for (const Case& c : checks) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(hsn::check_hsn(c.code, c.service), c.result);
    }
    struct Desc {
        const char* code;
        const char* text;
    };
    // An unlisted code is shortened two digits at a time until a listed one is found, and that
    // code is shown in brackets. 32089090 tries 320890 and then 3208; 32081090 stops at 320810.
    const Desc descs[] = {
        {"01011010", "Live horses pure-bred"},
        {" 320810 ", "PAINTS BASED ON POLYESTERS"},
        {"32081090", "PAINTS BASED ON POLYESTERS  (320810)"},
        {"32089090", "PAINTS AND VARNISHES  (3208)"},
        {"3208109", "Not in the GST HSN/SAC list"},  // seven characters: 7, then 5 only
        {"4011", "Not in the GST HSN/SAC list"},
        {"40", "Not in the GST HSN/SAC list"},
        {"", ""},
    };
    for (const Desc& d : descs) {
        SCOPED_TRACE(d.code);
        EXPECT_EQ(hsn::hsn_description(d.code), d.text);
    }
    // With no list the membership test is skipped: 320820, refused above, now passes, and a
    // description is empty instead of saying the code is not listed.
    hsn::load_hsn_list("");
    EXPECT_FALSE(hsn::hsn_list_loaded());
    EXPECT_EQ(hsn::hsn_description("01011010"), "");
    EXPECT_EQ(hsn::check_hsn("320820", false), "");
}

TEST(HsnList, UsualRatesByChapter) {
    // The first two digits choose the chapter, so a single digit or a letter gives no rates.
    EXPECT_TRUE(hsn::hsn_usual_rates("9").empty());
    EXPECT_TRUE(hsn::hsn_usual_rates("A123").empty());
    // The order is part of the result and is not numeric: chapter 71 puts 3 ahead of 0.25.
    EXPECT_EQ(hsn::hsn_usual_rates("7113"), (std::vector<double>{3, 0.25, 5, 18}));
    EXPECT_EQ(hsn::hsn_usual_rates("1301"), (std::vector<double>{18, 5}));
    EXPECT_EQ(hsn::hsn_usual_rates("0401"), (std::vector<double>{5, 0}));
    EXPECT_EQ(hsn::hsn_usual_rates("2402"), (std::vector<double>{40, 18, 5}));
    EXPECT_EQ(hsn::hsn_usual_rates("9983"), (std::vector<double>{18, 5, 0, 40}));
}

// The built-in resource expands to the committed text, which loads with its
// goods and services lines apart and the leading zeros of chapters 01-09.
TEST_F(Masters2Test, ShippedListIsBuiltIn) {
    auto res = plat::find_resource("HSNSAC");
    // The four length bytes are read next, so a shorter resource must stop the test here.
    ASSERT_GT(res.size(), 4u);
    // The resource starts with the expanded length, lowest byte first: bytes 0, 1, 0, 0 would mean
    // 256. The top byte is widened to unsigned before the shift because 24 places could reach the
    // sign bit of an int.
    const std::uint32_t len = res[0] | (res[1] << 8) | (res[2] << 16) | (std::uint32_t(res[3]) << 24);
    const std::string text = flate::inflate_raw(
        std::string_view(reinterpret_cast<const char*>(res.data()) + 4, res.size() - 4), len, false, len);
    // Opened as binary so that line endings are compared byte for byte; the resource has to be
    // rebuilt whenever the text changes.
    std::ifstream in(std::string(KP_SOURCE_DIR) + "/resources/tools/hsnsac.txt", std::ios::binary);
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(text, committed.str());
    int reads = 0;
    use_hsn_list([&] {  // through the shell's join, as start-up does
        ++reads;
        return text;
    });
    EXPECT_EQ(reads, 0);  // not before the list is used
    ASSERT_TRUE(hsn::hsn_list_loaded());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(hsn::find_hsn("01011010")->kind, 'H');
    EXPECT_EQ(hsn::find_hsn("995411")->kind, 'S');
    // The limit is far above the number of matches, so the count is not cut off. It is tied to the
    // shipped list and changes with it.
    EXPECT_EQ(hsn::search_hsn("99", 100000).size(), 568u);
    EXPECT_EQ(hsn::check_hsn("995411", true), "");
    EXPECT_EQ(reads, 1);  // read once only
    hsn::load_hsn_list("");
}

// The list given by a reader is read by whichever use comes first, once; a
// list loaded later replaces it unread; a reader that fails leaves the list
// empty.
TEST(HsnList, ReaderRunsOnFirstUse) {
    struct Use {
        const char* name;
        std::function<void()> use;
    };
    const std::vector<Use> uses = {
        {"loaded", [] { EXPECT_TRUE(hsn::hsn_list_loaded()); }},
        {"find", [] { EXPECT_EQ(hsn::find_hsn("9954")->kind, 'S'); }},
        {"check", [] { EXPECT_EQ(hsn::check_hsn("320810", false), ""); }},
        {"search", [] { EXPECT_EQ(hsn::search_hsn("horses", 10).size(), 2u); }},
        {"describe", [] { EXPECT_EQ(hsn::hsn_description("0101"), "LIVE HORSES, ASSES, MULES AND HINNIES"); }},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        int reads = 0;
        // Setting a reader discards the list loaded in the previous pass; otherwise reads would
        // stay 0 from the second use onwards. The lambda refers to this pass's counter, so it must
        // run before the pass ends.
        hsn::set_hsn_list_reader([&] {
            ++reads;
            return std::string(kSmallList);
        });
        EXPECT_EQ(reads, 0);
        u.use();
        // The second call is what shows that the text is kept and not read again.
        u.use();
        EXPECT_EQ(reads, 1);
    }
    int reads = 0;
    hsn::set_hsn_list_reader([&] {
        ++reads;
        return std::string(kSmallList);
    });
    // The one-line list lacks 0101, so a miss with reads still 0 proves the pending reader was
    // dropped and not merely delayed.
    hsn::load_hsn_list("S\t9954\tConstruction services\n");
    EXPECT_FALSE(hsn::find_hsn("0101"));
    EXPECT_EQ(reads, 0);
    hsn::set_hsn_list_reader([]() -> std::string { throw std::runtime_error("no list"); });
    // The reader's exception does not reach the caller; the query just reports no list, and the
    // check below then judges only the form of the code.
    EXPECT_FALSE(hsn::hsn_list_loaded());
    EXPECT_EQ(hsn::check_hsn("12345678", false), "");
    hsn::load_hsn_list("");
}

TEST_F(Masters2Test, HsnReactionCleansDescribesAndProposes) {
    hsn::load_hsn_list(kSmallList);
    add_item("Enamel A", "32081090", 5);
    add_item("Enamel B", "32081090", 5);
    FormEditor* f = open("item", 0, {}, "Enamel C");
    // The reaction strips blanks and dots, giving 32081090, and writes the result back to the
    // field.
    f->values["hsn"] = "3208 10.90";
    f->on_change(*f, "hsn");
    EXPECT_EQ(f->values["hsn"], "32081090");
    EXPECT_EQ(f->values["hsndesc"], "PAINTS BASED ON POLYESTERS  (320810)");
    EXPECT_TRUE(shown(f, "hsndesc"));
    // Both enamels carry 5, so the rate used under this code is unambiguous and is proposed.
    EXPECT_EQ(f->values["gst"], "5");
    EXPECT_EQ(f->values["kind"], "Goods");
    // Two rates under the code: none proposed.
    add_item("Enamel D", "32081090", 12);
    // Cleared first, or the 5 proposed earlier would still be there and hide whether a new
    // proposal was made.
    f->values["gst"] = "";
    f->on_change(*f, "hsn");
    EXPECT_EQ(f->values["gst"], "");
    // A "99" code is a service; "9" is not.
    f->values["hsn"] = "9";
    f->on_change(*f, "hsn");
    EXPECT_EQ(f->values["kind"], "Goods");
    f->values["hsn"] = "995411";
    f->on_change(*f, "hsn");
    EXPECT_EQ(f->values["kind"], "Services");
    EXPECT_EQ(f->values["hsndesc"], "Construction of dwellings");
}

TEST_F(Masters2Test, RateHintsOrder) {
    for (const char* n : {"Ring A", "Ring B", "Ring C"}) add_item(n, "71131910", 12);
    add_item("Chain", "71139900", 3);  // same heading; an item's rate is in use
    add_item("Bangle", "71131100", 18);
    // Ring D is the item being altered, and its id is passed on so that it does not count as
    // evidence for itself. Its 28 therefore shows only as "in use", not as an item with the same
    // HSN.
    const std::int64_t own = add_item("Ring D", "71131910", 28);
    FormEditor* f = open("item", own);
    const auto list = classic::masters::gst_rate_hints(h.app(), *f, own);
    std::vector<std::pair<std::string, std::string>> got;
    for (const Opt& o : list) got.emplace_back(o.text, o.detail);
    // Hints run from the closest evidence to the loosest: same code, same four-digit heading,
    // usual rates of the chapter, then the remaining rates in use, each rate once. Chapter 71
    // usually has 3, 0.25, 5 and 18; 3 and 18 are already listed and 0.25 is not in use, which
    // leaves 5.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"12", "on 3 item(s) with HSN 71131910"}, {"3", "on 1 item(s) under 7113"},
        {"18", "on 1 item(s) under 7113"},         {"5", "also in chapter 71"},
        {"0", "in use"},                           {"28", "in use"},
        {"40", "in use"},
    };
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace masters2_test
