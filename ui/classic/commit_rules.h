#pragma once
// How a typed text becomes the stored value of a field, by the field's kind.
// Pure functions: the Editor feeds them the edit text and the list entries
// and acts on the outcome.
#include <string>
#include <vector>

#include "ui/classic/opt.h"

namespace classic {

// Cell kinds.
enum CellKind : int {
    kText = 0,
    kNumber = 1,
    kAmount = 2,
    kDate = 3,
    kYesNo = 4,
    kList = 5,
    kListOrNew = 6,
    kReadOnly = 7,
};

// The outcome of normalising one typed text.
struct Normalised {
    bool ok = true;
    std::string text;     // the text to store when ok, else the message for the user
};

// True when the text contains one of "*/+" and the first of them is not at
// the very start: such a text is worked out as an expression.
bool is_expression(const std::string& text);

// Works out an expression strictly from left to right, without precedence:
// 2+3*4 gives 20, 5*-2 gives -10, x/0 leaves x. Commas are skipped.
double eval_left_to_right(const std::string& text);

// The value written as the number field stores it: four decimals, then
// trailing zeros and a trailing point removed (36, 2.5, -10).
std::string number_text(double v);

// True when the text (commas and blanks removed, a leading "(-)" read as "-")
// is one whole decimal number: optional sign, digits, optional point and
// exponent.
bool is_number_text(const std::string& text);

// Number and amount fields: an empty text stays empty; an expression is
// worked out; anything else must be a number and is kept as typed.
Normalised normalise_number(const std::string& text);

// Amount fields: as number fields, but the text kept (typed, or worked out
// from an expression) must read as an amount by parse_amount, and so must
// each number of an expression (an empty one counts 0): exponents,
// hexadecimal, "inf", "nan" and amounts beyond kMaxTypedPaise are refused
// with "Not a number: " + text, so no cell takes a value the form would read
// otherwise.
Normalised normalise_amount(const std::string& text);

// Date fields: completes a typed date against the working date (yyyymmdd;
// 0 stands for 1 April 2026) and gives the stored form d-Mon-yy. Years outside
// 2000-2099 keep all four digits (d-Mon-yyyy) so that the stored text reads
// back as the same date. An empty text stays empty.
Normalised normalise_date(const std::string& text, int today);

// The date a typed text stands for, completed against the working date, or 0.
int read_date(const std::string& text, int today);

// The stored form of a valid date: d-Mon-yy, or d-Mon-yyyy outside 2000-2099.
std::string stored_date_text(int date);

// Yes/No fields: "yes" or "y" in any case give "Yes"; anything else "No".
std::string yes_no(const std::string& text);

// What committing a list field does.
struct ListOutcome {
    enum Action { Store, Refuse, Create } action = Store;
    std::string text;   // the value to store, or the message when refused
};

// ---- how much a field holds --------------------------------------------------

// The most characters (code points) a field takes, by typing or pasting.
inline constexpr int kNameChars = 200;       // text and list fields: names, codes, numbers of papers
inline constexpr int kLongTextChars = 1000;  // addresses, narrations, descriptions, folders
inline constexpr int kNumberChars = 60;      // numbers and amounts, sums to work out included
inline constexpr int kDateChars = 30;        // dates as typed ("1-4", "01/04/2026", "1-Apr-2026")

// The cap of a field of this kind and key: kLongTextChars for text fields
// whose name (the key, or its part after the last ':' in grids and voucher
// lines) is one of address, addr, narr, narration, descr, description,
// notes, terms, dir, dst, src, path; otherwise by the kind (Yes/No 3,
// read-only 0).
int field_cap(int kind, const std::string& key);

// The message line after typing or pasting met the cap.
std::string cap_message(int cap);

// Resolves the commit of a list field (kind 5 strict, 6 list or new value).
// `entries` are the entries shown at that moment, `sel` the selected index,
// `fresh` whether the field is untouched, `sel_moved` whether the selection was
// moved by the list keys, `text` the trimmed typed text.
ListOutcome resolve_list(int kind, const std::string& text, const std::vector<Opt>& entries,
                         int sel, bool fresh, bool sel_moved);

}  // namespace classic
