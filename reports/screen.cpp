// The classic report screen: rebuild with the F12 options, drawing of the
// three layouts, the keys, and the voucher actions from report lines.
#include "reports/screen.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/bulk_delete.h"
#include "books/voucher_hooks.h"
#include "foundation/util.h"
#include "platform/canvas.h"
#include "reports/dashboard.h"
#include "reports/gst_period.h"
#include "reports/lists_flows.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "reports/print_hooks.h"
#include "reports/tracker_hook.h"
#include "ui/classic/editor.h"
#include "ui/classic/input_forms.h"
#include "ui/classic/masters/ledger_form.h"
#include "ui/classic/menu.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace reports {

namespace {

// Fonts of the shell's painter.
enum Font { kRegular = 0, kSemibold = 1, kSmall = 2, kSmallBold = 3, kHeading = 4, kItalic = 5, kTitle = 6 };
// Height of one table row in painter units. lay_out_first_texts, the visible count in paint and
// draw_section all divide by it, so the row height and the number of rows that fit change
// together.
constexpr int kRowH = 22;

// Shift is not tested, so Shift with Enter still counts as plain. key() takes Shift with Up or
// Down before it asks this.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// "voucher:42" gives 42. A link without a colon, or with no number after it, gives 0, which
// callers use as "no record". Reading stops at the first character that is not a digit, so
// "x:12:5" gives 12.
std::int64_t link_id(const std::string& link) {
    const auto c = link.find(':');
    return c == std::string::npos ? 0 : std::strtoll(link.c_str() + c + 1, nullptr, 10);
}

// A link without a colon comes back whole: find returns npos and substr then takes the full text.
std::string link_kind(const std::string& link) { return link.substr(0, link.find(':')); }

// Tells whether a row carries a figure other than zero. The first cell is skipped because a name
// may contain digits, and '0' does not count, so "0.00" is no amount while "10.00" is. It has to
// run before the Sr cell is put in front, or the name would be searched too.
bool has_digit_after_first(const RRow& r) {
    for (std::size_t i = 1; i < r.cells.size(); ++i)
        for (char c : r.cells[i])
            if (c >= '1' && c <= '9') return true;
    return false;
}

// Identity of each body row of a section: its link, or its text when it has
// none, made unique by counting earlier rows of the same identity.
std::vector<std::string> identities(const RSection& s, int si) {
    // Section 0 with two rows linked "ledger:7" gives "0|l:ledger:7#0" and "0|l:ledger:7#1".
    // Selection and hiding store these texts instead of row numbers, so they still find their line
    // after a rebuild has moved it.
    std::vector<std::string> out;
    out.reserve(s.rows.size());
    // Only counted, never walked in order: a list of thousands of ledgers
    // looks each identity up once.
    std::unordered_map<std::string, int> seen;
    seen.reserve(s.rows.size());
    const std::string section = std::to_string(si) + "|";
    for (const RRow& r : s.rows) {
        std::string id = section;
        if (!r.link.empty()) {
            id += "l:";
            id += r.link;
        } else {
            // The level is part of a text identity, so a heading and an indented line with the
            // same words stay apart.
            id += "t:" + std::to_string(r.level) + ":";
            for (const std::string& c : r.cells) {
                id += trim(c);
                id += '\t';
            }
        }
        // The count is taken before the "#n" suffix goes on, so equal rows meet under the same
        // key. A new key starts at 0.
        const int earlier = seen[id]++;
        id += '#';
        id += std::to_string(earlier);
        out.push_back(std::move(id));
    }
    return out;
}

// Removes a row together with its identity. row_ids must stay parallel to the rows of the table:
// drawing, selecting and hiding index both with the same section and row numbers and do not
// compare the lengths.
void erase_row(RTable& t, std::vector<std::vector<std::string>>& ids, int s, int r) {
    t.sections[s].rows.erase(t.sections[s].rows.begin() + r);
    ids[s].erase(ids[s].begin() + r);
}

// A maker may return null, as make_report_screen does after it has shown the message about the
// missing right. Nothing is pushed then.
void push_screen(App& app, std::unique_ptr<Screen> s) {
    if (s) app.push(std::move(s));
}

// The forms are reached through a hook that may be unset, so it is tested before the call and the
// user gets a message instead.
void open_master(App& app, const std::string& kind, std::int64_t id) {
    auto& hooks = classic::master_hooks();
    if (!hooks.make_form) {
        app.show_message("Master forms are not available in this build yet", true);
        return;
    }
    push_screen(app, hooks.make_form(app, kind, id, {}, ""));
}

}  // namespace

// ---- construction, options ---------------------------------------------------------

ReportScreen::ReportScreen(App& a, RQuery q) : query(std::move(q)) {
    app = &a;
    // Runs before the defaults below, so a date that is still 0 afterwards is filled from the
    // application's period.
    apply_gst_period(query.key, a.books.db_path, a.period_from, a.period_to, query.from, query.to);
    if (query.from == 0) query.from = a.period_from;
    if (query.to == 0) query.to = a.period_to;
    // A report opens condensed whatever the query passed in says. Alt+F1 switches the detail on
    // for this screen.
    query.detailed = false;
}

// The table and its identities can be very large, so they are moved out and handed to the
// application to be freed in parts, not in one go when the screen closes.
ReportScreen::~ReportScreen() {
    if (app) app->free_in_parts(let_go_in_parts(std::move(table), std::move(row_ids)));
}

// The viewer is a static inside the function, created empty at the first call. The returned
// reference lets another module install its viewer, and make_report_screen tests whether one is
// set.
ModernReportScreen& modern_report_screen() {
    static ModernReportScreen viewer;
    return viewer;
}

// Returns null after a message when the right is missing, so each caller has to test the result
// before using it.
std::unique_ptr<Screen> make_report_screen(App& app, RQuery q) {
    if (!app.has_right("view_reports")) {
        app.show_message(kNoReportRight, true);
        return nullptr;
    }
    // The Modern viewer answers the Modern mode's screens; the keyboard mode's
    // screens (and the classic report screen's own drill-downs) keep theirs.
    // The asking screen is the top one under any question or progress box.
    Screen* asking = nullptr;
    // Walks from the top screen downwards and stops at the first one that is modern or is not a
    // popup. asking stays null when there is none, and the classic screen is then made.
    for (auto it = app.screens.rbegin(); it != app.screens.rend() && !asking; ++it)
        if ((*it)->is_modern() || !(*it)->is_popup()) asking = it->get();
    if (!app.classic_mode && modern_report_screen() && asking && asking->is_modern())
        return modern_report_screen()(app, q);
    return std::make_unique<ReportScreen>(app, std::move(q));
}

// The right is asked again when a key copies, prints, exports, deletes or alters, not just when
// the report opens. The message is shown here, so callers simply do nothing on false.
bool ReportScreen::allowed() {
    if (app->has_right("view_reports")) return true;
    app->show_message(kNoReportRight, true);
    return false;
}

// The day book of one voucher type keeps its own settings: with sub "Sales" the scope is
// "report.daybook.Sales", while the full day book uses "report.daybook".
std::string ReportScreen::config_scope() {
    if (query.key == "daybook" && !query.sub.empty()) return "report." + query.key + "." + query.sub;
    return "report." + query.key;
}

// Lists the options that apply to this report key. The defaults given here are written again in
// rebuild where each option is read, so a changed default must be changed in both places, or the
// form shows one value while the report uses another.
std::vector<ConfigOption> ReportScreen::config_options() {
    const std::string& k = query.key;
    const bool bal = k == "tb" || k == "group" || k == "cashbank";
    const bool books_view = k == "ledger" || k == "daybook";
    std::vector<ConfigOption> o;
    if (bal) {
        o.push_back({"c_open", "Show Opening Balances", "No", {}});
        o.push_back({"c_trans", "Show Transactions (Debit / Credit)", "No", {}});
        o.push_back({"c_net", "Show Net Transactions", "No", {}});
        o.push_back({"c_close", "Show Closing Balances", "Yes", {}});
        o.push_back({"names", "Appearance of names", "Name Only", {"Name Only", "Alias Only", "Name (Alias)"}});
    }
    if (k == "ledger") o.push_back({"running", "Show Running Balance", "No", {}});
    if ((k == "daybook" && !query.sub.empty()) || k == "register")
        o.push_back({"running", "Show Running Balance", k == "register" ? "Yes" : "No", {}});
    // The wording follows the base that rebuild divides by: sales for "pl", the section's own
    // total for "bs".
    if (k == "bs" || k == "pl")
        o.push_back({"pct", k == "pl" ? "Show percentages (of sales)" : "Show percentages (of the total)", "No", {}});
    if (k == "stock") o.push_back({"c_trans", "Show Opening, Inwards and Outwards", "No", {}});
    if (books_view) {
        o.push_back({"narr", "Show Narration", "No", {}});
        o.push_back({"invdet", "Show Inventory Details", "No", {}});
        // The choice texts are themselves the stored values. rebuild compares them by wording, so
        // a reworded choice would fall back to code 0.
        o.push_back({"det",
                     "Detailed view (Alt+F1) shows",
                     "Ledgers and inventory",
                     {"Ledgers and inventory", "Ledgers only (taxable and tax)", "Inventory only"}});
        o.push_back({"det_hsn", "Items with HSN and GST rate", "No", {}});
    }
    if (k != "bs" && k != "pl") o.push_back({"sr", "Show Sr. No. column", "Yes", {}});
    o.push_back({"zero", "Show lines with no amount", (k == "tb" || k == "group") ? "No" : "Yes", {}});
    if (k == "bs" || k == "pl") o.push_back({"vertical", "Vertical format", "No", {}});
    return o;
}

// Reads a setting stored under a name such as "cfg.report.tb.zero". Without an open company there
// is nowhere to read from and the default is returned.
std::string ReportScreen::option(const std::string& key, const std::string& def) {
    if (!app->company_open) return def;
    return app->books.get_meta("cfg." + config_scope() + "." + key, def);
}

// On means exactly the text "Yes"; any other stored text counts as off.
bool ReportScreen::option_on(const std::string& key, bool def) { return option(key, def ? "Yes" : "No") == "Yes"; }

// ---- rebuild ------------------------------------------------------------------------

void ReportScreen::refresh() {
    // laid_out_state_ is filled only after a layout in steps that ended without error. While the
    // books still give the same state the table is kept, so the end of the progress screen does
    // not build the long list a second time.
    if (!laid_out_state_.empty() && app->company_open && laid_out_state_ == books_state(app->books)) return;
    rebuild();
}

// Builds the table in a fixed order: options, figures that need steps, the report itself,
// identities, removal of zero and hidden lines, the Sr column, percentages, and last the cursors
// and selection. The order matters because identities and the zero test need the cells as the
// report delivered them.
void ReportScreen::rebuild() {
    built = true;
    // Each build gets a number. Callbacks of step runs remember the number they started with and
    // do nothing when a later build has replaced theirs.
    ++builds;
    // An ordinary build drops the kept state, so the next refresh builds again. The build inside
    // the layout step leaves it alone, because that step sets it afterwards.
    if (!laying_out_) laid_out_state_.clear();
    try {
        // Failures are thrown so that they meet in the handler below, which turns them into a
        // message above an empty table.
        if (!app->has_right("view_reports")) throw std::runtime_error(kNoReportRight);
        if (!app->company_open) throw std::runtime_error("No company is open");
        const std::string& k = query.key;
        if (shares_gst_period(k)) remember_gst_period(app->books.db_path, query.from, query.to);
        query.c_open = option_on("c_open", false);
        query.c_trans = option_on("c_trans", false);
        query.c_net = option_on("c_net", false);
        query.c_close = option_on("c_close", true);
        const std::string names = option("names", "Name Only");
        query.names = names == "Alias Only" ? 1 : names == "Name (Alias)" ? 2 : 0;
        query.running = option_on("running", k == "register");
        query.narr = option_on("narr", false);
        query.invdet = option_on("invdet", false);
        query.det_hsn = option_on("det_hsn", false);
        const std::string det = option("det", "Ledgers and inventory");
        // Code 1 is matched on the start of the text because that choice carries an explanation in
        // brackets; code 2 is matched on the whole text; anything else is 0.
        query.det = det.rfind("Ledgers only", 0) == 0 ? 1 : det == "Inventory only" ? 2 : 0;

        vertical_ = option_on("vertical", false);  // read here, never while painting
        // A large company's dashboard and stock figures are worked out in steps first.
        // The run's end takes this screen back to the top, which builds the
        // report; the run's own ending builds it only when nothing has since.
        ReportScreen* self = this;
        // If this is build 5 and the user changes the period while the steps run, builds becomes 6
        // and the callback of build 5 no longer rebuilds.
        const int run_build = builds;
        const auto again = [self, run_build] {
            if (self->builds == run_build) self->rebuild();
        };
        const auto stopped = [self](const std::string& m) { self->error_text = m; };
        // The calls are tried in turn and the first that returns true ends the chain. The screen
        // then shows a placeholder and returns early, leaving cursors and selection as they were
        // for the real build. Inside a layout step none of this is asked, so no run starts within
        // a run.
        if (!laying_out_ &&
            (prepare_report(*app, query, again, stopped) || prepare_stock_report(*app, query, again, stopped) ||
             prepare_flow_report(*app, query, again, stopped) ||
             prepare_statement_report(*app, query, again, stopped) ||
             prepare_dim_report(*app, query, again, stopped))) {
            table = RTable();
            table.title = report_title(k);
            table.notes.push_back("Working out the figures...");
            row_ids.clear();
            return;
        }
        // A list of thousands of ledgers is built and laid out in a step of
        // its own behind the progress screen, not in the key that opens it.
        if (!laying_out_ && app->window && app->top_screen() == this &&
            master_list_rows(app->books, query) > master_list_step_rows()) {
            app->run_steps(
                "Laying out the report",
                [self, expected = run_build, built = false](StepState&) mutable {
                    // The step runs up to twice. The first call builds the table and asks for
                    // another step; the second measures the texts and ends. With run_build 5 the
                    // inner build makes builds 6 and expected follows, so only a build from
                    // elsewhere ends the run here.
                    if (self->builds != expected) return false;
                    if (built) {
                        // The texts of the table's first page in a step of
                        // their own: the frame that first shows the table
                        // finds them laid out.
                        self->lay_out_first_texts();
                        return false;
                    }
                    // The flag makes the nested rebuild go straight to run_report. Without it the
                    // nested call would find the same long list and start another run. rebuild
                    // catches standard exceptions itself, so the flag is reset after a failed
                    // report too.
                    self->laying_out_ = true;
                    self->rebuild();
                    self->laying_out_ = false;
                    built = true;
                    expected = self->builds;
                    // The run's end brings the screen back on top: it
                    // keeps this table while the books stay as they are.
                    if (self->error_text.empty()) self->laid_out_state_ = books_state(self->app->books);
                    return true;
                },
                [] {},
                [self, run_build] {
                    if (self->builds != run_build) return;  // laid out: only its texts were left
                    // The placeholder's note is removed, because nothing is being laid out any
                    // more and the error text takes its place.
                    self->table.notes.clear();
                    self->error_text = "Stopped - the report was not laid out";
                },
                "Stop laying out the report?");
            table = RTable();
            table.title = report_title(k);
            table.notes.push_back("Laying out the rows...");
            row_ids.clear();
            return;
        }
        table = run_report(app->books, query);
        error_text.clear();
        // Identities are taken from the untouched report, before lines are dropped or columns
        // added. A line therefore keeps its identity whichever options are on, and the second of
        // two equal lines stays "#1" when the first is hidden.
        row_ids.clear();
        for (std::size_t si = 0; si < table.sections.size(); ++si)
            row_ids.push_back(identities(table.sections[si], static_cast<int>(si)));

        if (!option_on("zero", !(k == "tb" || k == "group"))) {
            for (std::size_t si = 0; si < table.sections.size(); ++si) {
                auto& rows = table.sections[si].rows;
                // Goes from the last row upwards, since erasing moves the later rows up by one.
                // Only rows with a link can go: {"Cash", "0.00"} linked to a ledger is dropped,
                // while headings and text lines without a link stay.
                for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r)
                    if (!rows[r].link.empty() && rows[r].cells.size() > 1 && !has_digit_after_first(rows[r]))
                        erase_row(table, row_ids, static_cast<int>(si), r);
            }
        }
        // Hidden lines come back by identity: a line that is gone is skipped.
        for (const std::string& id : hidden)
            for (std::size_t si = 0; si < row_ids.size(); ++si) {
                auto it = std::find(row_ids[si].begin(), row_ids[si].end(), id);
                if (it != row_ids[si].end())
                    erase_row(table, row_ids, static_cast<int>(si), static_cast<int>(it - row_ids[si].begin()));
            }

        // The Sr column is left out where two sections stand side by side, and for the balance
        // sheet, the profit and loss and the dashboard in every layout. renumber repeats this test
        // and has to stay in step with it.
        if (option_on("sr", true) && !table.sections.empty() && k != "bs" && k != "pl" && k != "dashboard" &&
            !side_by_side()) {
            for (RSection& s : table.sections) {
                // Sections without headings, or with a column of that name already, are left as
                // they are.
                if (s.headers.empty() || s.headers[0] == "Sr") continue;
                // Headings, widths, alignment, cells and colours are matched by position, so each
                // gets one entry in front. If one were missed, every column after it would be
                // drawn with its neighbour's setting.
                s.headers.insert(s.headers.begin(), "Sr");
                s.widths.insert(s.widths.begin(), 1);
                s.align.insert(s.align.begin(), 'c');
                // Decides what counts as an entry. With links in the section, only linked rows of
                // level 0 are numbered: a voucher, its narration at level 1 and a second voucher
                // get 1, blank and 2. Without links every level 0 row counts, but a single row
                // must also carry a figure.
                const bool any_link = std::any_of(s.rows.begin(), s.rows.end(), [](const RRow& r) { return !r.link.empty(); });
                int n = 0;
                for (RRow& r : s.rows) {
                    bool number;
                    if (any_link)
                        number = !r.link.empty() && r.level == 0;
                    else if (s.rows.size() > 1)
                        number = r.level == 0;
                    else
                        number = r.level == 0 && has_digit_after_first(r);
                    r.cells.insert(r.cells.begin(), number ? std::to_string(++n) : std::string());
                    // colours holds one letter per cell. An empty string means the row has no
                    // colours of its own and must stay empty.
                    if (!r.colours.empty()) r.colours.insert(r.colours.begin(), ' ');
                }
                for (auto* list : {&s.head, &s.tail})
                    for (RRow& r : *list) {
                        r.cells.insert(r.cells.begin(), std::string());
                        if (!r.colours.empty()) r.colours.insert(r.colours.begin(), ' ');
                    }
                if (s.has_total) s.total.cells.insert(s.total.cells.begin(), std::string());
            }
        }

        if ((k == "bs" || k == "pl") && option_on("pct", false)) {
            // For "pl" the last figure of the "Sales Accounts" row becomes the base of all
            // sections, so expenses and income are both shown against sales. It stays 0 for "bs"
            // or when there is no such row.
            std::int64_t shared = 0;
            if (k == "pl")
                for (const RSection& s : table.sections)
                    for (const RRow& r : s.rows)
                        if (!r.cells.empty() && r.cells[0] == "Sales Accounts")
                            shared = std::llabs(parse_amount_text(trim(r.cells.back())));
            for (RSection& s : table.sections) {
                std::int64_t base = shared;
                // Without sales the section's own total is the base, provided it is above zero. A
                // section with neither gets no percentage column at all, which also avoids a
                // division by zero.
                if (base == 0 && s.has_total && s.total.cells.size() > 1) {
                    const std::int64_t v = parse_amount_text(trim(s.total.cells.back()));
                    if (v > 0) base = v;
                }
                if (base == 0) continue;
                s.headers.push_back("%");
                s.widths.push_back(1);
                s.align += 'r';
                // A line of 2,500.00 against a base of 10,000.00 becomes "25.00%". The sign is
                // dropped. A zero or a cell that is not a number gives a blank, but a cell is
                // still added so the row keeps as many cells as the headings.
                auto pct = [base](RRow& r) {
                    std::string cell;
                    bool ok = false;
                    if (r.cells.size() > 1) {
                        const std::int64_t v = parse_amount_text(trim(r.cells.back()), &ok);
                        if (ok && v != 0) {
                            char buf[48];
                            std::snprintf(buf, sizeof buf, "%.2f%%",
                                          static_cast<double>(std::llabs(v)) * 100.0 / static_cast<double>(base));
                            cell = buf;
                        }
                    }
                    r.cells.push_back(cell);
                };
                for (RRow& r : s.rows) {
                    pct(r);
                    if (!r.colours.empty()) r.colours += ' ';
                }
                if (s.has_total) pct(s.total);
            }
        }
    } catch (const std::exception& e) {
        // The table is replaced by an empty one with just the title, so half-built rows are never
        // drawn and row_ids matches it again.
        error_text = e.what();
        table = RTable();
        table.title = report_title(query.key);
        row_ids.clear();
    }
    const std::size_t n = std::max<std::size_t>(table.sections.size(), 1);
    section_cursor.resize(n, 0);
    section_scroll.resize(n, 0);
    for (std::size_t si = 0; si < table.sections.size(); ++si) {
        const int rows = static_cast<int>(table.sections[si].rows.size());
        // After lines have gone the cursor moves to the last row that is left, or to 0 in an empty
        // section.
        if (section_cursor[si] >= rows) section_cursor[si] = std::max(rows - 1, 0);
    }
    if (active_section >= static_cast<int>(table.sections.size())) active_section = 0;
    // A selected line that is gone is forgotten.
    if (!selected.empty()) {
        // select_all compares the size of the selection with the number of rows, so identities
        // that no longer exist must not stay in it.
        std::set<std::string> live;
        for (const auto& ids : row_ids) live.insert(ids.begin(), ids.end());
        for (auto it = selected.begin(); it != selected.end();)
            it = live.count(*it) ? std::next(it) : selected.erase(it);
    }
}

// ---- cursor model -------------------------------------------------------------------

bool ReportScreen::side_by_side() {
    // Decides which cursor is in use. Side by side, each section has its own cursor and Left and
    // Right change the section; otherwise several sections are one long list with flat_cursor. One
    // section alone uses its own cursor.
    if (table.sections.size() != 2) return false;
    if (query.key == "bs" || query.key == "pl") return !vertical_;
    return query.key == "cashflow" || query.key == "ratio" || query.key == "payslip";
}

int ReportScreen::cursor_index() {
    if (table.sections.empty()) return 0;
    if (table.sections.size() > 2 || (table.sections.size() == 2 && !side_by_side())) return flat_cursor;
    return section_cursor[static_cast<std::size_t>(active_section)];
}

// Lists every body row as (section, row) in the order shown; flat_cursor is an index into this
// list. With sections of 2 and 3 rows, index 3 is row 1 of section 1.
std::vector<std::pair<int, int>> ReportScreen::all_lines() {
    std::vector<std::pair<int, int>> out;
    for (std::size_t s = 0; s < table.sections.size(); ++s)
        for (std::size_t r = 0; r < table.sections[s].rows.size(); ++r)
            out.emplace_back(static_cast<int>(s), static_cast<int>(r));
    return out;
}

// Moves whichever cursor is in use and keeps it within the list. An empty list gives 0, because
// the lower bound is applied last. The sum is made in 64 bits, so large jumps cannot overflow.
void ReportScreen::move_cursor(int delta) {
    if (table.sections.empty()) return;
    auto clamp = [](long long v, long long n) { return static_cast<int>(std::max(0LL, std::min(v, n - 1))); };
    if (table.sections.size() > 2 || (table.sections.size() == 2 && !side_by_side())) {
        flat_cursor = clamp(static_cast<long long>(flat_cursor) + delta, static_cast<long long>(all_lines().size()));
    } else {
        int& c = section_cursor[static_cast<std::size_t>(active_section)];
        c = clamp(static_cast<long long>(c) + delta,
                  static_cast<long long>(table.sections[static_cast<std::size_t>(active_section)].rows.size()));
    }
}

// Turns the cursor into a section and row, and returns false when it stands on no row. In the flat
// case s and r are then left unchanged, which paint relies on with its starting values of -1.
bool ReportScreen::cursor_pair(int& s, int& r) {
    if (table.sections.empty()) return false;
    if (table.sections.size() > 2 || (table.sections.size() == 2 && !side_by_side())) {
        const auto lines = all_lines();
        if (flat_cursor < 0 || flat_cursor >= static_cast<int>(lines.size())) return false;
        s = lines[static_cast<std::size_t>(flat_cursor)].first;
        r = lines[static_cast<std::size_t>(flat_cursor)].second;
        return true;
    }
    s = active_section;
    r = section_cursor[static_cast<std::size_t>(s)];
    return r >= 0 && r < static_cast<int>(table.sections[static_cast<std::size_t>(s)].rows.size());
}

// The pointer leads into the table and ends with the next rebuild or hidden line. Copy what is
// needed before calling anything that may change the rows.
const RRow* ReportScreen::current_row() {
    int s, r;
    if (!cursor_pair(s, r)) return nullptr;
    return &table.sections[static_cast<std::size_t>(s)].rows[static_cast<std::size_t>(r)];
}

// The lines an action works on: the selected ones, or the cursor line when nothing is selected.
// They come in table order, not in the order they were selected.
std::vector<std::pair<int, int>> ReportScreen::marked_lines() {
    std::vector<std::pair<int, int>> out;
    if (selected.empty()) {
        int s, r;
        if (cursor_pair(s, r)) out.emplace_back(s, r);
        return out;
    }
    for (std::size_t s = 0; s < row_ids.size(); ++s)
        for (std::size_t r = 0; r < row_ids[s].size(); ++r)
            if (selected.count(row_ids[s][r])) out.emplace_back(static_cast<int>(s), static_cast<int>(r));
    return out;
}

std::vector<std::int64_t> ReportScreen::marked_voucher_ids() {
    std::vector<std::int64_t> out;
    for (const auto& [s, r] : marked_lines()) {
        const std::string& link = table.sections[static_cast<std::size_t>(s)].rows[static_cast<std::size_t>(r)].link;
        // 8 is the length of "voucher:". Selected lines of other kinds are passed over, so the
        // result may be empty though lines are selected.
        if (link.rfind("voucher:", 0) == 0) out.push_back(std::strtoll(link.c_str() + 8, nullptr, 10));
    }
    return out;
}

// With a selection, the body rows are filtered on a copy and the screen's own table stays whole.
// Section headings, tails and totals are carried over unchanged.
RTable ReportScreen::output_table() {
    if (selected.empty()) return table;
    RTable t = table;
    std::size_t count = 0;
    for (std::size_t s = 0; s < t.sections.size(); ++s) {
        std::vector<RRow> keep;
        for (std::size_t r = 0; r < t.sections[s].rows.size(); ++r)
            if (selected.count(row_ids[s][r])) keep.push_back(t.sections[s].rows[r]);
        count += keep.size();
        t.sections[s].rows = std::move(keep);
    }
    t.subtitle += "   (" + std::to_string(count) + " selected lines)";
    return t;
}

// ---- drawing ----------------------------------------------------------------------------

// The font a row's cells are drawn in.
static int row_font(const RRow& r) { return (r.bold || r.band) ? kSemibold : (r.italic ? kItalic : kRegular); }

// Lays out, in the text cache the paint draws from, the texts of the
// table's headings, totals and as many of its first rows as the window
// shows: a list of thousands of ledgers otherwise lays out a whole page of
// new texts in the frame that first shows it.
void ReportScreen::lay_out_first_texts() {
    if (!app->window || table.sections.empty()) return;
    // A canvas of one pixel is enough, because nothing is drawn and only text widths are asked
    // for. It is kept for later calls.
    if (!measure_) measure_ = std::make_unique<plat::Canvas>(1, 1);
    Painter p(*measure_, app->scale);
    // A window 880 high at scale 2 has 440 units, so 440 / 22 + 1 = 21 rows are measured in each
    // section. The lower limit of 0.1 prevents a division by zero.
    const auto shown = static_cast<std::size_t>(app->window->client_height() / std::max(app->scale, 0.1) / kRowH + 1);
    auto row = [&p](const RRow& r) {
        const int font = row_font(r);
        for (const std::string& cell : r.cells)
            if (!cell.empty()) p.text_width(cell, font);
    };
    // The fonts must be those draw_section uses for the same texts: small bold for headings,
    // row_font for rows and semibold for totals. Measured in another font, the work would not help
    // the first paint.
    for (const RSection& s : table.sections) {
        for (const std::string& h : s.headers)
            if (!h.empty()) p.text_width(h, kSmallBold);
        for (const RRow& r : s.head) row(r);
        for (std::size_t i = 0; i < s.rows.size() && i < shown; ++i) row(s.rows[i]);
        for (const RRow& r : s.tail) row(r);
        if (s.has_total)
            for (const std::string& cell : s.total.cells)
                if (!cell.empty()) p.text_width(cell, kSemibold);
    }
}

std::string ReportScreen::title() {
    return table.title.empty() ? report_title(query.key) : table.title;
}

// Draws one section from both ends: headings, head rows and body run down from the top, while the
// total and tail rows are fixed to the bottom edge. The body gets the rows that fit between them,
// starting at row first.
void ReportScreen::draw_section(Painter& p, int si, int x, int y, int w, int h, int cursor, int first, bool focused) {
    const RSection& s = table.sections[static_cast<std::size_t>(si)];
    std::vector<int> col_x, col_w;
    int sum = 0;
    for (int wt : s.widths) sum += wt;
    int cx = x + 10;
    for (int wt : s.widths) {
        // Widths are shares, not units. In a section 820 wide, 800 are divided, so shares of 3 and
        // 1 give 600 and 200. Multiplying before dividing keeps the whole-number result close.
        const int cw = sum > 0 ? (w - 20) * wt / sum : 0;
        col_x.push_back(cx);
        col_w.push_back(cw);
        cx += cw;
    }
    auto align_of = [&](std::size_t k) { return k < s.align.size() ? s.align[k] : 'l'; };
    p.fill(x, y, w, 26, palette.soft_fill);
    for (std::size_t k = 0; k < s.headers.size() && k < col_x.size(); ++k)
        p.text(col_x[k] + 4, y, col_w[k] - 8, 26, s.headers[k], theme_muted, kSmallBold, align_of(k));
    p.hline(x, x + w, y + 26, theme_border);

    auto draw_row = [&](const RRow& r, int ry, bool is_cursor, bool is_sel, bool edge) {
        // The first matching state gives the background: cursor, then selected, then band, then
        // head or tail row. The amber bar below is drawn separately, so a selected line is still
        // recognised under the cursor.
        if (is_cursor)
            p.fill(x + 2, ry, w - 4, kRowH, is_sel ? palette.accent_line : theme_select);
        else if (is_sel)
            p.fill(x + 2, ry, w - 4, kRowH, palette.selection_fill);
        else if (r.band)
            p.fill(x + 2, ry, w - 4, kRowH, theme_tint);
        else if (edge)
            p.fill(x + 2, ry, w - 4, kRowH, palette.soft_fill);
        if (is_sel) p.fill(x + 2, ry, 3, kRowH, theme_amber);
        const int font = row_font(r);
        for (std::size_t k = 0; k < r.cells.size() && k < col_x.size(); ++k) {
            // Later tests override earlier ones: the level sets the base colour, the letters 'g'
            // and 'r' replace it, and the cursor colour wins over all so the text stays readable
            // on its fill.
            std::uint32_t colour = r.level > 0 ? theme_muted : theme_text;
            if (k < r.colours.size() && r.colours[k] == 'g') colour = palette.positive;
            if (k < r.colours.size() && r.colours[k] == 'r') colour = theme_error;
            if (is_cursor) colour = theme_on_select;
            p.text(col_x[k] + 4, ry, col_w[k] - 8, kRowH, r.cells[k], colour, font, align_of(k));
        }
    };

    int ry = y + 30;
    for (const RRow& r : s.head) {
        draw_row(r, ry, false, false, true);
        ry += kRowH;
    }
    if (!s.head.empty()) {
        p.hline(x, x + w, ry, theme_border);
        ry += 2;
    }
    const int tails = static_cast<int>(s.tail.size());
    const int rows = static_cast<int>(s.rows.size());
    // With a height of 400, a total and no head or tail rows, (400 - 30 - 60) / 22 + 1 = 15 rows
    // fit. visible in paint must give the same number, or scrolling could leave the cursor outside
    // the drawn rows.
    int c = std::max(1, (y + h - kRowH * tails - (s.has_total ? 30 : 0) - 30 - ry) / kRowH + 1);
    const bool clipped = rows > c;
    if (clipped) {
        // A list that does not fit gives up two rows, one for the "above" line and one for the
        // "more" line, so 15 becomes 13.
        c = std::max(1, c - 2);
        if (first > 0) {
            int above = 0;
            // Only rows of level 0 count as entries, so detail lines under a voucher do not swell
            // the numbers in these texts.
            for (int i = 0; i < first && i < rows; ++i) above += s.rows[static_cast<std::size_t>(i)].level == 0;
            if (above > 0)
                p.text(x + 14, ry, w - 28, kRowH, "\xE2\x96\xB2 " + int_text(above) + " above", theme_accent_dark,
                       kSmallBold);
            ry += kRowH;
        }
    }
    // Index just after the last row drawn. The count of entries still below starts here.
    int last = first;
    for (int i = first; i < std::min(rows, first + c); ++i) {
        const bool sel = selected.count(row_ids[static_cast<std::size_t>(si)][static_cast<std::size_t>(i)]) > 0;
        draw_row(s.rows[static_cast<std::size_t>(i)], ry, focused && i == cursor, sel, false);
        ry += kRowH;
        last = i + 1;
    }
    if (clipped) {
        int more = 0, all = 0;
        for (int i = 0; i < rows; ++i) {
            const bool top = s.rows[static_cast<std::size_t>(i)].level == 0;
            all += top;
            if (i >= last) more += top;
        }
        p.text(x + 14, ry, w / 2 - 14, kRowH,
               more ? "\xE2\x96\xBC " + int_text(more) + " more" : std::string("\xE2\x96\xB2 end of the list"),
               theme_accent_dark, kSmallBold);
        p.text(x + w / 2, ry, w / 2 - 14, kRowH, "Total " + int_text(all) + " entries", theme_muted, kSmall, 'r');
    }
    if (rows == 0)
        p.text(x + 14, ry, w - 28, kRowH, "(nothing to show for this period)", theme_faint, kItalic);
    // Space for the tail rows and one more line is measured up from the bottom edge. The total
    // takes the first line and the tail rows follow it.
    int by = y + h - kRowH * tails - 28;
    if (s.has_total) {
        p.hline(x, x + w, by - 2, theme_muted);
        for (std::size_t k = 0; k < s.total.cells.size() && k < col_x.size(); ++k)
            p.text(col_x[k] + 4, by, col_w[k] - 8, kRowH, s.total.cells[k], theme_text, kSemibold, align_of(k));
        by += kRowH;
    }
    for (const RRow& r : s.tail) {
        draw_row(r, by, false, false, true);
        by += kRowH;
    }
}

// The status banner of a GST return above the grids: green when the return
// is ready, red with the count (and the summary of the problems) when
// corrections are needed, in the cursor colour while it has the focus. The
// body below it moves down by its height.
void ReportScreen::draw_banner(Painter& p, int x, int& t, int w, int& m) {
    const int count = table.problem_count;
    // The taller size is used only when there are corrections and a summary to show. The test for
    // 50 further down relies on this to decide whether the second line is drawn.
    const int h = count > 0 && !table.problems.empty() ? 50 : 32;
    const std::uint32_t fill = banner_focus ? theme_select : count > 0 ? theme_error_fill : palette.soft_fill;
    const std::uint32_t mark = count > 0 ? theme_error : theme_positive;
    p.fill(x + 16, t, w - 32, h, fill);
    p.frame(x + 16, t, w - 32, h, count > 0 ? theme_error : theme_border);
    p.fill(x + 16, t, 5, h, mark);
    const std::string line =
        count == 0 ? std::string("No correction needed  -  the return is ready")
                   : int_text(count) + " correction(s) needed before filing  -  " +
                         (banner_focus ? "Enter: see and correct them" : "Up arrow (or F9): see and correct them");
    p.text(x + 32, t, w - 64, 30, line, banner_focus ? theme_on_select : mark, kSemibold);
    if (h == 50)
        p.text(x + 32, t + 26, w - 64, 20, table.problems, banner_focus ? theme_on_select : theme_text, kSmall);
    t += h + 8;
    m -= h + 8;
}

void ReportScreen::paint(Painter& p, const plat::Rect& rc) {
    const int W = rc.width(), H = rc.height(), T = rc.y1, X = rc.x1;
    p.fill(X, T, W, H, theme_page);
    // Only the ledger reports with an id get the heading with name, group and GSTIN. When the
    // ledger is not found, led stays null and the plain centred title is drawn.
    const Ledger* led = nullptr;
    if ((query.key == "ledger" || query.key == "lmonth") && query.id != 0 && app->company_open)
        led = app->books.ledger_by_id(query.id);
    if (led) {
        p.text(X + 16, T + 2, W / 2, 28, led->name, theme_accent_dark, kTitle);
        const Group* g = app->books.group_by_id(led->grp);
        // Asks for the GSTIN as of the end of the period shown, so an older period can show a
        // different one.
        const std::string gstin = app->books.party_gstin(*led, query.to);
        const std::string side = (gstin.empty() ? std::string() : "GSTIN " + gstin + "    ") + (g ? g->name : "");
        p.text(X + std::min(p.text_width(led->name, kTitle), W / 2) + 30, T + 4, W / 2, 26, side, theme_muted,
               kSemibold);
        p.text(X, T + 4, W - 16, 22, table.title, theme_muted, kSemibold, 'r');
    } else {
        p.text(X, T + 4, W, 22, table.title.empty() ? report_title(query.key) : table.title, theme_accent_dark,
               kHeading, 'c');
    }
    std::string sub = led ? date_text(query.from) + " to " + date_text(query.to) : table.subtitle;
    if (query.detailed) sub += "   [Detailed]";
    if (!query.filter.empty()) sub += "   [Filter: " + query.filter + "]";
    if (!selected.empty()) sub += "   [" + std::to_string(selected.size()) + " selected]";
    p.text(X, T + 26, W, 18, sub, theme_muted, kSmall, 'c');
    if (!error_text.empty()) p.text(X + 20, T + 50, W - 40, 22, error_text, theme_error, kSemibold);
    // t is the top of the body and m its height. An error line takes 24 units, each note takes a
    // row at the bottom, and the banner then moves both values further.
    int t = T + 48 + (error_text.empty() ? 0 : 24);
    int m = H - (t - T) - kRowH * static_cast<int>(table.notes.size());
    if (table.problem_count >= 0) draw_banner(p, X, t, W, m);
    const std::size_t n = table.sections.size();
    // Repeats the row count of draw_section from the height alone, including the two rows given up
    // when the list does not fit. Change both together.
    auto visible = [&](const RSection& s, int h) {
        int v = (h - kRowH * static_cast<int>(s.tail.size()) - (s.has_total ? 30 : 0) -
                 kRowH * static_cast<int>(s.head.size()) - (s.head.empty() ? 0 : 2) - 60) /
                    kRowH +
                1;
        v = std::max(v, 1);
        if (static_cast<int>(s.rows.size()) > v) v = std::max(v - 2, 1);
        return v;
    };
    // Scrolls only as far as the cursor needs and remembers the place between paints. With 13 rows
    // visible, first at 0 and the cursor on row 20, first becomes 8 and the cursor is the last row
    // shown.
    auto fix_scroll = [&](std::size_t si, int h) {
        const int v = visible(table.sections[si], h);
        int& first = section_scroll[si];
        const int cur = section_cursor[si];
        if (cur < first) first = cur;
        if (cur >= first + v) first = cur - v + 1;
        return first;
    };
    if (n == 2 && side_by_side()) {
        for (std::size_t si = 0; si < 2; ++si) {
            const int x = si == 0 ? X : X + W / 2, w = si == 0 ? W / 2 - 1 : W / 2;
            draw_section(p, static_cast<int>(si), x, t, w, m, section_cursor[si], fix_scroll(si, m),
                         active_section == static_cast<int>(si));
        }
        p.vline(X + W / 2, t, t + m, theme_border);
    } else if (n == 1) {
        draw_section(p, 0, X, t, W, m, section_cursor[0], fix_scroll(0, m), true);
    } else if (n > 1) {
        // Stacked sections share the height equally. Their scroll is not stored: the section with
        // the cursor is moved just enough to show it, and the others start at their first row with
        // no cursor.
        int cs = -1, cr = -1;
        cursor_pair(cs, cr);
        for (std::size_t si = 0; si < n; ++si) {
            const int h = m / static_cast<int>(n) - 4;
            const bool here = cs == static_cast<int>(si);
            const int v = visible(table.sections[si], h);
            const int first = !here || cr < v ? 0 : cr - v + 1;
            draw_section(p, static_cast<int>(si), X, t + static_cast<int>(si) * (m / static_cast<int>(n)), W, h,
                         here ? cr : -1, first, here);
        }
    }
    for (std::size_t i = 0; i < table.notes.size(); ++i)
        p.text(X + 16, T + H - kRowH * static_cast<int>(table.notes.size() - i), W - 32, kRowH, table.notes[i],
               theme_accent_dark, kSemibold);
}

// ---- keys ----------------------------------------------------------------------------------

void ReportScreen::shift_period(int d) {
    int& from = query.from;
    int& to = query.to;
    if (!valid_date(from) || !valid_date(to)) return;
    // Dates are numbers like 20240401. A period starting on the 1st moves by whole months: 1 April
    // to 30 June 2024 spans s + 1 = 3 months, so next is 1 July to 30 September. The end always
    // becomes a month end, which handles months of different length.
    if (from % 100 == 1) {
        const int months = (to / 10000 - from / 10000) * 12 + (to / 100 % 100 - from / 100 % 100);
        const int s = std::max(months, 0);
        int m = (from / 10000) * 12 + (from / 100 % 100 - 1) + (s + 1) * d;
        from = (m / 12) * 10000 + (m % 12 + 1) * 100 + 1;
        m += s;
        to = month_end((m / 12) * 10000 + (m % 12 + 1) * 100 + 1);
    } else {
        // Other periods move by their own length in days, both ends included: 10 to 16 April is 7
        // days, so the next one is 17 to 23 April.
        const int len = days_from_date(to) - days_from_date(from) + 1;
        from = add_days(from, len * d);
        to = add_days(to, len * d);
    }
    selected.clear();
    rebuild();
    app->show_message(date_text(from) + " to " + date_text(to) + "   (Page Up: previous, Page Down: next)");
}

// Chooses the screen from the link's kind. Vouchers and the "alter" kinds open forms directly;
// every other kind is turned by parse_drill into the query of a further report.
void open_report_link(App& app, const RQuery& current, const std::string& link) {
    if (!app.has_right("view_reports")) {
        app.show_message(kNoReportRight, true);
        return;
    }
    const std::string kind = link_kind(link);
    const std::int64_t id = link_id(link);
    if (kind == "voucher") {
        push_screen(app, make_voucher_screen(app, "", id));
    } else if (kind == "lalter") {
        const Ledger* l = app.books.ledger_by_id(id);
        // A ledger that has a pay head type opens in the pay head form, not in the ledger form.
        open_master(app, l && !l->payhead_type.empty() ? "payhead" : "ledger", id);
    } else if (kind == "galter") {
        open_master(app, "group", id);
    } else if (kind == "ialter") {
        open_master(app, "item", id);
    } else if (kind == "valter") {
        open_master(app, "vtype", id);
    } else {
        push_screen(app, make_report_screen(app, parse_drill(current, link)));
    }
}

void ReportScreen::drill() {
    const RRow* r = current_row();
    if (!r || r->link.empty()) return;
    // A copy, because r points into the table and correct_gst may rebuild it while the link is
    // still in use.
    const std::string link = r->link;
    // The special kinds are tested before the general opener, which would otherwise treat them as
    // links to another report.
    if (take_tracker_line(*app, link)) return;  // statutory tracker and input-tax-credit lines
    if (link.rfind("gstfix:", 0) == 0) {
        correct_gst(link);
        return;
    }
    if (link.rfind("statmark:", 0) == 0 || link.rfind("itcmark:", 0) == 0) return;  // a line the GST module left
    open_report_link(*app, query, link);
}

// Enter on a line of the GST correction list: "gstfix:" voucher ":" party
// ":" item ":" code. The party's GSTIN is applied to all dates at once; a
// party or item problem opens that master; reverse charge to a party without
// GSTIN asks which of the two to correct; anything else opens the voucher.
void ReportScreen::correct_gst(const std::string& link) {
    std::int64_t ids[3] = {0, 0, 0};  // voucher, party ledger, item
    // 7 is the length of "gstfix:". "gstfix:12:7:0:nostate" gives voucher 12, ledger 7, item 0 and
    // the code "nostate".
    const char* at = link.c_str() + 7;
    for (std::int64_t& id : ids) {
        char* end = nullptr;
        id = std::strtoll(at, &end, 10);
        // When a part is missing the pointer goes to the end of the text, so the remaining ids
        // become 0 and the code is empty instead of being read past the end.
        at = *end == ':' ? end + 1 : end + std::strlen(end);
    }
    const std::int64_t voucher = ids[0], ledger = ids[1], item = ids[2];
    const std::string code = trim(at).substr(0, 63);
    App& a = *app;
    if (code == "gstin_dates") {
        try {
            a.books.fix_party_gst_history(ledger);
            const Ledger* l = a.books.ledger_by_id(ledger);
            a.show_message("GSTIN applied to all dates of " + (l ? l->name : std::string()));
            rebuild();
        } catch (const std::exception& e) {
            a.show_message(e.what(), true);
        }
        return;
    }
    // Without the form hook this case is skipped and the next test takes the same code, where
    // open_master shows that forms are not available.
    if (code == "regular_nogstin" && ledger != 0 && classic::master_hooks().make_form) {
        // The registration as it stood on the voucher's date.
        const int date = voucher != 0 ? a.books.load_voucher(voucher).date : a.books.working_date;
        classic::masters::open_party_registration(a, ledger, date);
        return;
    }
    if ((code == "regular_nogstin" || code == "bad_gstin" || code == "nostate") && ledger != 0) {
        open_master(a, "ledger", ledger);
        return;
    }
    if (code == "nohsn" && item != 0) {
        open_master(a, "item", item);
        return;
    }
    if (code == "rcm_nogstin" && ledger != 0) {
        // The menu's actions run after this function has returned, so they hold the application
        // pointer and copies of the ids, not references to local variables.
        App* ap = &a;
        MenuRows rows = {
            {"Add the party's GSTIN (ledger)",
             [ap, ledger] {
                 // The menu is closed first, so the form lies directly on the report and closing
                 // it leads back there.
                 ap->pop();
                 open_master(*ap, "ledger", ledger);
             }},
            {"Open the voucher (set Reverse Charge = No)",
             [ap, voucher] {
                 ap->pop();
                 push_screen(*ap, make_voucher_screen(*ap, "", voucher));
             }},
        };
        a.push(classic::make_menu("Correct: reverse charge without GSTIN", rows, true));
        return;
    }
    if (voucher != 0) push_screen(a, make_voucher_screen(a, "", voucher));
}

// F9, or Enter on the focused banner: the correction list of the same period
// and options.
void ReportScreen::open_fix_list() {
    RQuery q = query;
    q.key = "gstfix_list";
    q.id = 0;
    push_screen(*app, make_report_screen(*app, q));
}

// Where Enter on a "ledger", "group" or "item" line drills into a report, this opens the master
// itself. A voucher line opens the voucher, and other kinds do nothing.
void ReportScreen::alter_master() {
    const RRow* r = current_row();
    if (!r || r->link.empty()) return;
    const std::string kind = link_kind(r->link);
    const std::int64_t id = link_id(r->link);
    if (kind == "ledger" || kind == "lalter")
        open_master(*app, "ledger", id);
    else if (kind == "group" || kind == "galter")
        open_master(*app, "group", id);
    else if (kind == "item" || kind == "ialter")
        open_master(*app, "item", id);
    else if (kind == "voucher")
        push_screen(*app, make_voucher_screen(*app, "", id));
}

void ReportScreen::copy_lines() {
    std::string text;
    const auto lines = marked_lines();
    for (const auto& [s, r] : lines) {
        const RRow& row = table.sections[static_cast<std::size_t>(s)].rows[static_cast<std::size_t>(r)];
        // Tabs between cells and a line break after each row let a spreadsheet paste the lines
        // into separate cells. Trimming removes the indent of the names.
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i) text += '\t';
            text += trim(row.cells[i]);
        }
        text += "\r\n";
    }
    copy_to_clipboard(app->window, text);
    app->show_message(std::to_string(lines.size()) + " line(s) copied");
}

// Closes the gaps in the Sr column after lines were hidden, since hiding edits the table without a
// rebuild.
void ReportScreen::renumber() {
    if (!option_on("sr", true) || table.sections.empty() || query.key == "bs" || query.key == "pl" ||
        query.key == "dashboard" || side_by_side())
        return;
    for (RSection& s : table.sections) {
        // Only a section whose first heading is "Sr" may be touched. Elsewhere the first cell
        // holds report text, which a number would overwrite.
        if (s.headers.empty() || s.headers[0] != "Sr" || s.rows.empty()) continue;
        const bool any_link = std::any_of(s.rows.begin(), s.rows.end(), [](const RRow& r) { return !r.link.empty(); });
        int n = 0;
        for (RRow& r : s.rows) {
            if (r.cells.empty()) continue;
            r.cells[0] = ((any_link && r.link.empty()) || r.level != 0) ? std::string() : std::to_string(++n);
        }
    }
}

void ReportScreen::hide_lines() {
    auto lines = marked_lines();
    // Sorted from the last line to the first, so each erase leaves the positions still to come
    // valid: of rows 2 and 5, row 5 goes first.
    std::sort(lines.rbegin(), lines.rend());
    std::int64_t removed = 0;
    for (const auto& [s, r] : lines) {
        if (s >= static_cast<int>(table.sections.size()) ||
            r >= static_cast<int>(table.sections[static_cast<std::size_t>(s)].rows.size()))
            continue;
        // The identity is saved before the row is erased. rebuild uses this list to take the same
        // lines out again.
        hidden.push_back(row_ids[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)]);
        erase_row(table, row_ids, s, r);
        ++removed;
    }
    // Remembers how many lines this one action hid, so that Ctrl+U brings them back together.
    if (removed) hide_groups.push_back(removed);
    selected.clear();
    renumber();
    for (std::size_t si = 0; si < table.sections.size(); ++si) {
        const int rows = static_cast<int>(table.sections[si].rows.size());
        if (section_cursor[si] >= rows) section_cursor[si] = std::max(rows - 1, 0);
    }
}

void ReportScreen::select_all() {
    std::size_t body = 0;
    for (const auto& ids : row_ids) body += ids.size();
    // Works as a switch: when everything is selected already, the selection is cleared. Equal
    // sizes are enough as a test, because identities are unique and rebuild removes old ones.
    if (selected.size() == body) {
        selected.clear();
    } else {
        for (const auto& ids : row_ids) selected.insert(ids.begin(), ids.end());
    }
    app->show_message(selected.empty() ? std::string("Selection cleared")
                                       : std::to_string(selected.size()) + " lines selected");
}

void ReportScreen::range_select(int delta) {
    if (table.sections.empty() || !current_row()) return;
    // The first Shift+arrow fixes the starting line and keeps the selection as it was. key() sets
    // the anchor back to -1 on any other key, so the next range starts afresh.
    if (range_anchor == -1) {
        range_anchor = cursor_index();
        range_base = selected;
    }
    move_cursor(delta);
    selected = range_base;
    const int a = std::min(cursor_index(), range_anchor), b = std::max(cursor_index(), range_anchor);
    const bool flat = table.sections.size() > 2 || (table.sections.size() == 2 && !side_by_side());
    const auto lines = all_lines();
    for (int i = a; i <= b; ++i) {
        if (flat) {
            if (i < static_cast<int>(lines.size()))
                selected.insert(row_ids[static_cast<std::size_t>(lines[static_cast<std::size_t>(i)].first)]
                                       [static_cast<std::size_t>(lines[static_cast<std::size_t>(i)].second)]);
        } else {
            const auto& ids = row_ids[static_cast<std::size_t>(active_section)];
            if (i < static_cast<int>(ids.size())) selected.insert(ids[static_cast<std::size_t>(i)]);
        }
    }
    app->show_message(std::to_string(selected.size()) + " lines selected");
}

void ReportScreen::delete_vouchers() {
    // The ids are fixed before the question is asked and copied into the answer's callback, so the
    // vouchers deleted are those the question was about.
    const std::vector<std::int64_t> ids = marked_voucher_ids();
    if (ids.empty()) {
        app->show_message("No voucher on the selected lines", true);
        return;
    }
    const std::string question = voucher_delete_question(
        app->books, ids,
        ids.size() == 1 ? std::string("Delete this voucher?")
                        : "Delete " + int_text(static_cast<std::int64_t>(ids.size())) + " vouchers?");
    App* a = app;
    ReportScreen* self = this;
    a->confirm(question, [a, self, ids]() {
        // One voucher is deleted at once. More go through a job in steps behind a progress screen,
        // so the window stays usable and the run can be stopped.
        if (ids.size() == 1) {
            try {
                a->books.delete_voucher(ids[0]);
                a->show_message("Voucher deleted");
            } catch (const std::exception& e) {
                a->show_message(e.what(), true);
            }
            self->selected.clear();
            self->rebuild();
            return;
        }
        // Shared because the step, finish and stop callbacks all need the same job, which lives
        // until the last of them is released.
        std::shared_ptr<BulkDelete> job;
        try {
            job = std::make_shared<BulkDelete>(a->books, ids);
        } catch (const std::exception& e) {
            a->show_message(e.what(), true);
            return;
        }
        const int total = static_cast<int>(ids.size());
        a->run_steps(
            "Deleting the vouchers",
            [job, total](StepState& st) {
                const bool more = job->step(200);
                st.done = static_cast<int>(job->saved);
                st.total = total;
                st.text = "All are deleted together: stopping deletes none";
                return more;
            },
            [a, self, job]() {
                self->selected.clear();
                self->rebuild();
                a->show_message(int_text(static_cast<std::int64_t>(job->saved)) + " vouchers deleted");
            },
            [a, self, job]() {
                // The job is cancelled before the rebuild, so the report is read from the books as
                // they stand after the cancel.
                job->cancel();
                self->selected.clear();
                self->rebuild();
                a->show_message("Stopped - no voucher was deleted", true);
            },
            "Stop deleting? None will be deleted");
    });
}

void ReportScreen::change_voucher_type() {
    App* a = app;
    // A copy, because this report screen may be popped before the new query is made from it.
    const RQuery base = query;
    Screen* self = this;
    MenuRows rows;
    auto choose = [a, base, self](const std::string& sub) {
        return [a, base, self, sub]() {
            a->pop();  // the pick list
            // This screen is replaced, not covered, but only when it is on top once the pick list
            // has gone. Otherwise another screen would be closed.
            if (a->top_screen() == self) a->pop();
            RQuery q = base;
            q.sub = sub;
            push_screen(*a, make_report_screen(*a, q));
        };
    };
    if (query.key == "daybook") rows.push_back({"Day Book (all voucher types)", choose("")});
    for (const VoucherType& t : app->books.vtypes)
        if (t.active) rows.push_back({t.name, choose(t.name)});
    app->push(classic::pick_list("Change Voucher Type", rows));
}

// Alt+P prints the screen, Ctrl+P the selected lines, Alt+E exports what is
// shown (the selected lines when there are any), through printing's hooks.
static void print_or_export(ReportScreen& s, bool do_export, bool selection) {
    App& app = *s.app;
    const PrintHooks& hooks = print_hooks();
    // Only the hook for the requested action is tested, so export works without printing and the
    // other way round.
    if (!(do_export ? bool(hooks.export_report) : bool(hooks.print_report))) {
        app.show_message(kPrintingMissing, true);
        return;
    }
    if (do_export) {
        hooks.export_report(app, s.output_table());
        return;
    }
    ReportPrint rq;
    // Printing gets the full table, the selected lines and both voucher lists, so the print side
    // can offer each of them. print_selected tells it that Ctrl+P was used.
    rq.table = s.table;
    rq.has_selection = !s.selected.empty();
    if (rq.has_selection) rq.selected = s.output_table();
    rq.vouchers = s.marked_voucher_ids();
    for (const RSection& sec : s.table.sections)
        for (const RRow& r : sec.rows)
            if (r.link.rfind("voucher:", 0) == 0) rq.all_vouchers.push_back(std::strtoll(r.link.c_str() + 8, nullptr, 10));
    rq.print_selected = selection;
    hooks.print_report(app, rq);
}

bool ReportScreen::key(const Key& k) {
    // Keys act on rows, so a screen that has not been built yet is built first. The tests below
    // run in order, and the special cases for the banner and Shift must stand before the general
    // switch.
    if (!built) rebuild();
    const int vk = k.vk;
    if (!(k.shift && !k.ctrl && !k.alt && (vk == plat::VK_UP || vk == plat::VK_DOWN))) range_anchor = -1;
    if (k.shift && !k.ctrl && !k.alt && (vk == plat::VK_UP || vk == plat::VK_DOWN)) {
        range_select(vk == plat::VK_DOWN ? 1 : -1);
        return true;
    }
    // Typed characters come with vk 0. Only the space is used, to select or release the cursor
    // line; false lets others handle the rest.
    if (vk == 0 && k.ch != 0) {
        if (k.ch != u' ') return false;
        int s, r;
        if (cursor_pair(s, r)) {
            const std::string& id = row_ids[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)];
            // erase returns how many were removed: 0 means the line was not selected, so it is
            // selected now.
            if (!selected.erase(id)) selected.insert(id);
        }
        return true;
    }
    const bool ctrl_only = k.ctrl && !k.alt, alt_only = k.alt && !k.ctrl;
    if (ctrl_only && vk == 'C') {
        if (allowed()) copy_lines();
        return true;
    }
    if (plain(k) && vk == plat::VK_ESCAPE) {
        // The first Esc only clears a selection, so marked lines are not lost together with the
        // screen. Ctrl+Q closes at once.
        if (!selected.empty()) {
            selected.clear();
            app->show_message("Selection cleared");
        } else {
            app->pop();
        }
        return true;
    }
    if (ctrl_only && vk == 'Q') {
        app->pop();
        return true;
    }
    if (plain(k) && vk == plat::VK_UP && !banner_focus && table.problem_count > 0 && cursor_index() == 0) {
        banner_focus = true;
        return true;
    }
    // With the banner in focus, Enter opens the correction list. Tested later, it would drill into
    // the cursor line.
    if (plain(k) && banner_focus && (vk == plat::VK_RETURN || vk == plat::VK_F9)) {
        banner_focus = false;
        open_fix_list();
        return true;
    }
    if (plain(k) && banner_focus && (vk == plat::VK_DOWN || vk == plat::VK_UP)) {
        banner_focus = vk == plat::VK_UP;
        return true;
    }
    if (plain(k)) {
        switch (vk) {
        case plat::VK_DOWN: move_cursor(1); return true;
        case plat::VK_UP: move_cursor(-1); return true;
        case plat::VK_NEXT: shift_period(1); return true;
        case plat::VK_PRIOR: shift_period(-1); return true;
        // Home and End are just very large moves; move_cursor stops them at the ends of the list.
        case plat::VK_HOME: move_cursor(-100000); return true;
        case plat::VK_END: move_cursor(100000); return true;
        case plat::VK_LEFT:
        case plat::VK_RIGHT:
            if (!side_by_side()) return false;
            active_section = vk == plat::VK_LEFT ? 0 : 1;
            return true;
        case plat::VK_RETURN: drill(); return true;
        default: break;
        }
    }
    if (ctrl_only && vk == plat::VK_NEXT) { move_cursor(20); return true; }
    if (ctrl_only && vk == plat::VK_PRIOR) { move_cursor(-20); return true; }
    if (ctrl_only && vk == plat::VK_SPACE) { select_all(); return true; }
    if (ctrl_only && vk == plat::VK_RETURN) {
        if (allowed()) alter_master();
        return true;
    }
    if (alt_only && vk == plat::VK_F1) {
        query.detailed = !query.detailed;
        rebuild();
        return true;
    }
    if (alt_only && vk == plat::VK_F5) {
        // Masters are read again and remembered figures dropped before the rebuild, which would
        // otherwise build from the old ones.
        if (app->company_open) app->books.load_masters();
        forget_figures();
        rebuild();
        app->show_message("Refreshed");
        return true;
    }
    if (!k.ctrl && vk == plat::VK_F2) {
        ReportScreen* self = this;
        // The period form gets pointers into this screen's query and so changes the dates in
        // place. Its callback then clears the selection and rebuilds.
        push_screen(*app, make_period(*app, &query.from, &query.to, [self]() {
                        self->selected.clear();
                        self->rebuild();
                    }));
        return true;
    }
    if (ctrl_only && vk == 'F') {
        ReportScreen* self = this;
        app->push(classic::make_input(*app, "Filter", "Contains text", query.filter, [self](const std::string& t) {
            self->query.filter = t;
            self->selected.clear();
            self->rebuild();
        }));
        return true;
    }
    // Exactly one of Alt and Ctrl must be down. k.ctrl is passed on as the wish to print only the
    // selected lines.
    if ((k.alt != k.ctrl) && (vk == 'E' || vk == 'P')) {
        if (allowed()) print_or_export(*this, vk == 'E', k.ctrl);
        return true;
    }
    if (alt_only && vk == 'D') {
        if (allowed()) delete_vouchers();
        return true;
    }
    if (plain(k) && vk == plat::VK_F9 && table.problem_count >= 0) {
        open_fix_list();
        return true;
    }
    if ((k.alt != k.ctrl) && vk == 'R') {
        hide_lines();
        return true;
    }
    if (ctrl_only && vk == 'U') {
        if (hide_groups.empty()) return true;
        const std::int64_t n = hide_groups.back();
        hide_groups.pop_back();
        // After hiding 3 lines and then 2, hide_groups is {3, 2} and hidden has 5 entries; Ctrl+U
        // cuts the last 2 and leaves 3. The minimum keeps the new size from going below zero.
        hidden.resize(hidden.size() - static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(hidden.size()))));
        rebuild();
        app->show_message("Last hidden line(s) shown again");
        return true;
    }
    if (alt_only && vk == 'U') {
        if (hidden.empty()) return true;
        hidden.clear();
        hide_groups.clear();
        rebuild();
        app->show_message("Hidden lines shown again");
        return true;
    }
    if (alt_only && vk == '2') {
        const RRow* r = current_row();
        if (!r || r->link.rfind("voucher:", 0) != 0 || link_id(r->link) == 0) {
            app->show_message("Alt+2 duplicates a voucher: put the cursor on a voucher line", true);
            return true;
        }
        push_screen(*app, classic::make_voucher_duplicate(*app, link_id(r->link)));
        return true;
    }
    if (plain(k) && vk == plat::VK_F4 && query.key == "daybook" && !query.sub.empty()) {
        RQuery q;
        q.key = "register";
        q.sub = query.sub;
        q.from = app->period_from;
        q.to = app->period_to;
        // The query and the application pointer are taken into local variables first, because pop
        // may destroy this screen and its members with it.
        App* a = app;
        if (a->top_screen() == this) a->pop();
        push_screen(*a, make_report_screen(*a, q));
        return true;
    }
    // On a voucher line the new voucher takes that line's type and date. On any other line a Sales
    // voucher is opened.
    if (alt_only && (vk == 'A' || vk == 'I') && (query.key == "daybook" || query.key == "ledger")) {
        const RRow* r = current_row();
        if (r && r->link.rfind("voucher:", 0) == 0 && link_id(r->link) != 0) {
            const Voucher v = app->books.load_voucher(link_id(r->link));
            const VoucherType* t = app->books.vtype_by_id(v.vtype);
            push_screen(*app, classic::make_dated_voucher_screen(*app, t ? t->name : std::string("Sales"), v.date));
        } else {
            classic::open_vtype(*app, "Sales", nullptr);
        }
        return true;
    }
    if (plain(k) && vk == plat::VK_F6 && (query.key == "daybook" || query.key == "register")) {
        change_voucher_type();
        return true;
    }
    return false;
}

// Builds the buttons from the current state, so labels follow the selection, the detail setting
// and the kind of lines shown. Each entry carries the key and modifiers that key() tests, so a
// changed shortcut must be changed in both places.
std::vector<KeyButton> ReportScreen::side_keys() {
    bool vouchers = false;
    for (const RSection& s : table.sections)
        for (const RRow& r : s.rows) vouchers = vouchers || r.link.rfind("voucher:", 0) == 0;
    std::vector<KeyButton> b = {
        {"F2", "Period", plat::VK_F2},
        {"PgUp/PgDn", "Prev / Next period", plat::VK_PRIOR},
        {"Alt+F1", query.detailed ? "Condensed" : "Detailed", plat::VK_F1, false, true},
        {"Ctrl+F", "Filter", 'F', true},
        {"Alt+F5", "Refresh", plat::VK_F5, false, true},
        {"Alt+P", "Print", 'P', false, true},
        {"Ctrl+P", "Print selected", 'P', true},
    };
    // The button needs at least one correction, while the F9 key also answers at zero.
    if (table.problem_count >= 1)
        b.push_back({"F9", "Correction Needed (" + std::to_string(table.problem_count) + ")", plat::VK_F9});
    const std::vector<KeyButton> rest = {
        {"Alt+E", selected.empty() ? "Export" : "Export selected", 'E', false, true},
        {"Ctrl+R", "Hide Line", 'R', true},
        {"Ctrl+U", "Unhide Last", 'U', true},
        {"Alt+U", "Unhide All", 'U', false, true},
        {"", "", 0},
        {"Space", "Select line", 0},
        {"Ctrl+Space", "Select all", plat::VK_SPACE, true},
    };
    b.insert(b.end(), rest.begin(), rest.end());
    if (vouchers) {
        b.push_back({"Alt+D", selected.empty() ? "Delete Vch" : "Delete selected", 'D', false, true});
        b.push_back({"Alt+2", "Duplicate Vch", '2', false, true});
    }
    if (query.key == "daybook" || query.key == "register") b.push_back({"F6", "Change Vch Type", plat::VK_F6});
    if (query.key == "daybook" && !query.sub.empty()) b.push_back({"F4", "Month-wise", plat::VK_F4});
    if (query.key == "daybook" || query.key == "ledger") {
        b.push_back({"Alt+A", "Add Vch", 'A', false, true});
        b.push_back({"Alt+I", "Insert Vch", 'I', false, true});
    }
    b.push_back({"", "", 0});
    b.push_back({"Alt+G", "Go To", 'G', false, true});
    b.push_back({"F12", "Configure", plat::VK_F12});
    return b;
}

std::vector<KeyButton> ReportScreen::bottom_keys() {
    return {{"Esc", selected.empty() ? "Back" : "Clear selection", plat::VK_ESCAPE},
            {"Enter", "Drill down", plat::VK_RETURN},
            {"Ctrl+Enter", "Alter master", plat::VK_RETURN, true}};
}

// ---- openers and helpers ----------------------------------------------------------------------

void open_register(App& app, const std::string& name) {
    if (!app.company_open) return;
    Books& b = app.books;
    const VoucherType* vt = b.vtype_by_name(name);
    // A voucher type that is its own base, or an unknown name, is searched by base: tid -1 matches
    // no id and own 0 switches the base test on. A derived type is searched by its own id alone,
    // because own 1 switches the base test off.
    std::int64_t tid = -1, own = 0;
    std::string base = vt ? vt->base : name;
    if (vt && vt->name != vt->base) {
        tid = vt->id;
        own = 1;
    }
    int d = 0;
    {
        db::Statement st(b.db,
                         "SELECT MAX(v.date) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE (t.id=? OR (?=0 AND "
                         "t.base=?)) AND v.date BETWEEN ? AND ?");
        st.bind_int(tid).bind_int(own).bind_text(base).bind_int(app.period_from).bind_int(app.period_to);
        // MAX returns one row even when no voucher matches. Its value is then NULL, which reads as
        // 0 and leads to the fallback below.
        if (st.step()) d = sqlite3_column_int(st, 0);
    }
    // Without vouchers the month of today is shown, with today first moved into the period when it
    // lies outside.
    if (d == 0) d = std::min(app.period_to, std::max(app.today, app.period_from));
    RQuery q;
    q.key = "daybook";
    q.sub = name;
    // Opens the month of the latest voucher: 20240517 / 100 * 100 + 1 gives 20240501. Both ends
    // are cut to the application's period.
    q.from = std::max(d / 100 * 100 + 1, app.period_from);
    q.to = std::min(month_end(d), app.period_to);
    auto s = make_report_screen(app, q);
    if (!s) return;
    app.push(std::move(s));
    app.show_message(name + " Register: " + date_text(q.from) + " to " + date_text(q.to) +
                     "   (F4: month-wise, F6: other voucher type, PgUp / PgDn: month)");
}

// Reads an amount as shown in a cell and returns it in hundredths: "(-)1,234.50" gives -123450.
// Empty text, or anything left after the number, returns 0 with ok false, which is how a caller
// tells it from a real zero.
std::int64_t parse_amount_text(const std::string& text, bool* ok) {
    std::string s;
    for (char c : text)
        if (c != ',' && c != ' ') s += c;
    if (s.rfind("(-)", 0) == 0) s = "-" + s.substr(3);
    if (ok) *ok = false;
    if (s.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || std::isnan(v)) return 0;
    if (ok) *ok = true;
    // Rounded, not cut off, because 0.29 * 100 is slightly below 29 in binary.
    const double p = std::round(v * 100.0);
    // Converting a double outside the range of the integer type is undefined, so very large values
    // and infinity stop at these limits.
    if (p >= 9e18) return 9000000000000000000LL;
    if (p <= -9e18) return -9000000000000000000LL;
    return static_cast<std::int64_t>(p);
}

}  // namespace reports
