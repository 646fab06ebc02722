/*
 * Sets up a new company database in a temporary directory for each test and keeps the ids of its
 * usual ledgers in members. The master helpers insert a row, take its rowid and reload the
 * masters, so that the open Books sees the addition. The voucher builders only fill objects in
 * memory; nothing is stored until save hands one to Books. Results are then read back with SQL
 * over the same connection. A derived fixture that overrides SetUp has to call this one first, as
 * the ids are 0 and no company is open until it has run.
 */
#pragma once
// A company with a small set of ledgers, items and godowns for the voucher,
// balance, stock and depreciation tests, and short ways to build vouchers.
// Masters are written with plain SQL and the company is opened the way the
// program opens it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "books/books.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace vt {

class Company : public ::testing::Test {
public:
    testsupport::TempDir dir;
    std::string path;
    Books b;
    std::int64_t cash = 0, bank = 0, debtor = 0, creditor = 0, sales = 0, purchase = 0, expense = 0, tax = 0;

    void SetUp() override {
        // SQLite creates a missing database file but not its folder, so the folder has to exist
        // first.
        std::filesystem::create_directories(dir.path() / "10001");
        path = (dir.path() / "10001" / "books.db").string();
        bt::make_company(path);
        b.open_company(path);
        // Dates are whole numbers read as yyyymmdd, here 31 March 2027, the last day of the year
        // the register tests cover.
        b.working_date = 20270331;
        // Cash is looked up, not inserted: the new company already has to hold it, or this
        // dereferences null.
        cash = b.ledger_by_name("Cash")->id;
        bank = ledger("State Bank", "Bank Accounts");
        // Both parties are kept bill by bill; only the debtor gets credit days, 30 of them.
        debtor = ledger("Ravi Stores", "Sundry Debtors", 0, true, 30);
        creditor = ledger("Mohan Suppliers", "Sundry Creditors", 0, true);
        sales = ledger("Sales", "Sales Accounts");
        purchase = ledger("Purchase", "Purchase Accounts");
        expense = ledger("Rent", "Indirect Expenses");
        tax = ledger("Output GST", "Duties & Taxes");
    }

    std::string rows(const std::string& sql) { return bt::rows(b.db, sql); }
    std::int64_t count(const std::string& sql) { return db::query_int(b.db, sql); }

    std::int64_t group_id(const std::string& name) { return b.group_id_by_name(name); }

    // A ledger under the named group; the masters are reloaded.
    std::int64_t ledger(const std::string& name, const std::string& group, std::int64_t opening = 0,
                        bool billwise = false, int credit_days = 0) {
        db::Statement st(b.db, "INSERT INTO ledgers(name,grp,opening,billwise,credit_days) VALUES(?,?,?,?,?)");
        st.bind_text(name).bind_int(group_id(group)).bind_int(opening).bind_int(billwise ? 1 : 0).bind_int(credit_days);
        st.run();
        // Read before the reload, since a later insert on this connection would replace the value.
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    std::int64_t item(const std::string& name, const std::string& valuation = "Avg. Cost", bool batches = false,
                      double std_rate = 0) {
        db::Statement st(b.db, "INSERT INTO items(name,valuation,batches,std_rate) VALUES(?,?,?,?)");
        st.bind_text(name).bind_text(valuation).bind_int(batches ? 1 : 0).bind_double(std_rate);
        st.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    std::int64_t godown(const std::string& name, std::int64_t branch = 0, std::int64_t tender = 0) {
        db::Statement st(b.db, "INSERT INTO godowns(name,branch,tender) VALUES(?,?,?)");
        st.bind_text(name).bind_int(branch).bind_int(tender);
        st.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    // The id returned serves as a voucher's branch or tender and as working_branch or
    // working_tender, where 0 sets no filter.
    std::int64_t dim(const std::string& kind, const std::string& name, std::int64_t branch = 0) {
        db::Statement st(b.db, "INSERT INTO dims(dkind,name,branch) VALUES(?,?,?)");
        st.bind_text(kind).bind_text(name).bind_int(branch);
        st.run();
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        b.load_masters();
        return id;
    }

    void opening_stock(std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                       const std::string& batch = "") {
        db::Statement st(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,?,?)");
        st.bind_int(item_id).bind_int(godown_id).bind_text(batch).bind_double(qty);
        // The amount is in hundredths and the rate in whole units: 50000 for a quantity of 10
        // gives 50.0. A zero quantity stores rate 0 and avoids the division.
        st.bind_double(qty != 0 ? static_cast<double>(amount) / 100 / qty : 0).bind_int(amount);
        st.run();
    }

    std::int64_t type_id(const std::string& name) {
        const VoucherType* t = b.vtype_by_name(name);
        // An unknown name gives 0, not a failure, so a misspelt type shows up only later.
        return t ? t->id : 0;
    }

    // A voucher of the named type with the given (ledger, amount) entries.
    Voucher voucher(const std::string& type, int date, std::initializer_list<std::pair<std::int64_t, std::int64_t>> es,
                    std::int64_t party = 0) {
        // Entries keep the order of the list and are not checked to sum to zero. The party is only
        // recorded on the voucher; its entry must be in the list.
        Voucher v;
        v.vtype = type_id(type);
        v.date = date;
        v.party = party;
        for (const auto& [l, a] : es) {
            Entry e;
            e.ledger = l;
            e.amount = a;
            v.entries.push_back(e);
        }
        return v;
    }

    // Saves through the one save path; the caller's voucher is completed in place.
    std::int64_t save(Voucher& v) { return b.save_voucher(v); }
    // Takes a temporary straight from a builder; the completed voucher is lost and only the id
    // remains.
    std::int64_t save(Voucher&& v) { return b.save_voucher(v); }

    static InvLine line(std::int64_t item_id, double qty, std::int64_t amount, std::int64_t godown_id = 0,
                        const std::string& batch = "") {
        return bt::item_line(item_id, qty, amount, godown_id, batch);
    }

    // A sales (or purchase) invoice of one item line to or from the party.
    Voucher invoice(const std::string& type, int date, std::int64_t party, std::int64_t item_id, double qty,
                    std::int64_t amount, const std::string& tracking = "", std::int64_t godown_id = 0) {
        // The type must exist, as the lookup is dereferenced. A negative direction means goods go
        // out.
        const bool out = stock_direction(b.vtype_by_name(type)->base) < 0;
        const std::int64_t ledger_id = out ? sales : purchase;
        // Debits are positive. An outward invoice of 5000 gives the party +5000 and sales -5000;
        // an inward one gives the party -5000 and purchase +5000.
        Voucher v = voucher(type, date, {{party, out ? amount : -amount}, {ledger_id, out ? -amount : amount}}, party);
        InvLine l = line(item_id, qty, amount, godown_id);
        l.tracking_no = tracking;
        // The line hangs on the sales or purchase entry, not on the voucher itself. Tests wanting
        // a plain voucher clear this list.
        v.entries[1].inv.push_back(l);
        return v;
    }

    // An order, note or stock document with voucher-level lines.
    Voucher stock_doc(const std::string& type, int date, std::int64_t party, std::initializer_list<InvLine> lines) {
        Voucher v;
        v.vtype = type_id(type);
        v.date = date;
        v.party = party;
        // These lines belong to the voucher and no entries are made, so no ledger amounts come
        // with it.
        v.inv = lines;
        return v;
    }

    std::int64_t history_count() { return count("SELECT COUNT(*) FROM history"); }
    std::string last_history() {
        // The highest id is the latest record; COALESCE turns a NULL name or info into empty text,
        // so the expected string stays simple.
        return rows("SELECT kind, action, COALESCE(name,''), COALESCE(info,'') FROM history ORDER BY id DESC LIMIT 1");
    }
};

}  // namespace vt
