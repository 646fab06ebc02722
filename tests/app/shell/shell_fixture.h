#pragma once
// A started App on the headless back end with companies made in its data
// folder, and a menu hook that records the menus the shell pushes (title,
// row labels, actions) so their rows can be read and chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/shell_ops.h"
#include "books/company_create.h"
#include "books/schema.h"
#include "books/users.h"
#include "foundation/db.h"
#include "tests/support/app_harness.h"

// The screen a recorded menu puts on the stack.
class RecordedMenu : public Screen {
public:
    RecordedMenu(std::string t, MenuRows r, bool p) : heading(std::move(t)), rows(std::move(r)), popup(p) {}
    std::string heading;
    MenuRows rows;
    bool popup;
    std::string title() override { return heading; }
    bool is_popup() override { return popup; }
    bool key(const Key& k) override {
        if (k.ch == 0 && k.vk == plat::VK_ESCAPE) {
            app->pop();
            return true;
        }
        return false;
    }
    void paint(Painter&, const plat::Rect&) override {}
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.first);
        return out;
    }
    // Runs the row whose label is `label`; false when there is none.
    bool choose(const std::string& label) {
        for (const auto& r : rows)
            if (r.first == label && r.second) {
                auto act = r.second;
                act();
                return true;
            }
        return false;
    }
};

// A stand-in Modern screen of one section.
class SectionScreen : public Screen {
public:
    explicit SectionScreen(std::string k) : section(std::move(k)) {}
    std::string section;
    int refreshed = 0;
    std::string title() override { return "Section " + section; }
    bool is_modern() override { return true; }
    bool key(const Key&) override { return false; }
    void refresh() override { ++refreshed; }
    void paint(Painter&, const plat::Rect&) override {}
};

// Puts the company at `path` back into the older data structure: data
// version 3, without the extra indexes. Returns the names of those indexes.
inline std::vector<std::string> make_old_structure(const std::string& path) {
    std::vector<std::string> names;
    Books b;
    b.open_company(path);
    for (const std::string& sql : index_statements()) {
        const auto at = sql.find("EXISTS ");
        if (at == std::string::npos) continue;
        const std::string name = sql.substr(at + 7, sql.find(' ', at + 7) - at - 7);
        names.push_back(name);
        db::exec_sql(b.db, "DROP INDEX IF EXISTS " + name);
    }
    db::exec_sql(b.db, "UPDATE meta SET v='3' WHERE k='cfg.data_ver'");
    return names;
}

class ShellTest : public ::testing::Test {
protected:
    ShellTest() : h(options()) {}
    ~ShellTest() override { joins() = saved; }

    static testsupport::HarnessOptions options() {
        testsupport::HarnessOptions o;
        o.settings = "Mode=Tally\r\n";
        return o;
    }

    void SetUp() override {
        saved = joins();
        joins().menu = [](App&, const std::string& title, MenuRows rows, bool popup) -> std::unique_ptr<Screen> {
            return std::make_unique<RecordedMenu>(title, std::move(rows), popup);
        };
        // The shell's own stand-in for the home menu, whatever the home menu
        // above the shell does with its keys.
        joins().gateway = nullptr;
        app().retire_all();
        app().push(make_company_select(app()));
    }

    App& app() { return h.app(); }
    std::string data() { return app().data_dir; }

    // A new company in the data folder; returns its books.db path.
    std::string make_company(const std::string& name, int number = 0) {
        CompanyInfo info;
        info.name = name;
        return new_company(data(), info, number);
    }
    // Adds an active login user with the role to the company at path.
    static void add_user(const std::string& path, const std::string& name, const std::string& role) {
        if (!users::has_password_hasher()) {
            users::PasswordHasher plain;  // tests only: no real work needed
            plain.hash = [](std::string_view pw) { return "test$" + std::string(pw); };
            plain.verify = [](std::string_view stored, std::string_view pw) { return stored == "test$" + std::string(pw); };
            users::set_password_hasher(plain);
        }
        Books b;
        b.open_company(path);
        users::User u;
        u.name = name;
        u.role = role;
        u.active = true;
        if (role != "admin" && users::list_users(b.db).empty()) {
            users::User admin;
            admin.name = "boss";
            admin.role = "admin";
            admin.active = true;
            users::store_user(b.db, "", admin, "secret-1");
        }
        users::store_user(b.db, "", u, "secret-2");
    }

    RecordedMenu* menu() { return h.top<RecordedMenu>(); }

    testsupport::AppHarness h;
    Joins saved;
};

// The Modern mode with a stand-in screen per section and a company entered.
class ModernTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        joins().modern_screen = [](App&, const std::string& key) -> std::unique_ptr<Screen> {
            return std::make_unique<SectionScreen>(key);
        };
        app().classic_mode = false;
        path = make_company("Nu Modern");
        app().load_company(path);
    }
    std::string path;
};
