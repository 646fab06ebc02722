#pragma once
// The statutory marks form (a month's return filed, its dues paid: dates,
// amount, challan) opened from a statutory tracker line, and the opener that
// takes the tracker's and the ITC register's line keys from the report
// viewers before their own drill-down.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gst/month_cells.h"

class App;
class FormEditor;
struct FormField;

namespace gst {

// Opens the form of a tracker line key and answers true: "statmark:" + head
// + ":" + yyyymm opens the marks form, "itcmark:" + voucher id is handed to
// itc_line_opener (false while that is not set). Any other key: false, and
// nothing happens.
bool open_tracker_line(App& app, const std::string& key);

// Who opens an ITC register line ("itcmark:" + voucher id, the whole key);
// true when it took the key. Empty until the ITC register installs it.
std::function<bool(App&, const std::string& key)>& itc_line_opener();

// The marks form of a head and month (yyyymm), for the caller to push.
std::unique_ptr<FormEditor> mark_form(App& app, const std::string& head, int month);

// The form's accept action: reads the dates, the amount (kept only with a
// paid date), challan and note, stores the mark (set_stat_mark checks the
// right), closes the form and says so.
void mark_accept(App& app, FormEditor& form, const std::string& head, int month);

// A month as the forms show it: "Apr-26" for 202604.
inline std::string month_text(int month) { return month_label(month); }

// A typed date (5/6/26, 5-Jun-2026, 5 jun 26, 05.06.2026, or a bare day of
// the working date's month) as yyyymmdd; 0 when it is no valid date.
int parse_mark_date(const std::string& text, int working_date);

// Appends a field of the key, label and kind (classic::CellKind) at the
// default width in the first column; the caller may change it further.
FormField& add_field(std::vector<FormField>& fields, const std::string& key, const std::string& label, int kind);

}  // namespace gst
