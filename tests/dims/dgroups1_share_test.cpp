// Common parties and items across the businesses of a group: which ledgers
// travel, what a copy carries and keeps, the logins of a business, the
// intents a save writes with itself and their replay, and the synchronising
// pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "books/books.h"
#include "foundation/db.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/test_support.h"

namespace {

std::int64_t dg1_party(Books& b, const std::string& name, const char* group = "Sundry Debtors",
                       const std::string& gstin = {}, std::int64_t opening = 0) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(group);
    l.gstin = gstin;
    l.opening = opening;
    l.state = "Rajasthan";
    return b.save_ledger(l);
}

// A group folder per test, made once for the suite; the open company is Asha
// Traders with the App's hooks: its saves write intents and share at once.
class Dgroups1Share : public ::testing::Test {
protected:
    static void SetUpTestSuite() { made_ = new dgfix::MadeOnce(); }
    static void TearDownTestSuite() { delete made_; }
    static inline dgfix::MadeOnce* made_ = nullptr;

    void SetUp() override {
        a.open_company(g.asha);
        a.working_date = 20260501;
    }
    // The hooks of the App: the save's intents are spent at once.
    void share_on_save() {
        bgroup::arm_sharing(g.folder, a);
        a.party_saved = [this](std::int64_t id, const std::string& old) {
            shared += bgroup::share_party(g.folder, a, id, old, &errors);
        };
        a.item_saved = [this](std::int64_t id, const std::string& old) {
            shared += bgroup::share_item(g.folder, a, id, old, &errors);
        };
    }
    std::unique_ptr<Books> open(const std::string& path) {
        auto b = std::make_unique<Books>();
        b->open_company(path);
        return b;
    }
    testsupport::TempDir dir;
    dgfix::GroupFolder g = made_->copy_to(dir.str("data"));
    Books a;
    int shared = 0;
    std::string errors;
};

TEST_F(Dgroups1Share, BusinessWithLoginsTakesThePartyOnlyForAUserWhoMayAlterMasters) {
    const std::string kept = " - kept, and tried again on the next entry";
    struct Case {
        const char* name;
        std::string user;
        bool chetan_takes;
        std::string errors;
    } cases[] = {
        {"nobody signed in", "", false, "Chetan Agencies: it asks for a login" + kept},
        {"viewer", dgfix::kFixtureViewer, false, "Chetan Agencies: meena may not alter its masters there" + kept},
        {"accountant, other case", "RAVI", true, ""},
        {"unknown user", "gopal", false, "Chetan Agencies: gopal may not alter its masters there" + kept},
    };
    share_on_save();
    int n = 0;
    std::size_t owed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.history_user = c.user;
        shared = 0;
        errors.clear();
        const std::string name = "Kiran Textiles " + std::to_string(++n);
        dg1_party(a, name);
        EXPECT_EQ(shared, c.chetan_takes ? 2 : 1);
        EXPECT_EQ(errors, c.errors);
        EXPECT_NE(open(g.bharat)->ledger_by_name(name), nullptr);
        EXPECT_EQ(open(g.chetan)->ledger_by_name(name) != nullptr, c.chetan_takes);
        // A business behind a login is still owed the party; Bharat is owed nothing.
        owed += c.chetan_takes ? 0 : 1;
        const std::vector<bgroup::Intent> left = bgroup::pending_intents(a);
        EXPECT_EQ(left.size(), owed);
        for (const bgroup::Intent& i : left) EXPECT_EQ(i.member, g.chetan);
    }
    // The next entry by a user who may alter Chetan's masters gives it the
    // three parties it was owed.
    a.history_user = dgfix::kFixtureAccountant;
    errors.clear();
    EXPECT_EQ(bgroup::finish_group_intents(g.folder, a, &errors), 3);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(bgroup::pending_intents(a).empty());
    auto c = open(g.chetan);
    for (int i = 1; i <= n; ++i) EXPECT_NE(c->ledger_by_name("Kiran Textiles " + std::to_string(i)), nullptr) << i;
}

// A business that cannot take the party when it is saved (another program
// holds its file, or its folder is away) is told and stays owed it; the next
// entry of any business of the group, the saving one or the skipped one,
// gives it the party.
TEST_F(Dgroups1Share, SkippedBusinessIsCaughtUpOnTheNextEntryOfAnyBusiness) {
    struct Case {
        const char* name;
        bool folder_away;  // else another program holds Bharat's file
        bool bharat_enters;  // else Asha is entered again
        std::string errors;
    } cases[] = {
        {"locked, Asha entered again", false, false,
         "Bharat Stores: it is in use by another program - kept, and tried again on the next entry"},
        {"locked, Bharat entered", false, true,
         "Bharat Stores: it is in use by another program - kept, and tried again on the next entry"},
        {"folder away, Bharat entered", true, true, ""},
    };
    a.history_user = dgfix::kFixtureAccountant;
    share_on_save();
    const std::filesystem::path bharat_folder = std::filesystem::path(g.bharat).parent_path();
    const std::filesystem::path away = dir.str("bharat-away");  // out of the data folder
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Kiran Textiles " + std::to_string(++n);
        shared = 0;
        errors.clear();
        {
            db::Database holder;
            if (c.folder_away) {
                std::filesystem::rename(bharat_folder, away);
            } else {
                holder.open(g.bharat);
                db::exec_sql(holder, "BEGIN IMMEDIATE");
            }
            dg1_party(a, name);
            if (c.folder_away) std::filesystem::rename(away, bharat_folder);
        }
        EXPECT_EQ(shared, 1);  // Chetan alone
        if (c.folder_away)
            EXPECT_NE(errors.find("cannot be opened - kept, and tried again on the next entry"), std::string::npos)
                << errors;
        else
            EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(open(g.bharat)->ledger_by_name(name), nullptr);
        ASSERT_EQ(bgroup::pending_intents(a).size(), 1u);

        std::string err;
        if (c.bharat_enters) {
            Books b;
            b.open_company(g.bharat);
            b.history_user = dgfix::kFixtureAccountant;
            EXPECT_EQ(bgroup::finish_group_intents(g.folder, b, &err), 1);
            EXPECT_NE(b.ledger_by_name(name), nullptr) << "the masters are read again";
        } else {
            EXPECT_EQ(bgroup::finish_group_intents(g.folder, a, &err), 1);
        }
        EXPECT_EQ(err, "");
        EXPECT_TRUE(bgroup::pending_intents(a).empty());
        EXPECT_NE(open(g.bharat)->ledger_by_name(name), nullptr);
        EXPECT_EQ(bgroup::finish_group_intents(g.folder, a, &err), 0);  // nothing twice
    }
}

TEST_F(Dgroups1Share, RenameFindsTheOldNameAndKeepsEachBusinessOwnOpeningAndBillWise) {
    a.history_user = dgfix::kFixtureAccountant;
    share_on_save();
    const std::int64_t id = dg1_party(a, "Kiran Textiles");
    {
        auto b = open(g.bharat);  // Bharat gives the party an opening balance and bill-wise off
        Ledger l = *b->ledger_by_name("Kiran Textiles");
        l.opening = 150000;
        l.billwise = false;
        b->save_ledger(l);
    }
    Ledger l = *a.ledger_by_id(id);
    l.name = "Kiran Textile Mills";
    l.billwise = true;
    l.phone = "0141-2220000";
    a.save_ledger(l);
    EXPECT_EQ(errors, "");
    struct Case {
        const char* name;
        std::string path;
        std::int64_t opening;
        bool billwise;
    } cases[] = {{"opening kept, bill-wise kept", g.bharat, 150000, false},
                 {"no opening, bill-wise travels", g.chetan, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = open(c.path);
        EXPECT_EQ(b->ledger_by_name("Kiran Textiles"), nullptr);
        const Ledger* got = b->ledger_by_name("Kiran Textile Mills");
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->opening, c.opening);
        EXPECT_EQ(got->billwise, c.billwise);
        EXPECT_EQ(got->phone, "0141-2220000");
    }
}

TEST_F(Dgroups1Share, LedgersThatAreNoCommonPartiesStayHome) {
    const std::int64_t worker = dg1_party(a, "Worker Ramu");
    a.set_meta("qemp." + std::to_string(worker), "1");
    share_on_save();
    struct Case {
        const char* name;
        std::function<std::int64_t()> save;
    } cases[] = {
        {"sales ledger", [&] { return dg1_party(a, "Counter Sales", "Sales Accounts"); }},
        {"walk-in customer", [&] { return dg1_party(a, "Walk-in Customer"); }},
        {"employee",
         [&] {
             Ledger l = *a.ledger_by_id(worker);
             l.phone = "99";
             return a.save_ledger(l);
         }},
        {"parties switched off",
         [&] {
             a.set_meta("mb_common_parties", "0");
             const std::int64_t id = dg1_party(a, "Switched Off Party");
             a.set_meta("mb_common_parties", "1");
             return id;
         }},
        {"no group",
         [&] {
             bgroup::set_group_name(a, "");
             const std::int64_t id = dg1_party(a, "Groupless Party");
             bgroup::set_group_name(a, "Mehta Group");
             return id;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shared = 0;
        const std::int64_t id = c.save();
        EXPECT_EQ(shared, 0);
        EXPECT_EQ(open(g.bharat)->ledger_by_name(a.ledger_name(id)), nullptr);
        EXPECT_TRUE(bgroup::pending_intents(a).empty());
    }
    EXPECT_EQ(errors, "");
}

TEST_F(Dgroups1Share, GstinMatchesOnlyASinglePartyAndANonPartyNameIsRefusedForThatBusinessAlone) {
    {
        auto b = open(g.bharat);
        dg1_party(*b, "Old Name Traders", "Sundry Creditors", "08AACCR1111D1Z3");
        dg1_party(*b, "Nilgiri Foods", "Sales Accounts");
        auto c = open(g.chetan);
        dg1_party(*c, "Twin One", "Sundry Debtors", "08AACCR1111D1Z3");
        dg1_party(*c, "Twin Two", "Sundry Creditors", "08AACCR1111D1Z3");
    }
    a.history_user = dgfix::kFixtureAccountant;
    share_on_save();
    dg1_party(a, "Rathore Traders", "Sundry Debtors", "08AACCR1111D1Z3");
    auto b = open(g.bharat);
    EXPECT_EQ(b->ledger_by_name("Old Name Traders"), nullptr) << "the one party of the GSTIN is renamed";
    ASSERT_NE(b->ledger_by_name("Rathore Traders"), nullptr);
    auto c = open(g.chetan);
    EXPECT_NE(c->ledger_by_name("Twin One"), nullptr);
    EXPECT_NE(c->ledger_by_name("Rathore Traders"), nullptr) << "two parties of the GSTIN: a new ledger";
    EXPECT_EQ(shared, 2);

    shared = 0;
    dg1_party(a, "Nilgiri Foods", "Sundry Debtors");
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(errors, "Bharat Stores: 'Nilgiri Foods' in Bharat Stores is not a party ledger");
    EXPECT_NE(open(g.chetan)->ledger_by_name("Nilgiri Foods"), nullptr);
    EXPECT_TRUE(bgroup::pending_intents(a).empty()) << "a refusal by Bharat's own rule is final";
}

TEST_F(Dgroups1Share, MissingGroupsAreMadeParentFirstInOneTransactionWithTheParty) {
    Group north;
    north.name = "North Debtors";
    north.parent = a.group_id_by_name("Sundry Debtors");
    const std::int64_t north_id = a.save_group(north);
    Group jaipur;
    jaipur.name = "Jaipur Debtors";
    jaipur.parent = north_id;
    a.save_group(jaipur);
    const Ledger party = *a.ledger_by_id(dg1_party(a, "Pink City Stores", "Jaipur Debtors"));

    auto b = open(g.bharat);
    // The second save there fails: the party fails as a whole, and the outer
    // group made before it is rolled back too.
    int saves = 0;
    b->rights_check = [&saves](const std::string&) {
        if (++saves == 2) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(bgroup::copy_party(a, party, "", *b), std::runtime_error);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(b->group_by_name("North Debtors"), nullptr);
    EXPECT_EQ(b->ledger_by_name("Pink City Stores"), nullptr);

    auto c = open(g.chetan);
    bgroup::copy_party(a, party, "", *c);
    const Group* inner = c->group_by_name("Jaipur Debtors");
    ASSERT_NE(inner, nullptr);
    const Group* outer = c->group_by_id(inner->parent);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->name, "North Debtors");
    EXPECT_TRUE(c->ledger_is_under(c->ledger_by_name("Pink City Stores")->id, "Sundry Debtors"));
}

TEST_F(Dgroups1Share, ItemTakesItsUnitStockGroupsAndSavedPrices) {
    Unit box;
    box.symbol = "Rl10";
    box.formal = "Boxes of ten";
    box.decimals = 2;
    box.uqc = "BOX-BOX";
    const std::int64_t unit = a.save_unit(box);
    StockGroup outer;
    outer.name = "Fabrics";
    outer.addable = true;
    const std::int64_t outer_id = a.save_stock_group(outer);
    StockGroup inner;
    inner.name = "Cotton";
    inner.parent = outer_id;
    const std::int64_t inner_id = a.save_stock_group(inner);
    StockItem it;
    it.name = "Cotton Roll";
    it.grp = inner_id;
    it.unit = unit;
    it.hsn = "5208";
    it.gst_rate = 5;
    const std::int64_t id = a.save_item(it);
    a.set_meta("qsp." + std::to_string(id), "125.50");
    a.set_meta("qserial." + std::to_string(id), "1");

    auto b = open(g.bharat);
    // A stale purchase price under the id the item will take there is overwritten.
    const std::int64_t next_id = b->items.empty() ? 1 : b->items.back().id + 1;
    b->set_meta("qpp." + std::to_string(next_id), "99");
    const std::int64_t got = bgroup::copy_item(a, *a.item_by_id(id), "", *b);
    const StockItem* copy = b->item_by_id(got);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->hsn, "5208");
    const Unit* u = b->unit_by_id(copy->unit);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->formal, "Boxes of ten");
    EXPECT_EQ(u->decimals, 2);
    EXPECT_EQ(u->uqc, "BOX-BOX");
    const StockGroup* sg = b->stock_group_by_id(copy->grp);
    ASSERT_NE(sg, nullptr);
    EXPECT_EQ(sg->name, "Cotton");
    ASSERT_NE(b->stock_group_by_id(sg->parent), nullptr);
    EXPECT_EQ(b->stock_group_by_id(sg->parent)->name, "Fabrics");
    EXPECT_TRUE(b->stock_group_by_id(sg->parent)->addable);
    EXPECT_EQ(b->get_meta("qsp." + std::to_string(got)), "125.50");
    EXPECT_EQ(b->get_meta("qserial." + std::to_string(got)), "1");
    EXPECT_EQ(b->get_meta("qpp." + std::to_string(got), "absent"), "");
}

// The save and its intents are one unit: a refused save writes none, an
// import or batch writes none, and intents a crash left are spent on the
// next open, once.
TEST_F(Dgroups1Share, IntentsCommitWithTheSaveAndAReplayChangesNothing) {
    a.history_user = dgfix::kFixtureAccountant;
    bgroup::arm_sharing(g.folder, a);  // no hooks: as if the program died right after the save
    const std::int64_t id = dg1_party(a, "Crash Party");
    const std::size_t written = bgroup::pending_intents(a).size();
    std::set<std::string> owed;
    for (const bgroup::Intent& i : bgroup::pending_intents(a)) owed.insert(i.member);
    EXPECT_EQ(owed, (std::set<std::string>{g.bharat, g.chetan}));
    EXPECT_THROW(dg1_party(a, "crash party"), std::runtime_error);  // the name is taken
    EXPECT_EQ(bgroup::pending_intents(a).size(), written);
    for (bool Books::*flag : {&Books::importing, &Books::no_history, &Books::hooks_off}) {
        a.*flag = true;
        Ledger l = *a.ledger_by_id(id);
        l.phone = "1";
        a.save_ledger(l);
        a.*flag = false;
    }
    EXPECT_EQ(bgroup::pending_intents(a).size(), written);
    db::Statement(a.db, "UPDATE ledgers SET opening=500 WHERE id=?").bind_int(id).run();  // stays home
    EXPECT_EQ(bgroup::pending_intents(a).size(), written);

    // Bharat took its copy, but the program died before Asha dropped the intents.
    std::vector<std::string> to_bharat;
    for (const bgroup::Intent& i : bgroup::pending_intents(a))
        if (i.member == g.bharat) to_bharat.push_back(i.id);
    {
        auto b = open(g.bharat);
        bgroup::copy_party(a, *a.ledger_by_id(id), "", *b);
        bgroup::mark_taken(*b, to_bharat);
        Ledger l = *b->ledger_by_name("Crash Party");
        l.email = "kept@bharat.example";  // changed there since: a replay must not undo it
        b->save_ledger(l);
    }
    std::string err;
    EXPECT_EQ(bgroup::finish_pending(g.folder, a, &err), 2);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(bgroup::pending_intents(a).empty());
    EXPECT_EQ(open(g.bharat)->ledger_by_name("Crash Party")->email, "kept@bharat.example");
    EXPECT_EQ(open(g.chetan)->ledger_by_name("Crash Party")->phone, "1");
    EXPECT_EQ(bgroup::finish_pending(g.folder, a, &err), 0);
}

TEST_F(Dgroups1Share, SyncGivesEachBusinessWhatAnotherHasWithTheOpenCompanyQuiet) {
    a.history_user = dgfix::kFixtureAccountant;
    {
        auto c = open(g.chetan);
        StockItem it;
        it.name = "Only In Chetan";
        c->save_item(it);
        dg1_party(*c, "Chetan Buyer", "Sundry Debtors", "27AACCS2222E1ZU");
        auto b = open(g.bharat);
        dg1_party(*b, "Same Gstin Other Name", "Sundry Creditors", "27AACCS2222E1ZU");
    }
    share_on_save();
    std::string err;
    // The item reaches Asha and Bharat. Bharat's party reaches Asha (before
    // Chetan's turn) but not Chetan, which has its GSTIN; Chetan's party then
    // reaches no one: both others now hold its GSTIN.
    EXPECT_EQ(bgroup::sync_common_masters(g.folder, a, &err), 2 + 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(shared, 0);
    EXPECT_TRUE(bgroup::pending_intents(a).empty());
    EXPECT_FALSE(a.hooks_off);
    a.load_masters();
    EXPECT_NE(a.item_by_name("Only In Chetan"), nullptr);
    EXPECT_NE(a.ledger_by_name("Same Gstin Other Name"), nullptr);
    EXPECT_EQ(a.ledger_by_name("Chetan Buyer"), nullptr);
    EXPECT_EQ(open(g.chetan)->ledger_by_name("Same Gstin Other Name"), nullptr);
    auto b = open(g.bharat);
    EXPECT_NE(b->item_by_name("Only In Chetan"), nullptr);
    EXPECT_EQ(b->ledger_by_name("Chetan Buyer"), nullptr);
    EXPECT_EQ(bgroup::sync_common_masters(g.folder, a, &err), 0);
}

TEST_F(Dgroups1Share, SyncNamesTheBusinessItCannotWrite) {
    std::string err;
    StockItem it;
    it.name = "Asha Item";
    a.save_item(it);
    EXPECT_EQ(bgroup::sync_common_masters(g.folder, a, &err), 1);
    EXPECT_EQ(err, "Chetan Agencies: it asks for a login");
    EXPECT_EQ(open(g.chetan)->item_by_name("Asha Item"), nullptr);
}

// The masters every file holds: each common party's and item's name with
// the fields that travel, and how often the name is there.
std::map<std::string, std::string> dg1_shared_masters(const std::string& path) {
    Books b;
    b.open_company(path);
    std::map<std::string, std::string> out;
    for (const Ledger& l : b.ledgers)
        if (bgroup::is_common_party(b, l)) out["party " + l.name] += l.phone + "|" + l.gstin + ";";
    for (const StockItem& i : b.items) {
        const Unit* u = b.unit_by_id(i.unit);
        const StockGroup* sg = b.stock_group_by_id(i.grp);
        out["item " + i.name] += std::to_string(i.std_rate) + "|" + (u ? u->symbol : "") + "|" + (sg ? sg->name : "") + ";";
    }
    return out;
}

// Delta Supplies joins the group while another program holds Bharat's file:
// the settings and an intent per business commit first; Asha and Chetan
// swap masters with Delta at once; Bharat keeps its intent, and the next
// entry of any business (here Chetan, by its accountant) finishes the join.
TEST_F(Dgroups1Share, JoinKeepsAnIntentPerBusinessUntilTheNextEntryFinishesIt) {
    a.history_user = dgfix::kFixtureAccountant;
    share_on_save();
    dg1_party(a, "Kiran Textiles");
    StockItem widget;
    widget.name = "Widget";
    a.save_item(widget);
    ASSERT_EQ(errors, "");
    const std::string delta = dgfix::make_delta(g.folder);

    Books d;
    d.open_company(delta);
    d.history_user = dgfix::kFixtureAccountant;
    std::string err;
    {
        db::Database holder;
        holder.open(g.bharat);
        db::exec_sql(holder, "BEGIN IMMEDIATE");
        EXPECT_GT(bgroup::join_group(g.folder, d, "Mehta Group", true, true, &err), 0);
    }
    EXPECT_NE(err.find("Bharat Stores: it is in use by another program - kept"), std::string::npos) << err;
    const std::vector<bgroup::Intent> owed = bgroup::pending_intents(d);
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].kind, bgroup::kJoinKind);
    EXPECT_EQ(owed[0].member, g.bharat);
    EXPECT_EQ(dg1_shared_masters(g.asha), dg1_shared_masters(delta));
    EXPECT_EQ(dg1_shared_masters(g.chetan), dg1_shared_masters(delta));
    EXPECT_EQ(open(g.bharat)->item_by_name("Chisel"), nullptr);

    Books c;
    c.open_company(g.chetan);
    c.history_user = dgfix::kFixtureAccountant;
    err.clear();
    EXPECT_EQ(bgroup::finish_group_intents(g.folder, c, &err), 8 + 3 + 0);  // Bharat lacked Delta's masters
    EXPECT_EQ(err, "");
    EXPECT_TRUE(bgroup::pending_intents(d).empty());
    const auto all = dg1_shared_masters(delta);
    EXPECT_EQ(all.size(), 8u + 1u + 3u + 1u);
    for (const auto& [name, fields] : all) EXPECT_EQ(std::count(fields.begin(), fields.end(), ';'), 1) << name;
    for (const std::string& path : {g.asha, g.bharat, g.chetan}) EXPECT_EQ(dg1_shared_masters(path), all) << path;
}

}  // namespace
