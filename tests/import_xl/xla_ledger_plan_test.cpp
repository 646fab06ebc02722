// The ledger plan: one sheet row per case, planned against a small company,
// with the row's action, note and the ledger fields it fills.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "import_xl/plan.h"
#include "tests/import_xl/xla_fixture.h"

namespace {

using xlat::sheet;

// GSTINs with a valid check character (the GSTN sample and one of Karnataka).
const std::string kGstinMh = "27AAPFU0939F1ZV";
// In both numbers the first two digits are the state code and the next ten characters the PAN,
// which is how case E1 gets Maharashtra and AAPFU0939F from the first one. This one, with code 29,
// is set against a Gujarat state cell to get the mismatch note. The last character is the check
// character: E5 changes V to W and must be refused.
const std::string kGstinKa = "29AAGCB7383J1Z4";

// Turns planned ledgers into text for the case table and gives the tests the small company to plan
// against. The table test saves its stored ledgers first, then sends each one-row sheet through
// ledger_plan and reads the result with field. The other two tests plan sheets of several rows and
// look at the rows directly, since they check how rows are kept, dropped and numbered.
class XlaLedgerPlan : public xlat::XlaCompany {
public:
    // Gives an empty text for an id with no group, so a wrong group shows up as a failed
    // comparison and not as a crash.
    std::string group_name(std::int64_t id) {
        const Group* g = b.group_by_id(id);
        return g ? g->name : "";
    }
    // The ledger fields a case looks at.
    std::string field(const Ledger& l, const std::string& key) {
        // A nonzero id means the plan holds a ledger already in the books; zero means one to be
        // created.
        if (key == "id") return l.id ? "stored" : "new";
        if (key == "name") return l.name;
        if (key == "alias") return l.alias;
        if (key == "group") return group_name(l.grp);
        if (key == "billwise") return l.billwise ? "yes" : "no";
        if (key == "credit_days") return std::to_string(l.credit_days);
        if (key == "address") return l.address;
        if (key == "state") return l.state;
        if (key == "phone") return l.phone;
        if (key == "email") return l.email;
        if (key == "pan") return l.pan;
        if (key == "reg_type") return l.reg_type;
        if (key == "gstin") return l.gstin;
        // In paise, with debit positive and credit negative: "10,000 Cr" reads "-1000000".
        if (key == "opening") return std::to_string(l.opening);
        if (key == "acno") return l.bank_acno;
        if (key == "ifsc") return l.ifsc;
        // An unknown key comes back with a question mark, so a typing mistake in a case fails and
        // cannot pass as an empty field.
        return "?" + key;
    }
};


// The ledgers saved here must be in the books before the table is run, because the Alter cases
// find them by name. Names match without regard to case: "old party" and "KEPT DETAILS" find their
// ledgers, and the stored spelling stays.
TEST_F(XlaLedgerPlan, RowsBecomeLedgers) {
    // The amount is in paise, so this is 2,500 rupees debit. The "old party" case has a blank
    // group and no opening column, and must keep both the group and the 250000.
    ledger("Old Party", "Sundry Debtors", 250000);
    // Three cases alter this ledger, each from the same stored state, as the plans are not saved.
    // The phone case checks that columns absent from the sheet leave the stored fields alone.
    Ledger kept;
    kept.name = "Kept Details";
    kept.grp = b.group_id_by_name("Sundry Creditors");
    kept.billwise = true;
    kept.credit_days = 15;
    // Differs from the state in the Maharashtra GSTIN on purpose: the stored state is kept and the
    // plan only notes the mismatch.
    kept.state = "Gujarat";
    // Consumer decides what happens to a GSTIN. When the sheet's type is "SEZ", which is not
    // understood, the stored Consumer stands and the GSTIN is left out. When the sheet has no type
    // column, the GSTIN is kept and the type becomes Regular.
    kept.reg_type = "Consumer";
    b.save_ledger(kept);

    // For the group cases, which need nothing else. The word may be a part of the name or differ
    // by "Accounts" or a final s: "Debtors" finds Sundry Debtors and "cash-in-hands" finds
    // Cash-in-Hand. A beginning also serves, so "Current" finds a group, but the three letters of
    // "Cur" are too few.
    const std::vector<std::string> g = {"Name", "Group"};
    // Side of an opening balance: words in the amount win over the Dr/Cr column, and with neither
    // the group decides, so 5000 is -500000 under Creditors or Income and 500000 under Expenses. A
    // minus sign makes it a credit. Ten lakh crore rupees, 1000000000000000 paise, is still
    // accepted. Credit days drop the fraction (45.9 is 45), give 0 when the text does not begin
    // with a number ("Net 30"), and stop at 2147483647 instead of overflowing. An Error row shows
    // only its errors, so the unknown state Atlantis is not mentioned beside a bad PAN.
    const std::vector<xlat::PlanCase> cases = {
        // Groups: words, plurals, "accounts", a beginning, and what is not found.
        {"group word", g, {"A1", "Debtors"}, "Create", "", {{"group", "Sundry Debtors"}, {"id", "new"}}},
        {"group plus accounts", g, {"A2", "Sales"}, "Create", "", {{"group", "Sales Accounts"}}},
        {"group plus s", g, {"A3", "Sundry Creditor"}, "Create", "", {{"group", "Sundry Creditors"}}},
        {"group less s", g, {"A4", "cash-in-hands"}, "Create", "", {{"group", "Cash-in-Hand"}}},
        {"group beginning", g, {"A5", "Current"}, "Create", "", {{"group", "Current Liabilities"}}},
        {"too short a beginning", g, {"A6", "Cur"}, "Error", "Group 'Cur' not found", {}},
        {"group blank on a new ledger", g, {"A7", ""}, "Error", "Group is blank", {}},
        {"group blank on a stored ledger", g, {"old party", ""}, "Alter", "",
         {{"group", "Sundry Debtors"}, {"name", "Old Party"}, {"opening", "250000"}, {"id", "stored"}}},
        {"stored fields stay", {"Name", "Phone"}, {"KEPT DETAILS", "98765 43210"}, "Alter", "",
         {{"billwise", "yes"}, {"credit_days", "15"}, {"state", "Gujarat"}, {"phone", "9876543210"}}},
        // Bill-wise and credit period.
        {"bill-wise words", {"Name", "Group", "Bill by bill", "Credit Days"}, {"B1", "Debtors", "Applicable", "30 days"},
         "Create", "", {{"billwise", "yes"}, {"credit_days", "30"}}},
        {"bill-wise no", {"Name", "Group", "Billwise", "Credit Period"}, {"B2", "Debtors", "N/A", "45.9"}, "Create", "",
         {{"billwise", "no"}, {"credit_days", "45"}}},
        {"credit period words", {"Name", "Group", "Credit Period"}, {"B3", "Debtors", "Net 30"}, "Create", "",
         {{"credit_days", "0"}}},
        {"credit period past an int", {"Name", "Group", "Credit Period"}, {"B4", "Debtors", "99999999999"}, "Create", "",
         {{"credit_days", "2147483647"}}},
        {"credit period past the number limit", {"Name", "Group", "Credit Period"},
         {"B5", "Debtors", "999999999999999999999 days"}, "Create", "", {{"credit_days", "2147483647"}}},
        // Address, PIN and state.
        {"address with pin", {"Name", "Group", "Address", "City", "Pin Code", "State"},
         {"C1", "Debtors", "Shop 4, Main Road", "", "411001", "maharashtra"}, "Create", "",
         {{"address", "Shop 4, Main Road - 411001"}, {"state", "Maharashtra"}}},
        {"pin alone", {"Name", "Group", "Pincode"}, {"C2", "Debtors", "411001"}, "Create", "", {{"address", "411001"}}},
        {"state not known", {"Name", "Group", "State"}, {"C3", "Debtors", "NEW YORK"}, "Create",
         "state 'NEW YORK' is not an Indian state", {{"state", "New York"}}},
        // Phone, e-mail, PAN.
        {"two e-mails", {"Name", "Group", "Email"}, {"D1", "Debtors", "A@x.com; b@y.in"}, "Create", "",
         {{"email", "a@x.com, b@y.in"}}},
        {"bad e-mail", {"Name", "Group", "Email"}, {"D2", "Debtors", "a@x.com, nobody"}, "Error",
         "E-mail should be like name@example.com (nobody)", {}},
        {"bad phone", {"Name", "Group", "Mobile"}, {"D3", "Debtors", "98765"}, "Error",
         "Phone / mobile should have 10 digits (98765)", {}},
        {"PAN", {"Name", "Group", "PAN"}, {"D4", "Debtors", "abcde 1234 f"}, "Create", "", {{"pan", "ABCDE1234F"}}},
        {"bad PAN", {"Name", "Group", "PAN"}, {"D5", "Debtors", "ABCD1234F"}, "Error",
         "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)", {}},
        // Registration type and GSTIN.
        {"GSTIN fills state and PAN", {"Name", "Group", "GSTIN"}, {"E1", "Debtors", "27aapfu 0939f1zv"}, "Create", "",
         {{"gstin", kGstinMh}, {"state", "Maharashtra"}, {"pan", "AAPFU0939F"}, {"reg_type", "Regular"}}},
        {"GSTIN of another state", {"Name", "Group", "GSTIN", "State"}, {"E2", "Debtors", kGstinKa, "Gujarat"}, "Create",
         "GSTIN is of Karnataka, state is Gujarat", {{"gstin", kGstinKa}, {"state", "Gujarat"}}},
        {"GSTIN of an unregistered party", {"Name", "Group", "GSTIN", "Registration Type"},
         {"E3", "Debtors", kGstinMh, "Unregistered"}, "Create", "GSTIN left out (Unregistered)",
         {{"gstin", ""}, {"reg_type", "Unregistered"}}},
        {"GSTIN left out by the stored type", {"Name", "GSTIN", "Reg Type"}, {"Kept Details", kGstinMh, "SEZ"}, "Alter",
         "registration type 'SEZ' not understood; GSTIN left out (Consumer)", {{"gstin", ""}, {"reg_type", "Consumer"}}},
        {"a blank type with a GSTIN is Regular", {"Name", "GSTIN"}, {"Kept Details", kGstinMh}, "Alter",
         "GSTIN is of Maharashtra, state is Gujarat", {{"gstin", kGstinMh}, {"reg_type", "Regular"}}},
        {"GSTIN too short", {"Name", "Group", "GSTIN"}, {"E4", "Debtors", "27AAPFU0939F1Z"}, "Error",
         "GSTIN '27AAPFU0939F1Z' should have 15 characters", {}},
        {"GSTIN check digit", {"Name", "Group", "GSTIN"}, {"E5", "Debtors", "27AAPFU0939F1ZW"}, "Error",
         "GSTIN '27AAPFU0939F1ZW' is wrong (check digit does not match)", {}},
        {"registration type words", {"Name", "Group", "Dealer Type"}, {"E6", "Debtors", "Composition"}, "Create", "",
         {{"reg_type", "Composition"}}},
        {"registration type not understood", {"Name", "Group", "Reg Type"}, {"E7", "Debtors", "SEZ"}, "Create",
         "registration type 'SEZ' not understood", {{"reg_type", ""}}},
        // Opening balances.
        {"words beat the Dr/Cr column", {"Name", "Group", "Opening Balance", "Dr/Cr"},
         {"F1", "Debtors", "10,000 Cr", "Dr"}, "Create", "", {{"opening", "-1000000"}}},
        {"Dr/Cr column", {"Name", "Group", "Opening Balance", "Dr/Cr"}, {"F2", "Debtors", "1,500.75", "Cr"}, "Create", "",
         {{"opening", "-150075"}}},
        {"creditor without a side", {"Name", "Group", "Opening"}, {"F3", "Creditors", "5000"}, "Create", "",
         {{"opening", "-500000"}}},
        {"income without a side", {"Name", "Group", "Opening"}, {"F4", "Income", "5000"}, "Create", "",
         {{"opening", "-500000"}}},
        {"expense without a side", {"Name", "Group", "Opening"}, {"F5", "Expenses", "5000"}, "Create", "",
         {{"opening", "500000"}}},
        {"minus without a side", {"Name", "Group", "Opening"}, {"F6", "Expenses", "-5000"}, "Create", "",
         {{"opening", "-500000"}}},
        {"nil", {"Name", "Group", "Opening"}, {"F7", "Debtors", "nil"}, "Create", "", {{"opening", "0"}}},
        {"not a number", {"Name", "Group", "Opening"}, {"F8", "Debtors", "1-2"}, "Error",
         "Opening balance '1-2' is not a number", {}},
        {"past the amount limit", {"Name", "Group", "Opening"}, {"F9", "Debtors", "1,00,00,00,00,00,00,000"}, "Error",
         "Opening balance '1,00,00,00,00,00,00,000' is too large", {}},
        {"at the amount limit", {"Name", "Group", "Opening"}, {"F10", "Debtors", "10000000000000 Dr"}, "Create", "",
         {{"opening", "1000000000000000"}}},
        // Bank details; errors hide warnings.
        {"bank details", {"Name", "Group", "Bank Account No", "IFSC Code"}, {"G1", "Banks", "0012 3456", "sbin0001234"},
         "Create", "", {{"acno", "0012 3456"}, {"ifsc", "SBIN0001234"}, {"group", "Bank Accounts"}}},
        {"an error hides the warnings", {"Name", "Group", "State", "PAN"}, {"G2", "Debtors", "Atlantis", "bad"},
         "Error", "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)", {}},
        {"errors in step order", {"Name", "Group", "Email", "Opening"}, {"G3", "Nowhere", "x", "y1-"}, "Error",
         "Group 'Nowhere' not found; E-mail should be like name@example.com (x); Opening balance 'y1-' is not a number",
         {}},
    };
    // The field lambda passes on only the row's ledger, as these cases check nothing else of the
    // row beyond its number, action and note.
    xlat::check_plan_cases(
        cases, "ledgers", [&](const import_xl::Sheet& rows) { return import_xl::ledger_plan(b, rows); },
        [&](const import_xl::Row& row, const std::string& key) { return field(row.ledger, key); });
}

// A predefined ledger keeps its group, but a group that is not found still
// stops the row.
TEST_F(XlaLedgerPlan, PredefinedLedgerKeepsItsGroup) {
    // Read from the books before planning, so the test does not depend on which group the company
    // gives this ledger. It must exist, since the result is dereferenced unchecked.
    const std::int64_t pl_group = b.ledger_by_name("Profit & Loss A/c")->grp;
    const auto plan = import_xl::ledger_plan(
        b, sheet({"Name", "Group"}, {{"Profit & Loss A/c", "Sundry Debtors"}, {"Cash", "Nowhere"}}));
    // Stops the test here if a row is missing; the indexing below would otherwise run past the
    // end.
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].action, "Alter");
    // Sundry Debtors is a real group, yet it is passed over without an error and the row is still
    // an Alter.
    EXPECT_EQ(plan.rows[0].ledger.grp, pl_group);
    // Cash already has a group to fall back on, but an unknown name in the cell is still an error
    // and is not quietly dropped.
    EXPECT_EQ(plan.rows[1].action, "Error");
    EXPECT_EQ(plan.rows[1].note, "Group 'Nowhere' not found");
}

// Rows that are blank, nameless or repeated, and the sheet row numbers kept.
TEST_F(XlaLedgerPlan, BlankNamelessAndRepeatedRows) {
    // The sheet is written out in full because its headings are in row 2, under a title; the sheet
    // helper would put them in row 1. The planner has to find the heading row itself. Row 4 holds
    // only empty cells and a space, so it counts as blank, while row 5 has a phone number and so
    // must be reported for its missing name.
    const auto plan = import_xl::ledger_plan(b, {{"Title"},
                                                 {"Name", "Group", "Phone"},
                                                 {"ABC Traders", "Debtors"},
                                                 {"", " ", ""},
                                                 {"", "", "9876543210"},
                                                 {"abc traders", "Debtors"},
                                                 {"ABC  Traders", "Debtors"}});
    // Seven sheet rows less the title, the headings and the blank row leave four. The loop and the
    // checks below index up to 3, so a shorter plan has to stop here.
    ASSERT_EQ(plan.rows.size(), 4u);
    // Numbers are those of the sheet, not positions in the plan: row 4 is dropped and the next one
    // is still 5. Row 6 repeats row 3 in small letters and is an error, but row 7 has two spaces
    // between the words and counts as a different name, so it is a Create.
    const std::vector<std::pair<int, std::string>> want = {{3, "Create"}, {5, "Error"}, {6, "Error"}, {7, "Create"}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(plan.rows[i].number, want[i].first) << i;
        EXPECT_EQ(plan.rows[i].action, want[i].second) << i;
    }
    EXPECT_EQ(plan.rows[1].note, "Name is blank");
    // Only the later of two equal names is refused; row 3, the first, stays a Create.
    EXPECT_EQ(plan.rows[2].note, "The same name is in an earlier row");
    // Planning reads the company and writes nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'ABC%'"), 0);
}

}  // namespace
