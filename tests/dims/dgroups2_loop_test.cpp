// The member loop over a business group: which businesses are read (logins
// of a business admit only a signed-in user active there with the right to
// view reports), the working place of the open company kept, the business
// and party figures with their totals, the businesses left out named, and
// no total that overflows.
#include <gtest/gtest.h>

#include "books/users.h"
#include "dims/bgroup_loop.h"
#include "dims/group_reports.h"
#include "tests/dims/dgroups2_books.h"
#include "ui/modern/group_join.h"

namespace {

using bgroup::BusinessFigures;
using bgroup::Member;

// The names the loop visited, and its error lines.
struct LoopRun {
    // Each visit is kept as "member name=company name", so a wrong order and a member opened on
    // another business's books both show up in one comparison.
    std::vector<std::string> visited, errors;
};

// Runs the loop with a visitor that only records. The caller sets g.open.history_user first,
// because that user decides whether Chetan is visited or ends up in errors.
LoopRun run_loop(dg2::GroupCase& g) {
    LoopRun r;
    bgroup::for_each_member(g.folder.folder, g.open, &r.errors,
                            [&](const Member& m, Books& b) { r.visited.push_back(m.name + "=" + b.company.name); });
    return r;
}

TEST(Dgroups2Texts, BalanceAndShortNames) {
    struct Case {
        std::int64_t paise;
        const char* text;
    };
    // Amounts are in paise. The sign becomes Dr (positive) or Cr (negative) and zero gives an
    // empty text. Digits are grouped the Indian way: 10000000 paise is 100000 rupees, written
    // 1,00,000.00.
    const Case balances[] = {{0, ""}, {123456, "1,234.56 Dr"}, {-10000000, "1,00,000.00 Cr"}, {-1, "0.01 Cr"}};
    for (const Case& c : balances) {
        SCOPED_TRACE(c.paise);
        EXPECT_EQ(bgroup::balance_text(c.paise), c.text);
    }
    // The limit is 22 bytes: a name of 22 stays whole, one of 23 keeps its first 21 bytes and gets
    // a dot, so the result is 22 bytes again.
    const std::string n22 = "Twenty Two Bytes Co Lt", n23 = "Twenty Three Bytes Co L";
    ASSERT_EQ(n22.size(), 22u);
    EXPECT_EQ(bgroup::short_name(n22), n22);
    EXPECT_EQ(bgroup::short_name(n23), n23.substr(0, 21) + ".");
    EXPECT_EQ(bgroup::short_name(std::string(30, 'x')), std::string(21, 'x') + ".");
}

TEST(Dgroups2Loop, ABusinessWithLoginsIsReadOnlyForAnActiveUserWhoMayViewReports) {
    dg2::GroupCase g;
    {
        // The block ends the life of this Books before the loop opens the same business for
        // itself.
        Books chetan;
        chetan.open_company(g.folder.chetan);
        // The role holds the sales right alone, so sunil is an active user who is still refused
        // for want of the reports right.
        users::save_role(chetan.db, "", users::Role{"Counter", {users::kSales}, false});
        users::store_user(chetan.db, "", users::User{"sunil", "Counter", true, ""}, dgfix::kFixturePassword);
        // This user has the accountant's role but is not active, so the refusal can come only from
        // the switched-off flag.
        users::store_user(chetan.db, "", users::User{"old", users::kAccountant, false, ""}, dgfix::kFixturePassword);
    }
    const std::string refused_anon =
        "Chetan Agencies: it has logins of its own; sign in with a user it knows to include it";
    struct Case {
        const char* name;
        const char* user;
        bool read;
        std::string error;
    };
    // An empty user gets the "sign in" text; a named user who is refused gets a text that names
    // him. "RAVI" must match the stored user whatever the letter case.
    const Case cases[] = {
        {"nobody signed in", "", false, refused_anon},
        {"accountant", dgfix::kFixtureAccountant, true, ""},
        {"same user in other letters", "RAVI", true, ""},
        {"viewer", dgfix::kFixtureViewer, true, ""},
        {"role without reports", "sunil", false, "Chetan Agencies: the user sunil may not view its reports"},
        {"switched off", "old", false, "Chetan Agencies: the user old may not view its reports"},
        {"unknown there", "zed", false, "Chetan Agencies: the user zed may not view its reports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one group folder, and the signed-in user is the one thing that changes
        // between them.
        g.open.history_user = c.user;
        const LoopRun r = run_loop(g);
        // Asha and Bharat are read in every case. Chetan comes last in the group, so its entry is
        // appended, and the comparison checks the order too.
        std::vector<std::string> want = {"Asha Traders=Asha Traders", "Bharat Stores=Bharat Stores"};
        if (c.read) want.push_back("Chetan Agencies=Chetan Agencies");
        EXPECT_EQ(r.visited, want);
        if (c.read)
            EXPECT_TRUE(r.errors.empty());
        else
            EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
    }
}

TEST(Dgroups2Loop, TheOpenCompanyIsReadWholeAndKeepsItsPlaceWhateverTheWorkDoes) {
    dg2::GroupCase g;
    dg2::Biz asha(g.open);
    const std::int64_t east = asha.dim("Branch", "East");
    const std::int64_t site = asha.dim("Tender", "Bridge");
    // Both places are set to something other than 0, so that the zeros seen inside the loop prove
    // they were cleared for the visit.
    g.open.working_branch = east;
    g.open.working_tender = site;
    std::vector<std::string> errors;
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    bgroup::for_each_member(g.folder.folder, g.open, &errors, [&](const Member& m, Books& b) {
        seen.emplace_back(b.working_branch, b.working_tender);
        EXPECT_EQ(b.working_date, 20270331) << m.name;
        // The visitor fails on the open company alone. The loop has to turn the exception into an
        // error line and still go on to Bharat.
        if (m.self) throw std::runtime_error("stopped here");
    });
    // Checked after the visitor threw: the branch and tender must come back on the failure path
    // too, or the user would be left in a different place.
    EXPECT_EQ(g.open.working_branch, east);
    EXPECT_EQ(g.open.working_tender, site);
    ASSERT_EQ(seen.size(), 2u);  // Chetan asks for a login
    EXPECT_EQ(seen[0], std::make_pair(std::int64_t{0}, std::int64_t{0}));
    // One line is the exception thrown for Asha, the other is Chetan's refusal, as nobody is
    // signed in.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Asha Traders: stopped here");

    // The group figures cover the whole open company, not its working branch.
    const std::int64_t cash = g.open.ledger_by_name("Cash")->id, sales = asha.find("Sales");
    // One entry lies in East and one in no branch: 700000 + 300000 = 1000000. Figures limited to
    // the working branch would give 700000.
    asha.journal(20260510, cash, sales, 700000, east);
    asha.journal(20260511, cash, sales, 300000, 0);
    const std::vector<BusinessFigures> rows = bgroup::business_figures(g.folder.folder, g.open, 20260401, 20270331);
    EXPECT_EQ(rows[0].income, 1000000);
    EXPECT_EQ(g.open.working_branch, east);
}

TEST(Dgroups2Loop, ACompanyInNoGroupIsItsOwnGroup) {
    dg2::GroupCase g;
    // A group name of blanks counts as no group, so Bharat and Chetan must not be drawn in.
    g.open.set_meta("mb_group", "  ");
    dg2::Biz asha(g.open);
    asha.journal(20260601, g.open.ledger_by_name("Cash")->id, asha.find("Sales"), 250000);
    const std::vector<BusinessFigures> rows = bgroup::business_figures(g.folder.folder, g.open, 20260401, 20270331);
    // One row for the business itself and one for the total; the total is there even when it
    // covers a single business.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].is_business, 1);
    EXPECT_EQ(rows[0].name, "Asha Traders");
    EXPECT_EQ(rows[0].path, g.folder.asha);
    EXPECT_EQ(rows[1].is_business, 0);
    EXPECT_EQ(rows[1].name, "Total (all businesses)");
    EXPECT_EQ(rows[1].income, 250000);
    EXPECT_EQ(rows[1].assets, rows[0].assets);
    EXPECT_TRUE(rows[1].path.empty());
    // An unknown party still gives a row for the business, marked as not found, and a total row.
    const auto party = bgroup::party_figures(g.folder.folder, g.open, "Nobody", 20260401, 20270331);
    ASSERT_EQ(party.size(), 2u);
    EXPECT_EQ(party[0].business, "Asha Traders");
    EXPECT_FALSE(party[0].found);
}

TEST(Dgroups2Loop, BusinessFiguresLeaveOutAndNameTheBusinessNotRead) {
    dg2::GroupCase g;
    {
        dg2::Biz bharat(g.folder.bharat);
        bharat.journal(20260701, bharat.b.ledger_by_name("Cash")->id, bharat.find("Sales"), 400000);
    }
    {
        dg2::Biz chetan(g.folder.chetan);
        chetan.journal(20260701, chetan.b.ledger_by_name("Cash")->id, chetan.find("Sales"), 900000);
    }
    dg2::Biz asha(g.open);
    asha.journal(20260702, g.open.ledger_by_name("Cash")->id, asha.find("Sales"), 100000);
    std::vector<std::string> errors;
    // Nobody is signed in, so Chetan's 900000 stays out: 100000 + 400000 = 500000. The business
    // has no row and is named in errors instead.
    auto rows = bgroup::business_figures(g.folder.folder, g.open, 20260401, 20270331, &errors);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "Bharat Stores");
    EXPECT_EQ(rows[2].income, 500000);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Chetan Agencies: ", 0), 0u);

    // Signed in as a user Chetan knows, all three add up.
    g.open.history_user = dgfix::kFixtureAccountant;
    // Now 100000 + 400000 + 900000 = 1400000. Each sale was booked against Cash, so the cash
    // figure is the same amount.
    rows = bgroup::business_figures(g.folder.folder, g.open, 20260401, 20270331);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].income, 1400000);
    EXPECT_EQ(rows[3].cash_bank, 1400000);

    // The group home's total says it is partial and who is missing.
    bgroup::install_group_reports();
    // Signing out again makes Chetan unreadable for the next call.
    g.open.history_user.clear();
    // This call takes no error list, so the name of the total row has to carry both the word
    // "partial" and the missing business.
    const auto home = mui::business_figures(g.folder.folder, g.open, 20260401, 20270331);
    ASSERT_EQ(home.size(), 3u);
    EXPECT_EQ(home[0].folder, g.folder.asha);
    EXPECT_EQ(home[2].member, 0);
    EXPECT_EQ(home[2].income, 500000);
    EXPECT_NE(home[2].name.find("partial"), std::string::npos) << home[2].name;
    EXPECT_NE(home[2].name.find("Chetan Agencies"), std::string::npos) << home[2].name;
}

TEST(Dgroups2Loop, ATotalThatWouldOverflowLeavesTheBusinessOutAndNamesIt) {
    dg2::GroupCase g;
    // Twice this is 10^19, above the largest 64-bit signed value of about 9.22 * 10^18.
    const std::int64_t huge = 5'000'000'000'000'000'000LL;  // each fits; two do not
    dg2::Biz(g.open).ledger("Land", "Fixed Assets", huge);
    dg2::Biz(g.folder.bharat).ledger("Land", "Fixed Assets", huge);
    std::vector<std::string> errors;
    const auto rows = bgroup::business_figures(g.folder.folder, g.open, 20260401, 20270331, &errors);
    // Bharat has no row although its own figures fit. A row that is not in the total would make
    // the rows and the total disagree.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].assets, huge);
    EXPECT_EQ(rows[1].assets, huge);
    // Bharat is reported first for its size, then Chetan for its login, in the order of the
    // members.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], std::string("Bharat Stores: ") + bgroup::kTotalTooLarge);

    struct Sum {
        const char* name;
        std::int64_t total, add;
        bool ok;
    };
    const Sum sums[] = {{"fits", 1, 2, true},
                        {"up to the limit", INT64_MAX - 1, 1, true},
                        {"past the limit", INT64_MAX, 1, false},
                        {"below the limit", INT64_MIN, -1, false}};
    for (const Sum& c : sums) {
        SCOPED_TRACE(c.name);
        std::int64_t t = c.total;
        EXPECT_EQ(bgroup::add_checked(t, c.add), c.ok);
        // A refused addition leaves the total as it was. The sum on the right is worked out only
        // when it fits, since signed overflow is undefined in C++.
        EXPECT_EQ(t, c.ok ? c.total + c.add : c.total);
    }
    std::int64_t a = 1, b = INT64_MAX;
    // The first pair would fit (1 + 5), the second would not. All pairs are checked before any is
    // changed, so a stays 1 and not 6.
    EXPECT_FALSE(bgroup::add_all_checked({&a, &b}, {5, 5}));
    EXPECT_EQ(a, 1);  // none added
}

TEST(Dgroups2Loop, APartyIsFoundByNameOrByTheOpenCompanysGstinOfIt) {
    dg2::GroupCase g;
    const std::string gstin = "08AAACR1111A1Z5";
    dg2::Biz asha(g.open);
    // The opening balance of 100000 and the invoice of 50000 give Asha's closing of 150000.
    const std::int64_t ravi = asha.ledger("Ravi Stores", "Sundry Debtors", 100000, gstin);
    asha.invoice("Sales", 20260505, ravi, asha.item("Soap", "pcs"), 2, 50000);
    {
        dg2::Biz bharat(g.folder.bharat);
        // The name differs from Asha's but the GSTIN is the same, so only the GSTIN can join the
        // two ledgers.
        const std::int64_t other = bharat.ledger("Ravi Stores Pvt Ltd", "Sundry Debtors", -20000, gstin);
        bharat.journal(20260506, bharat.b.ledger_by_name("Cash")->id, other, 30000);
    }
    std::vector<std::string> errors;
    auto rows = bgroup::party_figures(g.folder.folder, g.open, "ravi stores", 20260401, 20270331, &errors);
    // Unlike the business figures, the party figures keep a row for a business that was not read:
    // three businesses and the total.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].found);
    EXPECT_EQ(rows[0].closing, 150000);
    EXPECT_TRUE(rows[1].found);
    EXPECT_EQ(rows[1].opening, -20000);
    EXPECT_EQ(rows[1].credit, 30000);
    // A credit lowers the signed balance: -20000 - 30000 = -50000.
    EXPECT_EQ(rows[1].closing, -50000);
    EXPECT_FALSE(rows[2].found);  // Chetan asks for a login
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(rows[3].business, "Total (all businesses)");
    // 150000 from Asha and -50000 from Bharat.
    EXPECT_EQ(rows[3].closing, 100000);
    EXPECT_EQ(rows[3].debit, 50000);

    // A party the open company lacks is looked for by name only.
    rows = bgroup::party_figures(g.folder.folder, g.open, "Ravi Stores Pvt Ltd", 20260401, 20270331);
    // The GSTIN to look for is taken from the open company's ledger of the given name. Asha has
    // none of this name, so her Ravi Stores is not matched although it shares the number.
    EXPECT_FALSE(rows[0].found);
    EXPECT_TRUE(rows[1].found);
}

}  // namespace

namespace {

TEST(Dgroups2Loop, ABusinessChangedBetweenTwoRunsIsReadAfresh) {
    dg2::GroupCase g;
    dg2::Biz(g.folder.bharat).find("Sales");
    // Bharat is the second member, hence row 1; at() throws if the row is missing instead of
    // reading past the end.
    auto bharat_income = [&] {
        const auto rows = bgroup::business_figures(g.folder.folder, g.open, 20260401, 20270331);
        return rows.at(1).income;
    };
    // This first run matters: figures remembered from it would show up as 0 again in the last
    // check.
    EXPECT_EQ(bharat_income(), 0);
    {
        // Another connection (the business's own window, a sync) adds an entry.
        dg2::Biz bharat(g.folder.bharat);
        bharat.journal(20260801, bharat.b.ledger_by_name("Cash")->id, bharat.find("Sales"), 440000);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        bharat.journal(20260802, bharat.b.ledger_by_name("Cash")->id, bharat.find("Sales"), 10000);
    }
    // 440000 + 10000, written through two connections opened and closed one after the other since
    // the first run.
    EXPECT_EQ(bharat_income(), 450000);
}

}  // namespace
