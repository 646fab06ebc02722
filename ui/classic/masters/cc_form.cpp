// The cost centre and employee form: both are cost_centres rows; an employee
// also carries the personal, statutory and bank details payroll uses.
#include "app/app.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

namespace {

// Form key -> member of CostCentre for the plain texts.
struct TextMember {
    const char* key;
    // A pointer to member, so one loop can read or write this text in whichever CostCentre it is
    // given.
    std::string CostCentre::*member;
};
// Used in both directions: the opening copies these texts into the form's values and the save
// copies them back. A new plain text needs a row here and a field in the employee part below.
const TextMember kTexts[] = {
    {"desig", &CostCentre::designation}, {"empno", &CostCentre::emp_no}, {"gender", &CostCentre::gender},
    {"pan", &CostCentre::pan},           {"aadhaar", &CostCentre::aadhaar}, {"uan", &CostCentre::uan},
    {"pf", &CostCentre::pf},             {"esi", &CostCentre::esi},      {"bank", &CostCentre::bank},
    {"phone", &CostCentre::phone},       {"email", &CostCentre::email},  {"address", &CostCentre::address},
};

}  // namespace

// Serves two kinds. The kind decides the title and whether the employee fields are added; it is
// also handed to master_saved, so that the form opened after a creation is of the same kind.
std::unique_ptr<Screen> cc_form(App& app, const std::string& kind, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    const bool employee = kind == "employee";
    auto form = std::make_unique<FormEditor>();
    form->title_text = std::string(employee ? "Employee" : "Cost Centre") + (id ? " Alteration" : " Creation");
    CostCentre c;
    if (id) {
        const CostCentre* stored = b.cost_centre_by_id(id);
        if (!stored) throw std::runtime_error("Cost centre not found");
        c = *stored;
    } else {
        c.name = name;
    }
    auto& v = form->values;
    const CostCentre* parent = c.parent ? b.cost_centre_by_id(c.parent) : nullptr;
    v["name"] = c.name;
    // Parent 0 is shown as "Primary". The save turns "Primary" and an empty text back into 0.
    v["under"] = c.parent == 0 ? "Primary" : (parent ? parent->name : std::string());
    // A date of 0 means none and is shown as blank.
    v["join"] = c.joining ? stored_date_text(c.joining) : std::string();
    v["dob"] = c.dob ? stored_date_text(c.dob) : std::string();
    // Loaded for a plain cost centre too, although it has no fields for them. The save writes
    // every one of these texts back from the values, so one left out here would be blanked in the
    // record.
    for (const TextMember& t : kTexts) v[t.key] = c.*(t.member);

    App* a = &app;
    form->fields.push_back(FormField("name", "Name", kText));
    form->fields.push_back(list_field("under", "Under", [a] { return master_list(*a, "cc+primary"); }));
    form->fields.back().master = "cc";
    if (employee) {
        // Appends a copy of the field, so later settings must go to fields.back(), as the address
        // width does. A heading is given only with the first field of its block.
        auto add = [&](const char* key, const char* label, int kind_, int col, const char* heading = "") {
            FormField f(key, label, kind_, col);
            f.heading = heading;
            form->fields.push_back(f);
        };
        add("join", "Date of joining", kDate, 0);
        add("empno", "Employee Number", kText, 0, "General Information");
        add("desig", "Designation", kText, 0);
        // Pushed directly because add has no way to attach a list.
        form->fields.push_back(list_field("gender", "Gender", [] { return make_opts({"Male", "Female", "Other"}); }));
        add("dob", "Date of birth", kDate, 0);
        add("phone", "Phone no.", kText, 0);
        add("email", "E-mail", kText, 0);
        add("address", "Address", kText, 0);
        form->fields.back().width = 320;
        add("pan", "Income Tax Number (PAN)", kText, 1, "Statutory Details");
        add("aadhaar", "Aadhaar number", kText, 1);
        add("uan", "Universal Account Number (UAN)", kText, 1);
        add("pf", "PF account number", kText, 1);
        add("esi", "ESI number", kText, 1);
        add("bank", "Bank A/c / IFSC", kText, 1, "Bank Details");
    }
    // Starts again from the record as stored at the time of saving, so members the form does not
    // handle keep their current values. The copy also brings the id along.
    form->on_accept = [a, id, done, employee, kind](FormEditor& fe) {
        Books& bk = a->books;
        CostCentre r;
        if (id) {
            const CostCentre* stored = bk.cost_centre_by_id(id);
            if (!stored) throw std::runtime_error("Cost centre not found");
            r = *stored;
        }
        r.name = fe.values["name"];
        // An employee opened from a list of cost centres stays an employee.
        r.employee = employee || (id && r.employee);
        // Cleared first, so choosing "Primary" takes a centre out from under its former parent.
        r.parent = 0;
        const std::string under = fe.values["under"];
        if (!under.empty() && under != "Primary") {
            const CostCentre* p = bk.cost_centre_by_name(under);
            if (!p) throw std::runtime_error("Cost centre '" + under + "' not found");
            r.parent = p->id;
        }
        // Parsed for both kinds; without date fields the texts are still those set at the opening.
        r.joining = parse_date_text(fe.values["join"], bk.working_date);
        r.dob = parse_date_text(fe.values["dob"], bk.working_date);
        for (const TextMember& t : kTexts) r.*(t.member) = fe.values[t.key];
        // If this throws, master_saved is not reached and the form is not popped.
        bk.save_cost_centre(r);
        master_saved(*a, kind, id == 0, fe.values["name"], done);
    };
    // Employees are deleted under "cc" as well, since both kinds share one table.
    if (id) form->on_delete = [a, id] { a->books.delete_master("cc", id); };
    return form;
}

}  // namespace classic::masters
