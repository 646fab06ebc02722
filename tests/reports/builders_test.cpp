// The report builders on the fixture company: figures that must agree
// across reports, what the books leave out, the dispatcher's guards, and
// golden CSV texts of every report of the fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "books/company_create.h"
#include "foundation/util.h"
#include "reports/opening_difference.h"
#include "reports/report.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/support/test_support.h"

using namespace reports;

namespace {

// Runs reports on one set of books and compares their figures with each other, with known amounts
// or with stored CSV texts. The suite builds the fixture company once in a temporary folder and
// shares it through static pointers, so a test that changes the books must put them back. A test
// fills an RQuery, by run() or by hand, passes it to run_report and reads the cells, links, totals
// and notes of the returned RTable. The opening-balance test stands apart and creates a company of
// its own, because it adds ledgers and moves openings.
class Builders : public ::testing::Test {
public:
    static inline testsupport::TempDir* dir = nullptr;
    static inline Books* books = nullptr;
    static inline rt::Fixture fx;

    static void SetUpTestSuite() {
        dir = new testsupport::TempDir();
        std::filesystem::create_directories(dir->path() / "10001");
        books = new Books();
        fx = rt::build_fixture(*books, (dir->path() / "10001" / "books.db").string());
    }
    // The books are deleted before the temporary folder in which their books.db lies.
    static void TearDownTestSuite() {
        delete books;
        delete dir;
    }

    // The defaults cover the financial year from 1 April 2026 to 31 March 2027, so most calls name
    // only the key and what differs. Dates are whole numbers in the form yyyymmdd.
    RTable run(const std::string& key, int from = 20260401, int to = 20270331, std::int64_t id = 0,
               const std::string& sub = {}, bool detailed = false) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.id = id;
        q.sub = sub;
        q.detailed = detailed;
        return run_report(*books, q);
    }
    // Compares the trimmed first cell, so a row indented with spaces is still found. The result
    // points into the section: the caller must keep the table in a variable while using it, and
    // must expect nullptr when no row matches.
    static const RRow* find_row(const RSection& s, const std::string& first) {
        for (const RRow& r : s.rows)
            if (trim(r.cells[0]) == first) return &r;
        return nullptr;
    }
};

// A bank opened with 2,00,000 and no capital: the difference in opening
// balances says what it means where it shows, and putting it to the owner's
// capital balances the openings.
TEST(OpeningDifference, SaidWhereItShowsAndPutToTheOwnersCapital) {
    testsupport::TempDir dir;
    CompanyInfo info;
    info.name = "Sharma Traders";
    info.state = "Karnataka";
    Books b;
    b.open_company(new_company(dir.str("Data"), info, 0));
    Ledger bank;
    bank.name = "Canara Bank Current";
    bank.grp = b.group_id_by_name("Bank Accounts");
    // Amounts are in paise with debits positive, so 20000000 is a debit opening of 2,00,000.00.
    bank.opening = 20000000;
    b.save_ledger(bank);
    // The books are captured by reference, so each call reports the openings as they stand at that
    // moment, before and after the difference is put to capital. The period runs 364 days past the
    // first day of the books, which makes 365 days with both ends counted.
    auto report = [&b](const char* key) {
        RQuery q;
        q.key = key;
        q.from = b.company.books_from;
        q.to = add_days(b.company.books_from, 364);
        return run_report(b, q);
    };
    // Looks through all the sections, since the balance sheet has two and the row may stand in
    // either.
    auto difference_row = [](const RTable& t) {
        for (const RSection& s : t.sections)
            for (const RRow& r : s.rows)
                if (trim(r.cells[0]) == "Difference in opening balances") return true;
        return false;
    };
    const std::string said =
        "Opening balances differ by 2,00,000.00: the debit openings are the larger - usually the owner's capital "
        "has no opening yet (give it one, or correct the openings)";
    for (const char* key : {"bs", "tb"}) {
        SCOPED_TRACE(key);
        const RTable t = report(key);
        EXPECT_TRUE(difference_row(t));
        ASSERT_FALSE(t.notes.empty());
        EXPECT_EQ(t.notes.front(), said);
    }
    // The difference carries the sign of the larger side: positive here, where the debit openings
    // exceed the credits.
    EXPECT_EQ(opening_difference(b), 20000000);

    // The call returns the name of the ledger that took the difference, or an empty string when
    // there was none to put. The ledger is therefore looked up by name for the checks that follow.
    const std::string capital = put_opening_difference_to_capital(b);
    ASSERT_FALSE(capital.empty());
    const Ledger* owner = b.ledger_by_name(capital);
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(b.group_is_under(owner->grp, "Capital Account"));
    // The capital takes the opposite sign: -20000000 against the bank's 20000000 brings the sum of
    // the openings to 0.
    EXPECT_EQ(owner->opening, -20000000);
    EXPECT_EQ(opening_difference(b), 0);
    for (const char* key : {"bs", "tb"}) {
        SCOPED_TRACE(key);
        const RTable t = report(key);
        EXPECT_FALSE(difference_row(t));
        // The note may be gone or another one may come first. The emptiness test must stand before
        // front(), which may not be called on an empty vector.
        EXPECT_TRUE(t.notes.empty() || t.notes.front() != said);
    }
    EXPECT_EQ(put_opening_difference_to_capital(b), "");  // nothing left to put

    // A credit opening too large goes the other way, into the same ledger.
    Ledger loan;
    loan.name = "Bank Loan";
    loan.grp = b.group_id_by_name("Loans (Liability)");
    loan.opening = -5000000;
    b.save_ledger(loan);
    EXPECT_EQ(opening_difference(b), -5000000);
    EXPECT_NE(report("bs").notes.front().find("the credit openings are the larger"), std::string::npos);
    EXPECT_EQ(put_opening_difference_to_capital(b), capital);
    // The new difference is added to the opening already there and does not replace it: -20000000
    // + 5000000 = -15000000. With the bank at 20000000 and the loan at -5000000 the openings again
    // sum to 0.
    EXPECT_EQ(b.ledger_by_name(capital)->opening, -15000000);
}

TEST_F(Builders, StatementsAgreeWithEachOther) {
    // Two full years and a stretch from 15 October to 14 February, so the agreement is also tested
    // on a period that starts and ends inside a month and crosses the calendar year.
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, std::pair{20270401, 20280331},
                                   std::pair{20261015, 20270214}}) {
        SCOPED_TRACE(std::to_string(from));
        const RTable tb = run("tb", from, to);
        ASSERT_EQ(tb.sections.size(), 1u);
        EXPECT_EQ(tb.sections[0].total.cells[1], tb.sections[0].total.cells[2]);
        EXPECT_EQ(find_row(tb.sections[0], "Difference in opening balances"), nullptr);
        const RTable bs = run("bs", from, to);
        ASSERT_EQ(bs.sections.size(), 2u);
        EXPECT_EQ(bs.sections[0].total.cells[1], bs.sections[1].total.cells[1]);
        EXPECT_EQ(find_row(bs.sections[0], "Difference in opening balances"), nullptr);
        const RTable pl = run("pl", from, to);
        // The detailed balance sheet is fetched for its Current Period row, which must repeat the
        // result of the profit and loss account.
        const RTable bsd = run("bs", from, to, 0, {}, true);
        const RRow* profit = find_row(pl.sections[0], "Nett Profit");
        const RRow* loss = find_row(pl.sections[1], "Nett Loss");
        const RRow* cur = find_row(bsd.sections[0], "Current Period");
        ASSERT_TRUE((profit || loss) && cur);
        // A profit must match as it stands, while a loss must appear in the balance sheet with (-)
        // before it: a Nett Loss of 500.00 is expected as (-)500.00. Only one of the two rows
        // needs to exist.
        EXPECT_EQ(profit ? profit->cells[1] : "(-)" + loss->cells[1], cur->cells[1]);
        // The ledger's three views end on the same balance.
        const RTable lv = run("ledger", from, to, fx.bank);
        const RTable lm = run("lmonth", from, to, fx.bank);
        const RTable cb = run("cashbank", from, to);
        // The monthly view's closing text is trimmed and cut to the length of the ledger view's
        // text, so whatever follows the figure there is not compared.
        EXPECT_EQ(lv.sections[0].tail[0].cells[4], trim(lm.sections[0].tail[0].cells[3]).substr(0, lv.sections[0].tail[0].cells[4].size()));
        const RRow* bank_line = find_row(cb.sections[0], "State Bank");
        ASSERT_TRUE(bank_line);
        EXPECT_EQ(bank_line->cells[1], lv.sections[0].tail[0].cells[4]);
    }
}

TEST_F(Builders, VouchersTheBooksLeaveOutAreListedButNotCounted) {
    const RTable db = run("daybook", 20260601, 20260731);
    int optional = 0, cancelled = 0;
    for (const RRow& r : db.sections[0].rows) {
        if (r.cells[1].find("[Optional]") != std::string::npos) {
            ++optional;
            EXPECT_TRUE(r.italic);
        }
        if (r.cells[1].find("(cancelled)") != std::string::npos) {
            ++cancelled;
            EXPECT_TRUE(r.italic);
        }
    }
    EXPECT_EQ(optional, 1);
    EXPECT_EQ(cancelled, 1);
    // The total is rebuilt from the top-level rows that are not italic, which leaves out the
    // optional and cancelled vouchers found above. Rows at deeper levels are skipped so that
    // details are not added to their voucher. The texts are parsed back to paise to add them
    // exactly.
    std::int64_t debit = 0;
    for (const RRow& r : db.sections[0].rows)
        if (r.level == 0 && !r.italic) debit += parse_amount_text(r.cells[4]);
    EXPECT_EQ(db.sections[0].total.cells[4], format_paise(debit));
    const RTable rent = run("ledger", 20260401, 20280331, fx.rent);
    // Twenty-four months of rent at 15,000.00 over the two years make 3,60,000.00.
    EXPECT_EQ(rent.sections[0].total.cells[4], format_paise(24 * 1500000));
}

TEST_F(Builders, RegistersDropTheUnusedColumnAndRunTotals) {
    RQuery q;
    q.key = "daybook";
    q.sub = "Sales";
    q.from = 20260401;
    q.to = 20260630;
    // This adds the Running Total column at the end. Its value on the last row must equal the
    // total of the Amount column, which is cell 4.
    q.running = true;
    const RTable t = run_report(*books, q);
    EXPECT_EQ(t.title, "Sales Register");
    EXPECT_EQ(t.sections[0].headers,
              (std::vector<std::string>{"Date", "Particulars", "Vch Type", "Vch No.", "Amount", "Running Total"}));
    EXPECT_EQ(t.sections[0].rows.back().cells.back(), t.sections[0].total.cells[4]);
    // The same query is used again with another key and period; the voucher type Sales stays set.
    q.key = "register";
    q.from = 20270110;
    q.to = 20270305;
    const RTable m = run_report(*books, q);
    // 10 January to 5 March touches three months, so three rows are due. The first link starts on
    // the 10th and the last ends on the 5th: a drill-down stays inside the period asked for
    // instead of opening whole months.
    ASSERT_EQ(m.sections[0].rows.size(), 3u);
    EXPECT_EQ(m.sections[0].rows[0].cells[0], "Jan-27");
    EXPECT_EQ(m.sections[0].rows[0].link, "daybook:0:20270110:20270131:Sales");
    EXPECT_EQ(m.sections[0].rows[2].link, "daybook:0:20270301:20270305:Sales");
    EXPECT_EQ(m.sections[0].headers[1], "Amount");
}

TEST_F(Builders, MonthLoopsRefuseAPeriodWithoutDates) {
    for (const char* key : {"lmonth", "register"}) {
        SCOPED_TRACE(key);
        // One query serves both keys, with id for the ledger's months and sub for the register's
        // voucher type. The start date is never set, and the builder must throw rather than count
        // months from it.
        RQuery q;
        q.key = key;
        q.id = fx.bank;
        q.sub = "Sales";
        q.to = 20270331;
        EXPECT_THROW(run_report(*books, q), std::runtime_error);
    }
}

TEST_F(Builders, TheDispatcherRestoresThePlaceAndTheGroupsAlsoOnFailure) {
    // The lambda is called at once and keeps each ledger's group in the order of the list, to be
    // compared after one report that succeeds and one that throws.
    const auto groups_before = [&] {
        std::vector<std::int64_t> g;
        for (const Ledger& l : books->ledgers) g.push_back(l.grp);
        return g;
    }();
    // A value other than the usual 0 shows whether the dispatcher puts back the caller's branch or
    // merely clears it.
    books->working_branch = 7;
    RQuery q;
    q.key = "tb";
    q.branch = -1;
    q.from = 20260401;
    q.to = 20270331;
    const RTable t = run_report(*books, q);
    EXPECT_NE(t.subtitle.find("   |   "), std::string::npos);
    EXPECT_EQ(books->working_branch, 7);
    // The query keeps its branch, so this run fails while a branch is asked for, and the working
    // branch must be 7 again after the exception.
    q.key = "lmonth";
    q.from = 0;
    EXPECT_THROW(run_report(*books, q), std::runtime_error);
    EXPECT_EQ(books->working_branch, 7);
    // Later tests share these books, so the branch is set back to 0 here.
    books->working_branch = 0;
    std::vector<std::int64_t> after;
    for (const Ledger& l : books->ledgers) after.push_back(l.grp);
    EXPECT_EQ(after, groups_before);
    // Keys are case-sensitive: ledger is a report, Ledger is not. By contrast salreg has a title
    // but no builder, and gives a table with that title and a single note instead of an error.
    EXPECT_EQ(run("Ledger").title, "Unknown report");
    const RTable missing = run("salreg");
    EXPECT_EQ(missing.title, report_title("salreg"));
    ASSERT_EQ(missing.notes.size(), 1u);
    EXPECT_NE(missing.notes[0].find("is not available in this build yet"), std::string::npos);
}

// A module above the reports builds its own keys through the dispatcher,
// which stamps the request on the table as for its own reports; adding a key
// again replaces its builder.
TEST_F(Builders, ModulesAddReportBuilders) {
    // This must run before the first add_report_builder call, while the key is still unknown.
    EXPECT_EQ(run("zz_module").title, "Unknown report");
    add_report_builder("zz_module", [](Books&, const RQuery& q) {
        RTable t;
        t.title = "First " + q.sub;
        return t;
    });
    EXPECT_EQ(run("zz_module", 20260401, 20260430, 0, "b2b").title, "First b2b");
    add_report_builder("zz_module", [](Books&, const RQuery&) {
        RTable t;
        t.title = "Second";
        return t;
    });
    // The second builder fills in only the title, so the key and dates checked below can come only
    // from the dispatcher.
    const RTable t = run("zz_module", 20260401, 20260430);
    EXPECT_EQ(t.title, "Second");
    EXPECT_EQ(t.key, "zz_module");
    EXPECT_EQ(t.from, 20260401);
    EXPECT_EQ(t.to, 20260430);
}

TEST_F(Builders, EqualSortKeysKeepOneOrder) {
    // Two open bills of one date: the order is fixed by party, then voucher.
    const RTable a = run("receivable", 20260401, 20270331);
    const RTable b = run("receivable", 20260401, 20270331);
    EXPECT_EQ(table_csv(a), table_csv(b));
    // Neighbouring rows are compared from the second row on, so a list of one row or none passes.
    // Only pairs with equal first and third cells that both link to vouchers are held to the
    // order.
    for (std::size_t i = 1; i < a.sections[0].rows.size(); ++i) {
        const RRow& x = a.sections[0].rows[i - 1];
        const RRow& y = a.sections[0].rows[i];
        if (x.cells[0] == y.cells[0] && x.cells[2] == y.cells[2] && x.link.rfind("voucher:", 0) == 0 &&
            y.link.rfind("voucher:", 0) == 0) {
            // Skips the eight characters of the voucher: prefix and compares the ids as numbers.
            // As text, 10 would come before 9.
            EXPECT_LT(std::atoll(x.link.c_str() + 8), std::atoll(y.link.c_str() + 8));
        }
    }
}

// Every report of the fixture, as CSV text, against the stored texts.
// KP_UPDATE_GOLDEN=1 writes them afresh.
TEST_F(Builders, GoldenCsvTexts) {
    // One report run: file names the stored text without its .csv ending, and the other fields go
    // to run() in its own order.
    struct Case {
        const char* file;
        const char* key;
        int from, to;
        std::int64_t id;
        const char* sub;
        bool detailed;
    };
    const Case cases[] = {
        {"tb", "tb", 20260401, 20270331, 0, "", false},
        {"tb_fy2_detailed", "tb", 20270401, 20280331, 0, "", true},
        {"group_current_assets", "group", 20260401, 20270331, books->group_id_by_name("Current Assets"), "", true},
        {"bs", "bs", 20270401, 20280331, 0, "", false},
        {"pl", "pl", 20260401, 20270331, 0, "", true},
        {"ledger_debtor", "ledger", 20260401, 20260930, fx.debtor, "", false},
        {"lmonth_bank", "lmonth", 20260415, 20270320, fx.bank, "", false},
        {"daybook", "daybook", 20260501, 20260531, 0, "", true},
        {"register_payment", "register", 20260401, 20270331, 0, "Payment", false},
        {"cashbank", "cashbank", 20260401, 20270331, 0, "", false},
        {"receivable", "receivable", 20270401, 20280331, 0, "", false},
        {"payable_ageing", "payable", 20270401, 20280331, 0, "", true},
        {"coa", "coa", 20260401, 20270331, 0, "", false},
        {"dimsum", "dimsum", 20260401, 20270331, 0, "Branch", false},
    };
    const char* env = std::getenv("KP_FIXTURES");
    // Without KP_FIXTURES the folder is found from the path of this source file as the compiler
    // was given it, one level up in fixtures.
    const std::string root = env ? env : (std::filesystem::path(__FILE__).parent_path() / ".." / "fixtures").string();
    // Only the presence of the variable counts, so setting it to 0 also rewrites the texts.
    const bool update = std::getenv("KP_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = table_csv(run(c.key, c.from, c.to, c.id, c.sub, c.detailed));
        const std::filesystem::path path = std::filesystem::path(root) / "reports" / (std::string(c.file) + ".csv");
        // In this mode the text is written and the comparison skipped, so a passing run says
        // nothing about the figures.
        if (update) {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << text;
            continue;
        }
        // Binary mode here and in writing keeps line ends as they are, so the comparison is byte
        // for byte. A file that cannot be opened ends the test at once, and the cases after it are
        // not compared.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path;
        std::stringstream want;
        want << in.rdbuf();
        EXPECT_EQ(text, want.str());
    }
}

}  // namespace
