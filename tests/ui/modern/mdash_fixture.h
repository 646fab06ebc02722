#pragma once
// The Modern home over a small company: parties, items, quick and classic
// vouchers made through the books and the quick layer, the home shown as the
// section screen, and the hooks of the entry forms and payroll recorded or
// filled by the test (and emptied again afterwards).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/books.h"
#include "quick/items.h"
#include "quick/money.h"
#include "quick/records.h"
#include "quick/save_doc.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/home.h"
#include "ui/modern/hooks.h"
#include "ui/modern/payroll_join.h"

namespace mdash_test {

class MdashApp : public modern_test::ModernApp {
protected:
    std::vector<std::string> calls;  // what the entry hooks were asked, in order

    void SetUp() override {
        // The paint's budget is counted on the harness's clock, which stands
        // still while a paint gathers; the tests of the step run ask for it
        // themselves.
        mui::home_inline_budget_ms() = 2000;
        open_company();
        mui::Hooks& k = mui::hooks();
        k.new_doc = [this](App&, int kind, std::int64_t id) {
            calls.push_back("doc " + std::to_string(kind) + " " + std::to_string(id));
        };
        k.new_money = [this](App&, const std::string& dir, std::int64_t id, std::int64_t party) {
            calls.push_back("money " + dir + " " + std::to_string(id) + " " + std::to_string(party));
        };
        k.new_journal = [this](App&, bool transfer, std::int64_t id) {
            calls.push_back(std::string(transfer ? "transfer " : "journal ") + std::to_string(id));
        };
        k.open_expense = [this](App&, bool asset, std::int64_t id) {
            calls.push_back(std::string(asset ? "asset " : "expense ") + std::to_string(id));
        };
    }
    void TearDown() override {
        mui::hooks().new_doc = nullptr;
        mui::hooks().new_money = nullptr;
        mui::hooks().new_journal = nullptr;
        mui::hooks().open_expense = nullptr;
        mui::payroll_hooks().salary_rows = nullptr;
        mui::home_inline_budget_ms() = 50;
        mui::home_step_vouchers() = 20000;
        mui::home_step_ledgers() = 2000;
    }

    Books& books() { return h.app().books; }

    std::int64_t ledger(const std::string& name, const std::string& group, std::int64_t opening = 0,
                        bool billwise = false) {
        Ledger l;
        l.name = name;
        l.grp = books().group_id_by_name(group);
        l.opening = opening;
        l.billwise = billwise;
        return books().save_ledger(l);
    }
    std::int64_t goods(const std::string& name, double rate, double gst = 0) {
        quick::Item it;
        it.name = name;
        it.gst_rate = gst;
        it.sale_price = rate;
        return quick::save_item(books(), it);
    }
    // A quick sale (or purchase) of one line, with an optional cash payment.
    std::int64_t quick_doc(quick::Kind kind, std::int64_t party, int date, std::int64_t item, double qty,
                           double rate, std::int64_t paid = 0) {
        quick::Doc d;
        d.kind = kind;
        d.party = party;
        d.date = date;
        quick::Line l;
        l.item = item;
        l.quantity = qty;
        l.rate = rate;
        d.lines.push_back(l);
        if (paid != 0) d.payments.push_back(quick::PayLine{"Cash", 0, "", paid});
        return quick::save_doc(books(), d);
    }
    // A classic voucher of the type between the party (debit positive) and
    // the other ledger, with a bill of its own when a bill name is given.
    std::int64_t classic(const std::string& type, int date, std::int64_t party, std::int64_t other,
                         std::int64_t amount, const std::string& bill = "", const std::string& bill_kind = "New Ref") {
        Voucher v;
        v.vtype = books().vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        Entry a;
        a.ledger = party;
        a.amount = amount;
        if (!bill.empty()) {
            BillAlloc alloc;
            alloc.kind = bill_kind;
            alloc.name = bill;
            alloc.amount = amount;
            a.bills.push_back(alloc);
        }
        Entry b;
        b.ledger = other;
        b.amount = -amount;
        v.entries = {a, b};
        return books().save_voucher(v);
    }
    std::int64_t sales_ledger() {
        const Ledger* l = books().ledger_by_name("Counter Sales");
        return l ? l->id : ledger("Counter Sales", "Sales Accounts");
    }

    // The home on top, gathered (behind the progress screen when the test
    // made the company large or the paint's budget 0) and painted again.
    mui::Home& home() {
        App& a = h.app();
        a.show_section("home");
        h.repaint();
        finish_steps();
        auto* home = dynamic_cast<mui::Home*>(a.top_screen());
        EXPECT_NE(home, nullptr) << h.top_title() << " / " << h.status();
        return *home;
    }
    // Runs the progress screen's ticks until it is gone.
    void finish_steps() {
        for (int i = 0; i < 10000 && h.top_title() == "Working out the dashboard"; ++i) h.advance(30);
        h.repaint();
    }
    // Every drawn text of the content area that reads exactly `text`.
    std::vector<plat::TraceItem> drawn(const std::string& text) {
        std::vector<plat::TraceItem> out;
        for (const auto& t : h.drawn_text_items())
            if (t.text == text && t.rect.x1 >= h.app().sidebar_w) out.push_back(t);
        return out;
    }
    bool click_text(const std::string& text) {
        h.repaint();
        const auto items = drawn(text);
        if (items.empty()) return false;
        h.click((items[0].rect.x1 + items[0].rect.x2) / 2, (items[0].rect.y1 + items[0].rect.y2) / 2);
        return true;
    }
};

}  // namespace mdash_test
