// The document lists: reading a period's documents of one kind (in steps
// behind the progress screen on a large company), the cards, the searched
// table with its row buttons, the keys, and sharing a row through WhatsApp.
#include "ui/modern/txn_list.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "print/entry/voucher_print.h"
#include "quick/bills.h"
#include "quick/expense.h"
#include "quick/labels.h"
#include "quick/load.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "reports/lists_flows.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/share_text.h"
#include "ui/modern/viewer.h"

namespace mui {

namespace {

constexpr int kTxnRowH = 38;      // one table row, divider included
constexpr int kStyleAccent = 0;   // button styles of Kit::button
constexpr int kStyleOutline = 1;
constexpr int kStyleRed = 2;
constexpr int kStyleLight = 3;
constexpr int kStyleGreen = 4;
constexpr int kFontNormal = 0;    // Painter fonts
constexpr int kFontSemibold = 1;
constexpr int kFontFigure = 6;
constexpr int kFontItalic = 5;
// Vouchers of the period read at a time: a part of a period of every kind
// (the expenses) can take several times its share when its vouchers' lines
// are not yet in the cache, so parts stay small enough that even such a one
// keeps the step near its slice of time.
constexpr std::size_t kListPart = 250;

// What each list key reads and offers.
struct TxnKind {
    const char* key;
    const char* base;     // asked of quick::txn_list; empty: every base
    const char* button;   // the add button's caption
    int style;            // its style
    int cards;            // 1: Total; 3: Total, Received / Paid, Balance due
    char columns;         // 'd' document, 'p' payment, 'e' expense
};

const TxnKind kTxnKinds[] = {
    {"sale", "Sales", "+ Add Sale", kStyleRed, 3, 'd'},
    {"purchase", "Purchase", "+ Add Purchase", kStyleAccent, 3, 'd'},
    {"salert", "Credit Note", "+ Add Sale Return", kStyleRed, 1, 'd'},
    {"purrt", "Debit Note", "+ Add Purchase Return", kStyleAccent, 1, 'd'},
    {"payin", "Receipt", "+ Add Payment-In", kStyleRed, 1, 'p'},
    {"payout", "Payment", "+ Add Payment-Out", kStyleAccent, 1, 'p'},
    {"expenses", "", "+ Add Expense", kStyleAccent, 1, 'e'},
};

const TxnKind* txn_kind(const std::string& key) {
    for (const TxnKind& k : kTxnKinds)
        if (key == k.key) return &k;
    return nullptr;
}

std::vector<Column> txn_columns(char set) {
    std::vector<Column> cols;
    if (set == 'p')
        cols = {{"Date", 104, 'l'},  {"No.", 80, 'l'},      {"Party", 0, 'l'},
                {"Mode", 200, 'l'},  {"Against", 280, 'l'}, {"Amount", 150, 'r'}};
    else if (set == 'e')
        cols = {{"Date", 110, 'l'}, {"No.", 110, 'l'}, {"Category", 0, 'l'}, {"Amount", 180, 'r'}};
    else
        cols = {{"Date", 110, 'l'},     {"No.", 110, 'l'},      {"Party", 0, 'l'},
                {"Amount", 160, 'r'},   {"Balance", 160, 'r'},  {"Status", 120, 'l'}};
    // The row's buttons: View always; Edit and Share (both also on the
    // opened entry) give way first to a narrow window.
    cols.push_back({"", 72, 'r'});
    cols.push_back({"", 150, 'r', 1});
    return cols;
}

// The widths the fixed columns need for the shown rows: the date, the
// longest number, the largest amount and due (digits are all one width, so
// the largest amount is the widest; shown() finds them) and the status
// pills. Then, for a narrow window, the order the columns give way in: the
// row's Edit and Share buttons, the status (the balance says it too), the
// mode, then what the payment was against.
void measure_columns(Painter& p, std::vector<Column>& cols, std::int64_t amount, std::int64_t pending,
                     const quick::Txn* longest) {
    for (Column& c : cols) {
        const std::string title = c.title;
        if (title == "Date") c.width = column_need(p, c.title, {"30-May-26"}, kFontNormal);
        else if (title == "No.") c.width = column_need(p, c.title, {longest ? longest->number : ""}, kFontNormal);
        else if (title == "Amount") c.width = std::max(column_need(p, c.title, {money_text(amount)}, kFontNormal), 110);
        else if (title == "Balance") c.width = std::max(column_need(p, c.title, {money_text(pending)}, kFontNormal), 110);
        else if (title == "Status") c.width = p.text_width("Partial", 3) + 18 + 20, c.drop = 2;
        else if (title == "Mode") c.drop = 3, c.width = std::min(c.width, 160);
        else if (title == "Against") c.drop = 4, c.width = std::min(c.width, 200);
    }
}

// Whether the company has had about `n` vouchers: an id at or a little above
// n is in use (ids only grow, and a few deleted ones do not hide the mark).
// Asks at most 32 single-row questions, where counting a large period's
// vouchers would take longer than a frame.
bool has_many_vouchers(Books& b, std::int64_t n) {
    for (std::int64_t id = std::max<std::int64_t>(n, 1); id < std::max<std::int64_t>(n, 1) + 32; ++id)
        if (quick::voucher_exists(b, id)) return true;
    return false;
}

// The row's party text names a ledger under Sundry Debtors or Creditors.
bool names_party(Books& b, const std::string& name) {
    const Ledger* l = b.ledger_by_name(name);
    return l && b.is_party(l->id);
}

}  // namespace

// ---- loading ------------------------------------------------------------------------

// One reading of the period's rows, done in steps: the candidates, the quick
// payments saved as journals (payment lists), then the candidates walked a
// chunk at a time.
struct TxnList::Load {
    App* app = nullptr;
    std::string kind;
    std::string base;
    int from = 0, to = 0;
    int stage = 0;
    std::size_t at = 0;
    std::unique_ptr<quick::TxnListWalk> list_walk;  // the list being read (stages 0 and 1)
    // A walk read out, let go of in a step of its own: a month of a large
    // company's vouchers takes about 5 ms to let go of.
    std::unique_ptr<quick::TxnListWalk> spent_walk;
    std::vector<quick::Txn> candidates;
    std::vector<quick::Txn> rows;
    std::map<std::int64_t, std::pair<std::string, std::string>> notes;

    bool payments() const { return kind == "payin" || kind == "payout"; }

    void annotate(const quick::Txn& t) {
        Books& b = app->books;
        std::string mode = quick::paid_by(b, t.id) + created_by_tag(*app, t.id);
        const std::vector<std::string> lines = quick::payment_history(b, t.id);
        std::string against;
        if (!lines.empty()) {
            against = lines.front();
            if (lines.size() >= 2) against += "  +" + std::to_string(lines.size() - 1);
        }
        notes[t.id] = {std::move(mode), std::move(against)};
    }

    // Looks at one candidate and keeps it (annotated) or drops it.
    void walk(quick::Txn& t) {
        Books& b = app->books;
        if (payments() && t.base == "Journal") {
            const quick::Money m = quick::load_money(b, t.id);
            t.party = b.ledger_name(m.party);
            annotate(t);
            rows.push_back(std::move(t));
            return;
        }
        bool asset = false;
        const bool bill = quick::is_expense_bill(b, t.id, &asset);
        if (kind == "expenses") {
            if (bill) {
                if (asset) return;
                const quick::Expense e = quick::load_expense(b, t.id);
                t.party = e.head;
                if (e.supplier != 0) t.party += "  (" + b.ledger_name(e.supplier) + ")";
            } else if (t.base != "Payment" || names_party(b, t.party)) {
                return;
            }
            rows.push_back(std::move(t));
            return;
        }
        if (bill) return;
        if (kind == "payout" && !names_party(b, t.party)) return;
        if (payments()) annotate(t);
        rows.push_back(std::move(t));
    }

    // Reads the period's list of the base a slice of time at a time; true
    // once `walk` is spent into `out`.
    bool read_list(const std::string& of_base, std::vector<quick::Txn>& out, StepState& st) {
        if (!list_walk) list_walk = std::make_unique<quick::TxnListWalk>(app->books, from, to, of_base, 0);
        // A step ends where the walk's part changes: the clock judges the
        // next call by the longest so far, and a call of the next part may
        // take many times one of the last.
        bool more = true;
        StepClock(kStepTime).run([&] {
            const int part = list_walk->part();
            more = list_walk->step(kListPart);
            return more && list_walk->part() == part;
        });
        st.done = static_cast<int>(list_walk->rows_read());
        if (more) return false;
        out = list_walk->take();
        spent_walk = std::move(list_walk);
        return true;
    }

    bool step(StepState& st) {
        Books& b = app->books;
        if (spent_walk) {
            spent_walk.reset();
            return true;
        }
        if (stage == 0) {
            st.text = "Documents of the period";
            if (!read_list(base, candidates, st)) return true;
            stage = payments() ? 1 : 2;
            return true;
        }
        if (stage == 1) {
            st.text = "Payments saved as journals";
            std::vector<quick::Txn> journals;
            if (!read_list("Journal", journals, st)) return true;
            const std::string want = kind == "payin" ? "in" : "out";
            for (quick::Txn& t : journals) {
                std::string direction;
                if (quick::is_money_entry(b, t.id, &direction) && direction == want)
                    candidates.push_back(std::move(t));
            }
            std::stable_sort(candidates.begin(), candidates.end(), [](const quick::Txn& x, const quick::Txn& y) {
                return x.date != y.date ? x.date > y.date : x.id > y.id;
            });
            stage = 2;
            return true;
        }
        // Rows cost differently (a payment's notes ask more than a sale's
        // check), so a step walks rows for a slice of time, not a count.
        const auto begin = std::chrono::steady_clock::now();
        // Room for every row at once: a month of a large company's rows moved
        // to twice the room would hold a step for tens of milliseconds.
        if (at == 0) rows.reserve(candidates.size());
        while (at < candidates.size()) {
            walk(candidates[at]);
            ++at;
            if (at % 64 == 0 && std::chrono::steady_clock::now() - begin >= kStepTime) break;
        }
        st.total = static_cast<int>(candidates.size());
        st.done = static_cast<int>(at);
        st.text = "Documents read";
        return at < candidates.size();
    }
};

std::int64_t& txn_list_step_vouchers() {
    static std::int64_t limit = 20000;
    return limit;
}

TxnList::TxnList(App& app, std::string list_kind) : kind(std::move(list_kind)) {
    attach(app);
    Field period;
    period.key = "period";
    period.label = "Period";
    period.text = "This Financial Year";
    period.kind = FK_LIST;
    period.panel = false;
    period.options = [] { return period_options(); };
    period.on_change = [this](Field&) { loaded = false; };
    kit.fields.push_back(std::move(period));
    Field q;
    q.key = "q";
    q.label = "Search";
    q.placeholder = "Search party, number";
    q.kind = FK_TEXT;
    kit.fields.push_back(std::move(q));
}

TxnList::~TxnList() {
    // A stepped load still running finds its screen gone.
    if (loading_) *loading_ = false;
}

void TxnList::set_rows(std::vector<quick::Txn> read,
                       std::map<std::int64_t, std::pair<std::string, std::string>> read_notes) {
    rows = std::move(read);
    notes = std::move(read_notes);
    keys_.clear();
    keys_.reserve(rows.size());
    for (const quick::Txn& t : rows) keys_.push_back(lower(t.party + " " + t.number));
    shown_valid_ = false;
    loaded = true;
}

void TxnList::start_load() {
    stopped_ = false;
    const TxnKind* k = txn_kind(kind);
    auto load = std::make_shared<Load>();
    load->app = app;
    load->kind = kind;
    load->base = k ? k->base : "";
    period_dates(*app, kit.value("period"), load->from, load->to);

    if (!has_many_vouchers(app->books, txn_list_step_vouchers())) {
        StepState st;
        while (load->step(st)) {
        }
        set_rows(std::move(load->rows), std::move(load->notes));
        return;
    }
    // A large period is read behind the progress screen; the list shows its
    // empty frame meanwhile and the rows once the reading is done.
    read_in_steps(
        *app, loading_, "Reading the documents", [load](StepState& st) { return load->step(st); },
        [this, load] { set_rows(std::move(load->rows), std::move(load->notes)); },
        [this] {
            set_rows({}, {});  // Ctrl+R reads again
            stopped_ = true;
        },
        "Stop reading the documents?");
}

void match_rows(const std::vector<std::string>& keys, const std::string& search, const std::string* before,
                std::vector<std::size_t>& shown) {
    // A search that only grew keeps to the rows the shorter one showed.
    const bool narrower = before && search.size() > before->size() && search.starts_with(*before);
    std::vector<std::size_t> from;
    if (narrower) from.swap(shown);
    shown.clear();
    const std::size_t n = narrower ? from.size() : keys.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = narrower ? from[k] : k;
        if (search.empty() || keys[i].find(search) != std::string::npos) shown.push_back(i);
    }
}

const std::vector<std::size_t>& TxnList::shown() {
    const std::string search = lower(trim(kit.value("q")));
    if (shown_valid_ && search == shown_for_) return shown_;
    match_rows(keys_, search, shown_valid_ ? &shown_for_ : nullptr, shown_);
    total_ = due_ = 0;
    widest_amount_ = widest_pending_ = 0;
    longest_number_ = 0;
    std::size_t number = 0;
    bool first = true;
    for (std::size_t i : shown_) {
        const quick::Txn& r = rows[i];
        total_ += r.amount;
        due_ += r.pending;
        widest_amount_ = std::max(widest_amount_, r.amount < 0 ? -r.amount : r.amount);
        widest_pending_ = std::max(widest_pending_, r.pending < 0 ? -r.pending : r.pending);
        if (first || r.number.size() > number) longest_number_ = i, number = r.number.size(), first = false;
    }
    shown_for_ = search;
    shown_valid_ = true;
    return shown_;
}

// ---- actions ------------------------------------------------------------------------

void TxnList::new_entry() {
    App& a = *app;
    if (kind == "sale") return new_doc(a, 0, 0);
    if (kind == "purchase") return new_doc(a, 1, 0);
    if (kind == "salert") return new_doc(a, 2, 0);
    if (kind == "purrt") return new_doc(a, 3, 0);
    if (kind == "expenses") return open_expense(a, false, 0);
    if (kind == "payin") return new_money(a, "in", 0, 0);
    if (kind == "payout") return new_money(a, "out", 0, 0);
}

bool new_entry_key(const Key& k) {
    return k.vk != 0 && ((k.vk == 'N' && k.alt && !k.ctrl) || (k.vk == plat::VK_INSERT && !k.ctrl && !k.alt));
}

ListPage draw_list_table(MScreen& s, Painter& p, int x0, int w, int card_y, int bottom,
                         const std::vector<Column>& cols, int row_h, int count) {
    draw_card(p, x0 + 20, card_y, w - 40, bottom - card_y - 16);
    draw_header(p, x0 + 30, card_y + 8, cols);
    p.hline(x0 + 30, x0 + w - 30, card_y + 40, border_colour());
    const int h = bottom - card_y;
    const int n = std::max(1, (h - 72) / row_h);
    s.scroll_max = std::max(0, (count - n) * row_h);
    ListPage page;
    page.first = std::min(count, std::max(0, s.scroll) / row_h);
    page.end = std::min(count, page.first + n);
    page.y = card_y + 46;
    return page;
}

void draw_row_hover(MScreen& s, Painter& p, int x0, int w, int y, int h) {
    if (s.kit.mouse_x > x0 + 27 && s.kit.mouse_x < x0 + w - 28 && s.kit.mouse_y >= y && s.kit.mouse_y < y + h)
        p.round_rect(x0 + 28, y, w - 56, h, 5, theme::panel);
}

bool TxnList::on_key(const Key& k) {
    if (k.vk == 0) return false;
    if (new_entry_key(k)) {
        new_entry();
        return true;
    }
    if (k.vk == 'R' && k.ctrl && !k.alt) {
        loaded = false;
        return true;
    }
    return false;
}

std::string created_by_tag(App& app, std::int64_t voucher_id) {
    Books& b = app.books;
    const std::int64_t id = parse_int64(b.get_meta("qby." + std::to_string(voucher_id), ""));
    if (id == 0) return {};
    const Ledger* l = b.ledger_by_id(id);
    return l ? "  (by " + l->name + ")" : std::string();
}

std::string plain_share_text(App& app, const Voucher& v, std::int64_t amount) {
    Books& b = app.books;
    const VoucherType* vt = b.vtype_by_id(v.vtype);
    return "*" + b.company.name + "*\n" + (vt ? vt->name : std::string("Voucher")) + " No. " + v.number +
           " dated " + date_text(v.date) + "\nAmount: " + money_text(amount) + "\nThank you!";
}

void share_entry(App& app, const quick::Txn& row) {
    Books& b = app.books;
    const Voucher v = b.load_voucher(row.id);
    std::string phone;
    const Ledger* party = b.ledger_by_id(v.party);
    if (party && b.is_party(party->id)) {
        phone = party->phone;
    } else {
        for (const Entry& e : v.entries) {
            if (!b.ledger_is_under(e.ledger, "Sundry Debtors") && !b.ledger_is_under(e.ledger, "Sundry Creditors"))
                continue;
            if (const Ledger* l = b.ledger_by_id(e.ledger)) phone = l->phone;
            break;
        }
    }
    const VoucherType* vt = b.vtype_by_id(v.vtype);
    const std::string base = vt ? vt->base : std::string();
    const bool document = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    const std::string text = document ? doc_share_text(app, row.id) : plain_share_text(app, v, row.amount);
    const std::string pdf = prt::voucher_pdf(app, row.id);
    share_whatsapp(app, phone, text, pdf);
}

// ---- drawing ------------------------------------------------------------------------

void TxnList::draw(Painter& p, const plat::Rect& rc) {
    if (!loaded && !loading_) start_load();
    App& a = *app;
    const TxnKind* k = txn_kind(kind);
    const TxnKind fallback{"", "", "", 0, 1, 'd'};
    const TxnKind& tk = k ? *k : fallback;
    const int x0 = rc.x1, w = rc.width(), top = rc.y1;

    // The new-entry button as wide as its caption, at the right; the search
    // box takes what is left between the period and it.
    const int bw = std::max(160, p.text_width(tk.button, 1) + 48);
    const int bx = x0 + w - 20 - bw;
    kit.draw_field(p, "period", x0 + 20, top + 16, 220, 34);
    kit.draw_field(p, "q", x0 + 256, top + 16, std::min(300, bx - 16 - (x0 + 256)), 34);
    kit.button(p, bx, top + 32, bw, 40, tk.button, tk.style, [this] { new_entry(); });

    const std::vector<std::size_t>& list = shown();
    const std::int64_t t = reports::held_paise(total_), d = reports::held_paise(due_);
    struct Card {
        std::string label;
        std::int64_t amount;
        std::uint32_t colour;
    };
    std::vector<Card> cards = {{"Total (" + std::to_string(list.size()) + ")", t, accent_colour()}};
    if (tk.cards == 3) {
        cards.push_back({kind == "sale" ? "Received" : "Paid", reports::held_paise(total_ - due_), good_colour()});
        cards.push_back({"Balance due", d, bad_colour()});
    }
    // The cards share the width (260 at most), so none runs past the page.
    const int n_cards = static_cast<int>(cards.size());
    const int card_w = std::min(260, (w - 40 - 16 * (n_cards - 1)) / n_cards);
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const int cx = static_cast<int>(c) * (card_w + 16);
        draw_card(p, x0 + 20 + cx, top + 90, card_w, 78);
        p.text(x0 + 36 + cx, top + 100, card_w - 32, 22, cards[c].label, theme::muted, kFontNormal, 'l');
        p.text(x0 + 36 + cx, top + 124, card_w - 32, 32, money_text(cards[c].amount), cards[c].colour, kFontFigure,
               'l');
    }

    std::vector<Column> cols = txn_columns(tk.columns);
    measure_columns(p, cols, widest_amount_, widest_pending_, list.empty() ? nullptr : &rows[longest_number_]);
    fit_columns_to(cols, w - 60, 120);
    const int count = static_cast<int>(list.size());
    const ListPage page = draw_list_table(*this, p, x0, w, top + 184, rc.y2, cols, kTxnRowH, count);
    int y = page.y;
    const bool all_actions = cols.back().width > 0;  // Edit and Share beside View
    for (int i = page.first; i < page.end; ++i) {
        const quick::Txn& r = rows[list[static_cast<std::size_t>(i)]];
        draw_row_hover(*this, p, x0, w, y, 36);
        std::string cells[6];
        cells[0] = date_text(r.date);
        cells[1] = r.number;
        cells[2] = r.party;
        if (tk.columns == 'p') {
            auto it = notes.find(r.id);
            if (it != notes.end()) {
                cells[3] = it->second.first;
                cells[4] = it->second.second;
            }
            cells[5] = money_text(r.amount);
        } else {
            cells[3] = money_text(r.amount);
            cells[4] = money_text(r.pending);
        }
        int x = x0 + 30;
        for (std::size_t c = 0; c + 2 < cols.size(); ++c) {
            if (cols[c].width <= 0) continue;  // given way to a narrow window
            if (tk.columns == 'd' && c == 5) {
                const std::uint32_t ink = r.status == "Paid"      ? good_colour()
                                          : r.status == "Partial" ? rgb(180, 106, 0)
                                                                  : bad_colour();
                const std::uint32_t fill = r.status == "Paid"      ? rgb(230, 245, 236)
                                           : r.status == "Partial" ? rgb(255, 241, 214)
                                                                   : rgb(253, 236, 236);
                draw_pill(p, x + 10, y + 7, r.status, ink, fill);
            } else {
                p.text(x + 10, y, cols[c].width - 20, 36, cells[c], theme::text, c == 2 ? kFontSemibold : kFontNormal,
                       cols[c].align);
            }
            x += cols[c].width;
        }
        const int e = x;
        App* ap = &a;
        const quick::Txn copy = r;
        // A name shortened to fit is one click away whole: the row opens the entry.
        kit.add_target(x0 + 28, y, e - x0 - 28, 36, [ap, copy] { open_voucher_modern(*ap, copy); });
        kit.button(p, e + 6, y + 5, 62, 26, "View", kStyleLight, [ap, copy] { open_voucher_modern(*ap, copy); });
        if (all_actions) {
            kit.button(p, e + 74, y + 5, 62, 26, "Edit", kStyleOutline, [ap, copy] {
                open_voucher_modern(*ap, copy);
                if (ap->screens.empty()) return;
                auto* top_screen = dynamic_cast<MScreen*>(ap->screens.back().get());
                if (top_screen && top_screen->kit.view && top_screen->kit.on_edit) top_screen->kit.on_edit();
            });
            kit.button(p, e + 142, y + 5, 74, 26, "Share", kStyleGreen, [ap, copy] { share_entry(*ap, copy); });
        }
        p.hline(x0 + 34, x0 + w - 34, y + 37, soft_line_colour());
        y += kTxnRowH;
    }
    if (count == 0)
        // While the rows are read, or when the reading was stopped, the
        // table is not empty news.
        p.text(x0 + 40, y + 6, w - 80, 30,
               loading_    ? "Reading the documents..."
               : stopped_  ? "Stopped - the documents were not read. Ctrl+R reads them again."
                           : "Nothing in this period - choose another period, or add one.",
               theme::faint, kFontItalic, 'l');
}

std::unique_ptr<MScreen> make_txn_list(App& app, const std::string& key) {
    if (!txn_kind(key)) return nullptr;
    return std::make_unique<TxnList>(app, key);
}

}  // namespace mui
