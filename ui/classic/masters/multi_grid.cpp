// The multiple masters grid. Every line names one master; the lines are
// saved in one savepoint, so a refused line leaves none of them saved and
// accepting again after a fix saves each line once. A renamed line keeps its
// stored openings (per godown and batch) and opening bills unless its
// opening columns were changed.
#include "ui/classic/masters/multi_grid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "app/utf16.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

namespace {

// Texts a line had when the grid was filled, kept beside the columns so a
// save can tell whether the opening columns changed.
const char* const kFirstOpen = "_open0";
// save_ledger_line compares this and kFirstOpen with the current columns. Lines of a creation grid
// lack them, which does no harm because id 0 already counts as typed.
const char* const kFirstSide = "_side0";
// The same pair for stock items: a change to either the quantity or the rate replaces the stored
// opening rows.
const char* const kFirstQty = "_oq0";
const char* const kFirstRate = "_orate0";

// Any other kind reads as a stock item, matching the fallback in make_multi_master.
std::string display_name(const std::string& kind) {
    if (kind == "group") return "Group";
    if (kind == "ledger") return "Ledger";
    if (kind == "sgroup") return "Stock Group";
    return "Stock Item";
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so both are caught
// before the cast. The limit of 9e18 lies just inside the 64-bit range. Halves round away from
// zero: 250.5 gives 251 and -250.5 gives -251.
std::int64_t clamp_round(double paise) {
    if (std::isnan(paise)) return 0;
    if (paise > 9e18) return static_cast<std::int64_t>(9e18);
    if (paise < -9e18) return static_cast<std::int64_t>(-9e18);
    return static_cast<std::int64_t>(std::round(paise));
}

using Row = std::map<std::string, std::string>;

// Id 0 means the top level, which the grid shows as "Primary". A name that is not found gives 0 as
// well, without an error.
std::int64_t sgroup_of(Books& b, const std::string& under) {
    const StockGroup* g = b.stock_group_by_name(under);
    if (!g || under == "Primary") return 0;
    return g->id;
}

// Like the other line savers, starts from a copy of the stored master, so fields that the grid has
// no column for keep their values. Id 0 means a new master. A refusal is thrown, and save_lines
// then gives up the whole run.
void save_group_line(Books& b, Row& r, std::int64_t id) {
    Group g;
    if (id) {
        const Group* stored = b.group_by_id(id);
        if (!stored) throw std::runtime_error("Group not found");
        g = *stored;
    }
    g.name = r["name"];
    g.alias = r["alias"];
    if (r["under"] == "Primary") {
        // A new group takes its nature from the group above it, and under "Primary" there is none
        // to take it from. An existing group moved there keeps its stored nature.
        if (id == 0) throw std::runtime_error("new groups go under an existing group here");
        g.parent = 0;
    } else {
        const Group* p = b.group_by_name(r["under"]);
        if (!p) throw std::runtime_error("select Under");
        g.parent = p->id;
        // The nature comes from the topmost group of the new parent's branch, so moving a group to
        // another branch changes its nature too.
        if (const Group* top = b.group_by_id(b.primary_group(p->id))) g.nature = top->nature;
    }
    b.save_group(g);
}

void save_ledger_line(Books& b, Row& r, std::int64_t id) {
    Ledger l;
    if (id) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("Ledger not found");
        l = *stored;
    }
    l.name = r["name"];
    const Group* g = b.group_by_name(r["under"]);
    if (!g) throw std::runtime_error("select Under");
    l.grp = g->id;
    std::int64_t opening = parse_amount(r["open"]);
    // Openings are signed paise, debit positive: "1,250.00" with "Cr" is stored as -125000.
    if (r["side"] == "Cr") opening = -opening;
    l.opening = opening;
    // These defaults follow the group for new ledgers only; an altered ledger keeps its own
    // settings even when it moves to another group.
    if (id == 0) {
        if (b.group_is_under(l.grp, "Sundry Debtors") || b.group_is_under(l.grp, "Sundry Creditors"))
            l.billwise = feature_on(b, "billwise");
        if (b.group_is_under(l.grp, "Sales Accounts") || b.group_is_under(l.grp, "Purchase Accounts"))
            l.inventory = true;
    }
    // The texts are compared, not the amounts, so the same figure written in another way counts as
    // typed.
    const bool opening_typed = id == 0 || r["open"] != r[kFirstOpen] || r["side"] != r[kFirstSide];
    if (!l.billwise || !opening_typed) {
        b.save_ledger(l);  // the stored opening bills stay
        return;
    }
    // A typed opening becomes one bill for the whole amount, with the same sign, so that the bills
    // add up to the opening. It takes the place of whatever split was stored. With a zero opening
    // the list stays empty.
    std::vector<BillAlloc> bills;
    if (opening != 0) {
        BillAlloc a;
        a.kind = "New Ref";
        a.name = "Opening";
        a.amount = opening;
        bills.push_back(a);
    }
    b.save_ledger(l, bills);
}

void save_sgroup_line(Books& b, Row& r, std::int64_t id) {
    StockGroup g;
    if (id) {
        const StockGroup* stored = b.stock_group_by_id(id);
        if (!stored) throw std::runtime_error("Stock group not found");
        g = *stored;
    } else {
        // Set for new groups only; an altered group keeps its stored flag.
        g.addable = true;
    }
    g.name = r["name"];
    g.parent = sgroup_of(b, r["under"]);
    b.save_stock_group(g);
}

void save_item_line(Books& b, Row& r, std::int64_t id) {
    StockItem it;
    if (id) {
        const StockItem* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("Stock item not found");
        it = *stored;
    }
    it.name = r["name"];
    it.grp = sgroup_of(b, r["under"]);
    const Unit* u = b.unit_by_symbol(r["unit"]);
    // 0 stands for no unit. The check below lets that pass only for items of kind "Services", and
    // runs before anything of the item is saved.
    it.unit = u ? u->id : 0;
    it.hsn = r["hsn"];
    it.gst_rate = parse_double(trim(r["gst"]));
    if (!u && it.kind != "Services") throw std::runtime_error("'" + trim(it.name) + "' has no unit - select one");
    const bool opening_typed = id == 0 || r["oq"] != r[kFirstQty] || r["orate"] != r[kFirstRate];
    if (!opening_typed) {
        b.save_item(it);  // the stored rows per godown and batch stay
        return;
    }
    // The grid has room for one quantity and one rate, so a typed opening is saved as a single
    // row, however many godowns and batches it was spread over before.
    const double qty = parse_double(trim(r["oq"]));
    const long long rate_paise = parse_amount(r["orate"]);
    std::vector<ItemOpening> rows;
    // Without a quantity no row is made, and a typed rate is dropped.
    if (qty != 0) {
        ItemOpening o;
        // The row goes to the first godown in the list, or to id 0 when the company has none.
        o.godown = b.godowns.empty() ? 0 : b.godowns.front().id;
        o.qty = qty;
        // The rate is kept in rupees but the amount in paise. A quantity of 2.5 at "150.00" gives
        // rate_paise 15000, a rate of 150.0 and an amount of 37500, which is 375.00.
        o.rate = static_cast<double>(rate_paise) / 100.0;
        o.amount = clamp_round(static_cast<double>(rate_paise) * qty);
        rows.push_back(o);
    }
    b.save_item(it, rows);
}

void save_lines(App& app, MultiMaster& grid) {
    Books& b = app.books;
    // Checked outside the try block, so a refusal reaches the caller in its own words, without the
    // name of a line in front.
    if (b.rights_check) b.rights_check("manage_masters");
    int saved = 0;
    std::string failed_name;
    try {
        // Declared inside the try block so that it is destroyed, and the savepoint undone, before
        // the handler below reads the masters again.
        db::Transaction tx(b.db);
        for (Row& r : grid.rows) {
            // A line without a name is skipped, whatever its other columns hold. In an alteration
            // this means that clearing a name leaves the master as it was.
            if (trim(r["name"]).empty()) continue;
            if (grid.alter && r["_dirty"] != "1") continue;
            // Noted before the saver runs, so that the message can name the line that was refused.
            failed_name = r["name"];
            const std::int64_t id = parse_int64(r["_id"]);
            if (grid.kind == "group")
                save_group_line(b, r, id);
            else if (grid.kind == "ledger")
                save_ledger_line(b, r, id);
            else if (grid.kind == "sgroup")
                save_sgroup_line(b, r, id);
            else
                save_item_line(b, r, id);
            // Reached only when the line's saver returned, so after a failure this is the number
            // of good lines before the refused one.
            ++saved;
        }
        tx.commit();
    } catch (const std::exception& ex) {
        // Nothing of this run stays: read the masters again after the rollback.
        try {
            // The savers may already have changed the lists in memory, which the rollback of the
            // database does not undo. An error in this reading is swallowed so that the first one
            // is still reported.
            b.load_masters();
        } catch (...) {
        }
        throw std::runtime_error("'" + failed_name + "': " + ex.what() + "  (nothing saved; " +
                                 std::to_string(saved) + " line(s) before it were fine)");
    }
    app.show_message(std::to_string(saved) + (grid.alter ? " master(s) altered" : " master(s) created"));
}

}  // namespace

// Pairs of a kind, as make_multi_master takes it, and its caption. The stock kinds need an open
// company that keeps inventory.
std::vector<std::pair<std::string, std::string>> multi_master_kinds(App& app) {
    std::vector<std::pair<std::string, std::string>> out = {{"group", "Groups"}, {"ledger", "Ledgers"}};
    if (app.company_open && app.books.company.f_inventory) {
        out.emplace_back("sgroup", "Stock Groups");
        out.emplace_back("item", "Stock Items");
    }
    return out;
}

// Counts the lines waiting to be saved, for the footer and for the question in escape(). It uses
// find() because [] would add missing keys and is not allowed on a const map.
int MultiMaster::pending() const {
    int n = 0;
    for (const auto& r : rows) {
        auto name = r.find("name");
        if (name == r.end() || name->second.empty()) continue;
        auto dirty = r.find("_dirty");
        if (alter && (dirty == r.end() || dirty->second != "1")) continue;
        ++n;
    }
    return n;
}

// ---- drawing --------------------------------------------------------------------

namespace {

// Rows and their cells stand below the heading band and above the summary.
constexpr int kBandTop = 66;     // from the top of the page
// Leaves room for the footer line and for the error bar, which fills exactly these 30 units.
constexpr int kBandBottom = 30;  // from the bottom of the page

// The current cell: the edit text on the highlight with its underline and caret.
void paint_current_cell(Painter& p, const MultiMaster& g, const Cell& c, int y) {
    const int x = c.x, w = c.width;
    p.fill(x - 3, y + 1, w + 6, 20, theme_edit_fill);
    p.hline(x - 3, x + w + 3, y + 20, theme_edit_line);
    p.text(x, y, w, 22, to_utf8(g.edit), theme_text, 0, c.align);
    const int len = static_cast<int>(g.edit.size());
    // A cursor outside the text is drawn at its end.
    const int at = g.cursor >= 0 && g.cursor <= len ? g.cursor : len;
    int cx;
    // Right-aligned text grows to the left, so the caret is measured back from the right edge by
    // the width of what follows it: in "1250" with the cursor at 2, by the width of "50". The text
    // is cut before to_utf8 because the cursor counts positions in g.edit, not bytes.
    if (c.align == 'r')
        cx = x + w - p.text_width(to_utf8(g.edit.substr(static_cast<size_t>(at))), 0);
    else
        cx = x + std::min(w, p.text_width(to_utf8(g.edit.substr(0, static_cast<size_t>(at))), 0)) + 1;
    // Long text may run past the cell, so the caret is held at the right edge.
    p.fill(std::min(cx, x + w), y + 4, 1, 14, theme_text);
}

}  // namespace

void MultiMaster::paint(Painter& p, const plat::Rect& r) {
    area = r;
    if (cells.empty()) focus_first();
    const int T = r.y1, R = r.x2, B = r.y2;
    p.fill(r.x1, T, r.width(), r.height(), theme_card);
    p.text(24, T + 6, 800, 26, title_text, theme_accent_dark, 4, 'l');

    p.fill(0, T + 38, R, 26, theme_tint);
    p.text(16, T + 38, 40, 26, "S.No", theme_muted, 3, 'l');
    // Columns start at 60 with gaps of 16, so those of the group grid stand at 60, 376 and 652.
    int x = 60;
    for (const GridCol& c : cols) {
        p.text(x, T + 38, c.width, 26, c.title, theme_muted, 3, c.align);
        x += c.width + 16;
    }
    p.hline(0, R, T + 64, theme_border);

    // Only what lies in the band is drawn; a row cut by its edge is clipped.
    const int band_top = T + kBandTop, band_bottom = B - kBandBottom;
    plat::Canvas& canvas = p.canvas;
    const plat::Rect saved = canvas.clip();
    // The clip is set in the canvas's own coordinates, so page positions are converted by p.dev
    // and moved by the origin.
    plat::Rect band{canvas.origin_x() + p.dev(r.x1), canvas.origin_y() + p.dev(band_top),
                    canvas.origin_x() + p.dev(R), canvas.origin_y() + p.dev(band_bottom)};
    // Cut down to the clip already in force, so the grid cannot draw outside the area its caller
    // allowed.
    band = {std::max(band.x1, saved.x1), std::max(band.y1, saved.y1), std::min(band.x2, saved.x2),
            std::min(band.y2, saved.y2)};
    if (!band.empty()) {
        canvas.set_clip(band);
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            // Rows are 22 high and the first starts at 76. The tenth row, with i = 9 and a scroll
            // of 44, stands at T + 230.
            const int y = T + 76 + 22 * i - scroll;
            if (y + 22 <= band_top || y <= T + 39) continue;
            // y grows with i, so no later row can be visible. The loop over the cells skips
            // instead, as it does not count on their order.
            if (y >= band_bottom || y > B) break;
            p.text(16, y, 36, 22, std::to_string(i + 1) + ".", theme_muted, 2, 'r');
        }
        for (const Cell& c : cells) {
            const int y = T + c.y - scroll;
            if (y + 22 <= band_top || y >= band_bottom) continue;
            if (c.key == cur_key) {
                paint_current_cell(p, *this, c, y);
            } else {
                p.text(c.x, y, c.width, 22, c.text ? c.text() : std::string(), theme_text, 0, c.align);
            }
        }
        // The footer, the list and the error bar lie partly or wholly outside the band and would
        // be cut off under its clip.
        canvas.set_clip(saved);
    }

    if (footer) p.text(16, B - 28, 900, 26, footer(), theme_accent_dark, 1, 'l');
    if (showing_list()) paint_list(p, r);
    // Painted last, over the footer, which shares its place at the bottom.
    if (!error.empty()) {
        p.fill(0, B - 30, R, 30, theme_error_fill);
        p.text(16, B - 30, R - 32, 30, error, theme_error, 1, 'l');
    }
}

std::vector<KeyButton> MultiMaster::bottom_keys() {
    KeyButton enter;
    enter.key = "Enter";
    enter.caption = "Next";
    KeyButton acc;
    acc.key = "Ctrl+A";
    acc.caption = "Accept all";
    acc.vk = 'A';
    acc.ctrl = true;
    KeyButton quit;
    quit.key = "Esc";
    quit.caption = "Quit";
    quit.vk = plat::VK_ESCAPE;
    return {enter, acc, quit};
}

void MultiMaster::escape() {
    if (pending() > 0) {
        // The callback keeps the App pointer and not this grid, so it does not depend on the grid
        // when the answer comes.
        App* a = app;
        a->confirm_leave("Quit without saving?", [a] { a->pop(); });
        return;
    }
    app->pop();
}

// Sets up the columns for the kind and, for an alteration, fills one line per master. The
// callbacks keep a pointer to app, so it must outlive the grid. Saving happens later, through
// on_accept.
std::unique_ptr<MultiMaster> make_multi_master(App& app, const std::string& kind, bool alter) {
    Books& b = app.books;
    auto grid = std::make_unique<MultiMaster>();
    MultiMaster* g = grid.get();
    grid->app = &app;
    // Any unknown kind becomes "item", so the final else branches below and in save_lines need no
    // check of their own.
    grid->kind = kind == "group" || kind == "ledger" || kind == "sgroup" ? kind : "item";
    grid->alter = alter;
    grid->esc = GridPopup::EscAction::Discard;
    grid->title_text = "Multiple " + display_name(grid->kind) + (alter ? " Alteration" : " Creation");
    App* a = &app;
    auto list_col = [a](const char* key, const char* title, int width, const char* list_kind, const char* master,
                        const char* list_title) {
        GridCol c{key, title, kList, width, 'l'};
        // Copied into a string that the callback owns. The list is asked for again at each call,
        // so masters added in the meantime show up.
        const std::string lk = list_kind;
        c.list = [a, lk](int) { return master_list(*a, lk); };
        c.master = master;
        c.list_title = list_title;
        return c;
    };
    const std::string& k = grid->kind;
    if (k == "group") {
        grid->cols = {GridCol{"name", "Name of Group", kText, 300, 'l'},
                      list_col("under", "Under", 260, "group+primary", "", "List of Groups"),
                      GridCol{"alias", "Alias", kText, 200, 'l'}};
    } else if (k == "ledger") {
        GridCol side{"side", "Dr/Cr", kList, 50, 'l'};
        side.list = [](int) { return std::vector<Opt>{Opt{"Dr"}, Opt{"Cr"}}; };
        side.list_title = "Dr/Cr";
        // "Under" offers no "Primary" here, because save_ledger_line needs a real group.
        grid->cols = {GridCol{"name", "Name of Ledger", kText, 300, 'l'},
                      list_col("under", "Under", 240, "group", "group", "List of Groups"),
                      GridCol{"open", "Opening Balance", kAmount, 150, 'r'}, side};
    } else if (k == "sgroup") {
        grid->cols = {GridCol{"name", "Name of Stock Group", kText, 300, 'l'},
                      list_col("under", "Under", 260, "sgroup+primary", "", "List of Stock Groups")};
    } else {
        grid->cols = {GridCol{"name", "Name of Item", kText, 260, 'l'},
                      list_col("under", "Under", 180, "sgroup+primary", "sgroup", "List of Stock Groups"),
                      list_col("unit", "Units", 80, "unit", "unit", "List of Units"),
                      GridCol{"hsn", "HSN/SAC", kText, 90, 'l'},
                      GridCol{"gst", "GST %", kNumber, 60, 'r'},
                      GridCol{"oq", "Opening Qty", kNumber, 90, 'r'},
                      GridCol{"orate", "Rate", kAmount, 90, 'r'}};
    }
    if (alter) {
        if (k == "group") {
            for (const Group& gr : b.groups) {
                // Reserved groups are left out, so they cannot be renamed or moved from this grid.
                if (gr.reserved) continue;
                const Group* p = gr.parent ? b.group_by_id(gr.parent) : nullptr;
                grid->rows.push_back({{"_id", std::to_string(gr.id)},
                                      {"name", gr.name},
                                      {"under", gr.parent == 0 ? "Primary" : (p ? p->name : std::string())},
                                      {"alias", gr.alias}});
            }
        } else if (k == "ledger") {
            for (const Ledger& l : b.ledgers) {
                const Group* gr = l.grp ? b.group_by_id(l.grp) : nullptr;
                // A ledger without a group has nothing to show in "Under" and gets no line.
                if (!gr) continue;
                // The sign moves into the side column: -125000 shows as "1,250.00" and "Cr", and
                // zero counts as "Dr". The same strings go into the first-text keys, so an
                // untouched line compares as equal.
                const std::string open = format_paise(l.opening < 0 ? -l.opening : l.opening, true);
                const std::string side = l.opening < 0 ? "Cr" : "Dr";
                grid->rows.push_back({{"_id", std::to_string(l.id)},
                                      {"name", l.name},
                                      {"under", gr->name},
                                      {"open", open},
                                      {"side", side},
                                      {kFirstOpen, open},
                                      {kFirstSide, side}});
            }
        } else if (k == "sgroup") {
            for (const StockGroup& sg : b.stock_groups) {
                const StockGroup* p = sg.parent ? b.stock_group_by_id(sg.parent) : nullptr;
                grid->rows.push_back(
                    {{"_id", std::to_string(sg.id)}, {"name", sg.name}, {"under", p ? p->name : "Primary"}});
            }
        } else {
            for (const StockItem& it : b.items) {
                const StockGroup* sg = it.grp ? b.stock_group_by_id(it.grp) : nullptr;
                const Unit* u = it.unit ? b.unit_by_id(it.unit) : nullptr;
                // Openings in several godowns or batches are shown as one quantity with an average
                // rate. 10 for 1,000.00 and 5 for 650.00 become 15 at 110.00.
                double q = 0;
                std::int64_t amount = 0;
                for (const ItemOpening& o : b.item_openings(it.id)) {
                    q += o.qty;
                    amount += o.amount;
                }
                const std::string oq = format_qty(q);
                // A zero quantity has no average and would divide by zero. The rounded rate cannot
                // always give the amount back: 3 for 100.00 shows 33.33, which makes 99.99. That
                // is why save_item_line leaves unchanged openings alone.
                const std::string orate =
                    q != 0 ? format_paise(clamp_round(static_cast<double>(amount) / q), true) : std::string();
                grid->rows.push_back({{"_id", std::to_string(it.id)},
                                      {"name", it.name},
                                      {"under", sg ? sg->name : "Primary"},
                                      {"unit", u ? u->symbol : std::string()},
                                      {"hsn", it.hsn},
                                      {"gst", format_qty(it.gst_rate)},
                                      {"oq", oq},
                                      {"orate", orate},
                                      {kFirstQty, oq},
                                      {kFirstRate, orate}});
            }
        }
    }
    grid->on_change = [a](GridPopup& gp, int row, const std::string& key) {
        // The cast holds because this callback is installed on a MultiMaster only.
        auto& m = static_cast<MultiMaster&>(gp);
        auto& r = m.rows[static_cast<std::size_t>(row)];
        // Stays set even when the old text is typed back, so such a line is still saved in an
        // alteration.
        r["_dirty"] = "1";
        // Fills in a likely side once the group is known, but never replaces one already there.
        // Natures 'L' and 'I' give "Cr"; others give "Dr", as does a group whose top group is not
        // found.
        if (m.kind == "ledger" && key == "under" && r["side"].empty()) {
            if (const Group* gr = a->books.group_by_name(r["under"])) {
                const Group* top = a->books.group_by_id(a->books.primary_group(gr->id));
                const char n = top ? top->nature : 'A';
                r["side"] = n == 'L' || n == 'I' ? "Cr" : "Dr";
            }
        }
        // Naming a line copies "Under", and for items the unit, from the line above where they are
        // still blank, so a run of similar masters needs them once. The first line has nothing
        // above it.
        if (key == "name" && row > 0) {
            const auto& prev = m.rows[static_cast<std::size_t>(row - 1)];
            auto take = [&](const char* col) {
                auto it = prev.find(col);
                if (r[col].empty() && it != prev.end()) r[col] = it->second;
            };
            take("under");
            if (m.kind == "item") take("unit");
        }
    };
    grid->footer = [g] {
        return std::to_string(g->pending()) + (g->alter ? " line(s) changed" : " master(s) to create") +
               "  -  Ctrl+A saves them all";
    };
    // An error thrown by save_lines passes through here to the grid's caller, and the typed lines
    // stay in grid.rows.
    grid->on_accept = [a, g](GridPopup&) { save_lines(*a, *g); };
    return grid;
}

}  // namespace classic::masters
