// The vouchers document: views, entry modes, the signs of item and ledger
// entries, bills, cost centres, stock journals and notes, flags and the range.
#include <gtest/gtest.h>

#include "tests/tally/tx_fixture.h"

namespace {

using txt::element_of;
using txt::has;

// Fixture for the voucher export tests. They save vouchers through the shared company helpers, cut
// one voucher out of the exported document and look for exact runs of tags, so a changed tag order
// fails a test just as a changed value does.
class TallyVouchers : public txt::Company {
public:
    // The seeded unit Nos.
    std::string unit_nos() { return std::to_string(b.unit_by_symbol("Nos")->id); }
    // Loads the saved voucher for its stored number, date and type, exports the document and
    // returns the first voucher element that holds all three. The text is empty when none matches.
    // Absence checks pass on an empty text, so the tests also expect some text to be present in
    // the same element.
    std::string voucher_xml(std::int64_t id) {
        const Voucher v = b.load_voucher(id);
        const std::string doc = vouchers();
        const std::string open = "<DATE>" + std::to_string(v.date) + "</DATE>";
        // Find the voucher element that holds this voucher's number.
        std::size_t at = 0;
        // The space after VOUCHER matters: without it the search would also stop at tags such as
        // VOUCHERNUMBER and VOUCHERTYPENAME.
        while ((at = doc.find("<VOUCHER ", at)) != std::string::npos) {
            const std::string one = element_of(doc.substr(at), "<VOUCHER ", "</VOUCHER>");
            // The number alone would not separate vouchers of two types that share it. The type
            // name is matched up to the next "<", so Sales does not match Sales Order.
            if (has(one, "<VOUCHERNUMBER>" + tally::xml_escape(v.number) + "</VOUCHERNUMBER>") && has(one, open) &&
                has(one, "<VOUCHERTYPENAME>" + tally::xml_escape(b.vtype_by_id(v.vtype)->name) + "<"))
                return one;
            // Moves past the start of the rejected element; otherwise find would return the same
            // position forever.
            at += 1;
        }
        return {};
    }
};

// Stored amounts are paise with debits positive, and the export turns the sign round: the party's
// debit of 118000 goes out as -1180.00 and the sales credit of -100000 as 1000.00.
TEST_F(TallyVouchers, ItemInvoiceFollowsTheWorkedSignExample) {
    const std::int64_t pen = item("Pen");
    // The unit is what the expected rate "250/Nos" and quantity " 4 Nos" are written with.
    exec("UPDATE items SET unit=" + unit_nos() + " WHERE id=" + std::to_string(pen));
    exec("UPDATE ledgers SET state='Rajasthan', gstin='08AAPFU0939F1ZX' WHERE id=" + std::to_string(debtor));
    const std::int64_t cgst = ledger("CGST Out", "Duties & Taxes");
    const std::int64_t sgst = ledger("SGST Out", "Duties & Taxes");
    // The entries balance to zero: 118000 - 100000 - 9000 - 9000.
    Voucher v = voucher("Sales", 20260410, {{debtor, 118000}, {sales, -100000}, {cgst, -9000}, {sgst, -9000}}, debtor);
    // The item line hangs on the sales entry (index 1), not on the voucher, and its 100000 equals
    // that entry's amount. This link is what names Sales in the accounting allocation below.
    v.entries[1].inv.push_back(line(pen, 4, 100000));
    // The rate is in rupees while amounts are in paise: 4 x 250 = 1000.00 = 100000 paise.
    v.entries[1].inv[0].rate = 250;
    v.narration = "Four pens & ink";
    const std::int64_t id = save(v);
    const std::string x = voucher_xml(id);
    EXPECT_TRUE(has(x, "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260410"
                       "</DATE><EFFECTIVEDATE>20260410</EFFECTIVEDATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME>"));
    // The party's state fills both the state and the place of supply. The item entries come
    // straight after the narration, ahead of the ledger entries.
    EXPECT_TRUE(has(x, "<PERSISTEDVIEW>Invoice Voucher View</PERSISTEDVIEW><VCHENTRYMODE>Item Invoice</VCHENTRYMODE>"
                       "<ISINVOICE>Yes</ISINVOICE><PARTYLEDGERNAME>Ravi Stores</PARTYLEDGERNAME><PARTYNAME>Ravi Stores"
                       "</PARTYNAME><STATENAME>Rajasthan</STATENAME><PLACEOFSUPPLY>Rajasthan</PLACEOFSUPPLY>"
                       "<COUNTRYOFRESIDENCE>India</COUNTRYOFRESIDENCE><PARTYGSTIN>08AAPFU0939F1ZX</PARTYGSTIN>"
                       "<NARRATION>Four pens &amp; ink</NARRATION><ALLINVENTORYENTRIES.LIST>"));
    // The line was given neither godown nor batch, so the allocation falls back to Main Location
    // and Primary Batch. Item, batch and accounting allocation each repeat the full 1000.00.
    EXPECT_TRUE(has(x, "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Pen</STOCKITEMNAME><ISDEEMEDPOSITIVE>No"
                       "</ISDEEMEDPOSITIVE><RATE>250/Nos</RATE><AMOUNT>1000.00</AMOUNT><ACTUALQTY> 4 Nos</ACTUALQTY>"
                       "<BILLEDQTY> 4 Nos</BILLEDQTY><BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME>"
                       "<BATCHNAME>Primary Batch</BATCHNAME><AMOUNT>1000.00</AMOUNT><ACTUALQTY> 4 Nos</ACTUALQTY>"
                       "<BILLEDQTY> 4 Nos</BILLEDQTY></BATCHALLOCATIONS.LIST><ACCOUNTINGALLOCATIONS.LIST>"
                       "<LEDGERNAME>Sales</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><AMOUNT>1000.00</AMOUNT>"
                       "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>"));
    // A debit is "deemed positive" yet has a negative amount. The expected text stops at the
    // amount, leaving room for further tags inside the party's entry.
    EXPECT_TRUE(has(x, "<LEDGERENTRIES.LIST><LEDGERNAME>Ravi Stores</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
                       "<ISPARTYLEDGER>Yes</ISPARTYLEDGER><AMOUNT>-1180.00</AMOUNT>"));
    // Here the closing tag is included, so a tax entry may carry nothing after its amount.
    EXPECT_TRUE(has(x, "<LEDGERENTRIES.LIST><LEDGERNAME>CGST Out</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>"
                       "<ISPARTYLEDGER>No</ISPARTYLEDGER><AMOUNT>90.00</AMOUNT></LEDGERENTRIES.LIST>"));
    // The sales entry goes out only as the item's accounting allocation.
    EXPECT_FALSE(has(x, "<LEDGERENTRIES.LIST><LEDGERNAME>Sales</LEDGERNAME>"));

    // The same bill as a purchase has the signs reversed.
    const std::int64_t pid = save(invoice("Purchase", 20260411, creditor, pen, 4, 100000));
    const std::string p = voucher_xml(pid);
    EXPECT_TRUE(has(p, "<STOCKITEMNAME>Pen</STOCKITEMNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"));
    // The quantity tag after the amount ties the match to the item or its batch; a ledger entry of
    // the same amount would not satisfy it.
    EXPECT_TRUE(has(p, "<AMOUNT>-1000.00</AMOUNT><ACTUALQTY>"));
}

// Neither voucher has item lines, so the type alone makes the difference: a journal gets the
// accounting view, while a sale stays an invoice with the mode Accounting Invoice.
TEST_F(TallyVouchers, ViewsAndEntryModesByBase) {
    const std::int64_t journal = save(voucher("Journal", 20260405, {{expense, 5000}, {cash, -5000}}));
    const std::int64_t acc_invoice = save(voucher("Sales", 20260405, {{debtor, 5000}, {sales, -5000}}, debtor));
    const std::string j = voucher_xml(journal);
    EXPECT_TRUE(has(j, "OBJVIEW=\"Accounting Voucher View\""));
    EXPECT_TRUE(has(j, "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Rent</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
                       "<ISPARTYLEDGER>No</ISPARTYLEDGER><AMOUNT>-50.00</AMOUNT></ALLLEDGERENTRIES.LIST>"));
    // A journal leaves the invoice tags out altogether instead of writing them with No.
    EXPECT_FALSE(has(j, "VCHENTRYMODE"));
    EXPECT_FALSE(has(j, "ISINVOICE"));
    const std::string s = voucher_xml(acc_invoice);
    EXPECT_TRUE(has(s, "OBJVIEW=\"Invoice Voucher View\""));
    EXPECT_TRUE(has(s, "<VCHENTRYMODE>Accounting Invoice</VCHENTRYMODE><ISINVOICE>Yes</ISINVOICE>"));
    // The opening "<" keeps this from matching inside ALLLEDGERENTRIES.LIST, the tag that the
    // journal uses.
    EXPECT_TRUE(has(s, "<LEDGERENTRIES.LIST><LEDGERNAME>Sales</LEDGERNAME>"));
}

TEST_F(TallyVouchers, BillsCostCentresRoundingAndFlags) {
    // A fixed id lets the allocation below name the cost centre without a lookup, and the "&" in
    // its name checks escaping.
    exec("INSERT INTO cost_centres(id,name) VALUES(500,'Site & Co')");
    const std::int64_t round = ledger("Round Off", "Indirect Expenses");
    exec("UPDATE ledgers SET roundoff=1 WHERE id=" + std::to_string(round));
    // 150000 - 149950 - 50 = 0: the customer owes 1499.50, pays 1500.00 and the round-off ledger
    // takes the 0.50.
    Voucher r = voucher("Receipt", 20260501, {{cash, 150000}, {debtor, -149950}, {round, -50}}, debtor);
    // Due 31 May on a voucher of 1 May, which gives the 30 days expected below. Together the two
    // bills make up the debtor entry: -100000 - 49950 = -149950.
    BillAlloc due30{0, "New Ref", "INV-9", 20260531, -100000};
    BillAlloc account{0, "On Account", "", 0, -49950};
    r.entries[1].bills = {due30, account};
    const std::int64_t id = save(r);
    Voucher j = voucher("Journal", 20260502, {{expense, 20000}, {cash, -20000}});
    j.entries[0].cc = {{500, 20000}};
    const std::int64_t jid = save(j);
    Voucher same_day = voucher("Receipt", 20260503, {{cash, 100}, {debtor, -100}}, debtor);
    same_day.entries[1].bills = {BillAlloc{0, "New Ref", "INV-10", 20260503, -100}};
    const std::int64_t sid = save(same_day);
    // The flags are written by SQL after saving; voucher_xml loads and exports afresh, so it sees
    // them.
    exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(sid));
    exec("UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(jid));

    const std::string x = voucher_xml(id);
    // Bill amounts turn their sign like entries do. The On Account bill keeps an empty NAME tag,
    // and having no due date it gets no credit period.
    EXPECT_TRUE(has(x, "<BILLALLOCATIONS.LIST><NAME>INV-9</NAME><BILLTYPE>New Ref</BILLTYPE><AMOUNT>1000.00</AMOUNT>"
                       "<BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD></BILLALLOCATIONS.LIST><BILLALLOCATIONS.LIST><NAME>"
                       "</NAME><BILLTYPE>On Account</BILLTYPE><AMOUNT>499.50</AMOUNT></BILLALLOCATIONS.LIST>"));
    // The rounding tags follow the amount of the ledger flagged as round-off; its credit of 50
    // paise becomes 0.50.
    EXPECT_TRUE(has(x, "<LEDGERNAME>Round Off</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><ISPARTYLEDGER>No"
                       "</ISPARTYLEDGER><AMOUNT>0.50</AMOUNT><ROUNDTYPE>Normal Rounding</ROUNDTYPE><ROUNDLIMIT> 1"
                       "</ROUNDLIMIT>"));
    const std::string jx = voucher_xml(jid);
    EXPECT_TRUE(has(jx, "<ISOPTIONAL>Yes</ISOPTIONAL>"));
    // The allocation follows the sign of its debit entry, 20000 to -200.00, and is wrapped in the
    // primary category.
    EXPECT_TRUE(has(jx, "<CATEGORYALLOCATIONS.LIST><CATEGORY>Primary Cost Category</CATEGORY>"
                        "<COSTCENTREALLOCATIONS.LIST><NAME>Site &amp; Co</NAME><AMOUNT>-200.00</AMOUNT>"
                        "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>"));
    const std::string sx = voucher_xml(sid);
    EXPECT_TRUE(has(sx, "<ISCANCELLED>Yes</ISCANCELLED>"));
    EXPECT_FALSE(has(sx, "BILLCREDITPERIOD"));  // due on the voucher's own date
    EXPECT_FALSE(has(sx, "<ISOPTIONAL>"));      // flags only when set
}

TEST_F(TallyVouchers, StockJournalAndNotesUseTheirOwnTagsAndDirections) {
    const std::int64_t raw = item("Raw");
    const std::int64_t made = item("Made");
    // No WHERE clause: both items exist by now and both need the unit for their rates.
    exec("UPDATE items SET unit=" + unit_nos());
    const std::int64_t store = godown("Store");
    opening_stock(raw, 10, 10000, store);
    // The units were written straight to the database, so the masters are read again before the
    // vouchers use them.
    b.load_masters();
    Voucher sj;
    sj.vtype = type_id("Stock Journal");
    sj.date = 20260601;
    InvLine out = line(raw, 2, 2000, store);
    // Role 1 marks a line going out of stock and role 2 one coming in; the role decides which of
    // the two entry tags the line is written under.
    out.role = 1;
    InvLine in = line(made, 1, 2000, store, "B1");
    in.role = 2;
    // The lines sit on the voucher itself because a stock journal here has no ledger entries,
    // which is also why no accounting allocation may appear.
    sj.inv = {out, in};
    const std::int64_t sjid = save(sj);
    const std::string x = voucher_xml(sjid);
    EXPECT_TRUE(has(x, "OBJVIEW=\"Consumption Voucher View\""));
    // 20.00 over 2 units is the rate of 10. Goods going out have a positive amount, goods coming
    // in a negative one, as in the next check.
    EXPECT_TRUE(has(x, "<INVENTORYENTRIESOUT.LIST><STOCKITEMNAME>Raw</STOCKITEMNAME><ISDEEMEDPOSITIVE>No"
                       "</ISDEEMEDPOSITIVE><RATE>10/Nos</RATE><AMOUNT>20.00</AMOUNT>"));
    EXPECT_TRUE(has(x, "<INVENTORYENTRIESIN.LIST><STOCKITEMNAME>Made</STOCKITEMNAME><ISDEEMEDPOSITIVE>Yes"
                       "</ISDEEMEDPOSITIVE><RATE>20/Nos</RATE><AMOUNT>-20.00</AMOUNT>"));
    EXPECT_TRUE(has(x, "<GODOWNNAME>Store</GODOWNNAME><BATCHNAME>B1</BATCHNAME>"));
    EXPECT_FALSE(has(x, "ACCOUNTINGALLOCATIONS"));

    const std::int64_t dn = save(stock_doc("Delivery Note", 20260602, debtor, {line(raw, 1, 1000, store)}));
    const std::int64_t so = save(stock_doc("Sales Order", 20260602, debtor, {line(made, 1, 1000)}));
    // A delivery note sends goods out and is marked No, like a sale. The sales order below is
    // marked Yes although it is also on the customer's side.
    EXPECT_TRUE(has(voucher_xml(dn), "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Raw</STOCKITEMNAME><ISDEEMEDPOSITIVE>No"
                                     "</ISDEEMEDPOSITIVE>"));
    const std::string sox = voucher_xml(so);
    EXPECT_TRUE(has(sox, "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Made</STOCKITEMNAME><ISDEEMEDPOSITIVE>Yes"));
    EXPECT_TRUE(has(sox, "<ORDERNO>"));  // an order's own number rides on its lines
}

// The latest voucher is saved first, so sorting by id alone would put it first. The other two
// share a date and only their ids order them. 30 June lies on the upper end of the range, 1 July
// just outside.
TEST_F(TallyVouchers, RangeIncludesBothEndsInDateThenIdOrder) {
    const std::int64_t late = save(voucher("Journal", 20260630, {{expense, 300}, {cash, -300}}));
    const std::int64_t first = save(voucher("Journal", 20260601, {{expense, 100}, {cash, -100}}));
    const std::int64_t second = save(voucher("Journal", 20260601, {{expense, 200}, {cash, -200}}));
    save(voucher("Journal", 20260701, {{expense, 400}, {cash, -400}}));
    const std::string doc = tally::tally_vouchers_xml(b, "Test Co", 20260601, 20260630);
    EXPECT_TRUE(has(doc, "<REPORTNAME>Vouchers</REPORTNAME>"));
    // Each debit amount identifies its voucher: 100 paise is -1.00, 200 is -2.00 and 300 is -3.00.
    // The cash side is positive, so it cannot match.
    const auto a = doc.find("<AMOUNT>-1.00</AMOUNT>"), c = doc.find("<AMOUNT>-2.00</AMOUNT>"),
               d = doc.find("<AMOUNT>-3.00</AMOUNT>");
    // These must come before the order checks: npos is the largest value, so a missing last
    // voucher would still pass as "later".
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    ASSERT_NE(d, std::string::npos);
    EXPECT_LT(a, c);
    EXPECT_LT(c, d);
    EXPECT_FALSE(has(doc, "<AMOUNT>-4.00</AMOUNT>"));
    (void)late, (void)first, (void)second;
    // Nothing in range: a complete envelope with an empty body.
    EXPECT_TRUE(has(tally::tally_vouchers_xml(b, "Test Co", 20300101, 20300131), "<REQUESTDATA>\n</REQUESTDATA>"));
}

}  // namespace
