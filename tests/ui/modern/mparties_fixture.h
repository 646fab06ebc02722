#pragma once
// The Modern test company with parties and items for the parties and items
// sections: three parties (one owed to us with every contact detail, one
// supplier we owe, one settled), goods, a service and an item below its
// reorder level, a purchase, a sale paid in part, a quick payment in and a
// classic journal between two parties. Shown in the Modern mode at
// 1280 x 800 with the working date fixed, over the master forms' company.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "quick/items.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "tests/support/app_harness.h"
#include "tests/ui/modern/modern_fixture.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/modern/master.h"

namespace mparties_test {

// Counts the statements a database runs while it lives, leaving out the
// side bar's section switches, which the App reads again after the company
// was written to, whatever the screen.
class ScreenStatements {
public:
    explicit ScreenStatements(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void*) -> int {
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
                const std::string text = sql ? sql : "";
                sqlite3_free(sql);
                const bool app_switch = text.find("FROM meta WHERE k='qsec.") != std::string::npos ||
                                        text.find("FROM meta WHERE k='f_") != std::string::npos;
                if (!app_switch) static_cast<std::vector<std::string>*>(ctx)->push_back(text);
                return 0;
            },
            &seen_);
    }
    ~ScreenStatements() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    ScreenStatements(const ScreenStatements&) = delete;
    ScreenStatements& operator=(const ScreenStatements&) = delete;
    int count() const { return static_cast<int>(seen_.size()); }
    const std::vector<std::string>& statements() const { return seen_; }
    // The statements seen so far, one a line.
    std::string list() const {
        std::string out;
        for (const std::string& s : seen_) out += s + "\n";
        return out;
    }

private:
    sqlite3* db_;
    std::vector<std::string> seen_;
};

class PartiesCompany : public mparty_test::MasterForms {
protected:
    std::int64_t asha = 0, bharat = 0, chetan = 0;        // parties
    std::int64_t widget = 0, fitting = 0, bolt = 0;       // items
    std::int64_t purchase = 0, sale = 0, receipt = 0, journal = 0;

    void SetUp() override {
        MasterForms::SetUp();
        asha = party("Asha Traders", "98220 12345", "27AAPFU0939F1ZV", "asha@example.com", "12 MG Road, Pune",
                     100000);
        bharat = party("Bharat Supplies", "", "27AABCB1234C1ZE", "", "", 0);
        chetan = party("Chetan Stores", "", "", "", "", 0);
        widget = item("Widget", "8471", 18, 500, false, 0);
        fitting = item("Fitting Service", "", 18, 750, true, 0);
        bolt = item("Bolt", "7318", 12, 5, false, 10);

        purchase = doc(quick::kPurchase, bharat, {{widget, 10, 300}, {bolt, 4, 2}}, 20260505, 0);
        sale = doc(quick::kSale, asha, {{widget, 2, 500}, {widget, 1, 500}}, 20260510, 50000);
        quick::Money m;
        m.direction = "in";
        m.party = asha;
        m.amount = 20000;
        m.date = 20260601;
        receipt = quick::save_money(books(), m);
        journal = journal_between(asha, bharat, 25000, 20260612);
    }

    std::int64_t party(const std::string& name, const std::string& phone, const std::string& gstin,
                       const std::string& email, const std::string& address, std::int64_t opening) {
        quick::Party p;
        p.name = name;
        p.phone = phone;
        p.gstin = gstin;
        p.email = email;
        p.address = address;
        p.state = "Maharashtra";
        p.opening = opening;
        return quick::save_party(books(), p);
    }

    std::int64_t item(const std::string& name, const std::string& hsn, double gst, double price, bool service,
                      double reorder) {
        quick::Item it;
        it.name = name;
        it.hsn = hsn;
        it.gst_rate = gst;
        it.sale_price = price;
        it.services = service;
        it.reorder = reorder;
        return quick::save_item(books(), it);
    }

    struct DocLine {
        std::int64_t item;
        double qty, rate;
    };
    std::int64_t doc(quick::Kind kind, std::int64_t party_id, const std::vector<DocLine>& lines, int date,
                     std::int64_t paid_cash) {
        quick::Doc d;
        d.kind = kind;
        d.party = party_id;
        d.date = date;
        for (const DocLine& l : lines) {
            quick::Line x;
            x.item = l.item;
            x.quantity = l.qty;
            x.rate = l.rate;
            d.lines.push_back(x);
        }
        if (paid_cash > 0) d.payments.push_back(quick::PayLine{"Cash", 0, "", paid_cash});
        return quick::save_doc(books(), d);
    }

    // A classic journal: `dr` debited and `cr` credited with the amount.
    std::int64_t journal_between(std::int64_t dr, std::int64_t cr, std::int64_t amount, int date) {
        Voucher v;
        v.vtype = books().vtype_by_name("Journal")->id;
        v.date = date;
        v.entries.push_back(Entry{0, dr, amount, {}, {}, {}});
        v.entries.push_back(Entry{0, cr, -amount, {}, {}, {}});
        return books().save_voucher(v);
    }

    // Opens the section and paints it.
    mui::Master* show(const std::string& key) {
        h.app().show_section(key);
        h.repaint();
        return h.top<mui::Master>();
    }

    // Chooses the record and paints.
    void choose(mui::Master& m, std::int64_t id) {
        m.selected = id;
        h.repaint();
    }

    // The drawn texts of the last frame, in drawing order.
    std::vector<std::string> texts() { return h.drawn_texts(); }
    bool drawn(const std::string& text) {
        for (const std::string& t : h.drawn_texts())
            if (t == text) return true;
        return false;
    }
};

}  // namespace mparties_test
