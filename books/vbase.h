#pragma once
// The fixed voucher base types. Every voucher type names one of them, and the
// behaviour of a voucher follows from its base alone. Base names are compared
// exactly (case-sensitive, whole text); an unknown text answers false / 0.
#include <string>
#include <string_view>
#include <vector>

// The 21 base type names in their fixed order (pick lists, seeding).
const std::vector<std::string>& voucher_base_types();

// The voucher counts in the accounts.
bool is_posting_base(std::string_view base);
// The voucher may carry item lines billed to or from a party.
bool base_has_items(std::string_view base);
// Orders, notes, rejections, stock journals, physical stock and quotations.
bool is_inventory_base(std::string_view base);
// "Sales Order" and "Purchase Order".
bool is_order_base(std::string_view base);
// -1 goods go out, +1 goods come in, 0 no stock movement of its own.
int stock_direction(std::string_view base);
