// The Ledger Account print read back from a recording page: the opening and
// closing balances on their sides, detail and item lines under an invoice,
// a plain receipt, the selected-vouchers set, a missing ledger, a voucher
// with two lines of the ledger, and continuation pages.
#include <gtest/gtest.h>

#include <set>

#include "print/layouts/ledger_print.h"
#include "tests/books/voucher_fixture.h"
#include "tests/print/reports/trace_page.h"

using prtest::Drawn;
using prtest::TracePage;

namespace {

// Draws a ledger's account into a TracePage, which records each text with its page, position and
// weight, and checks that record instead of a picture. SetUp adds two tax ledgers and an item to
// the base company. A test saves its vouchers, calls draw, finds a known text such as the closing
// balance, and uses that text's y to read the rest of its line. Amounts go in as hundredths with
// debits positive and credits negative, and come out as text such as 1,000.00.
class LedgerPrint : public vt::Company {
public:
    std::int64_t cgst = 0, sgst = 0, widget = 0;

    void SetUp() override {
        vt::Company::SetUp();
        cgst = ledger("CGST", "Duties & Taxes");
        sgst = ledger("SGST", "Duties & Taxes");
        widget = item("Widget");
    }

    // The period is fixed at April 2026 to March 2027, so vouchers must be dated inside it to
    // show. A null set means no filter, which differs from a pointer to an empty set: that one
    // lets no voucher through.
    TracePage draw(std::int64_t id, const std::set<std::int64_t>* only = nullptr) {
        TracePage p;
        prt::draw_ledger(p, b, id, 20260401, 20270331, only);
        return p;
    }
    // Left edges of the Debit and Credit columns on the page.
    static double debit_x(const TracePage& p) { return 30 + 0.8 * (p.width - 60); }
    // Both edges are shares of the width between margins of 30. On a page 600 wide that leaves
    // 540, so Debit starts at 462 and Credit at 516.
    static double credit_x(const TracePage& p) { return 30 + 0.9 * (p.width - 60); }
    // A null text counts as outside the column, so a missing amount fails the expectation instead
    // of being dereferenced.
    static bool in_debit(const TracePage& p, const Drawn* d) { return d && d->x >= debit_x(p) && d->x < credit_x(p); }
    static bool in_credit(const TracePage& p, const Drawn* d) { return d && d->x >= credit_x(p); }
    // The same amount is often printed on several lines, so the text alone does not identify it;
    // the height, within 0.01, picks the line. The first match is returned, or null when there is
    // none.
    static const Drawn* at(const TracePage& p, const std::string& text, double y) {
        for (const Drawn& d : p.items)
            if (d.kind == 't' && d.text == text && d.y > y - 0.01 && d.y < y + 0.01) return &d;
        return nullptr;
    }

    // Sales of 1,000.00 + 90.00 CGST + 90.00 SGST to the debtor, its item line on the sales entry.
    std::int64_t sale(int date) {
        Voucher v = voucher("Sales", date, {{debtor, 118000}, {sales, -100000}, {cgst, -9000}, {sgst, -9000}}, debtor);
        // Index 1 is the sales entry in the list above, so the order there matters. Four pieces
        // for 100000 print as a rate of 250.00.
        v.entries[1].inv.push_back(line(widget, 4, 100000));
        return save(v);
    }
};

TEST_F(LedgerPrint, DebitOpeningAloneClosesOnTheCreditSide) {
    const std::int64_t furniture = ledger("Furniture", "Fixed Assets", 100000);
    TracePage p = draw(furniture);
    // With no vouchers the account holds just the opening debit, which the closing row has to
    // balance from the other side.
    ASSERT_EQ(p.pages_ended, 1);
    const Drawn* opening = p.find("Opening Balance");
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(p.line_at(1, opening->y), (std::vector<std::string>{"To", "Opening Balance", "1,000.00"}));
    EXPECT_TRUE(in_debit(p, at(p, "1,000.00", opening->y)));
    const Drawn* closing = p.find("Closing Balance");
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(p.line_at(1, closing->y), (std::vector<std::string>{"By", "Closing Balance", "1,000.00"}));
    EXPECT_TRUE(in_credit(p, at(p, "1,000.00", closing->y)));
    // Totals: 1,000.00 and empty; grand totals 1,000.00 on both sides, bold.
    EXPECT_EQ(p.line_at(1, closing->y - 11), (std::vector<std::string>{"1,000.00", ""}));
    // y grows down the page: the plain totals sit 11 above the closing row, the grand totals 15
    // below it.
    const auto grand = p.line_at(1, closing->y + 4 + 11);
    EXPECT_EQ(grand, (std::vector<std::string>{"1,000.00", "1,000.00"}));
    EXPECT_TRUE(at(p, "1,000.00", closing->y + 15)->bold);
}

TEST_F(LedgerPrint, BalancedLedgerHasNoClosingRow) {
    const std::int64_t furniture = ledger("Furniture", "Fixed Assets", 100000);
    // Crediting 1,000.00 cancels the opening debit of 1,000.00, so there is nothing left to carry
    // to a closing row.
    save(voucher("Payment", 20260510, {{cash, 100000}, {furniture, -100000}}));
    TracePage p = draw(furniture);
    EXPECT_EQ(p.find("Closing Balance"), nullptr);
    EXPECT_EQ(p.count("1,000.00"), 6);  // opening, the row, the two totals, the two grand totals
}

TEST_F(LedgerPrint, InvoiceRowsCarryTheirDetailsAndItemsBySetting) {
    sale(20260505);
    struct Case {
        const char* details;
        const char* items;
        int sales_lines;  // "Sales" detail lines
        int widget;       // "Widget" texts: after "(as per details)", under the sales ledger
    } cases[] = {{"Yes", "Yes", 1, 2}, {"Yes", "No", 1, 1}, {"No", "Yes", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.details) + c.items);
        b.set_meta("prt.led_details", c.details);
        b.set_meta("prt.led_items", c.items);
        TracePage p = draw(debtor);
        const Drawn* row = p.find("(as per details)");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(p.line_at(1, row->y)[2], "To");
        EXPECT_EQ(p.count("Sales"), c.sales_lines + 1);  // the voucher type is "Sales" too
        EXPECT_EQ(p.count("Widget"), c.widget);
        if (c.sales_lines) {
            EXPECT_NE(p.find("1,000.00 Cr"), nullptr);
            // CGST and SGST are 90.00 each, so the same text is expected twice.
            EXPECT_EQ(p.count("90.00 Cr"), 2);
        }
        if (c.widget == 2) {
            const Drawn* w = nullptr;
            // With both settings on, Widget is printed in two places; the left edge of 104 singles
            // out the one under the sales ledger.
            for (const Drawn& d : p.items)
                if (d.kind == 't' && d.text == "Widget" && d.x == 104) w = &d;
            ASSERT_NE(w, nullptr);
            // Item line under the sales ledger: quantity and rate, then the amount.
            EXPECT_EQ(p.line_at(1, w->y), (std::vector<std::string>{"Widget", "4  250.00/", "1,000.00"}));
        }
    }
}

TEST_F(LedgerPrint, ReceiptNamesItsOneOtherLedger) {
    // The debtor is credited here, so its row reads By with 500.00 in the Credit column. The bank
    // is the one other ledger, so it is named on the row itself and no detail lines follow.
    save(voucher("Receipt", 20260601, {{bank, 50000}, {debtor, -50000}}, debtor));
    TracePage p = draw(debtor);
    const Drawn* name = p.find("State Bank");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(p.line_at(1, name->y)[2], "By");
    EXPECT_TRUE(in_credit(p, at(p, "500.00", name->y)));
    EXPECT_EQ(p.find("500.00 Dr"), nullptr);
    EXPECT_EQ(p.find("(as per details)"), nullptr);
}

TEST_F(LedgerPrint, SelectedVouchersLimitTheRows) {
    const std::int64_t first = sale(20260505);
    sale(20260605);
    // Two entries on the same ledger give two rows. Together with the two sales that makes the
    // four rows of the unfiltered case.
    save(voucher("Journal", 20260610, {{debtor, 10000}, {debtor, 5000}, {sales, -15000}}));
    const std::set<std::int64_t> none, one{first};
    struct Case {
        const char* name;
        const std::set<std::int64_t>* only;
        int rows;
    } cases[] = {{"all, the journal twice", nullptr, 4}, {"one voucher", &one, 1}, {"empty set", &none, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracePage p = draw(debtor, c.only);
        EXPECT_EQ(p.pages_ended, 1);
        int serials = 0;
        // Each serial number found adds one, so the sum equals the number of rows as long as a
        // case has no more than four.
        for (int i = 1; i <= 4; ++i) serials += p.find(std::to_string(i)) != nullptr;
        EXPECT_EQ(serials, c.rows);
        EXPECT_NE(p.find("Ledger Account"), nullptr);
        // An empty set still gives a headed page, but with no rows there is no balance to close.
        EXPECT_EQ(p.find("Closing Balance") != nullptr, c.rows > 0);
    }
}

TEST_F(LedgerPrint, MissingLedgerGivesNoPages) {
    // No ledger has this id; not even a blank page may be started for it.
    TracePage p = draw(987654);
    EXPECT_EQ(p.pages_begun, 0);
    EXPECT_TRUE(p.items.empty());
}

TEST_F(LedgerPrint, LongAccountsContinueUnderPageNumberAndHeadings) {
    // The remainder keeps the day between 1 and 28, so every date is a valid one in May: i = 59
    // gives 3 and the date 20260504.
    for (int i = 0; i < 60; ++i) sale(20260501 + (i % 28));
    TracePage p = draw(debtor);
    ASSERT_GE(p.pages_ended, 2);
    EXPECT_EQ(p.pages_begun, p.pages_ended);
    EXPECT_NE(p.find("Test Traders", 1), nullptr);
    // The company name and the title belong to page 1 alone; later pages start with the page
    // number and repeat the column headings below it.
    for (int page = 2; page <= p.pages_ended; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(p.find("Test Traders", page), nullptr);
        EXPECT_EQ(p.find("Ledger Account", page), nullptr);
        const Drawn* number = p.find("Page " + std::to_string(page), page);
        ASSERT_NE(number, nullptr);
        EXPECT_DOUBLE_EQ(number->y, 46);
        ASSERT_NE(p.find("Particulars", page), nullptr);
        EXPECT_DOUBLE_EQ(p.find("Particulars", page)->y, 55);
    }
    for (const Drawn& d : p.items)
        if (d.kind == 't' && d.text == "(as per details)") {
            // The bottom 50 of the page stays free, so an invoice row must start above it or move
            // to the next page.
            EXPECT_LE(d.y, p.height - 50);
        }
    // The last serial number shows that the numbering ran on across the page breaks to the final
    // sale.
    EXPECT_NE(p.find("60"), nullptr);
}

}  // namespace
