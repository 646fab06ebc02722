// The Ledger Account print: heading, opening balance, one row per posted line
// of the ledger with its optional detail lines, the closing balance and the
// ruled grand totals, with its own page breaks.
#include "print/layouts/ledger_print.h"

#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "books/ledger_lines.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/text.h"
#include "print/settings/print_settings.h"

namespace prt {

namespace {

// Paise of a rate in rupees, rounded half away from zero and kept in range.
std::int64_t rate_paise(double rupees) {
    // Halves go away from zero on both sides: 0.125 gives 12.5 and then 13, and -0.125 gives -13.
    double p = std::round(rupees * 100.0);
    // Only NaN differs from itself, so an undefined rate becomes 0 here, before the cast, which
    // has no defined result for NaN.
    if (!(p == p)) return 0;
    // Casting a double outside the integer's range is undefined, so both ends are clamped to 9e18,
    // just inside the 64-bit limit of about 9.22e18. Infinities end up here too.
    if (p > 9e18) p = 9e18;
    if (p < -9e18) p = -9e18;
    return static_cast<std::int64_t>(p);
}

// One run of the document: what every page and row shares.
class LedgerRun {
public:
    // Page, books and ledger are kept by reference and must outlive the run. Nothing is drawn
    // until run() is called.
    LedgerRun(Page& page, Books& books, const Ledger& ledger, int from, int to)
        : page_(page), books_(books), ledger_(ledger), from_(from), to_(to) {}

    // Draws the whole account. A null `only` prints every line, while an empty set prints none.
    // The totals build up in the members, so each drawing needs a new LedgerRun.
    void run(const std::set<std::int64_t>* only);

private:
    Page& page_;
    Books& books_;
    const Ledger& ledger_;
    int from_, to_;
    // Settings, read once.
    bool address_ = true, details_ = true, items_ = true, narr_ = false, pageno_ = true;
    // Columns.
    double W_ = 0, H_ = 0, R_ = 0, T_ = 0, N_ = 0, D_ = 0, C_ = 0;
    // Running state.
    int pages_ = 0;
    // Height of the current text line; it grows down the page, and each drawing step moves it on
    // for the next one.
    double y_ = 0;
    // Number of the last printed row. It runs on across page breaks, and lines left out by the
    // filter do not use up a number.
    int serial_ = 0;
    // Column totals in paise, opening balance included. Credits are added as positive amounts, so
    // debit_ - credit_ is the signed balance.
    std::int64_t debit_ = 0, credit_ = 0;

    void header(bool first);
    void debit_box(const std::string& t, bool bold, double size) {
        text_in_box(page_, D_, y_, C_ - D_ - 4, t, bold, size, kAlignRight);
    }
    void credit_box(const std::string& t, bool bold, double size) {
        text_in_box(page_, C_, y_, R_ - C_, t, bold, size, kAlignRight);
    }
    void centred(const std::string& t, bool bold, double size) {
        text_in_box(page_, 30, y_, W_ - 60, t, bold, size, kAlignCentre);
    }
    void row(std::int64_t vid, int date, const std::string& type, const std::string& number,
             std::int64_t amount, const std::string& narration);
};

// Begins a page and leaves y_ on the first free row line. The caller must have ended the page
// before it. Only the first page carries the company and ledger heading; later ones start straight
// at the column headings.
void LedgerRun::header(bool first) {
    page_.begin_page();
    ++pages_;
    y_ = 40;
    if (first) {
        const CompanyInfo& c = books_.company;
        centred(company_print_name(books_), true, 11);
        y_ += 12;
        std::string addr;
        // Blank parts are skipped before the comma is added, so an address of "Main Road", "",
        // "Kerala", "" prints as "Main Road, Kerala" without stray commas.
        for (const std::string& part : {c.address, c.city, c.state, c.pin}) {
            const std::string t = trim(part);
            if (t.empty()) continue;
            if (!addr.empty()) addr += ", ";
            addr += t;
        }
        for (const std::string& line : wrap_text(page_, addr, 0.6 * (W_ - 60), false, 8.2)) {
            centred(line, false, 8.2);
            y_ += 10;
        }
        if (!c.email.empty()) {
            const std::string mail = "E-Mail : " + c.email;
            centred(mail, false, 8.2);
            const double e = page_.text_width(mail, false, 8.2);
            // Underlines just the centred mail text by working out the same centring. With W_ =
            // 560 and a text 100 wide, the rule runs from 230 to 330.
            page_.line(30 + (W_ - 60 - e) / 2, y_ + 2, 30 + (W_ - 60 + e) / 2, y_ + 2, 0.4);
            y_ += 12;
        }
        y_ += 4;
        centred(ledger_.name, true, 11);
        y_ += 11;
        centred("Ledger Account", false, 8.2);
        y_ += 12;
        if (address_) {
            std::vector<std::string> lines;
            if (!ledger_.phone.empty()) lines.push_back("Ph " + ledger_.phone);
            // The state is joined to the address line, so it appears only when the ledger has an
            // address.
            if (!ledger_.address.empty())
                lines.push_back(ledger_.address + (ledger_.state.empty() ? "" : ", " + ledger_.state));
            if (!ledger_.gstin.empty()) lines.push_back("GSTIN : " + ledger_.gstin);
            for (const std::string& l : lines)
                for (const std::string& w : wrap_text(page_, l, 0.7 * (W_ - 60), false, 8.2)) {
                    centred(w, false, 8.2);
                    y_ += 10;
                }
        }
        y_ += 6;
        centred(date_text(from_) + " to " + date_text(to_), false, 8.2);
        y_ += 14;
    } else {
        y_ = 46;
    }
    // y_ has not moved since the heading above, so on the first page the number shares the line of
    // the period.
    if (pageno_) text_in_box(page_, R_ - 60, y_, 60, "Page " + std::to_string(pages_), false, 7.6, kAlignRight);
    y_ += 9;
    page_.text(34, y_, "Sr", false, 8);
    page_.text(58, y_, "Date", false, 8);
    page_.text(100, y_, "Particulars", true, 8.6);
    page_.text(T_, y_, "Vch Type", false, 8);
    text_in_box(page_, N_, y_, D_ - N_ - 6, "Vch No.", false, 8, kAlignRight);
    debit_box("Debit", true, 8.6);
    credit_box("Credit", true, 8.6);
    y_ += 3;
    page_.line(94, y_, R_, y_, 0.5);
    y_ += 12;
}

// Prints one ledger line. A positive amount is a debit ("To"), any other a credit ("By"). The
// voucher is loaded in full because the ledger line alone does not name the opposite ledgers or
// the items.
void LedgerRun::row(std::int64_t vid, int date, const std::string& type, const std::string& number,
                    std::int64_t amount, const std::string& narration) {
    const Voucher v = books_.load_voucher(vid);
    std::vector<std::pair<std::int64_t, std::int64_t>> others;
    std::vector<std::string> items;
    std::string first_item;
    for (const Entry& e : v.entries) {
        // Entries on the printed ledger itself are not listed as details, but their inventory
        // lines are still collected by the loop below.
        if (e.ledger != ledger_.id) others.emplace_back(e.ledger, e.amount);
        for (const InvLine& l : e.inv) {
            const StockItem* it = books_.item_by_id(l.item);
            const Unit* u = it ? books_.unit_by_id(it->unit) : nullptr;
            const std::string name = it ? it->name : std::string();
            const std::string sym = u ? u->symbol : std::string();
            const std::int64_t rp = rate_paise(l.rate);
            // Packs three printed columns into one string, parted by bars: name, quantity with
            // rate per unit, and amount. The detail loop further down splits it at the first two
            // bars, so both places must keep the same order. A zero rate is left blank before the
            // slash.
            items.push_back(name + "|" + format_qty(l.qty, sym) + "  " + (rp == 0 ? std::string() : format_paise(rp)) +
                            "/" + sym + "|" + format_paise(l.amount, true));
            if (first_item.empty() && !name.empty()) first_item = name;
        }
    }
    const bool many = others.size() >= 2;
    // Line count used to decide the page break. With three opposite entries, two items and both
    // settings on, n is 3 + 2 + 1 = 6, and a narration makes it 7, which asks for 7 * 12 + 4 = 88
    // points.
    std::size_t n = 1;
    if (details_ && many) n = others.size() + (items_ ? items.size() : 0) + 1;
    if (narr_ && !narration.empty()) n += 1;
    // The break is decided before anything of the row is drawn, because header() resets y_ and the
    // row could not be moved afterwards. The last 50 points of the page stay free.
    if (y_ + 12.0 * static_cast<double>(n) + 4 > H_ - 50) {
        page_.end_page();
        header(false);
    }
    ++serial_;
    page_.text(34, y_, std::to_string(serial_), true, 8.4);
    page_.text(52, y_, date_text(date), false, 7.4);
    page_.text(86, y_, amount > 0 ? "To" : "By", false, 7.4);
    std::string particulars = "(as per details)";
    // A single opposite entry is named directly, and no detail lines follow. If its ledger cannot
    // be found, the name is left blank.
    if (others.size() == 1) {
        const Ledger* o = books_.ledger_by_id(others[0].first);
        particulars = o ? o->name : std::string();
    }
    text_in_box(page_, 100, y_, T_ - 106, particulars, true, 9, kAlignLeft);
    if (many && !first_item.empty()) {
        const double t = page_.text_width(particulars, true, 9);
        // The first item's name follows the particulars after a gap of 20 points. The width takes
        // off the same text and gap, so the box ends at T_ - 6, just as the particulars box does.
        text_in_box(page_, 100 + t + 20, y_, T_ - 100 - t - 26, first_item, true, 8.6, kAlignLeft);
    }
    text_in_box(page_, T_, y_, N_ - T_ - 4, type, true, 6.4, kAlignLeft);
    text_in_box(page_, N_, y_, D_ - N_ - 6, number, false, 8, kAlignRight);
    if (amount > 0) {
        debit_box(format_paise(amount, true), false, 8.6);
        debit_ += amount;
    } else {
        credit_box(format_paise(-amount, true), false, 8.6);
        // The amount is zero or negative here, so subtracting it raises the credit total: -12500
        // prints as a positive figure and adds 12500 paise.
        credit_ -= amount;
    }
    y_ += 11;
    if (many && details_) {
        for (const auto& [lid, a] : others) {
            const Ledger* o = books_.ledger_by_id(lid);
            page_.text(100, y_, o ? o->name : std::string(), true, 7.8);
            // The sign moves into the Dr or Cr suffix, so the figure itself is printed without
            // one.
            text_in_box(page_, 100, y_, T_ - 140, format_paise(std::llabs(a), true) + (a > 0 ? " Dr" : " Cr"), true, 7.8,
                        kAlignRight);
            y_ += 9.6;
            // Item lines stand under sales and purchase ledgers, not under tax or party ledgers.
            // The test for `o` must come first, since its group is read next.
            if (items_ && o &&
                (books_.group_is_under(o->grp, "Sales Accounts") || books_.group_is_under(o->grp, "Purchase Accounts"))) {
                for (const std::string& s : items) {
                    // Takes the string apart again: before p1 the name, between the bars quantity
                    // and rate, after p2 the amount.
                    const std::size_t p1 = s.find('|');
                    const std::size_t p2 = s.find('|', p1 + 1);
                    page_.text(104, y_, s.substr(0, p1), false, 7);
                    text_in_box(page_, 100 + 0.4 * (T_ - 100), y_, 0.3 * (T_ - 100), s.substr(p1 + 1, p2 - p1 - 1), false,
                                7, kAlignLeft);
                    text_in_box(page_, 100, y_, T_ - 70, s.substr(p2 + 1), false, 7, kAlignRight);
                    y_ += 9;
                }
            }
        }
    }
    if (narr_ && !narration.empty()) {
        text_in_box(page_, 100, y_, D_ - 106, narration, false, 7.4, kAlignLeft, true);
        y_ += 9.6;
    }
    y_ += 3;
}

// The order matters: the paper is set before the page size is read, the columns are worked out
// before header() uses them, and the opening balance enters the totals before the rows do.
void LedgerRun::run(const std::set<std::int64_t>* only) {
    address_ = print_setting_on(books_, "led_address");
    details_ = print_setting_on(books_, "led_details");
    items_ = print_setting_on(books_, "led_items");
    narr_ = print_setting_on(books_, "led_narr");
    pageno_ = print_setting_on(books_, "led_pageno");
    page_.set_paper(books_, false);
    W_ = page_.width;
    H_ = page_.height;
    R_ = W_ - 30;
    const double w = W_ - 60;
    // Column edges are shares of the width between the margins. With W_ = 560, w is 500 and the
    // edges are T_ 310, N_ 370, D_ 430, C_ 480 and R_ 530.
    T_ = 30 + 0.56 * w;
    N_ = 30 + 0.68 * w;
    D_ = 30 + 0.8 * w;
    C_ = 30 + 0.9 * w;
    header(true);

    const std::int64_t opening = books_.ledger_totals(ledger_.id, from_, to_).opening;
    // A positive opening balance is a debit. It takes no serial number, and a zero one prints no
    // line at all.
    if (opening != 0) {
        page_.text(86, y_, opening > 0 ? "To" : "By", false, 7.4);
        page_.text(100, y_, "Opening Balance", true, 9);
        if (opening > 0) {
            debit_box(format_paise(opening, true), false, 8.6);
            debit_ = opening;
        } else {
            credit_box(format_paise(-opening, true), false, 8.6);
            credit_ = -opening;
        }
        y_ += 13;
    }

    // The filter works on rows only. The opening balance stays that of the whole ledger, so the
    // closing figure is the opening plus the rows printed.
    for (const LedgerLine& l : ledger_lines(books_, ledger_.id, from_, to_))
        if (!only || only->count(l.voucher)) row(l.voucher, l.date, l.type, l.number, l.amount, l.narration);

    // The closing block is kept together: if 60 points are not free above the bottom margin, all
    // of it moves to a new page with its own column headings.
    if (y_ + 60 > H_ - 50) {
        page_.end_page();
        header(false);
    }
    y_ += 4;
    page_.line(D_ + 4, y_ - 8, R_, y_ - 8, 0.5);
    debit_box(format_paise(debit_, true), false, 8.6);
    credit_box(format_paise(credit_, true), false, 8.6);
    y_ += 11;
    // The closing balance is written on the smaller side to make the columns equal. Debits of
    // 50000 and credits of 30000 paise leave 20000, printed as "By" in the credit column.
    const std::int64_t balance = debit_ - credit_;
    if (balance != 0) {
        page_.text(86, y_, balance > 0 ? "By" : "To", false, 7.4);
        page_.text(100, y_, "Closing Balance", true, 9);
        if (balance > 0) credit_box(format_paise(balance, true), false, 8.6);
        else debit_box(format_paise(-balance, true), false, 8.6);
        y_ += 4;
    }
    page_.line(D_ + 4, y_, R_, y_, 0.5);
    y_ += 11;
    // Once the balancing figure is added, both sides equal the larger total, so one figure serves
    // both columns.
    const std::string grand = format_paise(std::max(debit_, credit_), true);
    debit_box(grand, true, 8.8);
    credit_box(grand, true, 8.8);
    y_ += 3;
    page_.line(D_ + 4, y_, R_, y_, 0.6);
    page_.line(D_ + 4, y_ + 1.6, R_, y_ + 1.6, 0.6);
    page_.end_page();
}

}  // namespace

void draw_ledger(Page& page, Books& books, std::int64_t ledger, int from, int to,
                 const std::set<std::int64_t>* only) {
    const Ledger* l = books.ledger_by_id(ledger);
    // Leaves before any page is begun, which is why an unknown ledger gives a document without
    // pages.
    if (!l) return;
    // LedgerRun keeps only a reference, so this copy holds the ledger's details steady until run()
    // has finished, whatever the books load meanwhile.
    const Ledger copy = *l;
    LedgerRun(page, books, copy, from, to).run(only);
}

Document ledger_document(Books& books, std::int64_t ledger, int from, int to,
                         std::optional<std::set<std::int64_t>> only) {
    // The lambda holds a plain set and a flag: with a std::optional<std::set> moved
    // into it, GCC 12 warns (wrongly) that the set may be used uninitialised.
    Books* b = &books;
    // Keeps "no filter" apart from "empty filter": ids is empty in both cases, but only the first
    // may print every row.
    const bool all = !only;
    std::set<std::int64_t> ids = only ? std::move(*only) : std::set<std::int64_t>{};
    // The lambda owns the ids and passes their address for the length of one call, so the document
    // can be drawn repeatedly. The books are held by pointer only.
    return [b, ledger, from, to, all, ids = std::move(ids)](Page& page) {
        draw_ledger(page, *b, ledger, from, to, all ? nullptr : &ids);
    };
}

std::vector<PageShot> ledger_pages(App& app, long long ledger, int from, int to) {
    return render_shots(ledger_document(app.books, ledger, from, to));
}

}  // namespace prt
