// The parties and items sections: the list read once per reload with a
// lower-cased search key per row, the search kept until its text changes,
// the list card with its buttons and rows, the selection, keys and wheel.
#include "ui/modern/master.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/stock.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/lists.h"
#include "ui/modern/look.h"
#include "ui/modern/master_data.h"
#include "ui/modern/openers.h"
#include "ui/modern/xl_join.h"

namespace mui {

namespace {

// Painter fonts and kit button styles by their numbers.
constexpr int kFontBold = 1, kFontSmall = 2, kFontSmallBold = 3, kFontItalic = 5;
constexpr int kStyleAccentOutline = 1, kStyleRed = 2, kStylePlain = 3;
constexpr int kListRowH = 52;  // one row of the list, gap included
constexpr int kDetailX = 396;  // left edge of the record's card
constexpr int kWheelRows = 3;
constexpr int kLastDate = 99991231;
// The time of a step of the stock and party runs: a key waits for the step
// under way.

}  // namespace

Master::Master(App& app, bool items_list) : items(items_list) {
    attach(app);
    // The rows, the search box and the buttons light within their own click
    // areas.
    lights_in_targets = true;
    Field q;
    q.key = "q";
    q.kind = FK_TEXT;
    q.placeholder = items ? "Search items" : "Search parties (name, phone, GSTIN)";
    kit.fields.push_back(std::move(q));
    kit.focus_key("q");
    title_text = items ? "Items" : "Parties";
}

Master::~Master() = default;

std::unique_ptr<MScreen> make_master(App& app, bool items) { return std::make_unique<Master>(app, items); }

// ---- the list -----------------------------------------------------------------

void Master::load() {
    Books& b = app->books;
    keys_.clear();
    if (items) {
        item_rows = quick::item_list(b, kLastDate);
        keys_.reserve(item_rows.size());
        for (const quick::ItemRow& r : item_rows) keys_.push_back(lower(r.name + " " + r.hsn));
    } else {
        if (have_read_parties_) {
            parties = std::move(read_parties_);
            read_parties_.clear();
            have_read_parties_ = false;
        } else {
            parties = quick::party_list(b, kLastDate);
        }
        keys_.reserve(parties.size());
        for (const quick::PartyRow& r : parties) keys_.push_back(lower(r.name + " " + r.phone + " " + r.gstin));
    }
    group_ = trim(b.get_meta("mb_group"));
    party_read_.reset();
    item_read_.reset();
    matches_valid_ = false;
    info_for_ = -1;
    drawn_.valid = false;
    loaded = true;
}

const std::vector<int>& Master::matching_rows() {
    const std::string text = lower(trim(kit.value("q")));
    if (matches_valid_ && text == match_text_) return matches_;
    // A longer text can only match rows the shorter one matched.
    const bool narrower = matches_valid_ && text.size() > match_text_.size() && text.rfind(match_text_, 0) == 0;
    std::vector<int> out;
    if (narrower) {
        for (const int i : matches_)
            if (keys_[static_cast<std::size_t>(i)].find(text) != std::string::npos) out.push_back(i);
    } else {
        out.reserve(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (text.empty() || keys_[i].find(text) != std::string::npos) out.push_back(static_cast<int>(i));
    }
    matches_ = std::move(out);
    match_text_ = text;
    matches_valid_ = true;
    return matches_;
}

int Master::row_count() const { return static_cast<int>(items ? item_rows.size() : parties.size()); }

std::int64_t Master::row_id(int position) const {
    const auto i = static_cast<std::size_t>(position);
    return items ? item_rows[i].id : parties[i].id;
}

void Master::select_matching(int position) {
    const std::vector<int>& m = matches_;
    if (m.empty()) return;
    choose(row_id(m[static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(m.size()) - 1))]));
}

unsigned& master_read_delay_ms() {
    static unsigned delay = 120;
    return delay;
}

std::size_t& master_read_page() {
    static std::size_t page = 400;
    return page;
}

void Master::choose(std::int64_t id) {
    selected = id;
    if (id == 0 || txns_for == id) return;
    read_chosen_soon();
}

// The transactions of a record chosen while keys or wheel notches follow one
// another are never read: only the one chosen when they pause. Until then
// the card says they are being read.
void Master::read_chosen_soon() {
    auto asked = std::make_shared<int>(0);
    asked_ = asked;
    read_after(master_read_delay_ms(), asked);
}

// A record's transactions come in a page to a tick, one tick after the
// other; the page shows them once they are all in.
void Master::read_after(unsigned ms, const std::shared_ptr<int>& asked) {
    constexpr unsigned kPageTickMs = 1;
    const std::weak_ptr<int> alive = alive_;
    const bool whole = master_read_delay_ms() == 0;
    app->read_soon(ms, [this, alive, asked, whole] {
        if (alive.expired() || !app->books.db.is_open() || selected == 0 || txns_for == selected) return;
        changed_.clear();
        if (!(items ? load_item_txns(selected, whole) : load_party_txns(selected, whole))) {
            // Nothing the page shows changed yet.
            changed_.push_back(plat::Rect{});
            read_after(kPageTickMs, asked);
            return;
        }
        // Only the lower card of the record shown changes.
        if (drawn_.valid && drawn_.selected == selected) changed_.push_back(drawn_.lower);
    });
}

void Master::refresh() {
    loaded = false;
    txns_for = -1;
    party_read_.reset();
    item_read_.reset();
    drawn_.valid = false;
}

// A company with many item lines works out every item's stock in steps
// behind the progress screen before the items list is read; true while that
// has not been done (the list is then left empty).
bool Master::start_stock_steps() {
    Books& b = app->books;
    if (quick::item_stock_remembered(b, kLastDate) || !many_item_lines(b)) return false;
    item_rows.clear();
    keys_.clear();
    matches_valid_ = false;
    if (stock_steps_ != 0) return true;
    stock_steps_ = 1;
    auto walk = std::make_shared<std::unique_ptr<StockValuesWalk>>();
    Books* books = &b;
    const std::weak_ptr<int> alive = alive_;
    app->run_steps(
        "Working out the stock figures",
        [books, walk](StepState& st) {
            // Making the walk (it finds the stored edge to start from) is a
            // step of its own.
            bool more = !*walk;
            if (more)
                *walk = std::make_unique<StockValuesWalk>(*books, quick::item_stock_from(*books, kLastDate), kLastDate);
            else
                more = StepClock(kStepTime).run([&] { return (*walk)->step(2000); });
            st.text = "Item lines read: " + std::to_string((*walk)->rows_read());
            if (more) return true;
            quick::remember_item_stock(*books, kLastDate, std::move((*walk)->values()));
            return false;
        },
        [this, alive] {
            if (alive.expired()) return;
            stock_steps_ = 0;
            loaded = false;
        },
        [this, alive] {
            if (!alive.expired()) stock_steps_ = 2;
        },
        "Stop working out the stock figures?");
    return true;
}

// A company with many ledgers reads the parties list in steps behind the
// progress screen; true while that has not been done (the list is then left
// empty).
bool Master::start_party_steps() {
    Books& b = app->books;
    if (have_read_parties_ || (party_steps_ == 0 && !many_ledgers(b))) return false;
    parties.clear();
    keys_.clear();
    matches_valid_ = false;
    if (party_steps_ != 0) return true;
    party_steps_ = 1;
    auto walk = std::make_shared<quick::PartyListWalk>(b, kLastDate);
    const std::weak_ptr<int> alive = alive_;
    app->run_steps(
        "Reading the parties",
        [walk, n = b.ledgers.size()](StepState& st) {
            const bool more = StepClock(kStepTime).run([&] { return walk->step(2000); });
            st.total = static_cast<int>(n);
            st.done = static_cast<int>(walk->ledgers_read());
            st.text = "Ledgers read: " + std::to_string(walk->ledgers_read());
            return more;
        },
        [this, alive, walk] {
            if (alive.expired()) return;
            party_steps_ = 0;
            read_parties_ = walk->take();
            have_read_parties_ = true;
            loaded = false;
        },
        [this, alive] {
            if (!alive.expired()) party_steps_ = 2;
        },
        "Stop reading the parties?");
    return true;
}

void Master::draw(Painter& p, const plat::Rect& rc) {
    changed_.clear();
    drawn_.valid = false;
    const bool waiting = !loaded && (items ? start_stock_steps() : start_party_steps());
    if (!loaded && !waiting) load();
    const int x0 = rc.x1, top = rc.y1, width = rc.width(), height = rc.height();
    left_ = x0;

    // The list takes two fifths of a narrow page (260 to 360), the record's
    // card the rest.
    list_w_ = std::clamp(width * 2 / 5, 260, 360);
    const int L = list_w_, half = (L - 38) / 2;
    draw_card(p, x0 + 20, top + 16, L, height - 32);
    kit.draw_box(p, "q", x0 + 34, top + 30, L - 28, 36);
    kit.button(p, x0 + 34, top + 74, L - 28, 38, items ? "+ Add Item" : "+ Add Party", kStyleRed, [this] { add_new(); });
    kit.button(p, x0 + 34, top + 120, half, 32, "Import Excel", kStyleAccentOutline, [this] { import_excel(); });
    const bool stock_items = items;
    App* a = app;
    kit.button(p, x0 + 44 + half, top + 120, half, 32, "Excel template", kStylePlain,
               [a, stock_items] { save_import_template(*a, stock_items); });
    p.text(x0 + 38, top + 164, L / 2, 22, items ? "ITEM" : "PARTY", theme::muted, kFontSmallBold, 'l');
    p.text(x0 + L / 2 + 20, top + 164, L / 2 - 18, 22, items ? "QUANTITY" : "AMOUNT", theme::muted, kFontSmallBold,
           'r');

    const std::vector<int>& m = matching_rows();
    const int n = static_cast<int>(m.size());
    const int rows = height - 212 < 104 ? 1 : (height - 212) / kListRowH;

    // The selection stays while it matches; otherwise the first match takes it.
    int u = -1;
    for (int i = 0; i < n && u < 0; ++i)
        if (row_id(m[static_cast<std::size_t>(i)]) == selected) u = i;
    if (n > 0 && (selected == 0 || u < 0)) {
        selected = row_id(m[0]);
        u = 0;
    }
    if (u < 0) u = 0;
    if (u < first_row)
        first_row = u;
    else if (u >= first_row + rows)
        first_row = u - rows + 1;
    first_row = std::clamp(first_row, 0, std::max(0, n - rows));

    int y = top + 188;
    for (int i = first_row; i < n && i < first_row + rows; ++i, y += kListRowH) draw_list_row(p, x0, y, m[static_cast<std::size_t>(i)]);
    if (waiting) {
        const char* note = items ? (stock_steps_ == 2 ? "Stock not worked out - Alt+F5 to try again"
                                                      : "Working out the stock...")
                                 : (party_steps_ == 2 ? "Parties not read - Alt+F5 to try again"
                                                      : "Reading the parties...");
        p.text(x0 + 38, top + 188, L - 36, 30, note, theme::faint, kFontItalic, 'l');
    } else if (n == 0) {
        const char* empty = !match_text_.empty() ? "No match" : items ? "No items yet" : "No parties yet";
        p.text(x0 + 38, top + 188, L - 36, 30, empty, theme::faint, kFontItalic, 'l');
    }

    if (selected == 0 || waiting) return;
    // The card's drawing counts from a 360-wide list: it gets the page moved
    // left by what the list gave up.
    const int gave = 360 - L;
    if (items)
        draw_item(p, x0 + kDetailX - gave, top + 60, width - 416 + gave, height - 32);
    else
        draw_party(p, plat::Rect{rc.x1 - gave, rc.y1, rc.x2, rc.y2});

    drawn_.rc = rc;
    drawn_.first_row = first_row;
    drawn_.rows = rows;
    drawn_.selected = selected;
    drawn_.lower_reading = txns_for != selected;
    record_parts(p, selected, drawn_.head, drawn_.lower);
    drawn_.valid = true;
}

// ---- the parts a key or a wheel turn changes ------------------------------------------

void Master::record_parts(Painter& p, std::int64_t id, plat::Rect& head, plat::Rect& lower) {
    const plat::Rect& rc = drawn_.rc;
    const int gave = 360 - std::clamp(rc.width() * 2 / 5, 260, 360);
    const int x = rc.x1 - gave + kDetailX;  // the cards' left edge
    int split = 0;                          // the lower card's top
    if (items) {
        split = rc.y1 + 60 + item_head_kept(p, x, rc.width() - 416 + gave, item_row(id)).card_h + 16;
    } else {
        // The balance as the card takes it (from the list's row, found once per party).
        std::int64_t balance = 0;
        if (id == selected) {
            chosen_party();
            balance = info_balance_;
        } else {
            for (const quick::PartyRow& r : parties)
                if (r.id == id) {
                    balance = r.balance;
                    break;
                }
        }
        split = rc.y1 + party_head_kept(p, rc.x1 - gave, rc.width() + gave, balance).s + 226;
    }
    // A few pixels to the left and above for the cards' edges; the head
    // reaches down to the lower card, which reaches to the page's bottom.
    head = {x - 4, rc.y1 + 56, rc.x2, split - 4};
    lower = {x - 4, split - 4, rc.x2, rc.y2};
}

plat::Rect Master::list_row_rect(int shown_position) const {
    const plat::Rect& rc = drawn_.rc;
    const int y = rc.y1 + 188 + (shown_position - drawn_.first_row) * kListRowH;
    return {rc.x1 + 22, y - 2, rc.x1 + list_w_ + 18, y + kListRowH - 2};
}

void Master::note_changed(bool scrolled) {
    changed_.clear();
    if (!drawn_.valid || !loaded || selected == 0) return;
    const std::vector<int>& m = matching_rows();
    int was = -1, now = -1;
    for (int i = 0; i < static_cast<int>(m.size()); ++i) {
        const std::int64_t id = row_id(m[static_cast<std::size_t>(i)]);
        if (id == drawn_.selected) was = i;
        if (id == selected) now = i;
    }
    if (now < 0) return;
    const auto shown = [this](int u) { return u >= drawn_.first_row && u < drawn_.first_row + drawn_.rows; };
    const plat::Rect& rc = drawn_.rc;
    if (!scrolled && shown(now)) {
        // The rows keep their places: the one that was chosen and the one now.
        if (was >= 0 && shown(was) && was != now) changed_.push_back(list_row_rect(was));
        changed_.push_back(list_row_rect(now));
    } else {
        changed_.push_back({rc.x1 + 22, rc.y1 + 184, rc.x1 + list_w_ + 18, rc.y2 - 20});
    }
    if (selected == drawn_.selected) {
        // The same record: its transactions may have scrolled back.
        if (!drawn_.lower_reading) changed_.push_back(drawn_.lower);
        return;
    }
    if (!measure_) measure_ = std::make_unique<plat::Canvas>(1, 1);
    Painter p(*measure_, app->scale);
    plat::Rect head, lower;
    record_parts(p, selected, head, lower);
    changed_.push_back(plat::united(drawn_.head, head));
    // The lower card still saying the transactions are being read, in the
    // same place, is left as it is.
    if (!drawn_.lower_reading || txns_for == selected || !(lower == drawn_.lower))
        changed_.push_back(plat::united(drawn_.lower, lower));
}

std::vector<plat::Rect> Master::take_changed_parts() { return std::exchange(changed_, {}); }

void Master::draw_list_row(Painter& p, int x0, int y, int position) {
    const int L = list_w_;
    const std::int64_t id = row_id(position);
    if (id == selected) {
        p.round_rect(x0 + 26, y, L - 12, 48, 6, theme::panel, theme::selection);
        p.fill(x0 + 26, y + 10, 3, 28, accent_colour());
    } else if (kit.mouse_x >= x0 + 26 && kit.mouse_x <= x0 + L + 13 && kit.mouse_y >= y && kit.mouse_y <= y + 47) {
        p.round_rect(x0 + 26, y, L - 12, 48, 6, theme::page);
    }
    const auto i = static_cast<std::size_t>(position);
    if (items) {
        const quick::ItemRow& r = item_rows[i];
        p.text(x0 + 38, y + 4, L - 150, 24, r.name, theme::text, kFontBold, 'l');
        p.text(x0 + 38, y + 26, L - 150, 20, r.services ? "Service" : money_text(to_paise(r.sale_price)) + " / " + r.unit,
               theme::muted, kFontSmall, 'l');
        if (r.services) {
            p.text(x0 + L - 120, y, 122, 48, "-", theme::text, kFontBold, 'r');
        } else {
            const bool low = r.reorder > 0 && r.stock_qty <= r.reorder;
            p.text(x0 + L - 120, y, 122, 48, qty_text(r.stock_qty) + " " + r.unit, low ? bad_colour() : theme::text,
                   kFontBold, 'r');
        }
    } else {
        const quick::PartyRow& r = parties[i];
        // A name too long for a narrow list is whole on the card its row opens.
        p.text(x0 + 38, y + 4, L - 170, 24, r.name, theme::text, kFontBold, 'l');
        const std::string& second = !r.phone.empty() ? r.phone : !r.gstin.empty() ? r.gstin : std::string("-");
        p.text(x0 + 38, y + 26, L - 170, 20, second, theme::muted, kFontSmall, 'l');
        const std::uint32_t ink = r.balance > 0 ? good_colour() : r.balance < 0 ? bad_colour() : theme::muted;
        p.text(x0 + L - 140, y, 142, 48, money_text(r.balance), ink, kFontBold, 'r');
    }
    kit.add_target(x0 + 26, y, L - 12, 48, [this, id] { choose(id); });
}

// ---- list actions -------------------------------------------------------------

void Master::add_new() {
    SavedId done = [this](std::int64_t id) {
        loaded = false;
        selected = id;
    };
    if (items)
        open_item_form(*app, 0, "", std::move(done));
    else
        open_party_form(*app, 0, "", std::move(done), 0);
}

void Master::open_selected() {
    SavedId done = [this](std::int64_t) { loaded = false; };
    if (items)
        open_item_form(*app, selected, "", std::move(done));
    else
        open_party_form(*app, selected, "", std::move(done), 0);
}

void Master::import_excel() {
    if (!app->has_right("import_data")) {
        app->show_message("Your role cannot import data", true);
        return;
    }
    read_import_plan(*app, items);
    loaded = false;
}

// ---- keys and wheel -------------------------------------------------------------

bool Master::key(const Key& k) {
    kit.app = app;
    changed_.clear();
    const bool bare = k.ch == 0 && !k.ctrl && !k.alt;
    if (bare && (k.vk == plat::VK_RETURN || k.vk == plat::VK_UP || k.vk == plat::VK_DOWN)) {
        txn_top = 0;
        if (on_key(k)) return true;
        return MScreen::key(k);
    }
    if (bare && (k.vk == plat::VK_PRIOR || k.vk == plat::VK_NEXT)) return on_key(k);
    return MScreen::key(k);
}

bool Master::on_key(const Key& k) {
    if (k.ch != 0) return false;
    if ((k.vk == 'R' && k.ctrl && !k.alt) || (k.vk == plat::VK_F5 && k.alt && !k.ctrl)) {
        stock_steps_ = 0;
        party_steps_ = 0;
        refresh();
        app->show_message("Refreshed");
        return true;
    }
    if (k.ctrl || k.alt) return false;
    switch (k.vk) {
    case plat::VK_DOWN:
    case plat::VK_UP: {
        if (!loaded && !(items ? start_stock_steps() : start_party_steps())) load();
        if (!loaded) return true;
        const std::vector<int>& m = matching_rows();
        if (m.empty()) return false;
        int u = -1;
        for (int i = 0; i < static_cast<int>(m.size()) && u < 0; ++i)
            if (row_id(m[static_cast<std::size_t>(i)]) == selected) u = i;
        select_matching(u < 0 ? 0 : u + (k.vk == plat::VK_DOWN ? 1 : -1));
        note_changed(false);
        return true;
    }
    case plat::VK_NEXT:
    case plat::VK_PRIOR:
        txn_top = k.vk == plat::VK_NEXT ? txn_top + 8 : std::max(0, txn_top - 8);
        if (drawn_.valid) changed_.assign(1, drawn_.lower);
        return true;
    case plat::VK_RETURN:
        if (selected == 0) return false;
        open_selected();
        return true;
    default: return false;
    }
}

bool Master::wheel(int delta) {
    changed_.clear();
    const int step = delta <= 0 ? kWheelRows : -kWheelRows;
    if (kit.mouse_x > left_ + list_w_ + 36) {
        txn_top = std::max(0, txn_top + step);
        if (drawn_.valid) changed_.assign(1, drawn_.lower);
        return true;
    }
    first_row = std::max(0, first_row + step);
    if (loaded) {
        const std::vector<int>& m = matching_rows();
        if (!m.empty()) select_matching(std::min(first_row, static_cast<int>(m.size()) - 1));
    }
    txn_top = 0;
    note_changed(true);
    return true;
}

}  // namespace mui
