#pragma once
// The classic forms of the ITC workflow: the ITC status form of one purchase
// (status and the GSTR-3B month its credit is claimed in), opened from an
// "itcmark:" line of the ITC register, and the GSTR-2B import dialog (the
// in-app file picker, then the import and its message).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/opt.h"

class App;
class FormEditor;

namespace gst {

// The four statuses with their descriptions, in list order.
std::vector<Opt> itc_status_choices();
// The 14 months from `first` (yyyymm) on, as "Apr-26" texts.
std::vector<Opt> month_choices(int first);

// The ITC status form of the voucher, not pushed. Throws "Voucher not found".
std::unique_ptr<FormEditor> itc_form(App& app, std::int64_t voucher);

// Enter on a report line: an "itcmark:" + id link opens the voucher's ITC
// status form (a voucher that is gone shows "Voucher not found"); other links
// are left alone and give false.
bool open_itc_line(App& app, const std::string& link);

// Reads the file and imports it as a GSTR-2B statement, then shows "GSTR-2B: "
// + the count + " invoices read - see ITC Register", or "GSTR-2B: " + the
// failure as an error ("Cannot open the file", files over 256 MB refused).
void import_gstr2b_file(App& app, const std::string& path);
// The file picker on the last folder used (first the Downloads folder), then
// import_gstr2b_file on the chosen file.
void import_gstr2b_dialog(App& app);

}  // namespace gst
