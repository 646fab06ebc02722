// The payment / receipt form and the journal form of vouchers that are not
// invoices, with the company block, bill lines, narration, totals and the
// amount in words; long vouchers continue on further pages.
#include "print/layouts/voucher_layout.h"

#include <cstdlib>

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "print/layouts/text.h"

namespace prt {

namespace {

// Draws a voucher as a payment form or a journal form, picked by draw_voucher from the base of its
// type. Both forms move one baseline y down the page as they draw, and call room before a row so
// that a page already filled is closed and a new one headed first. Totals are summed while the
// entries are drawn, so they can only be printed after them, and the frame comes last because its
// lower edge follows y. The words function replaces the 14 characters "Indian Rupees " with "INR
// ", so it depends on that opening staying as it is.
std::string words(std::int64_t paise) { return "INR " + amount_in_words(paise).substr(14); }

// The sign of the allocation is dropped; only its size is printed.
std::string bill_line(const BillAlloc& b) {
    std::string out = b.kind;
    if (!b.name.empty()) out += "  " + b.name;
    return out + "   " + format_paise(std::llabs(b.amount), true);
}

// A ledger that is not found gives an empty name, so its entry still prints with its amount.
std::string ledger_text(const Books& books, std::int64_t id) {
    const Ledger* l = books.ledger_by_id(id);
    return l ? l->name : std::string();
}

// The drawing state of one voucher form: the page, its measures, the running
// baseline and the page number of continuation pages.
struct Form {
    // Page, books and voucher are held by reference and must outlive the form.
    Page& page;
    Books& books;
    const Voucher& v;
    std::string title;
    // Page width, page height and the right edge of the frame, 30 points in from the paper's edge.
    double W, H, R;
    double y = 0;
    int page_number = 1;

    Form(Page& p, Books& b, const Voucher& voucher, const VoucherType* type)
        : page(p), books(b), v(voucher), W(p.width), H(p.height), R(p.width - 30) {
        title = (type ? type->name : std::string()) + " Voucher";
        if (v.cancelled) title += " (Cancelled)";
    }

    std::string number() const { return v.number.empty() ? "-" : v.number; }

    // Ends this page with the note of the page that follows and begins that
    // one with the title and its page number.
    void next_page(double note_y) {
        // Must be drawn before end_page, and names page_number + 1 because the count rises only
        // afterwards; page_title then shows the new number.
        text_in_box(page, 30, note_y, W - 60, "continued to page " + std::to_string(page_number + 1), false, 7.5,
                    kAlignRight, true);
        page.end_page();
        page.begin_page();
        ++page_number;
    }
    std::string page_title() const { return title + " (page " + std::to_string(page_number) + ")"; }
};

// ---- payment / receipt / contra -------------------------------------------------

struct PaymentForm : Form {
    using Form::Form;
    double A = 0;  // left edge of the amount column

    // The lower edge is taken from y, so call this only when everything on the page has been
    // placed.
    void border() {
        page.line(30, 22, R, 22, 0.7);
        page.line(30, y + 10, R, y + 10, 0.7);
        page.line(30, 22, 30, y + 10, 0.7);
        page.line(R, 22, R, y + 10, 0.7);
    }
    // Leaves y on the rule, 17 below where it was; callers add the step to the first row
    // themselves.
    void column_heading() {
        y += 12;
        page.text(36, y, "Particulars", true, 8.6);
        text_in_box(page, A, y, 104, "Amount", true, 8.6, kAlignRight);
        y += 5;
        page.line(30, y, R, y, 0.6);
    }
    // Continues on a new page when the baseline passed limit.
    void room(double limit) {
        // A baseline exactly on the limit still stays on this page.
        if (y <= limit) return;
        // The note is written at this y and the frame closes 10 below, so the note stands inside
        // it.
        y += 10;
        border();
        next_page(y);
        text_in_box(page, 30, 34, W - 60, page_title(), true, 11, kAlignCentre);
        y = 40;
        page.line(30, y, R, y, 0.6);
        column_heading();
        // The first row of a further page stands at 40 + 17 + 14 = 71.
        y += 14;
    }

    void draw(const std::string& base) {
        // The amount boxes are 104 wide and so end at W - 36, 6 points inside the frame. Set
        // before anything else, as column_heading and room read it.
        A = W - 140;
        y = 34;
        for (const CompanyLine& line : company_lines(books)) {
            text_in_box(page, 30, y, W - 60, line.text, line.bold, line.bold ? 11 : 7.8, kAlignCentre);
            y += line.bold ? 13 : 9.6;
        }
        text_in_box(page, 30, y + 6, W - 60, title, true, 11, kAlignCentre);
        y += 22;
        page.text(36, y, "No. : ", false, 8.4);
        page.text(64, y, number(), true, 8.6);
        // From W - 190 and 154 wide, this box ends at W - 36 too, in line with the amounts.
        text_in_box(page, W - 190, y, 154, "Dated : " + date_text(v.date), true, 8.6, kAlignRight);
        y += 8;
        page.line(30, y, R, y, 0.6);
        column_heading();

        std::vector<const Entry*> accounts, through;
        const bool receipt = base == "Receipt";
        for (const Entry& e : v.entries) {
            // The sign that marks an account depends on the base: in a receipt an entry of -500 is
            // listed under Account and one of 500 under Through, in a payment or contra the other
            // way round. A zero entry is an account except in a receipt.
            const bool account = receipt ? e.amount < 0 : e.amount >= 0;
            (account ? accounts : through).push_back(&e);
        }
        page.text(36, y + 14, "Account :", false, 7.6);
        y += 26;
        std::int64_t total = 0;
        for (const Entry* e : accounts) {
            room(H - 200);
            text_in_box(page, 56, y, W - 210, ledger_text(books, e->ledger), true, 9, kAlignLeft);
            // Accounts of a receipt are negative, so the size is printed and summed.
            const std::int64_t a = std::llabs(e->amount);
            text_in_box(page, A, y, 104, format_paise(a, true), false, 8.8, kAlignRight);
            total += a;
            y += 12;
            for (const BillAlloc& b : e->bills) {
                text_in_box(page, 70, y, W - 230, bill_line(b), false, 7.4, kAlignLeft, true);
                y += 10;
            }
        }
        y += 4;
        page.text(36, y, "Through :", false, 7.6);
        for (const Entry* e : through) {
            // Checked before the step down, so a name may stand 12 points below the limit.
            room(H - 200);
            y += 12;
            text_in_box(page, 56, y, W - 210, ledger_text(books, e->ledger), true, 9, kAlignLeft);
        }
        y += 12;
        // A narration of blanks alone gets no caption.
        if (!trim(v.narration).empty()) {
            room(H - 120);
            page.text(36, y + 4, "On Account of :", false, 7.6);
            y += 16;
            // Starting at 56, the lines end by W - 154, left of the amount column.
            for (const std::string& line : wrap_text(page, v.narration, W - 210, false, 8.4)) {
                room(H - 110);
                page.text(56, y, line, false, 8.4, true);
                y += 10;
            }
        }
        // The last check: what follows takes 67 points down to the signatures and 10 more to the
        // frame, so it ends at H - 33 at the lowest.
        room(H - 110);
        page.text(36, y + 6, "Amount (in words) :", false, 7.6);
        y += 18;
        // Spells the sum of the accounts; the Through entries show no amounts.
        page.text(56, y, words(total), true, 8.6);
        page.line(A, y - 10, R, y - 10, 0.5);
        text_in_box(page, A, y, 104, "\u20B9 " + format_paise(total, true), true, 9.4, kAlignRight);
        y += 5;
        page.line(30, y, R, y, 0.6);
        y += 44;
        // A contra voucher has no caption on the left.
        const char* caption = base == "Receipt" ? "Received by :" : base == "Payment" ? "Receiver's Signature :" : "";
        page.text(36, y, caption, false, 7.8);
        text_in_box(page, 30, y, W - 66, "Authorised Signatory", false, 7.8, kAlignRight);
        border();
    }
};

// ---- journal and every other voucher --------------------------------------------

struct JournalForm : Form {
    using Form::Form;
    double D = 0, C = 0;  // left edges of the Debit and Credit columns

    // Unlike the payment form's heading this leaves y alone, so the caller moves it past the
    // heading.
    void column_heading(double at) {
        page.text(36, at + 12, "Particulars", true, 8.4);
        text_in_box(page, D, at + 12, 96, "Debit", true, 8.4, kAlignRight);
        text_in_box(page, C, at + 12, 96, "Credit", true, 8.4, kAlignRight);
        page.line(30, at + 17, R, at + 17, 0.5);
    }
    void room(double limit) {
        if (y <= limit) return;
        // page_frame wants a height, hence the subtraction: with y = 600 the frame is 572 high and
        // ends at 614, below the note at 608.
        page_frame(page, 42, W - 60, (y + 14) - 42);
        next_page(y + 8);
        text_in_box(page, 30, 34, W - 60, page_title(), true, 12, kAlignCentre);
        page.line(30, 44, R, 44, 0.5);
        column_heading(44);
        // 30 below the rule at 44, the same step draw takes after its first heading.
        y = 74;
    }

    void draw() {
        // Both columns are 96 wide: Debit ends at W - 134, 4 points before Credit begins.
        D = W - 230;
        C = W - 130;
        text_in_box(page, 30, 34, W - 60, title, true, 12, kAlignCentre);
        y = 54;
        for (const CompanyLine& line : company_lines(books)) {
            // Held to 0.6 of the frame's width, which leaves the right side for the number and
            // date.
            text_in_box(page, 34, y, 0.6 * (W - 60), line.text, line.bold, line.bold ? 9 : 7.8, kAlignLeft);
            y += line.bold ? 11 : 9.6;
        }
        page.text(W - 180, 56, "No. : " + number(), true, 8.6);
        page.text(W - 180, 68, "Dated : " + date_text(v.date), true, 8.6);
        y += 2;
        page.line(30, y, R, y, 0.5);
        column_heading(y);
        y += 30;
        std::int64_t debit = 0, credit = 0;
        const bool toby = books.get_meta("f_toby", "0") == "1";
        for (const Entry& e : v.entries) {
            room(H - 160);
            // A zero amount falls on the credit side here, whereas a payment form counts it as an
            // account.
            const bool dr = e.amount >= 1;
            page.text(36, y, dr ? (toby ? "By " : "Dr ") : (toby ? "To " : "Cr "), false, 7.6);
            text_in_box(page, 56, y, W - 300, ledger_text(books, e.ledger), true, 9, kAlignLeft);
            if (dr) {
                text_in_box(page, D, y, 96, format_paise(e.amount, true), false, 8.6, kAlignRight);
                debit += e.amount;
            } else {
                // Negated, so the column and its total are positive and can be compared with the
                // debit side.
                text_in_box(page, C, y, 96, format_paise(-e.amount, true), false, 8.6, kAlignRight);
                credit += -e.amount;
            }
            y += 12;
            for (const BillAlloc& b : e.bills) {
                text_in_box(page, 70, y, W - 320, bill_line(b), false, 7.4, kAlignLeft, true);
                y += 10;
            }
        }
        for (const InvLine& l : v.inv) {
            room(H - 160);
            const StockItem* item = books.item_by_id(l.item);
            // The unit is reached through the item; when either is not found its text stays empty
            // and the line still prints.
            const Unit* unit = item ? books.unit_by_id(item->unit) : nullptr;
            std::string text = (item ? item->name : std::string()) + "   " +
                               format_qty(l.qty, unit ? unit->symbol : std::string());
            if (l.role == 1) text += "  (consumed)";
            if (l.role == 2) text += "  (produced)";
            text_in_box(page, 56, y, W - 300, text, false, 8.6, kAlignLeft);
            text_in_box(page, C, y, 96, format_paise(l.amount, true), false, 8.6, kAlignRight);
            y += 12;
        }
        if (!v.narration.empty()) {
            room(H - 130);
            page.text(36, y + 6, "On Account of :", false, 7.6);
            y += 17;
            // Starting at 56, the lines end by W - 254, clear of the Debit column.
            for (const std::string& line : wrap_text(page, v.narration, W - 310, false, 8.4)) {
                room(H - 110);
                page.text(56, y, line, false, 8.4, true);
                y += 10;
            }
        }
        y += 10;
        double rule;
        // On a short voucher the totals are pushed down to a fixed place: y = 150 becomes 272 with
        // the rule at 263. From 272 on they follow the rows, so y = 300 puts the rule at 291. The
        // rule is 9 above y either way.
        if (y < 272) {
            rule = 263;
            y = 272;
        } else {
            rule = y - 9;
        }
        page.line(W - 240, rule, R, rule, 0.6);
        text_in_box(page, D, y + 2, 96, format_paise(debit, true), true, 9, kAlignRight);
        text_in_box(page, C, y + 2, 96, format_paise(credit, true), true, 9, kAlignRight);
        page.text(36, y + 14, "Amount (in words) :", false, 7.6);
        // The words spell the debit total alone.
        page.text(36, y + 25, words(debit), true, 8.6);
        y += 55;
        page.text(36, y + 20, "Receiver's Signature", false, 7.8);
        text_in_box(page, 30, y + 20, W - 66, "Authorised Signatory", false, 7.8, kAlignRight);
        // Drawn last, as its lower edge lies 10 below the signatures.
        page_frame(page, 42, W - 60, (y + 30) - 42);
    }
};

}  // namespace

void draw_voucher(Page& page, Books& books, const Voucher& voucher, const VoucherType* type) {
    // The base decides, not the name, so a type with a name of its own still gets the form of its
    // base.
    const std::string base = type ? type->base : std::string();
    if (base == "Payment" || base == "Receipt" || base == "Contra") {
        PaymentForm f(page, books, voucher, type);
        f.draw(base);
    } else {
        JournalForm f(page, books, voucher, type);
        f.draw();
    }
}

}  // namespace prt
