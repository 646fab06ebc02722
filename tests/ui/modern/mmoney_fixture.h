#pragma once
// The Modern test company for the money, journal and transfer forms: sales
// and purchase ledgers, a bank account, bill-wise customers and a supplier
// with open bills, a staff money account; with short ways to make bills and
// vouchers, to open the forms through their hooks and to drive their fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/hooks.h"
#include "ui/modern/journal_form.h"
#include "ui/modern/money_form.h"
#include "ui/modern/screen.h"
#include "ui/modern/transfer_form.h"

namespace mmoney_test {

class MoneyBooks : public modern_test::ModernApp {
protected:
    std::int64_t cash = 0, bank = 0, sales = 0, purchase = 0, ravi = 0, kiran = 0, mohan = 0, raju = 0;

    void SetUp() override {
        open_company();
        Books& b = books();
        b.rights_check = [this](const std::string& right) { h.app().require_right(right); };
        cash = b.ledger_by_name("Cash")->id;
        sales = ledger("Shop Sales", "Sales Accounts");
        purchase = ledger("Shop Purchases", "Purchase Accounts");
        bank = ledger("State Bank", "Bank Accounts");
        ravi = party("Ravi Stores", false);
        kiran = party("Kiran Traders", false);
        mohan = party("Mohan Suppliers", false);
        Ledger m = *b.ledger_by_id(mohan);
        m.grp = b.group_id_by_name("Sundry Creditors");
        b.save_ledger(m);
        raju = party("Raju (staff)", true);
    }

    Books& books() { return h.app().books; }

    std::int64_t ledger(const std::string& name, const std::string& under) {
        Ledger l;
        l.name = name;
        l.grp = books().group_id_by_name(under);
        return books().save_ledger(l);
    }
    std::int64_t party(const std::string& name, bool staff_account) {
        quick::Party p;
        p.name = name;
        p.phone = "9822012345";
        p.staff_account = staff_account;
        return quick::save_party(books(), p);
    }

    // A Sales (or, for a supplier, Purchase) voucher that opens the bill
    // `name` of `amount` paise on the party.
    std::int64_t bill(std::int64_t party_id, const std::string& name, std::int64_t amount, int date = 20260501) {
        Books& b = books();
        const bool supplier = b.ledger_is_under(party_id, "Sundry Creditors");
        Voucher v;
        v.vtype = b.vtype_by_name(supplier ? "Purchase" : "Sales")->id;
        v.date = date;
        v.number = name;
        v.party = party_id;
        Entry p;
        p.ledger = party_id;
        p.amount = supplier ? -amount : amount;
        BillAlloc a;
        a.kind = "New Ref";
        a.name = name;
        a.amount = p.amount;
        p.bills.push_back(a);
        Entry s;
        s.ledger = supplier ? purchase : sales;
        s.amount = -p.amount;
        v.entries = {p, s};
        return b.save_voucher(v);
    }
    // A voucher of the type with the (ledger, amount) lines.
    std::int64_t voucher(const char* type, std::vector<std::pair<std::int64_t, std::int64_t>> lines,
                         int date = 20260601) {
        Voucher v;
        v.vtype = books().vtype_by_name(type)->id;
        v.date = date;
        v.number = books().next_voucher_number(v.vtype);
        for (const auto& [id, amount] : lines) {
            Entry e;
            e.ledger = id;
            e.amount = amount;
            v.entries.push_back(e);
        }
        return books().save_voucher(v);
    }

    std::int64_t count(const std::string& sql) { return db::query_int(books().db, sql); }
    std::int64_t vouchers() { return count("SELECT COUNT(*) FROM vouchers"); }
    // "ledger:amount" of every entry of the voucher, in order.
    std::string entries_of(std::int64_t id) {
        std::string out;
        for (const Entry& e : books().load_voucher(id).entries)
            out += (out.empty() ? "" : " ") + books().ledger_name(e.ledger) + ":" + std::to_string(e.amount);
        return out;
    }
    std::string bills_of(std::int64_t id) {
        std::string out;
        for (const Entry& e : books().load_voucher(id).entries)
            for (const BillAlloc& a : e.bills)
                out += (out.empty() ? "" : " ") + a.kind + "|" + a.name + "|" + std::to_string(a.amount);
        return out;
    }
    std::string type_of(std::int64_t id) { return books().vtype_by_id(books().load_voucher(id).vtype)->name; }
    std::int64_t last_voucher() { return count("SELECT MAX(id) FROM vouchers"); }

    // ---- the forms ---------------------------------------------------------------
    template <class Form>
    Form* top() {
        h.repaint();
        return h.top<Form>();
    }
    // Focuses the field afresh and types the text over it.
    void enter(mui::MScreen& form, const std::string& key, const std::string& text) {
        form.save_armed = false;
        form.kit.focus(-1);
        form.kit.focus_key(key);
        h.type(text);
    }
    // Types a list field's whole label and takes it with Enter.
    void pick(mui::MScreen& form, const std::string& key, const std::string& label) {
        enter(form, key, label);
        h.press(plat::VK_RETURN);
        h.repaint();
    }
    // Sets a list field as a pick would, without its change action.
    static void set_pick(mui::MScreen& form, const std::string& key, std::int64_t id, const std::string& label) {
        mui::Field* f = form.kit.find(key);
        ASSERT_TRUE(f) << key;
        f->id = id;
        f->text = label;
    }
    void save() { h.ctrl('S'); }

    // ---- outside programs ----------------------------------------------------------
    // account -> paise of `hledger bal` over the exported company.
    std::map<std::string, std::int64_t> hledger_balances() {
        const std::string file = h.home().string() + "/books.journal";
        rt::write_journal(books(), file);
        const auto r = testsupport::run_command("hledger -f '" + file + "' bal --flat -e 2030-01-01 -O csv");
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<std::string, std::int64_t> out;
        std::istringstream in(r.output);
        std::string row;
        while (std::getline(in, row)) {
            const auto mid = row.find("\",\"");
            if (row.empty() || row.front() != '"' || mid == std::string::npos) continue;
            const std::string amount = row.substr(mid + 3, row.size() - mid - 4);
            if (amount.find_first_not_of("-0123456789.") != std::string::npos) continue;
            out[row.substr(1, mid - 1)] = std::llround(std::stod(amount) * 100);
        }
        return out;
    }
    std::string sqlite(const std::string& sql) {
        const auto r = testsupport::run_command("sqlite3 -batch -noheader '" + db_path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

}  // namespace mmoney_test
