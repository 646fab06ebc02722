#pragma once
// The Modern expense and asset bill form: a bill for an expense or for a
// fixed asset with its GST rate, the input tax credit choice and where it was
// paid from, a live tax summary, saved, deleted and printed through the quick layer.
#include <cstdint>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/screen.h"

namespace mui {

class ExpenseForm : public MScreen {
public:
    // asset: a fixed-asset purchase, else an expense; voucher 0 for a new bill.
    ExpenseForm(App& app, bool asset, std::int64_t voucher);

    bool asset = false;
    std::int64_t voucher = 0;               // the saved bill shown; 0 new
    std::int64_t branch = -1, tender = -1;  // the entry's place; -1 not chosen

    // The bill as the fields stand; amounts and rates read strictly ("Not a
    // number: ..." when one does not read).
    quick::Expense collect();
    void do_save();
    void confirm_delete();
    void share();

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

private:
    void add_fields(const quick::Expense& e);
    void head_changed();
    // The rate field's text reads above 0 (a text that does not read: no).
    bool taxed();
    std::vector<Option> paid_choices();

    DocLists lists_;                         // parties and money accounts, once per form
    std::vector<Option> heads_, rates_;      // read once per form
    bool heads_read_ = false, rates_read_ = false;
    std::string number_;                     // the saved bill's number
};

// Fills hooks().open_expense.
void install_expense_form();

}  // namespace mui
