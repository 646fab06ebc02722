// The Cash & Bank section: the account cards by kind, the header buttons,
// and the chosen account's entries with money in, money out and the running
// balance. Accounts and entries are read once per refresh, never per paint;
// a long account is read behind the progress screen.
#include "ui/modern/cash_bank.h"

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <exception>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "quick/masters.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/openers.h"
#include "ui/modern/viewer.h"

namespace mui {

namespace {

// The screen's data is read lazily inside draw: accounts when loaded is false, and entries when
// rows_for differs from chosen. Clicks and form callbacks therefore mostly just change these
// fields and leave the reading to the next frame. Entries arrive through CashRowsWork, either at
// once or by steps run by the app, and take_rows puts them in place together with the measurements
// draw_rows needs. Callbacks that may run after the screen has gone hold a weak_ptr to alive_ and
// check it before touching any member.
enum CashFont : int {
    kCashBodyFont = 0,
    kCashBoldFont = 1,
    kCashSmallFont = 2,
    kCashHeadingFont = 3,
    kCashTitleFont = 4,
    kCashNoteFont = 5
};

constexpr int kCardW = 250, kCardH = 86;
// The steps leave gaps of 14 across (264 - 250) and 12 down (98 - 86) between cards.
constexpr int kCardStepX = 264, kCardStepY = 98;
constexpr int kCashRowStep = 34;  // one entry row, divider included

// Indexed by CashKind, so the order must follow that enum.
const char* const kKindHeadings[3] = {"CASH IN HAND", "BANK ACCOUNTS", "STAFF PAYMENT ACCOUNTS"};

// The second line of an account card.
std::string account_note(Books& books, const CashAccount& a) {
    // Cash and staff accounts return before load_bank, so bank details are read for the remaining
    // kind only.
    if (a.kind == kCashAccount) return "Cash in hand";
    if (a.kind == kStaffAccount) return "Staff account";
    const quick::Bank bank = quick::load_bank(books, a.ledger);
    std::string out = bank.account_no.empty() ? std::string("Bank") : "A/c " + bank.account_no;
    if (bank.upi) out += "  |  UPI " + bank.upi_id;
    return out;
}

}  // namespace

CashBank::CashBank(App& app) { attach(app); }

// Destroying the members releases alive_, the one shared_ptr to the flag, so the weak_ptrs held by
// callbacks expire.
CashBank::~CashBank() = default;

// names_ and notes_ are filled in step with accounts, and draw_accounts reads all three with the
// same index.
void CashBank::gather_accounts() {
    Books& books = app->books;
    accounts = cash_accounts(books);
    names_.clear();
    notes_.clear();
    for (const CashAccount& a : accounts) {
        const Ledger* l = books.ledger_by_id(a.ledger);
        // A ledger that is not found still gets an empty name, or every later name would sit on
        // the wrong card.
        names_.push_back(l ? l->name : std::string());
        notes_.push_back(account_note(books, a));
    }
    // An account that is gone (or left off) is no longer shown: the first is.
    const bool listed = std::any_of(accounts.begin(), accounts.end(),
                                    [this](const CashAccount& a) { return a.ledger == chosen; });
    // Only chosen changes here; gather_rows then sees that rows_for no longer matches and reads
    // the new account. With no accounts chosen becomes 0, which gather_rows skips.
    if (!listed) chosen = accounts.empty() ? 0 : accounts.front().ledger;
    loaded = true;
}

void CashBank::gather_rows() {
    // This runs on every frame, so reading must be tested too: while a long account is being read
    // rows_for does not match yet, and each frame would start another read.
    if (chosen == 0 || rows_for == chosen || reading) return;
    const std::int64_t entries = cash_entry_count(app->books, chosen);
    auto work = std::make_shared<CashRowsWork>(*app, chosen, entries);
    stopped.clear();
    // The limit itself still counts as short: at the default of 20000, an account of 20000 entries
    // is read here and one of 20001 goes behind the progress screen.
    if (entries <= cash_rows_step_limit()) {
        work->run_all();
        take_rows(std::move(work->rows()));
        rows_for = chosen;
        return;
    }
    // A long account: read behind the progress screen. Its closing pops it,
    // which refreshes this screen before the rows are handed over.
    take_rows({});
    reading = true;
    std::weak_ptr<bool> alive = alive_;
    // Kept by value because rows_for must name the account that was read, even if chosen has
    // changed by the time the work ends.
    const std::int64_t ledger = chosen;
    app->run_steps(
        "Reading the entries of " + app->books.ledger_name(ledger),
        [work](StepState& st) { return work->step(st); },
        [this, alive, work, ledger] {
            if (alive.expired()) return;
            reading = false;
            take_rows(std::move(work->rows()));
            rows_for = ledger;
        },
        [this, alive, ledger] {
            if (alive.expired()) return;
            reading = false;
            take_rows({});
            // Marked as read although the rows are empty; otherwise the next frame would start the
            // stopped read again. refresh() sets rows_for back to -1 and so allows a new attempt.
            rows_for = ledger;
            stopped = "Stopped - the entries were not read (Alt+F5 reads them again)";
        },
        "Stop reading the entries?");
}

// The way to replace rows: widest_ holds pointers into that vector, so changing rows elsewhere
// would leave them dangling.
void CashBank::take_rows(std::vector<CashRow> read) {
    rows = std::move(read);
    widest_ = Widest{};
    for (const CashRow& r : rows) {
        if (r.amount > 0) widest_.in = std::max(widest_.in, r.amount);
        // Sizes are kept positive, so amounts of 50000 and -120000 give in = 50000 and out =
        // 120000. The smallest 64-bit value is passed over because negating it overflows.
        if (r.amount < 0 && r.amount > std::numeric_limits<std::int64_t>::min()) widest_.out = std::max(widest_.out, -r.amount);
        if (r.balance > std::numeric_limits<std::int64_t>::min())
            widest_.balance = std::max(widest_.balance, r.balance < 0 ? -r.balance : r.balance);
        if (!widest_.type || r.type.size() > widest_.type->type.size()) widest_.type = &r;
        if (!widest_.number || r.number.size() > widest_.number->number.size()) widest_.number = &r;
    }
}

void CashBank::click_account(const CashAccount& account) {
    if (account.ledger != chosen) {
        chosen = account.ledger;
        // The old offset belongs to another account's rows, so the new list starts at its newest
        // entry.
        scroll = 0;
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const auto reload = [this, alive](std::int64_t) {
        if (!alive.expired()) loaded = false;
    };
    // A cash account matches neither branch, so a second click on its card opens nothing.
    if (account.kind == kBankAccount)
        open_bank_form(*app, account.ledger, "", false, reload);
    else if (account.kind == kStaffAccount)
        open_party_form(*app, account.ledger, "", reload, 0);
}

void CashBank::draw(Painter& p, const plat::Rect& rc) {
    // Accounts come first because gather_accounts may replace chosen, which gather_rows then
    // reads.
    if (!loaded) gather_accounts();
    gather_rows();
    const int x0 = rc.x1, w = rc.width(), top = rc.y1;

    std::weak_ptr<bool> alive = alive_;
    App* a = app;
    kit.button(p, x0 + w - 220, top + 16, 200, 40, "+ Add Bank Account", 0, [this, a, alive] {
        open_bank_form(*a, 0, "", false, [this, alive](std::int64_t id) {
            if (alive.expired()) return;
            // The new account is chosen before the accounts are read again; gather_accounts keeps
            // it if it is listed and otherwise falls back to the first.
            chosen = id;
            loaded = false;
            rows_for = -1;
        });
    });
    kit.button(p, x0 + w - 440, top + 16, 206, 40, "Transfer (Cash / Bank)", 1, [this, a] {
        new_journal(*a, true, 0);
        loaded = false;
    });
    p.text(x0 + 20, top + 16, 400, 40, "Accounts", theme::text, kCashTitleFont, 'l');

    const int y = draw_accounts(p, x0, top + 66, w);
    if (accounts.empty()) return;
    draw_rows(p, x0, y, w, rc.y2);
}

// The cards of each kind under their heading; returns the y below them.
int CashBank::draw_accounts(Painter& p, int x0, int y, int w) {
    for (int kind = kCashAccount; kind <= kStaffAccount; ++kind) {
        int n = 0;
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            const CashAccount& acc = accounts[i];
            if (acc.kind != kind) continue;
            // The heading is drawn with the first card of its kind, so a kind without accounts
            // shows no heading and takes no height.
            if (n == 0) p.text(x0 + 20, y, w - 40, 20, kKindHeadings[kind], theme::muted, kCashHeadingFont, 'l');
            const int x = x0 + 20 + (n % 4) * kCardStepX;
            const int yi = y + 22 + (n / 4) * kCardStepY;
            draw_card(p, x, yi, kCardW, kCardH);
            const bool hovered =
                kit.mouse_x >= x && kit.mouse_x < x + kCardW && kit.mouse_y >= yi && kit.mouse_y < yi + kCardH;
            const bool is_chosen = acc.ledger == chosen;
            if (is_chosen || hovered)
                p.round_rect(x, yi, kCardW, kCardH, 8, is_chosen ? theme::panel : theme::card, theme::accent);
            p.text(x + 14, yi + 8, 222, 22, names_[i], theme::text, kCashBoldFont, 'l');
            p.text(x + 14, yi + 30, 222, 18, notes_[i], theme::muted, kCashSmallFont, 'l');
            p.text(x + 14, yi + 50, 222, 30, money_text(acc.balance, true),
                   acc.balance < 0 ? bad_colour() : theme::text, kCashTitleFont, 'l');
            // The click runs after this loop, when accounts may have been gathered anew, so the
            // handler owns a copy rather than a reference.
            const CashAccount copy = acc;
            kit.add_target(x, yi, kCardW, kCardH, [this, copy] { click_account(copy); });
            ++n;
        }
        // Rounds up to whole lines of cards: 4 cards take one line, 5 take two, and 5 move y down
        // by 22 + 2 * 98 = 218.
        if (n > 0) y += 22 + (n + 3) / 4 * kCardStepY;
    }
    return y;
}

// The transactions card of the chosen account below the cards at Y.
void CashBank::draw_rows(Painter& p, int x0, int Y, int w, int bottom) {
    const int H = bottom - (Y + 4);
    draw_card(p, x0 + 20, Y + 4, w - 40, H - 16);
    p.text(x0 + 40, Y + 12, w - 80, 28,
           app->books.ledger_name(chosen) + " - transactions  (click the card again to edit the account)", theme::text,
           kCashTitleFont, 'l');
    // The columns as wide as their widest text (a figure's width follows its
    // length, so the largest amount is measured, not every one: take_rows
    // found them); the party takes the rest. In a narrow window the number
    // gives way first, then the type.
    const Widest& m = widest_;
    // The order must match cells below, which is indexed by the same k. Balance is measured in
    // bold with its suffix because it is painted that way, and the null checks cover an account
    // without rows.
    std::vector<Column> cols = {
        {"Date", column_need(p, "Date", {"30-May-26"}, kCashBodyFont), 'l'},
        {"Type", column_need(p, "Type", {m.type ? m.type->type : ""}, kCashBodyFont), 'l', 2},
        {"No.", column_need(p, "No.", {m.number ? m.number->number : ""}, kCashBodyFont), 'l', 1},
        {"Party / Account", 0, 'l'},
        {"Money in", column_need(p, "Money in", {format_paise(m.in, false)}, kCashBodyFont), 'r'},
        {"Money out", column_need(p, "Money out", {format_paise(m.out, false)}, kCashBodyFont), 'r'},
        {"Balance", column_need(p, "Balance", {format_paise(m.balance, false) + " Dr"}, kCashBoldFont), 'r'}};
    fit_columns_to(cols, w - 60, 100);
    draw_header(p, x0 + 30, Y + 40, cols);

    const int count = static_cast<int>(std::min<std::size_t>(rows.size(), 1 << 30));
    // At least one row is allowed however low the card is. The formula takes over at H = 160,
    // where (160 - 92) / 34 gives 2.
    const int visible = H > 159 ? (H - 92) / kCashRowStep : 1;
    scroll_max = std::max(0, (count - visible) * kCashRowStep);
    // Clamped on every frame, since rows or the window may have shrunk since the last scroll; an
    // empty list brings it back to 0.
    scroll = std::clamp(scroll, 0, scroll_max);
    if (count == 0) {
        const std::string note =
            reading ? "Reading the entries..." : !stopped.empty() ? stopped : std::string("No transactions");
        p.text(x0 + 40, Y + 72, w - 80, 30, note, theme::faint, kCashNoteFont, 'l');
        return;
    }
    // scroll is in pixels but the list moves by whole rows: an offset of 50 starts at row 1, drawn
    // at the top without a cut.
    const int first = scroll / kCashRowStep;
    int y = Y + 72;
    for (int i = first; i < first + visible && i < count; ++i, y += kCashRowStep) {
        const CashRow& r = rows[static_cast<std::size_t>(i)];
        if (kit.mouse_x >= x0 + 28 && kit.mouse_x < x0 + w - 28 && kit.mouse_y >= y && kit.mouse_y < y + 32)
            p.round_rect(x0 + 28, y, w - 56, 32, 5, theme::panel, theme::panel);
        // An amount of zero leaves both money columns blank. The balance is shown by size with its
        // side, so a negative one reads "Cr" and zero reads "Dr".
        const std::string cells[7] = {date_text(r.date),
                                      r.type,
                                      r.number,
                                      r.party,
                                      r.amount > 0 ? format_paise(r.amount, false) : std::string(),
                                      r.amount < 0 ? format_paise(-r.amount, false) : std::string(),
                                      format_paise(r.balance < 0 ? -r.balance : r.balance, false) +
                                          (r.balance < 0 ? " Cr" : " Dr")};
        int x = x0 + 30;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            if (cols[k].width <= 0) continue;  // given way to a narrow window
            const std::uint32_t ink = k == 4 ? good_colour() : k == 5 ? bad_colour() : theme::text;
            p.text(x + 10, y, cols[k].width - 20, 32, cells[k], ink, k == 6 ? kCashBoldFont : kCashBodyFont,
                   cols[k].align);
            x += cols[k].width;
        }
        App* a = app;
        // Copied out of the row because rows can be replaced before the click arrives.
        const std::int64_t voucher = r.voucher;
        kit.add_target(x0 + 28, y, w - 56, 32, [a, voucher] {
            quick::Txn t;
            t.id = voucher;
            open_voucher_modern(*a, t);
        });
        p.hline(x0 + 34, x0 + w - 34, y + 33, soft_line_colour());
    }
}

std::unique_ptr<MScreen> make_cash_bank(App& app) { return std::make_unique<CashBank>(app); }

}  // namespace mui
