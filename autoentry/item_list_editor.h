#pragma once
// The item list editor of Generate Sales: a grid of what to sell (an item or
// an HSN code, unit, quantity, value and whether the value holds the tax),
// with its summary line and an import of the list from an Excel workbook.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoentry/preview.h"

class App;
class Books;

namespace autoentry {

// Opens the grid on a copy of `list`; accepting replaces the list and calls
// `done` (which updates the form's summary).
void open_item_list_editor(App& app, std::shared_ptr<ItemRows> list, std::function<void()> done);

// The rows of the first sheet of a workbook given as the file's bytes, read as
// the import reads them; rows whose first cell names neither an item nor an
// HSN code are left out and their texts appended to `rejected`. Throws
// std::runtime_error with the user's message when the bytes are no workbook
// or the sheet is empty.
ItemRows import_item_rows(Books& books, const std::string& bytes, std::vector<std::string>& rejected);

// The summary under the grid: lines, the sum of the quantities and of the values.
std::string item_list_footer(const ItemRows& rows);

}  // namespace autoentry
