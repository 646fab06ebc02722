// The Generate Sales form: the period, the basis with its figures, invoices a
// day and items an invoice, the voucher type and ledgers, the stock and profit
// options, with the fields shown as the basis and the Yes/No choices ask.
#include "autoentry/generate_form.h"

#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/opt.h"

namespace autoentry {

namespace {

// These texts are both the choices offered and the values the conditions below compare with, so
// each must stay one shared constant.
constexpr const char* kBasisTotal = "Total amount for the period";
constexpr const char* kBasisAvg = "Average amount per day";
constexpr const char* kBasisReceipts = "Receipts (one invoice per receipt)";
constexpr const char* kBasisItems = "Item-wise list (fixed quantity and value)";

// The one editor of the whole program, made on first use, so it can be set however early; it is
// empty until set_item_list_editor is called.
ItemListEditor& list_editor() {
    static ItemListEditor editor;
    return editor;
}

// Ledgers passing the test, in the books' order.
std::vector<Opt> ledger_opts(Books& b, const std::function<bool(const Ledger&)>& test) {
    std::vector<Opt> out;
    for (const Ledger& l : b.ledgers)
        if (test(l)) out.push_back(Opt{l.name});
    return out;
}

// Name of the first ledger passing the test, or an empty text, which leaves the field's default
// blank.
std::string first_ledger(Books& b, const std::function<bool(const Ledger&)>& test) {
    for (const Ledger& l : b.ledgers)
        if (test(l)) return l.name;
    return {};
}

// The text of the read-only "listinfo" field; its wording for an empty list is repeated among the
// defaults below.
std::string list_info(const ItemRows& rows) {
    return rows.empty() ? std::string("(no line yet)") : int_text(static_cast<std::int64_t>(rows.size())) + " line(s)";
}

}  // namespace

// Replaces an editor set earlier; with an empty one, answering Yes to "Set the item list" raises
// an error.
void set_item_list_editor(ItemListEditor editor) { list_editor() = std::move(editor); }

// Builds the form and its defaults; no sale is made here. Accepting hands the form and the item
// rows to start_generate_run. Whether a field shows is decided by small tests on the form's
// current values, so an answer in one field can reveal or hide others.
void open_generate_sales(App& app) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    // Stays valid after the form is moved into `push`, since only the ownership moves. The
    // callbacks kept in the form use it and must not be called once the form is gone.
    FormEditor* f = form.get();
    // Shared by the accept callback and the list editor, so the rows live as long as either still
    // holds them.
    auto items = std::make_shared<ItemRows>();
    f->title_text = "Generate Sales";
    f->popup = true;
    f->popup_width = 1060;
    f->label_width = 290;
    f->right_x = 610;
    f->right_label_width = 210;
    f->prompt.clear();
    f->notes = {"Receipts: every receipt in the dates is sold once - one already sold (its sale not deleted) is left out.",
                "Items: what is in stock on each date (or anything bought, with negative stock), more of what was "
                "bought more.",
                "Rate: average cost + profit %. Tax from each item's GST rate; IGST for a party in another state. "
                "Alt+C on a ledger creates one."};

    // Makes a test that reads the value when called, not now. It keeps the two pointers rather
    // than copies, so pass literals or constants. A missing key counts as no match and, looked up
    // by `find`, is not added.
    auto is = [f](const char* key, const char* text) {
        return [f, key, text] {
            const auto it = f->values.find(key);
            return it != f->values.end() && it->second == text;
        };
    };
    // The exact opposite of `is`, so a missing key passes here.
    auto isnt = [is](const char* key, const char* text) {
        auto test = is(key, text);
        return [test] { return !test(); };
    };
    auto both = [](std::function<bool()> a, std::function<bool()> c) { return [a, c] { return a() && c(); }; };

    using namespace classic;
    // Appends a field and returns its index, not a reference, because a later push_back may move
    // the fields in memory. The width follows the kind: dates, amounts and numbers take the final
    // 140.
    auto add = [f](const char* key, const char* label, int kind, int column, std::function<bool()> show = {},
                   const char* heading = "") {
        FormField fd(key, label, kind, column);
        fd.show_if = std::move(show);
        fd.heading = heading;
        fd.width = kind == kText || kind == kList ? 260 : kind == kYesNo ? 60 : kind == kReadOnly ? 220 : 140;
        f->fields.push_back(std::move(fd));
        return f->fields.size() - 1;
    };
    // Gives the field at index `at` its choices. The source is a function, so each call reads the
    // books as they are then, including ledgers added since the form opened.
    auto list = [f](std::size_t at, std::function<std::vector<Opt>()> source, const char* title, bool ledger) {
        f->fields[at].list = std::move(source);
        f->fields[at].list_title = title;
        if (ledger) f->fields[at].master = "ledger";
    };
    // The list sources outlive this function, so they copy this pointer instead of referring to a
    // local.
    Books* bp = &b;
    // The names are copied into a vector because the braced list ends with the call. A ledger
    // under two of the groups is listed once, as the first match ends its test.
    auto ledgers_under = [bp](std::initializer_list<const char*> groups) {
        std::vector<const char*> g(groups);
        return [bp, g] {
            return ledger_opts(*bp, [bp, &g](const Ledger& l) {
                for (const char* name : g)
                    if (bp->group_is_under(l.grp, name)) return true;
                return false;
            });
        };
    };
    // Matches the ledger's duty head by its exact text, so a head with two spellings needs both
    // passed, as for SGST below.
    auto duty = [bp](std::initializer_list<const char*> heads) {
        std::vector<std::string> h(heads.begin(), heads.end());
        return [bp, h] {
            return ledger_opts(*bp, [&h](const Ledger& l) {
                for (const std::string& x : h)
                    if (l.duty_head == x) return true;
                return false;
            });
        };
    };

    // At most one of these four holds at a time, so the fields of the other bases stay hidden but
    // keep their values.
    const auto total = is("basis", kBasisTotal);
    const auto avg = is("basis", kBasisAvg);
    const auto rec = is("basis", kBasisReceipts);
    const auto itm = is("basis", kBasisItems);
    add("from", "From date", kDate, 0, {}, "Dates");
    add("to", "To date", kDate, 0);
    add("off", "Weekly off (blank = none)", kText, 0);
    add("hol", "Holidays (dates with commas)", kText, 0);
    // `add` runs first, as an argument, so the field exists by the time `list` reaches it by
    // index. The order of these calls is the order of the fields.
    list(add("basis", "Make the sales on", kList, 0, {}, "Basis"),
         [] { return make_opts({kBasisTotal, kBasisAvg, kBasisReceipts, kBasisItems}); }, "Basis", false);
    add("total", "Total amount (incl. tax)", kAmount, 0, total);
    add("count", "Invoices (blank = a day, below)", kNumber, 0, total);
    add("avg", "Amount a day (incl. tax)", kAmount, 0, avg);
    // The index is kept for the `then` action attached near the end.
    const std::size_t list_at = add("list", "Set the item list", kYesNo, 0, itm);
    add("listinfo", "  Item list", kReadOnly, 0, itm);
    add("ninv", "Invoices in all (blank = a day, below)", kNumber, 0, itm);
    list(add("rledger", "Receipts into (cash / bank ledger)", kList, 0, rec),
         ledgers_under({"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"}), "Cash / Bank", true);
    list(add("rfrom", "  Only receipts from (blank = all)", kList, 0, rec),
         [bp] {
             // The first choice has a detail text but no name, which is the blank that the label
             // explains; after it comes every ledger, not just parties.
             std::vector<Opt> out;
             Opt all;
             all.detail = "all receipts";
             out.push_back(all);
             for (const Ledger& l : bp->ledgers) out.push_back(Opt{l.name});
             return out;
         },
         "Receipts from", true);
    add("rparty", "Invoice in the name of the party that paid", kYesNo, 0, rec);
    add("rnet", "Less payments back to the same party", kYesNo, 0, rec);
    add("rsplit", "Split a big receipt into invoices", kYesNo, 0, rec);
    // Both tests are needed: "rsplit" keeps its Yes when the basis changes, and the cap would
    // otherwise show under another basis.
    add("rcap", "  One invoice at most", kAmount, 0, both(rec, is("rsplit", "Yes")));
    add("rsmall", "Many small invoices per receipt (cash)", kYesNo, 0, rec);
    add("rsmin", "  Invoice from (blank = as UPI receipts)", kAmount, 0, both(rec, is("rsmall", "Yes")));
    add("rsmax", "  Invoice to", kAmount, 0, both(rec, is("rsmall", "Yes")));
    // Hidden for receipts, where the receipts and not a daily range set the number of invoices.
    add("pdmin", "Invoices a day: at least", kNumber, 0, isnt("basis", kBasisReceipts), "Invoices");
    add("pdmax", "Invoices a day: at most", kNumber, 0, isnt("basis", kBasisReceipts));
    list(add("lines", "Items in an invoice", kList, 0), [] { return make_opts({"Single item", "Multiple items"}); },
         "Items in an invoice", false);
    add("lmin", "  Items: at least", kNumber, 0, is("lines", "Multiple items"));
    add("lmax", "  Items: at most", kNumber, 0, is("lines", "Multiple items"));

    // Offers active types based on Sales; the default further down uses the same test, so it is
    // one of these choices.
    list(add("vtype", "Voucher type", kList, 1, {}, "Invoice"),
         [bp] {
             std::vector<Opt> out;
             for (const VoucherType& t : bp->vtypes)
                 if (t.base == "Sales" && t.active) out.push_back(Opt{t.name});
             return out;
         },
         "Sales Voucher Types", false);
    // The party is hidden only when the basis is receipts and each invoice takes the payer's name.
    // "rparty" starts as Yes, so testing it alone would hide the party under the other bases too.
    const auto rparty_yes = both(rec, is("rparty", "Yes"));
    list(add("party", "Party (e.g. Cash)", kList, 1, [rparty_yes] { return !rparty_yes(); }),
         ledgers_under({"Cash-in-Hand", "Sundry Debtors", "Bank Accounts"}), "Party", true);
    list(add("sales", "Sales ledger", kList, 1), ledgers_under({"Sales Accounts"}), "Sales Ledgers", true);
    list(add("cgst", "CGST ledger", kList, 1, {}, "Tax ledgers"), duty({"CGST"}), "CGST", true);
    list(add("sgst", "SGST ledger", kList, 1), duty({"SGST", "SGST/UTGST"}), "SGST", true);
    list(add("igst", "IGST ledger (other states)", kList, 1), duty({"IGST"}), "IGST", true);
    add("round", "Round off the invoice total", kYesNo, 1);
    list(add("roundl", "Round off ledger", kList, 1, is("round", "Yes")),
         [bp] { return ledger_opts(*bp, [](const Ledger& l) { return l.roundoff; }); }, "Round Off", true);
    add("txro", "Taxable value in whole rupees", kYesNo, 1);
    add("qdec", "Quantity with unit decimals (kg)", kYesNo, 1, {}, "Stock");
    add("neg", "Allow negative stock", kYesNo, 1);
    // An item-wise list brings its own values, so the profit fields are left out for it.
    const auto not_items = isnt("basis", kBasisItems);
    list(add("pmode", "Profit", kList, 1, not_items, "Profit"),
         [] { return make_opts({"As in Profit Setting", "Profit % on cost", "Total profit amount"}); }, "Profit",
         false);
    add("ppct", "  Profit % on cost", kNumber, 1, both(not_items, is("pmode", "Profit % on cost")));
    add("pamt", "  Profit on the whole sale", kAmount, 1, both(not_items, is("pmode", "Total profit amount")));

    // Defaults.
    const int d = b.working_date;
    // First day of the working date's month: 20240517 becomes 20240501. If the current period
    // starts later, say on 20240510, that day is taken instead.
    int from = d / 100 * 100 + 1;
    if (app.period_from > from) from = app.period_from;
    std::string vtype;
    // The first active Sales type becomes the default; with none, the field starts blank.
    for (const VoucherType& t : b.vtypes)
        if (t.base == "Sales" && t.active) {
            vtype = t.name;
            break;
        }
    // Refers to `b` directly, which is fine because these tests are used up by first_ledger before
    // this function returns.
    auto under = [&b](const char* g) { return [&b, g](const Ledger& l) { return b.group_is_under(l.grp, g); }; };
    // Keys must match those given to `add`, and choices must match their offered texts letter for
    // letter, or the tests above fail. With the total basis set here, "total" and "count" are the
    // basis fields shown at first.
    f->values = {
        {"from", date_text(from)},
        {"to", date_text(d)},
        {"vtype", vtype},
        {"basis", kBasisTotal},
        {"pdmin", "1"},
        {"pdmax", "3"},
        {"rledger", first_ledger(b, under("Bank Accounts"))},
        {"rparty", "Yes"},
        {"rnet", "No"},
        {"rsplit", "No"},
        {"rcap", ""},
        {"rsmall", "No"},
        {"party", first_ledger(b, under("Cash-in-Hand"))},
        {"sales", first_ledger(b, under("Sales Accounts"))},
        {"cgst", first_ledger(b, [](const Ledger& l) { return l.duty_head == "CGST"; })},
        {"sgst", first_ledger(b, [](const Ledger& l) { return l.duty_head == "SGST/UTGST" || l.duty_head == "SGST"; })},
        {"igst", first_ledger(b, [](const Ledger& l) { return l.duty_head == "IGST"; })},
        {"round", "Yes"},
        {"roundl", first_ledger(b, [](const Ledger& l) { return l.roundoff; })},
        {"off", "Sunday"},
        {"neg", "No"},
        {"lines", "Multiple items"},
        {"lmin", "1"},
        {"lmax", "3"},
        {"txro", "No"},
        {"qdec", "No"},
        {"pmode", "As in Profit Setting"},
        {"list", "No"},
        {"listinfo", "(no line yet)"},
    };
    // Gives the remaining fields an empty entry. It has to follow the assignment above, which
    // replaces all the values.
    for (const char* k : {"total", "count", "avg", "ninv", "rfrom", "rsmin", "rsmax", "hol", "ppct", "pamt"})
        f->values[k] = "";

    App* a = &app;
    f->on_accept = [a, items](FormEditor& self) { start_generate_run(*a, self, items); };
    // Makes the Yes/No field work like a button: Yes is put back to No before the editor opens, so
    // it can be chosen again, even after the error below.
    f->fields[list_at].then = [a, f, items] {
        if (f->values["list"] != "Yes") return;
        f->values["list"] = "No";
        if (!list_editor()) throw std::runtime_error("The item list editor is not available in this build yet");
        // The editor works on the shared rows and calls back to refresh the line count; that
        // callback writes through `f`, so the form must still be open then.
        list_editor()(*a, items, [f, items] { f->values["listinfo"] = list_info(*items); });
    };
    app.push(std::move(form));
}

}  // namespace autoentry
