#pragma once
// The moves of money and goods between places (head office, branches,
// tenders) that the Modern move forms hand their requests to, the text of a
// place, and the records they exchange. The transfers themselves belong to
// the branches module, which sets the hooks below; without them they refuse
// with a plain message and store nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Books;

namespace mui {

// Money from an account of one place to an account of another.
struct MoneyMove {
    int date = 0;                  // yyyymmdd of both entries
    std::int64_t amount = 0;       // paise, at least 1
    std::string note;
    std::int64_t from_branch = 0;  // 0 or less: head office
    std::int64_t from_tender = 0;  // 0 or less: none
    std::int64_t from_account = 0; // ledger paid from
    std::int64_t to_branch = 0;
    std::int64_t to_tender = 0;
    std::int64_t to_account = 0;   // ledger received in
};

// One item line of a goods move.
struct GoodsMoveLine {
    std::int64_t item = 0;
    double quantity = 0;
    std::string batch;  // empty: none
    double rate = 0;    // rupees a unit; 0 or less: at cost
};

// Stock from one godown to another.
struct GoodsMove {
    int date = 0;
    std::int64_t from_godown = 0;
    std::int64_t to_godown = 0;
    std::vector<GoodsMoveLine> lines;
    std::string note;  // vehicle, challan no.
};

// What a transfer saved: the entries at each end, the stock journal of a
// goods move and the amount moved (paise).
struct TransferResult {
    std::int64_t sent = 0;
    std::int64_t received = 0;
    std::int64_t stock_journal = 0;
    std::int64_t amount = 0;
};

// Saves a money move through its hook. Without one throws "Money transfer
// between places is not available in this build yet".
TransferResult money_transfer(Books& books, const MoneyMove& move);
// Saves a goods move through its hook. Without one throws "Goods transfer
// between places is not available in this build yet".
TransferResult goods_transfer(Books& books, const GoodsMove& move);
// The transfers themselves, set by the branches module.
std::function<TransferResult(Books&, const MoneyMove&)>& money_transfer_hook();
std::function<TransferResult(Books&, const GoodsMove&)>& goods_transfer_hook();

// "Head Office" or the branch's name (an id that names no branch counts as
// head office), then, with a tender, " / " and the tender's name ("Head
// Office" when the id names none).
std::string place_name(const Books& books, std::int64_t branch, std::int64_t tender);

}  // namespace mui
