// Month and amount cell texts of the month-by-month GST reports and forms,
// made from the shared date and money texts.
#include "gst/month_cells.h"

#include "foundation/dates.h"
#include "foundation/numbers.h"

namespace gst {

std::string month_label(int month) {
    // The date text of the month's first day is "1-Apr-26"; the month's
    // text is what follows the day.
    const std::string day_one = date_text(month * 100 + 1);
    const std::size_t dash = day_one.find('-');
    return dash == std::string::npos ? day_one : day_one.substr(dash + 1);
}

std::string money_cell(std::int64_t paise) { return format_paise(paise, true); }

}  // namespace gst
