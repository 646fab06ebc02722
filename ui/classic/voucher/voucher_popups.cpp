// The voucher screen's pop-ups: bill-wise allocations of a line or of the
// invoice's party, cost-centre allocations of a line, and the consignee's
// (Ship To) address, state and GSTIN. The grids have no cancel: Esc accepts.
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "foundation/util.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/masters.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

namespace {

using Row = std::map<std::string, std::string>;

// Zero would read as a credit here, so the pop-up's own amount is checked for zero before its
// title is built.
std::string dr_cr(std::int64_t a) { return a > 0 ? " Dr" : " Cr"; }

}  // namespace

// Allocates one amount to bill references, either for a ledger line or for the invoice's party. It
// returns without a word when the feature is off, the ledger is not bill-wise or the amount is
// zero. With the "billdef" option a line is allocated without asking. Otherwise a grid opens, and
// its on_accept stores the result.
void VoucherScreen::bill_popup(int row, bool for_party) {
    Books& b = books();
    if (!company_feature("billwise")) return;
    if (!for_party && (row < 0 || row >= static_cast<int>(lines.size()))) return;
    const Ledger* lp = b.ledger_by_name(for_party ? party : lines[static_cast<std::size_t>(row)].ledger);
    if (!lp || !lp->billwise) return;
    const Ledger led = *lp;

    // The amount to allocate, positive for debit and negative for credit. The allocations must
    // carry the same sign and add up to it.
    std::int64_t A = 0;
    if (for_party) {
        // The party has no line of its own on the form, so its amount is read from the voucher as
        // it would be built now. Without an entry for the party there is nothing to allocate.
        Voucher v = build_voucher(false);
        bool found = false;
        for (const Entry& e : v.entries)
            if (e.ledger == led.id) {
                A = e.amount;
                found = true;
                break;
            }
        if (!found) return;
    } else {
        const AcctRow& r = lines[static_cast<std::size_t>(row)];
        A = parse_amount(r.amount);
        // Typed amounts have no sign, so the side follows from the form. In the single-entry mode
        // the lines of a receipt or contra are credits, in double entry the line says so itself,
        // and on an invoice the lines of a sale or debit note are credits.
        bool negative;
        if (mode == kModeSingle)
            negative = base == "Receipt" || base == "Contra";
        else if (mode == kModeDouble)
            negative = r.side == "Cr";
        else
            negative = base == "Sales" || base == "Debit Note";
        if (negative) A = -A;
    }
    if (A == 0) return;

    const std::vector<OpenItem> pending = b.pending_bills(led.id, 30000101);
    const std::vector<BillAlloc>& existing = for_party ? party_bills : lines[static_cast<std::size_t>(row)].bills;

    if (!for_party && option_yes("billdef", false)) {
        std::vector<BillAlloc> out;
        if (mode == kModeInvoice) {
            BillAlloc a;
            a.kind = "New Ref";
            a.name = option_yes("vchref", true) || trim(ref_no).empty() ? number : ref_no;
            if (led.credit_days != 0) a.due = add_days(voucher_date(), led.credit_days);
            a.amount = A;
            out.push_back(a);
        } else {
            std::int64_t R = A;
            for (const OpenItem& p : pending) {
                if (R == 0) break;
                // Only a bill on the opposite side can be settled by this amount, and one without
                // a name cannot be referred to.
                if (p.name.empty() || (p.amount > 0) == (A > 0)) continue;
                const std::int64_t take = std::min(std::llabs(p.amount), std::llabs(R));
                BillAlloc a;
                a.kind = "Agst Ref";
                a.name = p.name;
                a.amount = A > 0 ? take : -take;
                // Both figures have the same sign, so the remainder moves towards zero. A receipt
                // of -1000 against bills of 600 and 700 takes -600, leaving -400, and then -400
                // from the second bill.
                R -= a.amount;
                out.push_back(a);
            }
            // What the pending bills could not absorb is kept on account, so the allocations still
            // add up to the full amount.
            if (R != 0) {
                BillAlloc a;
                a.kind = "On Account";
                a.amount = R;
                out.push_back(a);
            }
        }
        lines[static_cast<std::size_t>(row)].bills = out;
        lines[static_cast<std::size_t>(row)].bills_set = true;
        return;
    }

    auto g = std::make_unique<GridPopup>();
    g->title_text = "Bill-wise Details for: " + led.name + "   (" + format_paise(std::llabs(A)) + dr_cr(A) + ")";
    App* a = &app_;
    const std::int64_t lid = led.id;
    g->cols = {GridCol{"type", "Type of Ref", kList, 110, 'l'}, GridCol{"name", "Name", kListOrNew, 170, 'l'},
               GridCol{"due", "Due Date", kDate, 100, 'l'}, GridCol{"amt", "Amount", kAmount, 120, 'r'},
               GridCol{"side", "Dr/Cr", kList, 50, 'l'}};
    g->cols[0].list = [](int) { return make_opts({"New Ref", "Agst Ref", "Advance", "On Account"}); };
    g->cols[0].list_title = "Method of Adj.";
    // The pending bills are read again whenever the list is asked for. The closure holds the
    // ledger's id rather than a pointer into the books.
    g->cols[1].list = [a, lid](int) {
        std::vector<Opt> out;
        for (const OpenItem& p : a->books.pending_bills(lid, 30000101)) {
            if (p.name.empty()) continue;
            Opt o;
            o.text = p.name;
            o.detail = format_paise(std::llabs(p.amount), true) + dr_cr(p.amount);
            o.columns = {p.date ? date_text(p.date) : std::string()};
            out.push_back(o);
        }
        return out;
    };
    g->cols[1].list_title = "Pending Bills";
    g->cols[4].list = [](int) { return make_opts({"Dr", "Cr"}); };
    g->cols[4].list_title = "Dr/Cr";

    if (!existing.empty()) {
        // The grid shows amounts without a sign and the side in a column of its own. on_accept
        // puts the two together again.
        for (const BillAlloc& x : existing)
            g->rows.push_back(Row{{"type", x.kind},
                                  {"name", x.name},
                                  {"due", x.due ? date_text(x.due) : std::string()},
                                  {"amt", format_paise(std::llabs(x.amount), true)},
                                  {"side", x.amount >= 0 ? "Dr" : "Cr"}});
    } else {
        // Suggests a first row for the full amount. The first pending bill on the opposite side is
        // offered for settlement. Failing that, a payment or receipt goes on account without a
        // name, and other vouchers open a new reference.
        std::string kind = "New Ref";
        std::string name = option_yes("vchref", true) || trim(ref_no).empty() ? number : trim(ref_no);
        for (const OpenItem& p : pending)
            if (!p.name.empty() && (p.amount > 0) != (A > 0)) {
                kind = "Agst Ref";
                name = p.name;
                break;
            }
        if ((base == "Payment" || base == "Receipt") && kind == "New Ref") {
            kind = "On Account";
            name.clear();
        }
        std::string due;
        // Only a new reference gets a due date, counted from the voucher's date by the ledger's
        // credit days.
        if (kind == "New Ref" && led.credit_days != 0) due = date_text(add_days(voucher_date(), led.credit_days));
        g->rows.push_back(Row{{"type", kind},
                              {"name", name},
                              {"due", due},
                              {"amt", format_paise(std::llabs(A), true)},
                              {"side", A > 0 ? "Dr" : "Cr"}});
    }
    // The closure is stored inside the grid it reads, so it holds a plain pointer. This stays
    // valid when ownership passes to the app, because moving a unique_ptr does not move the grid.
    g->skip = [gp = g.get()](int r, const std::string& key) {
        return key == "name" && gp->cell_text(r, "type") == "On Account";
    };
    const std::string def_side = A > 0 ? "Dr" : "Cr";
    g->on_change = [a, lid, def_side](GridPopup& grid, int r, const std::string& key) {
        if (r < 0 || r >= static_cast<int>(grid.rows.size())) return;
        Row& row = grid.rows[static_cast<std::size_t>(r)];
        if (key == "type" && row["side"].empty()) row["side"] = def_side;
        // The bill's amount is filled in only while the field is blank, so a figure already typed
        // is not overwritten by choosing a name.
        if (key == "name" && row["type"] == "Agst Ref" && row["amt"].empty())
            for (const OpenItem& p : a->books.pending_bills(lid, 30000101))
                if (p.name == row["name"]) {
                    row["amt"] = format_paise(std::llabs(p.amount), true);
                    break;
                }
    };
    g->footer = [gp = g.get(), A] {
        std::int64_t S = 0;
        for (std::size_t i = 0; i < gp->rows.size(); ++i) {
            const std::int64_t v = parse_amount(gp->cell_text(static_cast<int>(i), "amt"));
            S += gp->cell_text(static_cast<int>(i), "side") == "Cr" ? -v : v;
        }
        return "Allocated " + format_paise(std::llabs(S)) + (S < 0 ? " Cr" : " Dr") + "  of  " +
               format_paise(std::llabs(A)) + (A < 0 ? " Cr" : " Dr");
    };
    // Everything is checked and collected first and stored only at the end, so a refusal leaves
    // the voucher's allocations as they were.
    g->on_accept = [this, row, for_party, A, a](GridPopup& grid) {
        std::vector<BillAlloc> out;
        std::int64_t total = 0;
        for (const Row& r : grid.rows) {
            auto get = [&r](const char* k) {
                auto it = r.find(k);
                return it == r.end() ? std::string() : it->second;
            };
            BillAlloc x;
            x.kind = get("type");
            x.name = get("name");
            x.due = get("due").empty() ? 0 : parse_date_text(get("due"), working_date());
            x.amount = parse_amount(get("amt"));
            if (get("side") == "Cr") x.amount = -x.amount;
            if (x.kind != "On Account" && trim(x.name).empty()) throw std::runtime_error("Enter a bill name");
            total += x.amount;
            out.push_back(x);
        }
        // The signed sum must match to the paisa. For 1000 Cr, rows of 600 Cr and 400 Cr pass,
        // while 600 Cr and 400 Dr do not. An empty grid is refused too, since the amount is not
        // zero.
        if (total != A) throw std::runtime_error("Allocate the full amount: " + format_paise(std::llabs(A)));
        if (for_party) {
            party_bills = out;
            party_bills_set = true;
        } else if (row < static_cast<int>(lines.size())) {
            lines[static_cast<std::size_t>(row)].bills = out;
            lines[static_cast<std::size_t>(row)].bills_set = true;
        }
        dirty = true;
        (void)a;
    };
    app_.push(std::move(g));
}

// Divides a line's amount among cost centres. Unlike bills, the allocations have no side: they are
// compared with the amount as typed on the line.
void VoucherScreen::cc_popup(int row) {
    Books& b = books();
    if (!company_feature("costcentre") || row < 0 || row >= static_cast<int>(lines.size())) return;
    const AcctRow& r = lines[static_cast<std::size_t>(row)];
    const Ledger* l = b.ledger_by_name(r.ledger);
    if (!l || !l->cost_centres) return;
    const std::int64_t amount = parse_amount(r.amount);
    if (amount == 0) return;

    auto g = std::make_unique<GridPopup>();
    g->title_text = "Cost Centre Allocations for: " + l->name + "  (" + format_paise(amount) + ")";
    g->cols = {GridCol{"cc", "Cost Centre", kList, 220, 'l'}, GridCol{"amt", "Amount", kAmount, 140, 'r'}};
    App* a = &app_;
    g->cols[0].list = [a](int) { return masters::master_list(*a, "cc"); };
    g->cols[0].master = "cc";
    g->cols[0].list_title = "List of Cost Centres";
    for (const CcAlloc& c : r.ccs) {
        // A centre that can no longer be found leaves its name blank, and on_accept then insists
        // on a new choice.
        const CostCentre* cc = b.cost_centre_by_id(c.cc);
        g->rows.push_back(Row{{"cc", cc ? cc->name : std::string()}, {"amt", format_paise(std::llabs(c.amount), true)}});
    }
    // Choosing a centre offers whatever the other rows have left over: with 1000 to allocate and
    // 300 and 200 already given, the new row gets 500. An amount already in the row stays.
    g->on_change = [amount](GridPopup& grid, int rr, const std::string& key) {
        if (key != "cc" || rr < 0 || rr >= static_cast<int>(grid.rows.size())) return;
        if (!grid.cell_text(rr, "amt").empty()) return;
        std::int64_t others = 0;
        for (int i = 0; i < static_cast<int>(grid.rows.size()); ++i)
            if (i != rr) others += parse_amount(grid.cell_text(i, "amt"));
        grid.rows[static_cast<std::size_t>(rr)]["amt"] = format_paise(amount - others, true);
    };
    g->footer = [gp = g.get(), amount] {
        std::int64_t S = 0;
        for (int i = 0; i < static_cast<int>(gp->rows.size()); ++i) S += parse_amount(gp->cell_text(i, "amt"));
        return "Allocated " + format_paise(S) + " of " + format_paise(amount);
    };
    g->on_accept = [this, row, amount](GridPopup& grid) {
        std::vector<CcAlloc> out;
        std::int64_t total = 0;
        for (int i = 0; i < static_cast<int>(grid.rows.size()); ++i) {
            const CostCentre* c = books().cost_centre_by_name(grid.cell_text(i, "cc"));
            if (!c) throw std::runtime_error("Select a cost centre");
            const std::int64_t v = parse_amount(grid.cell_text(i, "amt"));
            out.push_back({c->id, v});
            total += v;
        }
        // An empty grid is accepted and clears the line's allocations. Once there are rows, they
        // must cover the whole amount.
        if (!out.empty() && total != amount) throw std::runtime_error("Allocate the full amount: " + format_paise(amount));
        if (row < static_cast<int>(lines.size())) lines[static_cast<std::size_t>(row)].ccs = out;
        dirty = true;
    };
    app_.push(std::move(g));
}

// Asks for the consignee's details only when the consignee is somebody other than the party. The
// comparison ignores case and surrounding blanks, as the Ship To line on the form does.
void VoucherScreen::ship_popup() {
    if (trim(ship_name).empty() || lower(trim(ship_name)) == lower(trim(party))) return;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Ship To (consignee): " + ship_name;
    f->popup = true;
    f->popup_width = 760;
    f->prompt.clear();
    FormField addr("addr", "Address", kText);
    addr.width = 420;
    FormField state("state", "State", kList);
    state.list = state_list;
    state.list_title = "List of States";
    FormField gstin("gstin", "GSTIN/UIN", kText);
    f->fields = {addr, state, gstin};
    f->values["addr"] = ship_addr;
    // With no state recorded yet, the company's own is offered, and accepting the form unchanged
    // stores it.
    f->values["state"] = ship_state.empty() ? books().company.state : ship_state;
    f->values["gstin"] = ship_gstin;
    f->notes = {"Bill To stays the party; goods go to this address. Place of supply follows the party."};
    f->show_notes = true;
    f->on_accept = [this](FormEditor& form) {
        std::string g = trim(form.values["gstin"]);
        for (char& ch : g)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        // A blank GSTIN is allowed. Otherwise the length is tested first, so the check digit is
        // worked out only on 15 characters, already in capitals.
        if (!g.empty() && (g.size() != 15 || !gstin_check_ok(g)))
            throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
        ship_addr = form.values["addr"];
        ship_state = form.values["state"];
        ship_gstin = g;
        dirty = true;
        // This handler closes the form itself, and does so last, once all the values have been
        // read from it. A refused GSTIN throws earlier and leaves the form open with nothing
        // stored.
        app_.pop();
    };
    app_.push(std::move(f));
}

}  // namespace classic
