// The Debian sqlite3 program reads every business of a group after a
// synchronising pass: no name twice in any master table (in any letter case),
// no broken reference, and each common party and item present everywhere.
#include <gtest/gtest.h>

#include "books/books.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

std::string dg1_sqlite(const std::string& path, const std::string& sql) {
    const testsupport::CommandRun r =
        testsupport::run_command("sqlite3 -readonly '" + path + "' \"" + sql + "\"");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

TEST(Dgroups1Outside, SqliteFindsNoDuplicateAndNoBrokenReferenceAfterASync) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    testsupport::TempDir dir;
    const dgfix::GroupFolder g = dgfix::make_group_folder(dir.str("data"));
    {
        Books c;
        c.open_company(g.chetan);
        db::exec_sql(c.db, "UPDATE app_users SET active=0");  // logins off: every business is written
    }
    auto party = [](Books& b, const std::string& name, const char* group, const std::string& alias = {}) {
        Ledger l;
        l.name = name;
        l.alias = alias;
        l.grp = b.group_id_by_name(group);
        b.save_ledger(l);
    };
    auto item = [](Books& b, const std::string& name, const std::string& unit) {
        Unit u;
        u.symbol = unit;
        u.formal = unit + " formal";
        if (!b.unit_by_symbol(unit)) b.save_unit(u);
        StockItem it;
        it.name = name;
        it.unit = b.unit_by_symbol(unit)->id;
        b.save_item(it);
    };
    {
        Books a;
        a.open_company(g.asha);
        party(a, "Kiran Textiles", "Sundry Debtors");
        party(a, "Mohan Suppliers", "Sundry Creditors", "Mohan");
        item(a, "Cotton Roll", "Rl10");
        item(a, "Silk Roll", "rl10x");
        Books b;
        b.open_company(g.bharat);
        party(b, "KIRAN TEXTILES", "Sundry Debtors");  // the same party in other letters
        party(b, "Mohan", "Sundry Creditors");         // the other's alias as a name
        item(b, "cotton roll", "RL10");
        party(b, "Bharat Only", "Sundry Debtors");
        Books c;
        c.open_company(g.chetan);
        item(c, "Chetan Only", "Rl10");
    }
    Books a;
    a.open_company(g.asha);
    std::string errors;
    // Mohan Suppliers cannot reach Bharat, where its alias is another
    // ledger's name: refused there (from Asha, then from Chetan, which has it by
    // then), and no ledger is made twice.
    const std::string refused = "Bharat Stores: Alias 'Mohan' is already used by ledger 'Mohan'";
    EXPECT_GT(bgroup::sync_common_masters(g.folder, a, &errors), 0);
    EXPECT_EQ(errors, refused + "; " + refused);
    errors.clear();
    EXPECT_EQ(bgroup::sync_common_masters(g.folder, a, &errors), 0);
    a.db.close();

    struct Check {
        const char* name;
        std::string sql;
    } checks[] = {
        {"ledger names", "SELECT lower(name) FROM ledgers GROUP BY lower(name) HAVING count(*)>1;"},
        {"item names", "SELECT lower(name) FROM items GROUP BY lower(name) HAVING count(*)>1;"},
        {"unit symbols", "SELECT lower(symbol) FROM units GROUP BY lower(symbol) HAVING count(*)>1;"},
        {"group names", "SELECT lower(name) FROM groups GROUP BY lower(name) HAVING count(*)>1;"},
        {"names against aliases",
         "SELECT l.name FROM ledgers l JOIN ledgers m ON l.id<>m.id AND lower(l.name)=lower(m.alias);"},
        {"foreign keys", "PRAGMA foreign_key_check;"},
        {"integrity", "PRAGMA integrity_check;"},
        {"items without their unit",
         "SELECT name FROM items WHERE unit<>0 AND unit NOT IN (SELECT id FROM units);"},
        {"ledgers without their group",
         "SELECT name FROM ledgers WHERE grp NOT IN (SELECT id FROM groups) AND reserved=0;"},
    };
    for (const std::string& path : {g.asha, g.bharat, g.chetan}) {
        for (const Check& c : checks) {
            SCOPED_TRACE(path + ": " + c.name);
            EXPECT_EQ(dg1_sqlite(path, c.sql), c.name == std::string("integrity") ? "ok\n" : "");
        }
        SCOPED_TRACE(path);
        EXPECT_EQ(
            dg1_sqlite(path,
                       "SELECT count(*) FROM ledgers WHERE lower(name) IN "
                       "('kiran textiles','bharat only') OR lower(name)='mohan suppliers' OR name='Mohan';"),
            "3\n");
        EXPECT_EQ(dg1_sqlite(path,
                             "SELECT count(*) FROM items WHERE lower(name) IN "
                             "('cotton roll','silk roll','chetan only');"),
                  "3\n");
    }
}

}  // namespace
