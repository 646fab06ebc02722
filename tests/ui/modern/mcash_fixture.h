#pragma once
// The Modern test company with helpers for the Cash & Bank, Fixed Assets and
// Reports sections: money accounts of every kind, quick and classic entries,
// asset bills, showing a section and finding or clicking what a frame drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "books/voucher.h"
#include "platform/keys.h"
#include "quick/expense.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "tests/support/app_harness.h"
#include "tests/ui/modern/modern_fixture.h"

namespace mcash_test {

class McashApp : public modern_test::ModernApp {
protected:
    void SetUp() override { open_company(); }

    Books& books() { return h.app().books; }

    std::int64_t make_ledger(const std::string& name, const std::string& group, std::int64_t opening = 0) {
        Ledger l;
        l.name = name;
        l.grp = books().group_id_by_name(group);
        l.opening = opening;
        return books().save_ledger(l);
    }
    std::int64_t make_bank(const std::string& name, const std::string& account_no = "", bool upi = false,
                           const std::string& upi_id = "", std::int64_t opening = 0) {
        quick::Bank b;
        b.name = name;
        b.account_no = account_no;
        b.upi = upi;
        b.upi_id = upi_id;
        b.opening = opening;
        return quick::save_bank(books(), b);
    }
    std::int64_t make_party(const std::string& name, bool staff_account = false, std::int64_t opening = 0) {
        quick::Party p;
        p.name = name;
        p.state = "Maharashtra";
        p.staff_account = staff_account;
        p.opening = opening;
        return quick::save_party(books(), p);
    }
    std::int64_t cash() { return books().ledger_by_name("Cash")->id; }

    // A quick payment in ("in"), out ("out") or an expense paid at once.
    std::int64_t quick_money(const std::string& direction, std::int64_t party, std::int64_t paise,
                             std::int64_t account, int date) {
        quick::Money m;
        m.direction = direction;
        m.party = party;
        m.amount = paise;
        m.account = account;
        m.date = date;
        return quick::save_money(books(), m);
    }
    // A classic voucher of the type with (ledger, paise) entries, debit positive.
    std::int64_t classic(const std::string& type, int date, std::vector<std::pair<std::int64_t, std::int64_t>> lines) {
        Voucher v;
        v.vtype = books().vtype_by_name(type)->id;
        v.date = date;
        for (const auto& [ledger, paise] : lines) {
            Entry e;
            e.ledger = ledger;
            e.amount = paise;
            v.entries.push_back(e);
        }
        return books().save_voucher(v);
    }
    // An asset bill of `paise` before GST for the head, bought from the
    // supplier (0: for cash) on the date.
    std::int64_t asset_bill(const std::string& head, std::int64_t supplier, std::int64_t paise, int date,
                            double dep_rate = 0, bool asset = true) {
        quick::Expense e;
        e.asset = asset;
        e.head = head;
        e.supplier = supplier;
        e.amount = paise;
        e.date = date;
        e.dep_rate = dep_rate;
        return quick::save_expense_bill(books(), e);
    }

    // Shows the section as the side bar does and paints it.
    template <class T>
    T& show(const std::string& key) {
        h.app().show_section(key);
        h.advance(10000);  // the opening messages have gone
        h.repaint();
        T* s = h.top<T>();
        EXPECT_TRUE(s) << h.top_title();
        return *s;
    }

    // Every text item of the content area that reads exactly `text`.
    std::vector<plat::TraceItem> drawn(const std::string& text) {
        std::vector<plat::TraceItem> out;
        for (const auto& t : h.drawn_text_items())
            if (t.text == text && t.rect.x1 >= h.app().sidebar_w) out.push_back(t);
        return out;
    }
    int count_drawn(const std::string& text) { return static_cast<int>(drawn(text).size()); }
    // The texts of the content area on the same line as the first `text`,
    // left to right.
    std::vector<std::string> line_of(const std::string& text) {
        const auto found = drawn(text);
        std::vector<plat::TraceItem> items;
        if (found.empty()) return {};
        const int mid = (found[0].rect.y1 + found[0].rect.y2) / 2;
        for (const auto& t : h.drawn_text_items())
            if (t.rect.x1 >= h.app().sidebar_w && t.rect.y1 <= mid && t.rect.y2 > mid) items.push_back(t);
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.rect.x1 < b.rect.x1; });
        std::vector<std::string> out;
        for (const auto& t : items) out.push_back(t.text);
        return out;
    }
    // Clicks the middle of the first drawn `text`; false when none is drawn.
    bool click_text(const std::string& text) {
        h.repaint();
        const auto found = drawn(text);
        if (found.empty()) return false;
        h.click((found[0].rect.x1 + found[0].rect.x2) / 2, (found[0].rect.y1 + found[0].rect.y2) / 2);
        return true;
    }
};

}  // namespace mcash_test
