#pragma once
// The posted lines of one ledger in a period, read into memory at once, as
// the ledger's vouchers report and the ledger account print both walk them
// (loading a voucher while the statement still steps would run statements
// of its own on the same connection).
#include <cstdint>
#include <string>
#include <vector>

class Books;

// One entry of the ledger with what its voucher shows.
struct LedgerLine {
    std::int64_t voucher = 0;
    int date = 0;
    std::string type;       // the voucher type's name
    std::string number;     // the voucher number ("" when none)
    std::string narration;  // the voucher's narration ("" when none)
    std::int64_t amount = 0;  // paise; debit positive
};

// The ledger's entries dated from `from` to `to` in vouchers that count in
// the books for the working place, by date, voucher and entry.
std::vector<LedgerLine> ledger_lines(Books& books, std::int64_t ledger, int from, int to);
