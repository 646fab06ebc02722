// The Modern bank account form: fields from quick::load_bank, the card's
// layout with the UPI row shown only while UPI is on, and the save through
// quick::save_bank.
#include "ui/modern/bank_form.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "foundation/text.h"
#include "quick/masters.h"
#include "ui/modern/text.h"

namespace mui {

// Shows one bank account on a pop-up card and writes it back on save. The account is read from the
// books by its id or, for id 0, started from the caller's name and UPI flag. The constructor makes
// the fields under short keys, draw places them by those keys and save reads them back, so a key
// must be the same in all three.
BankForm::BankForm(App& app, std::int64_t account, const std::string& name, bool upi, SavedId on_saved)
    : MasterPopup(app, account != 0 ? "Bank Account" : "Add Bank Account", 720, 520, std::move(on_saved)),
      id(account) {
    quick::Bank rec;
    if (id != 0) {
        rec = quick::load_bank(app.books, id);
    } else {
        rec.name = name;
        rec.upi = upi;
    }
    add_entry("name", "Account name * (e.g. SBI Current)", rec.name);
    add_entry("acno", "Account number", rec.account_no);
    add_entry("ifsc", "IFSC", rec.ifsc);
    // The record holds paise and the box shows rupees: 1250050 goes to num_text as 12500.5, and
    // save turns the text back with parse_paise. An opening of 0 leaves the box blank.
    add_entry("open", "Opening balance", rec.opening != 0 ? num_text(static_cast<double>(rec.opening) / 100) : "",
              FK_NUMBER);
    add_choice("upi", "UPI / merchant QR comes into it", rec.upi ? "Yes" : "No", plain_options({"No", "Yes"}))
        .relayout = true;
    add_entry("upiid", "UPI ID (e.g. sharmastores@okhdfcbank)", rec.upi_id);
    add_entry("merchant", "Merchant / QR name", rec.qr_name);
    want_save([this] { save(); });
    kit.focus_key("name");
}

void BankForm::draw(Painter& p, const plat::Rect& rc) {
    const Columns g = draw_title(p, rc);
    kit.draw_field(p, "name", g.x, g.top + 68, g.c, kBoxHeight);
    kit.draw_field(p, "acno", g.x2, g.top + 68, g.c, kBoxHeight);
    kit.draw_field(p, "ifsc", g.x, g.top + 138, g.c, kBoxHeight);
    kit.draw_field(p, "open", g.x2, g.top + 138, g.c, kBoxHeight);
    kit.draw_field(p, "upi", g.x, g.top + 208, g.c, kBoxHeight);
    // Only the drawing depends on the choice. Both fields exist from the constructor on, which
    // lets save read them while they are hidden.
    if (is("upi", "Yes")) {
        kit.draw_field(p, "upiid", g.x, g.top + 278, g.c, kBoxHeight);
        kit.draw_field(p, "merchant", g.x2, g.top + 278, g.c, kBoxHeight);
    }
    draw_save_cancel(p, g.card);
}

void BankForm::save() {
    try {
        quick::Bank rec;
        rec.id = id;
        rec.name = trim(kit.value("name"));
        rec.account_no = kit.value("acno");
        rec.ifsc = kit.value("ifsc");
        rec.opening = parse_paise(kit.value("open"));
        rec.upi = is("upi", "Yes");
        // Kept as they stand also while UPI is off and they are hidden.
        rec.upi_id = kit.value("upiid");
        rec.qr_name = kit.value("merchant");
        // The name was trimmed above, so one made of spaces alone is refused too. The throw lands
        // in the catch below and nothing is written.
        if (rec.name.empty()) throw std::runtime_error("Enter the account name");
        finish(quick::save_bank(app->books, rec), "Bank account saved: " + rec.name);
    } catch (const std::exception& ex) {
        refuse(ex);
    }
}

void open_bank_form(App& app, std::int64_t id, const std::string& name, bool upi, SavedId done) {
    app.push(std::make_unique<BankForm>(app, id, name, upi, std::move(done)));
}

}  // namespace mui
