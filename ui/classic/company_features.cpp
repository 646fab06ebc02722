// The company features form (F11). Its save writes the company settings, the
// feature switches and the invoice lines in one savepoint, so a failure keeps
// the old settings whole, in the database and in memory.
#include "ui/classic/company_features.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/gst_rates.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/masters/amounts.h"

namespace classic {

namespace {

// The feature switches saved from Yes/No values of the same name.
const char* const kFeatureKeys[] = {"billwise", "costcentre", "interest", "payroll", "cdnotes", "optional",
                                    "godowns",  "orders",     "tracking", "rejections", "discount", "gst",
                                    "rcm",      "eco",        "branches", "tenders"};

// Overloads the yes_no of commit_rules.h that takes a text. A char pointer passed to yes_no would
// pick this one, because pointer to bool beats the conversion to std::string.
const char* yes_no(bool on) { return on ? "Yes" : "No"; }

// The decimal number at the start of a text (0 when it does not start with one).
double leading_number(const std::string& text) {
    std::size_t i = 0;
    // A sign counts only as the first character, and reading stops at the first other character:
    // "1.5 %" gives 1.5. Exponents are not read.
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' ||
                               (i == 0 && (text[i] == '-' || text[i] == '+'))))
        ++i;
    return parse_double(text.substr(0, i));
}

// PAN without spaces, upper-cased; empty, or 5 letters, 4 digits and a letter.
std::string checked_pan(const std::string& typed) {
    std::string pan;
    for (char c : typed)
        if (c != ' ') pan += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (pan.empty()) return pan;
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool ok = pan.size() == 10;
    // Indexes 5 to 8 must be digits and the rest letters. The length test comes first, so the loop
    // does not read past a shorter text.
    for (std::size_t i = 0; ok && i < 10; ++i) ok = (i >= 5 && i <= 8) ? digit(pan[i]) : letter(pan[i]);
    if (!ok) throw std::runtime_error("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    return pan;
}

}  // namespace

// Turns the stored history, entries of "date|type" joined by ';', into a readable line.
// "0|Regular;20260701|Composition" becomes "Regular till 30-Jun-26, Composition from 1-Jul-26".
// Date 0 means from the start and prints no "from".
std::string reg_history_text(const std::string& history) {
    struct Entry {
        int date;
        std::string type;
    };
    std::vector<Entry> entries;
    std::size_t start = 0;
    // The last entry has no ';' after it: cut becomes the length, and start then moves one past
    // it, which ends the loop. An empty history makes one pass, finds no '|' and gives an empty
    // text.
    while (start <= history.size()) {
        std::size_t cut = history.find(';', start);
        if (cut == std::string::npos) cut = history.size();
        const std::string part = history.substr(start, cut - start);
        const std::size_t bar = part.find('|');
        if (bar != std::string::npos) {
            const std::string head = part.substr(0, bar);
            std::size_t digits = 0;
            while (digits < head.size() && head[digits] >= '0' && head[digits] <= '9') ++digits;
            entries.push_back({digits ? parse_int(head.substr(0, digits)) : 0, part.substr(bar + 1)});
        }
        start = cut + 1;
    }
    // Entries are stored in the order they were saved, which need not be by date, and each "till"
    // needs the next later entry. The stable sort keeps entries of the same date in their saved
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ", ";
        out += entries[i].type;
        if (entries[i].date != 0) out += " from " + date_text(entries[i].date);
        // A type holds until the day before the next one begins.
        if (i + 1 < entries.size()) out += " till " + date_text(add_days(entries[i + 1].date, -1));
    }
    return out;
}

void FeatForm::refresh() {
    if (refresh_hook) refresh_hook();
    if (!advance_pending) return;
    // The flag is cleared before the move, so that a refresh set off by the move cannot advance
    // the focus a second time. The move is skipped when the current field is no longer among the
    // cells.
    advance_pending = false;
    if (find_cell(cur_key) >= 0) move_focus(+1);
}

void FeatForm::fit_columns(Painter& p, int width) {
    // Measuring and rebuilding happen only when the width changes, although paint calls this each
    // time. A change of labels alone does not refit the columns.
    if (width == fitted_width_) return;
    fitted_width_ = width;
    int left = 0, right = 0;
    // The conditional picks which of the two maxima is updated, so each column gets the width of
    // its own longest label.
    for (const FormField& f : fields) (f.column == 1 ? right : left) = std::max(f.column == 1 ? right : left,
                                                                                 p.text_width(f.label, 0));
    // Two columns when each label, a Yes/No box and (on the right) a PAN or
    // CIN box fit side by side; else one column, the right one's fields
    // under the left one's.
    const int left_w = left + 24, right_w = right + 24;
    // With longest labels of 300 and 280, left_w is 324 and right_w 304, and the sum is 1026: from
    // that width on there are two columns, with the right one starting at 468.
    const bool two = 24 + left_w + 80 + 40 + right_w + 230 + 24 <= width;
    one_column = !two;
    // In one column the right side's fields share the left label width, so the wider of the two is
    // needed.
    label_width = std::max(left_w, two ? left_w : right_w);
    right_x = 24 + left_w + 80 + 40;
    right_label_width = right_w;
    if (!cells.empty()) rebuild();  // the focus stays where it was
}

void FeatForm::paint(Painter& p, const plat::Rect& r) {
    // Emptied before each paint, so a click cannot hit a button left from an earlier one;
    // paint_footer fills it again when it draws the button.
    save_box_ = {};
    if (app && !app->classic_mode) {
        // The footer height and the columns have to be set before the base class paints the form
        // with them.
        footer_height = 64;
        fit_columns(p, r.width());
    }
    FormEditor::paint(p, r);
}

void FeatForm::paint_footer(Painter& p, const plat::Rect& r) {
    if (!app || app->classic_mode) return;
    const int y = r.y2 - footer_height;
    p.fill(r.x1, y, r.width(), footer_height, theme_card);
    p.hline(r.x1, r.x2, y, theme_border);
    const int bw = 130, bh = 42, bx = r.x2 - bw - 20, by = y + (footer_height - bh) / 2;
    p.round_rect(bx, by, bw, bh, 8, theme_accent);
    p.text(bx, by, bw, bh, "Save", rgb(255, 255, 255), 1, 'c');
    // Kept for click(), which has to test the same rectangle that was drawn.
    save_box_ = plat::Rect{bx, by, bx + bw, by + bh};
    // The hint gets what is left beside the button, and max keeps that width from going negative
    // in a narrow window.
    p.text(r.x1 + 20, by, std::max(0, bx - r.x1 - 40), bh, "Ctrl+S or Ctrl+A: save     Esc: back", theme_faint, 2,
           'l');
}

bool FeatForm::click(int x, int y) {
    // An empty box means no button was drawn, as in Classic mode, and the click goes to the form's
    // fields.
    if (save_box_.empty() || !save_box_.contains(x, y)) return FormEditor::click(x, y);
    key(Key{'A', 0, true, false, false});  // as Ctrl+A: the typed value first
    return true;
}

bool FeatForm::extra_key(const Key& k) {
    // Ctrl+S saves as Ctrl+A does (the Modern forms' key).
    if (k.ch == 0 && k.vk == 'S' && k.ctrl && !k.alt && !display_only) {
        return key(Key{'A', 0, true, false, false});
    }
    return FormEditor::extra_key(k);
}

std::unique_ptr<FeatForm> make_features(App& app) {
    Books& b = app.books;
    const CompanyInfo& c = b.company;
    auto f = std::make_unique<FeatForm>();
    // The callbacks below are stored in the form itself and use this plain pointer. The object
    // stays at the same address when the unique_ptr is returned, whereas a reference to the local
    // f would dangle.
    FeatForm* form = f.get();
    f->title_text = "Company Features - " + c.name;

    // The GST settings live outside the form's values, shared by this form, the GST details form
    // and the callbacks. They reach the company only through save_features, so leaving without
    // saving drops them.
    auto gst = std::make_shared<GstSettings>();
    GstSettings& m = *gst;
    m["state"] = c.state;
    // An empty type is shown as Regular, and save_features reads the old type the same way, so an
    // untouched form does not add an entry to the history.
    m["reg"] = c.gst_reg_type.empty() ? "Regular" : c.gst_reg_type;
    m["gstin"] = c.gstin;
    m["from"] = date_text(c.gst_from != 0 ? c.gst_from : c.books_from);
    m["period"] = c.gst_period.empty() ? "Monthly" : c.gst_period;
    m["regfrom"] = date_text(b.working_date);
    m["comp"] = format_qty(c.gst_comp_rate != 0 ? c.gst_comp_rate : 1);
    m["hist_text"] = reg_history_text(c.gst_reg_hist);

    auto& v = f->values;
    v["inventory"] = yes_no(c.f_inventory);
    // Every key of kFeatureKeys is loaded here and written back on save, so a switch that has no
    // field on the form would keep its setting.
    for (const char* key : kFeatureKeys) v[key] = yes_no(feature_on(b, key));
    // This field and "gstrates" open other forms instead of holding a setting: they start at No,
    // return to No when used, and are not saved.
    v["gstset"] = "No";
    v["gstinfo"] = gst_summary(m);
    v["tds"] = yes_no(b.get_meta("f_tds", "0") == "1");
    v["tcs"] = yes_no(b.get_meta("f_tcs", "0") == "1");
    v["tan"] = c.tan;
    v["pan"] = c.pan;
    v["cin"] = c.cin;
    v["toby"] = yes_no(b.get_meta("f_toby", "0") == "1");
    // On unless it was switched off, unlike the settings above whose default is "0".
    v["partybal"] = yes_no(b.get_meta("f_party_bal", "1") == "1");
    v["gstrates"] = "No";
    const std::vector<InvoiceExtra> extras = b.invoice_extras();
    for (const InvoiceExtra& e : extras) v["inv_" + e.key] = yes_no(e.enabled);

    auto yn = [](const char* key, const char* label, int column, const char* heading = "") {
        FormField fld(key, label, kYesNo, column);
        fld.heading = heading;
        return fld;
    };
    // Key and value are captured as plain pointers and read long after this call, so they must be
    // string literals.
    auto is = [form](const char* key, const char* value) {
        return [form, key, value] { return form->values[key] == value; };
    };
    std::vector<FormField>& fl = f->fields;
    fl.push_back(yn("billwise", "Maintain bill-wise details", 0, "Accounting Features"));
    fl.push_back(yn("costcentre", "Maintain cost centres", 0));
    fl.push_back(yn("interest", "Activate interest calculation", 0));
    fl.push_back(yn("cdnotes", "Use debit and credit notes", 0));
    fl.push_back(yn("optional", "Use reversing journals and optional vouchers", 0));
    fl.push_back(yn("payroll", "Maintain payroll", 0));
    fl.push_back(yn("toby", "Use To/By instead of Dr/Cr in vouchers", 0));
    fl.push_back(yn("partybal", "Parties as Debtors / Creditors by their balance", 0));
    fl.push_back(yn("inventory", "Integrate accounts and inventory", 0, "Inventory Features"));
    fl.push_back(yn("godowns", "Use godowns (multiple locations)", 0));
    fl.push_back(yn("orders", "Enable purchase / sales order processing", 0));
    fl.push_back(yn("tracking", "Use tracking numbers (delivery/receipt notes)", 0));
    fl.push_back(yn("rejections", "Use rejection inward and outward notes", 0));
    fl.push_back(yn("discount", "Use separate discount column in invoices", 0));
    // These are positions counted from 1: entries 10 to 14 run from godowns to discount and show
    // only while inventory is Yes. A field added or removed above them shifts the range, so the
    // numbers have to change with it.
    for (int i = 10; i <= 14; ++i) fl[i - 1].show_if = is("inventory", "Yes");
    fl.push_back(yn("branches", "Use branches", 0, "Plenar"));
    fl.push_back(yn("tenders", "Use tenders / sites", 0));
    fl.push_back(yn("gst", "Enable Goods and Services Tax (GST)", 1, "Statutory & Taxation"));
    FormField gstset = yn("gstset", "Set/alter GST details", 1);
    gstset.show_if = is("gst", "Yes");
    gstset.then = [form, gst, &app] {
        if (form->values["gstset"] != "Yes") return;
        // Set back to No before the details form opens, so that the field is ready to open it
        // again later.
        form->values["gstset"] = "No";
        app.push(gst_details_form(app, gst));
    };
    fl.push_back(gstset);
    FormField info("gstinfo", "  GST", kReadOnly, 1);
    info.show_if = is("gst", "Yes");
    fl.push_back(info);
    FormField rates = yn("gstrates", "Set GST rates in use", 1);
    rates.show_if = is("gst", "Yes");
    rates.then = [form, &app] {
        if (form->values["gstrates"] != "Yes") return;
        form->values["gstrates"] = "No";
        // The rates form comes through a hook that may not be set, in which case the user gets a
        // message.
        if (company_hooks().gst_rates_form)
            app.push(company_hooks().gst_rates_form(app));
        else
            app.show_message("The GST Rates in Use form is not available in this build yet", true);
    };
    fl.push_back(rates);
    FormField rcm = yn("rcm", "Use reverse charge (RCM) in sales / purchase", 1);
    rcm.show_if = is("gst", "Yes");
    fl.push_back(rcm);
    FormField eco = yn("eco", "Sales through e-commerce operators (Amazon, Flipkart...)", 1);
    eco.show_if = is("gst", "Yes");
    fl.push_back(eco);
    fl.push_back(yn("tds", "Enable Tax Deducted at Source (TDS)", 1));
    fl.push_back(yn("tcs", "Enable Tax Collected at Source (TCS)", 1));
    FormField tan("tan", "TAN registration number", kText, 1);
    // One TAN serves both taxes, so either switch shows it. save_features stores the value even
    // while the field is hidden.
    tan.show_if = [form] { return form->values["tds"] == "Yes" || form->values["tcs"] == "Yes"; };
    fl.push_back(tan);
    FormField pan("pan", "PAN/Income tax no.", kText, 1);
    pan.heading = "Tax Information";
    fl.push_back(pan);
    fl.push_back(FormField("cin", "Corporate Identity No. (CIN)", kText, 1));
    bool first = true;
    for (const InvoiceExtra& e : extras) {
        const std::string key = "inv_" + e.key;
        FormField fld(key, "Use " + e.caption + (e.worked_out ? " (worked out)" : " (amount typed)"), kYesNo, 1);
        if (first) fld.heading = "Lines in every invoice";
        first = false;
        // The three GST lines show only while GST is on. Hiding them does not change their
        // switches, which are saved along with the others.
        if (e.key == "cgst" || e.key == "sgst" || e.key == "igst") fld.show_if = is("gst", "Yes");
        fl.push_back(fld);
    }

    // Both callbacks rebuild the GST summary line: this one on a refresh, the next one when a
    // field of this form changes.
    f->refresh_hook = [form, gst] { form->values["gstinfo"] = gst_summary(*gst); };
    f->on_change = [gst](FormEditor& fe, const std::string&) { fe.values["gstinfo"] = gst_summary(*gst); };
    f->on_accept = [&app, gst](FormEditor& fe) { save_features(app, fe, *gst); };
    f->notes = {"Set/alter GST details = Yes opens State, Registration type (Regular / Composition), GSTIN and "
                "GSTR-1 periodicity."};
    // Starting measures; outside Classic mode fit_columns replaces them with measured ones at the
    // first paint.
    f->label_width = 330;
    f->right_x = 640;
    f->right_label_width = 300;
    for (FormField& fld : fl)
        if (fld.kind == kYesNo) fld.width = 70;
    return f;
}

void save_features(App& app, FormEditor& form, GstSettings& gst) {
    Books& b = app.books;
    auto& v = form.values;
    // The changes are made to a copy. A bad date or PAN throws before the savepoint is opened,
    // with the database and b.company untouched.
    CompanyInfo info = b.company;
    info.f_inventory = v["inventory"] == "Yes";
    info.state = gst["state"];
    info.gstin = gst["gstin"];
    const std::string old = info.gst_reg_type.empty() ? "Regular" : info.gst_reg_type;
    // The date and the history matter only when the type changed. A first change also records the
    // old type from date 0: Regular to Composition on 1 July 2026 gives
    // "0|Regular;20260701|Composition". Later changes are appended.
    if (gst["reg"] != old) {
        const int t = parse_date_text(gst["regfrom"], b.working_date);
        if (t == 0) throw std::runtime_error("Enter the date the new registration type applies from");
        std::string h = info.gst_reg_hist.empty() ? "0|" + old : info.gst_reg_hist;
        info.gst_reg_hist = h + ";" + std::to_string(t) + "|" + gst["reg"];
    }
    info.gst_reg_type = gst["reg"];
    info.gst_comp_rate = leading_number(gst["comp"]);
    // Zero, a negative rate or an empty text becomes 1, the same default that make_features shows.
    // Written as a negated test, it would catch a NaN too.
    if (!(info.gst_comp_rate > 0)) info.gst_comp_rate = 1;
    info.gst_period = gst["period"];
    info.gst_from = parse_date_text(gst["from"], info.books_from);
    info.pan = checked_pan(v["pan"]);
    info.cin = v["cin"];
    info.tan = v["tan"];

    // Settings, switches, invoice lines and the standard ledgers: all or none.
    const CompanyInfo before = b.company;
    try {
        // Declared inside the try so that it is destroyed, and the savepoint undone, before the
        // catch block starts reading the database again. Every write up to commit() belongs to it.
        db::Transaction tx(b.db);
        b.save_company(info);
        for (const char* key : kFeatureKeys) b.set_meta(std::string("f_") + key, v[key] == "Yes" ? "1" : "0");
        b.set_meta("f_tds", v["tds"] == "Yes" ? "1" : "0");
        b.set_meta("f_tcs", v["tcs"] == "Yes" ? "1" : "0");
        b.set_meta("f_toby", v["toby"] == "Yes" ? "1" : "0");
        b.set_meta("f_party_bal", v["partybal"] == "Yes" ? "1" : "0");
        for (const InvoiceExtra& e : b.invoice_extras())
            b.set_meta("inv_" + e.key, v["inv_" + e.key] == "Yes" ? "1" : "0");
        b.ensure_tax_ledgers();
        tx.commit();
    } catch (...) {
        // The savepoint was rolled back: the settings and masters held in
        // memory go back to what the database holds again.
        b.company = before;
        // A failure to reload is swallowed here so that the error passed on below is the one that
        // stopped the save.
        try {
            b.load_masters();
        } catch (const std::exception&) {
        }
        // Passing the error on skips the message and the pop, so the form is not closed and keeps
        // what was typed.
        throw;
    }
    app.show_message("Features saved");
    // Comes last because it may end the form that form, v and gst refer to; nothing may use them
    // afterwards.
    app.pop();
}

}  // namespace classic
