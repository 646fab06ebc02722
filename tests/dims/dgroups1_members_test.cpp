// Business group membership read from the companies of a data folder: group
// names trimmed and compared in ASCII lower case, the open company first, an
// unreadable company in no group, and the groups of a folder in byte order.
#include <gtest/gtest.h>

#include "books/books.h"
#include "books/company_create.h"
#include "dims/bgroup_members.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Gives the names in list order, with a star on the open company, so one comparison checks order,
// names and the self mark together.
std::vector<std::string> dg1_member_names(const std::vector<bgroup::Member>& list) {
    std::vector<std::string> out;
    for (const bgroup::Member& m : list) out.push_back(m.name + (m.self ? "*" : ""));
    return out;
}

// One folder is built for the suite and each test works on its own copy, as the tests rename
// groups and add companies. dir is declared before g because the copy is made inside it.
class Dgroups1Members : public ::testing::Test {
protected:
    static void SetUpTestSuite() { made_ = new dgfix::MadeOnce(); }
    static void TearDownTestSuite() { delete made_; }
    static inline dgfix::MadeOnce* made_ = nullptr;
    testsupport::TempDir dir;
    dgfix::GroupFolder g = made_->copy_to(dir.str("data"));
};

// The open company leads its own list and the others keep the order of the company list: from
// Bharat it reads Bharat, Asha, Chetan.
TEST_F(Dgroups1Members, EachBusinessSeesItsGroupFirstAndTheSpoiltFileNowhere) {
    struct Case {
        const char* name;
        std::string open;
        std::vector<std::string> expected;
    } cases[] = {
        {"asha", g.asha, {"Asha Traders*", "Bharat Stores", "Chetan Agencies"}},
        {"bharat", g.bharat, {"Bharat Stores*", "Asha Traders", "Chetan Agencies"}},
        {"chetan", g.chetan, {"Chetan Agencies*", "Asha Traders", "Bharat Stores"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Books b;
        b.open_company(c.open);
        const auto list = bgroup::members(g.folder, b);
        EXPECT_EQ(dg1_member_names(list), c.expected);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0].path, c.open);
    }
    Books a;
    a.open_company(g.asha);
    const auto list = bgroup::members(g.folder, a);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].gstin, "08AABCM1234A1Z7");
    // A business without a GSTIN is still listed, with an empty string in its place.
    EXPECT_EQ(list[1].gstin, "");
    EXPECT_EQ(list[2].path, g.chetan);
}

TEST_F(Dgroups1Members, GroupNameIsTrimmedAndBlanksLeaveTheGroup) {
    Books b;
    b.open_company(g.bharat);
    bgroup::set_group_name(b, "  Mehta group\r\n");
    // Trimming takes off blanks and line ends but keeps the letters as typed; the small g still
    // matches the other two businesses, since case counts only in what is stored.
    EXPECT_EQ(b.get_meta("mb_group"), "Mehta group");
    EXPECT_EQ(bgroup::members(g.folder, b).size(), 3u);
    b.set_meta("mb_group", "\tMEHTA GROUP ");  // written by an older program, untrimmed
    // set_meta bypasses the trimming in set_group_name, so the name has to be trimmed on reading
    // as well, or this company would drop out of its group.
    EXPECT_EQ(bgroup::group_name(b), "MEHTA GROUP");
    EXPECT_EQ(bgroup::members(g.folder, b).size(), 3u);
    bgroup::set_group_name(b, " \t\r\n ");
    EXPECT_EQ(b.get_meta("mb_group", "absent"), "");
    // Without a group the list is empty and does not even hold the open company. Asha and Chetan
    // remain as the group of two checked below.
    EXPECT_TRUE(bgroup::members(g.folder, b).empty());
    const auto groups = bgroup::list_groups(g.folder);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->second.size(), 2u);
}

// An absent entry counts as on, so a company that never stored the switches shares its masters. A
// stored value must be exactly "1": neither " 1" nor "Yes" is trimmed or interpreted.
TEST_F(Dgroups1Members, SwitchesAreOnOnlyWhenAbsentOrExactlyOne) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: absent
        bool on;
    } cases[] = {{"absent", nullptr, true}, {"one", "1", true},         {"zero", "0", false},
                 {"empty", "", false},      {"blank one", " 1", false}, {"yes", "Yes", false}};
    Books b;
    b.open_company(g.asha);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            b.set_meta("mb_common_parties", c.stored);
            b.set_meta("mb_common_items", c.stored);
        } else {
            // Deletes the rows themselves, because an empty value is a case of its own and means
            // off.
            db::Statement(b.db, "DELETE FROM meta WHERE k IN ('mb_common_parties','mb_common_items')").run();
        }
        EXPECT_EQ(bgroup::common_parties_on(b), c.on);
        EXPECT_EQ(bgroup::common_items_on(b), c.on);
    }
}

TEST_F(Dgroups1Members, GroupsKeyedByFirstWritingInByteOrder) {
    // A fifth company: its group's name begins with a capital Z, which sorts
    // before every small letter; an Ä in another case is another group.
    for (const auto& [name, group] :
         {std::pair{"Zeta Works", "Zed"}, std::pair{"Zorba", "äpfel"}, std::pair{"Zulu", "Äpfel"}}) {
        CompanyInfo info;
        info.name = name;
        Books z;
        z.open_company(new_company(g.folder, info, 0));
        bgroup::set_group_name(z, group);
    }
    const auto groups = bgroup::list_groups(g.folder);
    std::vector<std::string> keys;
    // In UTF-8 the first bytes are 4D for M, 5A for Z and C3 for both umlauts, whose second bytes
    // are 84 for Ä and A4 for ä. That gives the order expected below, and as only ASCII letters
    // are lowered, the last two stay separate groups.
    for (const auto& [k, v] : groups) keys.push_back(k + ":" + std::to_string(v.size()));
    // "Mehta Group" is Asha's writing: Asha comes first in the company list.
    EXPECT_EQ(keys, (std::vector<std::string>{"Mehta Group:3", "Zed:1", "Äpfel:1", "äpfel:1"}));
    const auto& mehta = groups.at("Mehta Group");
    EXPECT_EQ(mehta[0].name, "Asha Traders");
    EXPECT_EQ(mehta[2].name, "Chetan Agencies");
}

// Tells two cases apart: a company with no group gets an empty list, while one alone in its group
// gets a list of just itself.
TEST_F(Dgroups1Members, LoneMemberAndNoGroup) {
    CompanyInfo info;
    info.name = "Solo Works";
    Books s;
    s.open_company(new_company(g.folder, info, 0));
    EXPECT_TRUE(bgroup::members(g.folder, s).empty());
    bgroup::set_group_name(s, "Solo");
    EXPECT_EQ(dg1_member_names(bgroup::members(g.folder, s)), std::vector<std::string>{"Solo Works*"});
}

TEST(Dgroups1DataPath, KeptUntilReplaced) {
    // The path outlives the test, so the earlier value is kept and put back for the tests that run
    // after it.
    const std::string before = bgroup::data_path();
    bgroup::set_data_path("/srv/books one");
    EXPECT_EQ(bgroup::data_path(), "/srv/books one");
    bgroup::set_data_path(before);
}

}  // namespace
