// The shell describes its small forms (app/joins.h ShellForm) without knowing
// the toolkit; this turns such a description into a FormEditor pop-up.
#include "ui/classic/shell_forms.h"

#include "app/app.h"
#include "app/joins.h"
#include "ui/classic/form_editor.h"

namespace classic {

namespace {

std::unique_ptr<Screen> build(App& app, ShellForm spec) {
    (void)app;
    auto f = std::make_unique<FormEditor>();
    f->title_text = spec.title;
    f->popup = true;
    f->popup_width = spec.width;
    f->values = spec.values;
    f->notes = spec.notes;
    f->show_notes = spec.show_notes;
    f->prompt = spec.prompt;
    for (const ShellField& sf : spec.fields) {
        FormField ff(sf.key, sf.label, sf.kind);
        ff.width = sf.width;
        ff.list_title = sf.list_title;
        if (!sf.list.empty()) {
            auto entries = sf.list;
            ff.list = [entries] {
                std::vector<Opt> out;
                for (const auto& e : entries) out.push_back(Opt{e});
                return out;
            };
        }
        f->fields.push_back(std::move(ff));
    }
    if (spec.accept) {
        auto act = spec.accept;
        f->on_accept = [act](FormEditor& form) { act(form.values); };
    }
    return f;
}

}  // namespace

void install_shell_forms() { joins().form = build; }

}  // namespace classic
