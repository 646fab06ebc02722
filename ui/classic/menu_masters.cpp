// The master creation and alteration menus, and the voucher type chooser that
// starts a voucher of a base type (with the F11 feature the base needs).
#include <algorithm>

#include "app/app.h"
#include "books/books.h"
#include "ui/classic/gateway.h"
#include "ui/classic/masters/multi_grid.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"
#include "ui/classic/pickers.h"

namespace classic {

// Builds the menu that creates or alters masters, and turns a voucher base type into a concrete
// type to open. Menu rows capture the app pointer, a kind key and the alter flag, check for an
// open company again when run, and then push a picker, a form or a multi-entry grid. open_vtype
// checks the feature, collects and sorts the active names, and ends in a voucher screen, the
// caller's callback or a TypePick. open_last_vtype tries the remembered name first and falls back
// on open_vtype.
void masters_menu(App& app, bool alter) {
    if (!require_company(app)) return;
    App* a = &app;
    const auto& kinds = master_kinds();
    auto row = [&](std::size_t i) -> std::pair<std::string, std::function<void()>> {
        const std::string key = kinds[i].key;
        return {kinds[i].name, [a, key, alter] {
                    if (!require_company(*a)) return;
                    if (alter) {
                        open_alter_list(*a, key);
                        return;
                    }
                    // Id 0 and an empty name ask for a blank form, where open_alter_list passes
                    // the picked id. A null form is not pushed.
                    if (auto s = make_master_form(*a, key, 0, {}, {})) a->push(std::move(s));
                }};
    };
    MenuRows rows;
    rows.push_back({"#Accounting Masters", {}});
    // Rows are picked by position in master_kinds(): 0 to 4 stand under Accounting, 5 to 9 under
    // Inventory, 10 and 11 under Payroll. Reordering that table moves rows under the wrong
    // heading.
    for (std::size_t i = 0; i < 5; ++i) {
        if (kinds[i].key == "cc" && !feature_on(app.books, "costcentre")) continue;
        rows.push_back(row(i));
    }
    if (app.books.company.f_inventory) {
        rows.push_back({"#Inventory Masters", {}});
        for (std::size_t i = 5; i < 10; ++i) {
            if (kinds[i].key == "godown" && !feature_on(app.books, "godowns")) continue;
            rows.push_back(row(i));
        }
    }
    if (feature_on(app.books, "payroll")) {
        rows.push_back({"#Payroll Masters", {}});
        rows.push_back(row(10));
        rows.push_back(row(11));
    }
    rows.push_back({"#Multiple Masters", {}});
    for (const auto& [kind, caption] : masters::multi_master_kinds(app)) {
        // The row outlives this loop, so it keeps its own string. Capturing the structured binding
        // directly is not allowed before C++20.
        const std::string k = kind;
        rows.push_back({caption, [a, k, alter] {
                            if (require_company(*a)) a->push(masters::make_multi_master(*a, k, alter));
                        }});
    }
    app.push(make_menu(alter ? "Master Alteration" : "Master Creation", rows, false));
}

bool vtype_name_less(const std::string& a, const std::string& b, const std::string& base) {
    const bool ea = a == base, eb = b == base;
    // With base "Sales", the names "Cash Sales", "Export Sales" and "Sales" sort as "Sales", "Cash
    // Sales", "Export Sales". Two names that both match the base fall through to a < b, which
    // keeps the ordering strict as the sort requires.
    if (ea != eb) return ea;
    return a < b;
}

namespace {

// The F11 feature a base type needs, with its caption; empty key: none.
struct NeededFeature {
    const char* key;
    const char* caption;
};

NeededFeature feature_for_base(const std::string& base) {
    if (base == "Credit Note" || base == "Debit Note") return {"cdnotes", "Use debit and credit notes"};
    if (base == "Sales Order" || base == "Purchase Order") return {"orders", "Enable purchase/sales order processing"};
    if (base == "Delivery Note" || base == "Receipt Note")
        return {"tracking", "Use tracking numbers (delivery and receipt notes)"};
    if (base == "Rejections In" || base == "Rejections Out")
        return {"rejections", "Use rejection inward and outward notes"};
    if (base == "Payroll") return {"payroll", "Maintain payroll"};
    if (base == "Memorandum" || base == "Reversing Journal")
        return {"optional", "Use reversing journals and optional vouchers"};
    return {"", ""};
}

void open_voucher(App& app, const std::string& name) {
    if (auto s = make_voucher_screen(app, name, 0)) app.push(std::move(s));
}

}  // namespace

void open_vtype(App& app, const std::string& base, std::function<void(const std::string&)> chosen) {
    if (!require_company(app)) return;
    const NeededFeature need = feature_for_base(base);
    // An empty key, as for base "Sales", skips the check.
    if (*need.key && !feature_on(app.books, need.key)) {
        app.show_message(std::string("Enable '") + need.caption + "' in F11 (Company Features)", true);
        return;
    }
    std::vector<std::string> names;
    for (const VoucherType& t : app.books.vtypes)
        if (t.base == base && t.active) names.push_back(t.name);
    if (names.empty()) {
        app.show_message("No active voucher type of type " + base, true);
        return;
    }
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return vtype_name_less(a, b, base); });
    // Without a callback the first sorted name opens even when there are several, so the type
    // named like its base wins. The picker appears only for two or more names with a callback.
    // front() is valid because the empty case has already returned.
    if (names.size() == 1 || !chosen) {
        if (chosen) chosen(names.front());
        else open_voucher(app, names.front());
        return;
    }
    auto pick = std::make_unique<TypePick>();
    pick->names = names;
    pick->text = names.front();
    pick->on_pick = std::move(chosen);
    app.push(std::move(pick));
}

void open_last_vtype(App& app, const std::string& scope, const std::string& base) {
    if (!require_company(app)) return;
    const std::string name = app.books.get_meta("cfg.last_vtype." + scope, "");
    // A name that no longer exists or belongs to an inactive type falls through to the base type.
    if (const VoucherType* t = app.books.vtype_by_name(name); t && t->active) {
        open_voucher(app, t->name);
        return;
    }
    // The empty callback makes open_vtype open its first name instead of asking.
    open_vtype(app, base, {});
}

}  // namespace classic
