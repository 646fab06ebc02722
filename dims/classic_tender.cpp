// The classic screens of a tender's partners and money: the tender menu and
// chooser, the partners grid and its sharing-basis menu, and the two forms
// that post partner money and deposits. The screens hand texts to the toolkit
// and read them back with the strict readers, so a text that does not read is
// refused with its field's message rather than saved as 0.
#include "dims/classic_tender.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "books/books.h"
#include "dims/classic_helpers.h"
#include "dims/tender.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "reports/report.h"
#include "reports/screen.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/menu.h"
#include "ui/classic/opt.h"

namespace dims {

namespace {

// A percentage as the grid shows it: the six significant digits it is
// stored with, so that an unchanged grid saves the same shares; 0 as "0".
std::string pct_text(double pct) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", pct);
    return buf;
}

// The grid row's hidden keys: the partner's ledger id and the part of its
// ledger name the grid does not show (" (" + tender + ")").
constexpr const char* kRowLedger = "ledger";
constexpr const char* kRowSuffix = "suffix";

std::string footer_sum(double sum) { return format_qty(sum); }

// Closes a form from its own accept action (a screen it opened may lie above).
void close_form(App& app, Screen* form) {
    if (app.top_screen() == form)
        app.pop();
    else
        app.remove_screen(form);
}

// What a posting form hands its voucher maker: the books, the typed values
// and the date and amount read strictly from them.
struct Posting {
    Books& books;
    std::map<std::string, std::string>& values;
    int date() const {
        const int d = date_field(values["date"], books.working_date);
        require(d != 0, "Enter the date");
        return d;
    }
    std::int64_t amount() const { return amount_field(values["amt"]); }
};

// The date and narration fields that end both posting forms.
void add_date_and_note(FormEditor& f) {
    add_field(f.fields, "date", "Date", classic::kDate, 0);
    add_field(f.fields, "note", "Narration", classic::kText, 0).width = 400;
}

// The accept action of a posting form: the right and the tender's place
// first, then `post` (it reads the values, saves and returns the message);
// the form closes and the message shows.
std::function<void(FormEditor&)> posting_accept(App* a, std::int64_t tender,
                                                std::function<std::string(const Posting&)> post) {
    return [a, tender, post](FormEditor& form) {
        a->require_right("enter_vouchers");
        require_tender_in_place(*a, tender);
        const std::string message = post(Posting{a->books, form.values});
        close_form(*a, &form);
        a->show_message(message);
    };
}

void open_report(App& app, const std::string& key, std::int64_t id) {
    reports::RQuery q;
    q.key = key;
    q.id = id;
    q.from = app.period_from;
    q.to = app.period_to;
    if (auto screen = reports::make_report_screen(app, q)) app.push(std::move(screen));
}

void ask_post(App& app, std::int64_t tender) {
    App* a = &app;
    const int from = app.period_from, to = app.period_to;
    app.confirm("Post the salaries and shares of " + dim_caption(app.books, tender) + " for " + date_text(from) +
                    " to " + date_text(to) + "?",
                [a, tender, from, to] {
                    try {
                        a->require_right("enter_vouchers");
                        require_tender_in_place(*a, tender);
                        post_tender_shares(a->books, tender, from, to);
                        a->show_message("Posted to the partners' accounts");
                    } catch (const std::exception& ex) {
                        a->show_message(ex.what(), true);
                    }
                },
                [] {});
}

// The ledgers under any of the groups, in the company's order.
std::vector<Opt> ledgers_under(const Books& books, const std::vector<const char*>& groups) {
    std::vector<Opt> out;
    for (const Ledger& l : books.ledgers)
        for (const char* g : groups)
            if (books.ledger_is_under(l.id, g)) {
                Opt o;
                o.text = l.name;
                out.push_back(o);
                break;
            }
    return out;
}

// The id of the ledger named in a field; the message when there is none.
std::int64_t ledger_of(const Books& books, const std::string& text, const char* message) {
    const Ledger* l = books.ledger_by_name(text);
    require(l != nullptr, message);
    return l->id;
}

void sharing_basis(App& app, std::int64_t tender) {
    App* a = &app;
    auto row = [a, tender](const char* basis, const char* message) {
        return [a, tender, basis, message] {
            a->pop();
            try {
                set_tender_basis(a->books, tender, basis);
                a->show_message(message);
            } catch (const std::exception& ex) {
                a->show_message(ex.what(), true);
            }
        };
    };
    MenuRows rows = {
        {"Share the profit as in the books (ITC claimed)", row(kBasisBooks, "Partners saved - shared on the books' profit")},
        {"Share the profit with GST on purchases as a cost",
         row(kBasisGstCost, "Partners saved - GST counted as a cost for them")},
    };
    app.push(classic::make_menu("What do the partners share? (now: " + tender_basis(app.books, tender) + ")", rows,
                                true));
}

}  // namespace

void require_tender_in_place(App& app, std::int64_t tender) {
    if (!app.scope_locked) return;
    Books& b = app.books;
    const Dim* d = b.dim_by_id(tender);
    bool inside = d != nullptr;
    if (inside && b.working_tender != 0) inside = b.working_tender == tender;
    if (inside && b.working_branch != 0) inside = (d->branch > 0 ? d->branch : -1) == (b.working_branch > 0 ? b.working_branch : -1);
    require(inside, "Your login works in " + b.place_caption() + " only");
}

void open_tender_menu(App& app) {
    App* a = &app;
    auto chosen = [a](const char* title, std::function<void(std::int64_t)> then) {
        return [a, title, then] {
            a->pop();
            pick_tender(*a, title, [then](long long id) { then(id); });
        };
    };
    MenuRows rows = {
        {"Tender Partners (shares, salary partners)",
         chosen("Partners of which tender?", [a](std::int64_t t) { partners_grid(*a, t); })},
        {"Partner's Money (capital, drawings, expense paid)", chosen("Which tender?",
                                                                     [a](std::int64_t t) {
                                                                         if (load_partners(a->books, t).empty()) {
                                                                             a->show_message(
                                                                                 "Give the tender's partners first",
                                                                                 true);
                                                                             return;
                                                                         }
                                                                         a->push(partner_money_form(*a, t));
                                                                     })},
        {"Security Deposit / Retention",
         chosen("Which tender?", [a](std::int64_t t) { a->push(deposit_form(*a, t)); })},
        {"Partner Statement (profit / loss split)",
         chosen("Statement of which tender?", [a](std::int64_t t) { open_report(*a, "tpstmt", t); })},
        {"Post Partners' Salary and Share (period)",
         chosen("Post for which tender?", [a](std::int64_t t) { ask_post(*a, t); })},
        {"Tender Register (value, billed, deposit, retention)",
         [a] {
             a->pop();
             open_report(*a, "tenderreg", 0);
         }},
    };
    app.push(classic::make_menu("Tenders: partners and deposits", rows, true));
}

void pick_tender(App& app, const std::string& title, std::function<void(long long)> chosen) {
    App* a = &app;
    MenuRows rows;
    for (const Dim& d : app.books.dims_of_kind("Tender")) {
        std::string label = d.name;
        if (d.branch != 0) label += "   (" + dim_caption(app.books, d.branch) + ")";
        label += "   " + d.status;
        rows.push_back({label, [a, chosen, id = d.id] {
                            a->pop();
                            chosen(id);
                        }});
    }
    if (rows.empty()) {
        app.show_message("No tender yet - Tender Creation first", true);
        return;
    }
    app.push(classic::pick_list(title, rows));
}

void partners_grid(App& app, std::int64_t tender) {
    Books& b = app.books;
    auto grid = std::make_unique<GridPopup>();
    grid->title_text =
        "Partners of " + dim_caption(b, tender) + " (profit % and loss % of the sharing partners add up to 100)";
    grid->cols = {
        {"name", "Partner", classic::kText, 220, 'l'},
        {"pp", "Profit %", classic::kNumber, 80, 'r'},
        {"lp", "Loss %", classic::kNumber, 80, 'r'},
        {"so", "Salary only", classic::kList, 90, 'l'},
        {"sal", "Salary / month", classic::kAmount, 130, 'r'},
    };
    grid->cols[3].list = [](int) { return make_opts({"No", "Yes"}); };
    for (const TenderPartner& p : load_partners(b, tender)) {
        std::map<std::string, std::string> row;
        const auto cut = p.name.rfind(" (");
        row["name"] = cut == std::string::npos ? p.name : p.name.substr(0, cut);
        row[kRowSuffix] = cut == std::string::npos ? std::string() : p.name.substr(cut);
        row[kRowLedger] = std::to_string(p.ledger);
        row["pp"] = p.salary_only ? std::string() : pct_text(p.profit_pct);
        row["lp"] = p.salary_only ? std::string() : pct_text(p.loss_pct);
        row["so"] = p.salary_only ? "Yes" : "No";
        row["sal"] = format_paise(p.salary_month, true);
        grid->rows.push_back(std::move(row));
    }
    grid->on_change = [](GridPopup& g, int r, const std::string& key) {
        if (r < 0 || r >= static_cast<int>(g.rows.size())) return;
        auto& row = g.rows[static_cast<std::size_t>(r)];
        if (key == "pp" && row["lp"].empty()) row["lp"] = row["pp"];
        if (key == "name" && row["so"].empty()) row["so"] = "No";
    };
    GridPopup* self = grid.get();
    grid->footer = [self] {
        double profit = 0, loss = 0;
        for (std::size_t i = 0; i < self->rows.size(); ++i) {
            const int r = static_cast<int>(i);
            if (trim(self->cell_text(r, "name")).empty() || self->cell_text(r, "so") == "Yes") continue;
            profit += parse_double(self->cell_text(r, "pp"));
            loss += parse_double(self->cell_text(r, "lp"));
        }
        return "Profit shares: " + footer_sum(profit) + "%    Loss shares: " + footer_sum(loss) +
               "%  (each must be 100)";
    };
    App* a = &app;
    grid->on_accept = [a, tender](GridPopup& g) {
        std::vector<TenderPartner> partners;
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            const int r = static_cast<int>(i);
            TenderPartner p;
            p.name = trim(g.cell_text(r, "name"));
            if (p.name.empty()) continue;
            p.profit_pct = number_field(g.cell_text(r, "pp"));
            const std::string lp = g.cell_text(r, "lp");
            p.loss_pct = lp.empty() ? p.profit_pct : number_field(lp);
            p.salary_only = g.cell_text(r, "so") == "Yes";
            p.salary_month = amount_field(g.cell_text(r, "sal"));
            // The row's own ledger, whatever rows were added or removed
            // above it.
            p.ledger = parse_int64(g.cell_text(r, kRowLedger));
            if (p.ledger != 0) p.name += g.cell_text(r, kRowSuffix);
            partners.push_back(std::move(p));
        }
        save_partners(a->books, tender, partners);
        sharing_basis(*a, tender);
    };
    grid->esc = GridPopup::EscAction::Discard;
    app.push(std::move(grid));
}

std::unique_ptr<FormEditor> partner_money_form(App& app, std::int64_t tender) {
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Partner's Money - " + dim_caption(b, tender);
    f->popup = true;
    f->values = {{"partner", ""}, {"kind", "Capital put in"}, {"amt", ""},
                 {"acct", "Cash"}, {"date", date_text(b.working_date)}, {"note", ""}};
    App* a = &app;
    FormEditor* self = f.get();
    add_field(f->fields, "partner", "Partner", classic::kList, 0).list = [a, tender] {
        std::vector<Opt> out;
        for (const TenderPartner& p : load_partners(a->books, tender)) {
            Opt o;
            o.text = p.name;
            o.detail = p.salary_only ? "salary only" : format_qty(p.profit_pct) + "% profit";
            out.push_back(o);
        }
        return out;
    };
    add_field(f->fields, "kind", "What", classic::kList, 0).list = [] {
        return make_opts({"Capital put in", "Drawings (taken out)", "Paid a tender expense himself"});
    };
    add_field(f->fields, "amt", "Amount", classic::kAmount, 0);
    add_field(f->fields, "acct", "Cash / bank (expense: the expense ledger)", classic::kList, 0).list = [a, self] {
        if (self->values["kind"] == "Paid a tender expense himself")
            return ledgers_under(a->books, {"Indirect Expenses", "Direct Expenses", "Purchase Accounts"});
        return ledgers_under(a->books, {"Cash-in-Hand", "Bank Accounts"});
    };
    add_date_and_note(*f);
    f->on_accept = posting_accept(a, tender, [tender](const Posting& p) {
        const std::int64_t partner = ledger_of(p.books, p.values["partner"], "Choose the partner");
        const std::int64_t account = ledger_of(p.books, p.values["acct"], "Choose the account");
        const std::string& kind = p.values["kind"];
        const char* engine = kind.rfind("Capital", 0) == 0    ? "capital"
                             : kind.rfind("Drawings", 0) == 0 ? "drawing"
                                                              : "expense";
        const int date = p.date();
        const std::int64_t amount = p.amount();
        partner_money(p.books, tender, partner, engine, amount, account, date, p.values["note"]);
        return "Saved: " + kind + " - " + p.books.ledger_name(partner);
    });
    return f;
}

std::unique_ptr<FormEditor> deposit_form(App& app, std::int64_t tender) {
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Security Deposit / Retention - " + dim_caption(b, tender);
    f->popup = true;
    f->values = {{"kind", "Deposit / EMD given"}, {"amt", ""}, {"acct", "Cash"},
                 {"date", date_text(b.working_date)}, {"note", ""}};
    App* a = &app;
    add_field(f->fields, "kind", "What", classic::kList, 0).list = [] {
        std::vector<Opt> kinds = make_opts({"Deposit / EMD given", "Deposit refunded", "Deposit forfeited",
                                            "Retention kept back by the client", "Retention released"});
        kinds[3].detail = "from a bill";
        return kinds;
    };
    add_field(f->fields, "amt", "Amount", classic::kAmount, 0);
    add_field(f->fields, "acct", "Cash / bank (retention: the client)", classic::kList, 0).list = [a] {
        return ledgers_under(a->books, {"Cash-in-Hand", "Bank Accounts", "Sundry Debtors", "Sundry Creditors"});
    };
    add_date_and_note(*f);
    f->on_accept = posting_accept(a, tender, [tender](const Posting& p) {
        const std::int64_t account = ledger_of(p.books, p.values["acct"], "Choose the account");
        const std::string& kind = p.values["kind"];
        const char* engine = kind.rfind("Deposit / EMD", 0) == 0    ? "deposit given"
                             : kind == "Deposit refunded"           ? "deposit refunded"
                             : kind == "Deposit forfeited"          ? "deposit forfeited"
                             : kind.rfind("Retention kept", 0) == 0 ? "retention"
                                                                    : "retention released";
        const int date = p.date();
        const std::int64_t amount = p.amount();
        deposit_entry(p.books, tender, engine, amount, account, date, p.values["note"]);
        return "Saved: " + kind;
    });
    return f;
}

}  // namespace dims
