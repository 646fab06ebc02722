/*
 * Builds a company's masters and vouchers for tests and hands back row ids, which callers pass on
 * to later calls and use to check report links. Masters go in as SQL through insert or exec, and
 * each of these reloads the masters of the shared Books afterwards. Vouchers are put together in
 * memory by invoice or doc and saved through that same Books. The constructor must open the
 * company and create the four standard ledgers first, because invoice falls back on their ids.
 */
#pragma once
// A small stock company for the inventory report tests: units, stock groups,
// godowns and items written with plain SQL, vouchers saved through the
// program's own save, so the books value each item by its own method.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "books/books.h"
#include "books/stock.h"
#include "tests/books/books_test_util.h"

namespace st {

class Company {
public:
    // Held by reference, so the Books must outlive this object.
    Books& b;
    std::int64_t debtor = 0, creditor = 0, sales = 0, purchase = 0;

    // Makes books.db at path (books from 1 April 2026) and opens it in b.
    Company(Books& books, const std::string& path) : b(books) {
        bt::make_company(path);
        b.open_company(path);
        // The last day of the financial year that begins on 1 April 2026.
        b.working_date = 20270331;
        debtor = ledger("Ravi Stores", "Sundry Debtors");
        creditor = ledger("Mohan Suppliers", "Sundry Creditors");
        sales = ledger("Sales", "Sales Accounts");
        purchase = ledger("Purchase", "Purchase Accounts");
    }

    // Binds the texts to the ? marks in order, so their sequence must match the SQL.
    std::int64_t insert(const std::string& sql, std::initializer_list<std::string> texts) {
        db::Statement s(b.db, sql);
        for (const std::string& t : texts) s.bind_text(t);
        s.run();
        // Read before the masters are reloaded, since a later insert on this connection would
        // replace it.
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }
    void exec(const std::string& sql) {
        exec_sql(b.db, sql);
        b.load_masters();
    }

    std::int64_t ledger(const std::string& name, const std::string& group) {
        return insert("INSERT INTO ledgers(name,grp) VALUES(?,(SELECT id FROM groups WHERE name=?))", {name, group});
    }
    // The unit of that symbol; the company may have it already.
    std::int64_t unit(const std::string& symbol) {
        // The returned id is dropped: when the symbol exists the insert is ignored and the last
        // rowid belongs to some earlier insert. The SELECT finds the right one in both cases.
        insert("INSERT OR IGNORE INTO units(symbol) VALUES(?)", {symbol});
        db::Statement s(b.db, "SELECT id FROM units WHERE symbol=?");
        s.bind_text(symbol);
        return s.step() ? sqlite3_column_int64(s, 0) : 0;
    }
    // Parent 0 makes a top-level group.
    std::int64_t group(const std::string& name, std::int64_t parent = 0) {
        return insert("INSERT INTO stock_groups(name,parent) VALUES(?," + std::to_string(parent) + ")", {name});
    }
    std::int64_t godown(const std::string& name) { return insert("INSERT INTO godowns(name) VALUES(?)", {name}); }
    // The name and valuation are bound as text, while the numbers are written into the SQL. A grp
    // of 0 leaves the item outside any group.
    std::int64_t item(const std::string& name, std::int64_t grp = 0, std::int64_t unit_id = 0,
                      const std::string& valuation = "Avg. Cost", double std_rate = 0) {
        return insert("INSERT INTO items(name,grp,unit,valuation,std_rate) VALUES(?," + std::to_string(grp) + "," +
                          std::to_string(unit_id) + ",?," + std::to_string(std_rate) + ")",
                      {name, valuation});
    }
    void opening(std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                 const std::string& batch = "") {
        db::Statement s(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,?,?)");
        s.bind_int(item_id).bind_int(godown_id).bind_text(batch).bind_double(qty);
        // Amounts are in paise and the rate in rupees: 100000 for 10 units gives 100.00. A
        // quantity of 0 stores rate 0 instead of dividing by zero.
        s.bind_double(qty != 0 ? static_cast<double>(amount) / 100 / qty : 0).bind_int(amount);
        s.run();
    }

    static InvLine line(std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                        const std::string& batch = "") {
        return bt::item_line(item_id, qty, amount, godown_id, batch);
    }

    // An invoice-style voucher ("Sales", "Purchase", "Credit Note", "Debit Note")
    // of one item line with the party.
    std::int64_t invoice(const std::string& type, int date, std::int64_t item_id, double qty, std::int64_t amount,
                         std::int64_t godown_id = 0, const std::string& batch = "", std::int64_t party = 0,
                         const std::string& tracking = "") {
        const std::string base = b.vtype_by_name(type)->base;
        const bool party_debit = base == "Sales" || base == "Debit Note";
        // A credit note is a return from the debtor and a debit note a return to the creditor, so
        // the notes share the default party and books ledger of Sales and Purchase but reverse the
        // signs.
        if (party == 0) party = base == "Sales" || base == "Credit Note" ? debtor : creditor;
        const std::int64_t books_ledger = base == "Sales" || base == "Credit Note" ? sales : purchase;
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        Entry p, l;
        p.ledger = party;
        // Debits are positive. A sale of 60000 puts 60000 on the party and -60000 on the sales
        // ledger, so the entries sum to zero.
        p.amount = party_debit ? amount : -amount;
        l.ledger = books_ledger;
        l.amount = -p.amount;
        l.inv.push_back(line(item_id, qty, amount, godown_id, batch));
        l.inv.back().tracking_no = tracking;
        v.entries = {p, l};
        return b.save_voucher(v);
    }
    std::int64_t sell(int date, std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                      const std::string& batch = "") {
        return invoice("Sales", date, item_id, qty, amount, godown_id, batch);
    }
    std::int64_t buy(int date, std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                     const std::string& batch = "") {
        return invoice("Purchase", date, item_id, qty, amount, godown_id, batch);
    }

    // An order, note, physical count or stock journal with voucher-level lines.
    std::int64_t doc(const std::string& type, int date, std::int64_t party, std::initializer_list<InvLine> lines,
                     const std::string& number = {}) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        v.number = number;
        // The lines hang on the voucher itself and no ledger entries are made, unlike in invoice,
        // where the line belongs to the sales or purchase entry.
        v.inv = lines;
        return b.save_voucher(v);
    }
};

}  // namespace st
