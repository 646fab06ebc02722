#pragma once
// Opening a saved voucher in the Modern form it was made with, the read-only
// view of a voucher that no Modern form edits, and the print preview opener.
#include <cstdint>

#include "quick/records.h"

class App;

namespace mui {

// Opens the voucher of the row (its id and base type name are read) in the
// Modern form of its kind, or in the read-only voucher view.
void open_voucher_modern(App& app, const quick::Txn& row);

}  // namespace mui
