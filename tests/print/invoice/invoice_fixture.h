#pragma once
// A company for the invoice and voucher print tests ("Om Traders", Rajasthan,
// with a party, tax ledgers by duty head, a bank, cash, rent and three stock
// items at 18, 12 and 5 % GST), builders of saved vouchers, an invoice of long
// item and ledger names, and vector pages that record every text (and line)
// they draw with its page and position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/company_create.h"
#include "print/layouts/invoice.h"
#include "print/page/page.h"
#include "tests/support/test_support.h"

namespace invtest {

// One drawn text.
struct Drawn {
    int page;  // from 0
    double x, y;
    std::string text;
    bool bold;
    double size;
};

class Recorder : public prt::PdfPage {
public:
    std::vector<Drawn> texts;
    int begun = 0;
    void begin_page() override {
        ++begun;
        PdfPage::begin_page();
    }
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override {
        texts.push_back({begun - 1, x, y, t, bold, size});
        PdfPage::text(x, y, t, bold, size, italic);
    }
    // Texts equal to t, in drawing order.
    std::vector<Drawn> find(const std::string& t) const {
        std::vector<Drawn> out;
        for (const Drawn& d : texts)
            if (d.text == t) out.push_back(d);
        return out;
    }
    bool has(const std::string& t) const { return !find(t).empty(); }
    // Every text of one page joined by line feeds.
    std::string page_text(int page) const {
        std::string s;
        for (const Drawn& d : texts)
            if (d.page == page) s += d.text + "\n";
        return s;
    }
};

// One drawn line.
struct DrawnLine {
    int page;  // from 0
    double x1, y1, x2, y2;
};

// The recording page that also keeps every line it draws.
class LineRecorder : public Recorder {
public:
    std::vector<DrawnLine> lines;
    void line(double x1, double y1, double x2, double y2, double width) override {
        lines.push_back({begun - 1, x1, y1, x2, y2});
        Recorder::line(x1, y1, x2, y2, width);
    }
    // The x of every upright line of the page that crosses the height y, left
    // to right, each once: at a row of the item table, its column rules.
    std::vector<double> rules_across(int page, double y) const {
        std::vector<double> xs;
        for (const DrawnLine& l : lines)
            if (l.page == page && l.x1 == l.x2 && std::min(l.y1, l.y2) < y && std::max(l.y1, l.y2) > y &&
                std::find(xs.begin(), xs.end(), l.x1) == xs.end())
                xs.push_back(l.x1);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
};

// Two drawn texts cover each other (cap height above the baseline, descent below it).
inline bool overlap(Recorder& p, const Drawn& a, const Drawn& b) {
    const double aw = p.text_width(a.text, a.bold, a.size), bw = p.text_width(b.text, b.bold, b.size);
    const double at = a.y - a.size * 0.72, ab = a.y + a.size * 0.2, bt = b.y - b.size * 0.72,
                 bb = b.y + b.size * 0.2;
    return a.x < b.x + bw && b.x < a.x + aw && at < bb && bt < ab;
}

// One item line of a sales builder: item name, quantity, rate in rupees.
struct Line {
    std::string item;
    double qty;
    double rate;
};

inline const std::string& template_company() {
    static testsupport::TempDir dir;
    static const std::string path = [] {
        CompanyInfo info;
        info.name = "Om Traders";
        info.state = "Rajasthan";
        info.gstin = "08ABCDE1234F1Z0";
        info.address = "14 Station Road";
        info.city = "Jaipur";
        info.pin = "302001";
        info.phone = "0141-2200000";
        info.email = "accounts@omtraders.in";
        return new_company(dir.str("Data"), info, 0);
    }();
    return path;
}

// One ledger line of a voucher.
inline Entry entry(std::int64_t ledger, std::int64_t amount) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    return e;
}

inline std::int64_t ledger(Books& b, const std::string& name, const std::string& under,
                           const std::string& duty = "", const std::string& address = "") {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name(under);
    l.duty_head = duty;
    l.address = address;
    l.state = "Rajasthan";
    return b.save_ledger(l);
}

inline std::int64_t item(Books& b, const std::string& name, double gst, const std::string& hsn) {
    StockItem it;
    it.name = name;
    it.gst_rate = gst;
    it.hsn = hsn;
    if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
    return b.save_item(it);
}

// The party, tax ledgers by duty head, a bank, rent and three items.
inline void add_masters(Books& b) {
    ledger(b, "Ravi Traders", "Sundry Debtors", "", "22 Johari Bazar, Jaipur");
    ledger(b, "Output CGST", "Duties & Taxes", "CGST");
    ledger(b, "Output SGST", "Duties & Taxes", "SGST");
    ledger(b, "Output IGST", "Duties & Taxes", "IGST");
    ledger(b, "HDFC Bank", "Bank Accounts");
    ledger(b, "Rent", "Indirect Expenses");
    item(b, "Widget", 18, "8471");
    item(b, "Gadget", 12, "8517");
    item(b, "Gizmo", 5, "3926");
}

class InvoiceBooks : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Books b;

    void SetUp() override {
        const std::string path = dir.str("books.db");
        std::filesystem::copy_file(template_company(), path);
        b.open_company(path);
        b.working_date = 20260415;
        add_masters(b);
    }

    std::int64_t id_of(const std::string& name) { return b.ledger_by_name(name)->id; }
    std::int64_t type_of(const std::string& name) { return b.vtype_by_name(name)->id; }

    // A sales invoice of the lines, tax worked out per line and posted to the
    // CGST and SGST ledgers (IGST when igst), the party debited the total.
    Voucher sales(const std::vector<Line>& lines, bool igst = false, const std::string& type = "Sales") {
        Voucher v;
        v.vtype = type_of(type);
        v.date = 20260415;
        v.party = id_of("Ravi Traders");
        Entry sales;
        sales.ledger = id_of("Sales");
        std::int64_t taxable = 0, tax = 0;
        for (const Line& l : lines) {
            const StockItem* it = b.item_by_name(l.item);
            InvLine il;
            il.item = it->id;
            il.qty = l.qty;
            il.rate = l.rate;
            il.amount = std::llround(l.qty * l.rate * 100);
            taxable += il.amount;
            tax += std::llround(il.amount * it->gst_rate / 100);
            sales.inv.push_back(il);
        }
        const int sign = (type == "Sales") ? -1 : 1;  // credit notes post the other way
        sales.amount = sign * taxable;
        v.entries.push_back(sales);
        if (igst) {
            v.entries.push_back(entry(id_of("Output IGST"), sign * tax));
        } else {
            const std::int64_t cgst = tax / 2;
            v.entries.push_back(entry(id_of("Output CGST"), sign * cgst));
            v.entries.push_back(entry(id_of("Output SGST"), sign * (tax - cgst)));
        }
        v.entries.insert(v.entries.begin(), entry(v.party, -sign * (taxable + tax)));
        return v;
    }

    // A voucher of plain ledger lines (name, amount: debit positive).
    Voucher plain(const std::string& type, const std::vector<std::pair<std::string, std::int64_t>>& lines) {
        Voucher v;
        v.vtype = type_of(type);
        v.date = 20260415;
        for (const auto& [name, amount] : lines) v.entries.push_back(entry(id_of(name), amount));
        return v;
    }

    std::int64_t save(Voucher& v) { return b.save_voucher(v); }

    // The voucher printed with its copies on a page that records its texts and lines.
    LineRecorder printed(const Voucher& v) {
        LineRecorder p;
        prt::print_copies(p, b, v);
        return p;
    }

    // Item and ledger names longer than a narrow page's description column.
    static std::vector<std::string> long_item_names() {
        return {"Britannia Marie Gold Biscuits Family Pack 1 kg", "Jute Shopping Bags With Handles Assorted Colours",
                "Cement"};
    }
    static std::vector<std::string> long_ledger_names() {
        return {"Freight and Cartage Outward Charges", "SGST Output Tax Payable Rajasthan Account"};
    }

    // A sales invoice of the long-named items (the first with a wide rate
    // and HSN code, the second with a batch and a long description line), a
    // freight charge and tax posted to the long-named SGST ledger; a grand
    // total below a lakh. The masters are made on the first call.
    Voucher long_names_sales() {
        const std::vector<std::string> items = long_item_names(), ledgers = long_ledger_names();
        if (!b.item_by_name(items[0])) {
            item(b, items[0], 18, "19053100");
            item(b, items[1], 5, "63053200");
            item(b, items[2], 28, "2523");
            ledger(b, ledgers[0], "Indirect Expenses");
            ledger(b, ledgers[1], "Duties & Taxes", "SGST");
        }
        Voucher v = sales({{items[0], 5, 12345.67}, {items[1], 7, 142.87}, {items[2], 11, 9.99}});
        v.entries[1].inv[1].batch = "B-17";
        v.entries[1].inv[1].descr = "Blue finish; 2 year warranty with free replacement of damaged packs at the store";
        for (Entry& e : v.entries)
            if (e.ledger == id_of("Output SGST")) e.ledger = id_of(ledgers[1]);
        v.entries.push_back(entry(id_of(ledgers[0]), -25000));
        v.entries[0].amount += 25000;
        return v;
    }
};

}  // namespace invtest
