// The classic branch and tender screens: the menu with its alter chooser,
// the branch / tender form, the openings split by branch or tender, and the
// money and goods transfer forms with the goods' item grid.
#include "dims/classic_screens.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "books/books.h"
#include "dims/classic_helpers.h"
#include "dims/places.h"
#include "dims/transfer.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/gateway.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/forms.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"
#include "ui/modern/hooks.h"

namespace dims {

namespace {

using classic::kAmount;
using classic::kDate;
using classic::kList;
using classic::kNumber;
using classic::kText;

// A menu row that closes the menu first, so that leaving what it opens
// returns to the screen beneath the menu.
std::pair<std::string, std::function<void()>> row(App& app, const std::string& label, std::function<void()> open) {
    App* a = &app;
    // The row keeps a pointer to the app and its own copy of the opener, because it runs long
    // after this function has returned.
    return {label, [a, open = std::move(open)] {
                a->pop();
                open();
            }};
}

std::string kind_lower(const std::string& kind) { return lower(kind); }

// "1,000.00 Dr" / " Cr" of an opening, the sign dropped.
std::string opening_text(std::int64_t opening) {
    // Above zero is debit: 100000 paise reads "1,000.00 Dr" and -100000 reads "1,000.00 Cr". Zero
    // would read Cr, but the ledger chooser leaves such ledgers out.
    return format_paise(opening < 0 ? -opening : opening) + (opening > 0 ? " Dr" : " Cr");
}

// Lists the branches first and then the tenders, each row opening the form for its record. A
// tender run by a branch is labelled with it, such as "Bridge   (Tender, North)"; one run by head
// office shows just "(Tender)".
void open_alter_chooser(App& app) {
    Books& b = app.books;
    MenuRows rows;
    App* a = &app;
    for (const char* kind : {"Branch", "Tender"})
        for (const Dim& d : b.dims_of_kind(kind)) {
            std::string label = d.name + "   (" + d.dkind;
            if (d.dkind == "Tender" && d.branch != 0) label += ", " + dim_caption(b, d.branch);
            label += ")";
            // Id and kind are copied so that the row does not depend on the Dim staying where it
            // is; the form looks the record up again by id.
            const std::int64_t id = d.id;
            const std::string k = d.dkind;
            rows.emplace_back(label, [a, id, k] {
                a->pop();
                a->push(dim_form(*a, k, id));
            });
        }
    // With nothing to choose, a message takes the place of an empty list.
    if (rows.empty()) {
        app.show_message("No branch or tender yet", true);
        return;
    }
    app.push(classic::pick_list("Alter Branch / Tender", rows));
}

// ---- the openings grid ------------------------------------------------------------

void open_openings_grid(App& app, std::int64_t ledger_id, const std::string& kind) {
    // Shows how one ledger's opening is divided among the branches or tenders and saves the edited
    // split. What the rows leave over belongs to Head Office, as the title says, so it has no row
    // of its own.
    Books& b = app.books;
    const Ledger* l = b.ledger_by_id(ledger_id);
    if (!l) {
        app.show_message("Ledger not found", true);
        return;
    }
    auto grid = std::make_unique<GridPopup>();
    grid->title_text = "Opening of " + l->name + " by " + kind_lower(kind) + " (" + opening_text(l->opening) +
                       "; the rest: Head Office)";
    App* a = &app;
    GridCol dim_col{"dim", kind, kList, 240, 'l'};
    // The list is read from the books when it is asked for. The empty first text leaves "Head
    // Office" out of the choices, because its share is the remainder.
    dim_col.list = [a, kind](int) { return dim_list(a->books, kind, ""); };
    dim_col.list_title = kind == "Branch" ? "Branches" : "Tenders";
    GridCol side_col{"side", "Dr/Cr", kList, 60, 'l'};
    side_col.list = [](int) { return make_opts({"Dr", "Cr"}); };
    grid->cols = {dim_col, GridCol{"amt", "Amount", kAmount, 140, 'r'}, side_col};
    // The stored figure is signed, while the grid shows a positive amount beside its side: -250000
    // paise becomes 2,500.00 with "Cr". Accepting the grid turns the pair back into a signed
    // figure.
    for (const auto& [dim_id, paise] : b.ledger_dim_openings(ledger_id, kind)) {
        grid->rows.push_back({{"dim", dim_caption(b, dim_id)},
                              {"amt", format_paise(paise < 0 ? -paise : paise, true)},
                              {"side", paise < 0 ? "Cr" : "Dr"}});
    }
    // A new row starts on the side of the ledger's own opening, the usual case for a part of it.
    const std::string default_side = l->opening < 0 ? "Cr" : "Dr";
    grid->on_change = [default_side](GridPopup& g, int r, const std::string& key) {
        // Reacts to the name column alone, and the row index is checked before it is used on the
        // rows.
        if (key != "dim" || r < 0 || r >= static_cast<int>(g.rows.size())) return;
        auto& cells = g.rows[static_cast<std::size_t>(r)];
        // Fills the side just when it is still empty, so a side already chosen stays when the name
        // is changed later.
        if (!trim(cells["dim"]).empty() && cells["side"].empty()) cells["side"] = default_side;
    };
    grid->on_accept = [a, ledger_id, kind](GridPopup& g) {
        // The whole split is gathered first and saved by one call at the end. An amount that
        // cannot be read throws inside the loop, and the stored split is then left as it was.
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        for (auto& cells : g.rows) {
            const std::string name = trim(cells["dim"]);
            // A row without a name is passed over, whatever its amount; clearing the name
            // therefore takes the row out of the split.
            if (name.empty()) continue;
            const Dim* d = a->books.dim_by_name(kind, name);
            std::int64_t amount = amount_field(cells["amt"]);
            // Credit is kept as a negative figure: "500" with "Cr" becomes -50000 paise. Any other
            // side, an empty one included, counts as debit.
            if (cells["side"] == "Cr") amount = -amount;
            pairs.emplace_back(d ? d->id : 0, amount);
        }
        a->books.save_dim_openings(ledger_id, kind, pairs);
        a->show_message("Openings by " + kind_lower(kind) + " saved");
    };
    app.push(std::move(grid));
}

// ---- the goods item grid ------------------------------------------------------------

void open_goods_grid(App& app, FormEditor* header, const Godown& from, const Godown& to, int date,
                     const std::string& note) {
    // Second step of a goods transfer: goods_form has already settled the godowns, date and
    // narration, and this grid collects the items and makes the transfer. The header form stays
    // beneath it, so leaving the grid without accepting returns there.
    auto grid = std::make_unique<GridPopup>();
    grid->title_text = "Items: " + from.name + " -> " + to.name;
    App* a = &app;
    GridCol item_col{"item", "Name of Item", kList, 280, 'l'};
    // Offers the name of each stock item; the accept step finds the item again by that name.
    item_col.list = [a](int) {
        std::vector<Opt> out;
        for (const StockItem& it : a->books.items) out.push_back(Opt{it.name});
        return out;
    };
    item_col.list_title = "List of Items";
    grid->cols = {item_col, GridCol{"batch", "Batch / serial", kText, 140, 'l'},
                  GridCol{"qty", "Quantity", kNumber, 100, 'r'}, GridCol{"rate", "Rate (blank: cost)", kNumber, 120, 'r'}};
    // The accept step runs after the caller's Godown references may have gone, so the two ids are
    // what it keeps.
    const std::int64_t from_id = from.id, to_id = to.id;
    grid->on_accept = [a, header, from_id, to_id, date, note](GridPopup& g) {
        // The right is asked before any row is read, so a user without it is stopped with nothing
        // moved.
        a->require_right("enter_vouchers");
        GoodsMove m;
        m.date = date;
        m.from_godown = from_id;
        m.to_godown = to_id;
        m.note = note;
        for (auto& cells : g.rows) {
            const std::string& text = cells["item"];
            // Rows with no item name are skipped, so blank rows at the end of the grid do no harm.
            if (trim(text).empty()) continue;
            const StockItem* it = a->books.item_by_name(text);
            // An unknown name stops the whole transfer. No line has been posted by then, as the
            // move is handed over in one piece after the loop.
            if (!it) throw std::runtime_error("Unknown item " + text);
            // The strict reader refuses a text that is no number. A blank quantity or rate goes on
            // as 0, and a rate of 0 is how the column's "blank: cost" reaches the transfer.
            m.lines.push_back({it->id, number_field(cells["qty"]), trim(cells["batch"]), number_field(cells["rate"])});
        }
        const TransferResult r = dims::goods_transfer(a->books, m);
        // The header form goes away only once the transfer has returned. If it throws, this line
        // is not reached, and the typed header is still there.
        a->remove_screen(header);
        std::string message = "Goods moved (value " + format_paise(r.amount) + ")";
        // A nonzero r.sent tells that the transfer also carried the value between places, so the
        // message mentions the account it went through.
        if (r.sent != 0) message += " - the value went through the Inter-Branch Account";
        a->show_message(message);
    };
    app.push(std::move(grid));
}

}  // namespace

// ---- the menu --------------------------------------------------------------------------

void open_dims_tally(App& app) {
    // Everything in this menu works on an open company; without one the function ends here.
    if (!classic::require_company(app)) return;
    App* a = &app;
    // Builds the action of a report row. Key and sub are copied into it, so the one report
    // "dimsum" serves both the branch and the tender summary.
    auto report = [a](const std::string& key, const std::string& sub) {
        return [a, key, sub] { classic::open_report(*a, key, sub); };
    };
    // Labels that start with "#" are section headings and carry an empty action. The other rows go
    // through row(), which closes the menu before its action runs.
    MenuRows rows = {
        {"#MASTERS", {}},
        row(app, "Branch Creation", [a] { a->push(dim_form(*a, "Branch", 0)); }),
        row(app, "Tender Creation", [a] { a->push(dim_form(*a, "Tender", 0)); }),
        row(app, "Alter Branch / Tender", [a] { open_alter_chooser(*a); }),
        row(app, "Opening Balances by Branch", [a] { dim_openings(*a, "Branch"); }),
        row(app, "Opening Balances by Tender", [a] { dim_openings(*a, "Tender"); }),
        {"#TRANSACTIONS", {}},
        row(app, "Money Transfer (branch / tender)", [a] { a->push(money_form(*a)); }),
        row(app, "Goods Transfer (godown to godown)", [a] { a->push(goods_form(*a)); }),
        row(app, "Tender Partners, Deposits, Retention", [a] { mui::open_tender_menu(*a); }),
        {"#REPORTS", {}},
        row(app, "Branch-wise Summary", report("dimsum", "Branch")),
        row(app, "Tender-wise Summary", report("dimsum", "Tender")),
        row(app, "Tender Register", report("tenderreg", "")),
        row(app, "Work in Branch / Tender (Ctrl+B)", [a] { a->pick_view(); }),
    };
    // make_menu can give back nothing, and then no screen is pushed.
    if (auto menu = make_menu(app, "Branches & Tenders", std::move(rows), true)) app.push(std::move(menu));
}

// ---- the branch / tender form ----------------------------------------------------------

std::unique_ptr<FormEditor> dim_form(App& app, const std::string& kind, std::int64_t id) {
    Books& b = app.books;
    Dim d;
    // Id 0 starts from a blank record, and so does an id that is not found. The kind is set from
    // the caller afterwards in either case.
    if (const Dim* stored = id != 0 ? b.dim_by_id(id) : nullptr) d = *stored;
    d.dkind = kind;
    const bool tender = kind == "Tender";

    auto form = std::make_unique<FormEditor>();
    form->title_text = kind + (id == 0 ? " Creation" : " Alteration");
    // A tender's own branch comes first. A new tender takes the branch being worked in, if there
    // is one, while an existing head office tender keeps "Head Office" even when the user is
    // working in a branch.
    std::string branch_text = "Head Office";
    if (d.branch != 0)
        branch_text = dim_caption(b, d.branch);
    else if (id == 0 && b.working_branch > 0)
        branch_text = dim_caption(b, b.working_branch);
    // A date of 0 means none and shows as an empty text, which date_field turns back into 0 on
    // saving, so an unset date survives an alteration.
    auto date_or_empty = [](int date) { return date != 0 ? date_text(date) : std::string(); };
    // The values hold the keys of both kinds, but fields are added for one kind only, and the
    // accept step reads back just the keys of that kind and the name. A branch or tender without a
    // state starts with the company's.
    form->values = {{"name", d.name},
                    {"code", d.code},
                    {"address", d.address},
                    {"state", d.state.empty() ? b.company.state : d.state},
                    {"phone", d.phone},
                    {"no", d.tender_no},
                    {"client", d.client},
                    {"site", d.site},
                    {"branch", branch_text},
                    {"value", format_paise(d.value, true)},
                    {"deposit", format_paise(d.deposit, true)},
                    {"start", date_or_empty(d.start)},
                    {"end", date_or_empty(d.end_d)},
                    {"status", d.status.empty() ? std::string("Running") : d.status},
                    {"notes", d.notes}};

    std::vector<FormField>& f = form->fields;
    add_field(f, "name", "Name", kText, 0);
    App* a = &app;
    if (!tender) {
        add_field(f, "code", "Code", kText, 0);
        add_field(f, "address", "Address", kText, 0);
        add_field(f, "state", "State", kList, 0).list = [] { return classic::state_list(); };
        add_field(f, "phone", "Phone", kText, 0);
    } else {
        add_field(f, "no", "Tender / work order no.", kText, 0);
        add_field(f, "client", "Department / client", kText, 0);
        add_field(f, "site", "Site", kText, 0);
        // The list opens with "Head Office", which stands for no branch.
        add_field(f, "branch", "Run by branch", kList, 0).list = [a] {
            return dim_list(a->books, "Branch", "Head Office");
        };
        add_field(f, "value", "Tender value", kAmount, 1).heading = "Contract";
        add_field(f, "deposit", "Security deposit", kAmount, 1);
        add_field(f, "start", "Start date", kDate, 1);
        add_field(f, "end", "Completion date", kDate, 1);
        add_field(f, "status", "Status", kList, 1).list =
            classic::masters::fixed_list({"Running", "Completed", "On hold", "Cancelled"});
        add_field(f, "notes", "Notes", kText, 2).width = 420;
    }
    form->show_notes = true;
    form->notes = {tender ? "A tender's entries are its branch's too. Its site godown holds the goods sent to the site."
                          : "Every entry belongs to a branch (none = Head Office). Ctrl+B: the branch you work in."};

    form->on_accept = [a, id, kind, tender](FormEditor& fe) {
        Books& bk = a->books;
        Dim rec;
        // The stored record is read again at saving time and the typed values are laid over it.
        // What this kind's form does not show, such as the code of a tender, therefore keeps its
        // stored value instead of being blanked.
        if (const Dim* stored = id != 0 ? bk.dim_by_id(id) : nullptr) rec = *stored;
        rec.dkind = kind;
        const std::string name = fe.values["name"];
        rec.name = name;
        // The two kinds fill different parts of the record, matching the fields added above. Only
        // a tender has amounts and dates that can be refused here.
        if (tender) {
            // Every typed figure is read before anything is kept.
            const std::int64_t value = amount_field(fe.values["value"]);
            const std::int64_t deposit = amount_field(fe.values["deposit"]);
            // Parts left out of a typed date are filled from the working date.
            const int start = date_field(fe.values["start"], bk.working_date);
            const int end = date_field(fe.values["end"], bk.working_date);
            rec.tender_no = fe.values["no"];
            rec.client = fe.values["client"];
            rec.site = fe.values["site"];
            // "Head Office" is no branch record, so the lookup normally finds nothing and the
            // tender is kept with branch 0. Any other text that names no branch ends the same way.
            const Dim* br = bk.dim_by_name("Branch", fe.values["branch"]);
            rec.branch = br ? br->id : 0;
            rec.value = value;
            rec.deposit = deposit;
            rec.start = start;
            rec.end_d = end;
            rec.status = fe.values["status"];
            rec.notes = fe.values["notes"];
        } else {
            rec.code = fe.values["code"];
            rec.address = fe.values["address"];
            rec.state = fe.values["state"];
            rec.phone = fe.values["phone"];
        }
        Dim copy = rec;
        // Comes before the pop, so when the save throws the form stays open with what was typed.
        bk.save_dim(copy);
        a->pop();
        a->show_message(kind + " saved: " + name + (id == 0 ? " (its own godown is made too)" : ""));
    };
    // Deletion is offered for an existing record alone; a new one has no id to delete.
    if (id != 0) form->on_delete = [a, id] { a->books.delete_master("dim", id); };
    return form;
}

// ---- openings by branch or tender --------------------------------------------------------

void dim_openings(App& app, const std::string& kind) {
    Books& b = app.books;
    App* a = &app;
    MenuRows rows;
    // Ledgers with a zero opening are left out, as there is nothing to split. The rows keep the
    // ledger's id, not a reference into the list, and the grid looks the ledger up by that id.
    for (const Ledger& l : b.ledgers) {
        if (l.opening == 0) continue;
        const std::int64_t id = l.id;
        rows.emplace_back(l.name + "   (" + opening_text(l.opening) + ")", [a, id, kind] {
            // The chooser closes before the grid opens, so leaving the grid returns to the screen
            // the chooser was opened from.
            a->pop();
            open_openings_grid(*a, id, kind);
        });
    }
    if (rows.empty()) {
        app.show_message("No ledger has an opening balance", true);
        return;
    }
    app.push(classic::pick_list("Opening balance by " + kind_lower(kind) + " - choose the ledger", rows));
}

// ---- money transfer ------------------------------------------------------------------------

std::unique_ptr<FormEditor> money_form(App& app) {
    Books& b = app.books;
    App* a = &app;
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Money Transfer (branch / tender)";
    // The sender starts as the place being worked in. A negative working branch or tender is
    // raised to 0 first, so -1 and 0 both give the text for no branch or tender. The receiver
    // starts empty, and both accounts start as "Cash".
    form->values = {{"date", date_text(b.working_date)},
                    {"from", place_name(b, std::max<std::int64_t>(b.working_branch, 0),
                                        std::max<std::int64_t>(b.working_tender, 0))},
                    {"fl", "Cash"},
                    {"to", ""},
                    {"tl", "Cash"},
                    {"amt", ""},
                    {"note", ""}};
    std::vector<FormField>& f = form->fields;
    // Places and accounts are listed afresh whenever a field asks, and the sender and receiver
    // fields share the same two list makers.
    auto places = [a] { return place_list(a->books); };
    auto accounts = [a] { return money_account_list(a->books); };
    add_field(f, "date", "Date", kDate, 0);
    add_field(f, "from", "From (branch / tender)", kList, 0).list = places;
    add_field(f, "fl", "Paid from (cash / bank / staff)", kList, 0).list = accounts;
    add_field(f, "to", "To (branch / tender)", kList, 0).list = places;
    add_field(f, "tl", "Received in", kList, 0).list = accounts;
    add_field(f, "amt", "Amount", kAmount, 0);
    add_field(f, "note", "Narration", kText, 0).width = 400;
    form->show_notes = true;
    form->notes = {"Two entries are made: Payment in the sender, Receipt in the receiver; the Inter-Branch Account is "
                   "nil for the business."};
    // Turns the typed texts into ids and paise and hands them to money_transfer as one move. The
    // right is asked first, and an unreadable date or amount throws before the transfer is called.
    form->on_accept = [a](FormEditor& fe) {
        a->require_right("enter_vouchers");
        Books& bk = a->books;
        MoneyMove m;
        m.date = date_field(fe.values["date"], bk.working_date);
        m.amount = amount_field(fe.values["amt"]);
        m.note = fe.values["note"];
        // Each place text gives a branch id and a tender id together: a tender run by a branch
        // fills both, a plain branch leaves the tender at 0, and a text that matches neither
        // counts as head office.
        place_from_text(bk, fe.values["from"], m.from_branch, m.from_tender);
        place_from_text(bk, fe.values["to"], m.to_branch, m.to_tender);
        const Ledger* fl = bk.ledger_by_name(fe.values["fl"]);
        const Ledger* tl = bk.ledger_by_name(fe.values["tl"]);
        // An account name that is not found is passed on as 0; this step raises no error of its
        // own for it.
        m.from_account = fl ? fl->id : 0;
        m.to_account = tl ? tl->id : 0;
        // Copied before the pop, because the message that names both places is put together after
        // the form has left the screen.
        const std::string from = fe.values["from"], to = fe.values["to"];
        const TransferResult r = dims::money_transfer(bk, m);
        // Reached when the transfer has gone through; if it throws, the form stays open with its
        // values.
        a->pop();
        a->show_message("Money moved: " + format_paise(r.amount) + "  " + from + " -> " + to +
                        " (an entry in each, through Inter-Branch Account)");
    };
    return form;
}

// ---- goods transfer --------------------------------------------------------------------------

std::unique_ptr<FormEditor> goods_form(App& app) {
    Books& b = app.books;
    App* a = &app;
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Goods Transfer (godown to godown)";
    // Both godowns start empty and must be chosen; accepting without them is refused below.
    form->values = {{"date", date_text(b.working_date)}, {"from", ""}, {"to", ""}, {"note", ""}};
    std::vector<FormField>& f = form->fields;
    auto godowns = [a] { return godown_list(a->books); };
    add_field(f, "date", "Date", kDate, 0);
    add_field(f, "from", "From godown", kList, 0).list = godowns;
    add_field(f, "to", "To godown", kList, 0).list = godowns;
    add_field(f, "note", "Narration", kText, 0).width = 400;
    form->show_notes = true;
    form->notes = {"Accept, then type the items. Between branches / tenders the goods' value moves too (Goods Out / "
                   "Goods In entries)."};
    // Nothing is saved here: the header is checked and passed on to the item grid, which asks for
    // the right and makes the transfer. The form is not popped, since the grid removes it once the
    // goods have moved.
    form->on_accept = [a](FormEditor& fe) {
        Books& bk = a->books;
        const Godown* from = bk.godown_by_name(fe.values["from"]);
        const Godown* to = bk.godown_by_name(fe.values["to"]);
        // An empty or unknown name finds no godown. This test has to stand before the next one,
        // which reads both ids.
        if (!from || !to) throw std::runtime_error("Choose both godowns");
        // Compared by id, so two spellings that lead to the same godown are caught as well.
        if (from->id == to->id) throw std::runtime_error("Both godowns are the same");
        const int date = date_field(fe.values["date"], bk.working_date);
        // The form passes its own address, so that the grid can remove exactly this screen after
        // the transfer.
        open_goods_grid(*a, &fe, *from, *to, date, fe.values["note"]);
    };
    return form;
}

// The classic menu reaches this module through the hook alone, so this has to run before the menu
// entry is used.
void install_classic_screens() { classic::dims_tally_hook() = open_dims_tally; }

}  // namespace dims
