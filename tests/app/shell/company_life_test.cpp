// Opening, entering and closing a company: the login hand-over and the rights
// that fail closed, the working place read back, the online link kept, a step
// run rolled back by the close, the upgrade of an older company, and the fill
// of the stock edges that entering a company runs when they wait.
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "app/popups.h"
#include "app/progress_screen.h"
#include "books/schema.h"
#include "foundation/db.h"
#include "tests/app/shell/shell_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string meta_of(const std::string& path, const std::string& key) {
    Books b;
    b.open_company(path);
    return b.get_meta(key, "<none>");
}

void set_meta_of(const std::string& path, const std::string& key, const std::string& value) {
    Books b;
    b.open_company(path);
    b.set_meta(key, value);
}

}  // namespace

TEST_F(ShellTest, CompanyWithoutUsersIsEnteredAndClosed) {
    const std::string path = make_company("Alpha Traders");
    app().load_company(path);
    ASSERT_TRUE(app().company_open) << h.status();
    EXPECT_EQ(app().section, "home");
    EXPECT_EQ(app().books.company.name, "Alpha Traders");
    EXPECT_NE(app().period_from, 0);
    EXPECT_TRUE(app().at_home());
    EXPECT_TRUE(app().has_right("backup_data"));
    EXPECT_NO_THROW(app().require_right("alter_company"));
    ASSERT_TRUE(app().books.rights_check);

    app().close_company();
    EXPECT_FALSE(app().company_open);
    EXPECT_FALSE(app().books.db.is_open());
    ASSERT_EQ(h.depth(), 1u);
    EXPECT_EQ(h.top_title(), "Select Company");
}

TEST_F(ShellTest, LoginUsersKeepTheCompanyClosedAndEveryRightRefused) {
    const std::string path = make_company("Beta Stores");
    add_user(path, "clerk", "viewer");
    app().load_company(path);
    EXPECT_FALSE(app().company_open);
    EXPECT_TRUE(app().books.db.is_open());
    for (const char* right : {"view_reports", "backup_data", "restore_data", "alter_company", "import_data"}) {
        SCOPED_TRACE(right);
        EXPECT_FALSE(app().has_right(right));
        try {
            app().require_right(right);
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& ex) {
            EXPECT_STREQ(ex.what(), "Log in to Beta Stores first");
        }
    }
    // The data menu offers no backup, restore or import while the login waits.
    std::vector<std::string> rows;
    for (auto& r : data_menu_rows(app())) rows.push_back(r.first);
    EXPECT_EQ(rows, (std::vector<std::string>{"#Data Path", "Data Path / Specify Path (" + data() + ")"}));
    EXPECT_THROW(use_data_path(app(), data(), false), std::runtime_error);
    // The global keys that reach the company do nothing while the login waits.
    h.press(plat::VK_F11);
    h.alt('G');
    EXPECT_FALSE(app().company_open);

    app().welcome_user("clerk", "viewer");
    ASSERT_TRUE(app().company_open);
    EXPECT_EQ(h.status(), "Welcome, clerk (Viewer (reports only))");
    EXPECT_TRUE(app().has_right("view_reports"));
    EXPECT_FALSE(app().has_right("backup_data"));
    EXPECT_EQ(app().books.history_user, "clerk");
    try {
        app().books.rights_check("enter_vouchers");
        FAIL() << "not refused";
    } catch (const std::runtime_error& ex) {
        EXPECT_STREQ(ex.what(), "Your role (Viewer (reports only)) cannot enter vouchers in this company");
    }
    // Every refusal reads as a sentence, the task rights of the Modern forms too.
    struct Refusal {
        const char* right;
        const char* text;
    } refusals[] = {
        {"sales", "Your role (Viewer (reports only)) cannot make sales in this company"},
        {"purchase", "Your role (Viewer (reports only)) cannot enter purchases in this company"},
        {"payments", "Your role (Viewer (reports only)) cannot enter payments in this company"},
        {"expenses", "Your role (Viewer (reports only)) cannot enter expenses in this company"},
        {"service", "Your role (Viewer (reports only)) cannot enter service jobs in this company"},
        {"stock_audit", "Your role (Viewer (reports only)) cannot use stock_audit in this company"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.right);
        try {
            app().require_right(r.right);
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& ex) {
            EXPECT_STREQ(ex.what(), r.text);
        }
    }
    app().close_company();
    EXPECT_TRUE(app().user.empty());
    EXPECT_TRUE(app().has_right("backup_data"));  // no company: nothing restricted
}

TEST_F(ShellTest, WorkingPlaceIsReadBackOnEntering) {
    // Places are given as "b<n>" or "t<n>": the n-th branch or tender made below.
    struct Case {
        const char* name;
        const char* mbview;  // with b0/b1/t0 standing for the ids
        const char* uscope;  // of user "ravi"
        const char* role;
        int branch, tender;  // -1 head office, 0 none, 1 the first branch, 2 the second, 3 the tender
        bool locked;
    };
    const Case cases[] = {
        {"branch alone", "b1", nullptr, nullptr, 1, 0, false},
        {"head office", "-1|0", nullptr, nullptr, -1, 0, false},
        {"branch and tender", "b2|t", nullptr, nullptr, 2, 3, false},
        {"nothing stored", nullptr, nullptr, nullptr, 0, 0, false},
        {"login fixed to a branch", "b1|0", "Bb2", "accountant", 2, 0, true},
        {"login fixed to a tender", "b1|0", "Tt", "accountant", 0, 3, true},
        {"admin keeps the stored view", "b1|t", "Bb2", "admin", 1, 3, false},
        {"login fixed to branch 0 is the head office", "b1|0", "B0", "accountant", -1, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make_company("Place " + std::to_string(++n));
        std::int64_t ids[4] = {0, 0, 0, 0};
        {
            Books b;
            b.open_company(path);
            for (int i = 1; i <= 3; ++i) {
                Dim d;
                d.dkind = i == 3 ? "Tender" : "Branch";
                d.name = "Place " + std::to_string(i);
                ids[i] = b.save_dim(d);
            }
        }
        auto expand = [&](std::string text) {
            for (const auto& [mark, id] : {std::pair{"b1", ids[1]}, std::pair{"b2", ids[2]}, std::pair{"t", ids[3]}}) {
                const auto at = text.find(mark);
                if (at != std::string::npos) text.replace(at, std::string(mark).size(), std::to_string(id));
            }
            return text;
        };
        auto id_of = [&](int k) -> std::int64_t { return k <= 0 ? k : ids[k]; };
        if (c.mbview) set_meta_of(path, "cfg.mbview", expand(c.mbview));
        if (c.uscope) set_meta_of(path, "uscope.ravi", expand(c.uscope));
        if (c.role) add_user(path, "Ravi", c.role);
        app().load_company(path);
        if (c.role) app().welcome_user("Ravi", c.role);
        ASSERT_TRUE(app().company_open) << h.status();
        EXPECT_EQ(app().books.working_branch, id_of(c.branch));
        EXPECT_EQ(app().books.working_tender, id_of(c.tender));
        EXPECT_EQ(app().scope_locked, c.locked);
        // The books hold the login's place for the reports, whatever place
        // they are asked for.
        EXPECT_EQ(app().books.scope_branch, c.locked ? id_of(c.branch) : 0);
        EXPECT_EQ(app().books.scope_tender, c.locked ? id_of(c.tender) : 0);
        app().close_company();
        EXPECT_FALSE(app().books.scoped());
    }
}

TEST_F(ShellTest, OpeningByPathKeepsTheOnlineLink) {
    const std::string path = make_company("Gamma Online");
    set_meta_of(path, "sync_company", "co-123");
    app().load_company(path);
    ASSERT_TRUE(app().company_open);
    EXPECT_EQ(app().books.get_meta("sync_company"), "co-123");
    EXPECT_TRUE(app().online_company.id.empty());
}

TEST_F(ShellTest, OpeningAFileThatIsNoCompanyShowsTheListAgain) {
    const fs::path bad = fs::path(data()) / "10500" / "books.db";
    fs::create_directories(bad.parent_path());
    testsupport::write_file(bad, "not a database at all");
    app().load_company(bad.string());
    EXPECT_FALSE(app().company_open);
    EXPECT_FALSE(app().books.db.is_open());
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("is not a company database"), std::string::npos) << h.status();
    EXPECT_EQ(h.top_title(), "Select Company");
}

// A batch that holds a savepoint across steps is stopped and rolled back
// before the company closes; nothing of it stays in the file.
TEST_F(ShellTest, ClosingStopsAStepRunAndRollsItBack) {
    const std::string path = make_company("Delta Batch");
    app().load_company(path);
    ASSERT_TRUE(app().company_open);
    struct Batch {
        std::unique_ptr<db::Transaction> tx;
        int n = 0;
    };
    auto batch = std::make_shared<Batch>();
    bool stopped = false;
    app().run_steps(
        "Saving",
        [this, batch](StepState& st) {
            if (!batch->tx) batch->tx = std::make_unique<db::Transaction>(app().books.db);
            app().books.set_meta("batch." + std::to_string(batch->n++), "x");
            st.total = 1000000;
            st.done = batch->n;
            return true;
        },
        [] {}, [batch, &stopped] { batch->tx.reset(), stopped = true; }, "Stop?");
    h.advance(40);
    ASSERT_GT(batch->n, 0);
    app().close_company();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(meta_of(path, "batch.0"), "<none>");

    // The same at program exit: the run stops, then the closing copy is made.
    app().auto_backup = (h.home() / "Auto").string();
    app().load_company(path);
    batch->tx.reset();
    batch->n = 0;
    stopped = false;
    app().run_steps(
        "Saving",
        [this, batch](StepState& st) {
            if (!batch->tx) batch->tx = std::make_unique<db::Transaction>(app().books.db);
            app().books.set_meta("batch." + std::to_string(batch->n++), "x");
            st.total = 1000000;
            return true;
        },
        [] {}, [batch, &stopped] { batch->tx.reset(), stopped = true; }, "Stop?");
    h.advance(40);
    app().status_text.clear();
    app().shutdown();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(h.status().find("Auto backup"), std::string::npos) << h.status();
    EXPECT_EQ(meta_of(path, "batch.0"), "<none>");
    int copies = 0;
    for (const auto& e : fs::recursive_directory_iterator(h.home() / "Auto")) copies += e.path().extension() == ".db";
    EXPECT_EQ(copies, 2);  // the daily copy and the one made at exit
}

TEST_F(ShellTest, OlderCompanyIsOfferedTheUpgradeAndStoppingLeavesItAsItWas) {
    const std::string path = make_company("Epsilon Old");
    const std::vector<std::string> names = make_old_structure(path);
    ASSERT_EQ(names.size(), 14u);
    auto index_count = [&] {
        Books b;
        b.open_company(path);
        std::int64_t n = 0;
        for (const auto& name : names)
            n += db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='" + name + "'");
        return n;
    };

    const std::int64_t before = index_count();  // what opening itself makes
    app().load_company(path);
    auto* ask = h.top<ConfirmBox>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->question,
              "This company is in the older data structure (0 vouchers): big books open slowly. Upgrade now? A copy "
              "of the old file is kept");
    h.type("y");
    ASSERT_TRUE(h.top<ProgressScreen>());
    h.press(plat::VK_ESCAPE);
    h.type("y");
    EXPECT_EQ(h.status(), "Not upgraded - it will be asked again next time");
    EXPECT_EQ(app().books.data_version(), 3);
    app().close_company();
    EXPECT_EQ(index_count(), before);  // the indexes made before the stop went with it

    app().load_company(path);
    ASSERT_TRUE(h.top<ConfirmBox>());
    h.type("y");
    for (int i = 0; i < 200 && h.top<ProgressScreen>(); ++i) h.advance(150);
    EXPECT_EQ(h.status(), "Company data upgraded");
    EXPECT_EQ(app().books.data_version(), current_data_version);
    app().close_company();
    EXPECT_EQ(index_count(), 14);
    const fs::path copy = fs::path(path).parent_path() / "books-before-upgrade.db";
    ASSERT_TRUE(fs::exists(copy));
    Books old;
    old.open_company(copy.string());
    EXPECT_EQ(old.data_version(), 3);
}

// An upgrade killed while it copied the old file left the copy's part file
// (and perhaps SQLite's journal beside it): the next upgrade replaces them
// and completes. What cannot be replaced ends the upgrade in the user's
// words, with the company as it was.
TEST_F(ShellTest, LeftoversOfAKilledUpgradeCopyAreReplacedOrToldPlainly) {
    const char* refused =
        "The upgrade could not finish: the old file could not be copied to books-before-upgrade.db. The company is "
        "unchanged.";
    const struct {
        const char* name;
        bool part_file;   // "books-before-upgrade.db.part" holds a half copy
        bool journal;     // "books-before-upgrade.db.part-journal" is there
        bool part_folder; // the part name is a folder with a file in it
        const char* status;
    } cases[] = {
        {"half copy", true, false, false, "Company data upgraded"},
        {"half copy and its journal", true, true, false, "Company data upgraded"},
        {"journal alone", false, true, false, "Company data upgraded"},
        {"a folder under the part name", false, false, true, refused},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make_company("Zeta Killed " + std::to_string(++n));
        make_old_structure(path);
        const fs::path copy = fs::path(path).parent_path() / "books-before-upgrade.db";
        const std::string part = copy.string() + ".part";
        if (c.part_file) testsupport::write_file(part, std::string(5000, 'x'));
        if (c.journal) testsupport::write_file(part + "-journal", std::string(700, 'j'));
        if (c.part_folder) {
            fs::create_directories(part);
            testsupport::write_file(fs::path(part) / "keep.txt", "mine");
        }
        app().load_company(path);
        ASSERT_TRUE(h.top<ConfirmBox>());
        h.type("y");
        for (int i = 0; i < 200 && h.top<ProgressScreen>(); ++i) h.advance(150);
        EXPECT_EQ(h.status(), c.status);
        const bool upgraded = std::string(c.status) == "Company data upgraded";
        EXPECT_EQ(app().books.data_version(), upgraded ? current_data_version : 3);
        app().close_company();
        if (upgraded) {
            EXPECT_FALSE(fs::exists(part));
            EXPECT_FALSE(fs::exists(part + "-journal"));
            Books old;
            old.open_company(copy.string());
            EXPECT_EQ(old.data_version(), 3);
        } else {
            EXPECT_TRUE(fs::exists(fs::path(part) / "keep.txt")) << "what is not our file stays";
            EXPECT_FALSE(fs::exists(copy));
        }
    }
}

namespace {

// A company whose books began on 1 April 2025 with one FIFO item bought and
// sold that year, the closing stock of 31 August 2025 asked for then (which
// stored that year's month ends, as a report does), and a sale of 10 June
// 2026: entering it, the month ends of the year before wait to be dropped
// and the new year's edges to be stored.
std::string company_with_waiting_edges(const std::string& folder) {
    CompanyInfo info;
    info.name = "Zeta Stock";
    info.fy_from = 20250401;
    info.books_from = 20250401;
    const std::string path = new_company(folder, info, 0);
    Books b;
    b.open_company(path);
    db::exec_sql(b.db, "INSERT INTO items(name, valuation) VALUES('Zeta Bolt', 'FIFO')");
    const std::int64_t item = sqlite3_last_insert_rowid(b.db.handle());
    const auto line = [&](const char* type, int date, double qty, std::int64_t amount) {
        db::Statement v(b.db, "INSERT INTO vouchers(vtype, number, date) VALUES(?, 'Z', ?)");
        v.bind_int(b.vtype_by_name(type)->id).bind_int(date);
        v.run();
        db::Statement l(b.db, "INSERT INTO inv(voucher, seq, item, godown, qty, amount) VALUES(?, 0, ?, 0, ?, ?)");
        l.bind_int(sqlite3_last_insert_rowid(b.db.handle())).bind_int(item).bind_double(qty).bind_int(amount);
        l.run();
    };
    b.load_masters();
    line("Purchase", 20250510, 10, 100000);
    line("Purchase", 20250720, 10, 130000);
    line("Sales", 20250815, 12, 240000);
    b.closing_stocks({20250831});
    line("Sales", 20260610, 3, 63000);
    return path;
}

std::string stock_edge_dates(const std::string& path) {
    Books b;
    b.open_company(path);
    std::string out;
    db::Statement st(b.db, "SELECT date FROM stock_edges WHERE item=0 ORDER BY date");
    while (st.step()) out += std::to_string(sqlite3_column_int(st, 0)) + " ";
    return out;
}

}  // namespace

// Entering a company whose stock edges wait runs their fill behind the
// progress screen; stopped, it is offered again at the next entering, and
// once run it stores the year ends the first report reads (with their
// closing stock) and drops the month ends of the year before.
TEST_F(ShellTest, EnteringACompanyWhoseStockEdgesWaitRunsTheFill) {
    const std::string path = company_with_waiting_edges(data());
    const std::string made = "20250430 20250531 20250630 20250731 20250831 ";
    ASSERT_EQ(stock_edge_dates(path), made);
    app().load_company(path);
    auto* fill = h.top<ProgressScreen>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->heading, "Preparing the figures");
    h.press(plat::VK_ESCAPE);
    h.type("y");
    EXPECT_FALSE(h.top<ProgressScreen>());
    EXPECT_TRUE(app().at_home());
    app().close_company();
    EXPECT_EQ(stock_edge_dates(path), made);

    app().load_company(path);
    ASSERT_TRUE(h.top<ProgressScreen>());
    for (int i = 0; i < 200 && h.top<ProgressScreen>(); ++i) h.advance(150);
    EXPECT_FALSE(h.top<ProgressScreen>());
    EXPECT_TRUE(app().at_home());
    Books& b = app().books;
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM stock_edges WHERE item=-1"), 2);
    // FIFO: 8 of the 1,300.00 lot at the first year end, 5 at the next.
    EXPECT_EQ(b.closing_stocks({20260331, 20270331}), (std::vector<std::int64_t>{104000, 65000}));
    app().close_company();
    EXPECT_EQ(stock_edge_dates(path), "20260331 20260430 20260531 20270331 ");

    app().load_company(path);
    EXPECT_FALSE(h.top<ProgressScreen>());
    EXPECT_TRUE(app().at_home());
}
