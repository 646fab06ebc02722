// The company's meta store: settings keys, the data version, feature switches
// and the invoice extra lines.
#include <array>
#include <initializer_list>

#include "books/books.h"
#include "books/schema.h"
#include "books/text_util.h"
#include "foundation/text.h"

std::string Books::get_meta(const std::string& key, const std::string& def) {
    db::Statement st(db, "SELECT v FROM meta WHERE k=?");
    st.bind_text(key);
    if (!st.step()) return def;
    return db::column_text(st, 0);
}

void Books::set_meta(const std::string& key, const std::string& value) {
    db::Statement st(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    st.bind_text(key).bind_text(value);
    st.run();
}

int Books::data_version() { return bk::leading_int(get_meta("cfg.data_ver", "2")); }

void Books::mark_data_version() { set_meta("cfg.data_ver", std::to_string(current_data_version)); }

bool feature_on(Books& books, const std::string& key) {
    return books.get_meta("f_" + key, key == "discount" ? "0" : "1") == "1";
}

bool party_bal_on(Books& books) { return feature_on(books, "party_bal"); }

namespace {

struct ExtraDef {
    const char* key;
    const char* caption;
    const char* enabled_default;
    bool worked_out;
};

constexpr std::array<ExtraDef, 8> kExtras = {{
    {"discount", "Discount", "0", false},
    {"labour", "Labour / Wages", "0", false},
    {"freight", "Freight / Transport", "0", false},
    {"cgst", "CGST", "1", true},
    {"sgst", "SGST / UTGST", "1", true},
    {"igst", "IGST", "1", true},
    {"cess", "GST Cess", "1", true},
    {"roundoff", "Round Off", "1", true},
}};

const std::array<const char*, 4> kChargeGroups = {"Indirect Expenses", "Direct Expenses", "Indirect Incomes",
                                                  "Direct Incomes"};

bool under_charge_group(const Books& books, const Ledger& l) {
    for (const char* g : kChargeGroups)
        if (books.group_is_under(l.grp, g)) return true;
    return false;
}

bool folded_has_any(const std::string& folded, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (folded.find(w) != std::string::npos) return true;
    return false;
}

bool matches(const Books& books, const std::string& key, const Ledger& l) {
    if (key == "cgst") return l.duty_head == "CGST";
    if (key == "sgst") return l.duty_head == "SGST/UTGST" || l.duty_head == "SGST";
    if (key == "igst") return l.duty_head == "IGST";
    if (key == "cess") return l.duty_head == "Cess";
    if (key == "roundoff") return l.roundoff;
    // The word first: it rules out most ledgers without walking the group tree.
    const std::string folded = name_key(l.name);
    bool word = false;
    if (key == "discount") word = folded_has_any(folded, {"discount"});
    if (key == "labour") word = folded_has_any(folded, {"labour", "labor", "wages"});
    if (key == "freight") word = folded_has_any(folded, {"freight", "transport", "cartage"});
    return word && under_charge_group(books, l);
}

}  // namespace

std::vector<InvoiceExtra> Books::invoice_extras() {
    std::vector<InvoiceExtra> out;
    out.reserve(kExtras.size());
    for (const ExtraDef& d : kExtras) {
        InvoiceExtra e;
        e.key = d.key;
        e.caption = d.caption;
        e.enabled = get_meta(std::string("inv_") + d.key, d.enabled_default) == "1";
        e.worked_out = d.worked_out;
        for (const Ledger& l : ledgers)
            if (matches(*this, e.key, l)) {
                e.ledger = l.id;
                break;
            }
        out.push_back(std::move(e));
    }
    return out;
}
