// Group, stock group, stock category, unit, godown, cost centre and employee
// forms: typed values accepted or refused with the exact texts, and what is stored.
#include "tests/ui/classic/masters/masters_fixture.h"

#include "books/gst_units.h"

namespace masters_test {
namespace {

TEST_F(MastersTest, GroupForm) {
    FormEditor* f = open("group", 0, {}, "Site Costs");
    EXPECT_EQ(f->values["name"], "Site Costs");
    EXPECT_EQ(accept(f), "Select Under (parent group)");
    f->values["under"] = "Primary";
    EXPECT_TRUE(shown(f, "nature"));
    EXPECT_FALSE(shown(f, "gross"));
    f->values["nature"] = "Expenses";
    EXPECT_TRUE(shown(f, "gross"));
    f->values["gross"] = "Yes";
    ASSERT_EQ(accept(f), "");
    const Group* g = books().group_by_name("Site Costs");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->parent, 0);
    EXPECT_EQ(g->nature, 'E');
    EXPECT_TRUE(g->gross);
    h.app().pop();  // the blank creation form

    // Under Sales Accounts: the hidden nature does not count; the parent's does.
    f = open("group");
    f->values["name"] = "Export Sales";
    f->values["under"] = "Sales Accounts";
    EXPECT_FALSE(shown(f, "nature"));
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().group_by_name("Export Sales")->nature, books().group_by_name("Sales Accounts")->nature);
    h.app().pop();

    // A group under its own sub-group, and a reserved group moved, are refused.
    f = open("group", group_id("Site Costs"));
    f->values["under"] = "Site Costs";
    EXPECT_EQ(accept(f), "A group cannot be under itself");
    h.app().pop();
    f = open("group", group_id("Sundry Debtors"));
    EXPECT_EQ(f->values["under"], "Current Assets");
    f->values["under"] = "Primary";
    EXPECT_EQ(accept(f), "Cannot change parent of a reserved group");
    h.app().pop();
    f = open("group", group_id("Sales Accounts"));
    EXPECT_EQ(delete_error(f), "Reserved groups cannot be deleted");
}

TEST_F(MastersTest, StockGroupAndCategoryForms) {
    FormEditor* f = open("sgroup", 0, {}, "Paints");
    EXPECT_EQ(f->values["under"], "Primary");
    EXPECT_EQ(f->values["add"], "Yes");
    ASSERT_EQ(accept(f), "");
    h.app().pop();
    const StockGroup* paints = books().stock_group_by_name("Paints");
    ASSERT_TRUE(paints);
    EXPECT_EQ(paints->parent, 0);
    EXPECT_TRUE(paints->addable);
    const std::int64_t paints_id = paints->id;
    f = open("sgroup");
    f->values["name"] = "Enamel";
    f->values["under"] = "paints";
    ASSERT_EQ(accept(f), "");
    h.app().pop();
    f = open("sgroup", paints_id);
    f->values["under"] = "Enamel";
    EXPECT_EQ(accept(f), "A group cannot be under itself");
    h.app().pop();

    // A category that so far is only an item's text is made first, at the top.
    StockItem item;
    item.name = "Red Enamel 1L";
    item.category = "Decorative";
    books().save_item(item);
    f = open("category");
    const auto list = classic::masters::master_list(h.app(), "category+primary");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].text, "Decorative");
    f->values["name"] = "Gloss";
    f->values["under"] = "Decorative";
    ASSERT_EQ(accept(f), "");
    const StockCategory* parent = books().stock_category_by_name("Decorative");
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->parent, 0);
    EXPECT_EQ(books().stock_category_by_name("Gloss")->parent, parent->id);
    h.app().pop();
    f = open("category", parent->id);
    EXPECT_EQ(delete_error(f), "Stock category has categories under it");
}

TEST_F(MastersTest, UnitForm) {
    const struct {
        const char* symbol;
        const char* dec;
        const char* uqc;
        const char* refusal;
    } cases[] = {
        {"", "0", "Not Applicable", "Symbol cannot be blank"},
        {"Jar", "5", "Not Applicable", "Decimal places must be 0 to 4"},
        {"Jar", "-1", "Not Applicable", "Decimal places must be 0 to 4"},
        {"Jar", "two", "Not Applicable", ""},  // no leading number counts as 0
        {"jar", "2", "NOS", "Unit 'jar' already exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.dec);
        FormEditor* f = open("unit");
        f->values["symbol"] = c.symbol;
        f->values["dec"] = c.dec;
        f->values["uqc"] = c.uqc;
        EXPECT_EQ(accept(f), c.refusal);
        h.app().pop();
    }
    const Unit* jar = books().unit_by_symbol("Jar");
    ASSERT_TRUE(jar);
    EXPECT_EQ(jar->decimals, 0);
    EXPECT_EQ(jar->uqc, "");  // "Not Applicable" is stored empty
    FormEditor* f = open("unit", jar->id);
    EXPECT_EQ(f->values["uqc"], "Not Applicable");
    h.app().pop();

    // The UQC list: "Not Applicable", then the portal's 45 codes with their names.
    const auto& uqc = classic::masters::uqc_choices();
    ASSERT_EQ(uqc.size(), gst_units().size() + 1);
    EXPECT_EQ(gst_units().size(), 45u);
    EXPECT_EQ(uqc[0].text, "Not Applicable");
    EXPECT_EQ(uqc[1].text, "BAG");
    EXPECT_EQ(uqc[1].detail, "BAGS");
    EXPECT_EQ(uqc.back().text, "OTH");

    // Typing the symbol of a unit that has a UQC fills it while the UQC is untouched.
    Unit tin;
    tin.symbol = "Tin";
    tin.formal = "Tins";
    tin.uqc = "CAN";
    books().save_unit(tin);
    f = open("unit");
    h.type("tin");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(f->values["uqc"], "CAN");
    EXPECT_EQ(accept(f), "Unit 'tin' already exists");
}

TEST_F(MastersTest, GodownForm) {
    FormEditor* f = open("godown");
    EXPECT_EQ(f->fields.size(), 3u);  // no branches or tenders
    f->values["name"] = "Shed";
    ASSERT_EQ(accept(f), "");
    h.app().pop();
    f = open("godown");
    f->values["name"] = "Shed Loft";
    f->values["under"] = "shed";
    ASSERT_EQ(accept(f), "");
    h.app().pop();
    const std::int64_t shed = books().godown_by_name("Shed")->id;
    EXPECT_EQ(books().godown_by_name("Shed Loft")->parent, shed);

    // Under itself or under its own sub-godown: refused, nothing stored.
    for (const char* under : {"Shed", "Shed Loft"}) {
        SCOPED_TRACE(under);
        f = open("godown", shed);
        f->values["under"] = under;
        EXPECT_EQ(accept(f), "A godown cannot be under itself");
        EXPECT_EQ(books().godown_by_id(shed)->parent, 0);
        h.app().pop();
    }
    f = open("godown");
    f->values["name"] = "  ";
    EXPECT_EQ(accept(f), "Name cannot be blank");
    h.app().pop();

    // The last godown cannot go.
    for (const char* name : {"Shed Loft", "Shed"}) books().delete_master("godown", books().godown_by_name(name)->id);
    f = open("godown", books().godowns.front().id);
    EXPECT_EQ(delete_error(f), "At least one godown is required");
}

TEST_F(MastersTest, CostCentreAndEmployeeForms) {
    FormEditor* f = open("cc", 0, {}, "Workshop");
    EXPECT_EQ(f->fields.size(), 2u);
    ASSERT_EQ(accept(f), "");
    h.app().pop();
    f = open("employee");
    EXPECT_EQ(f->fields.size(), 16u);
    f->values["name"] = "Asha Rao";
    f->values["under"] = "Workshop";
    f->values["join"] = "15-6-26";
    f->values["dob"] = "3-Feb-1988";
    f->values["pan"] = "ABCDE1234F";
    ASSERT_EQ(accept(f), "");
    h.app().pop();
    const CostCentre* asha = books().cost_centre_by_name("Asha Rao");
    ASSERT_TRUE(asha);
    EXPECT_TRUE(asha->employee);
    EXPECT_EQ(asha->parent, books().cost_centre_by_name("Workshop")->id);
    EXPECT_EQ(asha->joining, 20260615);
    EXPECT_EQ(asha->dob, 19880203);
    const std::int64_t id = asha->id;

    // The dates read back as the same dates (a birth year before 2000 included).
    f = open("employee", id);
    EXPECT_EQ(f->values["dob"], "3-Feb-1988");
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().cost_centre_by_id(id)->dob, 19880203);
    h.app().pop();

    // Opened as a cost centre, the employee keeps its flag and details.
    f = open("cc", id);
    f->values["under"] = "Primary";
    ASSERT_EQ(accept(f), "");
    asha = books().cost_centre_by_id(id);
    EXPECT_TRUE(asha->employee);
    EXPECT_EQ(asha->pan, "ABCDE1234F");
    EXPECT_EQ(asha->parent, 0);

    f = open("cc");
    f->values["name"] = "asha rao";
    EXPECT_EQ(accept(f), "'asha rao' already exists");
    h.app().pop();
    f = open("employee");
    f->values["name"] = "Ben";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().cost_centre_by_name("Ben")->joining, 0);
    EXPECT_EQ(books().cost_centre_by_name("Ben")->dob, 0);
}

}  // namespace
}  // namespace masters_test
