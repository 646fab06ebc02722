#pragma once
// The Modern test company with one of each kind of listed entry in June 2026
// (sales, purchases, returns, payments in and out by cash and through a
// staff member, a payment straight to an expense, an expense bill and an
// asset bill), recording hooks for the forms the lists open, and ways to
// read the drawn table.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "platform/keys.h"
#include "quick/expense.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/hooks.h"

namespace mlists_test {

// What the new-entry and job openers were asked, as "name arguments" texts.
struct OpenerLog {
    std::vector<std::string> calls;
};

class MListsApp : public modern_test::ModernApp {
protected:
    std::int64_t ravi = 0, mohan = 0, sunil = 0, widget = 0;
    std::int64_t sale_unpaid = 0, sale_cash = 0, purchase = 0, sale_return = 0, purchase_return = 0;
    std::int64_t receipt = 0, staff_receipt = 0, payout = 0, tea = 0, rent_bill = 0, laptop = 0;
    OpenerLog log;
    mui::Hooks saved_hooks;

    void SetUp() override {
        open_company();
        saved_hooks = mui::hooks();
        mui::Hooks& k = mui::hooks();
        k.new_doc = [this](App&, int kind, std::int64_t id) {
            log.calls.push_back("doc " + std::to_string(kind) + " " + std::to_string(id));
        };
        k.new_money = [this](App&, const std::string& dir, std::int64_t id, std::int64_t party) {
            log.calls.push_back("money " + dir + " " + std::to_string(id) + " " + std::to_string(party));
        };
        k.open_expense = [this](App&, bool asset, std::int64_t id) {
            log.calls.push_back(std::string("expense ") + (asset ? "asset " : "bill ") + std::to_string(id));
        };
        k.open_job = [this](App&, std::int64_t id) { log.calls.push_back("job " + std::to_string(id)); };
    }
    void TearDown() override { mui::hooks() = saved_hooks; }

    Books& books() { return h.app().books; }

    std::int64_t party(const std::string& name, const std::string& phone, bool staff = false) {
        quick::Party p;
        p.name = name;
        p.phone = phone;
        p.reg_type = "Unregistered";
        p.staff_account = staff;
        return quick::save_party(books(), p);
    }

    std::int64_t doc(quick::Kind kind, std::int64_t who, int date, double qty, double rate,
                     std::int64_t paid_cash = 0) {
        quick::Doc d;
        d.kind = kind;
        d.party = who;
        d.date = date;
        quick::Line l;
        l.item = widget;
        l.quantity = qty;
        l.rate = rate;
        d.lines.push_back(l);
        if (paid_cash > 0) {
            quick::PayLine pay;
            pay.mode = "Cash";
            pay.amount = paid_cash;
            d.payments.push_back(pay);
        }
        return quick::save_doc(books(), d);
    }

    std::int64_t money(const std::string& direction, std::int64_t who, std::int64_t amount, int date,
                       std::int64_t account = 0) {
        quick::Money m;
        m.direction = direction;
        m.party = who;
        m.amount = amount;
        m.date = date;
        m.account = account;
        m.mode = "Cash";
        return quick::save_money(books(), m);
    }

    std::int64_t expense_bill(const std::string& head, std::int64_t amount, int date, bool asset,
                              std::int64_t supplier) {
        quick::Expense e;
        e.head = head;
        e.amount = amount;
        e.date = date;
        e.asset = asset;
        e.supplier = supplier;
        return quick::save_expense_bill(books(), e);
    }

    // The June entries. Sale 1 (Ravi, 200.00) is unpaid; sale 2 (Ravi,
    // 300.00) paid in cash; a purchase from Mohan (500.00); a return each way
    // (100.00, 50.00); Ravi pays 40.00 in cash and 70.00 to the staff member
    // Sunil (saved as a journal, made by Sunil); Mohan is paid 250.00; tea
    // 30.00 is paid straight to its expense ledger; rent 1,000.00 is billed by
    // Mohan; a laptop is bought as an asset.
    void fill_june() {
        ravi = party("Ravi Traders", "9876543210");
        mohan = party("Mohan Supplies", "9123456780");
        sunil = party("Sunil Staff", "", true);
        quick::Item it;
        it.name = "Widget";
        widget = quick::save_item(books(), it);
        sale_unpaid = doc(quick::kSale, ravi, 20260601, 2, 100);
        sale_cash = doc(quick::kSale, ravi, 20260605, 3, 100, 30000);
        purchase = doc(quick::kPurchase, mohan, 20260602, 5, 100);
        sale_return = doc(quick::kSaleReturn, ravi, 20260603, 1, 100);
        purchase_return = doc(quick::kPurchaseReturn, mohan, 20260604, 1, 50);
        receipt = money("in", ravi, 4000, 20260606);
        staff_receipt = money("in", ravi, 7000, 20260606, sunil);
        books().set_meta("qby." + std::to_string(staff_receipt), std::to_string(sunil));
        payout = money("out", mohan, 25000, 20260607);
        Ledger tea_ledger;
        tea_ledger.name = "Tea & Snacks";
        tea_ledger.grp = books().group_id_by_name("Indirect Expenses");
        const std::int64_t tea_id = books().save_ledger(tea_ledger);
        tea = money("expense", tea_id, 3000, 20260608);
        rent_bill = expense_bill("Shop Rent", 100000, 20260609, false, mohan);
        laptop = expense_bill("Laptop", 5000000, 20260610, true, mohan);
    }

    // Opens the section the way the side bar does.
    void show(const std::string& key) {
        h.app().show_section(key);
        h.advance(10000);  // the opening messages have gone
        h.repaint();
    }

    // Every text of the content area that reads exactly `text`.
    std::vector<plat::TraceItem> drawn(const std::string& text) {
        std::vector<plat::TraceItem> out;
        for (const auto& t : h.drawn_text_items())
            if (t.text == text && t.rect.x1 >= h.app().sidebar_w) out.push_back(t);
        return out;
    }
    int count_drawn(const std::string& text) { return static_cast<int>(drawn(text).size()); }

    // The texts on the table row whose cells include `cell`, left to right.
    std::vector<std::string> row_with(const std::string& cell, int height = 36) {
        std::vector<plat::TraceItem> items;
        const auto found = drawn(cell);
        if (found.empty()) return {};
        const plat::Rect head = found.front().rect;
        for (const auto& t : h.drawn_text_items()) {
            const int mid = (t.rect.y1 + t.rect.y2) / 2;
            if (t.rect.x1 >= h.app().sidebar_w && mid >= head.y1 && mid < head.y1 + height) items.push_back(t);
        }
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.rect.x1 < b.rect.x1; });
        std::vector<std::string> out;
        for (const auto& t : items) out.push_back(t.text);
        return out;
    }

    // Clicks the text that reads `text` on the row that shows `cell`: the
    // nearest one beside it or under it (a narrow window puts a row's
    // buttons on a line under its figures); false when there is none.
    bool click_in_row(const std::string& cell, const std::string& text) {
        h.repaint();
        const auto heads = drawn(cell);
        if (heads.empty()) return false;
        const int head = heads.front().rect.y1;
        const auto items = drawn(text);
        const plat::TraceItem* best = nullptr;
        for (const auto& t : items)
            if (t.rect.y1 - head > -20 && (!best || t.rect.y1 < best->rect.y1)) best = &t;
        if (!best || best->rect.y1 - head > 60) return false;
        h.click((best->rect.x1 + best->rect.x2) / 2, (best->rect.y1 + best->rect.y2) / 2);
        return true;
    }

    // Clicks the middle of the first drawn text that reads `text`.
    bool click_text(const std::string& text) {
        h.repaint();
        const auto items = drawn(text);
        if (items.empty()) return false;
        const plat::Rect& r = items.front().rect;
        h.click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        return true;
    }
};

}  // namespace mlists_test
