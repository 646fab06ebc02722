#pragma once
// The Auto Entry tools: the tools screen by key, the Auto Entry and Profit
// Setting menus, the depreciation posting form, Item Setting, the item-wise
// profit grid and the list of generated vouchers.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/joins.h"

class App;
class Books;
class FormEditor;
class GridPopup;
class Screen;

namespace autoentry {

// "history": the change history report over the current period; "auto": the
// Auto Entry menu; anything else: the Profit Setting menu. Never empty.
std::unique_ptr<Screen> tools_screen(App& app, const std::string& key);
std::unique_ptr<Screen> tools_auto(App& app);
std::unique_ptr<Screen> tools_profit(App& app);

// The classic report screen of the key over the App's current period; null
// when reports are missing from this build (the status line says so).
std::unique_ptr<Screen> period_report(App& app, const std::string& key);

// Depreciation: the schedule report and the posting form.
void show_depreciation(App& app);
// The default year of the posting form: the financial year (company start
// month and day) that holds `period_to`, as (first day, last day).
std::pair<int, int> depreciation_year(int period_to, int fy_from);
void open_depreciation_form(App& app);
// The form's accept: checks the dates, posts, closes the form and opens the
// journal. Throws std::runtime_error with the user's message on bad input.
void post_depreciation_action(App& app, FormEditor& form);

// Item Setting: the per-item limits of a generated invoice.
void open_item_setting(App& app);
void save_item_setting(App& app, GridPopup& grid);

// Profit Setting: the common rule's form and the item-wise grid.
void open_profit_form(App& app);
void save_profit_setting(App& app, FormEditor& form);
void open_profit_grid(App& app);
// Average cost of one unit of the item on the date, rupees: of the closing
// stock, else the inwards, else the opening stock; else the standard rate.
double average_cost(Books& books, std::int64_t item, int date);

// The generated vouchers, by run: a heading row per run, then a row per
// living voucher whose action opens it. Enter on a row opens the voucher.
MenuRows generated_rows(App& app);
void open_generated_list(App& app);

}  // namespace autoentry
