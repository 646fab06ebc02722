// The shell describes its small forms (app/joins.h ShellForm) without knowing
// the toolkit; this turns such a description into a FormEditor pop-up.
#include "ui/classic/shell_forms.h"

#include "app/app.h"
#include "app/joins.h"
#include "ui/classic/form_editor.h"

namespace classic {

namespace {

std::unique_ptr<Screen> build(App& app, ShellForm form) {
    (void)app;
    auto f = std::make_unique<FormEditor>();
    f->title_text = form.title;
    f->popup = true;
    f->popup_width = form.width;
    f->values = form.values;
    f->notes = form.notes;
    f->show_notes = form.show_notes;
    f->prompt = form.prompt;
    for (const ShellField& sf : form.fields) {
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
    if (form.accept) {
        auto act = form.accept;
        f->on_accept = [act](FormEditor& fe) { act(fe.values); };
    }
    return f;
}

}  // namespace

void install_shell_forms() { joins().form = build; }

}  // namespace classic
