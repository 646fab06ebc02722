#pragma once
// The dated GST details history of ledgers and stock items: rows
// "date|value|value..." joined by ";", each applying from its date (0: from
// the beginning). The operations on the text, the form that asks from when
// (and up to when) a change applies, and the grid in which the user edits
// the rows (Alt+W on the ledger and stock item forms).
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "books/gst_rates.h"

class App;
class FormEditor;

namespace classic::masters {

// The pieces of a text cut at every "|"; empty pieces stay ("" gives one).
std::vector<std::string> split_bars(const std::string& text);
// The rows sorted by date (stably); empty rows skipped.
std::vector<GstHistRow> gst_hist_parse(const std::string& text);
std::string gst_hist_join(const std::vector<GstHistRow>& rows);
// The values in force on the date: the last row dated on or before it, else
// the first row; empty for an empty history.
std::vector<std::string> gst_hist_at(const std::string& text, int date);
// The history with the new values N in force from `from` up to `upto` (0:
// onwards); B holds the values before the change (the beginning row of an
// empty history, and what returns on the day after `upto`).
std::string gst_hist_apply(const std::string& text, int from, int upto, const std::string& before,
                           const std::string& now);

// The history a master's save writes, or nothing when the stored one stays:
// the rows edited in the history grid (`typed`, "-" for none) when there are
// any, else with `apply` the change to the values `now` from `from` up to
// `upto` made in `text` (gst_hist_apply).
std::optional<std::string> gst_hist_for_save(const std::string& typed, bool apply, const std::string& text,
                                             int from, int upto, const std::string& before, const std::string& now);

// Pushes the "Applicable" form; `done` receives (from, up to; 0 = onwards).
void ask_applicable(App& app, const std::string& what, std::function<void(int, int)> done);

// Pushes the history grid of the master form; its accept puts the new text
// (or "-" for no rows) into the form's "__hist" value. With `at_column` the
// cursor starts in that column of the row in force on `at_date`.
void edit_history(App& app, FormEditor& form, const std::vector<std::pair<std::string, std::string>>& columns,
                  std::function<std::string()> stored_text, int at_date = 0, const std::string& at_column = {});

}  // namespace classic::masters
