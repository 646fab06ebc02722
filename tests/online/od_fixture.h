#pragma once
// What the document, apply and sync tests share: a new company in a temp
// folder, a few rows written the way the books write them, every document of
// a company as text by (kind, uid) for comparing two copies, and the sqlite3
// checks run after each apply.
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/company_create.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "foundation/json.h"
#include "online/docs.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace odtest {

// A new company with the standard masters, opened.
struct OdCompany {
    testsupport::TempDir dir;
    std::string path;
    Books books;
    explicit OdCompany(const std::string& name = "Sync Traders") {
        CompanyInfo info;
        info.name = name;
        path = new_company(dir.str("Data"), info, 10001);
        books.open_company(path);
    }
    db::Database& db() { return books.db; }
};

inline std::int64_t od_int(db::Database& d, const std::string& sql) { return db::query_int(d, sql); }

inline std::string od_text(db::Database& d, const std::string& sql) {
    db::Statement st(d, sql);
    return st.step() ? db::column_text(st, 0) : std::string("(no row)");
}

// A ledger under the named group; returns its id.
inline std::int64_t od_ledger(db::Database& d, const std::string& name, const std::string& group = "Sundry Debtors") {
    db::Statement st(d, "INSERT INTO ledgers(name,grp) VALUES(?,(SELECT id FROM groups WHERE name=?))");
    st.bind_text(name).bind_text(group);
    st.run();
    return sqlite3_last_insert_rowid(d.handle());
}

// A receipt of `amount` paise from the party into Cash, dated date; its
// party entry carries one bill. Written as one unit, as the books save it.
inline std::int64_t od_voucher(db::Database& d, std::int64_t party, std::int64_t amount, int date = 20260510,
                               const std::string& narration = {}) {
    db::Transaction tx(d);
    db::Statement v(d,
                    "INSERT INTO vouchers(vtype,number,date,party,narration) VALUES((SELECT id FROM vtypes WHERE "
                    "name='Receipt'),?,?,?,?)");
    v.bind_text(std::to_string(date % 1000)).bind_int(date).bind_int(party).bind_text(narration);
    v.run();
    const std::int64_t id = sqlite3_last_insert_rowid(d.handle());
    db::Statement e1(d, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,0,(SELECT id FROM ledgers WHERE "
                        "name='Cash'),?)");
    e1.bind_int(id).bind_int(amount);
    e1.run();
    db::Statement e2(d, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,1,?,?)");
    e2.bind_int(id).bind_int(party).bind_int(-amount);
    e2.run();
    const std::int64_t entry = sqlite3_last_insert_rowid(d.handle());
    db::Statement b(d, "INSERT INTO bills(ledger,voucher,entry,kind,name,date,amount) VALUES(?,?,?,'Agst Ref','B-1',?,?)");
    b.bind_int(party).bind_int(id).bind_int(entry).bind_int(date).bind_int(-amount);
    b.run();
    tx.commit();
    return id;
}

// Every document of the company as compact JSON text by "kind uid"
// (deleted rows are simply absent), for comparing copies.
inline std::map<std::string, std::string> od_snapshot(db::Database& d) {
    std::map<std::string, std::string> out;
    docsync::UidMap uids(d);
    Json meta;
    docsync::read_document(d, uids, meta_doc_kind, meta_doc_uid, meta);
    json_write(out["meta company"], meta);
    for (const SyncTable& t : sync_tables()) {
        std::vector<std::string> list;
        {
            db::Statement st(d, std::string("SELECT uid FROM ") + t.table + " WHERE uid IS NOT NULL");
            while (st.step()) list.push_back(db::column_text(st, 0));
        }
        for (const std::string& uid : list) {
            Json body;
            if (docsync::read_document(d, uids, t.kind, uid, body)) json_write(out[std::string(t.kind) + " " + uid], body);
        }
    }
    return out;
}

// Differences between two snapshots, one line per document, empty when equal.
inline std::string od_differences(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end()) out += "only in first: " + k + "\n";
        else if (it->second != v) out += "differs: " + k + "\n  " + v + "\n  " + it->second + "\n";
    }
    for (const auto& [k, v] : b)
        if (!a.count(k)) out += "only in second: " + k + "\n";
    return out;
}

// sqlite3's integrity_check and foreign_key_check of the file: "ok" when
// both are clean, else what they said.
inline std::string od_sqlite3_checks(const std::string& path) {
    testsupport::CommandRun r = testsupport::run_command("sqlite3 -readonly '" + path +
                                                         "' 'PRAGMA integrity_check; PRAGMA foreign_key_check;'");
    if (r.status != 0) return "sqlite3 failed: " + r.output;
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == '\r')) r.output.pop_back();
    return r.output;
}

}  // namespace odtest
