// The GST rate forms: one new rate joins the company's rates in use, or the
// whole list is chosen from thirteen standard rates plus any others typed.
#include "ui/classic/masters/gst_rate_form.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "quick/conventions.h"
#include "quick/items.h"
#include "ui/classic/masters/forms.h"
#include "ui/classic/masters/item_form.h"

namespace classic::masters {

namespace {

// Builds the form that adds one GST rate and the form that replaces the whole list, both storing
// through the quick functions. On accept the store comes before the pop, so a refusal thrown there
// leaves the form open with its entries. The list form ties its Yes/No fields to this table by
// position, "r0" for the first rate up to "r12" for the last. The table's length and order must
// therefore agree with the two loops that count to 13.
const double kStandardRates[] = {0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};

std::string trim_ws_text(const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    // The last position exists because a first one was found. For " 7.5 " the positions are 1 and
    // 3, which gives three characters.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

void save_gst_rates(App& app, std::vector<double> rates) { quick::save_gst_rates(app.books, rates); }

void add_gst_rate(App& app, double rate) { quick::add_gst_rate(app.books, rate); }

// The kind and id go unused; they are there because form_builders calls every form with the same
// parameters.
std::unique_ptr<Screen> gst_rate_form(App& app, const std::string&, std::int64_t, Done done, const std::string& name) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = "GST Rate Creation";
    form->popup = true;
    form->popup_width = 520;
    form->values["rate"] = name;
    form->fields.push_back(FormField("rate", "GST rate %", kNumber, 0));
    App* a = &app;
    form->on_accept = [a, done](FormEditor& fe) {
        const std::string t = trim(fe.values["rate"]);
        if (t.empty()) throw std::runtime_error("Type the rate");
        const double rate = std::atof(t.c_str());
        add_gst_rate(*a, rate);
        a->pop();
        a->show_message("GST rate " + quick::format_g(rate) + "% is in use");
        // The caller gets the rate in format_qty's form, which is also how the item form writes
        // its GST rate.
        if (done) done(format_qty(rate));
    };
    return form;
}

std::unique_ptr<Screen> gst_rates_form(App& app) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = "GST Rates in Use";
    const std::vector<double> in_use = rates_in_use(app);
    std::string other;
    // Rates outside the table go into the free text: with 5, 14 and 18 in use, only "14" lands
    // there.
    for (double r : in_use)
        if (std::find(std::begin(kStandardRates), std::end(kStandardRates), r) == std::end(kStandardRates))
            other += (other.empty() ? "" : ", ") + quick::format_g(r);
    for (int i = 0; i < 13; ++i) {
        const std::string key = 'r' + std::to_string(i);
        const double rate = kStandardRates[i];
        form->values[key] = yes_no_text(std::find(in_use.begin(), in_use.end(), rate) != in_use.end());
        // The first seven rates, 0 to 5, fill the left column and those from 6 on the second.
        form->fields.push_back(FormField(key, "GST " + quick::format_g(rate) + " %", kYesNo, i < 7 ? 0 : 1));
    }
    form->values["other"] = other;
    FormField o("other", "Other rates (comma separated)", kText, 2);
    o.width = 300;
    form->fields.push_back(o);
    form->notes = {"Only these rates are offered where a GST rate is chosen (items, expenses). A rate already on an "
                   "item stays offered.",
                   "Alt+C on a GST rate field adds a rate."};
    form->show_notes = true;
    App* a = &app;
    form->on_accept = [a](FormEditor& fe) {
        // Starts empty, so a rate that is neither set to Yes nor typed drops out of use.
        std::vector<double> rates;
        for (int i = 0; i < 13; ++i)
            if (fe.values['r' + std::to_string(i)] == "Yes") rates.push_back(kStandardRates[i]);
        const std::string text = fe.values["other"];
        std::size_t pos = 0;
        // An empty text makes one pass and adds nothing. "14, 22" is cut at 0 to 2 and 3 to 6, and
        // the next start of 7 ends the loop.
        while (pos <= text.size()) {
            std::size_t end = text.find(',', pos);
            if (end == std::string::npos) end = text.size();
            const std::string piece = trim_ws_text(text.substr(pos, end - pos));
            // atof reads the leading number, so "14%" counts as 14; empty pieces between commas
            // are skipped.
            if (!piece.empty()) rates.push_back(std::atof(piece.c_str()));
            pos = end + 1;
        }
        if (rates.empty()) throw std::runtime_error("Keep at least one rate");
        save_gst_rates(*a, rates);
        a->pop();
        a->show_message("GST rates saved");
    };
    return form;
}

}  // namespace classic::masters
