// The column rules of the Excel import and its cell readers: which heading
// feeds which field, where the header row is found, and how numbers,
// quantities with units and names are read from cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import_xl/columns.h"

namespace {

using import_xl::Columns;
using import_xl::NumberRead;
using import_xl::Plan;

// One cell text and how it must be read. A refused text has the value 0, so the reading result,
// not the value, tells it from an empty cell, which is a proper zero.
struct NumberCase {
    const char* name;
    std::string text;
    NumberRead how;
    double value;
};

// Numbers as sheets write them, and what strtod would take but a sheet never
// means: infinity, not-a-number, hexadecimal, and values past the amount limit.
TEST(XlaNumbers, ReadsSheetNumbersAndRefusesTheRest) {
    // A percent sign is dropped without dividing, so "18%" is 18. The limit of 1e13 is itself
    // allowed, and one paisa above it is too large. The rupee sign stands in a literal of its own
    // because a hexadecimal escape takes in every hex digit that follows, and would swallow the
    // "1" of the amount.
    const std::vector<NumberCase> cases = {
        {"Indian grouping", "1,25,000", NumberRead::kNumber, 125000},
        {"percent sign", "18%", NumberRead::kNumber, 18},
        {"Rs prefix", "Rs 500", NumberRead::kNumber, 500},
        {"rupee sign and paise", "\xE2\x82\xB9" "1,200.50", NumberRead::kNumber, 1200.5},
        {"empty is zero", "", NumberRead::kNumber, 0},
        {"spaces only", "   ", NumberRead::kNumber, 0},
        {"negative", "-45.5", NumberRead::kNumber, -45.5},
        {"exponent the reader writes", "1.5e-05", NumberRead::kNumber, 0.000015},
        {"point first", ".5", NumberRead::kNumber, 0.5},
        {"with unit", "12 kg", NumberRead::kNotNumber, 0},
        {"N/A", "N/A", NumberRead::kNotNumber, 0},
        {"lone minus", "-", NumberRead::kNotNumber, 0},
        {"lone point", ".", NumberRead::kNotNumber, 0},
        {"inf", "inf", NumberRead::kNotNumber, 0},
        {"infinity", "-Infinity", NumberRead::kNotNumber, 0},
        {"nan", "nan", NumberRead::kNotNumber, 0},
        {"NAN with sign", "+NAN", NumberRead::kNotNumber, 0},
        {"hexadecimal", "0x1A", NumberRead::kNotNumber, 0},
        {"hexadecimal float", "0x1p3", NumberRead::kNotNumber, 0},
        {"exponent without digits", "1e", NumberRead::kNotNumber, 0},
        {"at the limit", "10000000000000", NumberRead::kNumber, 1e13},
        {"just past the limit", "10000000000000.01", NumberRead::kTooLarge, 0},
        {"negative past the limit", "-2e13", NumberRead::kTooLarge, 0},
        {"past double's range", "1e400", NumberRead::kTooLarge, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results start at the value that would be wrong for part of the table: ok is false,
        // so an accepted number has to set it, and how is kNumber, so a refusal has to write its
        // reason.
        bool ok = false;
        NumberRead how = NumberRead::kNumber;
        const double v = import_xl::parse_number(c.text, &ok, &how);
        EXPECT_EQ(how, c.how);
        EXPECT_EQ(ok, c.how == NumberRead::kNumber);
        // Holds for refused texts too: "inf", "nan" and "1e400" must not hand an infinity or a
        // not-a-number to a caller that goes on to use the value.
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

// The number part stays text, with its commas, and is not checked here. A slash or the word "per"
// between number and unit is dropped, but a dash is not: "10 - Pcs" leaves "10 -". Where the text
// does not begin with the number, as in "Kg 10", nothing is split and the unit is empty.
TEST(XlaNumbers, SplitsQuantityAndUnit) {
    struct Case {
        std::string text, number, unit;
    };
    const std::vector<Case> cases = {
        {"100 Kg", "100", "Kg"},   {"50/kg", "50", "kg"},      {"10 per box", "10", "box"},
        {"12 / box", "12", "box"}, {"Kg 10", "Kg 10", ""},     {"  1,500.5 Nos ", "1,500.5", "Nos"},
        {"25", "25", ""},          {"10 - Pcs", "10 -", "Pcs"}, {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string number, unit;
        import_xl::split_qty_unit(c.text, number, unit);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(unit, c.unit);
    }
}

// A letter is raised at the start and after a space, hyphen, point or bracket, and the others are
// lowered. An apostrophe or a digit does not begin a word, so "o'neil" becomes "O'neil" and "2nd"
// stays as it is.
TEST(XlaNumbers, TitleCaseAndYesWords) {
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"NEW DELHI", "New Delhi"},       {"jammu & kashmir", "Jammu & Kashmir"},
        {"o'neil", "O'neil"},             {"raw materials", "Raw Materials"},
        {"spare-parts (old)", "Spare-Parts (Old)"}, {"st.john 2nd", "St.John 2nd"},
    };
    for (const auto& [in, out] : titles) EXPECT_EQ(import_xl::title_case(in), out) << in;
    // Case and surrounding blanks do not matter, as "TRUE" and " y " show. A word outside the yes
    // list counts as no, "x" included.
    for (const char* yes : {"Y", "Yes", "TRUE", "1", "Applicable", " y "}) EXPECT_TRUE(import_xl::yes_word(yes)) << yes;
    for (const char* no : {"No", "N/A", "0", "x"}) EXPECT_FALSE(import_xl::yes_word(no)) << no;
}

// Which field each heading of a ledger sheet and of an item sheet feeds;
// earlier rules win.
TEST(XlaRules, HeadingsFeedTheirFields) {
    struct Case {
        const char* heading;
        bool items;
        const char* key;  // "" when no rule takes it
    };
    const std::vector<Case> cases = {
        {"Opening Balance Type", false, "drcr"},
        {"GST Registration Type", false, "regtype"},
        {"Alias Name", false, "alias"},
        {"Type", false, "drcr"},
        {"Opening Balance (Rs.)", false, "opening"},
        {"E-mail", false, "email"},
        {"Bank Name", false, ""},
        {"Mailing Name", false, ""},
        {"PAN No.", false, "pan"},
        {"Party", false, "name"},
        {"Type", true, "kind"},
        {"Cess per Unit", true, "cess_qty"},
        {"HSN Code", true, "hsn"},
        {"GSTIN", true, ""},
        {"GST Rate %", true, "gst"},
        {"Opening Qty", true, "open_qty"},
        {"Stock", true, "open_qty"},
        {"MRP", true, "price"},
        {"Description", true, "name"},
    };
    // The same heading can feed different fields by sheet: "Type" is the debit or credit side for
    // ledgers and the kind for items.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + (c.items ? " (items)" : " (ledgers)"));
        Plan plan;
        // The second cell "Name" lets the row pass as a header even when no rule takes the heading
        // under test, since a sheet without a name column is refused. Where the heading is itself
        // a name, such as "Party", it stands first and wins the field.
        const Columns cols = import_xl::find_header({{c.heading, "Name"}}, c.items ? import_xl::item_rules()
                                                                                   : import_xl::ledger_rules(),
                                                    plan);
        std::string key;
        // Looks for the field fed by column 0 and nothing else; key stays empty when there is
        // none, which is what the cases with "" expect.
        for (const auto& [k, columns] : cols.by_key)
            if (columns == std::vector<int>{0}) key = k;
        EXPECT_EQ(key, c.key);
    }
}

// The key lists run parallel to the template's headings, position by position, so a column added
// to a template needs its key at the same place here. The check guards against a general rule
// catching a heading meant for another field, for instance one of the three opening columns of
// items.
TEST(XlaRules, EveryTemplateHeadingIsTakenByItsOwnField) {
    const std::vector<std::string> ledger_keys = {"name",  "alias", "group", "billwise", "credit_days",
                                                  "address", "state", "pin",   "phone",    "email",
                                                  "regtype", "gstin", "pan",   "opening",  "drcr"};
    const std::vector<std::string> item_keys = {"name",     "alias",      "group",      "category", "unit",
                                                "kind",     "hsn",        "gst",        "cess",     "cess_qty",
                                                "open_qty", "open_rate",  "open_value", "price",    "part_no"};
    for (bool items : {false, true}) {
        SCOPED_TRACE(items ? "items" : "ledgers");
        Plan plan;
        const auto headings = items ? import_xl::item_template_columns() : import_xl::ledger_template_columns();
        const Columns cols =
            import_xl::find_header({headings}, items ? import_xl::item_rules() : import_xl::ledger_rules(), plan);
        const auto& keys = items ? item_keys : ledger_keys;
        ASSERT_EQ(headings.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto it = cols.by_key.find(keys[i]);
            ASSERT_NE(it, cols.by_key.end()) << headings[i];
            // Exactly one column, at its own position: a field that also picked up a neighbouring
            // heading would fail here.
            EXPECT_EQ(it->second, std::vector<int>{static_cast<int>(i)}) << headings[i];
        }
        EXPECT_EQ(plan.columns_read, headings);
        EXPECT_TRUE(plan.columns_not_used.empty());
    }
}

TEST(XlaRules, FindsTheHeaderRow) {
    // Two title rows above; a second name column and marks that are no headings.
    Plan plan;
    const import_xl::Sheet rows = {{"Ledger list"},
                                   {},
                                   {"#", "Name", " - ", "", "Party Name", "Address 1", "Address 2", "City", "District"},
                                   {"1", "A", "", "", "", "12 MG Road", "", "Pune", ""}};
    // The name field takes a single column, so "Party Name" is reported as not used, while the
    // address gathers four. "#", the dash and the empty cell appear in neither report, as they are
    // not headings.
    const Columns cols = import_xl::find_header(rows, import_xl::ledger_rules(), plan);
    // Rows and columns count from 0, so this is the third row of the sheet.
    EXPECT_EQ(cols.header_row, 2);
    EXPECT_EQ(cols.by_key.at("name"), std::vector<int>{1});
    EXPECT_EQ(cols.by_key.at("address"), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(plan.columns_read, (std::vector<std::string>{"Name", "Address 1", "Address 2", "City", "District"}));
    EXPECT_EQ(plan.columns_not_used, std::vector<std::string>{"Party Name"});
    // Joins the filled cells of the field's columns with a comma and skips the empty ones: "12 MG
    // Road", "", "Pune", "" gives "12 MG Road, Pune". A field without a column reads as empty
    // instead of failing.
    EXPECT_EQ(import_xl::cell_text(rows[3], cols, "address"), "12 MG Road, Pune");
    EXPECT_EQ(import_xl::cell_text(rows[3], cols, "phone"), "");

    // The header must stand in the first 20 rows.
    for (std::size_t at : {std::size_t{0}, std::size_t{19}, std::size_t{20}, std::size_t{24}}) {
        SCOPED_TRACE(at);
        // Makes that many empty rows, so the heading pushed next lands at index at. Index 19 is
        // the twentieth row and still found; index 20 is one too far and ends in the error.
        import_xl::Sheet s(at);
        s.push_back({"Name"});
        Plan p;
        if (at < 20) {
            EXPECT_EQ(import_xl::find_header(s, import_xl::item_rules(), p).header_row, static_cast<int>(at));
        } else {
            try {
                import_xl::find_header(s, import_xl::item_rules(), p);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "No 'Name' column found in the first rows of the sheet");
            }
        }
    }
}

}  // namespace
