#pragma once
// What runs beside every voucher delete: the list of steps through which
// modules above the books clear what they keep per voucher id, and the count
// of linked vouchers a delete takes along, for the question asked first.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Books;

// Run inside the savepoint of every voucher delete (Books::delete_voucher and
// BulkDelete), after the voucher's row is gone, with its id: a module above
// the books that keeps meta records per voucher id clears them here, since
// SQLite gives a deleted newest voucher's id to the next voucher saved. A
// step that throws fails the delete. Modules set theirs in their install
// function under a name of their own (installing again replaces it); the
// steps run in the order of their names.
std::map<std::string, std::function<void(Books&, std::int64_t voucher)>>& voucher_delete_hooks();

// How many vouchers other than these go with them when they are deleted (the
// other vouchers of a transfer, which a module above deletes in its delete
// step). A module whose delete step takes vouchers along sets it in its
// install function; unset, nothing goes along.
std::function<std::int64_t(Books&, const std::vector<std::int64_t>& ids)>& voucher_linked_count();

// The question every delete path asks before deleting the vouchers: plain
// ("Delete this voucher?") when nothing goes along, else plain without its
// "?" + " and its N linked voucher(s)?" (" and their" for several ids), so
// the user knows the linked vouchers go too.
std::string voucher_delete_question(Books& books, const std::vector<std::int64_t>& ids, const std::string& plain);
