#pragma once
// The files printing and export write: names made from a title and the time,
// texts escaped for HTML and XML, bytes put on disk so that a failed write
// never leaves a damaged file behind, and written files opened on the desktop.
#include <ctime>
#include <string>

namespace prt {

// The local date and time as "%Y%m%d-%H%M%S" (20250301-090507): now, or the given time.
std::string time_stamp();
std::string time_stamp(std::time_t when);

// Every byte that is not an ASCII letter, digit or "-" becomes "_" (same length in bytes).
std::string safe_file_name(const std::string& title);

// A file name a person reads: "&" as "and", every run of other characters
// that are not ASCII letters, digits or "-" as one "_", none at either end
// ("Profit & Loss A/c" gives "Profit_and_Loss_A_c"); "Export" when nothing is left.
std::string readable_file_name(const std::string& title);
// The period in a file name: "Dec-26" for one whole month, "Apr-26_to_Mar-27"
// for whole months, "16-Dec-26" for one day, "1-Dec-26_to_15-Dec-26" for
// any other; "" without dates.
std::string period_file_part(int from, int to);

// "&", "<", ">" and the double quote as entities; the control characters
// that XML 1.0 does not allow (all below 0x20 but tab, line feed and
// carriage return) are dropped; every other byte is copied.
std::string xml_escape(const std::string& text);

// Writes the bytes to path, replacing the file. The bytes go to a new file
// beside it first; only when every write, the flush to disk and the close
// succeeded does it take the file's name, so a full disk or any other
// failure leaves the old file as it was. Missing parent folders are created.
// Throws std::runtime_error:
//   "Cannot write <path> (is it open in another program?)"  the file cannot be made
//   "Cannot write <path>: <reason>"                          writing or replacing failed
void write_file(const std::string& path, const std::string& bytes);
// The same, under the name other modules call it by.
void write_bytes(const std::string& path, const std::string& bytes);

// Opens a file or folder with the desktop's program for it (xdg-open, started
// without a shell). False when the opener could not be started.
bool shell_open(const std::string& path);

}  // namespace prt
