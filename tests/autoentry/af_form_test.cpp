// The Generate Sales form: its defaults, which fields show for which choices,
// the run's reading of the values into a request with its checks and messages,
// and the refusal of typed amounts beyond the program's limit.
#include <gtest/gtest.h>

#include <set>

#include "autoentry/sales_plan.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "tests/autoentry/af_fixture.h"

namespace {

using aftest::GenApp;
using AfForm = GenApp;
using FormChanges = std::vector<std::pair<std::string, std::string>>;

// The keys come from the rows the form lays out at the moment of the call, so values must be
// changed before this is asked. The row's position is dropped, and only presence counts.
std::set<std::string> shown_fields(FormEditor& f) {
    std::set<std::string> keys;
    for (const auto& [field, y] : f.rows()) keys.insert(field->key);
    return keys;
}

// Writes straight into the form's values, past the keyboard and any field's own handling. Later
// pairs win over earlier ones with the same key, and values not named keep what they had.
void apply_changes(FormEditor& f, const FormChanges& changes) {
    for (const auto& [k, v] : changes) f.values[k] = v;
}

// The expected dates follow from the fixture's working date of 30 April 2026: the month's first
// day and the working date itself.
TEST_F(AfForm, DefaultsFollowTheCompanyAndTheReceiptSplitStartsOff) {
    FormEditor* f = open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Generate Sales");
    EXPECT_TRUE(f->prompt.empty());
    const struct {
        const char* key;
        std::string expected;
    } cases[] = {
        {"from", date_text(20260401)},  // first of the working date's month
        {"to", date_text(20260430)},
        {"vtype", "Sales"},
        {"basis", "Total amount for the period"},
        {"rsplit", "No"},
        {"rcap", ""},
        {"rparty", "Yes"},
        {"rledger", "State Bank"},
        {"party", "Cash"},
        {"sales", "Sales"},
        {"cgst", "CGST"},
        {"sgst", "SGST"},
        {"igst", "IGST"},
        {"roundl", "Round Off"},
        {"off", "Sunday"},
        {"pdmin", "1"},
        {"pdmax", "3"},
        {"lines", "Multiple items"},
        {"pmode", "As in Profit Setting"},
        {"listinfo", "(no line yet)"},
        {"total", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(f->values[c.key], c.expected);
    }
    // The label is looked up among all the form's fields and not its shown rows, because the cap
    // is hidden while the split is off. The two leading spaces are part of the compared text.
    for (const FormField& fd : f->fields) {
        if (fd.key == "rcap") {
            EXPECT_EQ(fd.label, "  One invoice at most");
        }
    }
}

TEST_F(AfForm, FromDateIsNeverBeforeThePeriod) {
    // Must be set before the form opens, since the default is worked out then. The month's first
    // day, 1 April, lies before this start, so the later date, 10 April, is expected.
    app().period_from = 20260410;
    FormEditor* f = open_form();
    EXPECT_EQ(f->values["from"], date_text(20260410));
}

TEST_F(AfForm, FieldsShowAsTheChoicesAsk) {
    // Changes hold only what differs from the defaults, so the first case, with none, checks the
    // form as it opens. The two lists are samples: a field named in neither is not checked.
    const struct {
        const char* name;
        FormChanges changes;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {"total basis", {}, {"total", "count", "pdmin", "pdmax", "party", "pmode", "lmin", "roundl"},
         {"avg", "list", "rledger", "rcap", "ppct", "pamt"}},
        {"average basis", {{"basis", "Average amount per day"}}, {"avg"}, {"total", "count", "ninv"}},
        {"receipts basis",
         {{"basis", "Receipts (one invoice per receipt)"}},
         {"rledger", "rfrom", "rparty", "rnet", "rsplit", "rsmall"},
         {"pdmin", "pdmax", "party", "rcap", "rsmin", "rsmax"}},
        {"receipts, own party, split, small",
         {{"basis", "Receipts (one invoice per receipt)"}, {"rparty", "No"}, {"rsplit", "Yes"}, {"rsmall", "Yes"}},
         {"party", "rcap", "rsmin", "rsmax"},
         {}},
        {"item list", {{"basis", "Item-wise list (fixed quantity and value)"}}, {"list", "listinfo", "ninv"},
         {"pmode", "ppct", "pamt", "total"}},
        {"single item, no round off, profit %",
         {{"lines", "Single item"}, {"round", "No"}, {"pmode", "Profit % on cost"}},
         {"ppct"},
         {"lmin", "lmax", "roundl", "pamt"}},
        {"profit amount", {{"pmode", "Total profit amount"}}, {"pamt"}, {"ppct"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_form();
        apply_changes(*f, c.changes);
        const std::set<std::string> shown = shown_fields(*f);
        for (const std::string& k : c.shown) EXPECT_TRUE(shown.count(k)) << k << " should show";
        for (const std::string& k : c.hidden) EXPECT_FALSE(shown.count(k)) << k << " should be hidden";
        // Takes this case's form off the screen stack, so that forms do not pile up from case to
        // case.
        app().pop();
    }
}

TEST_F(AfForm, ChecksStopTheRunWithTheirMessages) {
    // Built from the planner's own constant, so the three cases beyond the limit follow it if it
    // changes. Their amounts are typed in rupees; the 20-digit profit would not even fit a 64-bit
    // integer, so it has to be refused rather than wrapped round.
    const std::string too_large =
        "is too large: the largest is " + format_paise(autoentry::kMaxRequestPaise);
    const struct {
        const char* name;
        FormChanges changes;
        std::string message;  // a part of it
    } cases[] = {
        {"month 13", {{"from", "31-13-2025"}}, "Enter valid dates"},
        {"empty from", {{"from", ""}}, "Enter valid dates"},
        {"to before from", {{"from", "20-4-2026"}, {"to", "10-4-2026"}}, "Enter valid dates"},
        {"outside the period", {{"from", "1-3-2026"}}, "The dates must be inside the current period (Alt+F2)"},
        {"profit % blank", {{"pmode", "Profit % on cost"}, {"ppct", "   "}}, "Enter the profit %"},
        {"profit amount negative", {{"pmode", "Total profit amount"}, {"pamt", "(-)500"}}, "Enter the profit amount"},
        {"split without a cap", {{"rsplit", "Yes"}, {"rcap", ""}}, "Enter the most one invoice may be (e.g. 49,999)"},
        {"small range reversed", {{"rsmall", "Yes"}, {"rsmin", "500"}, {"rsmax", "200"}},
         "The invoice range: 'to' is less than 'from'"},
        {"item list empty", {{"basis", "Item-wise list (fixed quantity and value)"}},
         "Set the item list (items or HSN with quantity and value)"},
        {"total beyond the limit", {{"total", "1,00,00,00,00,00,00,001"}}, too_large},
        {"profit beyond the limit", {{"pmode", "Total profit amount"}, {"pamt", "99999999999999999999"}}, too_large},
        {"cap beyond the limit", {{"rsplit", "Yes"}, {"rcap", "10000000000000001"}}, too_large},
        {"no amount", {{"total", ""}}, "Give the amount of sales"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_form();
        // Gives every case a good amount first, so that it stops at its own check and not for want
        // of an amount. The last case clears it again, which is why the changes are applied after
        // this line.
        f->values["total"] = "10000";
        apply_changes(*f, c.changes);
        const std::size_t depth = h.depth();
        // Taken after the changes and before the accept, so the comparison below shows that a
        // refusal leaves the typed values as they were.
        const auto before = f->values;
        try {
            f->on_accept(*f);  // the toolkit shows what this throws in the form's message line
            ADD_FAILURE() << "no message";
        } catch (const std::runtime_error& e) {
            // Only a part has to match, as some messages carry more text around it. An exception
            // of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(h.depth(), depth);  // nothing pushed
        EXPECT_EQ(f->values, before);
        app().pop();
    }
}

TEST_F(AfForm, ValuesBecomeTheRequest) {
    FormEditor* f = open_form();
    apply_changes(*f, {{"total", "1,18,000"},
                       {"pdmin", "3"},
                       {"pdmax", "1"},
                       {"lines", "Multiple items"},
                       {"lmin", "0"},
                       {"lmax", "0"},
                       {"off", "sunday, SATURDAY,,sunday"},
                       {"hol", "15-8, 2-Oct, x"},
                       {"from", "1-4-2026"},
                       {"round", "No"},
                       {"rsplit", "No"},
                       {"rcap", "500"}});
    std::string name;
    // The rows are empty because the basis is not the item list. The last argument is the seed,
    // which comes back unchanged in the request.
    const autoentry::SalesRequest r = autoentry::read_generate_form(app(), f->values, {}, name, 99);
    EXPECT_EQ(name, "Sales");
    EXPECT_EQ(r.basis, "total");
    // Amounts are typed in rupees and held in paise: 1,18,000 becomes 118000 x 100 = 11800000.
    EXPECT_EQ(r.total, 11800000);
    // With 3 as the least and 1 as the most invoices a day, the most is raised to the least. The
    // two are not swapped, which would give 1 and 3.
    EXPECT_EQ(r.pdmin, 3);
    EXPECT_EQ(r.pdmax, 3);
    // An invoice needs at least one line, so 0 is lifted to 1 at both ends.
    EXPECT_EQ(r.lmin, 1);
    EXPECT_EQ(r.lmax, 1);
    // Day names match in any letter case and come back capitalised; the blank between the two
    // commas is dropped and the repeated Sunday counts once.
    EXPECT_EQ(r.weekly_off, (std::set<std::string>{"Saturday", "Sunday"}));
    // Days without a year, with the month as a number or a name, both land in 2026. The unreadable
    // "x" is skipped without a message.
    EXPECT_EQ(r.holidays, (std::set<int>{20260815, 20261002}));
    EXPECT_FALSE(r.round);
    // The form still holds its default round-off ledger, but with rounding off it is not passed
    // on.
    EXPECT_EQ(r.round_ledger, 0);
    EXPECT_EQ(r.rcap, 0);  // no split: the cap is not read
    EXPECT_EQ(r.party, b().ledger_by_name("Cash")->id);
    EXPECT_EQ(r.seed, 99u);

    // A single item overrides the typed maximum: 4 is ignored and 1 comes back.
    f->values["lines"] = "Single item";
    f->values["lmax"] = "4";
    EXPECT_EQ(autoentry::read_generate_form(app(), f->values, {}, name, 1).lmax, 1);
}

TEST_F(AfForm, ItemListRowsBecomeListLines) {
    FormEditor* f = open_form();
    f->values["basis"] = "Item-wise list (fixed quantity and value)";
    std::string name;
    // The first row tests spaces round the name, a unit in lower case and a value with tax. The
    // second gives an HSN with extra spaces, a unit that does not exist and no tax choice at all.
    const autoentry::ItemRows rows = {
        {{"what", " Widget "}, {"unit", "nos"}, {"qty", "4"}, {"value", "1,000"}, {"vt", "With tax"}},
        {{"what", "HSN  1006 "}, {"unit", "zz"}, {"qty", "2.5"}, {"value", "500"}},
    };
    const autoentry::SalesRequest r = autoentry::read_generate_form(app(), f->values, rows, name, 1);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].item, widget);
    EXPECT_EQ(r.items[0].unit, b().unit_by_symbol("Nos")->id);
    EXPECT_EQ(r.items[0].value, 100000);
    EXPECT_TRUE(r.items[0].with_tax);
    // A line is for either a code or an item: with the HSN set, the item stays 0. The unknown unit
    // also becomes 0 instead of stopping the run.
    EXPECT_EQ(r.items[1].hsn, "1006");
    EXPECT_EQ(r.items[1].item, 0);
    EXPECT_EQ(r.items[1].unit, 0);
    EXPECT_DOUBLE_EQ(r.items[1].qty, 2.5);

    // In lower case the prefix does not mark an HSN, so the whole text is looked up as an item
    // name and refused, unlike the "HSN  1006 " above.
    const autoentry::ItemRows small_hsn = {{{"what", "hsn 1006"}, {"qty", "1"}, {"value", "5"}}};
    try {
        autoentry::read_generate_form(app(), f->values, small_hsn, name, 1);
        ADD_FAILURE() << "no message";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not a stock item: hsn 1006");
    }
}

}  // namespace
