// An employee move that a crash cut short is finished on the next open of
// either company by whoever opens it, a Viewer too (the move is a change an
// entitled user already made); what cannot be finished yet is named after
// the welcome and stays recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/notes.h"
#include "books/company_create.h"
#include "books/users.h"
#include "payroll/payroll.h"
#include "platform/keys.h"
#include "tests/support/app_harness.h"

namespace {

// Alpha Traders (with an Administrator and the Viewer meena) and Zeta
// Builders in the harness's data folder, Vijay Singh employed in Alpha and a
// move of his to Zeta killed after its first step, or after its second.
class Pay2MoveOpen : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    std::string alpha, zeta;
    std::int64_t vijay = 0;
    const std::string intent = "pay2moveopen01";

    std::string make(const std::string& name) {
        CompanyInfo info;
        info.name = name;
        info.state = "Rajasthan";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        return new_company(h.app().data_path, info, 0);
    }

    void SetUp() override {
        if (!users::has_password_hasher()) {
            users::PasswordHasher plain;  // tests only: no real work needed
            plain.hash = [](std::string_view pw) { return "test$" + std::string(pw); };
            plain.verify = [](std::string_view stored, std::string_view pw) {
                return stored == "test$" + std::string(pw);
            };
            users::set_password_hasher(plain);
        }
        alpha = make("Alpha Traders");
        zeta = make("Zeta Builders");
        Books a;
        a.open_company(alpha);
        users::ensure_user_table(a.db);
        users::store_user(a.db, "", users::User{"boss", users::kAdmin, true, ""}, "secret-1");
        users::store_user(a.db, "", users::User{"meena", users::kViewer, true, ""}, "secret-2");
        sal::Employee e;
        e.name = "Vijay Singh";
        e.salary = 2000000;
        e.joined = 20260401;
        sal::save_employee(a, e);
        vijay = e.ledger;
    }

    // The move as a kill left it: the intent in Alpha, and Zeta's side when
    // `other_written`; `to` is the path the intent names.
    void killed_move(bool other_written, const std::string& to) {
        Books a;
        a.open_company(alpha);
        a.set_meta("sal.move." + intent, std::to_string(vijay) + "|20260701|0|0|" + to);
        if (!other_written) return;
        Books z;
        z.open_company(zeta);
        sal::Employee there = sal::read_employee(a, vijay);
        there.ledger = 0;
        there.joined = 20260701;
        const std::int64_t id = sal::save_employee(z, there);
        z.set_meta("sal.moved." + intent, std::to_string(id));
        z.set_meta("sal.movefrom." + intent, alpha);
    }

    void open_as_viewer() {
        h.app().load_company(alpha);
        ASSERT_FALSE(h.app().company_open) << "Alpha asks for a login";
        h.app().welcome_user("meena", users::kViewer);
        ASSERT_TRUE(h.app().company_open) << h.status();
    }
};

TEST_F(Pay2MoveOpen, KilledMoveIsFinishedByAViewerOrByTheOtherCompanysOpen) {
    struct Case {
        const char* name;
        bool other_written;
        bool viewer_opens_alpha;  // else Zeta is opened (it has no logins)
    };
    const Case cases[] = {
        {"killed after the intent, Alpha opened by its Viewer", false, true},
        {"killed after Zeta's side, Alpha opened by its Viewer", true, true},
        {"killed after Zeta's side, Zeta opened next", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        killed_move(c.other_written, zeta);
        if (c.viewer_opens_alpha) {
            open_as_viewer();
            EXPECT_EQ(h.status(), "Welcome, meena (Viewer (reports only))");
            EXPECT_FALSE(h.app().status_error);
        } else {
            h.app().load_company(zeta);
            ASSERT_TRUE(h.app().company_open) << h.status();
        }
        h.app().close_company();
        Books a, z;
        a.open_company(alpha);
        z.open_company(zeta);
        EXPECT_EQ(a.get_meta("sal.move." + intent), "");
        EXPECT_EQ(sal::read_employee(a, vijay).left, 20260630) << "he has left Alpha";
        const Ledger* there = z.ledger_by_name("Vijay Singh");
        ASSERT_NE(there, nullptr);
        EXPECT_EQ(sal::read_employee(z, there->id).left, 0);
        EXPECT_EQ(db::query_int(z.db, "SELECT COUNT(*) FROM ledgers WHERE name='Vijay Singh'"), 1);
    }
}

// Zeta's folder is away: the Viewer is welcomed, and told in the same
// message that the move is not finished; it stays recorded, the message
// stays until a key is pressed, and the next open with Zeta back finishes it.
TEST_F(Pay2MoveOpen, MoveThatCannotBeFinishedIsToldAfterTheWelcomeAndKept) {
    const std::filesystem::path folder = std::filesystem::path(zeta).parent_path();
    const std::filesystem::path away = folder.string() + "-away";
    killed_move(false, zeta);
    std::filesystem::rename(folder, away);
    open_as_viewer();
    EXPECT_EQ(h.status(), "Welcome, meena (Viewer (reports only)) - Moving Vijay Singh to another business is "
                          "not finished (cannot open " + zeta + "); it is tried again on the next open");
    EXPECT_TRUE(h.app().status_error);
    EXPECT_TRUE(status_lasting(h.app()));
    EXPECT_NE(h.app().books.get_meta("sal.move." + intent), "");
    EXPECT_EQ(sal::read_employee(h.app().books, vijay).left, 0) << "he stays in Alpha meanwhile";
    h.press(plat::VK_DOWN);
    EXPECT_FALSE(status_lasting(h.app())) << "seen once a key is pressed";
    h.app().close_company();

    std::filesystem::rename(away, folder);
    open_as_viewer();
    EXPECT_EQ(h.status(), "Welcome, meena (Viewer (reports only))");
    EXPECT_EQ(h.app().books.get_meta("sal.move." + intent), "");
    EXPECT_EQ(sal::read_employee(h.app().books, vijay).left, 20260630);
}

}  // namespace
