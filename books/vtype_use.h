#pragma once
// How many saved vouchers a voucher type has: asked by the voucher type form
// before it offers to renumber them.
#include <cstdint>

class Books;

std::int64_t vtype_voucher_count(Books& books, std::int64_t vtype_id);
