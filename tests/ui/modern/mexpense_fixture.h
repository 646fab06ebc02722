#pragma once
// The Modern test company of the expense and asset bill form: the money
// forms' company (in Rajasthan) with an out-of-state supplier, a computer
// asset ledger that carries a depreciation rate and a Rent head; with a way
// to open the form through its hook.
#include <gtest/gtest.h>

#include "tests/ui/modern/mmoney_fixture.h"
#include "ui/modern/expense_form.h"

namespace mexpense_test {

class ExpenseBooks : public mmoney_test::MoneyBooks {
protected:
    std::int64_t delhi = 0, rent = 0, computer = 0;

    void SetUp() override {
        MoneyBooks::SetUp();
        quick::Party p;
        p.name = "Delhi Computers";
        p.phone = "9811000111";
        p.state = "Delhi";
        delhi = quick::save_party(books(), p);
        rent = ledger("Rent", "Indirect Expenses");
        Ledger c;
        c.name = "Computer";
        c.grp = books().group_id_by_name("Fixed Assets");
        c.dep_rate = 40;
        computer = books().save_ledger(c);
    }

    mui::ExpenseForm& open_bill(bool asset, std::int64_t id) {
        mui::open_expense(h.app(), asset, id);
        mui::ExpenseForm* f = top<mui::ExpenseForm>();
        EXPECT_TRUE(f) << h.status();
        return *f;
    }
    // Sets the fields of the table's columns as typing and picking would
    // leave them (a list field's id from the ledger of that name).
    void fill(mui::ExpenseForm& f, const std::string& head, const std::string& supplier, const std::string& amount,
              const std::string& rate, const std::string& itc, const std::string& paid) {
        const auto id_of = [&](const std::string& name) -> std::int64_t {
            const Ledger* l = books().ledger_by_name(name);
            return l ? l->id : 0;
        };
        set_pick(f, "head", id_of(head), head);
        set_pick(f, "supplier", id_of(supplier), supplier);
        f.kit.find("amount")->text = amount;
        f.kit.find("rate")->text = rate;
        f.kit.find("itc")->text = itc;
        set_pick(f, "paid", id_of(paid), paid.empty() ? "On credit (pay later)" : paid);
        f.kit.focus(-1);
    }
};

}  // namespace mexpense_test
