// The company's meta store: settings keys, the data version, feature switches
// and the invoice extra lines.
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

#include "books/books.h"
#include "books/schema.h"
#include "books/text_util.h"
#include "foundation/text.h"

// The default stands in only for a missing key. A key stored with an empty value gives back the
// empty text.
std::string Books::get_meta(const std::string& key, const std::string& def) {
    db::Statement st(db, "SELECT v FROM meta WHERE k=?");
    st.bind_text(key);
    if (!st.step()) return def;
    return db::column_text(st, 0);
}

void Books::set_meta(const std::string& key, const std::string& value) {
    // One statement both creates and overwrites, so each key keeps a single row; excluded.v is the
    // value just bound.
    db::Statement st(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    st.bind_text(key).bind_text(value);
    st.run();
}

// Books without a stored version count as version 2.
int Books::data_version() { return bk::leading_int(get_meta("cfg.data_ver", "2")); }

void Books::mark_data_version() { set_meta("cfg.data_ver", std::to_string(current_data_version)); }

// Only the exact text "1" means on. A switch never stored is on, except "discount", which starts
// off.
bool feature_on(Books& books, const std::string& key) {
    return books.get_meta("f_" + key, key == "discount" ? "0" : "1") == "1";
}

bool party_bal_on(Books& books) { return feature_on(books, "party_bal"); }

namespace {

struct ExtraDef {
    const char* key;
    const char* caption;
    // Used while the books hold no "inv_" setting for the line; it is compared with "1" like a
    // stored value.
    const char* enabled_default;
    bool worked_out;
};

// The order here is the order of the lines invoice_extras returns. Each key also needs an entry in
// extra_test, or its line would find no ledger.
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

// The words are compared as they stand with the folded name, so they must be written in folded
// form themselves. A match inside a longer word counts too.
bool folded_has_any(const std::string& folded, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (folded.find(w) != std::string::npos) return true;
    return false;
}

// The extra lines by the test that finds their ledger.
enum class ExtraTest { kCgst, kSgst, kIgst, kCess, kRoundoff, kDiscount, kLabour, kFreight, kNone };

// Turns each key into an enum value once, so the walk over the ledgers compares no key strings. An
// unknown key becomes kNone, which matches no ledger.
ExtraTest extra_test(const std::string& key) {
    static const std::array<std::pair<const char*, ExtraTest>, 8> tests = {{
        {"cgst", ExtraTest::kCgst},
        {"sgst", ExtraTest::kSgst},
        {"igst", ExtraTest::kIgst},
        {"cess", ExtraTest::kCess},
        {"roundoff", ExtraTest::kRoundoff},
        {"discount", ExtraTest::kDiscount},
        {"labour", ExtraTest::kLabour},
        {"freight", ExtraTest::kFreight},
    }};
    for (const auto& [name, test] : tests)
        if (key == name) return test;
    return ExtraTest::kNone;
}

// `folded` holds the ledger's folded name once a word test has needed it, so
// one walk over the ledgers folds each name at most once for every line.
bool matches(const Books& books, ExtraTest test, const Ledger& l, std::optional<std::string>& folded) {
    switch (test) {
        case ExtraTest::kCgst: return l.duty_head == "CGST";
        // Both spellings of the state tax head are accepted; ensure_tax_ledgers writes the longer
        // one.
        case ExtraTest::kSgst: return l.duty_head == "SGST/UTGST" || l.duty_head == "SGST";
        case ExtraTest::kIgst: return l.duty_head == "IGST";
        case ExtraTest::kCess: return l.duty_head == "Cess";
        case ExtraTest::kRoundoff: return l.roundoff;
        case ExtraTest::kNone: return false;
        // Discount, labour and freight have no field of their own on the ledger and go on to the
        // word test below.
        default: break;
    }
    // The word first: it rules out most ledgers without walking the group tree.
    if (!folded) folded = name_key(l.name);
    bool word = false;
    if (test == ExtraTest::kDiscount) word = folded_has_any(*folded, {"discount"});
    if (test == ExtraTest::kLabour) word = folded_has_any(*folded, {"labour", "labor", "wages"});
    if (test == ExtraTest::kFreight) word = folded_has_any(*folded, {"freight", "transport", "cartage"});
    return word && under_charge_group(books, l);
}

}  // namespace

// The answer has one id for each key, in the order of the keys, with 0 where nothing matched. The
// first matching ledger in list order wins, and one ledger may serve several keys.
std::vector<std::int64_t> Books::extra_ledgers(const std::vector<std::string>& keys) const {
    std::vector<std::int64_t> out(keys.size(), 0);
    std::vector<ExtraTest> tests;
    for (const std::string& k : keys) tests.push_back(extra_test(k));
    std::vector<bool> found(keys.size(), false);
    // Counts the keys still without a ledger, so the walk stops as soon as the last is found and
    // does not start for an empty list of keys.
    std::size_t left = keys.size();
    for (auto l = ledgers.begin(); l != ledgers.end() && left > 0; ++l) {
        std::optional<std::string> folded;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!found[i] && matches(*this, tests[i], *l, folded)) {
                out[i] = l->id;
                found[i] = true;
                --left;
            }
    }
    return out;
}

// All the lines are returned in either case; only_enabled merely leaves the ledger of a
// switched-off line at 0.
std::vector<InvoiceExtra> Books::invoice_extras(bool only_enabled) {
    std::vector<InvoiceExtra> out;
    out.reserve(kExtras.size());
    std::vector<std::string> keys;
    for (const ExtraDef& d : kExtras) {
        InvoiceExtra e;
        e.key = d.key;
        e.caption = d.caption;
        e.enabled = get_meta(std::string("inv_") + d.key, d.enabled_default) == "1";
        e.worked_out = d.worked_out;
        // The keys are gathered first so that one walk over the ledgers serves them all.
        if (e.enabled || !only_enabled) keys.push_back(e.key);
        out.push_back(std::move(e));
    }
    const std::vector<std::int64_t> found = extra_ledgers(keys);
    std::size_t next = 0;
    for (InvoiceExtra& e : out)
        if (e.enabled || !only_enabled) e.ledger = found[next++];
    return out;
}
