#pragma once
// The Modern service job form: one repair, installation or service visit
// taken in for a customer, with its status, charges and history, saved and
// deleted through the quick layer's service jobs, shared by WhatsApp.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/screen.h"

namespace mui {

class JobForm : public MScreen {
public:
    // job: the id of a saved job in svc_jobs; 0 for a new one.
    JobForm(App& app, std::int64_t job);

    std::int64_t id = 0;
    std::vector<quick::JobLog> history;  // as loaded on opening, oldest first

    // The job as the fields stand, on top of the stored one; the charges read
    // strictly ("Not a number: ..." when they do not read).
    quick::Job collect();
    void do_save();
    void confirm_delete();
    // The WhatsApp message of the job from the current field texts.
    std::string share_text();

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

private:
    void add_fields(const quick::Job& job);
    const std::vector<Option>& staff();

    DocLists lists_;              // customers and items, once per form
    std::vector<Option> staff_;   // employees, then users; once per form
    bool staff_read_ = false;
    std::string number_;          // the saved job's number
};

// Adds a field to the form's kit whose change marks the form changed; a
// number field is right-aligned. Returns the kit's copy.
Field& add_form_field(MScreen& form, const std::string& key, FK kind, const std::string& label,
                      const std::string& text);

// Paise of a typed amount: blank is 0; a text that does not read (letters,
// exponents, beyond ten lakh crore rupees) throws "Not a number: " + text.
std::int64_t typed_amount(const std::string& text);

// The employees (hint "employee"), then the company's users whose names,
// ignoring case, are not listed yet (hint "user").
std::vector<Option> staff_options(App& app);

// Fills hooks().open_job: the form opens for a login with the right "service".
void install_job_form();

}  // namespace mui
