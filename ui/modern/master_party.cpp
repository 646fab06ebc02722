// The party card of the parties section: the party's details (read once per
// chosen party), its balance and five buttons, its transactions with running
// balances, the transactions table the item card shares, and the messages
// Share Ledger and WhatsApp send.
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "print/entry/voucher_print.h"
#include "quick/bills.h"
#include "quick/masters.h"
#include "reports/screen.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/master.h"
#include "ui/modern/mreport.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"
#include "ui/modern/viewer.h"

namespace mui {

namespace {

constexpr int kFontNormal = 0, kFontBold = 1, kFontSmall = 2, kFontHeading = 4, kFontItalic = 5, kFontLarge = 6;
constexpr int kStylePrimary = 0, kStyleAccentOutline = 1, kStylePlain = 3, kStyleGreen = 4;
constexpr int kTxnRowH = 38;
constexpr int kMinTypeWidth = 100;  // the "Type" column in a narrow table

// The transactions table's columns from what they show (the widest cell of
// each, measured once per reading of the rows) in the card's width: the
// type takes what is left; in a narrow card the status gives way first
// (the pending figure or balance says it too), then the number, the type,
// the credit and the debit. Dates and amounts keep their whole width.
void fit_txn_columns(Painter& p, std::vector<Column>& cols, int width, const std::vector<int>& need) {
    for (std::size_t c = 0; c < cols.size(); ++c) {
        Column& col = cols[c];
        const std::string title = col.title;
        if (title == "Type") {
            col.width = 0, col.drop = 3;
            continue;
        }
        if (title == "Status") {
            col.width = p.text_width("Partial", 3) + 18 + 20, col.drop = 1;
            continue;
        }
        col.width = std::max(p.text_width(col.title, 3) + 20, c < need.size() ? need[c] : col.width);
        if (title == "No.") col.drop = 2;
        // Then what the running balance sums up (the entry opens on a click).
        if (title == "Credit") col.drop = 4;
        if (title == "Debit") col.drop = 5;
    }
    fit_columns_to(cols, width, kMinTypeWidth);
}

// One of the party card's buttons: its left edge counted back from the
// screen's right edge, its width and style.
struct PartyButton {
    int from_right;
    int width;
    int style;
};
constexpr PartyButton kPartyButtons[5] = {{690, 130, kStylePlain},
                                          {552, 128, kStyleGreen},
                                          {416, 90, kStylePlain},
                                          {318, 130, kStyleAccentOutline},
                                          {180, 140, kStylePrimary}};
constexpr int kButtonGap = 8;

const std::uint32_t kAmber = plat::rgb(180, 106, 0);

// A Share Ledger of the party: the ledger account as a PDF, sent with the
// message. The PDF is a report: the role must be allowed to view reports.
void share_ledger(App& app, std::int64_t ledger, const std::string& name, const std::string& phone, std::int64_t b) {
    if (!app.has_right("view_reports")) {
        app.show_message(reports::kNoReportRight, true);
        return;
    }
    const reports::RQuery q = card_query(app, "ledger", ledger);
    const std::string pdf = prt::ledger_pdf(app, ledger, q.from, q.to);
    share_whatsapp(app, phone, ledger_message(name, app.books.company.name, b), pdf);
}

}  // namespace

// ---- messages -------------------------------------------------------------------

std::string ledger_message(const std::string& party, const std::string& company, std::int64_t b) {
    return "Dear " + party + ",\nYour account statement from *" + company + "* is attached.\nBalance: " +
           money_text(b) + (b > 0 ? " due" : "") + "\nThank you!";
}

std::string reminder_message(const std::string& party, const std::string& company, std::int64_t b) {
    std::string body;
    if (b > 0)
        body = "Your balance due to *" + company + "* is *" + money_text(b) + "*. Kindly pay at the earliest.";
    else if (b < 0)
        body = "Our balance payable to you is " + money_text(b) + ".";
    else
        body = "Your account with " + company + " is settled.";
    return "Dear " + party + ",\n" + body + "\nThank you!";
}

std::string running_balance_text(__int128 balance) {
    unsigned __int128 size = balance < 0 ? 0 - static_cast<unsigned __int128>(balance)
                                         : static_cast<unsigned __int128>(balance);
    const unsigned cents = static_cast<unsigned>(size % 100);
    const unsigned __int128 rupees = size / 100;
    std::string whole;
    if (rupees <= std::numeric_limits<std::uint64_t>::max()) {
        whole = indian_grouping(static_cast<std::uint64_t>(rupees));
    } else {
        // Beyond 64 bits: the digits grouped by hand, three then twos.
        std::string digits;
        for (unsigned __int128 r = rupees; r != 0; r /= 10) digits.insert(digits.begin(), static_cast<char>('0' + r % 10));
        for (std::size_t left = digits.size(), n = 0; left > 0; --left, ++n) {
            if (n == 3 || (n > 3 && (n - 3) % 2 == 0)) whole.insert(whole.begin(), ',');
            whole.insert(whole.begin(), digits[left - 1]);
        }
    }
    const char tail[] = {'.', static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10), 0};
    return whole + tail + (balance < 0 ? " Cr" : " Dr");
}

// ---- the party card -----------------------------------------------------------------

// The card's details come from the party's row of the list, read with it:
// choosing a party reads nothing. A party the list does not hold is read.
const quick::Party& Master::chosen_party() {
    if (info_for_ != selected) {
        const quick::PartyRow* row = nullptr;
        for (const quick::PartyRow& r : parties)
            if (r.id == selected) {
                row = &r;
                break;
            }
        if (row) {
            info_ = quick::Party();
            info_.id = row->id;
            info_.name = row->name;
            info_.phone = row->phone;
            info_.email = row->email;
            info_.gstin = row->gstin;
            info_.state = row->state;
            info_.address = row->address;
            info_balance_ = row->balance;
        } else {
            info_ = quick::party_info(app->books, selected);
            info_balance_ = 0;
        }
        info_for_ = selected;
    }
    return info_;
}

bool Master::load_party_txns(std::int64_t party, bool whole) {
    const std::size_t page = whole ? std::numeric_limits<std::size_t>::max() / 2 : master_read_page();
    if (!party_read_ || party_read_->ledger() != party) {
        party_read_ = std::make_unique<PartyTxnsWalk>(app->books, party);
        read_done_ = false;
    }
    if (!read_done_) {
        bool more = true;
        do {
            more = party_read_->step(page);
        } while (more && whole);
        if (more) return false;
        // The rows are in; their cells' texts follow, a page at a time too.
        txns = std::move(party_read_->rows());
        balances = std::move(party_read_->balances());
        txns_for = -1;
        cells_.clear();
        cell_need_.clear();
        read_cells_ = 0;
        read_done_ = true;
        if (!whole) return false;
    }
    const std::size_t to = std::min(txns.size(), read_cells_ + std::min(page, txns.size()));
    add_txn_cells(true, read_cells_, to);
    read_cells_ = to;
    if (read_cells_ < txns.size()) return false;
    party_read_.reset();
    txns_for = party;
    return true;
}

Master::PartyHead Master::party_head(Painter& p, int x0, int width, std::int64_t b) {
    PartyHead h;
    h.wide = width - 416 >= 960;
    const char* const captions[5] = {"Share Ledger", "WhatsApp", "Edit", "Statement", b < 0 ? "Payment-Out" : "Payment-In"};
    std::copy(captions, captions + 5, h.captions);
    // Below the name (a card narrower than the row placed from the right),
    // the buttons are as wide as their captions and go on as many lines as
    // the card needs, so no caption is cut.
    int bx = x0 + 416, line = 0;
    for (int i = 0; i < 5; ++i) {
        h.bws[i] = h.wide ? kPartyButtons[i].width : std::max(80, p.text_width(captions[i], 1) + 28);
        if (!h.wide && bx > x0 + 416 && bx + h.bws[i] > x0 + width - 40) bx = x0 + 416, ++line;
        h.bxs[i] = h.wide ? x0 + width - kPartyButtons[i].from_right : bx;
        h.bys[i] = line * 42;
        bx += h.bws[i] + kButtonGap;
    }
    h.lines = line + 1;
    h.s = h.wide ? 0 : 40 + 42 * (h.lines - 1);
    return h;
}

const Master::PartyHead& Master::party_head_kept(Painter& p, int x0, int width, std::int64_t b) {
    KeptHead& k = party_for_;
    if (!k.valid || k.x != x0 || k.width != width || k.scale != p.scale || k.pays != (b < 0)) {
        party_kept_ = party_head(p, x0, width, b);
        k = KeptHead{true, x0, width, p.scale, b < 0, {}};
    }
    return party_kept_;
}

void Master::draw_party(Painter& p, const plat::Rect& rc) {
    const int x0 = rc.x1, top = rc.y1, width = rc.width(), height = rc.height();
    const int dw = width - 416;
    const quick::Party& info = chosen_party();
    const std::int64_t b = info_balance_;
    const PartyHead& head = party_head_kept(p, x0, width, b);
    const bool wide = head.wide;
    const int lines = head.lines, s = head.s;
    const int* bxs = head.bxs;
    const int* bys = head.bys;
    const int* bws = head.bws;
    const char* const* captions = head.captions;

    draw_card(p, x0 + 396, top + 60, dw, wide ? 150 : 190 + 42 * (lines - 1));
    p.text(x0 + 416, top + 74, wide ? width - 1116 : width - 456, 30, info.name, theme::text, kFontLarge, 'l');

    App* a = app;
    const std::int64_t id = selected;
    const std::string name = info.name, phone = info.phone;
    const int by = wide ? top + 76 : top + 112;
    const std::function<void()> actions[5] = {
        [a, id, name, phone, b] { share_ledger(*a, id, name, phone, b); },
        [a, name, phone, b] { share_whatsapp(*a, phone, reminder_message(name, a->books.company.name, b), ""); },
        [this, a, id] { open_party_form(*a, id, "", [this](std::int64_t) { loaded = false; }, 0); },
        [a, id] { open_mreport(*a, card_query(*a, "ledger", id)); },
        [a, id, b] { new_money(*a, b < 0 ? "out" : "in", 0, id); },
    };
    for (int i = 0; i < 5; ++i)
        kit.button(p, bxs[i], by + bys[i], bws[i], 34, captions[i], kPartyButtons[i].style, actions[i]);

    std::string contact;
    if (!info.phone.empty()) contact += "Phone: " + info.phone + "     ";
    if (!info.email.empty()) contact += "E-mail: " + info.email + "     ";
    contact += info.gstin.empty() ? std::string("Unregistered") : "GSTIN: " + info.gstin;
    p.text(x0 + 416, top + s + 116, width - 456, 22, contact, theme::muted, kFontNormal, 'l');
    p.text(x0 + 416, top + s + 140, width - 456, 22, info.address.empty() ? info.state : info.address + ", " + info.state,
           theme::muted, kFontNormal, 'l');
    p.text(x0 + 416, top + s + 168, 200, 26, b > 0 ? "You'll receive" : b < 0 ? "You'll pay" : "Settled", theme::muted,
           kFontNormal, 'l');
    p.text(x0 + 546, top + s + 164, 300, 32, money_text(b), b > 0 ? good_colour() : b < 0 ? bad_colour() : theme::text,
           kFontLarge, 'l');
    if (!group_.empty())
        kit.link(p, x0 + 416, top + s + 192, 240, 22, "All businesses of the group",
                 [a, id] { open_mreport(*a, card_query(*a, "partyall", id)); }, 'l');

    if (txns_for != selected && !read_asked()) read_chosen_soon();
    if (txns_for != selected) {
        // Read once the keys pause, never in a frame.
        draw_card(p, x0 + 396, top + s + 226, dw, height - 242 - s);
        p.text(x0 + 416, top + s + 240, dw - 40, 30, kReadingTxns, theme::faint, kFontItalic, 'l');
        return;
    }
    // The table ends level with the list card.
    draw_txns(p, x0 + 396, top + s + 226, dw, height - 242 - s, txns, true);
}

// ---- the transactions table ------------------------------------------------------------

void Master::make_txn_cells(bool with_balances) {
    cells_.clear();
    cell_need_.clear();
    add_txn_cells(with_balances, 0, txns.size());
}

void Master::add_txn_cells(bool with_balances, std::size_t from, std::size_t to) {
    cells_.reserve(txns.size());
    const std::vector<quick::Txn> part(txns.begin() + static_cast<std::ptrdiff_t>(from),
                                       txns.begin() + static_cast<std::ptrdiff_t>(to));
    std::vector<std::string> kinds = modern_kind_names(*app, part);
    for (std::size_t i = from; i < to; ++i) {
        const quick::Txn& t = txns[i];
        std::vector<std::string> c = {date_text(t.date), std::move(kinds[i - from]), t.number};
        if (with_balances) {
            TxnBalance tb;
            if (const auto it = balances.find(t.id); it != balances.end()) tb = it->second;
            c.push_back(tb.amount > 0 ? format_paise(tb.amount) : std::string());
            const std::int64_t credit =
                tb.amount == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -tb.amount;
            c.push_back(tb.amount < 0 ? format_paise(credit) : std::string());
            c.push_back(running_balance_text(tb.balance));
        } else {
            c.push_back(money_text(t.amount));
            c.push_back(t.status.empty() ? std::string() : money_text(t.pending));
        }
        cells_.push_back(std::move(c));
    }
}

void Master::draw_txns(Painter& p, int x, int y, int w, int h, const std::vector<quick::Txn>& rows,
                       bool with_balances) {
    draw_card(p, x, y, w, h);
    p.text(x + 20, y + 10, 300, 28, "Transactions", theme::text, kFontHeading, 'l');
    std::vector<Column> cols;
    if (with_balances)
        cols = {{"Date", 96, 'l'},    {"Type", 0, 'l'},    {"No.", 70, 'l'},    {"Debit", 120, 'r'},
                {"Credit", 120, 'r'}, {"Running balance", 150, 'r'}, {"Status", 90, 'l'}};
    else
        cols = {{"Date", 96, 'l'},     {"Type", 0, 'l'},      {"No.", 70, 'l'},
                {"Total", 130, 'r'},   {"Pending", 120, 'r'}, {"Status", 96, 'l'}};
    if (cell_need_.empty() && !cells_.empty()) {
        // Dates and figures are as wide as they are long (the digits are all
        // one width): the longest text of a column is measured, not every one.
        std::vector<std::size_t> longest(cols.size(), 0);
        for (std::size_t r = 0; r < cells_.size(); ++r)
            for (std::size_t c = 0; c < cells_[r].size() && c < cols.size(); ++c)
                if (cells_[r][c].size() > cells_[longest[c]][c].size()) longest[c] = r;
        cell_need_.assign(cols.size(), 0);
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (c < cells_[longest[c]].size())
                cell_need_[c] = p.text_width(cells_[longest[c]][c], with_balances && c == 5 ? kFontBold : kFontNormal) + 20;
    }
    fit_txn_columns(p, cols, w - 20, cell_need_);
    draw_header(p, x + 10, y + 40, cols);

    const int count = static_cast<int>(rows.size());
    const int per_page = std::max(1, (h - 80) / kTxnRowH);
    txn_top = std::clamp(txn_top, 0, std::max(0, count - per_page));
    const int first = txn_top;
    const bool have_cells = cells_.size() == rows.size();
    App* a = app;
    for (int i = first; i < count && i < first + per_page; ++i) {
        const int ry = y + 72 + (i - first) * kTxnRowH;
        if (kit.mouse_x > x + 7 && kit.mouse_x < x + w - 8 && kit.mouse_y >= ry && kit.mouse_y <= ry + 35)
            p.round_rect(x + 8, ry, w - 16, 36, 5, theme::panel);
        const quick::Txn& t = rows[static_cast<std::size_t>(i)];
        int cx = x + 10;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const Column& col = cols[c];
            if (col.width <= 0) continue;  // given way to a narrow card
            if (c + 1 == cols.size()) {
                if (!t.status.empty()) {
                    const std::uint32_t ink = t.status == "Paid" ? good_colour() : t.status == "Partial" ? kAmber : bad_colour();
                    const std::uint32_t fill = t.status == "Paid"      ? plat::rgb(230, 245, 236)
                                               : t.status == "Partial" ? plat::rgb(255, 241, 214)
                                                                       : plat::rgb(253, 236, 236);
                    draw_pill(p, cx + 10, ry + 7, t.status, ink, fill);
                }
            } else if (have_cells) {
                const bool balance_col = with_balances && c == 5;
                p.text(cx + 10, ry, col.width - 20, 36, cells_[static_cast<std::size_t>(i)][c], theme::text,
                       balance_col ? kFontBold : kFontNormal, col.align);
            }
            cx += col.width;
        }
        kit.add_target(x + 8, ry, w - 16, 36, [a, t] { open_voucher_modern(*a, t); });
        p.hline(x + 14, x + w - 14, ry + 37, soft_line_colour());
    }
    if (count == 0) p.text(x + 20, y + 72, w - 40, 30, "No transactions", theme::faint, kFontItalic, 'l');
    if (count > per_page) {
        const std::string line = std::to_string(first + 1) + "-" + std::to_string(std::min(first + per_page, count)) +
                                 " of " + std::to_string(count) + "  (PgUp / PgDn, or the wheel over the list)";
        p.text(x + 20, y + h - 30, w - 40, 24, line, theme::faint, kFontSmall, 'l');
    }
}

}  // namespace mui
