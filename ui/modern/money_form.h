#pragma once
// The Modern money form: a Payment-In, Payment-Out or paid Expense as a
// pop-up card, with the party's open bills (or an employee's unpaid salary
// months) in a table where the amount is spread over them. It saves through
// the quick layer; `install_money_forms` fills the payment and journal hooks.
//
//   money_form.cpp        opening, fields and their lists, keys, saving,
//                         deleting, sharing, the card's layout
//   money_form_bills.cpp  the bills: loading, filling, sums, the allocations
//                         a save collects, the summary line and the table
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quick/records.h"
#include "ui/modern/screen.h"

namespace mui {

class MoneyForm : public MScreen {
public:
    // kind "in", "out" or "expense"; voucher 0 for a new entry (then party,
    // when not 0, is the party it starts with).
    MoneyForm(App& app, const std::string& kind, std::int64_t voucher, std::int64_t party);

    std::string kind;                 // "in", "out" or "expense"
    std::int64_t voucher = 0;         // the saved voucher shown; 0 new
    std::vector<quick::Bill> bills;   // open bills of the current party
    std::int64_t bills_party = -1;    // whose bills were last loaded
    int first_row = 0;                // first bill row shown
    std::int64_t branch = -1, tender = -1;  // the entry's place; -1 not chosen
    bool show_discount = false, bill_options = true, ref_option = true, by_option = true;
    bool follow = false;              // the amount is worked out from the bills

    // ---- Screen ---------------------------------------------------------------
    bool key(const Key& k) override;
    void refresh() override;
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;
    bool wheel(int delta) override;

    std::string config_scope() override { return kind == "in" ? "payin" : "payout"; }
    void do_save();
    void share();
    void confirm_delete();

    // ---- bills (money_form_bills.cpp) --------------------------------------------
    void party_changed(bool user);
    bool salary_mode();
    bool bill_wise();
    __int128 allocated_total();
    __int128 settled_total();
    void fill_bill(const std::string& name);
    void toggle_bill(const std::string& name);
    void amount_from_bills();
    void bill_edited();
    // The payment-type code and allocations of a save (not in expense mode).
    void collect_allocations(quick::Money& m);
    // What a load of the bills could not read (the payroll missing); shown
    // in the table's place.
    std::string bills_problem;

private:
    // Facts about the party field's ledger, read when the party changes and
    // kept, so that no paint asks the company.
    struct PartyFacts {
        std::int64_t id = -1;        // the ledger they belong to; -1 none read
        bool exists = false;
        bool billwise = false;       // bill-wise, or a party ledger
        bool employee = false;       // marked employee and under "Employees"
        std::int64_t balance = 0;    // over all dates, debit positive
        std::string phone;
    };
    // A money account as the "Received in" / "Paid from" list offers it.
    struct Account {
        std::int64_t id = 0;
        std::string name, hint;
        bool cash = false, staff = false;
    };

    const PartyFacts& facts();
    std::int64_t party_id();          // the party field's id when its text is not blank
    void add_fields(const quick::Money& m);
    void load_accounts();
    std::vector<Option> account_choices();
    std::vector<Option> mode_choices();
    void mode_changed();
    void create_account(const std::string& name);
    void reload_lists();
    std::shared_ptr<const std::vector<Option>> parties();  // the party list, read at its first use
    // The saved callback of a master form opened from the list field `key`:
    // the lists are read again, the field takes the new ledger, focus moves on.
    std::function<void(std::int64_t)> take_new(const std::string& key);
    int bill_index(const std::string& name) const;
    int bill_field_index(std::size_t row);
    void save_salary(const quick::Money& m);
    // The bills table, at most `room` high (its rows scroll with the focus);
    // returns its height.
    int draw_bills(Painter& p, int x0, int y0, int w, int room);
    void draw_summary(Painter& p, int x0, int y0, int w);

    PartyFacts facts_;
    std::vector<Account> accounts_;   // read once; again after a master save
    bool accounts_read_ = false;
    std::shared_ptr<const std::vector<Option>> party_opts_;  // read once per form, shared
    std::vector<Option> head_opts_, staff_opts_;
    bool head_read_ = false, staff_read_ = false;
    std::vector<std::string> bill_labels_;  // beside bills
    std::vector<std::string> history_;      // related entries of a saved voucher
    std::string number_;                    // the saved voucher's number
};

// Fills hooks().new_money, hooks().new_journal and hooks().open_expense.
void install_money_forms();

}  // namespace mui
