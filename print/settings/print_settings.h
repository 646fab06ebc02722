#pragma once
// The company's print settings: the fixed table of the 49 settings with their
// labels, kinds and defaults, how a value is read (stored in meta as "prt." +
// key, an empty value reading as the default) and the Print Settings menu with
// its four section forms. Layouts read their settings only through
// get_print_setting and print_setting_on.
#include <cstddef>
#include <string>
#include <vector>

class App;
class Books;
class FormEditor;

namespace prt {

// Kinds of a setting, as their letters.
inline constexpr char kSettingText = 't';
inline constexpr char kSettingYesNo = 'y';
inline constexpr char kSettingChoice = 'c';

// One row of the settings table.
struct PrintSetting {
    std::string key;            // stored as meta "prt." + key
    std::string label;          // field label on the section form
    char kind = kSettingText;   // 't' free text, 'y' Yes/No, 'c' choice from a fixed list
    std::string default_value;  // used when the company has none (may be empty)
    std::string section;        // "invoice", "bank", "ledger" or "report"
    int column = 0;             // form column (1 = right-hand)
    std::string heading;        // group heading above the field; empty: none
};

// The 49 settings in form and saving order.
const std::vector<PrintSetting>& print_settings();

// The choice list of a 'c' setting ("copies", "paper", "rpt_orient"); empty otherwise.
std::vector<std::string> print_setting_choices(const std::string& key);

// The company's value of a setting, its default when absent or empty; a key
// not in the table reads as empty text.
std::string get_print_setting(Books& books, const std::string& key);

// get_print_setting gives exactly "Yes".
bool print_setting_on(Books& books, const std::string& key);

// Largest logo file accepted, in bytes (2 MB).
inline constexpr std::size_t kLogoMaxBytes = 0x200000;

// The picture a logo file may hold: PNG or JPEG by its bytes, decoding within
// the picture decoder's pixel limit. Returns the picture re-encoded as PNG;
// throws a message for the user when the bytes are not such a picture.
std::string logo_png_of(const std::string& file_bytes);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64_encode(const std::string& bytes);

// ---- forms ----------------------------------------------------------------
// Pushes the "Print Settings" pop-up menu of the four sections.
void print_settings_menu(App& app);
// Pushes the form of one section with the title "Print Settings: " + title.
void print_section(App& app, const std::string& section, const std::string& title);
// The accept action of a section form: stores every setting of the section.
void save_print_settings(App& app, const std::string& section, FormEditor& form);

}  // namespace prt
