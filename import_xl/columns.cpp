// The heading rules of the ledger and stock-item sheets, the header row
// search, the cell readers (numbers, quantities with units, title case) and
// the row steps both plan builders share.
#include "import_xl/columns.h"

#include <cmath>
#include <stdexcept>
#include <unordered_set>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace import_xl {

namespace {

bool has(const std::string& h, std::string_view part) { return h.find(part) != std::string::npos; }

bool has_any(const std::string& h, std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts)
        if (has(h, p)) return true;
    return false;
}

// Whole-heading match, for words too short or common to search for inside a longer heading.
bool is_any(const std::string& h, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (h == w) return true;
    return false;
}

bool starts_any(const std::string& h, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (h.compare(0, w.size(), w) == 0) return true;
    return false;
}

// Plain ASCII tests, so the locale has no say and bytes of UTF-8 text count as neither letter nor
// digit.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: optional sign, digits with at most one point (at
// least one digit), then optionally an exponent with its own digits.
bool plain_decimal(const std::string& s) {
    // Walks one index through the parts in order. "5.", ".5" and "-1.2e3" pass; "", ".", "1e" and
    // words such as "nan" do not.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    while (i < s.size() && is_digit(s[i])) ++i, digits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, digits = true;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool exp_digits = false;
        while (i < s.size() && is_digit(s[i])) ++i, exp_digits = true;
        if (!exp_digits) return false;
    }
    // Text left over after the number, as in "12kg" or "1.2.3", makes the whole cell fail.
    return i == s.size();
}

}  // namespace

// Order matters, because find_header gives a column to the first rule that matches and is still
// free. Narrow rules therefore stand before the wide ones that would also match: "openingtype" has
// to meet drcr before opening.
std::vector<Rule> ledger_rules() {
    return {
        {"drcr",
         [](const std::string& h) {
             // "Opening Balance Type" contains "opening" as well; tested here first, it is read as
             // the debit or credit side and not as the amount.
             return is_any(h, {"drcr", "crdr", "creditdebit", "debitcredit", "drorcr", "crordr", "openingtype", "type"}) ||
                    has(h, "balancetype");
         }},
        {"credit_days", [](const std::string& h) { return has(h, "credit") && has_any(h, {"period", "days"}); }},
        {"billwise", [](const std::string& h) { return has(h, "bill"); }},
        {"opening",
         [](const std::string& h) { return has(h, "opening") || is_any(h, {"balance", "openingbal", "obal"}); }},
        {"regtype",
         [](const std::string& h) {
             return has_any(h, {"registration", "regtype", "dealertype"}) || is_any(h, {"gsttype", "regntype"});
         }},
        {"gstin",
         [](const std::string& h) { return has_any(h, {"gstin", "gstno", "gstnumber"}) || is_any(h, {"gst", "uin"}); }},
        {"pan",
         [](const std::string& h) {
             // Not a substring search, since "companyname" contains "pan" and would be taken as a
             // PAN column.
             return is_any(h, {"pan", "itpan", "incometaxpan"}) || starts_any(h, {"panno", "pannumber"});
         }},
        {"alias", [](const std::string& h) { return has(h, "alias"); }},
        {"group", [](const std::string& h) { return has(h, "group") || is_any(h, {"under", "parent"}); }},
        {"pin", [](const std::string& h) { return has_any(h, {"pincode", "postal", "zip"}) || h == "pin"; }},
        {"state", [](const std::string& h) { return has(h, "state"); }},
        {"address",
         [](const std::string& h) { return has_any(h, {"address", "addr"}) || is_any(h, {"city", "district", "town"}); }},
        {"phone",
         [](const std::string& h) { return has_any(h, {"phone", "mobile", "contactno", "whatsapp"}) || h == "contact"; }},
        {"email", [](const std::string& h) { return has(h, "email") || is_any(h, {"mail", "emailid"}); }},
        {"acno", [](const std::string& h) { return has_any(h, {"accountno", "acno", "accountnumber", "bankaccount"}); }},
        {"ifsc", [](const std::string& h) { return has(h, "ifsc"); }},
        {"name",
         [](const std::string& h) {
             // Stands last because headings such as "Group Name" and "State Name" contain "name"
             // too and belong to earlier rules. "Bank Name" and "Mailing Name" are kept out so
             // that neither can pass for the ledger's own name.
             return (has(h, "name") && !has(h, "mailing") && !has(h, "bank")) ||
                    is_any(h, {"particulars", "ledger", "party", "account"});
         }},
    };
}

// Order matters as in ledger_rules. A heading like "Cess per Unit" would satisfy cess_qty, cess
// and unit alike, so the rule asking for most comes first and unit after both.
std::vector<Rule> item_rules() {
    return {
        {"alias", [](const std::string& h) { return has(h, "alias"); }},
        {"group", [](const std::string& h) { return has(h, "group") || is_any(h, {"under", "parent"}); }},
        {"category", [](const std::string& h) { return has(h, "categ"); }},
        {"kind",
         [](const std::string& h) {
             return is_any(h, {"type", "itemtype", "nature", "supplytype"}) ||
                    has_any(h, {"goodsservice", "goodsorservice"});
         }},
        {"hsn", [](const std::string& h) { return has_any(h, {"hsn", "sac"}); }},
        {"cess_qty", [](const std::string& h) { return has(h, "cess") && has_any(h, {"unit", "qty", "quantity"}); }},
        {"cess", [](const std::string& h) { return has(h, "cess"); }},
        {"gst",
         [](const std::string& h) {
             // The gstin exclusion keeps a column of registration numbers from being read as a tax
             // rate.
             return (has(h, "gst") && !has(h, "gstin")) || has(h, "taxrate") || is_any(h, {"tax", "igst"});
         }},
        {"unit", [](const std::string& h) { return has(h, "unit") || is_any(h, {"uom", "uqc", "units"}); }},
        {"open_qty",
         [](const std::string& h) {
             // "stock" alone counts only as the whole heading; "Minimum Stock" thus passes on to
             // the reorder rule below.
             return (has(h, "opening") && has_any(h, {"qty", "quantity", "stock"})) ||
                    is_any(h, {"qty", "quantity", "stock", "opqty"});
         }},
        {"open_rate",
         [](const std::string& h) {
             // A bare "Rate" is the opening rate; a selling rate has to say so, and is then picked
             // up by the price rule.
             return (has(h, "opening") && has(h, "rate")) || is_any(h, {"rate", "oprate", "costprice", "cost"});
         }},
        {"open_value",
         [](const std::string& h) {
             // "bal" lets "Opening Balance" land here, as an item's opening value.
             return (has(h, "opening") && has_any(h, {"value", "amount", "bal"})) ||
                    is_any(h, {"value", "amount", "opvalue"});
         }},
        {"price",
         [](const std::string& h) {
             return has_any(h, {"selling", "salerate", "salesrate", "saleprice", "standardrate", "stdrate"}) ||
                    is_any(h, {"mrp", "price"});
         }},
        {"part_no",
         [](const std::string& h) { return has_any(h, {"partno", "partnumber"}) || is_any(h, {"sku", "code", "itemcode"}); }},
        {"reorder", [](const std::string& h) { return has_any(h, {"reorder", "minimumstock", "minstock"}); }},
        {"name",
         [](const std::string& h) {
             return has(h, "name") || is_any(h, {"particulars", "item", "product", "stockitem", "description"});
         }},
    };
}

// The rules are tested against this reduced form, so any word added to them must be written in it.
std::string reduce_heading(std::string_view heading) { return name_key(heading); }

// Takes the first row that yields a name column as the header, so title lines above it are passed
// over. Throws if there is none, which includes an empty sheet; the plan's column lists are filled
// only from the accepted row.
Columns find_header(const Sheet& rows, const std::vector<Rule>& rules, Plan& plan) {
    const std::size_t tries = std::min<std::size_t>(rows.size(), 20);
    for (std::size_t r = 0; r < tries; ++r) {
        Columns cols;
        std::vector<std::string> read, not_used;
        const std::vector<std::string>& cells = rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string heading = trim(cells[c]);
            const std::string h = reduce_heading(heading);
            // Headings that are blank, or reduce to nothing, are listed neither as read nor as not
            // used.
            if (heading.empty() || h.empty()) continue;
            bool taken = false;
            for (const Rule& rule : rules) {
                if (!rule.test(h)) continue;
                const std::string key = rule.key;
                // A key keeps its first column, and a further match is offered to the later rules.
                // With "MRP" and then "Selling Price", the second finds price taken, matches
                // nothing after it and is reported as not used. Address may gather several
                // columns, which cell_text joins.
                if (cols.by_key.count(key) && key != "address") continue;
                cols.by_key[key].push_back(static_cast<int>(c));
                taken = true;
                break;
            }
            (taken ? read : not_used).push_back(heading);
        }
        if (cols.by_key.count("name")) {
            cols.header_row = static_cast<int>(r);
            plan.columns_read = std::move(read);
            plan.columns_not_used = std::move(not_used);
            return cols;
        }
    }
    throw std::runtime_error("No 'Name' column found in the first rows of the sheet");
}

// Joins the key's columns in sheet order, leaving out blanks: "12 Main Road", "" and "Pune" give
// "12 Main Road, Pune". A key without a column reads the same as an empty cell.
std::string cell_text(const std::vector<std::string>& cells, const Columns& cols, const std::string& key) {
    auto it = cols.by_key.find(key);
    if (it == cols.by_key.end()) return {};
    std::string out;
    for (int c : it->second) {
        // A row may hold fewer cells than the header row; what it lacks counts as blank.
        if (c < 0 || static_cast<std::size_t>(c) >= cells.size()) continue;
        const std::string part = trim(cells[static_cast<std::size_t>(c)]);
        if (part.empty()) continue;
        if (!out.empty()) out += ", ";
        out += part;
    }
    return out;
}

// An empty cell is a valid 0, while a failed read also returns 0, so callers have to look at ok or
// how to tell them apart. The percent sign is only dropped: "18%" gives 18, not 0.18, and
// "1,234.50" gives 1234.5.
double parse_number(std::string_view text, bool* ok, NumberRead* how) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '%' && c != ',') s += c;
    if (s.compare(0, 2, "Rs") == 0 || s.compare(0, 2, "rs") == 0) s.erase(0, 2);
    if (s.compare(0, 3, "\xE2\x82\xB9") == 0) s.erase(0, 3);  // the rupee sign
    NumberRead result = NumberRead::kNumber;
    double value = 0;
    if (!s.empty()) {
        // Checked before parse_double so that only a complete plain number reaches it.
        if (!plain_decimal(s)) {
            result = NumberRead::kNotNumber;
        } else {
            // Read without regard to the locale; a value beyond the range of
            // double comes back as the largest one, which is too large too.
            value = parse_double(s);
            // Written as a negated "within the limit" so that a NaN, for which every comparison is
            // false, would be refused as well.
            if (!(std::fabs(value) <= kNumberLimit)) {
                result = NumberRead::kTooLarge;
                value = 0;
            }
        }
    }
    if (ok) *ok = result == NumberRead::kNumber;
    if (how) *how = result;
    return value;
}

// Meant for a read that failed: any result other than kTooLarge, kNumber included, is worded as
// not a number.
std::string number_message(const std::string& label, const std::string& text, NumberRead how) {
    return label + " '" + text + (how == NumberRead::kTooLarge ? "' is too large" : "' is not a number");
}

// Cuts at the first character that cannot belong to a number: "10 Nos" gives "10" and "Nos",
// "150/kg" gives "150" and "kg", "150 per kg" the same. The number part is not checked here; "5-10
// kg" hands on "5-10", which parse_number then refuses.
void split_qty_unit(std::string_view text, std::string& number, std::string& unit) {
    const std::string t = trim(text);
    std::size_t n = 0;
    while (n < t.size() && (is_digit(t[n]) || t[n] == ' ' || t[n] == ',' || t[n] == '-' || t[n] == '.')) ++n;
    number = trim(std::string_view(t).substr(0, n));
    unit = trim(std::string_view(t).substr(n));
    while (!unit.empty() && (unit[0] == '-' || unit[0] == '.' || unit[0] == '/')) unit = trim(std::string_view(unit).substr(1));
    if (lower(unit.substr(0, 4)) == "per ") unit = trim(std::string_view(unit).substr(4));
    // With no leading number the whole text is handed back as the number, so that a word like
    // "Nos" is reported by parse_number instead of passing as an empty, valid 0.
    if (number.empty()) {
        number = t;
        unit.clear();
    }
}

// Capitalises the first letter and those after a space, bracket, hyphen or point, and lowers the
// rest: "ABC TRADERS (INDIA)" becomes "Abc Traders (India)".
std::string title_case(std::string_view text) {
    std::string out(text);
    bool up = true;
    for (char& c : out) {
        if (is_ascii_letter(c)) {
            // ASCII capitals and small letters differ only in bit 0x20, so clearing or setting it
            // changes the case; the letter test above keeps other bytes out.
            c = up ? static_cast<char>(c & ~0x20) : static_cast<char>(c | 0x20);
            up = false;
        } else {
            // Any other character, a digit or an apostrophe for instance, also ends the wait for a
            // capital: "3M" becomes "3m".
            up = c == ' ' || c == '(' || c == '-' || c == '.';
        }
    }
    return out;
}

bool yes_word(std::string_view text) {
    const std::string k = name_key(text);
    return k == "yes" || k == "y" || k == "true" || k == "1" || k == "applicable";
}

// May be called several times for a row; the messages gather in the note, parted by "; ". The
// "Error" action is what makes apply_plan skip the row.
void RowWork::error(const std::string& message) {
    row_.action = "Error";
    if (!row_.note.empty()) row_.note += "; ";
    row_.note += message;
}

// Settles the action once the row is filled. A row in error keeps only its error messages and
// drops the warnings, and an action already set is left as it is.
void RowWork::finish() {
    if (row_.action == "Error") return;
    if (row_.action.empty()) row_.action = exists ? "Alter" : "Create";
    for (const std::string& w : warnings_) {
        if (!row_.note.empty()) row_.note += "; ";
        row_.note += w;
    }
}

// Both kinds of sheet share this loop; fill does the part that differs, and is called only for
// rows with a name not seen before. Bad rows stay in the plan with their message, so one of them
// does not stop the rest.
Plan plan_sheet(const Sheet& rows, const char* kind, const std::vector<Rule>& rules,
                const std::function<void(RowWork&)>& fill) {
    Plan plan;
    plan.kind = kind;
    const Columns cols = find_header(rows, rules, plan);
    std::unordered_set<std::string> seen;
    for (std::size_t r = static_cast<std::size_t>(cols.header_row) + 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        Row row;
        // Counted from 1 as a spreadsheet shows it: with the header at index 0, the first data row
        // is number 2.
        row.number = static_cast<int>(r) + 1;
        RowWork work(cells, cols, row);
        row.name = work.text("name");
        if (row.name.empty()) {
            bool blank = true;
            for (const std::string& c : cells)
                if (!trim(c).empty()) {
                    blank = false;
                    break;
                }
            // A wholly empty row is passed over without an entry and does not end the sheet; one
            // with other cells filled but no name is an error.
            if (blank) continue;
            work.error("Name is blank");
            plan.rows.push_back(std::move(row));
            continue;
        }
        // Compared in lower case, so "Cash" and "CASH" clash. The name is entered before fill
        // runs, so a later repeat is refused even when the first row itself ends in error.
        if (!seen.insert(lower(row.name)).second) {
            work.error("The same name is in an earlier row");
            plan.rows.push_back(std::move(row));
            continue;
        }
        fill(work);
        // Has to come before the move below, since it writes the action and the warnings into row.
        work.finish();
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

}  // namespace import_xl
