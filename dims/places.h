#pragma once
// Places (head office, a branch, a tender) and what transfers between them
// rest on: a place's text, the voucher types and ledgers they need, and the
// "mbx." rows that tie the vouchers of one transfer together, which go with
// their vouchers when any one of them is deleted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Books;

namespace dims {

// The ledgers value moves through between places, and their groups.
inline constexpr const char* kInterBranch = "Inter-Branch Account";
inline constexpr const char* kInterBranchGroup = "Branch / Divisions";
inline constexpr const char* kGoodsOut = "Branch Transfer - Goods Out";
inline constexpr const char* kGoodsIn = "Branch Transfer - Goods In";

// "Head Office" or the branch's name (an id that names no branch counts as
// head office), then, with a tender id above 0, " / " and the tender's name
// ("Head Office" when the id names none). Never fails.
std::string place_name(const Books& books, std::int64_t branch, std::int64_t tender);

// The voucher type of that name (ignoring case); throws "Voucher type " +
// name + " is missing".
std::int64_t vtype_id(const Books& books, std::string_view name);

// The ledger lies under "Cash-in-Hand" or "Bank Accounts".
bool is_cash_or_bank(const Books& books, std::int64_t ledger_id);

// The ledger of that name or alias; else a new one, every other field at its
// default, under the group (throws "Group " + group + " is missing" when
// there is none). The save's own refusals pass through.
std::int64_t ledger_or_create(Books& books, const std::string& name, const std::string& group);
std::int64_t inter_branch_account(Books& books);

// Writes the "mbx." rows of one transfer: each voucher's row names the
// others, a journal's partner journal first. third 0: a pair only.
void link_transfer(Books& books, std::int64_t first, std::int64_t second, std::int64_t third);

// The meta key of a voucher's link row.
std::string link_key(std::int64_t voucher_id);
// The vouchers a voucher's link row names (empty when it has none).
std::vector<std::int64_t> linked_ids(Books& books, std::int64_t voucher_id);
// The other stored vouchers of the voucher's transfer: those its row names
// whose own row names it back (a row left behind by an older version of the
// program, naming a voucher that merely took a reused id, links nothing).
std::vector<std::int64_t> transfer_partners(Books& books, std::int64_t voucher_id);

// How many stored vouchers other than these the delete of these takes along
// (their transfers' partners, followed as the delete step follows them): one
// query, for the question asked before a delete.
std::int64_t linked_voucher_count(Books& books, const std::vector<std::int64_t>& ids);

// Sets this area's hooks: the books' voucher delete (deleting any voucher of
// a transfer deletes the rest of it and every link row, inside the delete's
// savepoint) and its count of linked vouchers, the Modern move forms'
// transfers and the classic "Branches & Tenders" menu.
void install_places();

}  // namespace dims
