// Company schema: the exact layout of a new database, the migration of every
// older layout, the extra indexes and the constraints the schema declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/schema.h"
#include "books_test_util.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::TempDir;

// Every table and column of the current layout, as the tables of the schema
// describe them: "table column|type|notnull|default|pk", tables by name.
const char* const kCurrentColumns = R"(
bills id|INTEGER|0||1
bills ledger|INTEGER|1||0
bills voucher|INTEGER|0||0
bills entry|INTEGER|0||0
bills kind|TEXT|0||0
bills name|TEXT|0||0
bills date|INTEGER|0||0
bills due|INTEGER|0||0
bills amount|INTEGER|0||0
budget_lines id|INTEGER|0||1
budget_lines budget|INTEGER|1||0
budget_lines kind|TEXT|0||0
budget_lines ref|INTEGER|0||0
budget_lines cc|INTEGER|0|0|0
budget_lines btype|TEXT|0||0
budget_lines amount|INTEGER|0||0
budgets id|INTEGER|0||1
budgets name|TEXT|1||0
budgets from_d|INTEGER|0||0
budgets to_d|INTEGER|0||0
budgets uid|TEXT|0||0
cc_allocs id|INTEGER|0||1
cc_allocs entry|INTEGER|1||0
cc_allocs cc|INTEGER|1||0
cc_allocs amount|INTEGER|1||0
cost_centres id|INTEGER|0||1
cost_centres name|TEXT|1||0
cost_centres parent|INTEGER|0|0|0
cost_centres employee|INTEGER|0|0|0
cost_centres joining|INTEGER|0|0|0
cost_centres dob|INTEGER|0|0|0
cost_centres designation|TEXT|0||0
cost_centres emp_no|TEXT|0||0
cost_centres gender|TEXT|0||0
cost_centres pan|TEXT|0||0
cost_centres aadhaar|TEXT|0||0
cost_centres uan|TEXT|0||0
cost_centres pf|TEXT|0||0
cost_centres esi|TEXT|0||0
cost_centres bank|TEXT|0||0
cost_centres phone|TEXT|0||0
cost_centres email|TEXT|0||0
cost_centres address|TEXT|0||0
cost_centres uid|TEXT|0||0
dim_openings id|INTEGER|0||1
dim_openings ledger|INTEGER|1||0
dim_openings dim|INTEGER|1||0
dim_openings amount|INTEGER|1||0
dims id|INTEGER|0||1
dims dkind|TEXT|1||0
dims name|TEXT|1||0
dims code|TEXT|0||0
dims address|TEXT|0||0
dims state|TEXT|0||0
dims phone|TEXT|0||0
dims tender_no|TEXT|0||0
dims client|TEXT|0||0
dims site|TEXT|0||0
dims status|TEXT|0||0
dims notes|TEXT|0||0
dims branch|INTEGER|0|0|0
dims value|INTEGER|0|0|0
dims deposit|INTEGER|0|0|0
dims start|INTEGER|0|0|0
dims end_d|INTEGER|0|0|0
dims uid|TEXT|0||0
entries id|INTEGER|0||1
entries voucher|INTEGER|1||0
entries seq|INTEGER|0||0
entries ledger|INTEGER|1||0
entries amount|INTEGER|1||0
godowns id|INTEGER|0||1
godowns name|TEXT|1||0
godowns parent|INTEGER|0|0|0
godowns address|TEXT|0||0
godowns branch|INTEGER|0|0|0
godowns tender|INTEGER|0|0|0
godowns uid|TEXT|0||0
groups id|INTEGER|0||1
groups name|TEXT|1||0
groups alias|TEXT|0||0
groups parent|INTEGER|1|0|0
groups nature|TEXT|1||0
groups gross|INTEGER|1|0|0
groups reserved|INTEGER|1|0|0
groups subledger|INTEGER|1|0|0
groups sortkey|INTEGER|1|0|0
groups uid|TEXT|0||0
history id|INTEGER|0||1
history ts|TEXT|0|datetime('now','localtime')|0
history kind|TEXT|0||0
history action|TEXT|0||0
history name|TEXT|0||0
history info|TEXT|0||0
history user|TEXT|0||0
inv id|INTEGER|0||1
inv voucher|INTEGER|1||0
inv entry|INTEGER|0||0
inv seq|INTEGER|0||0
inv item|INTEGER|1||0
inv godown|INTEGER|0|0|0
inv batch|TEXT|0||0
inv qty|REAL|0||0
inv rate|REAL|0||0
inv disc|REAL|0||0
inv amount|INTEGER|0||0
inv role|INTEGER|0|0|0
inv order_no|TEXT|0||0
inv tracking_no|TEXT|0||0
inv due|INTEGER|0|0|0
inv mfg|INTEGER|0|0|0
inv expiry|INTEGER|0|0|0
inv descr|TEXT|0||0
item_openings id|INTEGER|0||1
item_openings item|INTEGER|1||0
item_openings godown|INTEGER|0||0
item_openings batch|TEXT|0||0
item_openings qty|REAL|0||0
item_openings rate|REAL|0||0
item_openings amount|INTEGER|0||0
items id|INTEGER|0||1
items name|TEXT|1||0
items alias|TEXT|0||0
items grp|INTEGER|0|0|0
items unit|INTEGER|0|0|0
items hsn|TEXT|0||0
items valuation|TEXT|0||0
items part_no|TEXT|0||0
items gst_rate|REAL|0|0|0
items std_rate|REAL|0|0|0
items reorder|REAL|0|0|0
items batches|INTEGER|0|0|0
items expiry|INTEGER|0|0|0
items kind|TEXT|0||0
items category|TEXT|0||0
items cess_rate|REAL|0|0|0
items cess_qty|REAL|0|0|0
items gst_hist|TEXT|0||0
items gst_app|INTEGER|0|1|0
items uid|TEXT|0||0
ledger_edge_sums date|INTEGER|0||1
ledger_edge_sums sums|BLOB|1||0
ledger_month ledger|INTEGER|1||1
ledger_month ym|INTEGER|1||2
ledger_month branch|INTEGER|1||3
ledger_month tender|INTEGER|1||4
ledger_month dr|INTEGER|1||0
ledger_month cr|INTEGER|1||0
ledger_month n|INTEGER|1||0
ledgers id|INTEGER|0||1
ledgers name|TEXT|1||0
ledgers alias|TEXT|0||0
ledgers grp|INTEGER|1||0
ledgers opening|INTEGER|1|0|0
ledgers billwise|INTEGER|0|0|0
ledgers credit_days|INTEGER|0|0|0
ledgers cost_centres|INTEGER|0|0|0
ledgers interest|INTEGER|0|0|0
ledgers int_rate|REAL|0|0|0
ledgers inventory|INTEGER|0|0|0
ledgers roundoff|INTEGER|0|0|0
ledgers reserved|INTEGER|0|0|0
ledgers address|TEXT|0||0
ledgers state|TEXT|0||0
ledgers gstin|TEXT|0||0
ledgers pan|TEXT|0||0
ledgers reg_type|TEXT|0||0
ledgers hsn|TEXT|0||0
ledgers tax_type|TEXT|0||0
ledgers duty_head|TEXT|0||0
ledgers payhead_type|TEXT|0||0
ledgers payhead_calc|TEXT|0||0
ledgers bank_acno|TEXT|0||0
ledgers ifsc|TEXT|0||0
ledgers phone|TEXT|0||0
ledgers email|TEXT|0||0
ledgers gst_applicable|INTEGER|0|0|0
ledgers gst_rate|REAL|0|0|0
ledgers duty_rate|REAL|0|0|0
ledgers dep_on|INTEGER|0|0|0
ledgers dep_rate|REAL|0|0|0
ledgers dep_method|TEXT|0||0
ledgers dep_half|INTEGER|0|1|0
ledgers gst_hist|TEXT|0||0
ledgers eco_gstin|TEXT|0||0
ledgers cess_type|TEXT|0||0
ledgers cess_unit|REAL|0|0|0
ledgers upi|TEXT|0||0
ledgers uid|TEXT|0||0
meta k|TEXT|0||1
meta v|TEXT|0||0
party_month_sums ym|INTEGER|1||1
party_month_sums vtype|INTEGER|1||2
party_month_sums branch|INTEGER|1||3
party_month_sums tender|INTEGER|1||4
party_month_sums hi|INTEGER|1||0
party_month_sums lo|INTEGER|1||0
party_month_sums neg|INTEGER|1||0
stock_cats id|INTEGER|0||1
stock_cats name|TEXT|1||0
stock_cats parent|INTEGER|0|0|0
stock_edge_marks item|INTEGER|0||1
stock_edge_marks date|INTEGER|1||0
stock_edges date|INTEGER|1||1
stock_edges item|INTEGER|1||2
stock_edges state|BLOB|1||0
stock_groups id|INTEGER|0||1
stock_groups name|TEXT|1||0
stock_groups parent|INTEGER|0|0|0
stock_groups addable|INTEGER|0|1|0
stock_groups uid|TEXT|0||0
stock_place_edges branch|INTEGER|1||1
stock_place_edges tender|INTEGER|1||2
stock_place_edges date|INTEGER|1||3
stock_place_edges item|INTEGER|1||4
stock_place_edges state|BLOB|1||0
sync_ctl applying|INTEGER|1|0|0
sync_outbox id|INTEGER|0||1
sync_outbox kind|TEXT|1||0
sync_outbox uid|TEXT|1||0
sync_outbox deleted|INTEGER|1|0|0
units id|INTEGER|0||1
units symbol|TEXT|1||0
units formal|TEXT|0||0
units decimals|INTEGER|0|0|0
units uqc|TEXT|0||0
units uid|TEXT|0||0
vouchers id|INTEGER|0||1
vouchers vtype|INTEGER|1||0
vouchers number|TEXT|0||0
vouchers date|INTEGER|1||0
vouchers ref_no|TEXT|0||0
vouchers ref_date|INTEGER|0|0|0
vouchers party|INTEGER|0|0|0
vouchers narration|TEXT|0||0
vouchers posting|INTEGER|1|1|0
vouchers optional|INTEGER|0|0|0
vouchers postdated|INTEGER|0|0|0
vouchers cancelled|INTEGER|0|0|0
vouchers addl_pct|REAL|0|0|0
vouchers created|TEXT|0|datetime('now','localtime')|0
vouchers altered|TEXT|0||0
vouchers ship_name|TEXT|0||0
vouchers ship_addr|TEXT|0||0
vouchers ship_state|TEXT|0||0
vouchers ship_gstin|TEXT|0||0
vouchers rcm|INTEGER|0|0|0
vouchers eco|TEXT|0||0
vouchers branch|INTEGER|0|0|0
vouchers tender|INTEGER|0|0|0
vouchers uid|TEXT|0||0
vtypes id|INTEGER|0||1
vtypes name|TEXT|1||0
vtypes base|TEXT|1||0
vtypes abbr|TEXT|0||0
vtypes numbering|TEXT|0||0
vtypes prefix|TEXT|0||0
vtypes suffix|TEXT|0||0
vtypes width|INTEGER|0|0|0
vtypes start|INTEGER|0|1|0
vtypes prevent_dup|INTEGER|0|1|0
vtypes active|INTEGER|0|1|0
vtypes effective_date|INTEGER|0|0|0
vtypes common_narr|INTEGER|0|1|0
vtypes narr_each|INTEGER|0|0|0
vtypes print_after|INTEGER|0|0|0
vtypes single_entry|INTEGER|0|1|0
vtypes inv_mode|TEXT|0||0
vtypes tax_igst|TEXT|0||0
vtypes tax_cgst|TEXT|0||0
vtypes tax_sgst|TEXT|0||0
vtypes tax_round|TEXT|0||0
vtypes uid|TEXT|0||0
)";

// Named indexes of a company opened (not yet upgraded): the base indexes
// and one uid index per synced table.
const char* const kOpenedIndexes = R"(
ix_cc_e|cc_allocs|0|entry
ix_lm_ym|ledger_month|0|ym,ledger,branch,tender,dr,cr
ix_v_date|vouchers|0|date
ix_v_postdated|vouchers|0|date
ix_v_tn|vouchers|0|vtype,number
ix_v_type|vouchers|0|vtype
se_items|stock_edges|0|item,date
se_stale|stock_edges|0|date,item
sp_items|stock_place_edges|0|item,date
sp_stale|stock_place_edges|0|branch,tender,date,item
ux_budgets_uid|budgets|1|uid
ux_cost_centres_uid|cost_centres|1|uid
ux_dims_uid|dims|1|uid
ux_godowns_uid|godowns|1|uid
ux_groups_uid|groups|1|uid
ux_items_uid|items|1|uid
ux_ledgers_uid|ledgers|1|uid
ux_stock_groups_uid|stock_groups|1|uid
ux_units_uid|units|1|uid
ux_vouchers_uid|vouchers|1|uid
ux_vtypes_uid|vtypes|1|uid
)";

// The base indexes of the older layouts that the extra indexes replace: an
// older company keeps them until it is upgraded.
const char* const kOlderBaseIndexes = R"(
ix_b_l|bills|0|ledger
ix_e_l|entries|0|ledger
ix_e_v|entries|0|voucher
ix_i_item|inv|0|item
ix_i_v|inv|0|voucher
)";

// The extra indexes of the current layout, beside ix_v_tn (vtype, number),
// which is one of them but every company gets on opening (data version 10).
const char* const kExtraIndexes = R"(
ix_b_e|bills|0|entry
ix_b_ln|bills|0|ledger,name
ix_b_v|bills|0|voucher
ix_e_lv|entries|0|ledger,voucher
ix_e_vl|entries|0|voucher,ledger
ix_e_vs|entries|0|voucher,seq
ix_i_e|inv|0|entry
ix_i_iv|inv|0|item,voucher
ix_i_on|inv|0|order_no
ix_i_tn|inv|0|tracking_no
ix_i_vs|inv|0|voucher,seq
ix_v_pd|vouchers|0|party,date
ix_v_td|vouchers|0|vtype,date
)";

// Unique column sets, one line per table, compared as exact text with what
// bt::schema_unique_columns reports, so the order of lines matters. The uid columns are unique as
// well, but that rule sits in the named ux_ indexes of kOpenedIndexes and is not repeated here. A
// set such as "kind,uid" is unique only as a pair: the same uid may appear under two kinds.
const char* const kUniqueColumns = R"(
budgets name
cost_centres name
dims name
godowns name
groups name
items name
ledgers name
meta k
party_month_sums ym,vtype,branch,tender
stock_cats name
stock_groups name
sync_outbox kind,uid
units symbol
vtypes name
)";

// Each line reads "table column -> parent(column) action", where the action is the one on delete.
// CASCADE rows disappear with their parent; NO ACTION makes the delete of a parent fail while a
// row still refers to it. So a voucher takes its entries along, but a ledger with entries cannot
// be deleted. Columns such as bills.ledger and vouchers.party hold ids without a declared key and
// therefore do not appear.
const char* const kForeignKeys = R"(
bills entry -> entries(id) CASCADE
bills voucher -> vouchers(id) CASCADE
budget_lines budget -> budgets(id) CASCADE
cc_allocs entry -> entries(id) CASCADE
dim_openings ledger -> ledgers(id) CASCADE
entries ledger -> ledgers(id) NO ACTION
entries voucher -> vouchers(id) CASCADE
inv entry -> entries(id) CASCADE
inv item -> items(id) NO ACTION
inv voucher -> vouchers(id) CASCADE
item_openings item -> items(id) CASCADE
vouchers vtype -> vtypes(id) NO ACTION
)";

// The raw strings above start with a line break right after the opening bracket, so that the first
// row stands on its own line; substr(1) drops that one character. The text must not be empty,
// since substr(1) of an empty string throws. The line break after the last row stays, which makes
// each row end in one.
std::string expected(const char* text) { return std::string(text).substr(1); }

// Builds the "trigger|table" list in the name order that the exact comparison in
// expect_current_layout needs. The sz2_ block is written first and the other blocks are put in
// front of it one after another, so the finished text runs le_, lm_, pm_, se_, sp_, sz2_: 5, 5, 6,
// 10, 10 and 35 lines. A new trigger has to be added at its sorted place, not at the end.
std::string expected_triggers() {
    std::string out;
    // The tables are split into two loops because the meta triggers sort between ledgers and
    // stock_groups. Within a table the suffixes are in name order too, so budgets gives
    // sz2_budgets_ad, sz2_budgets_ai and sz2_budgets_au.
    for (const char* t : {"budgets", "cost_centres", "dims", "godowns", "groups", "items", "ledgers"})
        for (const char* s : {"_ad", "_ai", "_au"}) out += std::string("sz2_") + t + s + "|" + t + "\n";
    // meta breaks the pattern of three triggers per table: insert and update are expected, a
    // delete trigger is not. That is why it is written out and not part of a loop.
    out += "sz2_meta_ai|meta\nsz2_meta_au|meta\n";
    for (const char* t : {"stock_groups", "units", "vouchers", "vtypes"})
        for (const char* s : {"_ad", "_ai", "_au"}) out += std::string("sz2_") + t + s + "|" + t + "\n";
    // Before them the stock edges' own triggers (the company's, then the
    // places'), before those the ledger_month summary's, and first the
    // ledger edges' (on the same writes as the summary's).
    out = "sp_item_delete|items\nsp_line_delete|inv\nsp_line_insert|inv\nsp_mark_inv_update|inv\n"
          "sp_mark_voucher_delete|vouchers\nsp_mark_voucher_update|vouchers\n"
          "sp_opening_delete|item_openings\nsp_opening_insert|item_openings\nsp_opening_update|item_openings\n"
          "sp_vtype_update|vtypes\n" + out;
    // The se_ names match the sp_ names one for one, on the same tables. A trigger added to one
    // family and not to the other shows up here as a difference between the two blocks.
    out = "se_item_delete|items\nse_line_delete|inv\nse_line_insert|inv\nse_mark_inv_update|inv\n"
          "se_mark_voucher_delete|vouchers\nse_mark_voucher_update|vouchers\n"
          "se_opening_delete|item_openings\nse_opening_insert|item_openings\nse_opening_update|item_openings\n"
          "se_vtype_update|vtypes\n" + out;
    // The party amounts of whole months' (before the stock edges').
    out = "pm_entry_delete|entries\npm_entry_insert|entries\npm_entry_update|entries\npm_voucher_delete|vouchers\n"
          "pm_voucher_insert|vouchers\npm_voucher_update|vouchers\n" + out;
    // Unlike the pm_ block, this one has no trigger for the insert of a voucher; its voucher
    // triggers cover delete and update.
    out = "lm_entry_delete|entries\nlm_entry_insert|entries\nlm_entry_update|entries\nlm_voucher_delete|vouchers\n"
          "lm_voucher_update|vouchers\n" + out;
    // Put in front last because le_ sorts before all the other prefixes. The trigger events are
    // the same five as in the lm_ block.
    out = "le_entry_delete|entries\nle_entry_insert|entries\nle_entry_update|entries\nle_voucher_delete|vouchers\n"
          "le_voucher_update|vouchers\n" + out;
    // The loops gave 11 tables with 3 triggers each plus 2 for meta, so 35 lines; the five blocks
    // in front add 36, which makes 71 in all.
    return out;
}

// Joins two line lists into one sorted list, so that expectations kept in separate constants can
// be compared with a single report. Either text may be empty and then adds nothing; a text that is
// not empty must end in a line break, because the split steps from one line break to the next.
// Duplicate lines are kept, so an index reported twice would not pass unnoticed.
std::string sorted_lines(const std::string& a, const std::string& b) {
    std::vector<std::string> lines;
    for (const std::string* s : {&a, &b}) {
        // pos is the start of the next line. For "a\nb\n" it takes the values 0 and 2, and the
        // loop ends at 4, the size of the text.
        size_t pos = 0;
        while (pos < s->size()) {
            size_t nl = s->find('\n', pos);
            lines.push_back(s->substr(pos, nl - pos));
            pos = nl + 1;
        }
    }
    // Both sides of a comparison go through this sort, so neither the report's order nor the order
    // in which the constants were joined can make a check fail.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

// The indexes that a database in the layout before migration step `step`
// held and keeps when opened: the older base indexes, and from step 20 the
// branch and tender indexes; none for a new database (step 0).
std::string older_indexes(int step) {
    // Step 0 stands for a database that never had an older layout, so there is nothing it could
    // have kept.
    if (step == 0) return "";
    std::string out = expected(kOlderBaseIndexes);
    // The branch and tender indexes are made by the script of step 19. A file "before step 20" has
    // already had that script, while one "before step 19" has not, and opening it is not expected
    // to create them. Hence the limit of 20 and not 19.
    if (step >= 20) out += "ix_v_branch|vouchers|0|branch\nix_v_tender|vouchers|0|tender\n";
    return out;
}

// Checks the whole layout of an opened company database, made new (step 0)
// or in the layout before migration step `step`. A database whose columns
// came in another order may pass with any_order.
void expect_current_layout(db::Database& d, int step, bool any_order = false) {
    // SQLite appends an added column at the end of its table, so a database that got one column of
    // a step early can hold the right columns in another order. Sorting the lines accepts this but
    // still compares type, not-null flag, default and key position of each column. Without
    // any_order the column positions must match too.
    if (any_order)
        EXPECT_EQ(sorted_lines(bt::schema_columns(d), ""), sorted_lines(expected(kCurrentColumns), ""));
    else
        EXPECT_EQ(bt::schema_columns(d), expected(kCurrentColumns));
    // Opening alone does not bring the indexes of kExtraIndexes, so they are left out here. The
    // ones from older_indexes must still be there, since they are retired only after the longer
    // ones exist.
    EXPECT_EQ(sorted_lines(bt::schema_indexes(d), ""), sorted_lines(expected(kOpenedIndexes), older_indexes(step)));
    // From here on the text is compared as it comes, without sorting, so the constants must keep
    // the order in which the bt functions list their rows.
    EXPECT_EQ(bt::schema_unique_columns(d), expected(kUniqueColumns));
    EXPECT_EQ(bt::schema_foreign_keys(d), expected(kForeignKeys));
    EXPECT_EQ(bt::schema_triggers(d), expected_triggers());
    EXPECT_EQ(bt::integrity(d), "ok\n");
    // An empty result means that no row points to a missing parent; the previous checks only
    // compare how the keys are declared.
    EXPECT_EQ(bt::foreign_key_problems(d), "");
}

// ---------------------------------------------------------------------------
// Older layouts. The first layout had the base tables without units.uqc and
// vtypes.inv_mode; each later layout added the columns and tables of one more
// migration step. The scripts are the ones those layouts were made with.

const char* const kFirstLayout = R"SQL(
CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);
CREATE TABLE groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT, parent INTEGER NOT NULL DEFAULT 0, nature TEXT NOT NULL, gross INTEGER NOT NULL DEFAULT 0, reserved INTEGER NOT NULL DEFAULT 0, subledger INTEGER NOT NULL DEFAULT 0, sortkey INTEGER NOT NULL DEFAULT 0);
CREATE TABLE ledgers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT, grp INTEGER NOT NULL, opening INTEGER NOT NULL DEFAULT 0, billwise INTEGER DEFAULT 0, credit_days INTEGER DEFAULT 0, cost_centres INTEGER DEFAULT 0, interest INTEGER DEFAULT 0, int_rate REAL DEFAULT 0, inventory INTEGER DEFAULT 0, roundoff INTEGER DEFAULT 0, reserved INTEGER DEFAULT 0, address TEXT, state TEXT, gstin TEXT, pan TEXT, reg_type TEXT, hsn TEXT, tax_type TEXT, duty_head TEXT, payhead_type TEXT, payhead_calc TEXT, bank_acno TEXT, ifsc TEXT, phone TEXT, email TEXT, gst_applicable INTEGER DEFAULT 0, gst_rate REAL DEFAULT 0, duty_rate REAL DEFAULT 0);
CREATE TABLE vtypes(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, base TEXT NOT NULL, abbr TEXT, numbering TEXT, prefix TEXT, suffix TEXT, width INTEGER DEFAULT 0, start INTEGER DEFAULT 1, prevent_dup INTEGER DEFAULT 1, active INTEGER DEFAULT 1, effective_date INTEGER DEFAULT 0, common_narr INTEGER DEFAULT 1, narr_each INTEGER DEFAULT 0, print_after INTEGER DEFAULT 0, single_entry INTEGER DEFAULT 1);
CREATE TABLE units(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL UNIQUE COLLATE NOCASE, formal TEXT, decimals INTEGER DEFAULT 0);
CREATE TABLE stock_cats(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, parent INTEGER DEFAULT 0);
CREATE TABLE stock_groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, parent INTEGER DEFAULT 0, addable INTEGER DEFAULT 1);
CREATE TABLE godowns(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, parent INTEGER DEFAULT 0, address TEXT);
CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT, grp INTEGER DEFAULT 0, unit INTEGER DEFAULT 0, hsn TEXT, valuation TEXT, part_no TEXT, gst_rate REAL DEFAULT 0, std_rate REAL DEFAULT 0, reorder REAL DEFAULT 0, batches INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE TABLE item_openings(id INTEGER PRIMARY KEY, item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE, godown INTEGER, batch TEXT, qty REAL, rate REAL, amount INTEGER);
CREATE TABLE cost_centres(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, parent INTEGER DEFAULT 0, employee INTEGER DEFAULT 0, joining INTEGER DEFAULT 0, dob INTEGER DEFAULT 0, designation TEXT, emp_no TEXT, gender TEXT, pan TEXT, aadhaar TEXT, uan TEXT, pf TEXT, esi TEXT, bank TEXT, phone TEXT, email TEXT, address TEXT);
CREATE TABLE vouchers(id INTEGER PRIMARY KEY, vtype INTEGER NOT NULL REFERENCES vtypes(id), number TEXT, date INTEGER NOT NULL, ref_no TEXT, ref_date INTEGER DEFAULT 0, party INTEGER DEFAULT 0, narration TEXT, posting INTEGER NOT NULL DEFAULT 1, optional INTEGER DEFAULT 0, postdated INTEGER DEFAULT 0, cancelled INTEGER DEFAULT 0, addl_pct REAL DEFAULT 0, created TEXT DEFAULT (datetime('now','localtime')), altered TEXT);
CREATE TABLE entries(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE, seq INTEGER, ledger INTEGER NOT NULL REFERENCES ledgers(id), amount INTEGER NOT NULL);
CREATE TABLE bills(id INTEGER PRIMARY KEY, ledger INTEGER NOT NULL, voucher INTEGER REFERENCES vouchers(id) ON DELETE CASCADE, entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, kind TEXT, name TEXT, date INTEGER, due INTEGER, amount INTEGER);
CREATE TABLE cc_allocs(id INTEGER PRIMARY KEY, entry INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE, cc INTEGER NOT NULL, amount INTEGER NOT NULL);
CREATE TABLE inv(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE, entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, seq INTEGER, item INTEGER NOT NULL REFERENCES items(id), godown INTEGER DEFAULT 0, batch TEXT, qty REAL, rate REAL, disc REAL, amount INTEGER, role INTEGER DEFAULT 0, order_no TEXT, tracking_no TEXT, due INTEGER DEFAULT 0, mfg INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE TABLE budgets(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, from_d INTEGER, to_d INTEGER);
CREATE TABLE budget_lines(id INTEGER PRIMARY KEY, budget INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE, kind TEXT, ref INTEGER, cc INTEGER DEFAULT 0, btype TEXT, amount INTEGER);
CREATE INDEX ix_v_date ON vouchers(date);
CREATE INDEX ix_v_type ON vouchers(vtype);
CREATE INDEX ix_e_v ON entries(voucher);
CREATE INDEX ix_e_l ON entries(ledger);
CREATE INDEX ix_b_l ON bills(ledger);
CREATE INDEX ix_i_item ON inv(item);
CREATE INDEX ix_i_v ON inv(voucher);
CREATE INDEX ix_cc_e ON cc_allocs(entry);
)SQL";

// The script of each later layout, in order (migration steps 2 to 22).
const std::vector<std::string>& layout_steps() {
    // Built on the first call and shared by later calls. The position carries the meaning: the
    // script of step s is entry s - 2, so the 21 entries are steps 2 to 22. Inserting or removing
    // an entry in the middle would shift the later steps and change what the step numbers in
    // older_indexes and in the HalfDone cases refer to.
    static const std::vector<std::string> steps = {
        "ALTER TABLE units ADD COLUMN uqc TEXT",
        "ALTER TABLE vtypes ADD COLUMN inv_mode TEXT",
        "ALTER TABLE vtypes ADD COLUMN tax_igst TEXT;ALTER TABLE vtypes ADD COLUMN tax_cgst TEXT;"
        "ALTER TABLE vtypes ADD COLUMN tax_sgst TEXT;ALTER TABLE vtypes ADD COLUMN tax_round TEXT",
        "ALTER TABLE ledgers ADD COLUMN dep_on INTEGER DEFAULT 0; ALTER TABLE ledgers ADD COLUMN dep_rate REAL "
        "DEFAULT 0;ALTER TABLE ledgers ADD COLUMN dep_method TEXT; ALTER TABLE ledgers ADD COLUMN dep_half INTEGER "
        "DEFAULT 1;",
        "ALTER TABLE ledgers ADD COLUMN gst_hist TEXT",
        "ALTER TABLE ledgers ADD COLUMN eco_gstin TEXT",
        "ALTER TABLE ledgers ADD COLUMN cess_type TEXT; ALTER TABLE ledgers ADD COLUMN cess_unit REAL DEFAULT 0;",
        "ALTER TABLE ledgers ADD COLUMN upi TEXT",
        "ALTER TABLE items ADD COLUMN kind TEXT; ALTER TABLE items ADD COLUMN category TEXT;ALTER TABLE items ADD "
        "COLUMN cess_rate REAL DEFAULT 0; ALTER TABLE items ADD COLUMN cess_qty REAL DEFAULT 0;",
        "ALTER TABLE items ADD COLUMN gst_hist TEXT",
        "ALTER TABLE items ADD COLUMN gst_app INTEGER DEFAULT 1",
        "ALTER TABLE inv ADD COLUMN descr TEXT",
        "ALTER TABLE vouchers ADD COLUMN ship_name TEXT;ALTER TABLE vouchers ADD COLUMN ship_addr TEXT;"
        "ALTER TABLE vouchers ADD COLUMN ship_state TEXT;ALTER TABLE vouchers ADD COLUMN ship_gstin TEXT",
        "ALTER TABLE vouchers ADD COLUMN rcm INTEGER DEFAULT 0",
        "ALTER TABLE vouchers ADD COLUMN eco TEXT",
        "CREATE TABLE IF NOT EXISTS dims(id INTEGER PRIMARY KEY, dkind TEXT NOT NULL, name TEXT NOT NULL UNIQUE "
        "COLLATE NOCASE, code TEXT, address TEXT, state TEXT, phone TEXT, tender_no TEXT, client TEXT, site TEXT, "
        "status TEXT, notes TEXT, branch INTEGER DEFAULT 0, value INTEGER DEFAULT 0, deposit INTEGER DEFAULT 0, "
        "start INTEGER DEFAULT 0, end_d INTEGER DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS dim_openings(id INTEGER PRIMARY KEY, ledger INTEGER NOT NULL REFERENCES "
        "ledgers(id) ON DELETE CASCADE, dim INTEGER NOT NULL, amount INTEGER NOT NULL)",
        "ALTER TABLE vouchers ADD COLUMN branch INTEGER DEFAULT 0; ALTER TABLE vouchers ADD COLUMN tender INTEGER "
        "DEFAULT 0;CREATE INDEX IF NOT EXISTS ix_v_branch ON vouchers(branch); CREATE INDEX IF NOT EXISTS "
        "ix_v_tender ON vouchers(tender);",
        "ALTER TABLE godowns ADD COLUMN branch INTEGER DEFAULT 0; ALTER TABLE godowns ADD COLUMN tender INTEGER "
        "DEFAULT 0;",
        "CREATE TABLE IF NOT EXISTS history(id INTEGER PRIMARY KEY, ts TEXT DEFAULT (datetime('now','localtime')), "
        "kind TEXT, action TEXT, name TEXT, info TEXT)",
        "ALTER TABLE history ADD COLUMN user TEXT",
    };
    return steps;
}

// Some rows written in the oldest layout, using its columns only.
const char* const kOldRows = R"SQL(
INSERT INTO meta(k,v) VALUES('name','Old Traders'),('books_from','20250401'),('fy_from','20250401');
INSERT INTO groups(id,name,parent,nature,reserved,sortkey) VALUES(1,'Current Assets',0,'A',1,130),
  (2,'Sundry Debtors',1,'A',1,136),(3,'Sales Accounts',0,'I',1,210);
INSERT INTO ledgers(id,name,grp,opening) VALUES(1,'Cash',1,50000),(2,'Ravi Stores',2,0),(3,'Sales',3,0);
INSERT INTO vtypes(id,name,base,numbering) VALUES(1,'Sales','Sales','Automatic');
INSERT INTO units(id,symbol,formal) VALUES(1,'Box','Boxes');
INSERT INTO godowns(id,name) VALUES(1,'Main Location');
INSERT INTO items(id,name,unit) VALUES(1,'Soap',1);
INSERT INTO vouchers(id,vtype,number,date,party) VALUES(1,1,'1',20250510,2);
INSERT INTO entries(voucher,seq,ledger,amount) VALUES(1,0,2,11800),(1,1,3,-11800);
INSERT INTO inv(voucher,entry,seq,item,qty,rate,amount) VALUES(1,2,0,1,2,59,11800);
)SQL";

// A database in the layout that precedes migration step `step` (2 to 23).
void make_old_layout(const std::string& path, int step) {
    // The base tables come first, then the rows, then the later scripts. With the rows already in
    // place, the added columns get their values in the way an old company's rows would: the
    // declared default, or null where there is none.
    db::Database d;
    d.open(path);
    exec_sql(d, kFirstLayout);
    exec_sql(d, kOldRows);
    // Runs the scripts of steps 2 up to step - 1. For step 5 these are entries 0, 1 and 2, so the
    // file has the tax columns of step 4 but no dep_ columns. Step 2 runs none and step 23 runs
    // all 21; a higher number would read past the end of the list.
    for (int s = 2; s < step; ++s) exec_sql(d, layout_steps()[s - 2]);
}

// The parameter is the first migration step that the old file has not had. It goes to
// make_old_layout to build the file and to expect_current_layout to choose the leftover indexes.
class OlderLayout : public ::testing::TestWithParam<int> {};

// Opens an old file, checks layout and data, keeps a dump, and compares it with a dump taken after
// a second open. A migration that repeats work, for instance by adding a row on each open, would
// make the two dumps differ.
TEST_P(OlderLayout, OpensInTheCurrentLayoutAndASecondOpenChangesNothing) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    make_old_layout(path, GetParam());

    // Declared outside the block because the dump has to outlive the first Books object.
    std::string first;
    {
        // The block closes the first company before the file is opened again, so the second open
        // reads what was stored and shares no loaded state with the first.
        Books b;
        b.open_company(path);
        expect_current_layout(b.db, GetParam());
        // Rows of the old layout survive with the load defaults of later columns.
        const Ledger* cash = b.ledger_by_name("cash");
        // Stops the test on a missing ledger, since the next lines read through the pointer. The
        // row is stored as "Cash" and asked for as "cash", so the lookup must ignore letter case.
        ASSERT_NE(cash, nullptr);
        EXPECT_EQ(cash->opening, 50000);
        // The dep_method column is declared without a default, so "WDV" cannot come from the
        // column definition. dep_half on the next line is different: its column has DEFAULT 1,
        // which SQLite gives to rows that were there before.
        EXPECT_EQ(cash->dep_method, "WDV");
        EXPECT_TRUE(cash->dep_half);
        EXPECT_EQ(cash->cess_unit, 0);
        const StockItem* soap = b.item_by_name("Soap");
        ASSERT_NE(soap, nullptr);
        // Neither kind nor valuation was written by kOldRows and neither column has a default, yet
        // both must read as a usable value. gst_app gets its value from the column's DEFAULT 1.
        EXPECT_EQ(soap->kind, "Goods");
        EXPECT_TRUE(soap->gst_app);
        EXPECT_EQ(soap->valuation, "Avg. Cost");
        ASSERT_NE(b.godown_by_name("Main Location"), nullptr);
        EXPECT_EQ(b.godown_by_name("Main Location")->branch, 0);
        // The name comes from the key "name" in the meta table, which kOldRows wrote, and not from
        // the file name.
        EXPECT_EQ(b.company.name, "Old Traders");
        EXPECT_EQ(b.working_date, 20250510);  // the latest voucher
        // Both entries of the old voucher, 11800 and -11800, must still be there; a table rebuilt
        // without copying its rows would give 0.
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM entries"), 2);
        // The fallback of -1 tells a null from a real 0. The added column must give the old
        // voucher 0, the value that stands for no branch in new rows as well.
        EXPECT_EQ(db::query_int(b.db, "SELECT COALESCE(branch,-1) FROM vouchers WHERE id=1"), 0);
        // Rows written before the change log got distinct uids.
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(DISTINCT uid) FROM ledgers WHERE length(uid)=32"), 3);
        // The three ledgers were checked for distinct uids of 32 characters; for vouchers it is
        // enough here that none was left without one.
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM vouchers WHERE uid IS NULL"), 0);
        // Taken as the last thing in the block, after the checks, so that it describes the state
        // that the first open leaves behind.
        first = bt::dump(b.db);
    }
    // A new object, so that the schema step and the loading run again from the beginning on the
    // file that has already been migrated.
    Books again;
    again.open_company(path);
    EXPECT_EQ(bt::dump(again.db), first);
    EXPECT_EQ(bt::integrity(again.db), "ok\n");
}

// The end of Range is exclusive, so the parameters are 2 to 23. The last one has all 21 scripts
// but still lacks the uid columns, which none of the scripts adds. A script appended to
// layout_steps needs an upper bound one higher here. The names read BeforeStep2 to BeforeStep23.
INSTANTIATE_TEST_SUITE_P(EveryStep, OlderLayout, ::testing::Range(2, 24),
                         [](const auto& info) { return "BeforeStep" + std::to_string(info.param); });

// Calls the schema step directly on an empty database, without open_company, so the layout checked
// is the work of migrate_schema alone. Step 0 tells the index check to expect no leftovers.
TEST(Schema, NewDatabaseHasTheCurrentLayoutAndASecondRunChangesNothing) {
    TempDir tmp;
    Books b;
    b.db.open(tmp.str("books.db"));
    b.migrate_schema();
    expect_current_layout(b.db, 0);
    // sync_ctl has no key that would keep a second row out, so the count is checked here, and the
    // dump comparison below shows that running the step again adds no row.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sync_ctl"), 1);
    const std::string before = bt::dump(b.db);
    EXPECT_NO_THROW(b.migrate_schema());
    EXPECT_EQ(bt::dump(b.db), before);
}

TEST(Schema, TheCommandLineToolFindsANewCompanyDatabaseSound) {
    // The shell command ends with 0 when the tool is found. On a machine without it the test is
    // reported as skipped and not as failed.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 tool";
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    {
        // Opening the company once more lets the schema step run on a finished file, and the block
        // closes it before another process reads it.
        Books b;
        b.open_company(path);
    }
    const std::string out = tmp.str("check.txt");
    // The single quotes keep spaces in a temporary path together; a path that itself contained a
    // single quote would break the command. foreign_key_check prints a row per problem and nothing
    // otherwise, so the whole output has to be the one "ok" of integrity_check.
    const std::string cmd = "sqlite3 '" + path + "' 'PRAGMA integrity_check; PRAGMA foreign_key_check;' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(testsupport::read_file(out), "ok\n");
}

// A step that adds several columns used to look only at its first column, so a
// database holding the first column alone never got the others.
struct HalfDone {
    int step;               // the layout before this step...
    const char* first_sql;  // ...plus this one column of the step
    // The table that first_sql alters, and the one in which the columns of rest are looked up.
    const char* table;
    // The other columns of the same step, which are absent until the company is opened.
    std::vector<const char*> rest;
};

// Shown in test listings instead of the record's raw bytes.
void PrintTo(const HalfDone& c, std::ostream* os) { *os << c.table << " before step " << c.step; }

// The parameter describes one interrupted step: the layout before it, the single column already
// there and the columns still to come.
class HalfMigrated : public ::testing::TestWithParam<HalfDone> {};

// Builds the layout before the step, adds one of its columns by hand and then opens the company.
// The step has to look for each of its columns separately: adding the existing one again would
// fail with a duplicate column, and skipping the step would leave the others out.
TEST_P(HalfMigrated, GetsEveryColumnOfTheStep) {
    const HalfDone& c = GetParam();
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    make_old_layout(path, c.step);
    {
        // A connection of its own, closed at the end of the block, so that the column is stored
        // before the company is opened.
        db::Database d;
        d.open(path);
        exec_sql(d, c.first_sql);
    }
    Books b;
    b.open_company(path);
    // These checks are covered by the layout check below, but they name the missing table and
    // column in the message instead of showing two long texts.
    for (const char* col : c.rest) EXPECT_TRUE(b.has_column(c.table, col)) << c.table << "." << col;
    // any_order is needed for the vtypes case: tax_cgst was there first, so tax_igst ends up
    // behind it. In the step 19 case the branch column exists without its index, and
    // older_indexes(19) accordingly expects neither the branch nor the tender index.
    expect_current_layout(b.db, c.step, /*any_order=*/true);
}

// The last case starts from tax_cgst, which is the second column of its step, so it shows that the
// present column may be any of them and not just the first. The test name joins table and step, as
// in ledgersBeforeStep5, because ledgers appears twice and names must differ.
INSTANTIATE_TEST_SUITE_P(
    Steps, HalfMigrated,
    ::testing::Values(
        HalfDone{5, "ALTER TABLE ledgers ADD COLUMN dep_on INTEGER DEFAULT 0", "ledgers",
                 {"dep_rate", "dep_method", "dep_half"}},
        HalfDone{8, "ALTER TABLE ledgers ADD COLUMN cess_type TEXT", "ledgers", {"cess_unit"}},
        HalfDone{10, "ALTER TABLE items ADD COLUMN kind TEXT", "items", {"category", "cess_rate", "cess_qty"}},
        HalfDone{19, "ALTER TABLE vouchers ADD COLUMN branch INTEGER DEFAULT 0", "vouchers", {"tender"}},
        HalfDone{20, "ALTER TABLE godowns ADD COLUMN branch INTEGER DEFAULT 0", "godowns", {"tender"}},
        HalfDone{4, "ALTER TABLE vtypes ADD COLUMN tax_cgst TEXT", "vtypes", {"tax_igst", "tax_sgst", "tax_round"}}),
    [](const auto& info) { return std::string(info.param.table) + "BeforeStep" + std::to_string(info.param.step); });

// Refuses the n-th ALTER TABLE on one table, so a migration step fails half-way.
struct AlterRefusal {
    // Matched with its exact spelling; an ALTER TABLE on another table neither counts nor is
    // refused.
    const char* table;
    // How many matching requests pass before the refusals start.
    int allow;
    // Matching requests so far. It keeps its value between callbacks, so a new record is needed
    // for a new run.
    int seen = 0;
};

// An authorizer callback of SQLite, which is asked while a statement is being prepared. For
// SQLITE_ALTER_TABLE the first name is the database and the second the table, so the table is
// taken from the fourth parameter.
int refuse_alter(void* arg, int action, const char*, const char* table, const char*, const char*) {
    auto* r = static_cast<AlterRefusal*>(arg);
    // The order of the conditions matters: seen goes up only when action and table match. With
    // allow = 1 the first request compares 0 >= 1 and passes, the second compares 1 >= 1 and is
    // denied, and so are the later ones. The null check comes before the name is turned into a
    // string.
    if (action == SQLITE_ALTER_TABLE && table && std::string(table) == r->table && r->seen++ >= r->allow)
        return SQLITE_DENY;
    return SQLITE_OK;
}

// Stops step 5 after its first column and checks that the column is gone again, then opens the
// file normally. This shows that the columns of one step are added as a unit, so a failure leaves
// the file in the layout before the step.
TEST(Schema, AStepThatFailsHalfWayLeavesNothingAndTheNextOpenCompletesIt) {
    TempDir tmp;
    const std::string path = tmp.str("books.db");
    make_old_layout(path, 5);  // no depreciation columns yet
    {
        Books b;
        b.db.open(path);
        // Lets one ALTER TABLE on ledgers through, which is the one for dep_on, and refuses the
        // next. The old layout is the one before step 5, so no earlier ledgers step is waiting to
        // use up the allowance.
        AlterRefusal refusal{"ledgers", 1};
        sqlite3_set_authorizer(b.db.handle(), refuse_alter, &refusal);
        // The refused statement cannot be prepared, and the error has to reach the caller as an
        // exception instead of being passed over.
        EXPECT_THROW(b.migrate_schema(), std::runtime_error);
        // SQLite keeps the bare pointer to refusal, which is destroyed before b at the end of the
        // block. Taking the callback off here keeps it from being used after that.
        sqlite3_set_authorizer(b.db.handle(), nullptr, nullptr);
        // The step's first column went in before the refusal; it was undone.
        EXPECT_FALSE(b.has_column("ledgers", "dep_on"));
        // This column was never added, as its own statement was the refused one; dep_on above is
        // the check that something was really undone.
        EXPECT_FALSE(b.has_column("ledgers", "dep_rate"));
        EXPECT_EQ(bt::integrity(b.db), "ok\n");
    }
    Books b;
    b.open_company(path);
    // The exact column order is required here, in contrast to the half-migrated files: with dep_on
    // undone, the step adds its columns in their regular order.
    expect_current_layout(b.db, 5);
}

// Reads the setting before and after the schema step, so the value 0 is known to come from the
// step and not from the way the database was opened. trusted_schema belongs to the connection and
// is not stored in the file, so it has to be set again on each new connection.
TEST(Schema, TheSchemaStepSwitchesOffTrustInTheSchema) {
    TempDir tmp;
    Books b;
    b.db.open(tmp.str("books.db"));
    EXPECT_EQ(db::query_int(b.db, "PRAGMA trusted_schema"), 1);
    b.migrate_schema();
    EXPECT_EQ(db::query_int(b.db, "PRAGMA trusted_schema"), 0);
}

// SQLite itself ignores letter case in column names, but has_column does not, so callers must pass
// a name as the schema spells it. An unknown table gives false and no exception.
TEST(Schema, HasColumnComparesExactNames) {
    TempDir tmp;
    Books b;
    b.db.open(tmp.str("books.db"));
    b.migrate_schema();
    EXPECT_TRUE(b.has_column("ledgers", "dep_on"));
    EXPECT_FALSE(b.has_column("ledgers", "DEP_ON"));
    EXPECT_FALSE(b.has_column("ledgers", "nothing"));
    EXPECT_FALSE(b.has_column("no_such_table", "id"));
    // A table name is a value, never part of the SQL text.
    EXPECT_FALSE(b.has_column("ledgers); DROP TABLE ledgers; --", "id"));
    // Asked after the odd table name above, to show that the ledgers table is still there.
    EXPECT_TRUE(b.has_column("ledgers", "id"));
}

// The list holds the 13 indexes of kExtraIndexes and ix_v_tn, 14 in all, and ANALYZE as the
// fifteenth. ANALYZE has to come last, since it collects its figures only for indexes that exist
// when it runs.
TEST(Schema, IndexStatementsAreFourteenIndexesThenAnalyze) {
    const auto s = index_statements();
    ASSERT_EQ(s.size(), 15u);
    EXPECT_EQ(s.front(), "CREATE INDEX IF NOT EXISTS ix_e_vs ON entries(voucher, seq)");
    // Position 13 is the last index, directly before ANALYZE at position 14. Together with the
    // first and last entries this pins the order at both ends.
    EXPECT_EQ(s[13], "CREATE INDEX IF NOT EXISTS ix_i_tn ON inv(tracking_no)");
    EXPECT_EQ(s.back(), "ANALYZE");
    for (const auto& st : s) {
        // Each entry is one bare statement without a semicolon or stray blanks at the ends, so a
        // caller can run the entries one by one.
        EXPECT_EQ(st.find(';'), std::string::npos);
        EXPECT_FALSE(st.empty());
        EXPECT_NE(st.front(), ' ');
        EXPECT_NE(st.back(), '\n');
    }
}

// A new database stands at data version 2 after the schema step, and the extra indexes move it to
// the current version. The index list is then the opened set plus kExtraIndexes, with none of the
// older base indexes, as a new database never had them.
TEST(Schema, ExtraIndexesCompleteTheLayoutAndMarkTheDataVersion) {
    TempDir tmp;
    Books b;
    b.db.open(tmp.str("books.db"));
    b.migrate_schema();
    EXPECT_EQ(b.data_version(), 2);
    b.add_extra_indexes();
    EXPECT_EQ(b.data_version(), current_data_version);
    EXPECT_EQ(sorted_lines(bt::schema_indexes(b.db), ""),
              sorted_lines(expected(kOpenedIndexes), expected(kExtraIndexes)));
    // SQLite creates the sqlite_stat1 table when ANALYZE runs, so its presence shows that the last
    // statement of the list was carried out.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE name='sqlite_stat1'"), 1);
    // Running them again is harmless.
    EXPECT_NO_THROW(b.add_extra_indexes());
}

// Data version 10 gives every company the index of voucher numbers by type
// (the duplicate-number check of each save looks numbers up there), also one
// of the older layout that waits for its upgrade; the version moves on only
// from 9. The company-file check accepts the file before and after.
TEST(Schema, VoucherNumberIndexComesWithDataVersion10) {
    // One file state before the open and the data version expected after it. For each case the
    // test makes a company, takes ix_v_tn away, sets the version and opens the file.
    struct Case {
        const char* name;
        bool extra;          // the file held the extra indexes
        int version;         // its data version, without ix_v_tn
        int version_after;
    };
    // The two cases separate the index from the version number. From 9 the version moves on
    // together with the index; from 3 the index comes as well, but the version stays at 3, because
    // the upgrade has not run and the extra indexes are still absent.
    const Case cases[] = {
        {"data version 9", true, 9, current_data_version},
        {"older layout before its upgrade", false, 3, 3},
    };
    // With a lower current version the step from 9 would not exist, and the first case would
    // expect something meaningless.
    ASSERT_GE(current_data_version, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp.str("books.db");
        bt::make_company(path);
        {
            db::Database d;
            d.open(path);
            // A version of 9 has to go with the extra indexes in the file; otherwise the number
            // would claim a layout that the file does not have.
            if (c.extra)
                for (const std::string& sql : index_statements()) exec_sql(d, sql);
            // INSERT OR REPLACE works whether or not the new company already has a data version,
            // as k is the primary key of meta. The index has to be dropped explicitly because
            // make_company and the loop above may both have created it.
            exec_sql(d, "DROP INDEX ix_v_tn; INSERT OR REPLACE INTO meta(k,v) VALUES('cfg.data_ver','" +
                            std::to_string(c.version) + "')");
            EXPECT_EQ(company_file_refusal(d.handle()), "");
        }
        Books b;
        b.open_company(path);
        // Read from the opened company, after any version step that the open performed.
        EXPECT_EQ(b.data_version(), c.version_after);
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='ix_v_tn' AND "
                                      "tbl_name='vouchers'"),
                  1);
        // The type's own index stays: the next number asks for its highest id.
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE name='ix_v_type'"), 1);
        EXPECT_EQ(company_file_refusal(b.db.handle()), "");
        EXPECT_EQ(bt::integrity(b.db), "ok\n");
    }
}

// Refuses dropping the named index, so the step that drops it fails.
int refuse_drop(void* name, int action, const char* index, const char*, const char*, const char*) {
    // For SQLITE_DROP_INDEX the first name is the index and the second its table. The comparison
    // is exact, so drops of other indexes pass, which is what lets the refusal fall in the middle
    // of the series.
    return action == SQLITE_DROP_INDEX && index && std::string(index) == static_cast<const char*>(name) ? SQLITE_DENY
                                                                                                        : SQLITE_OK;
}

// The retired indexes (each repeats the leading column of a longer one, or
// serves no statement) leave a company of data version 5 on its first open,
// all in one savepoint; a company older than the extra indexes keeps them
// until its upgrade adds the longer ones. The file check accepts them first.
TEST(Schema, RetiredIndexesGoOnceTheLongerOnesAreThere) {
    // One file state, the way it is opened and what must be left. refuse and upgrade are
    // alternatives in the table below: a case has a refused drop, an upgrade, or neither.
    struct Case {
        const char* name;
        int version;         // the data version the file had
        bool extra;          // it held the extra indexes
        const char* refuse;  // the drop refused, or null
        bool upgrade;        // the upgrade runs after the open
        int retired_after;   // retired indexes left
        int version_after;
    };
    // In the second case drops made before ix_i_item must be undone as well, so all 7 indexes
    // remain and the version stays at 5. The last two cases start from the same file: opening it
    // leaves the 7 in place, and only the upgrade removes them.
    const Case cases[] = {
        {"data version 5", 5, true, nullptr, false, 0, current_data_version},
        {"a drop refused half-way leaves them all", 5, true, "ix_i_item", false, 7, 5},
        {"data version 3 keeps them when opened", 3, false, nullptr, false, 7, 3},
        {"data version 3 upgraded", 3, false, nullptr, true, 0, current_data_version},
    };
    // The names are cut out of the drop statements, so the test follows the list in the code.
    // Seven characters, the length of "EXISTS ", are skipped, and the name runs to the next blank
    // or to the end: "... EXISTS ix_b_l" gives ix_b_l.
    std::vector<std::string> names;
    for (const std::string& sql : retired_index_statements()) {
        const std::size_t at = sql.find("EXISTS ") + 7;
        names.push_back(sql.substr(at, sql.find(' ', at) - at));
    }
    // Seven matches the five indexes of kOlderBaseIndexes plus the branch and tender indexes. It
    // also guards the loop below, where an empty list of names would count 0 and let two cases
    // pass without a check.
    ASSERT_EQ(names.size(), 7u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp.str("books.db");
        {
            db::Database d;
            d.open(path);
            exec_sql(d, kFirstLayout);
            exec_sql(d, kOldRows);
            // Applies all the later scripts, which gives the same layout as the one before step
            // 23, including the branch and tender indexes made by step 19.
            for (const std::string& step : layout_steps()) exec_sql(d, step);
            if (c.extra)
                for (const std::string& sql : index_statements()) exec_sql(d, sql);
            // A plain INSERT is enough here, unlike in the test above, because the file was made
            // from scripts that write no data version.
            exec_sql(d, "INSERT INTO meta(k,v) VALUES('cfg.data_ver','" + std::to_string(c.version) + "')");
            EXPECT_EQ(company_file_refusal(d.handle()), "");
        }
        Books b;
        // The callback has to be set between opening the file and changing the schema.
        // open_company does both in one call, so this branch opens the database itself and calls
        // migrate_schema.
        if (c.refuse) {
            b.db.open(path);
            // The callback argument is a plain void pointer, hence the cast; refuse_drop only
            // reads the name.
            sqlite3_set_authorizer(b.db.handle(), refuse_drop, const_cast<char*>(c.refuse));
            EXPECT_THROW(b.migrate_schema(), std::runtime_error);
            // Removed before the counts below, so that the rest of the case runs without the
            // callback.
            sqlite3_set_authorizer(b.db.handle(), nullptr, nullptr);
        } else {
            b.open_company(path);
        }
        // Adds the longer indexes first, after which the retired ones have no further use and are
        // expected to go.
        if (c.upgrade) b.add_extra_indexes();
        // Counts by name in sqlite_master, one query for each of the seven, so the result is 0
        // when all are gone and 7 when none is.
        int left = 0;
        for (const std::string& name : names)
            left += static_cast<int>(
                db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='" + name + "'"));
        EXPECT_EQ(left, c.retired_after);
        EXPECT_EQ(b.data_version(), c.version_after);
        // The two entries come from kOldRows; changing indexes must not touch the rows, also when
        // the changes were undone.
        EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM entries"), 2);
        EXPECT_EQ(bt::integrity(b.db), "ok\n");
    }
}

// Inserts the same name twice in different letter case and expects the second insert to fail, for
// each table whose names identify a master record. This rests on the NOCASE collation of the name
// columns, which compares the 26 ASCII letters without regard to case.
TEST(Schema, MasterNamesAreUniqueIgnoringLetterCase) {
    TempDir tmp;
    Books b;
    b.db.open(tmp.str("books.db"));
    b.migrate_schema();
    // Each statement fills the other columns that must not be null and have no default, such as
    // grp or nature, so that the repeated name is the only thing the second insert can fail on.
    // units has its name in the column symbol.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"groups", "INSERT INTO groups(name,nature) VALUES(?,'A')"},
        {"ledgers", "INSERT INTO ledgers(name,grp) VALUES(?,0)"},
        {"vtypes", "INSERT INTO vtypes(name,base) VALUES(?,'Sales')"},
        {"units", "INSERT INTO units(symbol) VALUES(?)"},
        {"stock_cats", "INSERT INTO stock_cats(name) VALUES(?)"},
        {"stock_groups", "INSERT INTO stock_groups(name) VALUES(?)"},
        {"godowns", "INSERT INTO godowns(name) VALUES(?)"},
        {"items", "INSERT INTO items(name) VALUES(?)"},
        {"cost_centres", "INSERT INTO cost_centres(name) VALUES(?)"},
        {"budgets", "INSERT INTO budgets(name) VALUES(?)"},
        {"dims", "INSERT INTO dims(dkind,name) VALUES('Branch',?)"},
    };
    for (const auto& [table, sql] : cases) {
        SCOPED_TRACE(table);
        {
            // The block ends the first statement before the second is prepared. Its run has to
            // succeed, since an exception here would end the test.
            db::Statement st(b.db, sql);
            st.bind_text("North Zone");
            st.run();
        }
        // A fresh statement for the second spelling, "NORTH zone" against the stored "North Zone".
        db::Statement st(b.db, sql);
        st.bind_text("NORTH zone");
        EXPECT_THROW(st.run(), std::runtime_error);
    }
    // A branch and a tender cannot share a name either.
    db::Statement st(b.db, "INSERT INTO dims(dkind,name) VALUES('Tender','north ZONE')");
    // The loop left a Branch called "North Zone" in dims. The name is unique over the whole table
    // and not per dkind, so the Tender is refused too.
    EXPECT_THROW(st.run(), std::runtime_error);
}

// Goes through the declared foreign keys in use: first the cascade from a voucher, then those from
// an item, a ledger and a budget, and last a delete that must be refused. SQLite enforces foreign
// keys per connection and only when this is switched on, so the test also fails if the connection
// does not have it on.
TEST(Schema, DeletingAParentRemovesItsChildRows) {
    TempDir tmp;
    Books b;
    b.db.open(tmp.str("books.db"));
    b.migrate_schema();
    // One child row for each cascading key, and two for entries, with fixed ids so that the
    // deletes below can name their parents. Parents are inserted before the rows that refer to
    // them.
    exec_sql(b.db, R"SQL(
        INSERT INTO ledgers(id,name,grp) VALUES(1,'Cash',1),(2,'Sales',1);
        INSERT INTO vtypes(id,name,base) VALUES(1,'Sales','Sales');
        INSERT INTO items(id,name) VALUES(1,'Soap');
        INSERT INTO vouchers(id,vtype,date) VALUES(1,1,20260501);
        INSERT INTO entries(id,voucher,seq,ledger,amount) VALUES(1,1,0,1,100),(2,1,1,2,-100);
        INSERT INTO bills(ledger,voucher,entry,kind,name,amount) VALUES(1,1,1,'New Ref','B1',100);
        INSERT INTO cc_allocs(entry,cc,amount) VALUES(1,1,100);
        INSERT INTO inv(voucher,entry,seq,item,qty,amount) VALUES(1,2,0,1,1,100);
        INSERT INTO item_openings(item,qty) VALUES(1,5);
        INSERT INTO dim_openings(ledger,dim,amount) VALUES(1,1,40);
        INSERT INTO budgets(id,name) VALUES(1,'Plan');
        INSERT INTO budget_lines(budget,kind,amount) VALUES(1,'Group',10);
    )SQL");
    // The cascade runs over two levels: entries, bills and inv refer to the voucher directly,
    // while cc_allocs refers only to an entry and goes when that entry goes.
    exec_sql(b.db, "DELETE FROM vouchers WHERE id=1");
    for (const char* t : {"entries", "bills", "cc_allocs", "inv"})
        EXPECT_EQ(db::query_int(b.db, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // These deletes depend on the voucher being gone already. entries.ledger and inv.item are
    // declared NO ACTION, so with the rows still there the ledger and the item could not be
    // deleted.
    exec_sql(b.db, "DELETE FROM items WHERE id=1; DELETE FROM ledgers WHERE id=1; DELETE FROM budgets WHERE id=1");
    for (const char* t : {"item_openings", "dim_openings", "budget_lines"})
        EXPECT_EQ(db::query_int(b.db, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // A voucher's type cannot go while the voucher refers to it.
    exec_sql(b.db, "INSERT INTO vouchers(id,vtype,date) VALUES(2,1,20260501)");
    // Voucher 2 has no entries or stock lines, so its vtype is the only reference that can stop
    // the delete. The error must come out of exec_sql as an exception.
    EXPECT_THROW(exec_sql(b.db, "DELETE FROM vtypes WHERE id=1"), std::runtime_error);
}

}  // namespace
