// A login kept to one branch or one tender reads only that place's figures:
// every report built through the one report road (so also their exports and
// prints, which take the built table), the Modern home's figures, drill-downs
// to another place, and the reports of whole businesses, which are refused.
// Three logins of one company (the whole company, branch North, tender Site
// 4 of North) against figures worked out by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "books/users.h"
#include "reports/report.h"
#include "tests/books/voucher_fixture.h"
#include "tests/support/app_harness.h"
#include "ui/modern/home.h"

namespace {

// The hand plan (rupees), all in June 2026:
//   North          Interest Received 1,000.00; Rent paid 300.00
//   North, Site 4  Sales 650.00
//   South          Commission Received 1,800.00; Sales 200.00
//   Head Office    Interest Received 4,200.00
// every receipt into Cash and the rent paid from it. So the whole company's
// Cash is 7,550.00, its Indirect Incomes 7,000.00 and its incomes by branch
// North 1,650.00, South 2,000.00, Head Office 4,200.00; North's Cash is
// 1,350.00 and its Indirect Incomes 1,000.00; Site 4's Cash and Sales 650.00.
enum Scope { kWhole, kNorth, kSite };
const char* const kScopeNames[] = {"whole company", "branch North", "tender Site 4"};

class LoginScope : public vt::Company {
protected:
    std::int64_t north = 0, south = 0, site = 0, dam = 0, interest = 0, commission = 0;
    testsupport::AppHarness h;

    void SetUp() override {
        vt::Company::SetUp();
        reports::forget_figures();
        north = dim("Branch", "North");
        south = dim("Branch", "South");
        site = dim("Tender", "Site 4", north);
        dam = dim("Tender", "Dam 2", south);
        interest = ledger("Interest Received", "Indirect Incomes");
        commission = ledger("Commission Received", "Indirect Incomes");
        placed(voucher("Receipt", 20260605, {{cash, 100000}, {interest, -100000}}), north, 0);
        placed(voucher("Sales", 20260610, {{cash, 65000}, {sales, -65000}}), north, site);
        placed(voucher("Payment", 20260612, {{expense, 30000}, {cash, -30000}}), north, 0);
        placed(voucher("Receipt", 20260615, {{cash, 180000}, {commission, -180000}}), south, 0);
        placed(voucher("Sales", 20260616, {{cash, 20000}, {sales, -20000}}), south, 0);
        placed(voucher("Receipt", 20260620, {{cash, 420000}, {interest, -420000}}), 0, 0);
        if (!users::has_password_hasher()) {
            users::PasswordHasher plain;  // tests only: no real work needed
            plain.hash = [](std::string_view pw) { return "test$" + std::string(pw); };
            plain.verify = [](std::string_view stored, std::string_view pw) { return stored == "test$" + std::string(pw); };
            users::set_password_hasher(plain);
        }
        users::store_user(b.db, "", {"Boss", "admin", true, ""}, "secret-1");
        users::store_user(b.db, "", {"Asha", "accountant", true, ""}, "secret-2");
        users::store_user(b.db, "", {"Ravi", "accountant", true, ""}, "secret-3");
        b.set_meta("uscope.asha", "B" + std::to_string(north));
        b.set_meta("uscope.ravi", "T" + std::to_string(site));
        b.db.close();
    }

    void placed(Voucher v, std::int64_t branch, std::int64_t tender) {
        v.branch = branch;
        v.tender = tender;
        save(v);
    }

    App& app() { return h.app(); }

    // Opens the company and logs in as the scope's user.
    void enter(Scope s) {
        app().load_company(path);
        static const char* const names[] = {"Boss", "Asha", "Ravi"};
        app().welcome_user(names[s], s == kWhole ? "admin" : "accountant");
        ASSERT_TRUE(app().company_open) << h.status();
        reports::forget_figures();
    }

    static reports::RQuery query(const std::string& key, const std::string& sub = {}, std::int64_t id = 0) {
        reports::RQuery q;
        q.key = key;
        q.sub = sub;
        q.id = id;
        q.from = 20260401;
        q.to = 20270331;
        return q;
    }

    static std::string cells_of(const reports::RRow& r) {
        std::string out;
        for (const std::string& c : r.cells) out += c + "|";
        return out;
    }

    // Every row of a section: the body, the total and the rows after it.
    static std::vector<const reports::RRow*> rows_of(const reports::RSection& s) {
        std::vector<const reports::RRow*> out;
        for (const reports::RRow& r : s.rows) out.push_back(&r);
        if (s.has_total) out.push_back(&s.total);
        for (const reports::RRow& r : s.tail) out.push_back(&r);
        return out;
    }

    // Every text of the table, a line a row (cells joined by "|").
    static std::string text_of(const reports::RTable& t) {
        std::string out = t.title + "\n" + t.subtitle + "\n";
        for (const reports::RSection& s : t.sections)
            for (const reports::RRow* r : rows_of(s)) out += cells_of(*r) + "\n";
        for (const std::string& n : t.notes) out += n + "\n";
        return out;
    }

    // The cells of the first row with a cell that begins with `label`,
    // joined by "|"; "<none>" when there is none.
    static std::string row_of(const reports::RTable& t, const std::string& label) {
        for (const reports::RSection& s : t.sections)
            for (const reports::RRow* r : rows_of(s))
                for (const std::string& c : r->cells)
                    if (c.rfind(label, 0) == 0) return cells_of(*r);
        return "<none>";
    }
};

// The amounts that lie outside each scope: none may show in its reports.
const std::vector<std::string>& outside(Scope s) {
    static const std::vector<std::string> north = {"4,200.00", "1,800.00", "2,000.00", "7,000.00",
                                                   "7,550.00", "7,850.00", "5,200.00", "200.00|"};
    static const std::vector<std::string> site = {"4,200.00", "1,800.00", "2,000.00", "7,000.00", "7,550.00",
                                                  "7,850.00", "5,200.00", "1,000.00", "1,350.00", "1,650.00",
                                                  "300.00"};
    static const std::vector<std::string> none;
    return s == kNorth ? north : s == kSite ? site : none;
}

TEST_F(LoginScope, EveryReportShowsTheLoginsOwnFiguresAgainstTheHandPlan) {
    struct Case {
        const char* name;
        const char* key;
        const char* sub;
        const char* row;             // how a cell of the row looked at begins ("" the whole table)
        const char* expected[3];     // text the row holds, per scope; "-" no such row or no amount in it
    };
    const Case cases[] = {
        {"trial balance current assets", "tb", "", "Current Assets", {"7,550.00", "1,350.00", "650.00"}},
        {"trial balance interest", "tb", "", "Indirect Incomes", {"7,000.00", "1,000.00", "-"}},
        {"profit and loss indirect incomes", "pl", "", "Indirect Incomes", {"7,000.00", "1,000.00", "-"}},
        {"profit and loss sales", "pl", "", "Sales Accounts", {"850.00", "650.00", "650.00"}},
        {"balance sheet cash", "bs", "", "Current Assets", {"7,550.00", "1,350.00", "650.00"}},
        {"branch-wise north", "dimsum", "Branch", "North", {"1,650.00", "1,650.00", "650.00"}},
        {"branch-wise south", "dimsum", "Branch", "South", {"2,000.00", "-", "-"}},
        {"branch-wise head office", "dimsum", "Branch", "Head Office", {"4,200.00", "-", "-"}},
        {"branch-wise total", "dimsum", "Branch", "Total", {"7,850.00", "1,650.00", "650.00"}},
        {"tender-wise site", "dimsum", "Tender", "Site 4", {"650.00", "650.00", "650.00"}},
        {"tender-wise total", "dimsum", "Tender", "Total", {"7,850.00", "1,650.00", "650.00"}},
        {"day book", "daybook", "", "", {"4,200.00", "1,000.00", "650.00"}},
        {"cash book", "cashbank", "", "Cash", {"7,550.00", "1,350.00", "650.00"}},
        {"dashboard", "dashboard", "", "", {"850.00", "650.00", "650.00"}},
    };
    for (Scope s : {kWhole, kNorth, kSite}) {
        SCOPED_TRACE(kScopeNames[s]);
        enter(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const reports::RTable t = reports::run_report(app().books, query(c.key, c.sub));
            const std::string seen = *c.row ? row_of(t, c.row) : text_of(t);
            const std::string want = c.expected[s];
            if (want == "-") {
                EXPECT_TRUE(seen == "<none>" || seen.find(".00") == std::string::npos) << seen;
            } else {
                EXPECT_NE(seen.find(want), std::string::npos) << "want " << want << " in\n" << text_of(t);
            }
            // What an export writes is the built table.
            const std::string csv = reports::table_csv(t);
            for (const std::string& amount : outside(s)) EXPECT_EQ(csv.find(amount), std::string::npos) << amount;
        }
        // The ledger of Interest Received: 1,000.00 North's, 4,200.00 the head office's.
        const std::string ledger = text_of(reports::run_report(app().books, query("ledger", "", interest)));
        EXPECT_EQ(ledger.find("1,000.00") != std::string::npos, s != kSite) << ledger;
        EXPECT_EQ(ledger.find("4,200.00") != std::string::npos, s == kWhole) << ledger;
        app().close_company();
    }
}

TEST_F(LoginScope, NoReportOfAKeptLoginShowsAnotherPlacesFigures) {
    // Every report of the menu: built with the login's own figures, or
    // refused in its words; and the working place is back as it was.
    for (Scope s : {kNorth, kSite}) {
        SCOPED_TRACE(kScopeNames[s]);
        enter(s);
        const std::int64_t branch = app().books.working_branch, tender = app().books.working_tender;
        for (const reports::MenuEntry& e : reports::report_menu()) {
            SCOPED_TRACE(e.key + " " + e.sub);
            std::string text;
            try {
                text = text_of(reports::run_report(app().books, query(e.key, e.sub)));
            } catch (const std::exception& ex) {
                text = ex.what();
            }
            for (const std::string& amount : outside(s)) EXPECT_EQ(text.find(amount), std::string::npos) << amount << "\n" << text;
            EXPECT_EQ(app().books.working_branch, branch);
            EXPECT_EQ(app().books.working_tender, tender);
        }
        app().close_company();
    }
}

TEST_F(LoginScope, ReportsOfWholeBusinessesAreRefusedToAKeptLogin) {
    struct Case {
        const char* key;
        const char* title;
    };
    const Case cases[] = {{"grppl", "Group Profit & Loss"}, {"grpbs", "Group Balance Sheet"},
                          {"grpsum", "Business-wise Summary"}, {"audit", "Audit Trail"}};
    for (Scope s : {kWhole, kNorth, kSite}) {
        SCOPED_TRACE(kScopeNames[s]);
        enter(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const std::string place = s == kNorth ? "Branch: North" : "Tender: Site 4";
            try {
                reports::run_report(app().books, query(c.key));
                EXPECT_EQ(s, kWhole) << "not refused";
            } catch (const std::runtime_error& ex) {
                ASSERT_NE(s, kWhole) << ex.what();
                EXPECT_EQ(std::string(ex.what()), "Your login sees " + place + " only: " + c.title +
                                                      " is kept to logins of the whole company");
            }
        }
        app().close_company();
    }
}

TEST_F(LoginScope, TendersOutsideTheScopeAreNeitherListedNorStated) {
    for (Scope s : {kWhole, kNorth, kSite}) {
        SCOPED_TRACE(kScopeNames[s]);
        enter(s);
        const reports::RTable list = reports::run_report(app().books, query("tenderreg"));
        EXPECT_NE(row_of(list, "Site 4"), "<none>") << text_of(list);
        EXPECT_EQ(row_of(list, "Dam 2") == "<none>", s != kWhole) << text_of(list);
        // Dam 2 of South: its partners' statement is the whole company's to read.
        try {
            reports::run_report(app().books, query("tpstmt", "", dam));
            EXPECT_EQ(s, kWhole) << "not refused";
        } catch (const std::runtime_error& ex) {
            EXPECT_NE(s, kWhole) << ex.what();
            EXPECT_EQ(std::string(ex.what()),
                      std::string("Your login sees ") + (s == kNorth ? "Branch: North" : "Tender: Site 4") + " only");
        }
        const reports::RTable own = reports::run_report(app().books, query("tpstmt", "", site));
        EXPECT_NE(text_of(own).find("650.00"), std::string::npos) << text_of(own);
        app().close_company();
    }
}

TEST_F(LoginScope, DrillDownToAnotherPlaceIsRefusedAndToItsOwnKept) {
    enter(kNorth);
    reports::RQuery summary = query("dimsum", "Branch");
    // North's own line opens North's Profit & Loss.
    const reports::RTable own = reports::run_report(app().books, reports::parse_drill(summary, "dimpl:B:" + std::to_string(north)));
    EXPECT_NE(row_of(own, "Indirect Incomes").find("1,000.00"), std::string::npos) << text_of(own);
    // South's, typed or left from another login's view, is refused.
    for (const std::string& link : {"dimpl:B:" + std::to_string(south), std::string("dimpl:B:-1")}) {
        SCOPED_TRACE(link);
        try {
            reports::run_report(app().books, reports::parse_drill(summary, link));
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& ex) {
            EXPECT_STREQ(ex.what(), "Your login sees Branch: North only");
        }
        EXPECT_EQ(app().books.working_branch, north);
    }
    app().close_company();

    // A tender's login: a tender of its own branch is not its own either.
    enter(kSite);
    summary = query("dimsum", "Tender");
    EXPECT_THROW(reports::run_report(app().books, reports::parse_drill(summary, "dimpl:B:" + std::to_string(south))),
                 std::runtime_error);
    const reports::RTable tender = reports::run_report(app().books, reports::parse_drill(summary, "dimpl:T:" + std::to_string(site)));
    EXPECT_NE(row_of(tender, "Sales Accounts").find("650.00"), std::string::npos) << text_of(tender);
}

TEST_F(LoginScope, ModernHomeFiguresAreTheLoginsOwn) {
    // The month's nett profit on the Modern home: 7,550.00, 1,350.00, 650.00.
    const std::int64_t expected[] = {755000, 135000, 65000};
    for (Scope s : {kWhole, kNorth, kSite}) {
        SCOPED_TRACE(kScopeNames[s]);
        enter(s);
        mui::HomeWork work(app().books, 20260630);
        work.run_all();
        EXPECT_EQ(work.result().net_profit, expected[s]);
        // The branches card lists branches only for the whole company.
        EXPECT_EQ(work.result().branches.empty(), s != kWhole);
        app().close_company();
    }
}

}  // namespace
