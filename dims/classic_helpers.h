#pragma once
// What the classic screens of branches and tenders share: adding a field to
// a form under construction, the readers of typed amounts, dates and numbers
// (lenient ones, and strict ones that refuse an unreadable text with the
// field's message), the caption of a branch or tender, and the pick lists of
// places, godowns and money accounts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/classic/form_editor.h"

class Books;

namespace dims {

// Appends a field (width 260, no list) and returns it for further settings;
// the reference lasts until the next field is appended.
// kind: 0 text, 1 number, 2 amount, 3 date, 4 yes / no, 5 list, 6 GST rate,
// 7 read-only; panel: 0 left, 1 right, 2 full width.
FormField& add_field(std::vector<FormField>& fields, const std::string& key, const std::string& label, int kind,
                     int panel);

// Paise of a typed amount ("1,23,456.78", "(-)500", "1 000"); 0 when the
// text is empty or does not read. Never beyond ten lakh crore rupees.
std::int64_t parse_amount(std::string_view text);
// yyyymmdd of a typed date, missing parts from default_date; 0 when the text
// is empty or no valid date.
int parse_date_text(std::string_view text, int default_date);
// The name of the branch or tender, or "Head Office".
std::string dim_caption(const Books& books, std::int64_t id);

// Strict readers for saving: an empty text gives 0; a text that does not
// read throws the field's message ("Not an amount: ...", "Not a date: ...",
// "Not a number: ...") instead of standing for 0.
std::int64_t amount_field(const std::string& text);
int date_field(const std::string& text, int default_date);
double number_field(const std::string& text);

// "Head Office" (first text when not empty), then every branch or tender of
// the kind with its branch's name (a tender run by a branch) or its code.
std::vector<Opt> dim_list(const Books& books, const std::string& kind, const std::string& first);
// "Head Office", every branch ("branch"), every tender as its place text
// ("tender").
std::vector<Opt> place_list(const Books& books);
// The branch and tender of a place text: a tender's exact place text, else a
// branch's name (ignoring case), else head office.
void place_from_text(const Books& books, const std::string& text, std::int64_t& branch, std::int64_t& tender);
// Cash and bank ledgers and the staff money accounts, by name.
std::vector<Opt> money_account_list(Books& books);
// Every godown by name, with the name of its place as detail.
std::vector<Opt> godown_list(const Books& books);

}  // namespace dims
