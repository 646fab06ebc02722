// The GST view of vouchers on a small company in Rajasthan: intra- and
// inter-state sales, an unregistered buyer, reverse charge, cess, a
// zero-rated supply and a credit note, worked to the paisa; rates as the
// books date them; the split of a period between registration types.
#include <gtest/gtest.h>

#include <vector>

#include "gst/figures.h"
#include "tests/gst/gst_company.h"

namespace {

using GstFigures = gt::GstCompany;

// Checks one rate line of a voucher. The units differ from the voucher heads: heads are whole
// paisa, while a line's taxable value is in rupees, so 1000000 on an entry is 10000.00 here. That
// value is a double and is compared with a small tolerance; rate and quantity must match exactly.
// The checks are EXPECTs, so one mismatch still lets the others report. Callers assert the number
// of lines first, because indexing an empty vector is undefined.
void expect_line(const gst::GstVoucherLine& l, const std::string& hsn, double rate, double qty, std::int64_t item,
                 double taxable) {
    EXPECT_EQ(l.hsn, hsn);
    EXPECT_EQ(l.rate, rate);
    EXPECT_EQ(l.qty, qty);
    EXPECT_EQ(l.item, item);
    EXPECT_DOUBLE_EQ(l.taxable, taxable);
}

// The plain case the later tests vary. Entries carry debits as plus and credits as minus and add
// up to zero: 1180000 - 1000000 - 90000 - 90000. The figures of a sale come out positive all the
// same, with the value equal to the party's debit and the taxable amount equal to the sales
// credit.
TEST_F(GstFigures, IntraStateSale) {
    const std::int64_t id = save("Sales", 20260510, local,
                                 {e(local, 1180000), e(sales, -1000000, {line(widget, 10, 1000000)}),
                                  e(cgst, -90000), e(sgst, -90000)});
    const gst::GstVoucher g = figures_of(id);
    EXPECT_EQ(g.date, 20260510);
    EXPECT_EQ(g.party, "Ravi Stores");
    EXPECT_EQ(g.gstin, mt::kGstinRajasthan);
    EXPECT_EQ(g.reg_type, "Regular");
    EXPECT_EQ(g.vtype, "Sales");
    EXPECT_FALSE(g.inter);
    EXPECT_EQ(g.pos, "Rajasthan");
    EXPECT_EQ(g.value, 1180000);
    EXPECT_EQ(g.taxable, 1000000);
    EXPECT_EQ(g.cgst, 90000);
    EXPECT_EQ(g.sgst, 90000);
    EXPECT_EQ(g.igst, 0);
    EXPECT_FALSE(g.is_note);
    EXPECT_FALSE(g.rcm);
    ASSERT_EQ(g.lines.size(), 1u);
    expect_line(g.lines[0], "8471", 18, 10, widget, 10000.00);
}

// Freight has no goods line of its own, so it is shared out in proportion to the value of the
// goods. Of the 50000 paisa, the widget takes 600000 / 1000000, which is 30000, and the gadget
// 20000, giving 6300.00 and 4200.00. The two lines still add up to the taxable 1050000, and 18 %
// of that is the 189000 of IGST posted.
TEST_F(GstFigures, InterStateSaleSpreadsFreightOverTheGoods) {
    const std::int64_t id =
        save("Sales", 20260511, delhi,
             {e(delhi, 1239000), e(sales, -1000000, {line(widget, 6, 600000), line(gadget, 4, 400000)}),
              e(freight, -50000), e(igst, -189000)});
    const gst::GstVoucher g = figures_of(id);
    EXPECT_TRUE(g.inter);
    EXPECT_EQ(g.pos, "Delhi");
    EXPECT_EQ(g.igst, 189000);
    EXPECT_EQ(g.cgst + g.sgst, 0);
    EXPECT_EQ(g.value, 1239000);
    EXPECT_EQ(g.taxable, 1050000);
    ASSERT_EQ(g.lines.size(), 2u);
    expect_line(g.lines[0], "8471", 18, 6, widget, 6300.00);
    expect_line(g.lines[1], "8473", 18, 4, gadget, 4200.00);
}

TEST_F(GstFigures, UnregisteredBuyerAndDatedPartyGstin) {
    const std::int64_t walk_in =
        save("Sales", 20260512, unreg, {e(unreg, 118000), e(sales, -100000, {line(widget, 1, 100000)}),
                                        e(cgst, -9000), e(sgst, -9000)});
    gst::GstVoucher g = figures_of(walk_in);
    EXPECT_EQ(g.gstin, "");
    EXPECT_EQ(g.reg_type, "Unregistered");
    EXPECT_EQ(g.taxable, 100000);

    // Registered from October: the GSTIN and type of each date.
    const std::int64_t later = party("Kiran & Sons", "Sundry Debtors", "Rajasthan", "08AAGFK4321P2Z0", "Regular",
                                     "0|||Unregistered|;20261001|||Regular|08AAGFK4321P2Z0");
    // Both sales go to the same ledger, one before the change and one on the very day of it. The
    // history entry therefore applies from its own date onwards, and a past voucher keeps the
    // registration its buyer had then.
    const std::int64_t before = save("Sales", 20260915, later, {e(later, 1000), e(sales, -1000)});
    const std::int64_t after = save("Sales", 20261001, later, {e(later, 1000), e(sales, -1000)});
    g = figures_of(before);
    EXPECT_EQ(g.gstin, "");
    EXPECT_EQ(g.reg_type, "Unregistered");
    g = figures_of(after);
    EXPECT_EQ(g.gstin, "08AAGFK4321P2Z0");
    EXPECT_EQ(g.reg_type, "Regular");
}

// A purchase marked for reverse charge has only the goods and the supplier as entries, so the tax
// has to be worked out from the item's rate: 5 % of 1000000 is 50000, halved into 25000 CGST and
// 25000 SGST. It is kept in the rcm_ fields, apart from the tax posted on the voucher.
TEST_F(GstFigures, ReverseChargePurchase) {
    const std::int64_t sand = gst_item("Sand", 5, "2505");
    const std::int64_t id =
        save("Purchase", 20260601, supplier, {e(purchase, 1000000, {line(sand, 100, 1000000)}), e(supplier, -1000000)},
             [](Voucher& v) { v.rcm = true; });
    // Asks for the whole year instead of one voucher, because add_gst_lines below takes a list.
    // The list must hold this purchase alone for the totals that follow to be its own.
    const std::vector<gst::GstVoucher> all = gst::gst_figures(b, 20260401, 20270331, {"Purchase"}, "Regular");
    ASSERT_EQ(all.size(), 1u);
    const gst::GstVoucher& g = all[0];
    EXPECT_EQ(g.id, id);
    EXPECT_TRUE(g.rcm);
    EXPECT_EQ(g.rcm_cgst, 25000);
    EXPECT_EQ(g.rcm_sgst, 25000);
    EXPECT_EQ(g.rcm_igst, 0);
    EXPECT_EQ(g.cgst + g.sgst + g.igst, 0);  // nothing posted on the invoice itself
    EXPECT_EQ(g.taxable, 1000000);
    ASSERT_EQ(g.lines.size(), 1u);
    expect_line(g.lines[0], "2505", 5, 100, sand, 10000.00);  // a purchase debits the goods: positive

    // The last argument chooses which vouchers are summed. With 1 the reverse-charge purchase is
    // taken and its rcm_ tax lands in the ordinary cgst and sgst totals; with 0 the same voucher
    // is passed over, taxable value included, so it can't be counted in both places.
    gst::GstTotals rcm;
    gst::add_gst_lines(all, 1, rcm, 1);
    EXPECT_EQ(rcm.taxable, 1000000);
    EXPECT_EQ(rcm.cgst, 25000);
    EXPECT_EQ(rcm.sgst, 25000);
    gst::GstTotals plain;
    gst::add_gst_lines(all, 1, plain, 0);
    EXPECT_EQ(plain.taxable, 0);
    EXPECT_EQ(plain.cgst, 0);
}

// Cess of 240000 is posted beside 28 % GST on 1000000. It has to stay out of the CGST and SGST
// heads and out of the taxable value, and the line's rate remains 28 without the cess mixed in.
TEST_F(GstFigures, CessIsSummedApart) {
    const std::int64_t masala = gst_item("Pan Masala", 28, "2106");
    const std::int64_t id = save("Sales", 20260605, local,
                                 {e(local, 1520000), e(sales, -1000000, {line(masala, 50, 1000000)}),
                                  e(cgst, -140000), e(sgst, -140000), e(cess, -240000)});
    const gst::GstVoucher g = figures_of(id);
    EXPECT_EQ(g.value, 1520000);
    EXPECT_EQ(g.cess, 240000);
    EXPECT_EQ(g.cgst, 140000);
    EXPECT_EQ(g.taxable, 1000000);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_EQ(g.lines[0].rate, 28);

    // The same sale twice with sign -1 shows both that the amounts accumulate and that the sign
    // reaches each head: 2 x 240000 of cess becomes -480000. The figures themselves carry no
    // minus, so the caller chooses whether a list adds or subtracts.
    std::vector<gst::GstVoucher> list = {g, g};
    gst::GstTotals t;
    gst::add_gst_lines(list, -1, t, 0);
    EXPECT_EQ(t.taxable, -2000000);
    EXPECT_EQ(t.cess, -480000);
    EXPECT_EQ(t.cgst, -280000);
}

// With no tax posted and a rate of 0 the supply must still give a line with its HSN and taxable
// value, rather than vanish for want of tax. The odd 50 paisa check the change of units: 250050
// paisa is 2500.50.
TEST_F(GstFigures, ZeroRatedSupplyKeepsRateZero) {
    const std::int64_t sez = party("Kandla SEZ Unit", "Sundry Debtors", "Gujarat", mt::kGstinMaharashtra, "Regular");
    const std::int64_t exported = gst_item("Export Yarn", 0, "5205");
    const std::int64_t id =
        save("Sales", 20260606, sez, {e(sez, 250050), e(sales, -250050, {line(exported, 3, 250050)})});
    const gst::GstVoucher g = figures_of(id);
    EXPECT_TRUE(g.inter);
    EXPECT_EQ(g.igst + g.cgst + g.sgst + g.cess, 0);
    EXPECT_EQ(g.taxable, 250050);
    ASSERT_EQ(g.lines.size(), 1u);
    expect_line(g.lines[0], "5205", 0, 3, exported, 2500.50);
}

// The entries are the mirror of a sale, with sales and tax debited and the buyer credited, yet
// value, taxable and tax are all expected positive. A reader of these figures has to subtract
// notes by is_note or by type, since the sign doesn't tell them apart.
TEST_F(GstFigures, CreditNoteReturnsGoodsOnItsOwnSide) {
    const std::int64_t id = save("Credit Note", 20260701, local,
                                 {e(sales, 200000, {line(widget, 2, 200000)}), e(cgst, 18000), e(sgst, 18000),
                                  e(local, -236000)});
    const gst::GstVoucher g = figures_of(id, "Credit Note");
    EXPECT_TRUE(g.is_note);
    EXPECT_EQ(g.vtype, "Credit Note");
    EXPECT_EQ(g.value, 236000);
    EXPECT_EQ(g.taxable, 200000);
    EXPECT_EQ(g.cgst, 18000);
    EXPECT_EQ(g.sgst, 18000);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(g.lines[0].taxable, 2000.00);
}

// Each history entry reads as start date, rate and HSN, and the latest one begun by the voucher's
// date wins over the item's own rate. So an item at 12 with a change on 20260922 gives 12 and 8471
// on the 21st, but 18 and 84713 on the 22nd. Unusual rates such as 0.25 must come through without
// being rounded or moved to a nearby slab.
TEST_F(GstFigures, RatesComeDatedFromTheBooksUnchanged) {
    struct Case {
        const char* name;
        double rate;
        const char* hist;
        int date;
        double want;
        const char* hsn;
    };
    const Case cases[] = {
        {"40 %", 40, "", 20260801, 40, "8703"},
        {"3 %", 3, "", 20260801, 3, "7113"},
        {"0.25 %", 0.25, "", 20260801, 0.25, "7102"},
        {"0 %", 0, "", 20260801, 0, "0401"},
        {"history before the change", 12, "0|12|8471;20260922|18|84713", 20260921, 12, "8471"},
        {"history from the change", 12, "0|12|8471;20260922|18|84713", 20260922, 18, "84713"},
        {"history with 40 %", 28, "0|28|8703;20260922|40|8703", 20261001, 40, "8703"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t item = gst_item("Item " + std::to_string(++n), c.rate, c.hsn, c.hist);
        // No tax is posted on these sales, so the rate on the line can only come from the item and
        // not from a tax amount divided by the value.
        const std::int64_t id =
            save("Sales", c.date, local, {e(local, 100000), e(sales, -100000, {line(item, 1, 100000)})});
        const gst::GstVoucher g = figures_of(id);
        ASSERT_EQ(g.lines.size(), 1u);
        EXPECT_EQ(g.lines[0].rate, c.want);
        EXPECT_EQ(g.lines[0].hsn, c.hsn);
    }
}

// An item rate of 0 is not final: the rate of the ledger the goods are posted to, here 12, takes
// its place. The HSN, quantity and item still come from the goods. The zero-rated sale above stays
// at 0 because its sales ledger brings no rate either.
TEST_F(GstFigures, ItemWithoutRateTakesTheLedgerRate) {
    const std::int64_t plain = gst_item("Plain Goods", 0, "9403");
    const std::int64_t sales12 = rated_ledger("Sales 12%", 12, "");
    const std::int64_t id = save("Sales", 20260801, local,
                                 {e(local, 112000), e(sales12, -100000, {line(plain, 1, 100000)}), e(cgst, -6000),
                                  e(sgst, -6000)});
    const gst::GstVoucher g = figures_of(id);
    ASSERT_EQ(g.lines.size(), 1u);
    expect_line(g.lines[0], "9403", 12, 1, plain, 1000.00);
}

// Without goods the lines are built from the ledgers instead: rate and HSN come from the service
// ledger, while quantity and item are 0. Code that reads lines must therefore not take item 0 for
// a stock item.
TEST_F(GstFigures, ServiceInvoiceGivesLedgerLines) {
    const std::int64_t id = save("Sales", 20260802, local,
                                 {e(local, 590000), e(service, -500000), e(cgst, -45000), e(sgst, -45000)});
    gst::GstVoucher g = figures_of(id);
    ASSERT_EQ(g.lines.size(), 1u);
    expect_line(g.lines[0], "998314", 18, 0, 0, 5000.00);
    EXPECT_EQ(g.taxable, 500000);

    // A sales ledger without a rate still gives a line when there are no goods.
    const std::int64_t nil = save("Sales", 20260803, local, {e(local, 70025), e(sales, -70025)});
    g = figures_of(nil);
    ASSERT_EQ(g.lines.size(), 1u);
    expect_line(g.lines[0], "", 0, 0, 0, 700.25);
    EXPECT_EQ(g.taxable, 70025);
}

TEST_F(GstFigures, VoucherWithoutPartyAndConsigneeState) {
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    // Party id 0 means no party. The value is then 0 although cash was debited with 11800, because
    // no entry belongs to a party. The place of supply falls back to the company's own state, and
    // the IGST posted doesn't make the sale inter-state: the states decide that, not the tax heads
    // used.
    const std::int64_t counter = save("Sales", 20260804, 0, {e(cash, 11800), e(sales, -10000), e(igst, -1800)});
    gst::GstVoucher g = figures_of(counter);
    EXPECT_EQ(g.party, "");
    EXPECT_EQ(g.gstin, "");
    EXPECT_EQ(g.reg_type, "");
    EXPECT_EQ(g.pos, "Rajasthan");
    EXPECT_FALSE(g.inter);
    EXPECT_EQ(g.value, 0);

    const std::int64_t shipped = save("Sales", 20260805, 0, {e(cash, 11800), e(sales, -10000), e(igst, -1800)},
                                      [](Voucher& v) { v.ship_state = "Gujarat"; });
    g = figures_of(shipped);
    EXPECT_TRUE(g.inter);
    EXPECT_EQ(g.pos, "Gujarat");

    // The consignee's state wins over the party's.
    const std::int64_t to_delhi_party = save("Sales", 20260806, delhi, {e(delhi, 10000), e(sales, -10000)},
                                             [](Voucher& v) { v.ship_state = "Rajasthan"; });
    g = figures_of(to_delhi_party);
    EXPECT_FALSE(g.inter);
    EXPECT_EQ(g.pos, "Rajasthan");
}

// Reverse-charge tax is worked out by the books; the return puts it under
// the heads of its own place of supply, whatever the spelling of the states.
TEST_F(GstFigures, ReverseChargeHeadsFollowThePlaceOfSupply) {
    const std::int64_t sand = gst_item("Sand", 18, "2505");
    struct Case {
        const char* name;
        std::string company_state;
        std::string party_state;
        std::int64_t igst, cgst, sgst;
    };
    const Case cases[] = {
        {"same state", "Rajasthan", "Rajasthan", 0, 90000, 90000},
        {"party state with a blank after it", "Rajasthan", "Rajasthan ", 0, 90000, 90000},
        {"company state with a blank after it", "Rajasthan ", "rajasthan", 0, 90000, 90000},
        {"party state by its old name", "Odisha", "Orissa", 0, 90000, 90000},
        {"other state", "Rajasthan", "Gujarat", 180000, 0, 0},
        {"other state by its old name", "Rajasthan", "Orissa", 180000, 0, 0},
    };
    // Every case gets a seller and a date of its own. The tax is 18 % of 1000000, so 180000 goes
    // either wholly to IGST or as 90000 to each of the other two heads.
    int day = 20260701;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.company.state = c.company_state;
        const std::int64_t seller = party(std::string("Seller ") + c.name, "Sundry Creditors", c.party_state, "", "Unregistered");
        const std::int64_t id = save("Purchase", day++, seller,
                                     {e(purchase, 1000000, {line(sand, 100, 1000000)}), e(seller, -1000000)},
                                     [](Voucher& v) { v.rcm = true; });
        const gst::GstVoucher g = figures_of(id, "Purchase");
        EXPECT_EQ(g.rcm_igst, c.igst);
        EXPECT_EQ(g.rcm_cgst, c.cgst);
        EXPECT_EQ(g.rcm_sgst, c.sgst);
    }
}

// Comparing states ignores case, outer blanks and old names, but pos hands back the text just as
// it was typed, tab and all. Code that groups or prints by pos has to normalise it itself.
TEST_F(GstFigures, StatesCompareTrimmedAndByTheirCodes) {
    const std::int64_t odisha_party = party("Cuttack Traders", "Sundry Debtors", "Orissa", "", "Unregistered");
    const std::int64_t ship_padded = save("Sales", 20260807, delhi, {e(delhi, 10000), e(sales, -10000)},
                                          [](Voucher& v) { v.ship_state = "  rajasthan\t"; });
    const std::int64_t ship_alias = save("Sales", 20260808, 0, {e(b.ledger_by_name("Cash")->id, 10000), e(sales, -10000)},
                                         [](Voucher& v) { v.ship_state = "Orissa"; });
    const std::int64_t party_alias = save("Sales", 20260809, odisha_party, {e(odisha_party, 10000), e(sales, -10000)});
    struct Case {
        const char* name;
        std::string company_state;
        std::int64_t voucher;
        bool inter;
        std::string pos;
    };
    const Case cases[] = {
        {"company state with a blank after it", "Rajasthan ", ship_padded, false, "  rajasthan\t"},
        {"consignee state by its old name", "Odisha", ship_alias, false, "Orissa"},
        {"consignee state by its old name, other state", "Rajasthan", ship_alias, true, "Orissa"},
        {"party state by its old name", "Odisha", party_alias, false, "Orissa"},
        {"party state by its old name, other state", "Rajasthan", party_alias, true, "Orissa"},
        {"company state written with and", "Jammu and Kashmir", ship_padded, true, "  rajasthan\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three vouchers were saved before the loop, and only the company's state changes
        // here. The same voucher turns from intra-state under Odisha to inter-state under
        // Rajasthan, so the comparison is made when the figures are read and is not stored with
        // the voucher.
        b.company.state = c.company_state;
        const gst::GstVoucher g = figures_of(c.voucher);
        EXPECT_EQ(g.inter, c.inter);
        EXPECT_EQ(g.pos, c.pos);
    }
}

// The operator's GSTIN comes from the party's ledger, with blanks trimmed, unless the voucher
// names one itself. The second sale goes to the same ledger and shows that the voucher's own entry
// wins.
TEST_F(GstFigures, ECommerceOperator) {
    Ledger l = *b.ledger_by_id(local);
    l.eco_gstin = " 27AAPFU0939F1ZV ";
    b.save_ledger(l);
    const std::int64_t by_ledger = save("Sales", 20260810, local, {e(local, 10000), e(sales, -10000)});
    const std::int64_t own = save("Sales", 20260811, local, {e(local, 10000), e(sales, -10000)},
                                  [](Voucher& v) { v.eco = "29AAGCB7383J1Z4"; });
    EXPECT_EQ(figures_of(by_ledger).eco_gstin, "27AAPFU0939F1ZV");
    EXPECT_EQ(figures_of(own).eco_gstin, "29AAGCB7383J1Z4");
}

// The vouchers are saved out of date order on purpose: s1 of September comes first and s0 of
// August last, yet s0 must be listed before s1. The optional and the cancelled sale fall on dates
// between those two, so either would show up in the middle of the list if it were let through.
TEST_F(GstFigures, OrderAndLeftOutVouchers) {
    const std::int64_t s1 = save("Sales", 20260901, local, {e(local, 10000), e(sales, -10000)});
    const std::int64_t cn = save("Credit Note", 20260801, local, {e(sales, 1000), e(local, -1000)});
    const std::int64_t s0 = save("Sales", 20260815, local, {e(local, 10000), e(sales, -10000)});
    save("Sales", 20260816, local, {e(local, 10000), e(sales, -10000)}, [](Voucher& v) { v.optional = true; });
    b.cancel_voucher(save("Sales", 20260817, local, {e(local, 10000), e(sales, -10000)}));
    std::vector<std::int64_t> ids;
    for (const gst::GstVoucher& g : gst::gst_figures(b, 20260401, 20270331, {"Credit Note", "Sales"}, "Regular"))
        ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{cn, s0, s1}));
}

// A voucher is listed only when its date lies in a stretch of the registration type asked for. The
// ranges text gives those stretches clipped to the period: an entry from date 0 shows as starting
// on 1-Apr-26, and each stretch ends the day before the next one begins.
TEST_F(GstFigures, PeriodSplitBetweenRegistrationTypes) {
    CompanyInfo info = b.company;
    info.gst_reg_hist = "0|Regular;20261001|Composition";
    b.save_company(info);
    const std::int64_t may = save("Sales", 20260510, local, {e(local, 10000), e(sales, -10000)});
    const std::int64_t nov = save("Sales", 20261110, local, {e(local, 10000), e(sales, -10000)});
    struct Case {
        const char* name;
        std::vector<std::string> bases;
        std::string type;
        std::vector<std::int64_t> ids;
        std::string ranges;
    };
    const Case cases[] = {
        {"regular dates", {"Sales"}, "Regular", {may}, "1-Apr-26 to 30-Sep-26"},
        {"composition dates", {"Sales"}, "Composition", {nov}, "1-Oct-26 to 31-Mar-27"},
        {"ranges only", {}, "Regular", {}, "1-Apr-26 to 30-Sep-26"},
        {"never that type", {"Sales"}, "Consumer", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ranges;
        std::vector<std::int64_t> ids;
        // The ranges are filled in even when no voucher types are given, so a caller can ask for
        // the dates alone. A type the company never had gives an empty text and no vouchers.
        for (const gst::GstVoucher& g : gst::gst_figures(b, 20260401, 20270331, c.bases, c.type, &ranges))
            ids.push_back(g.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(ranges, c.ranges);
    }
    // Two Regular stretches in one period give two pieces.
    info.gst_reg_hist = "0|Regular;20260701|Composition;20261001|Regular";
    b.save_company(info);
    std::string ranges;
    gst::gst_figures(b, 20260401, 20270331, {}, "Regular", &ranges);
    EXPECT_EQ(ranges, "1-Apr-26 to 30-Jun-26, 1-Oct-26 to 31-Mar-27");
}

// Documents order by party without regard to case, then by date, then by number. Numbers compare
// byte by byte, not by amount, so S-10 comes before S-9 because 1 sorts below 9, and s-1 comes
// after S-1. Two equal documents must give false both ways, as std::sort requires of its
// comparison. The alpha and Zeta cases have dates that point the other way, which proves that the
// party is looked at first.
TEST(GstDocLess, Order) {
    struct Case {
        const char* name;
        std::string pa;
        int da;
        std::string na;
        std::string pb;
        int db;
        std::string nb;
        bool less;
    };
    const Case cases[] = {
        {"party case ignored, date decides", "abc traders", 20260501, "9", "ABC Traders", 20260502, "1", true},
        {"party case ignored, later date", "ABC Traders", 20260502, "1", "abc traders", 20260501, "9", false},
        {"same party and date, number bytes", "abc", 20260501, "S-10", "ABC", 20260501, "S-9", true},
        {"numbers compare with case", "abc", 20260501, "s-1", "abc", 20260501, "S-1", false},
        {"alpha before Zeta", "alpha", 20270101, "1", "Zeta", 20260101, "1", true},
        {"Zeta after alpha", "Zeta", 20260101, "1", "alpha", 20270101, "1", false},
        {"equal", "a", 1, "1", "A", 1, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gst::gst_doc_less(c.pa, c.da, c.na, c.pb, c.db, c.nb), c.less);
    }
}

}  // namespace
