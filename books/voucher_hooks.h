#pragma once
// What runs beside every voucher delete: the list of steps through which
// modules above the books clear what they keep per voucher id.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class Books;

// Run inside the savepoint of every voucher delete (Books::delete_voucher and
// BulkDelete), after the voucher's row is gone, with its id: a module above
// the books that keeps meta records per voucher id clears them here, since
// SQLite gives a deleted newest voucher's id to the next voucher saved. A
// step that throws fails the delete. Modules set theirs in their install
// function under a name of their own (installing again replaces it); the
// steps run in the order of their names.
std::map<std::string, std::function<void(Books&, std::int64_t voucher)>>& voucher_delete_hooks();
