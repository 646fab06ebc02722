// The stock item form: name, group, unit, category, behaviour, GST details
// with HSN/SAC description and rate hints, and opening stock that may be
// split over godowns and batches in a pop-up grid. Its save builds the item,
// settles the dates of a GST change and the opening rows, and checks the
// unit before anything is written.
#include "ui/classic/masters/item_form.h"

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "books/hsn_list.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "quick/items.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/forms.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/budget_form.h"
#include "ui/classic/masters/gst_rate_form.h"
#include "ui/classic/masters/vtype_form.h"
#include "ui/classic/company_gst.h"

namespace classic::masters {

namespace {

// Builds the stock item form, reacts to its edits and saves it. The form's values are texts, and
// ItemShared holds what they cannot: the opening rows and the dates given for a GST change. Edits
// keep quantity, rate and value in step, fill in what an HSN code implies, and lead to a grid when
// the opening stock can be split. item_save turns the texts back into an item, and may stop to ask
// for dates and be run again before it writes. install_masters2 must run before these forms can be
// opened by name.
constexpr double kMaxPaise = 9e18;

// What the form's accept action and the Opening Value action share.
struct ItemShared {
    // Loaded with the stored rows of an existing item and replaced as a whole by the opening
    // action or its grid.
    std::vector<ItemOpening> openings;
    // -1 means the user has not been asked yet. item_save asks while this is negative and applies
    // the change once it is above 0.
    int applies_from = -1;
    // 0 means onwards, as ask_applicable hands it over.
    int applies_upto = 0;
};

double number_of(const std::string& s) { return parse_double(trim(s)); }

// rate (paise) x quantity, rounded half away from zero, limited.
std::int64_t value_of(long long rate_paise, double qty) {
    // 1250 paise times 2.5 gives 3125. The product is made in double, so a huge one does not
    // overflow before it is limited.
    double v = std::round(static_cast<double>(rate_paise) * qty);
    // Tested before the limits, because comparisons with NaN are false and it would slip through
    // to the cast.
    if (std::isnan(v)) return 0;
    // 9e18 lies below the largest 64-bit integer, about 9.22e18, so the cast stays defined.
    if (v > kMaxPaise) v = kMaxPaise;
    if (v < -kMaxPaise) v = -kMaxPaise;
    return static_cast<std::int64_t>(v);
}

std::int64_t rupees_to_paise(double rupees) { return to_paise(rupees); }

// Replaces the opening rows by those of the grid and writes their totals back into the form. Ten
// pieces worth 100.00 and thirty worth 180.00 show as quantity 40, value 280.00 and rate 7.00.
void take_item_allocations(App& app, FormEditor& form, ItemShared& shared, GridPopup& grid) {
    shared.openings.clear();
    double qty_total = 0;
    std::int64_t amount_total = 0;
    for (std::size_t i = 0; i < grid.rows.size(); ++i) {
        const Godown* g = app.books.godown_by_name(grid.cell_text(static_cast<int>(i), "godown"));
        if (!g) throw std::runtime_error("Select a godown");
        ItemOpening o;
        o.godown = g->id;
        o.batch = grid.cell_text(static_cast<int>(i), "batch");
        o.qty = number_of(grid.cell_text(static_cast<int>(i), "qty"));
        // parse_amount gives paise, while an opening row keeps its rate in rupees and its amount
        // in paise.
        o.rate = static_cast<double>(parse_amount(grid.cell_text(static_cast<int>(i), "rate"))) / 100.0;
        o.amount = parse_amount(grid.cell_text(static_cast<int>(i), "val"));
        qty_total += o.qty;
        amount_total += o.amount;
        shared.openings.push_back(o);
    }
    form.values["oq"] = format_qty(qty_total);
    form.values["oval"] = format_paise(amount_total, true);
    // The shown rate is an average over all rows. With a total quantity of zero it is left blank
    // instead of dividing by zero.
    const double rate = qty_total != 0 ? static_cast<double>(amount_total) / 100.0 / qty_total : 0;
    form.values["orate"] = rate != 0 ? format_paise(rupees_to_paise(rate), true) : std::string();
}

// Settles how the opening stock is split after the Opening Value field. Without a choice of godown
// or batch it writes a single row itself; otherwise it opens the allocation grid, whose accept
// goes through take_item_allocations.
void item_openings_action(App& app, FormEditor& form, const std::shared_ptr<ItemShared>& shared) {
    Books& b = app.books;
    const double q = number_of(form.values["oq"]);
    // With rows from before it goes on even at quantity zero, so that they can still be changed.
    if (q == 0 && shared->openings.empty()) return;
    // The form's batches answer is read here, not the stored item's, so a change made a moment ago
    // already counts.
    if (b.godowns.size() <= 1 && form.values["batches"] != "Yes") {
        ItemOpening o;
        o.godown = b.godowns.empty() ? 0 : b.godowns.front().id;
        o.qty = q;
        o.rate = static_cast<double>(parse_amount(form.values["orate"])) / 100.0;
        o.amount = parse_amount(form.values["oval"]);
        shared->openings = {o};
        return;
    }
    auto grid = std::make_unique<GridPopup>();
    grid->title_text = "Opening allocations: " + form.values["name"];
    App* a = &app;
    GridCol godown{"godown", "Godown", kList, 180, 'l'};
    // Read when the list is asked for, so a godown created from the grid can appear in it.
    godown.list = [a](int) { return master_list(*a, "godown"); };
    godown.master = "godown";
    godown.list_title = "List of Godowns";
    grid->cols = {godown,
                  GridCol{"batch", "Batch", kText, 110, 'l'},
                  GridCol{"qty", "Quantity", kNumber, 90, 'r'},
                  GridCol{"rate", "Rate", kAmount, 100, 'r'},
                  GridCol{"val", "Value", kAmount, 120, 'r'}};
    // The first time, the grid starts with one row carrying the form's whole quantity and value,
    // for the user to split.
    if (shared->openings.empty()) {
        grid->rows.push_back({{"godown", b.godowns.empty() ? std::string() : b.godowns.front().name},
                              {"batch", form.values["batches"] == "Yes" ? "Primary Batch" : ""},
                              {"qty", form.values["oq"]},
                              {"rate", form.values["orate"]},
                              {"val", form.values["oval"]}});
    } else {
        for (const ItemOpening& o : shared->openings) {
            const Godown* g = b.godown_by_id(o.godown);
            grid->rows.push_back({{"godown", g ? g->name : std::string()},
                                  {"batch", o.batch},
                                  {"qty", format_qty(o.qty)},
                                  {"rate", format_paise(rupees_to_paise(o.rate), true)},
                                  {"val", format_paise(o.amount, true)}});
        }
    }
    grid->on_change = [](GridPopup& g, int row, const std::string& key) {
        // The value follows quantity and rate, but a value typed by hand changes neither. Editing
        // the quantity or rate afterwards overwrites it.
        if (key != "qty" && key != "rate") return;
        auto& r = g.rows[static_cast<std::size_t>(row)];
        r["val"] = format_paise(value_of(parse_amount(r["rate"]), number_of(r["qty"])), true);
    };
    FormEditor* f = &form;
    // The shared pointer is copied into the grid, which keeps the rows alive while it is open.
    grid->on_accept = [a, f, shared](GridPopup& g) { take_item_allocations(*a, *f, *shared, g); };
    app.push(std::move(grid));
}

// Steps of the save, run when the form is accepted.
void item_save(App& app, FormEditor& fe, std::int64_t id, const Done& done, const std::shared_ptr<ItemShared>& shared) {
    Books& b = app.books;
    auto& v = fe.values;
    StockItem before;
    if (id) {
        const StockItem* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("Stock item not found");
        before = *stored;
    }
    // Starting from the stored item keeps what the form does not set, such as the id and the
    // present history.
    StockItem it = before;
    it.name = v["name"];
    it.alias = v["alias"];
    it.part_no = v["part"];
    it.hsn = v["hsn"];
    it.gst_rate = number_of(v["gst"]);
    // Asks only for an existing item whose dates are not yet given and whose history was not
    // edited in the grid. Grid rows carry their own dates, so a question would add nothing.
    if (id && shared->applies_from < 0 && v["__hist"].empty()) {
        // Compared as formatted texts, because the form's rate went through format_qty. A
        // difference made only by that round trip does not count as a change.
        const bool rate_changed = format_qty(it.gst_rate) != format_qty(before.gst_rate);
        if (rate_changed || it.hsn != before.hsn) {
            App* a = &app;
            FormEditor* f = &fe;
            // This only pushes the question and returns. The save ends below with nothing written,
            // and the answer stores the dates and runs the accept again, which then passes the
            // test above.
            ask_applicable(app, rate_changed ? "GST rate" : "HSN/SAC", [a, f, shared](int from, int upto) {
                shared->applies_from = from;
                shared->applies_upto = upto;
                run_again(*a, *f);
            });
            return;
        }
    }
    // The pieces stand in the order rate, HSN, the same as the history grid's columns. A new item
    // without grid rows gets no history, as its applies_from stays at -1.
    const std::optional<std::string> history = gst_hist_for_save(
        v["__hist"], shared->applies_from > 0, before.gst_hist, shared->applies_from, shared->applies_upto,
        format_qty(before.gst_rate) + "|" + before.hsn, format_qty(it.gst_rate) + "|" + it.hsn);
    if (history) it.gst_hist = *history;
    // The item's own rate and HSN become those in force on the working date. If 5 changes to 12
    // from next month, the history holds both rows and the item itself goes back to 5 for now.
    if (history && !it.gst_hist.empty()) {
        const std::vector<std::string> now = gst_hist_at(it.gst_hist, b.working_date);
        if (!now.empty()) it.gst_rate = number_of(now[0]);
        if (now.size() > 1) it.hsn = now[1];
    }
    const std::string under = v["under"];
    // 0 stands for Primary, and a blank group counts as Primary too.
    it.grp = 0;
    if (!under.empty() && under != "Primary") {
        const StockGroup* g = b.stock_group_by_name(under);
        if (!g) throw std::runtime_error("Stock group '" + under + "' not found");
        it.grp = g->id;
    }
    const Unit* unit = b.unit_by_symbol(v["unit"]);
    it.unit = unit ? unit->id : 0;
    // Only services may go without a unit. The cursor is moved before the throw, so the user lands
    // on the field to fill.
    if (!unit && v["kind"] != "Services") {
        fe.focus("unit");
        throw std::runtime_error("Select the unit (Alt+C creates one)");
    }
    it.batches = v["batches"] == "Yes";
    it.expiry = v["expiry"] == "Yes";
    it.valuation = v["val"].empty() ? "Avg. Cost" : v["val"];
    it.std_rate = number_of(v["std"]);
    it.reorder = number_of(v["reorder"]);
    it.kind = v["kind"] == "Services" ? "Services" : "Goods";
    it.category = v["cat"] == "Not Applicable" ? std::string() : trim(v["cat"]);
    it.cess_rate = number_of(v["cess"]);
    it.cess_qty = number_of(v["cessq"]);
    it.gst_app = v["gstapp"] != "Not Applicable";
    // Cess typed before GST was switched off would otherwise be saved from fields that are now
    // hidden.
    if (!it.gst_app) {
        it.cess_rate = 0;
        it.cess_qty = 0;
    }
    const double q = number_of(v["oq"]);
    // A copy, so that dropping rows for this save leaves the form's own split untouched if the
    // save is refused.
    std::vector<ItemOpening> rows = shared->openings;
    // The quantity on the form decides: zero saves no opening rows, even if a split was made
    // earlier.
    if (q == 0) {
        rows.clear();
    } else if (rows.empty()) {
        // A quantity was entered but no split exists, so the whole opening stock goes to the first
        // godown, or to godown 0 when there are none.
        ItemOpening o;
        o.godown = b.godowns.empty() ? 0 : b.godowns.front().id;
        o.qty = q;
        o.rate = static_cast<double>(parse_amount(v["orate"])) / 100.0;
        o.amount = parse_amount(v["oval"]);
        rows.push_back(o);
    }
    // A category that is only the text of items becomes a master; it is made
    // in the same savepoint as the item, so a refused item leaves none behind.
    const std::string saved_name = it.name;
    // "Not Applicable" has already become an empty text here, so it does not turn into a category.
    const bool new_category = !it.category.empty() && !b.stock_category_by_name(it.category);
    if (!new_category) {
        StockItem copy = it;
        b.save_item(copy, rows);
    } else {
        try {
            // Declared inside the try, so it is destroyed before the handler runs, and the masters
            // are read again after the rollback.
            db::Transaction tx(b.db);
            StockCategory c;
            c.name = it.category;
            b.save_stock_category(c);
            StockItem copy = it;
            b.save_item(copy, rows);
            tx.commit();
        } catch (...) {
            // The savepoint is gone: read the masters again so the lists hold no rolled-back category.
            try {
                // A failure while reading is swallowed, so that the caller gets the error that
                // stopped the save and not this one.
                b.load_masters();
            } catch (...) {
            }
            throw;
        }
    }
    // Reached only when the write went through, since a refusal leaves by exception. The flag
    // tells a creation from an alteration.
    master_saved(app, "item", id == 0, saved_name, done);
}

}  // namespace

// The rates the company offers, as numbers; the forms and the hints here take them from this one
// place.
std::vector<double> rates_in_use(App& app) {
    if (app.company_open) return quick::gst_rates(app.books);
    // No company: the default list alone.
    const std::string text = quick::kDefaultGstRates;
    std::vector<double> rates;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        rates.push_back(parse_double(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return rates;
}

void hsn_reaction(App& app, FormEditor& form) {
    auto& v = form.values;
    std::string code;
    // Spaces and dots go, so "8471.30 10" becomes "84713010" and matches codes typed without them.
    for (char c : v["hsn"])
        if (c != ' ' && c != '.') code += c;
    v["hsn"] = code;
    v["hsndesc"] = hsn::hsn_description(code);
    // Codes of chapter 99 are service codes. The change goes one way only: typing a goods code
    // afterwards leaves the kind at "Services".
    if (code.size() > 1 && code.compare(0, 2, "99") == 0) v["kind"] = "Services";
    // A rate already typed is left alone, and a code under four characters is too short to draw on
    // other items.
    if (trim(v["gst"]).empty() && code.size() >= 4) {
        Books& b = app.books;
        std::set<std::string> rates;
        for (const StockItem& it : b.items) {
            if (!it.gst_app) continue;
            // Formatted texts in a set merge equal rates. Three items at 18 give one entry and
            // fill the field, whereas items at 12 and 18 leave it blank.
            if (trim(b.item_hsn(it, b.working_date)) == code) rates.insert(format_qty(b.item_gst_rate(it, b.working_date)));
        }
        if (rates.size() == 1) v["gst"] = *rates.begin();
    }
}

// Offers the rates in order of likelihood: those on items with the same HSN, then under the same
// heading, then usual for the chapter, then the rest in use. A rate appears once, with the first
// reason found for it.
std::vector<Opt> gst_rate_hints(App& app, FormEditor& form, std::int64_t item_id) {
    Books& b = app.books;
    const std::string code = form.values["hsn"];
    const std::vector<double> in_use = rates_in_use(app);
    std::vector<Opt> out;
    auto add_rate_hint = [&](double rate, const std::string& hint) {
        bool used = false;
        for (double r : in_use)
            if (r == rate) used = true;
        // Hints are limited to the rates in use, so neither another item nor the chapter's list
        // can bring in a rate the company has not chosen.
        if (!used) return;
        // format_qty can give an empty text, which would show as a blank choice, so it is offered
        // as "0".
        const std::string text = format_qty(rate).empty() ? "0" : format_qty(rate);
        for (const Opt& o : out)
            if (o.text == text) return;
        Opt o{text};
        o.detail = hint;
        out.push_back(o);
    };
    if (code.size() >= 4) {
        // Keyed by rate, so within each group the hints come in ascending rate and not by number
        // of items.
        std::map<double, int> same_code, same_heading;
        for (const StockItem& it : b.items) {
            // The item being edited is left out, as its own rate says nothing about what others
            // use.
            if (it.id == item_id || !it.gst_app) continue;
            const std::string h = trim(b.item_hsn(it, b.working_date));
            const double r = b.item_gst_rate(it, b.working_date);
            // An exact match is counted only as such. For code 84713010, an item with 84719000
            // falls under heading 8471 through its first four characters.
            if (h == code)
                ++same_code[r];
            else if (h.size() >= 4 && h.compare(0, 4, code, 0, 4) == 0)
                ++same_heading[r];
        }
        for (const auto& [r, n] : same_code) add_rate_hint(r, "on " + std::to_string(n) + " item(s) with HSN " + code);
        for (const auto& [r, n] : same_heading)
            add_rate_hint(r, "on " + std::to_string(n) + " item(s) under " + code.substr(0, 4));
    }
    const std::string chapter = code.size() < 2 ? code : code.substr(0, 2);
    bool first = true;
    for (double r : hsn::hsn_usual_rates(code)) {
        // Only the first usual rate is called usual, and later ones are marked as also found in
        // the chapter, even when the first was skipped as not in use.
        add_rate_hint(r, (first ? "usual for chapter " : "also in chapter ") + chapter);
        first = false;
    }
    // Comes last, so rates with a better reason keep it, and every rate in use ends up in the
    // list.
    for (double r : in_use) add_rate_hint(r, "in use");
    return out;
}

std::unique_ptr<Screen> item_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    // The form's own actions capture this pointer. They are held by the form, and the pointer
    // stays good when ownership moves on.
    FormEditor* f = form.get();
    form->title_text = id ? "Stock Item Alteration" : "Stock Item Creation";
    // Shared ownership, because the accept, the opening action and pushed popups hold it beyond
    // this call.
    auto shared = std::make_shared<ItemShared>();
    StockItem it;
    if (id) {
        const StockItem* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("Stock item not found");
        it = *stored;
        shared->openings = b.item_openings(id);
    } else {
        it.name = name;
    }
    auto& v = form->values;
    const StockGroup* grp = it.grp ? b.stock_group_by_id(it.grp) : nullptr;
    const Unit* unit = it.unit ? b.unit_by_id(it.unit) : nullptr;
    double oq = 0;
    std::int64_t oval = 0;
    for (const ItemOpening& o : shared->openings) {
        oq += o.qty;
        oval += o.amount;
    }
    v["name"] = it.name;
    v["alias"] = it.alias;
    // A group id that no longer resolves shows as blank, which tells it apart from "Primary".
    v["under"] = it.grp == 0 ? "Primary" : (grp ? grp->name : std::string());
    v["unit"] = unit ? unit->symbol : std::string();
    v["part"] = it.part_no;
    v["hsn"] = it.hsn;
    v["gst"] = format_qty(it.gst_rate);
    v["batches"] = yes_no_text(it.batches);
    v["expiry"] = yes_no_text(it.expiry);
    v["val"] = it.valuation;
    v["std"] = format_qty(it.std_rate);
    v["reorder"] = format_qty(it.reorder);
    v["oq"] = format_qty(oq);
    // Worked out from the totals, as rows in several godowns may have different rates; blank at
    // quantity zero, where there is nothing to divide by.
    v["orate"] = oq != 0 ? format_qty(static_cast<double>(oval) / 100.0 / oq) : std::string();
    v["oval"] = format_paise(oval, true);
    v["kind"] = it.kind.empty() ? "Goods" : it.kind;
    v["cat"] = it.category.empty() ? "Not Applicable" : it.category;
    v["cess"] = format_qty(it.cess_rate);
    v["cessq"] = format_qty(it.cess_qty);
    v["gstapp"] = it.gst_app ? "Applicable" : "Not Applicable";
    v["hsndesc"] = hsn::hsn_description(it.hsn);
    // Blank means not edited: the history grid then reads the stored text, and the save may ask
    // for dates.
    v["__hist"] = "";

    App* a = &app;
    // The conditions read the form's values at each call, so fields appear and disappear as the
    // user changes the answers.
    auto is = [f](const char* key, const char* text) { return f->values[key] == text; };
    auto gst_on = [is] { return !is("gstapp", "Not Applicable"); };
    auto add = [f](const char* key, const char* label, int k, int col, std::function<bool()> show = {},
                   const char* heading = "") -> FormField& {
        return add_field(*f, key, label, k, col, std::move(show), heading);
    };
    add("name", "Name", kText, 0);
    add("alias", "(alias)", kText, 0);
    // Each reference from add is used up before the next add, since a growing field list may move
    // its fields.
    FormField& under = add("under", "Under", kList, 0);
    under.list = [a] { return master_list(*a, "sgroup+primary"); };
    under.master = "sgroup";
    under.list_title = "List of Stock Groups";
    FormField& un = add("unit", "Units", kList, 0);
    un.list = [a] { return master_list(*a, "unit"); };
    un.master = "unit";
    un.list_title = "List of Units";
    FormField& cat = add("cat", "Category", kList, 0);
    cat.list = [a] {
        // Put in front of the masters as the way to choose no category; item_save turns it back
        // into an empty text.
        std::vector<Opt> out{Opt{"Not Applicable"}};
        for (Opt& o : master_list(*a, "category")) out.push_back(std::move(o));
        return out;
    };
    cat.master = "category";
    cat.list_title = "List of Stock Categories";
    add("kind", "Type of supply", kList, 0).list = fixed_list({"Goods", "Services"});
    add("part", "Part No.", kText, 0);
    add("batches", "Maintain in batches", kYesNo, 0, {}, "Behaviour");
    add("expiry", "Track date of mfg/expiry", kYesNo, 0, [is] { return is("batches", "Yes"); });
    add("val", "Costing / valuation method", kList, 0).list =
        fixed_list({"Avg. Cost", "FIFO", "Last Purchase Cost", "Std. Cost"});
    add("std", "Standard cost", kNumber, 0, [is] { return is("val", "Std. Cost"); });
    add("reorder", "Reorder level", kNumber, 0);
    add("gstapp", "GST applicability", kList, 1, {}, "Statutory Details").list = fixed_list({"Applicable", "Not Applicable"});
    add("hsn", "HSN/SAC", kText, 1, gst_on);
    add("hsndesc", "Description", kReadOnly, 1, [gst_on, f] { return gst_on() && !f->values["hsndesc"].empty(); });
    FormField& gst = add("gst", "GST Rate %", kListOrNew, 1, gst_on);
    // The id goes along so that the hints can leave out this item.
    gst.list = [a, f, id] { return gst_rate_hints(*a, *f, id); };
    gst.master = "gstrate";
    gst.list_title = "GST Rates for this HSN";
    add("cess", "Cess % (on value)", kNumber, 1, gst_on);
    add("cessq", "Cess per unit (Rs)", kNumber, 1, gst_on);
    add("oq", ("Opening Quantity (on " + date_text(b.company.books_from) + ")").c_str(), kNumber, 2);
    add("orate", "Opening Rate", kAmount, 2).check = amount_check;
    FormField& ov = add("oval", "Opening Value", kAmount, 2);
    ov.check = amount_check;
    ov.then = [a, f, shared] { item_openings_action(*a, *f, shared); };

    // Keeps the three opening figures in step: quantity or rate sets the value, and the value sets
    // the rate. Quantity 40 and value 280.00 give 7.00. At quantity zero the rate is left alone,
    // as it cannot be derived.
    form->on_change = [a](FormEditor& fe, const std::string& key) {
        auto& vals = fe.values;
        if (key == "hsn") {
            hsn_reaction(*a, fe);
        } else if (key == "oq" || key == "orate") {
            vals["oval"] = format_paise(value_of(parse_amount(vals["orate"]), number_of(vals["oq"])), true);
        } else if (key == "oval") {
            const double q = number_of(vals["oq"]);
            if (q != 0) {
                const double rate = static_cast<double>(parse_amount(vals["oval"])) / 100.0 / q;
                vals["orate"] = rate != 0 ? format_paise(rupees_to_paise(rate), true) : std::string();
            }
        }
    };
    // History and deletion need a stored item, so a new one gets neither.
    if (id) {
        form->keys.push_back(alt_form_key('W', "GST History", [a, f, id] {
            edit_history(*a, *f, {{"rate", "GST rate %"}, {"hsn", "HSN/SAC"}}, [a, id] {
                // Looked up again by id when the key is pressed, as a pointer taken while building
                // the form could be out of date by then.
                const StockItem* s = a->books.item_by_id(id);
                return s ? s->gst_hist : std::string();
            });
        }));
        form->on_delete = [a, id] { a->books.delete_master("item", id); };
    }
    form->on_accept = [a, id, done, shared](FormEditor& fe) { item_save(*a, fe, id, done, shared); };
    return form;
}

// Enters the forms under the names that fields give as their master, such as "gstrate" on the GST
// rate field. The two hooks let the company form open the list of rates and hand over the function
// that reads the HSN list.
void install_masters2() {
    form_builders()["item"] = item_form;
    form_builders()["vtype"] = vtype_form;
    form_builders()["gstrate"] = gst_rate_form;
    form_builders()["budget"] = budget_form;
    company_hooks().gst_rates_form = [](App& app) -> std::unique_ptr<Screen> { return gst_rates_form(app); };
    joins().hsn_list = [](std::function<std::string()> read) { hsn::set_hsn_list_reader(std::move(read)); };
}

}  // namespace classic::masters
