#pragma once
// Parties and bank accounts as the Modern forms edit them: a ledger of the
// books read into a flat record and written back with its extras in meta,
// and the short text telling how a payment was made.
#include <cstdint>
#include <string>

#include "quick/records.h"

class Books;

namespace quick {

// The party of the ledger; an id with no ledger gives the empty record.
Party party_info(Books& books, std::int64_t id);
// Creates or alters the party's ledger (always bill-wise, its opening carried
// by one "Opening Balance" bill) and its finance, employee and staff flags,
// all or nothing; returns the ledger id.
std::int64_t save_party(Books& books, const Party& party);
// The bank account of the ledger; an id with no ledger gives the empty record.
Bank load_bank(Books& books, std::int64_t id);
// Creates or alters the bank ledger and its UPI details, all or nothing;
// returns the ledger id.
std::int64_t save_bank(Books& books, const Bank& bank);
// How the payment voucher was paid: "Cash", a mode and the account
// ("UPI / Merchant QR - HDFC"), "Through " + a staff member; empty when
// neither mode nor account is known.
std::string paid_by(Books& books, std::int64_t payment_id);

}  // namespace quick
