// The voucher type form: shown fields by numbering and base type, typed
// values as stored, refusals, tax ledgers kept, and renumbering of saved
// vouchers after a change of prefix.
#include "tests/ui/classic/masters2/masters2_fixture.h"

namespace masters2_test {
namespace {

// Checks the form before any save: the values a new type starts with, and which fields are shown
// for a given numbering, base type and common narration. The last argument of open fills in the
// name, so the tests that pass it need not type one.
TEST_F(Masters2Test, VoucherTypeFieldsAndDefaults) {
    FormEditor* f = open("vtype", 0, {}, "Counter Sales");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title_text, "Voucher Type Creation");
    EXPECT_EQ(f->values["numbering"], "Automatic");
    EXPECT_EQ(f->values["start"], "1");
    EXPECT_EQ(f->values["width"], "");
    EXPECT_EQ(f->values["invmode"], "Item Invoice");
    f->values["base"] = "Sales";
    f->on_change(*f, "base");
    // Choosing the base fills in an abbreviation because the field was still blank.
    EXPECT_EQ(f->values["abbr"], "Sale");
    f->values["base"] = "Credit Note";
    f->on_change(*f, "base");
    // This "Sale" was filled in by the form and not typed, and it stays as well: a later change of
    // base does not overwrite a field that has text.
    EXPECT_EQ(f->values["abbr"], "Sale");  // a typed abbreviation stays
    // One state of the form: the three values to set, then the keys of the fields that must be
    // shown and those that must be hidden.
    struct Shown {
        const char* numbering;
        const char* base;
        const char* common;
        std::vector<const char*> on, off;
    };
    // Without numbering, all numbering fields go, the duplicate check included; manual numbering
    // keeps that check but has no prefix, suffix, start or width. The invoice mode shows for Sales
    // only, "single" for Payment but not for Journal, and "each" in the case where the common
    // narration is off.
    const std::vector<Shown> cases = {
        {"None", "Sales", "Yes", {"invmode"}, {"dup", "prefix", "suffix", "start", "width", "single", "each"}},
        {"Manual", "Payment", "No", {"dup", "single", "each"}, {"prefix", "suffix", "start", "width", "invmode"}},
        {"Automatic", "Journal", "Yes", {"dup", "prefix", "suffix", "start", "width"}, {"single", "invmode", "each"}},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(std::string(c.numbering) + " " + c.base);
        // The values are set without the change action, so visibility has to be worked out from
        // the present values each time it is asked for.
        f->values["numbering"] = c.numbering;
        f->values["base"] = c.base;
        f->values["common"] = c.common;
        for (const char* k : c.on) EXPECT_TRUE(shown(f, k)) << k;
        for (const char* k : c.off) EXPECT_FALSE(shown(f, k)) << k;
    }
}

TEST_F(Masters2Test, VoucherTypeSaveRefusalsAndStoredValues) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* error;
    };
    // The last name differs from the stock "Sales" type in case alone, which still counts as
    // taken.
    const std::vector<Case> cases = {
        {"blank name", {{"name", ""}, {"base", "Sales"}}, "Name cannot be blank"},
        {"no base type", {{"name", "Shop Sales"}, {"base", ""}}, "Select a valid type of voucher"},
        {"name taken", {{"name", "sales"}, {"base", "Sales"}}, "Voucher type 'sales' already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form, so no value of the case before can hide a refusal.
        FormEditor* f = open("vtype");
        for (const auto& [k, v] : c.values) f->values[k] = v;
        EXPECT_EQ(accept(f), c.error);
        // A refused form is still open and has to be removed by hand.
        h.app().pop();
    }
    FormEditor* f = open("vtype", 0, {}, "Shop Sales");
    f->values["base"] = "Sales";
    f->values["start"] = "0";
    f->values["width"] = "";
    f->values["invmode"] = "Item Invoice";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Created: Shop Sales");
    const VoucherType* t = books().vtype_by_name("Shop Sales");
    ASSERT_TRUE(t);
    // A start of 0 is stored as 1, the lowest first number.
    EXPECT_EQ(t->start, 1);
    // A blank width is stored as 0, meaning no padding.
    EXPECT_EQ(t->width, 0);
    // "Item Invoice" is the default and is stored as an empty text, not by its name.
    EXPECT_EQ(t->inv_mode, "");
    const std::int64_t id = t->id;
    h.app().pop();

    // Tax ledgers set elsewhere survive a save in this form.
    VoucherType with_tax = *t;
    // These ledgers are written through the books, not through the form. If the form saved a type
    // built from its own fields alone, they would be lost.
    with_tax.tax_igst = "IGST Output";
    with_tax.tax_round = "Rounding Off";
    books().save_vtype(with_tax);
    f = open("vtype", id);
    f->values["abbr"] = "ShS";
    ASSERT_EQ(accept(f), "");
    // Looked up again, so the checks read the type as it is after the save and not through the
    // earlier pointer.
    t = books().vtype_by_id(id);
    EXPECT_EQ(t->abbr, "ShS");
    EXPECT_EQ(t->tax_igst, "IGST Output");
    EXPECT_EQ(t->tax_round, "Rounding Off");

    f = open("vtype", id);
    f->values["base"] = "Purchase";
    // Refused although no voucher of this type exists yet: the base is fixed from creation on.
    EXPECT_EQ(accept(f), "Type of voucher cannot be changed after creation");
}

TEST_F(Masters2Test, PrefixChangeOffersRenumbering) {
    VoucherType t;
    t.name = "Counter Receipt";
    t.base = "Receipt";
    // The override allows hand-typed numbers such as X-1 below beside the automatic ones.
    t.numbering = "Automatic (Manual Override)";
    t.prefix = "S/";
    const std::int64_t id = books().save_vtype(t);
    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    Ledger l;
    l.name = "Walk-in Customer";
    l.grp = group_id("Sundry Debtors");
    const std::int64_t party = books().save_ledger(l);
    std::vector<std::int64_t> ids;
    // S/7 and S/8 fit the prefix and a running number; X-1 does not, so renumbering must leave it
    // alone.
    for (const char* number : {"S/7", "X-1", "S/8"}) {
        Voucher v;
        v.vtype = id;
        v.date = 20260501;
        v.number = number;
        // The two entries cancel out, +100.00 and -100.00, so the voucher balances.
        v.entries = {Entry{0, cash, 10000, {}, {}, {}}, Entry{0, party, -10000, {}, {}, {}}};
        ids.push_back(books().save_voucher(v));
    }
    // Loads each voucher from the books on every call, so it shows stored numbers in the order of
    // saving.
    auto numbers = [this, &ids] {
        std::vector<std::string> out;
        for (std::int64_t vid : ids) out.push_back(books().load_voucher(vid).number);
        return out;
    };
    ASSERT_EQ(numbers(), (std::vector<std::string>{"S/7", "X-1", "S/8"}));
    // The starting number alone: no question.
    FormEditor* f = open("vtype", id);
    f->values["start"] = "20";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Altered: Counter Receipt");
    // A new start does not change how saved numbers are written, so there is nothing to ask.
    EXPECT_NE(h.top_title(), "Confirm");

    // A new suffix, answered No: the type is saved, the vouchers keep their numbers.
    f = open("vtype", id);
    f->values["suffix"] = "/26";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.top_title(), "Confirm");
    h.repaint();
    // The question counts all vouchers of the type, including X-1, which a Yes would not renumber.
    EXPECT_TRUE(h.drawn_text_contains("Apply new numbering to all 3 saved Counter Receipt vouchers?"));
    h.type("n");
    EXPECT_EQ(h.status(), "Saved vouchers keep their numbers; new vouchers use the new numbering");
    // The answer decides about the saved vouchers only; the new suffix is kept even after No.
    EXPECT_EQ(books().vtype_by_id(id)->suffix, "/26");
    EXPECT_EQ(numbers(), (std::vector<std::string>{"S/7", "X-1", "S/8"}));

    // Back to no suffix, then a new prefix and width, answered Yes: the hand-typed number stays.
    VoucherType back = *books().vtype_by_id(id);
    // Saved through the books, so no question comes up. The type is again in step with the numbers
    // its vouchers carry, S/7 and S/8, before the next change.
    back.suffix = "";
    books().save_vtype(back);
    f = open("vtype", id);
    f->values["prefix"] = "INV/";
    f->values["width"] = "3";
    ASSERT_EQ(accept(f), "");
    ASSERT_EQ(h.top_title(), "Confirm");
    h.type("y");
    EXPECT_EQ(h.status(), "2 voucher(s) renumbered");
    // The running number is kept and written anew: S/7 gives 7, padded to three digits 007, with
    // the new prefix INV/007. The start of 20 set earlier plays no part.
    EXPECT_EQ(numbers(), (std::vector<std::string>{"INV/007", "X-1", "INV/008"}));
}

}  // namespace
}  // namespace masters2_test
