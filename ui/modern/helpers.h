#pragma once
// Small helpers that many Modern screens share: money as shown on cards, the
// reading of typed amounts and dates, the list screens' periods, table
// columns and their header row, bounded formatting, link encoding and the
// sharing of a message and a file through WhatsApp. None keeps state.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/modern/fields.h"

class App;
class Painter;
namespace plat {
class Platform;
}

namespace mui {

// One column of a Modern table; width 0 shares the room left over.
struct Column {
    const char* title = "";  // never null
    int width = 0;           // logical pixels
    char align = 'l';        // 'l', 'c' or 'r'
    // 0: always shown; else the column gives way when the table is too
    // narrow (fit_columns_to), rank 1 first. A column given way has width 0.
    int drop = 0;
};

// A typed amount that does not read; the message is the user's.
struct BadAmount : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "₹ " and the size of the amount in Indian grouping with two decimals
// ("₹ 0.00" for zero); "- " in front of a negative amount only when minus
// is asked: screens show the direction by colour or by words.
std::string money_text(std::int64_t paise, bool minus = false);

// Paise of a typed amount, read exactly as the classic amount fields read it
// (grouping commas, a sign, one point, at most ten lakh crore rupees). A
// blank text is 0; anything else that does not read (letters, exponents,
// "inf", hexadecimal, too large) throws BadAmount "Not an amount: " + text,
// never a silent 0 or a clamped value.
std::int64_t parse_paise(std::string_view text);

// A typed number read whole: grouping commas and blanks dropped, an optional
// sign, digits with at most one point. A blank text is 0. False for anything
// else (letters, exponents, "inf", beyond the fields' largest number).
bool read_number_text(std::string_view text, double& out);

// A plain decimal number typed in a field (no grouping, no exponent): blank
// is 0; anything else that does not read whole throws "Not a number: " + text.
double fixed_number(std::string_view text);

// yyyymmdd of a typed date or 0: the classic date reader, missing parts from
// default_date.
int parse_date_text(std::string_view text, int default_date);

// The list screens' period names, in order: "This Month", "Last Month",
// "This Quarter", "This Financial Year", "All".
std::vector<Option> period_options();

// From and to dates (yyyymmdd) of a period name counted from the date
// `anchor`, in a company whose books begin on books_from and whose financial
// year begins on the month and day of fy_from. Names compare exactly; any
// other text is "All": books_from to 99991231.
void period_dates(const std::string& period, int anchor, int books_from, int fy_from, int& from, int& to);

// The date a new Modern entry starts with and the periods count from: the
// open books' working date (today's date when it has none), never before the
// books beginning.
int default_date(App& app);

// period_dates of the open company, counted from default_date.
void period_dates(App& app, const std::string& period, int& from, int& to);

// Fills in the widths of the columns of width 0 with an equal share of what
// the others leave of `width`, at least 60 each.
void fit_columns(std::vector<Column>& columns, int width);

// The width a column needs to show each of the texts whole in the font, and
// its title in the header's font: the widest, with 10 pixels each side.
int column_need(Painter& p, const char* title, const std::vector<std::string>& texts, int font);

// Lays a table out from its content, narrow columns first and the names or
// description last: every column of a width (as a rule its column_need)
// keeps it, and the columns of width 0 share what is left, at least `least`
// each. When that does not fit `width`, the columns with a drop rank give
// way, lowest rank first (their width becomes 0; draw_header and the rows
// skip them). Returns the table's width, more than `width` when even then
// it does not fit (the caller lets it scroll sideways).
int fit_columns_to(std::vector<Column>& columns, int width, int least);

// The header row of a table: each title in its column, 10 pixels in from
// both sides, 32 high, muted, in the column's alignment (a column of width
// 0 shows nothing). No background.
void draw_header(Painter& p, int x, int y, const std::vector<Column>& columns);

// Bounded formatting (C99 snprintf rules): at most size - 1 bytes, always
// terminated when size > 0; returns the length of the complete output.
int format_into(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Percent-encoding for a link: ASCII letters, digits and "-._~" stay, every
// other byte becomes "%" and two upper-case hex digits.
std::string url_encode(const std::string& text);

// The number a WhatsApp link is for: the digits of the phone text, a trunk
// "0" dropped from eleven digits, "91" put before ten; other counts as they
// are (possibly none).
std::string whatsapp_number(const std::string& phone);

// The link that opens a chat with the text: "whatsapp://send?..." when
// `app_link` (the desktop has a handler for whatsapp:), else the web link
// "https://<host>/send?..."; "phone=<digits>&" only when there are digits.
std::string whatsapp_link(const std::string& digits, const std::string& text, bool app_link,
                          const std::string& host);

// Puts one file on the window's clipboard as a file list; false when the
// desktop did not take it (or there is no window).
bool copy_file_to_clipboard(plat::Platform* window, const std::string& path);

// Opens WhatsApp with the text for the phone number (the app when the
// desktop has a handler for whatsapp: links, else the web link on the
// WhatsAppHost of the settings) and, when a file is given, puts it on the
// clipboard for the user to paste into the chat with Ctrl+V: no keys are
// ever sent to another program. Tells the user in the status line; when the
// link cannot be opened the text goes on the clipboard instead.
void share_whatsapp(App& app, const std::string& phone, const std::string& text, const std::string& file);

}  // namespace mui
