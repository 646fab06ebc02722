// Ordering of pick-list entries by what the user typed.
#include "ui/classic/opt.h"

#include <gtest/gtest.h>

namespace {

// Reduces a list to its visible names, so a whole ordering can be compared in one EXPECT_EQ and a
// failure prints the names.
std::vector<std::string> texts(const std::vector<Opt>& v) {
    std::vector<std::string> out;
    for (const Opt& o : v) out.push_back(o.text);
    return out;
}

using Texts = std::vector<std::string>;

Opt entry(const char* text, const char* alias = "", const char* search = "") {
    Opt o;
    o.text = text;
    o.alias = alias;
    o.search = search;
    return o;
}

// Headings differ from entries only by the flag: the text is still there to match a filter, so
// hiding them has to come from the flag and not from missing text.
Opt heading(const char* text) {
    Opt o;
    o.text = text;
    o.heading = true;
    return o;
}

struct OrderCase {
    const char* name;
    std::vector<Opt> source;
    const char* filter;
    bool create;
    bool end_list;
    Texts expected;
};

TEST(PickList, OrderByTypedText) {
    const std::vector<Opt> fruit = {entry("Apple"), entry("Pineapple"), entry("Apricot")};
    const std::vector<Opt> grouped = {heading("Assets"), entry("Cash"), heading("Income"),
                                      entry("Sales")};
    // The sixth case fixes that the search text ranks below a prefix: "08 Road" comes second in
    // the source but is listed first, as "Om Traders" has 08 only in its search text. In the last
    // case "s" starts Sales and is merely inside Cash, which gives Sales, Cash; the heading Assets
    // contains an s too and still stays out.
    const OrderCase cases[] = {
        {"prefix then contains", fruit, "ap", false, false, {"Apple", "Apricot", "Pineapple"}},
        {"case does not matter", fruit, "AP", false, false, {"Apple", "Apricot", "Pineapple"}},
        {"exact first", {entry("Cash Sales"), entry("Cash")}, "cash", false, false,
         {"Cash", "Cash Sales"}},
        {"later exact before earlier", {entry("A", "x"), entry("B", "x")}, "x", false, false,
         {"B", "A"}},
        {"alias prefix", {entry("Zeta", "abc"), entry("Alpha")}, "ab", false, false, {"Zeta"}},
        {"search is contains only",
         {entry("Om Traders", "", "08AAACO1234F1Z5"), entry("08 Road")}, "08", false, false,
         {"08 Road", "Om Traders"}},
        {"create first", fruit, "zz", true, false, {"Create"}},
        {"create before matches", fruit, "pine", true, true, {"Create", "Pineapple"}},
        {"no filter keeps order and headings", grouped, "", false, false,
         {"Assets", "Cash", "Income", "Sales"}},
        {"no filter: create, end of list, all", grouped, "", true, true,
         {"Create", "End of List", "Assets", "Cash", "Income", "Sales"}},
        {"filter hides headings and end of list", grouped, "s", false, true, {"Sales", "Cash"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, because order_entries also writes the column heads and widths
        // through these two arguments.
        std::vector<std::string> heads;
        std::vector<int> widths;
        EXPECT_EQ(texts(classic::order_entries(c.source, c.filter, c.create, c.end_list, heads,
                                               widths)),
                  c.expected);
    }
}

TEST(PickList, ColumnHeadsEntryGivesHeadsAndIsNotShown) {
    std::vector<Opt> src = {heads_entry({"GSTIN|150", "Closing Balance|125", "Note"}),
                            entry("Cash")};
    // Start with leftovers on purpose: the call must replace what the previous list left here, not
    // append to it.
    std::vector<std::string> heads = {"old"};
    std::vector<int> widths = {1};
    auto shown = classic::order_entries(src, "", false, false, heads, widths);
    EXPECT_EQ(texts(shown), Texts{"Cash"});
    EXPECT_EQ(heads, (Texts{"GSTIN", "Closing Balance", "Note"}));
    // The number after the bar is the width; "Note" has none and gets 80.
    EXPECT_EQ(widths, (std::vector<int>{150, 125, 80}));

    // Only the heads entry: an empty list that still has its heads.
    shown = classic::order_entries({src[0]}, "", false, false, heads, widths);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(heads.size(), 3u);
}

TEST(PickList, SpecialMarkersAreExactBytes) {
    EXPECT_EQ(kCreateMarker, std::string("\x1C" "reate"));
    EXPECT_EQ(kEndListMarker, std::string("\x1E" "nd"));
    EXPECT_EQ(kHeadsMarker, std::string("\x01" "heads"));
    EXPECT_TRUE(is_create_entry(create_entry()));
    EXPECT_TRUE(is_end_list_entry(end_list_entry()));
    // Shows Create and even carries the marker's letters in its detail, but without the leading
    // 0x1C byte it must count as an ordinary entry. A user's own entry of that name therefore
    // cannot trigger the create action.
    Opt fake = entry("Create");
    fake.detail = "reate";
    EXPECT_FALSE(is_create_entry(fake));
    EXPECT_EQ(create_entry().text, "Create");
    EXPECT_EQ(end_list_entry().text, "End of List");
}

TEST(PickList, FirstPlainEntrySkipsHeadingsAndCreate) {
    // The result is an index into the list passed in: Create is 0 and the heading 1, so the first
    // plain entry is 2. End of List counts as plain, and 0 is also the answer when nothing
    // qualifies or the list is empty, so a caller must check the size before using it.
    EXPECT_EQ(classic::first_plain_entry({create_entry(), heading("H"), entry("x")}), 2);
    EXPECT_EQ(classic::first_plain_entry({end_list_entry(), entry("x")}), 0);
    EXPECT_EQ(classic::first_plain_entry({create_entry()}), 0);
    EXPECT_EQ(classic::first_plain_entry({}), 0);
}

TEST(PickList, MakeOptsKeepsOrder) {
    auto v = make_opts({"Rajasthan", "Gujarat"});
    // Must stop the test on failure, since the lines below index both elements.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].text, "Rajasthan");
    EXPECT_TRUE(v[1].value.empty());
    EXPECT_FALSE(v[1].heading);
}

}  // namespace
