#pragma once
// Moving money and goods between places: each transfer saves all its
// vouchers inside one savepoint and links them by their "mbx." rows; the
// working place of the books is cleared while it works and put back after.
// The requests and the result are the Modern move forms' records.
#include <cstdint>
#include <optional>
#include <string>

#include "ui/modern/move_join.h"

class Books;

namespace dims {

using mui::GoodsMove;
using mui::GoodsMoveLine;
using mui::MoneyMove;
using mui::TransferResult;

// A Payment (Journal unless the account is cash or bank) at the sending
// place and a Receipt (likewise) at the receiving place, meeting in the
// Inter-Branch Account. Refuses "Enter the amount", "Choose both accounts",
// "Both are the same branch / tender - use Transfer", a login kept to its
// place sending from elsewhere, and whatever the voucher save refuses.
TransferResult money_transfer(Books& books, const MoneyMove& move);

// A Stock Journal from one godown to the other, and, between two places, a
// Journal at each for the value through the Inter-Branch Account and the
// goods out / goods in ledgers. The stock on hand is checked against what
// all the lines of an item (and batch) ask together, before anything is
// written.
TransferResult goods_transfer(Books& books, const GoodsMove& move);

// Rupees a unit of the item on the date over the whole company: closing
// value over closing quantity, else its standard rate, else 0.
double unit_cost(Books& books, std::int64_t item_id, int date);

// The place a login is kept to ("uscope." + user, for a user who is not an
// administrator): branch and tender, one of them 0. None when free.
struct PlaceLock {
    std::int64_t branch = 0;
    std::int64_t tender = 0;
};
std::optional<PlaceLock> place_lock(Books& books);
// Throws "Your login works in " + the place + " only" when a kept login would
// send from another place.
void check_place_lock(Books& books, std::int64_t branch, std::int64_t tender);

// Sets the Modern move forms' transfer hooks.
void install_transfers();

}  // namespace dims
