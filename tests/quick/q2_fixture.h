#pragma once
// A new company for the tests of quick documents, payments and expense bills:
// made by new_company (standard groups, ledgers and voucher types, Rajasthan),
// with a bank account, bill-wise parties in and out of the state, a party
// without bill-wise details, a supplier, items at 18 % and 0 % and one kept by
// serial numbers; with short ways to build documents and to play a role.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/users.h"
#include "quick/records.h"
#include "tests/books/master_fixture.h"
#include "tests/support/run_command.h"

namespace q2t {

class QuickBooks : public mt::NewCompany {
public:
    std::int64_t cash = 0, bank = 0, ravi = 0, delhi = 0, kiran = 0, mohan = 0, widget = 0, plain = 0, phone = 0;

    void SetUp() override {
        mt::NewCompany::SetUp();
        b.working_date = 20270331;
        cash = b.ledger_by_name("Cash")->id;
        bank = ledger("State Bank", "Bank Accounts");
        ravi = party("Ravi Stores", "Sundry Debtors", "Rajasthan", true);
        delhi = party("Delhi Mart", "Sundry Debtors", "Delhi", true);
        kiran = party("Kiran Traders", "Sundry Debtors", "Rajasthan", false);
        mohan = party("Mohan Suppliers", "Sundry Creditors", "Rajasthan", true);
        widget = item("Widget", 18);
        plain = item("Plain Goods", 0);
        phone = item("Phone", 18);
        b.set_meta("qserial." + std::to_string(phone), "1");
    }

    std::int64_t party(const std::string& name, const std::string& under, const std::string& state, bool billwise,
                       std::int64_t opening = 0) {
        Ledger l;
        l.name = name;
        l.grp = group(under);
        l.state = state;
        l.billwise = billwise;
        l.opening = opening;
        return b.save_ledger(l);
    }

    static quick::Line line(std::int64_t item_id, double qty, double rate, double pct = 0, double flat = 0) {
        quick::Line l;
        l.item = item_id;
        l.quantity = qty;
        l.rate = rate;
        l.discount_pct = pct;
        l.discount_amount = flat;
        return l;
    }
    static quick::PayLine pay(const std::string& mode, std::int64_t amount, std::int64_t account = 0,
                              const std::string& note = "") {
        return quick::PayLine{mode, account, note, amount};
    }

    quick::Doc doc(quick::Kind kind, std::int64_t party_id, std::vector<quick::Line> lines,
                   std::vector<quick::PayLine> payments = {}, int date = 20260510) {
        quick::Doc d;
        d.kind = kind;
        d.party = party_id;
        d.date = date;
        d.lines = std::move(lines);
        d.payments = std::move(payments);
        return d;
    }

    // "ledger name:amount" of every entry of the voucher, in order, joined by " ".
    std::string entries_of(std::int64_t voucher) {
        std::string out;
        for (const Entry& e : b.load_voucher(voucher).entries) {
            if (!out.empty()) out += ' ';
            out += b.ledger_name(e.ledger);
            out += ':';
            out += std::to_string(e.amount);
        }
        return out;
    }
    // "kind|name|amount" of every bill allocation of the voucher, joined by " ".
    std::string bills_of(std::int64_t voucher) {
        std::string out;
        for (const Entry& e : b.load_voucher(voucher).entries)
            for (const BillAlloc& a : e.bills) {
                if (!out.empty()) out += ' ';
                out += a.kind;
                out += '|';
                out += a.name;
                out += '|';
                out += std::to_string(a.amount);
            }
        return out;
    }
    std::string type_of(std::int64_t voucher) { return b.vtype_by_id(b.load_voucher(voucher).vtype)->name; }
    std::string meta(const std::string& key) { return b.get_meta(key, "<absent>"); }

    // The signed-in user holds these rights and no others.
    void allow_only(const std::set<std::string>& rights) {
        b.rights_check = [rights](const std::string& right) {
            if (!rights.count(right)) throw std::runtime_error("Not allowed: " + right);
        };
    }
    // Every right of the built-in role, less the ones named.
    void play_role(const std::string& role, const std::set<std::string>& less = {}) {
        std::set<std::string> rights = users::builtin_permissions(role);
        for (const std::string& r : less) rights.erase(r);
        allow_only(rights);
    }

    // The whole company file as the sqlite3 program dumps it.
    std::string sqlite_dump() {
        const auto r = testsupport::run_command("sqlite3 '" + path + "' .dump");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

}  // namespace q2t
