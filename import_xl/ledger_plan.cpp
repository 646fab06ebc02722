// The ledger plan: each row of a ledger sheet becomes the whole ledger to
// save (new, or a stored one with the sheet's values laid over it), with its
// group found loosely, its GSTIN checked and its opening balance sided.
#include <cmath>
#include <utility>

#include "books/books.h"
#include "books/gst_rates.h"
#include "books/text_util.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "gst/states.h"
#include "import_xl/columns.h"

namespace import_xl {

namespace {

// Group words a sheet uses for the account groups (compared with the whole
// reduced group text).
const std::pair<const char*, const char*> kGroupWords[] = {
    {"debtor", "Sundry Debtors"},         {"debtors", "Sundry Debtors"},
    {"customer", "Sundry Debtors"},       {"customers", "Sundry Debtors"},
    {"creditor", "Sundry Creditors"},     {"creditors", "Sundry Creditors"},
    {"supplier", "Sundry Creditors"},     {"suppliers", "Sundry Creditors"},
    {"vendor", "Sundry Creditors"},       {"bank", "Bank Accounts"},
    {"banks", "Bank Accounts"},           {"cash", "Cash-in-Hand"},
    {"cashinhand", "Cash-in-Hand"},       {"sale", "Sales Accounts"},
    {"sales", "Sales Accounts"},          {"purchase", "Purchase Accounts"},
    {"purchases", "Purchase Accounts"},   {"expense", "Indirect Expenses"},
    {"expenses", "Indirect Expenses"},    {"income", "Indirect Incomes"},
    {"tax", "Duties & Taxes"},            {"taxes", "Duties & Taxes"},
    {"dutiestaxes", "Duties & Taxes"},    {"dutiesandtaxes", "Duties & Taxes"},
    {"gst", "Duties & Taxes"},            {"capital", "Capital Account"},
    {"loan", "Loans (Liability)"},        {"loans", "Loans (Liability)"},
    {"fixedasset", "Fixed Assets"},       {"od", "Bank OD A/c"},
    {"bankod", "Bank OD A/c"},            {"provision", "Provisions"},
};

// The account groups with their matching keys, made once per plan.
struct GroupKeys {
    // Held by reference: the groups must not change while this is in use, because positions in
    // keys index books.groups and the returned pointers point into it.
    const Books& books;
    std::vector<std::pair<std::string, std::string>> keys;  // name key, alias key; in group order

    explicit GroupKeys(const Books& b) : books(b) {
        keys.reserve(b.groups.size());
        for (const Group& g : b.groups) keys.emplace_back(name_key(g.name), name_key(g.alias));
    }
    // The first group whose name or alias has this key.
    const Group* by_key(const std::string& key) const {
        // A group without an alias has an empty alias key, which an empty search key would match.
        if (key.empty()) return nullptr;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].first == key || keys[i].second == key) return &books.groups[i];
        return nullptr;
    }
    // The group a sheet's group text means, or null.
    const Group* find(const std::string& text) const {
        const std::string key = name_key(text);
        if (key.empty()) return nullptr;
        // The tries run from strict to loose and the first hit wins. The key "bank" is tried as
        // itself, then as "banks", then as "bankaccounts", before the word table and the prefix
        // search.
        if (const Group* g = by_key(key)) return g;
        if (const Group* g = by_key(key + "s")) return g;
        if (key.size() > 3 && key.back() == 's')
            if (const Group* g = by_key(key.substr(0, key.size() - 1))) return g;
        if (const Group* g = by_key(key + "accounts")) return g;
        // Tried after the books' own names, so a group the company itself calls "Customers" wins
        // over Sundry Debtors. A listed group that the books lack falls through to the prefix
        // search.
        for (const auto& [word, group] : kGroupWords)
            if (key == word)
                if (const Group* g = books.group_by_name(group)) return g;
        // The last try takes the first group, in group order, whose name key starts with the text;
        // aliases are not searched. Keys of three characters or fewer are left out because they
        // would match too widely.
        if (key.size() > 3)
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keys[i].first.compare(0, key.size(), key) == 0) return &books.groups[i];
        return nullptr;
    }
};

// The registration type a text means; empty for none.
std::string registration_type(const std::string& text, bool has_gstin) {
    const std::string k = name_key(text);
    if (k.empty()) return has_gstin ? "Regular" : "";
    auto has = [&](const char* part) { return k.find(part) != std::string::npos; };
    // This must come before the "reg" test, since "unregistered" contains "reg" too. The "compo"
    // test also precedes it, so "registered composition" gives Composition.
    if (has("unreg") || k == "urd" || k == "ur") return "Unregistered";
    if (has("consum")) return "Consumer";
    if (has("compo")) return "Composition";
    if (has("unknown")) return "Unknown";
    if (has("reg") || k == "normal" || k == "b2b") return "Regular";
    return "";
}

// Accepts capitals only, so the caller passes the text through upper_without_spaces first.
bool pan_like(const std::string& p) {
    if (p.size() != 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const char c = p[i];
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Positions 0 to 4 and 9 must be letters, 5 to 8 digits, as in ABCDE1234F.
        if ((i < 5 || i == 9) ? !letter : !digit) return false;
    }
    return true;
}

std::string upper_without_spaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return bk::ascii_upper(out);
}

// The nature of the primary group above a group; 'A' without one.
char group_nature(const Books& books, std::int64_t grp) {
    // No group, or no primary group found, counts as 'A', which leaves an unsided positive opening
    // balance on the debit side.
    if (grp == 0) return 'A';
    const Group* top = books.group_by_id(books.primary_group(grp));
    return top ? top->nature : 'A';
}

// Lays the filled cells over a copy of the stored ledger, or over a new one, so a blank cell
// generally keeps what is stored. An error does not stop the row: later fields are still read and
// their messages join the note. The order matters: the GSTIN step needs the registration type,
// state and PAN already settled, and the opening balance may need the group.
void plan_ledger(const Books& books, const GroupKeys& groups, RowWork& w) {
    Row& row = w.row();
    const Ledger* held = books.ledger_by_name(row.name);
    w.exists = held != nullptr;
    Ledger l;
    if (held) {
        // The copy carries the stored id, which makes the save an alteration instead of a new
        // ledger.
        l = *held;
    } else {
        l.name = row.name;
    }

    if (std::string t = w.text("alias"); !t.empty()) l.alias = t;

    const std::string group_text = w.text("group");
    if (group_text.empty()) {
        if (!held) w.error("Group is blank");
    } else {
        if (const Group* g = groups.find(group_text))
            l.grp = g->id;
        else
            w.error("Group '" + group_text + "' not found");
        // A reserved ledger stays in its stored group whatever the sheet says; a group text that
        // is not found is still an error.
        if (held && held->reserved) l.grp = held->grp;
    }

    if (std::string t = w.text("billwise"); !t.empty()) l.billwise = yes_word(t);

    if (std::string t = w.text("credit_days"); !t.empty()) {
        bool ok = false;
        const double v = parse_number(t, &ok);
        // Within the limit the truncated value may still pass an int: hold it.
        if (ok)
            l.credit_days = v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(v);
        else
            l.credit_days = parse_int(t);
    }

    std::string address = w.text("address");
    // The PIN is joined to the address: "MG Road" and "110001" give "MG Road - 110001". A PIN
    // alone becomes the address.
    if (std::string pin = w.text("pin"); !pin.empty()) address = address.empty() ? pin : address + " - " + pin;
    if (!address.empty()) l.address = address;

    if (std::string t = w.text("state"); !t.empty()) {
        const std::string state = gst::normalize_state(t);
        if (!state.empty()) {
            l.state = state;
        } else {
            w.warn("state '" + t + "' is not an Indian state");
            l.state = title_case(t);
        }
    }

    if (std::string t = w.text("phone"); !t.empty()) {
        // Caught here so that a bad phone text becomes an error of this row and the fields after
        // it are still read.
        try {
            l.phone = clean_phones(t);
        } catch (const std::exception& e) {
            w.error(e.what());
        }
    }

    if (std::string t = w.text("email"); !t.empty()) {
        try {
            l.email = clean_emails(t);
        } catch (const std::exception& e) {
            w.error(e.what());
        }
    }

    if (std::string t = w.text("pan"); !t.empty()) {
        const std::string pan = upper_without_spaces(t);
        if (pan_like(pan))
            l.pan = pan;
        else
            w.error("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    }

    // Read before the registration type, because a GSTIN with no type given means Regular.
    const std::string gstin = upper_without_spaces(w.text("gstin"));

    const std::string reg_text = w.text("regtype");
    const std::string reg = registration_type(reg_text, !gstin.empty());
    if (!reg_text.empty() && reg.empty()) w.warn("registration type '" + reg_text + "' not understood");
    if (!reg.empty()) l.reg_type = reg;

    if (!gstin.empty()) {
        if (l.reg_type == "Consumer" || l.reg_type == "Unregistered") {
            w.warn("GSTIN left out (" + l.reg_type + ")");
        } else if (gstin.size() != 15) {
            w.error("GSTIN '" + gstin + "' should have 15 characters");
        } else if (!gstin_check_ok(gstin)) {
            w.error("GSTIN '" + gstin + "' is wrong (check digit does not match)");
        } else {
            l.gstin = gstin;
            // The first two characters of a GSTIN are its state code. They fill an empty state; a
            // different state is kept, with a warning.
            const std::string code_state = gst::normalize_state(gstin.substr(0, 2));
            if (l.state.empty())
                l.state = code_state;
            else if (!code_state.empty() && code_state != l.state)
                w.warn("GSTIN is of " + code_state + ", state is " + l.state);
            // Characters 3 to 12 of a GSTIN are the holder's PAN, used when the ledger has none
            // yet.
            if (l.pan.empty()) l.pan = gstin.substr(2, 10);
        }
    }

    const std::string opening = w.text("opening");
    if (!opening.empty()) {
        // "cr" or "dr" written with the amount overrides the side column: "500 Cr" is a credit
        // even where that column says Dr.
        std::string side = lower(w.text("drcr"));
        const std::string lowered = lower(opening);
        if (lowered.find("cr") != std::string::npos)
            side = "cr";
        else if (lowered.find("dr") != std::string::npos)
            side = "dr";
        // Drops commas, spaces and the side letters: "1,500.00 Cr" leaves "1500.00".
        std::string digits;
        for (char c : opening)
            if ((c >= '0' && c <= '9') || c == '-' || c == '.') digits += c;
        NumberRead how = NumberRead::kNumber;
        const double value = parse_number(digits, nullptr, &how);
        if (how != NumberRead::kNumber) {
            w.error(number_message("Opening balance", opening, how));
        } else {
            // The size is taken without its sign, as the side is decided separately below.
            const std::int64_t amount = to_paise(std::fabs(value));
            bool credit;
            if (!side.empty()) {
                // A given side decides alone, and a minus sign is then ignored. Text starting with
                // 'c' is credit, any other is debit.
                credit = side[0] == 'c';
            } else {
                const char nature = group_nature(books, l.grp);
                // Without a side, a minus means credit, and a positive amount follows the group:
                // credit under nature 'L' or 'I', else debit.
                credit = value < 0 || (value > 0 && (nature == 'L' || nature == 'I'));
            }
            // Credits are stored as negative paise: 1500.00 Cr becomes -150000.
            l.opening = credit ? -amount : amount;
        }
    }

    if (std::string t = w.text("acno"); !t.empty()) l.bank_acno = t;
    if (std::string t = w.text("ifsc"); !t.empty()) l.ifsc = bk::ascii_upper(t);
    // Error rows get their ledger too; their action keeps them from being applied.
    row.ledger = std::move(l);
}

}  // namespace

// The group keys are made once for the whole sheet. The lambda may capture locals by reference
// because plan_sheet runs it on the rows before returning.
Plan ledger_plan(const Books& books, const Sheet& rows) {
    const GroupKeys groups(books);
    return plan_sheet(rows, "ledgers", ledger_rules(), [&](RowWork& w) { plan_ledger(books, groups, w); });
}

}  // namespace import_xl
