// The openings-by-place form: sharing a ledger's opening over branches and
// over tenders, the Head Office figure as typed, the refusals, emptying after
// a save, and the question before a ledger pick drops typed amounts.
#include <string>
#include <vector>

#include "app/popups.h"
#include "tests/ui/modern/dims_fixture.h"

namespace mdims_test {
namespace {

using mui::DimOpenForm;

class DimsOpenTest : public DimsApp {
protected:
    // Ids of the places and ledgers made by SetUp. Openings are in paise with debit as plus and
    // credit as minus, and the shares of a place follow the same signs.
    std::int64_t north = 0, south = 0, site = 0, stock = 0, capital = 0;

    void SetUp() override {
        DimsApp::SetUp();
        north = make_branch("North");
        south = make_branch("South");
        site = make_tender("Bridge Site");
        stock = make_ledger("Stock Loan Account", "Sundry Debtors", 1000000);  // 10,000.00 Dr
        capital = make_ledger("Partner Capital", "Capital Account", -500000);   // 5,000.00 Cr
    }
    // Pushes the form directly and so bypasses the list's link and its guards. The App owns the
    // form; the reference returned is good only while the form stays on its stack.
    DimOpenForm& open_form(const std::string& kind) {
        show_list();
        h.app().push(std::make_unique<DimOpenForm>(h.app(), kind));
        h.repaint();
        return *h.top<DimOpenForm>();
    }
    // The key of a place's amount field is "d" and its id, so id 12 has the field "d12".
    std::string field(std::int64_t dim) { return "d" + std::to_string(dim); }
    void pick(DimOpenForm& f, const std::string& ledger) {
        f.kit.focus_key("ledger");
        h.type(ledger);
        h.press(plat::VK_RETURN);
    }
    // Typing into a field just focused replaces what a pick had loaded there. An empty text
    // presses no key, however, and leaves the old amount standing.
    void type_in(DimOpenForm& f, std::int64_t dim, const std::string& text) {
        f.kit.focus_key(field(dim));
        h.type(text);
        h.repaint();
    }
    // Finds the drawn text that begins with "Opening" and the rupee sign; the title "Opening
    // balances by branch" does not match. Gives an empty string when no such line is drawn, which
    // is how a form without a ledger is recognised.
    std::string figures_line() {
        for (const std::string& t : h.drawn_texts())
            if (t.rfind("Opening \u20b9", 0) == 0) return t;
        return {};
    }
};

TEST_F(DimsOpenTest, DebitOpeningSharedOverTwoBranchesAndTheFormEmptiesForTheNext) {
    DimOpenForm& f = open_form("Branch");
    EXPECT_EQ(f.title(), "Opening balances by branch");
    pick(f, "Stock Loan Account");
    type_in(f, north, "2500");
    type_in(f, south, "1500");
    // 10,000.00 less 2,500 and 1,500 leaves 6,000.00. The line is read before the save, so it
    // comes from the typed text and not from the books.
    EXPECT_EQ(figures_line(), "Opening \u20b9 10,000.00 Dr   |   Head Office keeps \u20b9 6,000.00 Dr");
    h.ctrl('S');
    EXPECT_EQ(f.kit.error, "");
    EXPECT_EQ(h.status(), "Opening of Stock Loan Account shared out");
    // In paise: 2500 rupees are stored as 250000.
    const std::vector<std::pair<std::int64_t, std::int64_t>> want = {{north, 250000}, {south, 150000}};
    EXPECT_EQ(books().ledger_dim_openings(stock, "Branch"), want);
    EXPECT_EQ(f.kit.value("ledger"), "");
    EXPECT_EQ(f.kit.value(field(north)), "");
    EXPECT_EQ(f.kit.value(field(south)), "");
    // Asserted before the cast below, since a focus of -1 would turn into a huge index.
    ASSERT_GE(f.kit.focused, 0);
    EXPECT_EQ(f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key, "ledger");
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(h.top<DimOpenForm>(), &f);
    h.repaint();
    EXPECT_EQ(figures_line(), "");  // no ledger: no figures, the hint stays
    EXPECT_TRUE(h.drawn_text_contains("Cr balances (capital, creditors) as minus."));

    // Picked again: the stored shares come back as plain rupees.
    pick(f, "Stock Loan Account");
    EXPECT_EQ(f.kit.value(field(north)), "2500");
    EXPECT_EQ(f.kit.value(field(south)), "1500");
}

TEST_F(DimsOpenTest, HeadOfficeFigureFollowsTheTyping) {
    struct Case {
        const char* name;
        const char* ledger;
        const char* north_text;
        const char* south_text;
        const char* line;
    };
    // Head Office keeps the opening less the sum of the shares, with signs: -5,000 - (-2,000) is
    // 3,000.00 Cr, but a share of +2,000 gives -7,000, so 7,000.00 Cr. "5/0" has no result and
    // counts as 0, which leaves -5,000 + 1,000 = 4,000.00 Cr. A remainder of zero has neither Dr
    // nor Cr.
    const Case cases[] = {
        {"all shared", "Stock Loan Account", "6000", "4000",
         "Opening \u20b9 10,000.00 Dr   |   Head Office keeps \u20b9 0.00"},
        {"part shared", "Stock Loan Account", "6000", "3000",
         "Opening \u20b9 10,000.00 Dr   |   Head Office keeps \u20b9 1,000.00 Dr"},
        {"a credit share", "Partner Capital", "-2000", "",
         "Opening \u20b9 5,000.00 Cr   |   Head Office keeps \u20b9 3,000.00 Cr"},
        {"a share of the wrong side", "Partner Capital", "2000", "",
         "Opening \u20b9 5,000.00 Cr   |   Head Office keeps \u20b9 7,000.00 Cr"},
        {"an unreadable amount counts nothing", "Partner Capital", "5/0", "-1000",
         "Opening \u20b9 5,000.00 Cr   |   Head Office keeps \u20b9 4,000.00 Cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimOpenForm& f = open_form("Branch");
        pick(f, c.ledger);
        type_in(f, north, c.north_text);
        type_in(f, south, c.south_text);
        EXPECT_EQ(figures_line(), c.line);
    }
}

TEST_F(DimsOpenTest, RefusalsKeepWhatWasTypedAndStoreNothing) {
    // A share of 1,000.00 stored beforehand. Each refusal must leave it as it is, neither replaced
    // by the typed amounts nor removed.
    books().save_dim_openings(stock, "Branch", {{north, 100000}});
    struct Case {
        const char* name;
        const char* ledger;  // "" : none chosen
        const char* north_text;
        const char* south_text;
        const char* error;
    };
    // 6,000 + 4,000.01 is one paisa over the opening, the smallest excess there can be. A debit
    // share of a credit opening is refused at any size: 1,000 lies on the other side of zero from
    // -5,000.
    const Case cases[] = {
        {"no ledger", "", "100", "", "Choose the ledger"},
        {"more than the opening", "Stock Loan Account", "6000", "4000.01",
         "The branch openings (10,000.01) are more than the ledger's opening balance (10,000.00)"},
        {"the other side", "Partner Capital", "1000", "", "The branch openings (1,000.00) are more than the "
                                                         "ledger's opening balance ((-)5,000.00)"},
        {"an amount that does not work out", "Stock Loan Account", "5/0", "", "Not an amount: 5/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimOpenForm& f = open_form("Branch");
        if (*c.ledger) pick(f, c.ledger);
        type_in(f, north, c.north_text);
        type_in(f, south, c.south_text);
        h.ctrl('S');
        EXPECT_EQ(f.kit.error, c.error);
        EXPECT_EQ(h.top<DimOpenForm>(), &f);
        // The form stays usable after a refusal: the ledger and the amounts remain, so only the
        // faulty figure has to be typed again.
        EXPECT_EQ(f.kit.value("ledger"), c.ledger);
        EXPECT_EQ(f.kit.value(field(north)), c.north_text);
        const std::vector<std::pair<std::int64_t, std::int64_t>> kept = {{north, 100000}};
        EXPECT_EQ(books().ledger_dim_openings(stock, "Branch"), kept);
        EXPECT_TRUE(books().ledger_dim_openings(capital, "Branch").empty());
    }
}

TEST_F(DimsOpenTest, EmptyAmountsRemoveTheSharesOfThatKindOnly) {
    books().save_dim_openings(stock, "Branch", {{north, 300000}});
    // The whole opening shared over tenders, as a second kind on the same ledger. Saving the
    // branch form must replace the branch shares alone.
    books().save_dim_openings(stock, "Tender", {{site, 1000000}});
    DimOpenForm& f = open_form("Branch");
    pick(f, "Stock Loan Account");
    EXPECT_EQ(f.kit.value(field(north)), "3000");
    type_in(f, north, "");
    // type_in with an empty text changed nothing, so the loaded "3000" is still in the field and
    // is cleared directly.
    f.kit.find(field(north))->text.clear();
    h.ctrl('S');
    EXPECT_EQ(h.status(), "Opening of Stock Loan Account shared out");
    EXPECT_TRUE(books().ledger_dim_openings(stock, "Branch").empty());
    const std::vector<std::pair<std::int64_t, std::int64_t>> tender = {{site, 1000000}};
    EXPECT_EQ(books().ledger_dim_openings(stock, "Tender"), tender);
}

TEST_F(DimsOpenTest, APickAsksBeforeDroppingTypedAmounts) {
    books().save_dim_openings(capital, "Branch", {{south, -100000}});
    DimOpenForm& f = open_form("Branch");
    pick(f, "Stock Loan Account");
    type_in(f, north, "700");
    // The amount typed for the first ledger is not saved yet, so this pick must wait for an answer
    // before it loads anything.
    pick(f, "Partner Capital");
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Drop the amounts typed for Stock Loan Account?");
    h.type("n");
    ASSERT_EQ(h.top<DimOpenForm>(), &f);
    // After No the ledger field shows the old name again. If it kept the new one, the 700 would
    // look like a share of Partner Capital.
    EXPECT_EQ(f.kit.value("ledger"), "Stock Loan Account");
    EXPECT_EQ(f.kit.value(field(north)), "700");
    EXPECT_TRUE(f.changed);

    pick(f, "Partner Capital");
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.type("y");
    EXPECT_EQ(f.kit.value("ledger"), "Partner Capital");
    EXPECT_EQ(f.kit.value(field(north)), "");
    // Yes loads the stored shares of the new ledger: -100000 paise come back as "-1000", and the
    // typed 700 is gone from the other field.
    EXPECT_EQ(f.kit.value(field(south)), "-1000");
    EXPECT_FALSE(f.changed);

    // Nothing typed since the load: the next pick asks nothing.
    pick(f, "Stock Loan Account");
    EXPECT_EQ(h.top<DimOpenForm>(), &f);
    EXPECT_EQ(f.kit.value("ledger"), "Stock Loan Account");
}

TEST_F(DimsOpenTest, TenderSharesAreTestedOnTheirOwn) {
    // The full 10,000.00 is already shared over branches. The same amount over tenders must still
    // pass, as each kind divides the whole opening by itself; added together they would make
    // 20,000.00 and be refused.
    books().save_dim_openings(stock, "Branch", {{north, 1000000}});
    DimOpenForm& f = open_form("Tender");
    ASSERT_EQ(f.dim_ids, std::vector<std::int64_t>{site});
    pick(f, "Stock Loan Account");
    type_in(f, site, "10000");
    h.ctrl('S');
    EXPECT_EQ(f.kit.error, "");
    const std::vector<std::pair<std::int64_t, std::int64_t>> tender = {{site, 1000000}};
    EXPECT_EQ(books().ledger_dim_openings(stock, "Tender"), tender);
    EXPECT_EQ(books().ledger_dim_openings(stock, "Branch").size(), 1u);
}

TEST_F(DimsOpenTest, BranchesBeyondTheCardStillCountInTheHeadOfficeFigure) {
    std::int64_t last = 0;
    // With North and South from SetUp this makes 16 branches, more than the card can show.
    for (int i = 0; i < 14; ++i) last = make_branch("Zone " + std::to_string(10 + i));
    DimOpenForm& f = open_form("Branch");
    pick(f, "Stock Loan Account");
    f.kit.find(field(last))->text = "1000";  // a field the card has no room for
    h.repaint();
    // The repaint decides which fields are shown. The hidden amount still counts, 10,000 - 1,000 =
    // 9,000; were it left out, the line would promise Head Office money that a save gives away.
    EXPECT_FALSE(f.kit.find(field(last))->shown);
    EXPECT_EQ(figures_line(), "Opening \u20b9 10,000.00 Dr   |   Head Office keeps \u20b9 9,000.00 Dr");
}

}  // namespace
}  // namespace mdims_test
