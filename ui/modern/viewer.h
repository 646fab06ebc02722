#pragma once
// Opening a saved voucher in the Modern form it was made with, and the
// read-only view (with Print and Delete) of a voucher that no Modern form
// edits, such as a stock journal.
#include <cstdint>

#include "books/voucher.h"
#include "quick/records.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

// Opens the voucher of the row (its id and base type name are read) in the
// Modern form of its kind, or in the read-only voucher view. A voucher that
// is gone throws "Voucher not found" to the caller.
void open_voucher_modern(App& app, const quick::Txn& row);

// A saved voucher as it was when the view opened: header, ledger and item
// lines, narration, and the buttons Print, Delete and Close.
class MVoucher : public MScreen {
public:
    // Keeps the loaded voucher; the title is the type's name ("Voucher" when
    // the type is gone), " No. " and the number.
    MVoucher(App& app, std::int64_t id, Voucher voucher);
    ~MVoucher() override;

    std::int64_t voucher_id = 0;
    Voucher voucher;

    void draw(Painter& p, const plat::Rect& rc) override;

    // Asks "Delete this voucher?" (naming the linked vouchers that go too);
    // Yes deletes it, closes the view and says "Deleted"; a refused or failed
    // deletion shows why and keeps the view.
    void ask_delete();
};

}  // namespace mui
