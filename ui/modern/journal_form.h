#pragma once
// The Modern journal form: a saved Journal or Contra of more than two ledger
// lines as a full page with a grid of ledger, debit and credit rows, its
// date, number and narration; altered, saved again or deleted. New entries
// and two-line ones open in the transfer form instead (open_journal decides).
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/modern/screen.h"

namespace mui {

class JournalForm : public MScreen {
public:
    JournalForm(App& app, bool contra, std::int64_t voucher);

    bool contra = false;           // a Contra ("Transfer (Contra)"); else a Journal
    std::int64_t voucher = 0;      // the saved voucher shown
    std::vector<int> rows;         // row numbers in display order
    int row_counter = 0;           // the number of the next row

    // Adds a row of the ledger (0: an empty row) with the amount (debit
    // positive), before the narration.
    void add_row(std::int64_t ledger, std::int64_t amount);
    // The column's sum in paise over rows with a ledger (prefix "dr" or
    // "cr"); amounts read strictly ("Not a number: ..." when one does not).
    __int128 column_total(const char* prefix);
    void do_save();
    void confirm_delete();

    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

private:
    std::vector<Option> choices();
    // Runs fn on each row's ledger, debit and credit fields, in row order.
    void each_row(const std::function<void(const Field&, const Field&, const Field&)>& fn);
    std::vector<Option> choices_;  // read once per form
    bool choices_read_ = false;
};

// A journal or contra: a new one, or a saved one of exactly two ledger lines,
// in the transfer form; any other saved one in the journal form (view mode).
void open_journal(App& app, bool contra, std::int64_t voucher);

}  // namespace mui
