#pragma once
// Records of the read queries over stored vouchers: open bills and items,
// pending order and note lines, the voucher list of a period and a stock
// item's opening rows. Ledger totals use LedgerTotals (books/records.h).
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class Books;

// Amounts by ledger id that a period's ledger totals leave out of the
// ledgers' balances before the period (Books::all_ledger_totals).
using HeldBackBalances = std::unordered_map<std::int64_t, std::int64_t>;

// One outstanding bill or voucher amount of a ledger.
struct OpenItem {
    std::int64_t ledger = 0;
    std::string name;             // bill name, "Opening Balance", or type name + " " + number
    int date = 0;
    int due = 0;
    std::int64_t amount = 0;      // ledger sign: positive = debit
    std::int64_t voucher = 0;     // 0 for openings
};

// One ledger's open items as at a date, read a part at a time: the items
// Books::open_items gives, which reads them through this. A ledger that is
// not bill-wise is read a given number of its entries a call, in the order
// of its vouchers; its vouchers then go first-in first-out by date. A
// bill-wise ledger's bills are read in one call. The posting rules and the
// place are those of the books when the reader is made.
class OpenItemsReader {
public:
    OpenItemsReader(Books& books, std::int64_t ledger_id, int date);
    // Reads up to `entries` more of the ledger's entries (0: all that are
    // left); false once all are read.
    bool read(std::size_t entries);
    // The open items, oldest first, once read() has returned false.
    std::vector<OpenItem> take();

private:
    struct Voucher {
        std::int64_t id = 0;
        int date = 0;
        std::string name;
        std::int64_t sum = 0;
    };
    Books& books_;
    std::int64_t ledger_ = 0;
    int date_ = 0;
    bool found_ = false, billwise_ = false, done_ = false;
    std::int64_t opening_ = 0;
    int credit_days_ = 0;
    std::string sql_;
    // Where the next read starts: after this voucher's entry.
    std::int64_t after_voucher_ = 0, after_entry_ = 0;
    std::vector<Voucher> vouchers_;  // those that count, by id
    std::deque<OpenItem> list_;
};

// One order or note line not yet fully followed.
struct PendingOrder {
    std::string number;           // order number or tracking number of the line
    std::int64_t voucher = 0;
    int date = 0;
    std::int64_t party = 0;
    std::int64_t item = 0;
    std::int64_t godown = 0;
    double qty = 0;               // ordered or sent
    double done = 0;              // already delivered, received or invoiced
    double rate = 0;
    int due = 0;
    std::string base;             // the base type asked for
    std::string order_no;         // note lines: the order the line carries
};

// One line of the voucher list of a period.
struct VoucherRow {
    std::int64_t id = 0;
    int date = 0;
    std::string type_name;
    std::string base;
    std::string number;
    std::string party_text;
    std::int64_t debit = 0;       // the voucher's amount in one column, the other 0
    std::int64_t credit = 0;
    bool optional = false;
    bool postdated = false;
    bool cancelled = false;
};

// One opening stock row of an item (table item_openings).
struct ItemOpening {
    std::int64_t id = 0;
    std::int64_t item = 0;
    std::int64_t godown = 0;
    std::string batch;
    double qty = 0;
    double rate = 0;
    std::int64_t amount = 0;      // paise
};
