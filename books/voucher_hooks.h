#pragma once
// What runs beside every voucher delete: the list of steps through which
// modules above the books clear what they keep per voucher id.
#include <cstdint>
#include <functional>
#include <vector>

class Books;

// Run inside the savepoint of every voucher delete (Books::delete_voucher and
// BulkDelete), after the voucher's row is gone, with its id: a module above
// the books that keeps meta records per voucher id clears them here, since
// SQLite gives a deleted newest voucher's id to the next voucher saved. A
// step that throws fails the delete. Modules add theirs in their install
// function.
std::vector<std::function<void(Books&, std::int64_t voucher)>>& voucher_delete_hooks();
