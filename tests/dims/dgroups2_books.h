#pragma once
// Filling the businesses of the group test folder for the group report
// tests: parties, items, branches and tenders written with plain SQL, and
// invoices and journals saved through the program's own voucher save.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "books/books.h"
#include "tests/books/books_test_util.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/test_support.h"

namespace dg2 {

// One business of the folder, open in its own books while the object lives.
class Biz {
public:
    std::unique_ptr<Books> owned;
    Books& b;

    explicit Biz(const std::string& path) : owned(std::make_unique<Books>()), b(*owned) {
        b.open_company(path);
        b.working_date = 20270331;
    }
    explicit Biz(Books& open) : b(open) {}

    std::int64_t insert(const std::string& sql, std::initializer_list<std::string> texts) {
        db::Statement s(b.db, sql);
        for (const std::string& t : texts) s.bind_text(t);
        s.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }
    std::int64_t ledger(const std::string& name, const std::string& group, std::int64_t opening = 0,
                        const std::string& gstin = {}) {
        return insert("INSERT INTO ledgers(name,grp,opening,gstin) VALUES(?,(SELECT id FROM groups WHERE name=?)," +
                          std::to_string(opening) + ",?)",
                      {name, group, gstin});
    }
    std::int64_t find(const std::string& name) {
        const Ledger* l = b.ledger_by_name(name);
        return l ? l->id : ledger(name, name == "Sales" ? "Sales Accounts" : "Purchase Accounts");
    }
    std::int64_t unit(const std::string& symbol) {
        insert("INSERT OR IGNORE INTO units(symbol) VALUES(?)", {symbol});
        return b.unit_by_symbol(symbol)->id;
    }
    std::int64_t item(const std::string& name, const std::string& unit_symbol, const std::string& kind = "Goods") {
        const std::int64_t u = unit_symbol.empty() ? 0 : unit(unit_symbol);
        return insert("INSERT INTO items(name,unit,kind,valuation) VALUES(?," + std::to_string(u) + ",?,'Avg. Cost')",
                      {name, kind});
    }
    std::int64_t dim(const std::string& kind, const std::string& name, std::int64_t branch = 0) {
        Dim d;
        d.dkind = kind;
        d.name = name;
        d.branch = branch;
        const std::int64_t id = b.save_dim(d);
        b.load_masters();
        return id;
    }
    // "Sales", "Purchase", "Credit Note" or "Debit Note" of one item line.
    std::int64_t invoice(const std::string& type, int date, std::int64_t party, std::int64_t item_id, double qty,
                         std::int64_t amount, std::int64_t branch = 0, std::int64_t tender = 0,
                         std::int64_t godown = 0) {
        const std::string base = b.vtype_by_name(type)->base;
        const bool selling = base == "Sales" || base == "Credit Note";
        const bool party_debit = base == "Sales" || base == "Debit Note";
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        v.branch = branch;
        v.tender = tender;
        Entry p, l;
        p.ledger = party;
        p.amount = party_debit ? amount : -amount;
        l.ledger = find(selling ? "Sales" : "Purchase");
        l.amount = -p.amount;
        l.inv.push_back(bt::item_line(item_id, qty, amount, godown));
        v.entries = {p, l};
        return b.save_voucher(v);
    }
    // A two-line journal: `debit` gets the amount, `credit` gives it.
    std::int64_t journal(int date, std::int64_t debit, std::int64_t credit, std::int64_t amount,
                         std::int64_t branch = 0, std::int64_t tender = 0) {
        Voucher v;
        v.vtype = b.vtype_by_name("Journal")->id;
        v.date = date;
        v.branch = branch;
        v.tender = tender;
        Entry d, c;
        d.ledger = debit;
        d.amount = amount;
        c.ledger = credit;
        c.amount = -amount;
        v.entries = {d, c};
        return b.save_voucher(v);
    }
};

// The group folder of four companies copied for one test, with Asha Traders
// open as the open company (the signed-in user none).
class GroupCase {
public:
    testsupport::TempDir dir;
    dgfix::GroupFolder folder;
    Books open;

    GroupCase() {
        static const dgfix::MadeOnce made;
        folder = made.copy_to(dir.str("data"));
        open.open_company(folder.asha);
        open.working_date = 20270331;
    }
};

}  // namespace dg2
