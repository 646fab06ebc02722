// The generate run: the Generate Sales form's values read into a request and
// checked, the planner built and stepped 50 slots at a time behind the
// progress screen, and the preview pushed on top of the form when it is done.
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "autoentry/preview.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "reports/screen.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/amounts.h"

namespace autoentry {

namespace {

// Reads the form's values by key; a missing key is an empty text.
class FormValues {
public:
    // Only a reference is kept, so the map must outlive this object and any text taken from it.
    explicit FormValues(const std::map<std::string, std::string>& v) : values_(v) {}
    // The static empty string gives a missing key something lasting to refer to, so callers may
    // hold the result as a reference, as `basis` does below.
    const std::string& operator[](const std::string& key) const {
        static const std::string none;
        const auto it = values_.find(key);
        return it == values_.end() ? none : it->second;
    }
    bool yes(const std::string& key) const { return (*this)[key] == "Yes"; }
    // A blank or non-numeric text reads as 0, which callers raise with std::max where at least 1
    // is needed.
    int count(const std::string& key) const { return std::atoi((*this)[key].c_str()); }

private:
    const std::map<std::string, std::string>& values_;
};

// A typed amount in paise: 0 for a text that is no amount; an amount beyond
// the program's limit is refused (it would otherwise read as no amount).
std::int64_t form_amount(const std::string& text) {
    const std::string t = trim(text);
    bool ok = false;
    const std::int64_t paise = reports::parse_amount_text(t, &ok);
    // The parser only says that it failed, so this loop finds out whether the text at least looks
    // like a number. "12 boxes" has letters and clears `numeric`, so a failed parse of it counts
    // as no amount and gives 0.
    bool numeric = !t.empty();
    bool digit = false;
    for (char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
        else if (c != ',' && c != '.' && c != '(' && c != ')' && c != '-' && c != ' ') numeric = false;
    }
    // A number-like text that the parser refused is reported as too large. The other two tests
    // catch an amount that did parse but lies beyond the limit on either side.
    if ((!ok && numeric && digit) || paise > kMaxRequestPaise || paise < -kMaxRequestPaise)
        throw std::runtime_error("The amount " + t + " is too large: the largest is " +
                                 format_paise(kMaxRequestPaise));
    return ok ? paise : 0;
}

// Gives 0 when no ledger has the trimmed name, so an unknown name and a blank field are not
// reported here.
std::int64_t ledger_id(Books& b, const std::string& name) {
    const Ledger* l = b.ledger_by_name(trim(name));
    return l ? l->id : 0;
}

// Calls `piece` with every trimmed piece of the text between commas (empty
// pieces included).
template <class Fn>
void for_each_piece(const std::string& text, Fn piece) {
    std::size_t start = 0;
    // The `<=` lets the last piece be seen even when it is empty: "a," has size 2, gives "a" from
    // 0, then "" from 2, and ends at start 3.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        piece(trim(std::string_view(text).substr(start, comma - start)));
        start = comma + 1;
    }
}

// "sunday, SATURDAY,,sunday" -> {"Saturday", "Sunday"}.
std::set<std::string> weekly_off_of(const std::string& text) {
    std::set<std::string> out;
    for_each_piece(text, [&out](std::string piece) {
        if (piece.empty()) return;
        // One spelling for each name lets the set drop duplicates typed in different cases. The
        // cast to unsigned char is needed because toupper and tolower are undefined for negative
        // char values. The names are not checked against the real weekdays.
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const auto c = static_cast<unsigned char>(piece[i]);
            piece[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
        }
        out.insert(piece);
    });
    return out;
}

// Every piece that reads as a date; a piece without a year or month takes it
// from the reference date.
std::set<int> holidays_of(const std::string& text, int reference) {
    std::set<int> out;
    for_each_piece(text, [&out, reference](const std::string& piece) {
        // parse_date_text gives 0 for a text it cannot read, so such a piece is dropped without an
        // error; a date typed twice is kept once.
        if (const int d = classic::parse_date_text(piece, reference); d != 0) out.insert(d);
    });
    return out;
}

}  // namespace

// Turns the form's texts into a SalesRequest and stops at the first bad value with a runtime_error
// whose text is meant for the user. It changes nothing in the books; besides the returned request,
// its one other output is `vtype_name`.
SalesRequest read_generate_form(App& app, const std::map<std::string, std::string>& values, const ItemRows& items,
                                std::string& vtype_name, std::uint32_t seed) {
    Books& b = app.books;
    const FormValues v(values);
    SalesRequest r;
    r.from = classic::parse_date_text(v["from"], b.working_date);
    r.to = classic::parse_date_text(v["to"], b.working_date);
    // 0 means an unreadable date, and it has to be ruled out before the comparison with the period
    // below means anything.
    if (r.from == 0 || r.to == 0 || r.to < r.from) throw std::runtime_error("Enter valid dates");
    if (r.from < app.period_from || r.to > app.period_to)
        throw std::runtime_error("The dates must be inside the current period (Alt+F2)");

    // Cleared first, so an unknown voucher type leaves the name empty instead of keeping the
    // caller's old text, and `r.vtype` keeps its default.
    vtype_name.clear();
    if (const VoucherType* t = b.vtype_by_name(trim(v["vtype"]))) {
        r.vtype = t->id;
        vtype_name = t->name;
    }
    r.party = ledger_id(b, v["party"]);
    r.sales = ledger_id(b, v["sales"]);
    r.cgst = ledger_id(b, v["cgst"]);
    r.sgst = ledger_id(b, v["sgst"]);
    r.igst = ledger_id(b, v["igst"]);
    r.round = v.yes("round");
    r.round_ledger = r.round ? ledger_id(b, v["roundl"]) : 0;
    r.allow_negative = v.yes("neg");
    const std::string& basis = v["basis"];
    // The form's wording is matched exactly and turned into the short codes used from here on. Any
    // other text, a missing one included, becomes "total", so rewording a choice on the form must
    // be repeated here.
    r.basis = basis == "Average amount per day"                       ? "avg"
              : basis == "Receipts (one invoice per receipt)"         ? "receipts"
              : basis == "Item-wise list (fixed quantity and value)" ? "items"
                                                                        : "total";
    r.total = form_amount(v["total"]);
    r.count = v.count("count");
    r.avg = form_amount(v["avg"]);
    // Blank or 0 becomes 1, and the upper bound is never below the lower: 5 and 3 give 5 to 5. The
    // line counts below follow the same rule.
    r.pdmin = std::max(v.count("pdmin"), 1);
    r.pdmax = std::max(v.count("pdmax"), r.pdmin);
    if (v["lines"] == "Single item") {
        r.lmin = r.lmax = 1;
    } else {
        r.lmin = std::max(v.count("lmin"), 1);
        r.lmax = std::max(v.count("lmax"), r.lmin);
    }
    r.txro = v.yes("txro");
    r.qdec = v.yes("qdec");
    if (v["pmode"] == "Profit % on cost") {
        // A blank must be refused here because atof would turn it into 0 without notice; a typed 0
        // is accepted.
        if (trim(v["ppct"]).empty()) throw std::runtime_error("Enter the profit %");
        r.profit_pct = std::atof(v["ppct"].c_str());
    }
    if (v["pmode"] == "Total profit amount") {
        r.profit_amount = form_amount(v["pamt"]);
        // form_amount gives 0 for a text that is no amount, so this one test catches blank,
        // unreadable, zero and negative entries.
        if (r.profit_amount <= 0) throw std::runtime_error("Enter the profit amount");
    }
    r.rledger = ledger_id(b, v["rledger"]);
    r.rparty = v.yes("rparty");
    r.rfrom = trim(v["rfrom"]).empty() ? 0 : ledger_id(b, v["rfrom"]);
    r.rnet = v.yes("rnet");
    // The cap is read and required only when splitting is on; otherwise `rcap` keeps its default
    // and the field's text is ignored.
    if (v.yes("rsplit")) {
        r.rcap = form_amount(v["rcap"]);
        if (r.rcap <= 0) throw std::runtime_error("Enter the most one invoice may be (e.g. 49,999)");
    }
    r.rsmall = v.yes("rsmall");
    r.rsmin = form_amount(v["rsmin"]);
    r.rsmax = form_amount(v["rsmax"]);
    // An upper bound of 0 skips this check, so a blank 'to' is not reported as less than 'from'.
    if (r.rsmall && r.rsmax > 0 && r.rsmax < r.rsmin)
        throw std::runtime_error("The invoice range: 'to' is less than 'from'");
    if (r.basis == "items") {
        r.ninv = v.count("ninv");
        for (const auto& row : items) {
            const FormValues rv(row);
            ListLine line;
            const std::string what = trim(rv["what"]);
            // The prefix is matched with its capitals and its space: "HSN 8471" gives the code
            // "8471". Any other text must be the name of a stock item, or the whole request is
            // refused.
            if (what.starts_with("HSN ")) {
                line.hsn = trim(std::string_view(what).substr(4));
            } else {
                const StockItem* it = b.item_by_name(what);
                if (!it) throw std::runtime_error("Not a stock item: " + what);
                line.item = it->id;
            }
            // A symbol that names no unit leaves `line.unit` at its default and raises no error.
            if (!rv["unit"].empty())
                if (const Unit* u = b.unit_by_symbol(trim(rv["unit"]))) line.unit = u->id;
            line.qty = std::atof(rv["qty"].c_str());
            line.value = form_amount(rv["value"]);
            line.with_tax = rv["vt"] == "With tax";
            r.items.push_back(std::move(line));
        }
        if (r.items.empty()) throw std::runtime_error("Set the item list (items or HSN with quantity and value)");
    }
    r.weekly_off = weekly_off_of(v["off"]);
    // Short dates are completed from the start of the run, not from the working date, so this must
    // come after `r.from` is set.
    r.holidays = holidays_of(v["hol"], r.from);
    r.seed = seed;
    return r;
}

void start_generate_run(App& app, FormEditor& form, const std::shared_ptr<ItemRows>& items) {
    std::string vtype_name;
    // Reading the form and building the planner happen before run_steps, so an exception from
    // either reaches the caller with no progress screen started. The tick count serves as the
    // seed, and a null `items` is read as an empty list.
    const SalesRequest request =
        read_generate_form(app, form.values, items ? *items : ItemRows{}, vtype_name, app.tick_count());
    // Shared because the step callback and the finishing callback both use the planner after this
    // function's own variable is gone. `a` and `f` are plain pointers, so the application and the
    // form must outlive the run.
    auto planner = std::make_shared<SalesPlanner>(app.books, request);
    App* a = &app;
    Screen* f = &form;
    app.run_steps(
        "Making the sales invoices",
        [planner](StepState& st) {
            // The planner keeps its own position in `next_slot`, so each call goes on where the
            // last one ended. The text counts planned invoices, which is a separate figure from
            // the slots worked through.
            const bool more = planner->step(50);
            st.done = static_cast<int>(planner->next_slot);
            st.total = static_cast<int>(planner->slots.size());
            st.text = int_text(static_cast<std::int64_t>(planner->planned.size())) + " invoice(s) made";
            return more;
        },
        [a, planner, f, request, vtype_name] {
            a->push(std::make_unique<SalesPreview>(*a, planner, request, vtype_name, f));
        },
        {}, "Stop making the invoices?");
}

}  // namespace autoentry
