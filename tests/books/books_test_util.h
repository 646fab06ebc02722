#pragma once
// Helpers shared by the company books tests: making company databases in
// temporary folders and reading their schema and contents back as text.
#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/db.h"

namespace bt {

// All rows of a one-column-or-more query, each row's columns joined by '|'
// (NULL written as the word NULL), rows joined by '\n'.
inline std::string rows(db::Database& d, const std::string& sql) {
    db::Statement st(d, sql);
    std::string out;
    while (st.step()) {
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            if (i) out += '|';
            out += sqlite3_column_type(st, i) == SQLITE_NULL ? std::string("NULL") : db::column_text(st, i);
        }
        out += '\n';
    }
    return out;
}

// Every column of every table: "table column|type|notnull|default|pk".
inline std::string schema_columns(db::Database& d) {
    return rows(d,
                "SELECT m.name||' '||p.name, p.type, p.\"notnull\", COALESCE(p.dflt_value,''), p.pk "
                "FROM sqlite_master m, pragma_table_info(m.name) p "
                "WHERE m.type='table' AND m.name<>'sqlite_sequence' ORDER BY m.name, p.cid");
}

// Named indexes with their table, uniqueness and columns.
inline std::string schema_indexes(db::Database& d) {
    return rows(d,
                "SELECT m.name, m.tbl_name, l.\"unique\", (SELECT group_concat(name, ',') FROM "
                "(SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) "
                "FROM sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name=m.name "
                "WHERE m.type='index' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name");
}

// Unique constraints that SQLite keeps as automatic indexes: "table column".
inline std::string schema_unique_columns(db::Database& d) {
    return rows(d,
                "SELECT m.tbl_name||' '||(SELECT group_concat(name, ',') FROM pragma_index_info(m.name)) "
                "FROM sqlite_master m WHERE m.type='index' AND m.name LIKE 'sqlite_autoindex_%' "
                "ORDER BY m.tbl_name");
}

// Declared references: "table column -> parent(column) on delete".
inline std::string schema_foreign_keys(db::Database& d) {
    return rows(d,
                "SELECT m.name||' '||f.\"from\"||' -> '||f.\"table\"||'('||f.\"to\"||') '||f.on_delete "
                "FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type='table' "
                "ORDER BY m.name, f.\"from\"");
}

inline std::string schema_triggers(db::Database& d) {
    return rows(d, "SELECT name, tbl_name FROM sqlite_master WHERE type='trigger' ORDER BY name");
}

// The whole database as text: schema entries, then every row of every table.
inline std::string dump(db::Database& d) {
    std::string out = rows(d, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    std::vector<std::string> tables;
    {
        db::Statement st(d, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        while (st.step()) tables.push_back(db::column_text(st, 0));
    }
    for (const std::string& t : tables) {
        if (t == "sqlite_stat1" || t == "sqlite_stat4") continue;
        // ledger_month and the stock edges have no rowid; their keys order
        // them.
        const char* order = t == "ledger_month"        ? "ledger, ym, branch, tender"
                            : t == "stock_edges"       ? "date, item"
                            : t == "stock_place_edges" ? "branch, tender, date, item"
                                                       : "rowid";
        out += "== " + t + "\n" + rows(d, "SELECT * FROM \"" + t + "\" ORDER BY " + order);
    }
    return out;
}

inline std::string integrity(db::Database& d) { return rows(d, "PRAGMA integrity_check"); }
inline std::string foreign_key_problems(db::Database& d) { return rows(d, "PRAGMA foreign_key_check"); }

// The 28 standard account groups (name, parent name, nature, gross,
// subledger, sort key), inserted as reserved groups.
struct GroupSeed {
    const char* name;
    const char* parent;
    const char* nature;
    int gross;
    int subledger;
    int sortkey;
};

inline const std::vector<GroupSeed>& standard_groups() {
    static const std::vector<GroupSeed> g = {
        {"Capital Account", "", "L", 0, 0, 10},        {"Loans (Liability)", "", "L", 0, 0, 20},
        {"Current Liabilities", "", "L", 0, 0, 30},    {"Branch / Divisions", "", "L", 0, 0, 40},
        {"Suspense A/c", "", "L", 0, 0, 50},           {"Fixed Assets", "", "A", 0, 0, 110},
        {"Investments", "", "A", 0, 0, 120},           {"Current Assets", "", "A", 0, 0, 130},
        {"Misc. Expenses (ASSET)", "", "A", 0, 0, 140}, {"Sales Accounts", "", "I", 1, 0, 210},
        {"Direct Incomes", "", "I", 1, 0, 220},        {"Indirect Incomes", "", "I", 0, 0, 230},
        {"Purchase Accounts", "", "E", 1, 0, 310},     {"Direct Expenses", "", "E", 1, 0, 320},
        {"Indirect Expenses", "", "E", 0, 0, 330},     {"Reserves & Surplus", "Capital Account", "L", 0, 0, 11},
        {"Bank OD A/c", "Loans (Liability)", "L", 0, 0, 21},
        {"Secured Loans", "Loans (Liability)", "L", 0, 0, 22},
        {"Unsecured Loans", "Loans (Liability)", "L", 0, 0, 23},
        {"Duties & Taxes", "Current Liabilities", "L", 0, 0, 31},
        {"Provisions", "Current Liabilities", "L", 0, 0, 32},
        {"Sundry Creditors", "Current Liabilities", "L", 0, 1, 33},
        {"Bank Accounts", "Current Assets", "A", 0, 0, 131},
        {"Cash-in-Hand", "Current Assets", "A", 0, 0, 132},
        {"Deposits (Asset)", "Current Assets", "A", 0, 0, 133},
        {"Loans & Advances (Asset)", "Current Assets", "A", 0, 0, 134},
        {"Stock-in-Hand", "Current Assets", "A", 0, 0, 135},
        {"Sundry Debtors", "Current Assets", "A", 0, 1, 136},
    };
    return g;
}

// Inserts the standard groups with plain SQL; parents by name.
inline void insert_standard_groups(db::Database& d) {
    db::Statement st(d,
                     "INSERT INTO groups(name,parent,nature,gross,reserved,subledger,sortkey) "
                     "VALUES(?,COALESCE((SELECT id FROM groups WHERE name=?),0),?,?,1,?,?)");
    for (const GroupSeed& g : standard_groups()) {
        st.bind_text(g.name).bind_text(g.parent).bind_text(g.nature).bind_int(g.gross);
        st.bind_int(g.subledger).bind_int(g.sortkey);
        st.run();
    }
}

// A new company database at path: the current schema, the standard groups and
// the ledgers Cash and Profit & Loss A/c, books from 1 April 2026. The Books
// is left closed, so tests open it the way the program does.
inline void make_company(const std::string& path, const std::string& name = "Test Traders") {
    Books b;
    b.db.open(path);
    b.migrate_schema();
    insert_standard_groups(b.db);
    exec_sql(b.db,
             "INSERT INTO ledgers(name,grp,reserved) VALUES('Cash',(SELECT id FROM groups WHERE "
             "name='Cash-in-Hand'),0);INSERT INTO ledgers(name,grp,reserved) VALUES('Profit & Loss A/c',0,1);"
             "INSERT INTO godowns(name) VALUES('Main Location');");
    b.set_meta("name", name);
    b.set_meta("books_from", "20260401");
    b.set_meta("fy_from", "20260401");
}

inline std::int64_t id_of(db::Database& d, const std::string& sql) { return db::query_int(d, sql); }

// The message of the exception f throws; "" when it throws none.
inline std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// An item line of qty for amount paise, its rate worked out from them.
inline InvLine item_line(std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                         const std::string& batch = "") {
    InvLine l;
    l.item = item_id;
    l.qty = qty;
    l.amount = amount;
    l.rate = qty != 0 ? static_cast<double>(amount) / 100 / qty : 0;
    l.godown = godown_id;
    l.batch = batch;
    return l;
}

}  // namespace bt
