// The invoice layout drawn on a recording page: titles and labels by voucher
// type, the item table running on over pages, the totals against the books,
// the HSN/SAC summary adding up to the tax of the duty ledgers, and copies.
#include <gtest/gtest.h>

#include <map>

#include "foundation/numbers.h"
#include "print/layouts/invoice.h"
#include "print/layouts/text.h"
#include "tests/print/invoice/invoice_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

// The tests build vouchers in the fixture's books, draw them on a Recorder and look up the drawn
// texts by content, page and position. Amounts are compared with the voucher's entries or with the
// row stored in the books, so the print is checked against the accounts and not against itself.
// Settings are written as book metadata before a drawing, and they stay in force for later
// drawings in the same test. The sharing of tax over HSN codes is also tested on its own, without
// any books.
class Invoice : public InvoiceBooks {
protected:
    // Draws one invoice without the copies logic. The paper is set before the first page begins,
    // and draw_invoice starts any further pages itself, so begun on the returned recorder is the
    // page count. The voucher need not be saved.
    Recorder draw(const Voucher& v, const std::string& label = "") {
        Recorder p;
        p.set_paper(b, false);
        p.begin_page();
        draw_invoice(p, b, v, *b.vtype_by_id(v.vtype), label);
        p.end_page();
        return p;
    }
    // No page is begun here because print_copies begins its own; an extra one would upset the page
    // counts.
    Recorder copies(const Voucher& v) {
        Recorder p;
        print_copies(p, b, v);
        return p;
    }
};

// The money cells of the HSN/SAC summary by their right edge: one map per
// drawn line below the "Tax Amount" heading, the last being the total row.
std::vector<std::map<long, std::int64_t>> summary_lines(Recorder& p) {
    const std::vector<Drawn> heads = p.find("Tax Amount");
    if (heads.empty()) return {};
    // The last heading drawn is used, as the heading can appear over more than one column.
    const Drawn head = heads.back();
    std::map<long, std::map<long, std::int64_t>> by_y;
    for (const Drawn& d : p.texts) {
        // Only texts on the heading's page, more than 2 and at most 200 units below it, can belong
        // to the summary.
        if (d.page != head.page || d.y <= head.y + 2 || d.y > head.y + 200) continue;
        // Texts are kept in drawing order, so stopping at the words line leaves out whatever is
        // drawn after the summary.
        if (d.text.find("Tax Amount (in words)") == 0) break;
        bool money = !d.text.empty();
        // The cast is needed because isdigit is undefined for negative char values, which the
        // bytes of a rupee sign can be.
        for (char c : d.text) money = money && (std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.');
        // Asking for a decimal point leaves out HSN codes such as 8471, which are digits only.
        if (!money || d.text.find('.') == std::string::npos) continue;
        std::string digits;
        // Dropping commas and the point turns the text into paise: 1,234.50 becomes 123450.
        for (char c : d.text)
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        // Cells of one column end at the same right edge however long their numbers are, so that
        // edge identifies the column. Bold and size go into the width, since a bold text is wider.
        // Rounding to a whole unit absorbs small differences.
        const long right = std::lround(d.x + p.text_width(d.text, d.bold, d.size));
        // Heights are keyed in tenths, so cells of one row meet under one key. The map sorts the
        // rows from top to bottom, which makes the total row the last.
        by_y[std::lround(d.y * 10)][right] = std::stoll(digits);
    }
    std::vector<std::map<long, std::int64_t>> out;
    for (auto& [y, cells] : by_y) out.push_back(cells);
    return out;
}

}  // namespace

TEST_F(Invoice, TitleAndLabelsFollowTheVoucherType) {
    struct Case {
        const char* name;
        const char* type;
        bool cancelled;
        bool composition;
        const char* title;
        const char* party_label;
        const char* number_label;
    } cases[] = {
        {"sales", "Sales", false, false, "Tax Invoice", "Buyer (Bill to)", "Invoice No."},
        {"sales of a composition dealer", "Sales", false, true, "Bill of Supply", "Buyer (Bill to)", "Invoice No."},
        {"purchase", "Purchase", false, false, "Purchase Invoice", "Supplier (Bill from)", "Voucher No."},
        {"cancelled credit note", "Credit Note", true, false, "Credit Note (Cancelled)", "Buyer (Bill to)",
         "Invoice No."},
        {"debit note", "Debit Note", false, false, "Debit Note", "Supplier (Bill from)", "Voucher No."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, so that the composition case does not carry over to the cases after
        // it.
        b.company.gst_reg_type = c.composition ? "Composition" : "Regular";
        Voucher v = sales({{"Widget", 2, 100}}, false, c.type);
        v.cancelled = c.cancelled;
        v.number = "7";
        Recorder p = draw(v);
        EXPECT_TRUE(p.has(c.title)) << p.page_text(0);
        EXPECT_TRUE(p.has(c.party_label));
        EXPECT_TRUE(p.has(c.number_label));
        EXPECT_TRUE(p.has("Ravi Traders"));
        // A composition dealer shows no rate with tax and no tax summary.
        EXPECT_EQ(p.has("(Incl. of Tax)"), !c.composition);
        EXPECT_EQ(p.has("Composition taxable person, not eligible to collect tax on supplies"), c.composition);
    }
    b.company.gst_reg_type = "Regular";
    // The title setting replaces the heading of a sale, while a purchase keeps its own.
    b.set_meta("prt.title", "Retail Invoice");
    EXPECT_TRUE(draw(sales({{"Widget", 1, 10}})).has("Retail Invoice"));
    EXPECT_TRUE(draw(sales({{"Widget", 1, 10}}, false, "Purchase")).has("Purchase Invoice"));
}

TEST_F(Invoice, SavedInvoiceTotalsEqualTheBooksToThePaisa) {
    // The rates are chosen so that the tax needs rounding. The lines come to 99999, 100009 and
    // 10989 paise, with tax of 18000, 12001 and 549, so the party owes 241547 paise.
    Voucher v = sales({{"Widget", 3, 333.33}, {"Gadget", 7, 142.87}, {"Gizmo", 11, 9.99}});
    const std::int64_t id = save(v);
    const Voucher saved = b.load_voucher(id);
    // The amount is read straight from the stored row, so the check does not depend on how
    // load_voucher rebuilds the voucher.
    const std::int64_t party = db::query_int(
        b.db, "SELECT amount FROM entries WHERE voucher=" + std::to_string(id) +
                  " AND ledger=" + std::to_string(id_of("Ravi Traders")));
    // Debits are positive, so a sale must leave the party with an amount above zero.
    ASSERT_GT(party, 0);
    EXPECT_EQ(invoice_grand_total(saved), party);
    Recorder p = draw(saved);
    EXPECT_TRUE(p.has("\u20B9 " + format_paise(party))) << p.page_text(0);
    // The invoice puts INR where amount_in_words has its own first 14 characters, so those are cut
    // off before comparing.
    EXPECT_TRUE(p.has("INR " + amount_in_words(party).substr(14)));
    EXPECT_TRUE(p.has("Widget"));
    EXPECT_TRUE(p.has("Gizmo"));
    // An order without ledger entries totals its own item lines.
    Voucher order;
    // The lines of an order sit on the voucher itself and not under an entry, so the total has to
    // come from there: 12345 + 55 = 12400.
    order.vtype = type_of("Sales Order");
    order.inv.push_back({});
    order.inv.back().amount = 12345;
    order.inv.push_back({});
    order.inv.back().amount = 55;
    EXPECT_EQ(invoice_grand_total(order), 12400);
}

TEST_F(Invoice, HsnSummaryAddsUpToTheTaxOfTheLedgers) {
    // Three lines of 0.53 at 18 %: each line's tax rounds to 0.10, so the
    // ledgers hold 0.30 while the code's own taxable x rate gives 0.29.
    Voucher v = sales({{"Widget", 1, 0.53}, {"Widget", 1, 0.53}, {"Widget", 1, 0.53}, {"Gizmo", 3, 0.33}});
    Recorder p = draw(v);
    auto lines = summary_lines(p);
    // Two codes, 8471 and 3926, and the total row make at least three lines.
    ASSERT_GE(lines.size(), 3u) << p.page_text(0);
    const auto total = lines.back();
    std::map<long, std::int64_t> sums;
    // The loop stops before the last line, which is the total row. The sums are keyed by right
    // edge, so the comparison also fails if a column shows up in the rows but not in the total, or
    // the other way round.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        for (auto [right, value] : lines[i]) sums[right] += value;
    EXPECT_EQ(sums, total) << "each column of the total row is the sum of its rows";
    std::int64_t ledger_tax = 0;
    // Tax on a sale is a credit and so negative; the sign is turned to match the printed figures.
    // Three Widget lines at 10 paise and the Gizmo line at 5 give 35.
    for (const Entry& e : v.entries) {
        const Ledger* l = b.ledger_by_id(e.ledger);
        if (!l->duty_head.empty()) ledger_tax += -e.amount;
    }
    bool found = false;
    // The tax column is not known by its position, so any cell of the total row may hold the
    // amount.
    for (auto [right, value] : total) found = found || value == ledger_tax;
    EXPECT_TRUE(found) << "the total tax column holds the ledgers' tax";

    // The same with IGST: five columns, rows adding up as well.
    Recorder q = draw(sales({{"Widget", 1, 0.53}, {"Widget", 1, 0.53}, {"Gadget", 1, 0.71}}, true));
    EXPECT_TRUE(q.has("IGST"));
    EXPECT_FALSE(q.has("SGST/UTGST"));
    lines = summary_lines(q);
    ASSERT_GE(lines.size(), 3u);
    // Emptied first, or the columns of the CGST and SGST summary would be added to these.
    sums.clear();
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        for (auto [right, value] : lines[i]) sums[right] += value;
    EXPECT_EQ(sums, lines.back());
}

// A total is split in proportion to the weights in whole paise, and what rounding down leaves over
// goes to the largest remainders, the earlier one on a tie. For 101 over 1, 2, 2 the exact shares
// are 20.2, 40.4 and 40.4; rounded down they make 100, and the last paisa goes to the second,
// giving 20, 41, 40. Without a positive weight the first share takes everything, so the sum still
// holds.
TEST(HsnShares, LargestRemaindersAddUpExactly) {
    struct Case {
        const char* name;
        std::int64_t total;
        std::vector<long double> weights;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"even", 90, {1, 1, 1}, {30, 30, 30}},
        {"one paisa to the largest remainder", 10, {1, 1, 1}, {4, 3, 3}},
        {"proportional", 1000, {60000, 40000}, {600, 400}},
        {"remainders decide", 101, {1, 2, 2}, {20, 41, 40}},
        {"negative total", -10, {1, 1, 1}, {-4, -3, -3}},
        {"no weight: all to the first", 7, {0, 0}, {7, 0}},
        {"negative weight counts as none", 9, {-5, 1}, {0, 9}},
        {"nothing to share", 0, {1, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(largest_remainder_shares(c.total, c.weights), c.expected);
    }
    // Rows by taxable x rate: a 0 % code gets no tax, the shares sum exactly.
    std::map<std::string, HsnTotal> t = {{"8471", {33333, 18}}, {"8517", {66667, 12}}, {"9983", {5000, 0}},
                                          {"", {0, 18}}};
    // The weights are 33333 x 18 = 599994 and 66667 x 12 = 800004, which split 7001 into about
    // 3000.4 and 4000.6. Rounding down alone would lose a paisa, and the sums below would show it.
    auto rows = hsn_summary_rows(t, 7001, 7002);
    ASSERT_EQ(rows.size(), 3u);  // the code without a taxable value is left out
    std::int64_t first = 0, second = 0;
    for (const HsnRow& r : rows) first += r.first, second += r.second;
    EXPECT_EQ(first, 7001);
    EXPECT_EQ(second, 7002);
    // The map is sorted by code and the empty code is dropped, so the row at index 2 is 9983, the
    // one at 0 %.
    EXPECT_EQ(rows[2].tax(), 0);
}

TEST_F(Invoice, ItemTableRunsOnOverPagesAndTheTotalsFollowTheLastRow) {
    std::vector<Line> lines;
    // Seventy rows are too many for one page. The items alternate and each row has its own
    // quantity.
    for (int i = 0; i < 70; ++i) lines.push_back({i % 2 ? "Widget" : "Gadget", double(i + 1), 10});
    Voucher v = sales(lines);
    v.number = "42";
    Recorder p = draw(v);
    ASSERT_GE(p.begun, 2);
    EXPECT_EQ(p.find("continued to page 2").size(), 1u);
    EXPECT_EQ(p.find("continued to page 2")[0].page, 0);
    ASSERT_EQ(p.find("Tax Invoice (page 2)").size(), 1u);
    EXPECT_EQ(p.find("Tax Invoice (page 2)")[0].page, 1);
    // Every serial number once, rows never below the bottom margin.
    for (int s = 1; s <= 70; ++s) {
        // Quantities run from 1 to 70 like the serials, so a text counts as a serial only at the
        // left edge and in the row's font size.
        int n = 0;
        for (const Drawn& d : p.texts)
            if (d.text == std::to_string(s) && d.x < 50 && d.size == 8.2) {
                ++n;
                EXPECT_LE(d.y, p.height - 60) << "serial " << s;
            }
        EXPECT_EQ(n, 1) << "serial " << s;
    }
    // The column headings repeat on the continuation page, the totals come last.
    EXPECT_EQ(p.find("Description of").size(), size_t(p.begun));
    const auto totals = p.find("\u20B9 " + format_paise(invoice_grand_total(v)));
    // Finding the total once, on the last page, also shows that no earlier page prints it.
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].page, p.begun - 1);
    EXPECT_EQ(p.find("Invoice No.").size(), 1u) << "the header is on the first page only";
}

TEST_F(Invoice, RowsThatLeaveNoRoomForTheClosingBlocksMoveTheTotalsToANewPage) {
    // Find the number of rows that still fits page one, then add rows until
    // the totals no longer fit below them: the totals page carries no rows.
    for (int n = 30; n < 60; ++n) {
        std::vector<Line> lines(size_t(n), Line{"Widget", 1, 10});
        Recorder p = draw(sales(lines));
        // Everything still fits on one page, so one more row is tried. The first count that breaks
        // is checked and ends the test.
        if (p.begun == 1) continue;
        ASSERT_EQ(p.begun, 2);
        const auto total = p.find("Total");
        ASSERT_FALSE(total.empty());
        // The first Total drawn is already on the second page, so page one has none.
        EXPECT_EQ(total[0].page, 1);
        bool rows_on_second = false;
        // Each row prints the item name as a text of its own, so a single match on page index 1
        // means a row moved along with the totals.
        for (const Drawn& d : p.texts) rows_on_second = rows_on_second || (d.page == 1 && d.text == "Widget");
        EXPECT_FALSE(rows_on_second) << "first n that breaks: " << n;
        return;
    }
    // Without this the test would pass even if no count in the range ever started a second page.
    FAIL() << "no count of rows moved the totals";
}

TEST_F(Invoice, CopiesRepeatTheInvoiceWithTheirLabels) {
    Voucher v = sales({{"Widget", 1, 100}});
    struct Case {
        const char* name;
        const char* copies;
        const char* labels;
        std::vector<std::string> expected;
    } cases[] = {
        {"one copy", "1", "Yes", {"(ORIGINAL FOR RECIPIENT)"}},
        {"two copies", "2", "Yes", {"(ORIGINAL FOR RECIPIENT)", "(DUPLICATE FOR TRANSPORTER)"}},
        {"three copies", "3", "Yes",
         {"(ORIGINAL FOR RECIPIENT)", "(DUPLICATE FOR TRANSPORTER)", "(TRIPLICATE FOR SUPPLIER)"}},
        {"two without labels", "2", "No", {"", ""}},
        {"nonsense reads as one", "many", "Yes", {"(ORIGINAL FOR RECIPIENT)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in every round, because the books keep the values of the case
        // before.
        b.set_meta("prt.copies", c.copies);
        b.set_meta("prt.copy_label", c.labels);
        Recorder p = copies(v);
        // The invoice has one line and fits on a page, so the pages begun equal the copies
        // printed.
        ASSERT_EQ(p.begun, int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(p.find("Tax Invoice")[i].page, int(i));
            // An empty label means that none is expected; the check after this loop covers that
            // case.
            if (!c.expected[i].empty()) {
                ASSERT_EQ(p.find(c.expected[i]).size(), 1u);
                EXPECT_EQ(p.find(c.expected[i])[0].page, int(i));
            }
        }
        if (std::string(c.labels) == "No") {
            EXPECT_FALSE(p.has("(ORIGINAL FOR RECIPIENT)"));
        }
    }
    // A payment prints once on the voucher form whatever the copies say.
    b.set_meta("prt.copies", "3");
    // Rent is debited 500.00 and the bank credited the same, so the voucher balances without items
    // or a party.
    Voucher pay = plain("Payment", {{"Rent", 50000}, {"HDFC Bank", -50000}});
    Recorder p = copies(pay);
    EXPECT_EQ(p.begun, 1);
    EXPECT_TRUE(p.has("Payment Voucher"));
}

TEST_F(Invoice, ClosingBlocksFollowTheSettings) {
    Voucher v = sales({{"Widget", 1, 1000}});
    v.narration = "Delivered by hand";
    // The account number is the only bank detail given, and it is enough for the block to print.
    b.set_meta("prt.bank_acno", "50100012345");
    b.set_meta("prt.narr", "Yes");
    Recorder p = draw(v);
    EXPECT_TRUE(p.has("Company's Bank Details"));
    EXPECT_TRUE(p.has(": Om Traders"));  // the holder defaults to the print name
    EXPECT_TRUE(p.has(": 50100012345"));
    EXPECT_TRUE(p.has("Delivered by hand"));
    EXPECT_TRUE(p.has("We declare that this invoice shows the actual price of the goods described"));
    EXPECT_TRUE(p.has("This is a Computer Generated Invoice"));
    EXPECT_TRUE(p.has("for Om Traders"));

    // The same voucher is drawn again, so any block that disappears does so because of these three
    // switches.
    b.set_meta("prt.bank_show", "No");
    b.set_meta("prt.footer_show", "No");
    b.set_meta("prt.hsn_summary", "No");
    Recorder q = draw(v);
    EXPECT_FALSE(q.has("Company's Bank Details"));
    EXPECT_FALSE(q.has("This is a Computer Generated Invoice"));
    EXPECT_FALSE(q.has("Tax Amount"));
    // A purchase has no standard declaration.
    EXPECT_FALSE(draw(sales({{"Widget", 1, 10}}, false, "Purchase")).has("Declaration"));
}

TEST_F(Invoice, ColumnsFollowTheSettingsAndTheLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        double disc;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"defaults without discount", {}, 0, {"HSN/SAC", "(Incl. of Tax)", "per"}, {"Disc. %"}},
        {"a discounted line", {}, 5, {"Disc. %", "5 %"}, {}},
        {"columns switched off", {{"col_hsn", "No"}, {"incl_rate", "No"}, {"col_per", "No"}, {"col_disc", "No"}},
         5, {"Quantity", "Amount"}, {"(Incl. of Tax)", "per", "Disc. %"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so that a column switched off by one case does not stay off in
        // the next.
        for (const char* key : {"col_hsn", "incl_rate", "col_per", "col_disc"}) b.set_meta(std::string("prt.") + key, "");
        for (auto [key, value] : c.settings) b.set_meta(std::string("prt.") + key, value);
        Voucher v = sales({{"Widget", 2, 100}});
        // The party entry comes first in what sales() builds, so entries[1] is the sales entry
        // with the item lines. The discount is set after the amounts were worked out and leaves
        // them as they are; only the column is tested.
        v.entries[1].inv[0].disc = c.disc;
        Recorder p = draw(v);
        for (const std::string& t : c.present) EXPECT_TRUE(p.has(t)) << t;
        for (const std::string& t : c.absent) EXPECT_FALSE(p.has(t)) << t;
    }
}

TEST_F(Invoice, BatchAndDescriptionPrintUnderTheItem) {
    Voucher v = sales({{"Widget", 2, 100}});
    InvLine& l = v.entries[1].inv[0];
    l.batch = "B-17";
    // The text is split at semicolons and the pieces are trimmed. The empty piece between the two
    // semicolons takes no line, as the spacing checked below shows.
    l.descr = " Blue finish ;; 2 year warranty ";
    Recorder p = draw(v);
    const auto name = p.find("Widget"), batch = p.find("Batch : B-17"), first = p.find("Blue finish"),
               second = p.find("2 year warranty");
    ASSERT_EQ(batch.size(), 1u);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The first line under the name is 10.4 lower and each one after it 9.6, so a name at 200 puts
    // the batch at 210.4 and the description at 220 and 229.6.
    EXPECT_DOUBLE_EQ(batch[0].y, name[0].y + 10.4);
    EXPECT_DOUBLE_EQ(first[0].y, batch[0].y + 9.6);
    EXPECT_DOUBLE_EQ(second[0].y, first[0].y + 9.6);
    // The switch covers the description only; the batch line must stay.
    b.set_meta("prt.descr", "No");
    Recorder q = draw(v);
    EXPECT_TRUE(q.has("Batch : B-17"));
    EXPECT_FALSE(q.has("Blue finish"));
}
