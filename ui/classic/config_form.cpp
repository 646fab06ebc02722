// The F12 configuration form: builds its fields from the screen's options,
// writes every option on accept and tells the screen its settings changed.
#include "ui/classic/config_form.h"

#include "app/app.h"
#include "ui/classic/form_editor.h"

namespace classic {

std::unique_ptr<FormEditor> make_config(App& app, Screen* screen) {
    const std::string scope = screen->config_scope();
    const std::vector<ConfigOption> options = screen->config_options();
    const std::string title = screen->title();
    auto form = std::make_unique<FormEditor>();
    const std::string voucher = "voucher.";
    // A scope such as "voucher.Sales" gives the title "Voucher type Sales"; for any other scope
    // the screen's own title is used.
    form->title_text = "Configuration (F12): " + (scope.compare(0, voucher.size(), voucher) == 0
                                                      ? "Voucher type " + scope.substr(voucher.size())
                                                      : title);
    form->popup = true;
    form->popup_width = 760;
    form->prompt = "Accept?";
    for (const ConfigOption& o : options) {
        FormField f(o.key, o.caption, o.choices.empty() ? kYesNo : kList, 0);
        f.width = 160;
        if (!o.choices.empty()) {
            // The choices are copied into the lambda because the list is asked for while the form
            // is open, long after the options vector of this function is gone.
            f.list = [choices = o.choices] {
                std::vector<Opt> v;
                for (const std::string& c : choices) {
                    Opt e;
                    e.text = c;
                    v.push_back(e);
                }
                return v;
            };
            f.list_title = o.caption;
        }
        form->fields.push_back(f);
        // The key must be built just as in on_accept below, or saved values would not be found
        // again. Without an open company there is no meta table to read, so the defaults are
        // shown.
        form->values[o.key] =
            app.company_open ? app.books.get_meta("cfg." + scope + "." + o.key, o.default_value) : o.default_value;
    }
    form->notes.push_back("These settings apply to this screen in this company, on this PC.");
    App* a = &app;
    // Every option is written, changed or not. The values are stored before config_changed is
    // called, so the screen below reads the new settings when it lays itself out again.
    form->on_accept = [a, scope, options, screen](FormEditor& f) {
        for (const ConfigOption& o : options) a->books.set_meta("cfg." + scope + "." + o.key, f.values[o.key]);
        a->pop();
        screen->config_changed();
        a->show_message("Configuration saved");
    };
    return form;
}

}  // namespace classic
