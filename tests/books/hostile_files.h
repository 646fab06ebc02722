#pragma once
// Company files the program must refuse: each is a company the program made,
// changed by one statement that anyone holding the file could run on it, with
// the refusal that names what is wrong. Shared by the books tests (open, list)
// and the shell's restore tests.
#include <filesystem>
#include <string>
#include <vector>

#include "books/company_create.h"
#include "books/records.h"
#include "foundation/db.h"

namespace hostile {

struct Case {
    const char* name;
    const char* sql;      // the change, run on the company with a plain connection
    const char* refusal;  // the message of every refusal
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"a trigger on meta wiping the ledgers",
         "CREATE TRIGGER wipe_ledgers AFTER INSERT ON meta BEGIN DELETE FROM ledgers; END",
         "This company file holds a trigger that KestoPlen does not make: wipe_ledgers"},
        {"a trigger on vouchers wiping older entries",
         "CREATE TRIGGER wipe_entries AFTER INSERT ON vouchers BEGIN DELETE FROM entries WHERE voucher<>new.id; END",
         "This company file holds a trigger that KestoPlen does not make: wipe_entries"},
        {"a trigger that never ends",
         "CREATE TRIGGER forever AFTER UPDATE ON sync_ctl BEGIN SELECT COUNT(*) FROM (WITH RECURSIVE c(x) AS "
         "(SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c); END",
         "This company file holds a trigger that KestoPlen does not make: forever"},
        {"a trigger making huge blobs",
         "CREATE TRIGGER fat AFTER UPDATE ON sync_ctl BEGIN INSERT OR REPLACE INTO meta VALUES('fat1', "
         "randomblob(900000000)); INSERT OR REPLACE INTO meta VALUES('fat2', randomblob(900000000)); END",
         "This company file holds a trigger that KestoPlen does not make: fat"},
        {"a trigger of the program's with another body",
         "DROP TRIGGER sz2_meta_ai; CREATE TRIGGER sz2_meta_ai AFTER INSERT ON meta BEGIN DELETE FROM vouchers; END",
         "This company file holds a trigger that KestoPlen does not make: sz2_meta_ai"},
        {"a view", "CREATE VIEW party_list AS SELECT name FROM ledgers",
         "This company file holds a view that KestoPlen does not make: party_list"},
        {"an index of another name", "CREATE INDEX ix_amount ON entries(amount)",
         "This company file holds an index that KestoPlen does not make: ix_amount"},
        {"an index of the program's name on other terms",
         "CREATE INDEX ix_e_l ON entries(ledger) WHERE amount>0",
         "This company file holds an index that KestoPlen does not make: ix_e_l"},
        {"a table of the program's with another column",
         "DROP TABLE history; CREATE TABLE history(id INTEGER PRIMARY KEY, ts TEXT DEFAULT "
         "(datetime('now','localtime')), kind TEXT, action TEXT, name TEXT, info TEXT, user TEXT, note TEXT)",
         "This company file holds a table that KestoPlen does not make: history"},
        {"a table of the program's without a column",
         "DROP TABLE budget_lines; CREATE TABLE budget_lines(id INTEGER PRIMARY KEY, budget INTEGER NOT NULL "
         "REFERENCES budgets(id) ON DELETE CASCADE, kind TEXT, ref INTEGER, btype TEXT, amount INTEGER)",
         "This company file holds a table that KestoPlen does not make: budget_lines"},
        {"a table whose check runs code", "CREATE TABLE extras(a TEXT CHECK(length(a) < 10))",
         "This company file holds a table that KestoPlen does not make: extras"},
        {"a virtual table", "CREATE VIRTUAL TABLE notes USING fts5(body)",
         "This company file holds a table that KestoPlen does not make: notes"},
        {"a newer data version", "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','99')",
         "This company was made by a newer version of KestoPlen"},
        {"a newer data version with objects of its own",
         "INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','99'); CREATE VIEW later AS SELECT 1",
         "This company was made by a newer version of KestoPlen"},
    };
    return list;
}

// A new company made by the program in a data folder of its own; returns its
// books.db path.
inline std::string make_company(const std::string& data_folder) {
    CompanyInfo info;
    info.name = "Hostile Traders";
    return new_company(data_folder, info, 0);
}

// A copy of that company in the folder (made here), changed by the case's
// statement. Returns the copy's books.db path.
inline std::string make(const std::string& company, const std::string& folder, const Case& c) {
    std::filesystem::create_directories(folder);
    const std::string path = (std::filesystem::path(folder) / "books.db").string();
    std::filesystem::copy_file(company, path);
    db::Database d;
    d.open(path);
    exec_sql(d, c.sql);
    return path;  // the connection's close folds the -wal file into books.db
}

}  // namespace hostile
