// Amount cells of the form toolkit take a typed text only when it reads as an
// amount (parse_amount): exponents, hexadecimal, "inf" and "nan" are refused
// with the toolkit's message and nothing is taken, on a master form, on the
// voucher screen and in a grid pop-up alike. Expressions still work.
#include <gtest/gtest.h>

#include "tests/ui/classic/voucher/voucher_fixture.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/masters.h"

namespace {

struct Typed {
    const char* text;
    bool taken;
    long long paise;  // the value read from the cell when taken
};

const Typed kTyped[] = {
    {"1e3", false, 0},          {"1E3", false, 0},    {"2e2*5", false, 0},       {"0x10", false, 0},
    {"inf", false, 0},          {"nan", false, 0},    {"-infinity", false, 0},   {"100+0x10", false, 0},
    {"1,250.50", true, 125050}, {"12*3", true, 3600}, {"999.995", true, 100000},
};

TEST(AmountRule, TextsAndExpressionsReadAsAmounts) {
    const struct {
        const char* typed;
        bool ok;
        const char* result;  // the text kept, or the message
    } cases[] = {
        {"", true, ""},
        {"1,250.50", true, "1,250.50"},  // kept as typed
        {"(-)500", true, "(-)500"},
        {"12 500", true, "12 500"},
        {"+5", true, "+5"},
        {"5*-2", true, "-10"},
        {"1,000+250", true, "1250"},
        {"100+", true, "100"},                       // an empty number counts 0
        {"10000000000000", true, "10000000000000"},  // the largest amount
        {"1e3", false, "Not a number: 1e3"},
        {"1e3+0", false, "Not a number: 1e3+0"},
        {"100+18%", false, "Not a number: 100+18%"},
        {"0x10", false, "Not a number: 0x10"},
        {"nan", false, "Not a number: nan"},
        {"10000000000000.01", false, "Not a number: 10000000000000.01"},
        {"9999999999999*1000", false, "Not a number: 9999999999999*1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const classic::Normalised n = classic::normalise_amount(c.typed);
        EXPECT_EQ(n.ok, c.ok);
        EXPECT_EQ(n.text, c.result);
    }
    // Number fields keep their own rule: quantities may be written with an exponent.
    EXPECT_TRUE(classic::normalise_number("1e3").ok);
}

class AmountCells : public vt::VoucherTest {
protected:
    using VoucherScreen = classic::VoucherScreen;
};

TEST_F(AmountCells, LedgerOpeningBalance) {
    for (const Typed& c : kTyped) {
        SCOPED_TRACE(c.text);
        auto form = classic::masters::make_master_form(app(), "ledger", 0, {}, "Asha Stores");
        auto* f = dynamic_cast<FormEditor*>(form.get());
        ASSERT_NE(f, nullptr);
        app().push(std::move(form));
        f->values["under"] = "Sundry Debtors";
        h.repaint();
        f->focus("open");
        h.script(std::string(c.text) + "{ENTER}");
        if (c.taken) {
            EXPECT_EQ(f->error, "");
            EXPECT_EQ(classic::parse_amount(f->values["open"]), c.paise) << f->values["open"];
        } else {
            EXPECT_EQ(f->error, std::string("Not a number: ") + c.text);
            EXPECT_EQ(f->values["open"], "");
        }
        app().pop();
    }
}

TEST_F(AmountCells, VoucherLineAmount) {
    for (const Typed& c : kTyped) {
        SCOPED_TRACE(c.text);
        VoucherScreen& s = open("Payment");
        h.script("{ENTER}{ENTER}Rent{ENTER}");
        ASSERT_EQ(s.lines.at(0).ledger, "Rent");
        h.script(std::string(c.text) + "{ENTER}");
        if (c.taken) {
            EXPECT_EQ(s.error, "");
            EXPECT_EQ(classic::parse_amount(s.lines[0].amount), c.paise) << s.lines[0].amount;
        } else {
            EXPECT_EQ(s.error, std::string("Not a number: ") + c.text);
            EXPECT_EQ(s.lines[0].amount, "");
        }
        app().pop();
    }
    // A refused amount never reaches the books: the voucher is typed again
    // with a plain amount and saved.
    const std::int64_t before = vouchers();
    open("Payment");
    h.script("{ENTER}{ENTER}Rent{ENTER}1e3{ENTER}{ESC}750{ENTER}^a");
    ASSERT_EQ(vouchers(), before + 1);
    EXPECT_EQ(on(last(), "Rent"), 75000);
}

TEST_F(AmountCells, CostCentreGridAmount) {
    b().set_meta("f_costcentre", "1");
    for (const Typed& c : kTyped) {
        SCOPED_TRACE(c.text);
        const std::size_t depth = h.depth();
        open("Payment");
        h.script("{ENTER}{ENTER}Office Expenses{ENTER}5000{ENTER}Jaipur{ENTER}");
        auto* g = h.top<GridPopup>();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->cell_text(0, "amt"), "5,000.00");
        h.script(std::string(c.text) + "{ENTER}");
        if (c.taken) {
            EXPECT_EQ(g->error, "");
            EXPECT_EQ(classic::parse_amount(g->cell_text(0, "amt")), c.paise) << g->cell_text(0, "amt");
        } else {
            EXPECT_EQ(g->error, std::string("Not a number: ") + c.text);
            EXPECT_EQ(g->cell_text(0, "amt"), "5,000.00");
        }
        while (h.depth() > depth) app().pop();
    }
}

}  // namespace
