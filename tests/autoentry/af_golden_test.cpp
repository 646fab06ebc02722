// Golden plans: for a fixed seed each basis gives exactly the invoices below
// (date, party, item lines with quantity and amount, invoice total). A change
// in the draws, the order of the choices or the pricing shows here.
#include <gtest/gtest.h>

#include "autoentry/preview.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "tests/autoentry/ae_fixture.h"

namespace {

class AfGolden : public aetest::Shop {
protected:
    void SetUp() override {
        Shop::SetUp();
        // These purchases shape every plan below, so a change of quantity, rate or date calls for
        // new expected texts. The gizmo arrives a day later than the others, and no invoice of 1
        // April contains it.
        buy(widget, 400, 100, 20260401);
        buy(gadget, 200, 250, 20260401);
        buy(gizmo, 600, 40, 20260402);
    }

    // The ledger must exist, as the result is used without a check; the parties of a plan do.
    std::string name_of(std::int64_t ledger) { return b.ledger_by_id(ledger)->name; }

    // One line per invoice: date, party, lines (item x qty = amount), total.
    std::string digest(const autoentry::SalesPlanner& p) {
        std::string out;
        for (const PlannedSale& s : p.planned) {
            out += std::to_string(s.voucher.date) + " " + name_of(s.voucher.party) + ":";
            // Entries without item lines, such as the party's, add nothing here. Tax and rounding
            // therefore show only through the total: in the items case 135000 of widgets with 18%
            // tax gives 159300. Amounts are in paise.
            for (const Entry& e : s.voucher.entries)
                for (const InvLine& l : e.inv)
                    out += " " + b.item_by_id(l.item)->name + " x " + format_qty(l.qty) + " = " +
                           std::to_string(l.amount);
            out += " | " + std::to_string(s.total) + "\n";
        }
        return out;
    }
};

TEST_F(AfGolden, EachBasisGivesItsPlan) {
    // Receipts of 11,800 (within the state) and 5,900 (Delhi: IGST).
    receive(bank, ravi, 1180000, 20260403);
    // Both receipts stand in the books for all four cases, but only the last asks for an invoice
    // per receipt.
    receive(bank, delhi, 590000, 20260404);
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so they cannot reach the
        // fixture's members. The widget's id is handed in for that reason, and the bank is set in
        // the loop.
        void (*set)(autoentry::SalesRequest&, std::int64_t widget);
        const char* expected;
    };
    const Case cases[] = {
        {"total",
         [](autoentry::SalesRequest& r, std::int64_t) {
             r.to = 20260407;
             // The eleven expected totals add up to exactly this figure, tax included, and each is
             // a whole number of rupees.
             r.total = 5000000;
             r.pdmin = 1;
             r.pdmax = 2;
         },
         "20260401 Ravi Traders: Gadget x 6 = 163500 Widget x 17 = 185576 | 402100\n"
         "20260401 Ravi Traders: Widget x 24 = 266195 Gadget x 7 = 194812 | 532300\n"
         "20260402 Ravi Traders: Widget x 7 = 76616 Gizmo x 45 = 197568 Gadget x 6 = 164595 | 482200\n"
         "20260402 Ravi Traders: Widget x 39 = 428847 Gizmo x 2 = 8629 | 515100\n"
         "20260403 Ravi Traders: Widget x 31 = 341839 Gizmo x 2 = 9743 | 413600\n"
         "20260403 Ravi Traders: Widget x 25 = 275508 Gizmo x 40 = 176572 | 510500\n"
         "20260404 Ravi Traders: Gizmo x 41 = 180908 Widget x 11 = 121452 Gadget x 5 = 137976 | 487800\n"
         "20260405 Ravi Traders: Gadget x 8 = 220565 Widget x 1 = 11537 Gizmo x 1 = 5003 | 265900\n"
         "20260406 Ravi Traders: Widget x 13 = 143542 Gizmo x 32 = 141410 Gadget x 6 = 165571 | 503300\n"
         "20260407 Ravi Traders: Gizmo x 79 = 348857 | 366300\n"
         "20260407 Ravi Traders: Widget x 40 = 441441 | 520900\n"},
        {"avg",
         [](autoentry::SalesRequest& r, std::int64_t) {
             r.basis = "avg";
             r.to = 20260405;
             // An average, not a fixed sum for each day: five days at 1000000 make 5000000, which
             // the totals below meet together, while 1 April alone comes to 557000 + 737300 =
             // 1294300.
             r.avg = 1000000;
             r.pdmin = 1;
             r.pdmax = 2;
             r.profit_pct = 10;
         },
         "20260401 Ravi Traders: Widget x 43 = 472034 | 557000\n"
         "20260401 Ravi Traders: Gadget x 23 = 633812 Widget x 2 = 23246 | 737300\n"
         "20260402 Ravi Traders: Gizmo x 145 = 636095 | 667900\n"
         "20260402 Ravi Traders: Widget x 10 = 110011 Gizmo x 53 = 233213 Gadget x 11 = 302512 | 713500\n"
         "20260403 Ravi Traders: Gizmo x 46 = 203067 Gadget x 7 = 193125 Widget x 11 = 121593 | 573000\n"
         "20260403 Ravi Traders: Gadget x 8 = 219940 Widget x 17 = 186944 Gizmo x 52 = 228736 | 707100\n"
         "20260404 Ravi Traders: Widget x 52 = 572627 | 675700\n"
         "20260405 Ravi Traders: Gizmo x 35 = 154279 Gadget x 5 = 137762 Widget x 4 = 44249 | 368500\n"},
        {"items",
         [](autoentry::SalesRequest& r, std::int64_t w) {
             r.basis = "items";
             r.to = 20260406;
             autoentry::ListLine l;
             l.item = w;
             l.qty = 30;
             // The value is for the whole quantity and before tax: 450000 / 30 = 15000 a piece.
             // The three invoices split it as 9 + 18 + 3 = 30 pieces and 135000 + 270000 + 45000 =
             // 450000.
             l.value = 450000;
             r.items = {l};
             r.ninv = 3;
         },
         "20260401 Ravi Traders: Widget x 9 = 135000 | 159300\n"
         "20260403 Ravi Traders: Widget x 18 = 270000 | 318600\n"
         "20260405 Ravi Traders: Widget x 3 = 45000 | 53100\n"},
        {"receipts",
         [](autoentry::SalesRequest& r, std::int64_t) {
             // Each invoice takes the date, party and full amount of its receipt, so the item
             // amounts are fitted to reach 1180000 and 590000 once tax is added.
             r.basis = "receipts";
             r.to = 20260407;
             r.rledger = 0;
         },
         "20260403 Ravi Traders: Gizmo x 151 = 665410 Widget x 37 = 407898 | 1180000\n"
         "20260404 Delhi Mart: Widget x 19 = 209636 Gizmo x 74 = 326314 | 590000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each case, so no setting carries over from the one before.
        autoentry::SalesRequest r = request();
        r.seed = 20260401;
        c.set(r, widget);
        // Has to follow the case's own settings, which put 0 here.
        if (r.basis == "receipts") r.rledger = bank;
        const auto p = run(r);
        EXPECT_EQ(digest(*p), c.expected);
    }
}

// The items pop-up of the preview: the heading with party, date and total, a
// row per item line (a rate of 0 shows nothing), and the tax and round-off
// ledgers by their absolute amounts; the party's own entry is not listed.
TEST_F(AfGolden, ItemsPopUpRows) {
    // Built by hand, without the planner. The entries need not balance, since each row is made
    // from its own figure and the heading from the invoice's total.
    PlannedSale s;
    s.total = 118000;
    s.voucher.date = 20260410;
    s.voucher.party = ravi;
    Entry party_entry;
    party_entry.ledger = ravi;
    party_entry.amount = 118000;
    Entry sale;
    sale.ledger = id("Sales");
    // This entry is shown through its item line, so its own negative amount appears nowhere in the
    // rows.
    sale.amount = -100000;
    InvLine l;
    l.item = widget;
    l.qty = 2;
    l.rate = 0;
    l.amount = 100000;
    sale.inv.push_back(l);
    Entry cgst;
    cgst.ledger = id("CGST");
    cgst.amount = -900;
    // The entries are copied here, so they must be complete by now, as the item line had to be
    // before it was added to the sale.
    s.voucher.entries = {party_entry, sale, cgst};
    // The heading and the ledger row begin with "#", the item row does not. The tax of -900 paise
    // shows as 9.00.
    const std::vector<std::string> expected = {
        "#Ravi Traders   " + date_text(20260410) + "   Total 1,180.00",
        "Widget    2 Nos @   =  1,000.00",
        "#CGST   9.00",
    };
    EXPECT_EQ(autoentry::invoice_item_rows(b, s), expected);
}

}  // namespace
