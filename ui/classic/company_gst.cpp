// The State list entries, the GST summary line and the Company GST Details
// form with its callbacks. The form edits a copy of the features form's GST
// settings and writes them back only when accepted.
#include "ui/classic/company_gst.h"

#include "app/app.h"
#include "books/states.h"
#include "foundation/text.h"
#include "ui/classic/commit_rules.h"

namespace classic {

// Supplies the State list, GST summary, GSTIN check and GST details form used by the company
// forms. The details form works on its own copy of the shared settings; accepting it checks the
// GSTIN, writes the copy back and closes the form, while saving to the books is left to others.
// This function holds the one set of hooks, empty until other parts fill them, and
// open_gstin_fetch goes through it. Fetched details come back through a callback that first asks
// screen_on_stack whether the form still exists.
CompanyHooks& company_hooks() {
    static CompanyHooks h;
    return h;
}

// Only addresses are compared and s is never followed, so it may point to a screen that is already
// destroyed.
bool screen_on_stack(App& app, const Screen* s) {
    for (const auto& p : app.screens)
        if (p.get() == s) return true;
    return false;
}

std::vector<Opt> state_list() {
    std::vector<Opt> out;
    for (const std::string& name : state_names()) out.push_back(Opt{name});
    return out;
}

std::string gst_summary(const GstSettings& gst) {
    // Looks keys up with find because the map is const, and a summary must not add missing keys to
    // the settings.
    auto get = [&gst](const char* key) {
        auto it = gst.find(key);
        return it == gst.end() ? std::string() : it->second;
    };
    const std::string gstin = get("gstin");
    return get("reg") + (gstin.empty() ? "  (no GSTIN)" : "  " + gstin) + "  " + get("state");
}

namespace {

// Changes only a to z and leaves every other byte alone, whatever the locale.
std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// The accept callback holds its own share of the settings, so they outlive the form that opened
// this one.
std::unique_ptr<FormEditor> gst_details_form(App& app, std::shared_ptr<GstSettings> gst) {
    auto f = std::make_unique<FormEditor>();
    FormEditor* form = f.get();
    f->title_text = "Company GST Details";
    f->popup = true;
    f->popup_width = 720;
    f->prompt.clear();
    GstSettings& m = *gst;
    // A setting that is missing is added to the shared map as an empty text by this lookup.
    for (const char* key : {"state", "reg", "gstin", "from", "period", "regfrom", "comp"}) f->values[key] = m[key];
    // Shown only: the history is read from hist_text and not written back on accept.
    f->values["hist"] = m["hist_text"];
    // The type at opening, kept by value. Opened as Regular and switched to Composition, the form
    // shows both the date and the tax % field; switched back, it hides both. Opened again after an
    // accept, it starts from the accepted type.
    const std::string started_reg = m["reg"];

    FormField state("state", "State", kList);
    state.list = state_list;
    state.list_title = "List of States";
    FormField reg("reg", "Registration type", kList);
    reg.list = [] { return make_opts({"Regular", "Composition"}); };
    reg.list_title = "Registration Types";
    FormField regfrom("regfrom", "  Changed type applicable from", kDate);
    regfrom.show_if = [form, started_reg] { return form->values["reg"] != started_reg; };
    FormField comp("comp", "  Composition tax % on turnover", kNumber);
    comp.show_if = [form] { return form->values["reg"] == "Composition"; };
    FormField gstin("gstin", "GSTIN/UIN", kText);
    gstin.upper = true;
    FormField from("from", "GST applicable from", kDate);
    FormField period("period", "Periodicity of GSTR-1", kList);
    period.list = [] { return make_opts({"Monthly", "Quarterly"}); };
    period.list_title = "Periodicity";
    FormField hist("hist", "Registration history", kReadOnly);
    hist.width = 440;
    hist.show_if = [form] { return !form->values["hist"].empty(); };
    f->fields = {state, reg, regfrom, comp, gstin, from, period, hist};

    // Shown under the fields: what the two registration types mean.
    f->notes = {"Composition: sales are Bills of Supply - no GST is charged on sales invoices.",
                "Regular: CGST+SGST within " + app.books.company.state + ", IGST for other states."};
    f->show_notes = true;

    f->keys.push_back(alt_form_key('L', "Fetch GSTIN Details", [form, &app] {
        open_gstin_fetch(app, form->values["gstin"], [form, &app](const GstinDetails& d) {
            if (screen_on_stack(app, form)) apply_gstin_to_gst_details(*form, d);
        });
    }));
    f->on_change = gst_details_gstin_changed;
    f->on_accept = [gst](FormEditor& fe) { save_gst_details(fe, *gst); };
    return f;
}

// The error is thrown on unchanged after the focus has moved, so the caller still shows the
// original refusal.
void check_gstin_on_form(FormEditor& form, const std::string& gstin, const std::string& state) {
    try {
        check_company_gstin(gstin, state);
    } catch (const std::runtime_error&) {
        form.focus("gstin");
        throw;
    }
}

void save_gst_details(FormEditor& form, GstSettings& gst) {
    // Checked before the first write, so a refused GSTIN leaves the shared settings as they were.
    check_gstin_on_form(form, form.values["gstin"], form.values["state"]);
    gst["state"] = form.values["state"];
    gst["reg"] = form.values["reg"];
    gst["gstin"] = upper_ascii(form.values["gstin"]);
    // Both the date and the tax % are copied even while their fields are hidden.
    for (const char* key : {"from", "period", "regfrom", "comp"}) gst[key] = form.values[key];
    if (form.app) form.app->pop();
}

// Unlike the company form, this replaces a State already chosen whenever the first two characters
// give one. Shorter texts and unknown codes leave it alone.
void gst_details_gstin_changed(FormEditor& form, const std::string& key) {
    if (key != "gstin") return;
    const std::string& g = form.values["gstin"];
    if (g.size() < 2) return;
    const std::string state = gst_details_state(g);
    if (!state.empty()) form.values["state"] = state;
}

void apply_gstin_to_gst_details(FormEditor& form, const GstinDetails& d) {
    form.values["gstin"] = d.gstin;
    if (!d.state.empty()) form.values["state"] = d.state;
    // Any taxpayer type without "composition" in it, even an empty one, becomes Regular. If that
    // differs from the type at opening, the field for the change date appears.
    form.values["reg"] = lower(d.taxpayer_type).find("composition") != std::string::npos ? "Composition" : "Regular";
    form.dirty = true;
    form.rebuild();
    form.focus("gstin");
}

}  // namespace classic

// Without the hook only the error message is shown and done is never called, so callers must not
// wait for it.
void open_gstin_fetch(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> done) {
    if (classic::company_hooks().fetch_gstin) return classic::company_hooks().fetch_gstin(app, gstin, std::move(done));
    app.show_message("Fetching GSTIN details from the GST portal is not available in this build yet", true);
}
