#pragma once
// The Modern App of the voucher and report viewer tests: a small trading
// company (a party, sales, purchases, cash and bank, an item with a stock
// journal) in the Modern mode, the opener hooks replaced by a recorder of
// what they were asked to open (put back after each test), and helpers to
// open a report and to click what a frame drew.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "books/books.h"
#include "reports/report.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/hooks.h"
#include "ui/modern/mreport.h"
#include "ui/modern/viewer.h"

namespace mviewer_test {

class ViewerApp : public modern_test::ModernApp {
protected:
    mui::Hooks saved_hooks;
    std::vector<std::string> opened;  // "doc 0 12", "money in 7", "journal 1 9", "expense 0 4"
    std::int64_t party = 0, sales = 0, purchase = 0, cash = 0, bank = 0, rent = 0, item = 0;

    void SetUp() override {
        saved_hooks = mui::hooks();
        mui::Hooks& hk = mui::hooks();
        hk.new_doc = [this](App&, int kind, std::int64_t id) {
            opened.push_back("doc " + std::to_string(kind) + " " + std::to_string(id));
        };
        hk.new_money = [this](App&, const std::string& dir, std::int64_t id, std::int64_t party_id) {
            opened.push_back("money " + dir + " " + std::to_string(id) + " " + std::to_string(party_id));
        };
        hk.new_journal = [this](App&, bool transfer, std::int64_t id) {
            opened.push_back("journal " + std::to_string(transfer ? 1 : 0) + " " + std::to_string(id));
        };
        hk.open_expense = [this](App&, bool asset, std::int64_t id) {
            opened.push_back("expense " + std::to_string(asset ? 1 : 0) + " " + std::to_string(id));
        };
        open_company();
        Books& b = books();
        // As entering the company does: the books ask the App's role.
        b.rights_check = [this](const std::string& right) { h.app().require_right(right); };
        party = ledger("Asha Stores", "Sundry Debtors");
        sales = ledger("Counter Sales", "Sales Accounts");
        purchase = ledger("Steel Purchases", "Purchase Accounts");
        rent = ledger("Shop Rent", "Indirect Expenses");
        bank = ledger("State Bank", "Bank Accounts");
        cash = b.ledger_by_name("Cash")->id;
        StockItem it;
        it.name = "Steel Rod";
        for (const Unit& u : b.units)
            if (u.symbol == "Nos") it.unit = u.id;  // seeded with the company
        item = b.save_item(it);
        reports::forget_figures();
    }
    void TearDown() override { mui::hooks() = saved_hooks; }

    Books& books() { return h.app().books; }

    std::int64_t ledger(const std::string& name, const std::string& group) {
        Ledger l;
        l.name = name;
        l.grp = books().group_id_by_name(group);
        return books().save_ledger(l);
    }
    // A two-line voucher of the type: `paise` to the debit of dr and the credit of cr.
    std::int64_t voucher(const std::string& type, int date, std::int64_t dr, std::int64_t cr, std::int64_t paise,
                         std::int64_t party_id = 0, const std::string& narration = "") {
        Voucher v;
        v.vtype = books().vtype_by_name(type)->id;
        v.date = date;
        v.party = party_id;
        v.narration = narration;
        Entry d, c;
        d.ledger = dr;
        d.amount = paise;
        c.ledger = cr;
        c.amount = -paise;
        v.entries = {d, c};
        return books().save_voucher(v);
    }
    // A stock journal that consumes `qty` of the item and produces as many.
    std::int64_t stock_journal(int date, double qty) {
        Voucher v;
        v.vtype = books().vtype_by_name("Stock Journal")->id;
        v.date = date;
        InvLine out;
        out.item = item;
        out.qty = qty;
        out.rate = 12.5;
        out.amount = static_cast<std::int64_t>(qty * 1250);
        out.role = 1;
        InvLine in = out;
        in.role = 2;
        v.inv = {out, in};
        return books().save_voucher(v);
    }

    // The viewer of the query made and pushed, and the App's work before the
    // first paint done (which may put a progress screen over it); null when
    // refused.
    mui::MReport* push_report(const reports::RQuery& q) {
        auto made = mui::make_mreport(h.app(), q);
        auto* r = dynamic_cast<mui::MReport*>(made.get());
        if (!r) return nullptr;
        h.app().push(std::move(made));
        h.repaint();
        return r;
    }

    // The viewer of the request pushed on top; null when refused.
    mui::MReport* open_report(const std::string& key, int from = 20260401, int to = 20270331, std::int64_t id = 0) {
        reports::RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.id = id;
        auto s = mui::make_mreport(h.app(), q);
        if (!s) return nullptr;
        h.app().push(std::move(s));
        h.repaint();
        return h.top<mui::MReport>();
    }

    // The content-area text items (right of the side bar) that read `text`.
    std::vector<plat::TraceItem> drawn(const std::string& text) {
        std::vector<plat::TraceItem> out;
        for (const auto& t : h.drawn_text_items())
            if (t.text == text && t.rect.x1 >= h.app().sidebar_w) out.push_back(t);
        return out;
    }
    // Clicks the middle of the n-th drawn text that reads `text`.
    bool click_text(const std::string& text, std::size_t n = 0) {
        h.repaint();
        const auto items = drawn(text);
        if (items.size() <= n) return false;
        const plat::Rect& r = items[n].rect;
        h.click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        return true;
    }
    // The first cells of the first section's visible rows.
    static std::vector<std::string> first_cells(mui::MReport& r, int section = 0) {
        std::vector<std::string> out;
        for (const mui::VisibleRow& v : r.visible_rows(section))
            out.push_back(v.row->cells.empty() ? std::string() : v.row->cells[0]);
        return out;
    }
};

}  // namespace mviewer_test
