// The built-in units and voucher types that every company has, topped up at
// every open. Rows written here are not queued for online sync, and get the
// same fixed uids in every copy of a company.
#include <sqlite3.h>

#include "books/books.h"
#include "books/seed_data.h"
#include "books/sync_log.h"
#include "books/text_util.h"

// Inserts the built-in units and voucher types into a company's tables and leaves rows that
// conflict with existing ones alone. Books::seed_defaults does the writing: it walks the unit
// table here and the list of voucher_base_types(), and asks the two small functions for a type's
// abbreviation and entry mode. The meta keys seed_units and seed_types2 record that their group
// was written once, while the base types are counted afresh at each call. The unit table also
// feeds uqc_choices() in the stock code, so a changed code or formal name shows up there too.
const std::vector<SeedUnit>& seed_units() {
    static const std::vector<SeedUnit> units = {
        {"Nos", "Numbers", 0, "NOS"},          {"Pcs", "Pieces", 0, "PCS"},
        {"Kg", "Kilograms", 3, "KGS"},         {"Gms", "Grams", 0, "GMS"},
        {"Qtl", "Quintal", 2, "QTL"},          {"Ton", "Tonnes", 3, "TON"},
        {"MT", "Metric Ton", 3, "MTS"},        {"Ltr", "Litre", 2, "LTR"},
        {"Ml", "Millilitre", 0, "MLT"},        {"Kl", "Kilolitre", 3, "KLR"},
        {"Mtr", "Metre", 2, "MTR"},            {"Cm", "Centimetre", 0, "CMS"},
        {"Km", "Kilometre", 2, "KME"},         {"Sq.Ft", "Square Feet", 2, "SQF"},
        {"Sq.Mtr", "Square Metre", 2, "SQM"},  {"Sq.Yd", "Square Yards", 2, "SQY"},
        {"Cbm", "Cubic Metre", 3, "CBM"},      {"Ccm", "Cubic Centimetre", 0, "CCM"},
        {"Yds", "Yards", 2, "YDS"},            {"Box", "Box", 0, "BOX"},
        {"Bag", "Bags", 0, "BAG"},             {"Bale", "Bale", 0, "BAL"},
        {"Bdl", "Bundles", 0, "BDL"},          {"Bkl", "Buckles", 0, "BKL"},
        {"Btl", "Bottles", 0, "BTL"},          {"Bunch", "Bunches", 0, "BUN"},
        {"Can", "Cans", 0, "CAN"},             {"Ctn", "Cartons", 0, "CTN"},
        {"Doz", "Dozens", 0, "DOZ"},           {"Drm", "Drums", 0, "DRM"},
        {"Grs", "Gross", 0, "GRS"},            {"GGK", "Great Gross", 0, "GGK"},
        {"Gyd", "Gross Yards", 0, "GYD"},      {"Pac", "Packs", 0, "PAC"},
        {"Prs", "Pairs", 0, "PRS"},            {"Roll", "Rolls", 0, "ROL"},
        {"Set", "Sets", 0, "SET"},             {"Tab", "Tablets", 0, "TBS"},
        {"TGM", "Ten Gross", 0, "TGM"},        {"Thd", "Thousands", 0, "THD"},
        {"Tube", "Tubes", 0, "TUB"},           {"UGS", "US Gallons", 2, "UGS"},
        {"Unt", "Units", 0, "UNT"},            {"BOU", "Billion of Units", 0, "BOU"},
        {"Oth", "Others", 0, "OTH"},
    };
    return units;
}

// substr cuts the count to what is left, so a short name needs no test of its own: "Payment" gives
// "Paym".
std::string base_type_abbr(const std::string& base) { return base.substr(0, 4); }

// The comparison is exact, case included, so the names must match the entries of
// voucher_base_types() letter for letter.
bool base_single_entry(const std::string& base) {
    return base == "Payment" || base == "Receipt" || base == "Contra";
}

void Books::seed_defaults() {
    const bool units_done = get_meta("seed_units") == "1";
    const bool types2_done = get_meta("seed_types2") == "1";
    // Types such as "Asset Purchase" have a name that differs from their base and are not counted.
    // A missing base type brings the count below the size of the list, and the run goes on even
    // when both keys are set.
    const std::int64_t base_count = db::query_int(db, "SELECT COUNT(*) FROM vtypes WHERE name=base");
    if (units_done && types2_done && base_count >= static_cast<std::int64_t>(voucher_base_types().size())) return;

    // The rows and the keys that mark them as done are committed together, so a key is not kept
    // without its rows.
    db::Transaction tx(db);
    set_sync_applying(db, true);
    // Once the key is set this table is not offered again: a unit the user deleted stays deleted,
    // and a unit added to the table later does not reach such a company without a new key.
    if (!units_done) {
        db::Statement st(db, "INSERT OR IGNORE INTO units(symbol,formal,decimals,uqc,uid) VALUES(?,?,?,?,?)");
        for (const SeedUnit& u : seed_units()) {
            st.bind_text(u.symbol).bind_text(u.formal).bind_int(u.decimals).bind_text(u.uqc);
            // The uid comes from the symbol alone, "Sq.Ft" giving "sys-u-sq.ft", so changing a
            // symbol in the table changes its uid.
            st.bind_text("sys-u-" + bk::ascii_lower(u.symbol));
            st.run();
        }
        exec_sql(db, "INSERT INTO meta(k,v) VALUES('seed_units','1') ON CONFLICT(k) DO UPDATE SET v='1'");
    }
    {
        db::Statement st(
            db, "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry,uid) VALUES(?,?,?,?,?,?)");
        // No key guards this loop: every base type is offered on each run that gets this far, and
        // those already there are ignored.
        for (const std::string& base : voucher_base_types()) {
            st.bind_text(base).bind_text(base).bind_text(base_type_abbr(base)).bind_text("Automatic");
            st.bind_int(base_single_entry(base) ? 1 : 0).bind_text("sys-v-" + bk::ascii_lower(base));
            st.run();
        }
    }
    if (!types2_done) {
        db::Statement st(db,
                         "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry,inv_mode,uid) "
                         "VALUES(?,?,?,?,0,'Accounting Invoice',?)");
        for (const std::string name : {"Asset Purchase", "Expense Purchase"}) {
            // The abbreviations are "APur" and "EPur"; the first four letters of the base would
            // give "Purc" for both.
            st.bind_text(name).bind_text("Purchase").bind_text(name.substr(0, 1) + "Pur").bind_text("Automatic");
            st.bind_text("sys-v-" + bk::ascii_lower(name));
            st.run();
        }
        exec_sql(db, "INSERT INTO meta(k,v) VALUES('seed_types2','1') ON CONFLICT(k) DO UPDATE SET v='1'");
    }
    set_sync_applying(db, false);
    tx.commit();
}
