#pragma once
// The records of a bank statement read from a PDF: its transaction rows and the
// statement around them. Dates are yyyymmdd, money is signed paise (money in
// and credit balances positive, overdrawn balances negative).
#include <cstdint>
#include <string>
#include <vector>

namespace bank {

// One transaction row of a statement.
struct BankTxn {
    int date = 0;              // yyyymmdd of the row's date line, a missing year filled in
    std::string narration;     // the row's description as assembled from its lines
    std::string reference;     // reference or cheque number from the narration area; may be empty
    std::int64_t amount = 0;   // > 0 money in, < 0 money out, 0 only when no amount was shown
    std::int64_t balance = 0;  // balance after the row (negative when overdrawn), when has_balance
    bool has_balance = false;  // the row's date line showed a balance
    int page = 0;              // page (from 1) holding the row's date line
    std::string note;          // a problem for the user to check; empty when none
};

// A statement as the reader returns it.
struct BankStatement {
    std::string bank;        // bank name from the IFSC code's first four letters; may be empty
    std::string account;     // account number at the top of the first page (may hold X or *)
    std::string ifsc;        // the 11-character IFSC code; may be empty
    std::string spare_text;  // a further text; the reader leaves it empty
    int from_date = 0;       // date of the first row, 0 when there is none
    int to_date = 0;         // date of the last row, 0 when there is none
    std::int64_t opening = 0;  // 0 while has_opening is false
    bool has_opening = false;
    std::int64_t closing = 0;
    std::vector<BankTxn> txns;  // oldest first, in the statement's own order otherwise
    int checked_rows = 0;       // rows whose direction the change of the balance confirmed
    int mismatch_rows = 0;      // rows whose amount does not follow the change of the balance
    std::vector<std::string> problems;  // messages about the whole statement

    // The statement's balance at the start of `date`: the opening carried through
    // the rows dated before it (a printed balance sets it, any other row adds
    // its amount).
    std::int64_t balance_before(int date) const;
    // True when the rows' balances run on from the opening to the closing: each printed balance
    // is the one before it carried through the amounts of the rows between. False says rows are
    // missing or misread.
    bool balances_run_on() const;
};

}  // namespace bank
