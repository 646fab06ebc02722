// What a company file may hold: every schema object the program does not make
// (and a newer data version) is refused by open, by the company list and by
// the file check, before any statement runs and with the file left as it
// was; everything the program itself makes, in any layout, opens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "books/books.h"
#include "books/company_create.h"
#include "books/schema.h"
#include "books/users.h"
#include "tests/books/books_test_util.h"
#include "tests/books/hostile_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using bt::error_of;

const CompanyInfo* listed(const std::vector<CompanyInfo>& list, int number) {
    for (const CompanyInfo& c : list)
        if (c.number == number) return &c;
    return nullptr;
}

class CompanyFileCheck : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string data = (dir.path() / "Data").string();
};

TEST_F(CompanyFileCheck, EveryObjectTheProgramDoesNotMakeIsRefusedBeforeAnythingRuns) {
    const std::string company = hostile::make_company(dir.str("made"));
    int number = 10000;
    for (const hostile::Case& c : hostile::cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = hostile::make(company, (fs::path(data) / std::to_string(++number)).string(), c);
        const std::string before = testsupport::read_file(path);

        EXPECT_EQ(error_of([&] { check_company_file(path); }), c.refusal);
        const auto start = std::chrono::steady_clock::now();
        Books b;
        EXPECT_EQ(error_of([&] { b.open_company(path); }), c.refusal);
        EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kBlowUpLimit);
        EXPECT_FALSE(b.db.is_open());

        const std::vector<CompanyInfo> list = list_companies(data);
        const CompanyInfo* entry = listed(list, number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->refused, c.refusal);
        EXPECT_EQ(entry->name, "");  // nothing of a refused file is read

        EXPECT_EQ(testsupport::read_file(path), before);
        for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(path + side)) << side;
    }
}

// Every company the program itself makes or changes opens, and is listed.
TEST_F(CompanyFileCheck, WhatTheProgramMakesOpens) {
    struct Case {
        const char* name;
        std::function<void(Books&)> change;  // on the open company
    };
    const Case cases[] = {
        {"a new company", [](Books&) {}},
        {"login users and roles",
         [](Books& b) {
             users::ensure_user_table(b.db);
             users::ensure_role_table(b.db);
         }},
        {"sales saved with their receipts", [](Books& b) { exec_sql(b.db, gen_links_table_sql); }},
        {"statistics refreshed", [](Books& b) { exec_sql(b.db, "ANALYZE"); }},
        {"a table of plain data beside the books",
         [](Books& b) { exec_sql(b.db, "CREATE TABLE my_notes(id INTEGER PRIMARY KEY, note TEXT UNIQUE, n REAL)"); }},
        // Spacing, comments and letter case do not matter; a missing trigger
        // of the program's is made again.
        {"meta written otherwise",
         [](Books& b) {
             exec_sql(b.db,
                      "DROP TABLE meta; CREATE TABLE meta (  K TEXT primary KEY, -- the key\n v text /* value */ )");
         }},
        {"the data version of this program",
         [](Books& b) { b.set_meta("cfg.data_ver", std::to_string(current_data_version)); }},
        {"the indexes of data version 5, which this version drops",
         [](Books& b) {
             for (const std::string& sql : retired_index_statements()) exec_sql(b.db, sql);
             b.set_meta("cfg.data_ver", "5");
         }},
    };
    const std::string company = hostile::make_company(dir.str("made"));
    int number = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(data) / std::to_string(++number);
        fs::create_directories(folder);
        const std::string path = (folder / "books.db").string();
        fs::copy_file(company, path);
        {
            Books b;
            b.open_company(path);
            c.change(b);
        }
        EXPECT_EQ(error_of([&] { check_company_file(path); }), "");
        Books b;
        EXPECT_EQ(error_of([&] { b.open_company(path); }), "");
        const std::vector<CompanyInfo> list = list_companies(data);
        const CompanyInfo* entry = listed(list, number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->refused, "");
    }
}

// A company of every older layout (schema_test.cpp) opens too; here a file
// of the oldest layout that an older program upgraded in part.
TEST_F(CompanyFileCheck, OlderLayoutsKeepTheirColumnsInAnyOrder) {
    const std::string path = dir.str("old.db");
    bt::make_company(path);
    {
        db::Database d;
        d.open(path);
        // Rebuilt without its later columns, as the oldest layout had it.
        exec_sql(d,
                 "DROP TABLE units; CREATE TABLE units(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL UNIQUE "
                 "COLLATE NOCASE, formal TEXT, decimals INTEGER DEFAULT 0)");
    }
    Books b;
    EXPECT_EQ(error_of([&] { b.open_company(path); }), "");
    EXPECT_TRUE(b.has_column("units", "uqc"));
    EXPECT_TRUE(b.has_column("units", "uid"));
}

// A subsystem's own objects are allowed once it has added how it makes them.
TEST_F(CompanyFileCheck, ASubsystemAddsWhatItMakes) {
    const char* const make_index = "CREATE INDEX IF NOT EXISTS ix_test_alias ON ledgers(alias)";
    const std::string path = hostile::make_company(data);
    {
        db::Database d;
        d.open(path);
        exec_sql(d, make_index);
    }
    EXPECT_EQ(error_of([&] { check_company_file(path); }),
              "This company file holds an index that KestoPlen does not make: ix_test_alias");
    add_schema_maker([make_index](db::Database& d) { exec_sql(d, make_index); });
    EXPECT_EQ(error_of([&] { check_company_file(path); }), "");
}

// The check reads the schema once per file (about 1.5 ms on a loaded
// machine, nearly all of it SQLite reading the file's schema; opening the
// company takes about 11 ms); the program's own schema is made only once.
// Measured against the opening it guards, in turns, so that a slow or busy
// machine slows both alike.
TEST_F(CompanyFileCheck, TheCheckCostsLittle) {
    CompanyInfo info;
    info.name = "Quick";
    const std::string path = new_company(data, info, 0);
    check_company_file(path);  // the program's own schema is made once
    using Clock = std::chrono::steady_clock;
    Clock::duration checking{}, opening{};
    for (int i = 0; i < 40; ++i) {
        const auto t0 = Clock::now();
        check_company_file(path);
        const auto t1 = Clock::now();
        Books b;
        b.open_company(path);
        checking += t1 - t0;
        opening += Clock::now() - t1;
    }
    EXPECT_LT(checking, opening) << "the check costs more than opening the company it guards";
}

}  // namespace
