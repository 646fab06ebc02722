// The business-group home, the Business Group form, the company form's copy
// of common masters and the shell's share after a party save, on the whole
// App (headless) over the four-company group folder.
#include <gtest/gtest.h>

#include "app/joins.h"
#include "app/notes.h"
#include "app/popups.h"
#include "app/shell_ops.h"
#include "books/books.h"
#include "books/users.h"
#include "foundation/db.h"
#include "dims/bgroup_members.h"
#include "dims/group_form.h"
#include "dims/group_home.h"
#include "platform/keys.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"
#include "ui/classic/company_form.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/navigation.h"
#include "ui/modern/home.h"
#include "ui/modern/openers.h"

namespace {

// Settings for a harness that starts in the classic screens. The Modern test further down leaves
// out the Mode line and finds classic_mode false, so that line is what picks the screens;
// Groups=Yes stands in both.
testsupport::HarnessOptions dg1_classic() {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\nGroups=Yes\r\n";
    return o;
}

// The group folder is built once for the suite and copied for each test, so a test may rename
// groups, lock files or switch logins off without the next one seeing it. The App starts first, is
// then pointed at the copy by SetUp, and the test body opens a group or a company from it.
class Dgroups1Home : public ::testing::Test {
protected:
    static void SetUpTestSuite() { made_ = new dgfix::MadeOnce(); }
    static void TearDownTestSuite() { delete made_; }
    static inline dgfix::MadeOnce* made_ = nullptr;

    testsupport::AppHarness h{dg1_classic()};
    // Must stay below h: members are initialised in the order they are declared, and the copy goes
    // into the harness's home folder.
    dgfix::GroupFolder g = made_->copy_to((h.home() / "group").string());

    void SetUp() override { use_data_path(h.app(), g.folder, false); }
    // Puts the report hook back. ReportRowsOpenOnTheWorkingPeriod installs a lambda that refers to
    // a vector local to the test body, so the hook must not stay in place once that body has
    // returned.
    void TearDown() override { joins().report_screen = saved_reports_; }
    App& app() { return h.app(); }
    // The ASSERT ends only this helper, not the test that called it. After a failed load the test
    // goes on, so its later failures may merely follow from the first one.
    void enter(const std::string& path) {
        app().load_company(path);
        ASSERT_TRUE(app().company_open) << h.status();
    }
    // Writes through a Books of its own, not the App's, so the party stays in that one company and
    // is not shared at the save. The group form test depends on this: the join must still find one
    // party to copy.
    static void add_party(const std::string& path, const std::string& name) {
        Books b;
        b.open_company(path);
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name("Sundry Debtors");
        b.save_ledger(l);
    }
    // Flattens the menu on top into one string per row, so that a single comparison covers order,
    // hot keys and labels. A heading becomes "#" and its label, a blank heading just "#", and a
    // row its hot key, a space and the label, as in "G Group Balance Sheet". A MenuScreen must be
    // on top, since the pointer is used unchecked.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const MenuItem& m : h.top<MenuScreen>()->items)
            out.push_back(m.heading ? "#" + m.label : std::string(1, m.hotkey) + " " + m.label);
        return out;
    }
    // Read while the fixture is constructed, before a test body can replace the hook; TearDown
    // writes it back.
    std::function<std::unique_ptr<Screen>(App&, const ReportOpen&)> saved_reports_ = joins().report_screen;
};

TEST_F(Dgroups1Home, GroupHomeListsReportsAndBusinessesWithTheirHotKeys) {
    app().open_group("Mehta Group");
    ASSERT_NE(h.top<bgroup::GroupGate>(), nullptr) << h.status() << " / " << h.top_title();
    EXPECT_EQ(h.top_title(), "Group: Mehta Group");
    // The hot keys follow from the order of the rows: a row gets the first letter of its label
    // that no row above has taken, in either case. "Group Profit & Loss" finds G gone and takes r;
    // "Branch-wise" finds B and r gone and takes a; "Close Group" finds C and l gone and takes o.
    // A row added or moved therefore shifts the keys of those below it, and the keys typed in the
    // other tests with them. Bharat has no GSTIN, so its row ends at the name.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "#GROUP REPORTS",
                          "G Group Balance Sheet",
                          "r Group Profit & Loss",
                          "B Business-wise Summary",
                          "a Branch-wise (all businesses)",
                          "T Tender-wise (all businesses)",
                          "P Party in all Businesses",
                          "l All Parties (who owes how much)",
                          "I All Items (stock everywhere)",
                          "W Who Bought What (party / branch / item)",
                          "#BUSINESSES OF THE GROUP (Enter: open it for entries)",
                          "s Asha Traders   08AABCM1234A1Z7",
                          "h Bharat Stores",
                          "C Chetan Agencies   27AABCM9012C1ZV",
                          "#",
                          "u Business Group settings",
                          "o Close Group",
                      }));
    // The cursor starts on index 1, as row 0 is a heading and cannot be opened.
    EXPECT_EQ(h.top<MenuScreen>()->items[h.top<MenuScreen>()->current].label, "Group Balance Sheet");

    // A group name in other letters still finds its businesses.
    app().group_name = "mEHTA gROUP";
    // Built directly from group_name without being shown. The 17 rows are 9 reports, 3 businesses,
    // 2 closing rows and 3 headings, so all three businesses were matched although the letters
    // differ in case.
    auto gate = bgroup::make_group_gate(app());
    EXPECT_EQ(static_cast<MenuScreen*>(gate.get())->items.size(), 17u);
}

TEST_F(Dgroups1Home, ReportRowsOpenOnTheWorkingPeriod) {
    app().open_group("Mehta Group");
    ASSERT_NE(h.top<bgroup::GroupGate>(), nullptr);
    std::vector<ReportOpen> opened;
    // Stands in for the report screens: it notes what was asked for and returns no screen. The
    // group home thus stays on top and takes the key of the next case.
    joins().report_screen = [&opened](App&, const ReportOpen& q) -> std::unique_ptr<Screen> {
        opened.push_back(q);
        return nullptr;
    };
    struct Case {
        const char* name;
        std::string keys;
        const char* key;
        // Needed beside the key because the branch-wise and tender-wise rows both open "grpdim"
        // and differ in this value alone.
        const char* sub;
    } cases[] = {{"profit and loss", "r", "grppl", ""},
                 {"branch-wise", "a", "grpdim", "Branch"},
                 {"tender-wise", "t", "grpdim", "Tender"},
                 {"who bought what", "w", "grpbuy", ""},
                 {"balance sheet by Enter", "\r", "grpbs", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        if (c.keys == "\r") {
            // Enter opens the row under the cursor, so the cursor is set to the first report, just
            // below the heading.
            h.top<MenuScreen>()->current = 1;
            h.press(plat::VK_RETURN);
        } else {
            // The keys are typed in small letters although the menu shows T and W as capitals: a
            // hot key works in either case.
            h.type(c.keys);
        }
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].key, c.key);
        EXPECT_EQ(opened[0].sub, c.sub);
        EXPECT_EQ(opened[0].from, app().period_from);
        EXPECT_EQ(opened[0].to, app().period_to);
        EXPECT_NE(h.top<bgroup::GroupGate>(), nullptr);
    }
}

// Answering n must leave both the screen and group_name as they were. Opening a member clears
// group_name, so the App is then in a company and no longer in the group.
TEST_F(Dgroups1Home, EscAsksBeforeClosingAndAMemberOpensForEntries) {
    app().open_group("Mehta Group");
    ASSERT_NE(h.top<bgroup::GroupGate>(), nullptr);
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    EXPECT_EQ(h.top<ConfirmBox>()->question, "Close group Mehta Group?");
    h.type("n");
    EXPECT_NE(h.top<bgroup::GroupGate>(), nullptr);
    EXPECT_EQ(app().group_name, "Mehta Group");

    h.type("h");  // Bharat Stores
    EXPECT_TRUE(app().company_open);
    EXPECT_EQ(app().books.company.name, "Bharat Stores");
    EXPECT_TRUE(app().group_name.empty());

    // The group is opened again while Bharat is still the open company; after Esc and y no company
    // may be left open.
    app().open_group("Mehta Group");
    h.press(plat::VK_ESCAPE);
    h.type("y");
    EXPECT_FALSE(app().company_open);
}

// The cases run in turn on the same open company, so each starts from the group and switches the
// one before it left. Their order matters: the first copies Asha's party, and the last leaves
// Bharat outside any group for the checks after the loop.
TEST_F(Dgroups1Home, GroupFormShowsTheGroupAndReportsEachAccept) {
    add_party(g.asha, "Asha Buyer");
    enter(g.bharat);
    classic::open_business_group_form(app());
    FormEditor* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr) << h.status();
    EXPECT_EQ(f->title_text, "Business Group");
    // The form shows the name as Bharat itself has it written, in capitals, while the match with
    // the other businesses ignores case.
    EXPECT_EQ(f->values["group"], "MEHTA GROUP");
    EXPECT_EQ(f->values["common"], "Yes");
    ASSERT_EQ(f->notes.size(), 3u);
    EXPECT_EQ(f->notes[2], "In this group now: Bharat Stores, Asha Traders, Chetan Agencies");
    app().pop();

    struct Case {
        const char* name;
        const char* group;
        const char* common;
        const char* items;
        std::string status;
        bool error;
    } cases[] = {
        {"join: Asha's party copied, Chetan asks for a login", "Mehta Group", "Yes", "Yes",
         "Group Mehta Group: 3 businesses, 1 parties / items copied - Chetan Agencies: it asks for a login - "
         "kept, and tried again on the next entry",
         true},
        {"both switches off: nothing copied, nothing asked", "Mehta Group", "No", "No",
         "Group Mehta Group: 3 businesses", false},
        {"a group of its own", "Solo", "Yes", "Yes", "Group Solo: 1 business", false},
        {"leaving", "  ", "No", "Yes", "Not in a group", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        classic::open_business_group_form(app());
        FormEditor* form = h.top<FormEditor>();
        ASSERT_NE(form, nullptr);
        form->values["group"] = c.group;
        form->values["common"] = c.common;
        form->values["items"] = c.items;
        h.ctrl('A');
        // A question before saving is answered when one appears; the test does not insist on it.
        if (h.top<ConfirmBox>()) h.type("y");
        // No form on top means the accept went through. The message reads the form's error only
        // when the check fails, and then the pointer is not null.
        ASSERT_EQ(h.top<FormEditor>(), nullptr) << h.top<FormEditor>()->error << " / " << h.status();
        EXPECT_EQ(h.status(), c.status);
        EXPECT_EQ(app().status_error, c.error);
        // Both switches are stored at each accept, even when the company leaves its group: No
        // becomes "0" and Yes "1".
        EXPECT_EQ(app().books.get_meta("mb_common_parties"), std::string(c.common) == "No" ? "0" : "1");
        EXPECT_EQ(app().books.get_meta("mb_common_items"), std::string(c.items) == "No" ? "0" : "1");
    }
    // The default "absent" tells a missing entry from an empty one: leaving a group stores an
    // empty name and does not delete the entry.
    EXPECT_EQ(app().books.get_meta("mb_group", "absent"), "");
    EXPECT_NE(app().books.ledger_by_name("Asha Buyer"), nullptr) << "the masters were read again";
    classic::open_business_group_form(app());
    EXPECT_EQ(h.top<FormEditor>()->notes[2], "Not in a group yet.");
}

TEST_F(Dgroups1Home, GroupFormStoresNothingWithoutTheRightToAlterTheCompany) {
    enter(g.bharat);
    // The role is lowered after the company is open, and the rights are taken from the same role
    // so that the two agree.
    app().role = users::kViewer;
    app().online_company.role = users::kViewer;
    app().online_company.rights = users::builtin_permissions(users::kViewer);
    classic::open_business_group_form(app());
    FormEditor* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    f->values["group"] = "Another Group";
    f->values["common"] = "No";
    h.ctrl('A');
    if (h.top<ConfirmBox>()) h.type("y");
    // Comparing with the first pointer shows that the same form is still there with what was
    // typed, not a new one in its place.
    ASSERT_EQ(h.top<FormEditor>(), f) << "the form stays open";
    EXPECT_NE(f->error.find("cannot"), std::string::npos) << f->error;
    EXPECT_EQ(app().books.get_meta("mb_group"), "MEHTA GROUP");
    // The refusal comes before anything is written: the old group name stands and the switch typed
    // as No has left no entry.
    EXPECT_EQ(app().books.get_meta("mb_common_parties", "absent"), "absent");
}

TEST_F(Dgroups1Home, PartySavedInABusinessIsSharedAndTheStatusSaysWhere) {
    {
        Books c;
        c.open_company(g.chetan);
        // With Chetan in another group, Bharat is the one other business left, which gives the "1
        // other business" in the status below.
        bgroup::set_group_name(c, "Other Group");
    }
    enter(g.asha);
    Ledger l;
    l.name = "Kiran Textiles";
    l.grp = app().books.group_id_by_name("Sundry Creditors");
    // Saved through the App's own books, unlike add_party, and so the party is shared and the
    // status line filled.
    app().books.save_ledger(l);
    EXPECT_EQ(h.status(), "Kiran Textiles: also in 1 other business of the group");
    EXPECT_FALSE(app().status_error);
    end_notes(app());  // as the next key does
    Books b;
    b.open_company(g.bharat);
    EXPECT_NE(b.ledger_by_name("Kiran Textiles"), nullptr);

    // The company form's copy step: a join gives Asha what Chetan has.
    {
        Books c;
        c.open_company(g.chetan);
        StockItem it;
        it.name = "Chetan Item";
        // Saved through a separate Books, so the item stays in Chetan until a join copies it.
        c.save_item(it);
    }
    {
        Books c;
        c.open_company(g.chetan);
        bgroup::set_group_name(c, "Mehta Group");
    }
    // Nothing is copied yet: Asha and Bharat both have Kiran Textiles already, and Chetan, the
    // only one with something to give or take, asks for a login.
    classic::apply_group_settings(app(), app().books, "mehta group", true, true);
    EXPECT_EQ(h.status(), "0 common parties / items copied - Chetan Agencies: it asks for a login - kept, and "
                          "tried again on the next entry");
    EXPECT_TRUE(app().status_error);
    {
        Books c;
        c.open_company(g.chetan);
        db::exec_sql(c.db, "UPDATE app_users SET active=0");  // the logins switched off
    }
    classic::apply_group_settings(app(), app().books, "mehta group", true, true);
    EXPECT_EQ(h.status(), "3 common parties / items copied");  // item to Asha and Bharat, party to Chetan
    EXPECT_FALSE(app().status_error);
    EXPECT_NE(app().books.item_by_name("Chetan Item"), nullptr);
}

// A party made through the ledger form in a group company: the form's own
// message and what sharing did show together. A business another program
// holds is named in a message that stays until a key is pressed, and the
// next entry of the company gives it the party.
TEST_F(Dgroups1Home, LedgerFormSaveShowsWhatSharingDidAndTheNextEntryCatchesUp) {
    {
        Books c;
        c.open_company(g.chetan);
        db::exec_sql(c.db, "UPDATE app_users SET active=0");  // Chetan without logins
    }
    // The second case needs its own party name, because the first has already put Kiran Textiles
    // into all three businesses.
    struct Case {
        const char* name;
        std::string party;
        bool bharat_locked;
        std::string status;
    } cases[] = {
        {"every business takes it", "Kiran Textiles", false,
         "Created: Kiran Textiles - Kiran Textiles: also in 2 other businesses of the group"},
        {"Bharat held by another program", "Kiran Silks", true,
         "Created: Kiran Silks - Common party: Bharat Stores: it is in use by another program - kept, and tried "
         "again on the next entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(g.asha);
        {
            // The braces set how long the lock lasts: it must cover the save at Ctrl+A, and it
            // goes with the holder before Bharat is opened again for the check.
            db::Database holder;
            if (c.bharat_locked) {
                holder.open(g.bharat);
                // Takes SQLite's write lock at once without changing anything, so Bharat can still
                // be read but not written.
                db::exec_sql(holder, "BEGIN IMMEDIATE");
            }
            h.type("cl");
            h.type(c.party);
            h.press(plat::VK_RETURN);
            h.press(plat::VK_RETURN);
            h.type("Sundry Debtors");
            h.press(plat::VK_RETURN);
            h.ctrl('A');
        }
        EXPECT_EQ(h.status(), c.status);
        EXPECT_EQ(app().status_error, c.bharat_locked);
        EXPECT_EQ(status_lasting(app()), c.bharat_locked);
        ASSERT_NE(app().books.ledger_by_name(c.party), nullptr);
        Books b;
        b.open_company(g.bharat);
        // The party must be missing from Bharat exactly when the file was held. Without this check
        // the catch-up after the loop would prove nothing.
        EXPECT_EQ(b.ledger_by_name(c.party) != nullptr, !c.bharat_locked);
        h.press(plat::VK_ESCAPE);
        EXPECT_FALSE(status_lasting(app())) << "seen";
        // Closing makes the next enter a real entry, and it is on entry that a business passed
        // over earlier is tried again.
        app().close_company();
    }
    enter(g.asha);  // the company entered again: Bharat takes what it was owed
    Books b;
    b.open_company(g.bharat);
    EXPECT_NE(b.ledger_by_name("Kiran Silks"), nullptr);
    Books c;
    c.open_company(g.chetan);
    EXPECT_NE(c.ledger_by_name("Kiran Silks"), nullptr);
}

// The same in the Modern screens: the item form's own message and what
// sharing did show together. The form is opened before the home under it was
// first drawn; however long the home's gathering takes, the save reaches the
// form (a progress screen put over it would take its keys), and the home
// gathers once it is on top again.
TEST(Dgroups1Modern, ItemFormSaveShowsWhatSharingDid) {
    // Built once and copied afresh for the three cases; static because a plain TEST has no fixture
    // to hold it.
    static const dgfix::MadeOnce made;
    // The home's limits are the program's own; every case leaves them so.
    struct Limits {
        int budget = mui::home_inline_budget_ms();
        std::int64_t ledgers = mui::home_step_ledgers();
        ~Limits() {
            mui::home_inline_budget_ms() = budget;
            mui::home_step_ledgers() = ledgers;
        }
    } const limits;
    struct Case {
        const char* name;
        int budget_ms;        // the paint's budget for gathering
        std::int64_t large;   // ledgers from which the home gathers in steps only
    } cases[] = {
        {"gathered inside the paint", 1 << 30, limits.ledgers},
        {"the gathering outgrows the paint (a busy machine)", 0, limits.ledgers},
        {"a large company gathers in steps only", 1 << 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::home_inline_budget_ms() = c.budget_ms;
        mui::home_step_ledgers() = c.large;
        testsupport::HarnessOptions o;
        o.settings = "Groups=Yes\r\n";
        testsupport::AppHarness h{o};
        testsupport::TempDir dir;
        const dgfix::GroupFolder g = made.copy_to(dir.str("group"));
        use_data_path(h.app(), g.folder, false);
        {
            Books c;
            c.open_company(g.chetan);
            db::exec_sql(c.db, "UPDATE app_users SET active=0");  // Chetan without logins
        }
        h.app().load_company(g.asha);
        ASSERT_TRUE(h.app().company_open) << h.status();
        ASSERT_FALSE(h.app().classic_mode);
        // Opened before any repaint, so the home below has gathered nothing yet when the form
        // comes to lie over it.
        mui::open_item_form(h.app(), 0, "Widget", {});
        h.repaint();
        ASSERT_EQ(h.top_title(), "Add Item") << "nothing is put over the form";
        h.ctrl('S');
        EXPECT_EQ(h.status(), "Item saved: Widget - Widget: also in 2 other businesses of the group");
        EXPECT_FALSE(h.app().status_error);
        Books b;
        b.open_company(g.bharat);
        EXPECT_NE(b.item_by_name("Widget"), nullptr);
        // Runs any gathering still left in steps to its end; before that, loaded could still be
        // false in the cases that do not gather inside the paint.
        ASSERT_TRUE(h.finish_step_runs());
        auto* home = h.top<mui::Home>();
        ASSERT_NE(home, nullptr) << h.top_title();
        EXPECT_TRUE(home->loaded);
        EXPECT_FALSE(h.drawn_text_contains(mui::kWorkingOut));
    }
}

}  // namespace
