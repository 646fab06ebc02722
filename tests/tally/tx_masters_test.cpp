// The masters document: which masters go out, their order, parents first, and
// the ledger and stock-item details element by element.
#include <gtest/gtest.h>

#include "tests/tally/tx_fixture.h"

namespace {

using txt::element_of;
using txt::has;

// Writes the masters of a small company as Tally XML and compares pieces of the text with what is
// expected. Each test adds its rows with SQL through exec(), which also reloads the masters into
// memory, then calls masters() once the company is complete. element_of() cuts one master out of
// the document, and has() looks for a fragment in it. The comparisons are of exact text, so the
// order of child elements, the leading spaces of quantities and the escaping all count.
class TallyMasters : public txt::Company {};

// A receiving Tally company has the standard masters already, so only what the user added needs to
// go out.
TEST_F(TallyMasters, FreshCompanyWritesOnlyWhatIsNotStandard) {
    const std::string doc = masters();
    // Reserved groups, the standard voucher types and Main Location stay out;
    // the fixture's own ledgers are written, under the reserved groups' names.
    EXPECT_FALSE(has(doc, "<GROUP NAME=\"Sundry Debtors\""));
    // The closing quote is part of the search, so only the exact name counts and not a longer one
    // beginning with "Sales".
    EXPECT_FALSE(has(doc, "<VOUCHERTYPE NAME=\"Sales\""));
    EXPECT_FALSE(has(doc, "<GODOWN NAME=\"Main Location\""));
    // The ledger refers to its group by name, although that group itself is not in the document.
    EXPECT_TRUE(has(element_of(doc, "<LEDGER NAME=\"Ravi Stores\"", "</LEDGER>"), "<PARENT>Sundry Debtors</PARENT>"));
    EXPECT_TRUE(has(doc, "<REPORTNAME>All Masters</REPORTNAME>"));
    EXPECT_EQ(doc, masters());  // two calls on unchanged books agree
}

// Parents have to come first because a group names its parent, which must be known by the time the
// group is read.
TEST_F(TallyMasters, GroupsComeAfterTheirParentsOnceEach) {
    const std::int64_t debtors = group_id("Sundry Debtors");
    // "Child" is made first and points at "Parent", made later.
    exec("INSERT INTO groups(id,name,alias,parent,nature,subledger) VALUES(900,'Child','',901,'A',1)");
    // The only group here with an alias; it leaves subledger unset, while Child sets it to 1.
    exec("INSERT INTO groups(id,name,alias,parent,nature) VALUES(901,'Parent','Par'," + std::to_string(debtors) + ",'A')");
    // A second child of the same parent: writing the parent ahead of each child would put it out
    // twice.
    exec("INSERT INTO groups(id,name,parent,nature) VALUES(902,'Child2',901,'A')");
    const std::string doc = masters();
    const auto parent_at = doc.find("<GROUP NAME=\"Parent\"");
    // Stops here when Parent is absent, because the next search starts at parent_at + 1, which for
    // npos would wrap round to 0.
    ASSERT_NE(parent_at, std::string::npos);
    EXPECT_EQ(doc.find("<GROUP NAME=\"Parent\"", parent_at + 1), std::string::npos);
    // npos is larger than any position, so this line relies on the check of Child's own element
    // below to show that Child was written at all.
    EXPECT_LT(parent_at, doc.find("<GROUP NAME=\"Child\""));
    // The alias goes out as a second NAME in the same list, and the unset subledger flag as No.
    EXPECT_EQ(element_of(doc, "<GROUP NAME=\"Parent\"", "</GROUP>"),
              "<GROUP NAME=\"Parent\" ACTION=\"Create\"><NAME.LIST><NAME>Parent</NAME><NAME>Par</NAME></NAME.LIST>"
              "<PARENT>Sundry Debtors</PARENT><ISSUBLEDGER>No</ISSUBLEDGER></GROUP>");
    // An empty alias adds no empty NAME to the list.
    EXPECT_TRUE(has(element_of(doc, "<GROUP NAME=\"Child\"", "</GROUP>"),
                    "<NAME.LIST><NAME>Child</NAME></NAME.LIST><PARENT>Parent</PARENT><ISSUBLEDGER>Yes</ISSUBLEDGER>"));
}

// The rows are set up against the expected order where that matters, and each kind gets one
// unusual member.
TEST_F(TallyMasters, UnitsGodownsStockGroupsAndVoucherTypes) {
    // No item uses this unit, so it must stay out of the document.
    exec("INSERT INTO units(id,symbol,formal,decimals,uqc) VALUES(801,'Unused','Whatever',2,'KGS')");
    // The ampersand checks the escaping in attributes, and the quantity code is one that has no
    // long name.
    exec("INSERT INTO units(id,symbol,formal,decimals,uqc) VALUES(802,'Bx&','Box',0,'Not Applicable')");
    // Sub is inserted before the group it belongs to, so writing in table order would put it ahead
    // of Top.
    exec("INSERT INTO stock_groups(id,name,parent,addable) VALUES(700,'Sub',701,0)");
    exec("INSERT INTO stock_groups(id,name,parent,addable) VALUES(701,'Top',0,1)");
    // Uses unit 1 and the stock group Sub; being used by an item is what brings a unit into the
    // document.
    exec("INSERT INTO items(name,unit,grp,valuation) VALUES('Pen',1,700,'Avg. Cost')");
    exec("INSERT INTO items(name,unit,valuation) VALUES('Box item',802,'FIFO')");
    exec("INSERT INTO godowns(name,parent) VALUES('Back Store',0)");
    exec("INSERT INTO vtypes(name,base,numbering,active) VALUES('Counter Sale','Sales','Manual',0)");
    // The file refuses a second "Main Location" in any case; the writer compares
    // exactly, so a differently written name is renamed in memory only.
    for (Godown& g : b.godowns)
        if (g.name == "Back Store") g.name = "main location";
    // No exec() may come between the rename above and this call: it would reload the masters from
    // the database and the godown would be "Back Store" again.
    const std::string doc = masters();
    EXPECT_EQ(element_of(doc, "<UNIT NAME=\"Nos\"", "</UNIT>"),
              "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME><ORIGINALNAME>Numbers</ORIGINALNAME>"
              "<ISSIMPLEUNIT>Yes</ISSIMPLEUNIT><DECIMALPLACES>0</DECIMALPLACES><GSTREPUOM>NOS-NUMBERS</GSTREPUOM></UNIT>");
    EXPECT_FALSE(has(doc, "<UNIT NAME=\"Unused\""));
    // The value is the quantity code, a hyphen and the code's long name, as in NOS-NUMBERS. This
    // code has no long name, so the text ends at the hyphen.
    EXPECT_TRUE(has(element_of(doc, "<UNIT NAME=\"Bx&amp;\"", "</UNIT>"), "<GSTREPUOM>Not Applicable-</GSTREPUOM>"));
    EXPECT_LT(doc.find("<STOCKGROUP NAME=\"Top\""), doc.find("<STOCKGROUP NAME=\"Sub\""));
    // addable 0 is written as No, and the parent by its name and not its id.
    EXPECT_EQ(element_of(doc, "<STOCKGROUP NAME=\"Sub\"", "</STOCKGROUP>"),
              "<STOCKGROUP NAME=\"Sub\" ACTION=\"Create\"><NAME.LIST><NAME>Sub</NAME></NAME.LIST><PARENT>Top</PARENT>"
              "<ISADDABLE>No</ISADDABLE></STOCKGROUP>");
    // Only the exact name "Main Location" is left out.
    EXPECT_TRUE(has(doc, "<GODOWN NAME=\"main location\" ACTION=\"Create\"><NAME.LIST><NAME>main location</NAME>"
                         "</NAME.LIST><PARENT></PARENT></GODOWN>"));
    // A voucher type of the user's own has its base type as PARENT, even though the standard type
    // is not written itself.
    EXPECT_EQ(element_of(doc, "<VOUCHERTYPE NAME=\"Counter Sale\"", "</VOUCHERTYPE>"),
              "<VOUCHERTYPE NAME=\"Counter Sale\" ACTION=\"Create\"><NAME.LIST><NAME>Counter Sale</NAME></NAME.LIST>"
              "<PARENT>Sales</PARENT><NUMBERINGMETHOD>Manual</NUMBERINGMETHOD><ISACTIVE>No</ISACTIVE></VOUCHERTYPE>");
    // Masters come in the kinds' order.
    EXPECT_LT(doc.find("<UNIT "), doc.find("<STOCKGROUP "));
    // Each search finds the first element of its kind, so the chain of comparisons fixes the order
    // of the kinds. A ledger or item must follow the masters it refers to.
    EXPECT_LT(doc.find("<STOCKGROUP "), doc.find("<GODOWN "));
    EXPECT_LT(doc.find("<GODOWN "), doc.find("<LEDGER "));
    EXPECT_LT(doc.find("<LEDGER "), doc.find("<STOCKITEM "));
    EXPECT_LT(doc.find("<STOCKITEM "), doc.find("<VOUCHERTYPE "));
}

// Each ledger sets as little as possible beyond name and group, so that every expected fragment
// can be traced to one setting or to the group it is in.
TEST_F(TallyMasters, LedgerRowsByCase) {
    const std::string sd = std::to_string(group_id("Sundry Debtors"));
    const std::string ie = std::to_string(group_id("Indirect Expenses"));
    const std::string sa = std::to_string(group_id("Sales Accounts"));
    const std::string dt = std::to_string(group_id("Duties & Taxes"));
    exec("INSERT INTO ledgers(name,grp) VALUES('Plain Party'," + sd + ")");
    // An expense ledger, which would normally get no party details, but with a GSTIN.
    exec("INSERT INTO ledgers(name,grp,gstin) VALUES('Office Exp'," + ie + ",'27AAPFU0939F1ZV')");
    exec("INSERT INTO ledgers(name,grp,duty_head,tax_type) VALUES('SGST Out'," + dt + ",'SGST','GST')");
    // The next two differ only in the rate, which decides whether a rate element is written.
    exec("INSERT INTO ledgers(name,grp,duty_head,duty_rate) VALUES('Cess1'," + dt + ",'Cess',1)");
    exec("INSERT INTO ledgers(name,grp,duty_head) VALUES('Cess0'," + dt + ",'Cess')");
    // The next two have a tax type but no duty head: GST alone is not enough to be written, TDS
    // is.
    exec("INSERT INTO ledgers(name,grp,tax_type) VALUES('GST only'," + dt + ",'GST')");
    exec("INSERT INTO ledgers(name,grp,tax_type) VALUES('TDS'," + dt + ",'TDS')");
    // GST is not switched on here; what is written for this ledger follows from its group.
    exec("INSERT INTO ledgers(name,grp) VALUES('Sales NoGst'," + sa + ")");
    exec("INSERT INTO ledgers(name,grp,gst_applicable,gst_rate,hsn) VALUES('Sales 18'," + sa + ",1,18,'8471')");
    exec("INSERT INTO ledgers(name,grp,gst_applicable) VALUES('Exp GST'," + ie + ",1)");
    // Three independent settings in one ledger, since their elements follow one another at the
    // end.
    exec("INSERT INTO ledgers(name,grp,roundoff,credit_days,pan) VALUES('Round'," + ie + ",1,15,'ABCDE1234F')");
    const std::string doc = masters();
    // The name goes into the search as given, without escaping, so this works only for names with
    // no character that XML escapes.
    const auto led = [&](const char* name) {
        return element_of(doc, std::string("<LEDGER NAME=\"") + name + "\"", "</LEDGER>");
    };
    // The full text for a bare party. A zero opening is still written, the mailing name falls back
    // to the ledger's name, the missing state gives empty elements, and both APPLICABLEFROM dates
    // are the books beginning, 1 April 2026.
    EXPECT_EQ(led("Plain Party"),
              "<LEDGER NAME=\"Plain Party\" ACTION=\"Create\"><NAME.LIST><NAME>Plain Party</NAME></NAME.LIST>"
              "<PARENT>Sundry Debtors</PARENT><OPENINGBALANCE>0.00</OPENINGBALANCE><ISBILLWISEON>No</ISBILLWISEON>"
              "<AFFECTSSTOCK>No</AFFECTSSTOCK><ISCOSTCENTRESON>No</ISCOSTCENTRESON><COUNTRYNAME>India</COUNTRYNAME>"
              "<LEDSTATENAME></LEDSTATENAME><GSTREGISTRATIONTYPE>Unregistered</GSTREGISTRATIONTYPE>"
              "<LEDMAILINGDETAILS.LIST><APPLICABLEFROM>20260401</APPLICABLEFROM><MAILINGNAME>Plain Party</MAILINGNAME>"
              "<STATE></STATE><COUNTRY>India</COUNTRY></LEDMAILINGDETAILS.LIST><LEDGSTREGDETAILS.LIST>"
              "<APPLICABLEFROM>20260401</APPLICABLEFROM><GSTREGISTRATIONTYPE>Unregistered</GSTREGISTRATIONTYPE>"
              "<PLACEOFSUPPLY></PLACEOFSUPPLY></LEDGSTREGDETAILS.LIST></LEDGER>");
    // Rent is an expense without a GSTIN, so it has no address or registration details.
    EXPECT_FALSE(has(led("Rent"), "COUNTRYNAME"));
    // The row sets no registration type: having a GSTIN makes it Regular, where Plain Party
    // without one is Unregistered.
    EXPECT_TRUE(has(led("Office Exp"), "<GSTREGISTRATIONTYPE>Regular</GSTREGISTRATIONTYPE>"
                                       "<PARTYGSTIN>27AAPFU0939F1ZV</PARTYGSTIN>"));
    // The short head SGST goes out under Tally's own name for it, which covers union territories
    // too.
    EXPECT_TRUE(has(led("SGST Out"), "<TAXTYPE>GST</TAXTYPE><GSTDUTYHEAD>SGST/UTGST</GSTDUTYHEAD>"));
    EXPECT_TRUE(has(led("Cess1"), "<GSTDUTYHEAD>Cess</GSTDUTYHEAD><RATEOFTAXCALCULATION>1</RATEOFTAXCALCULATION>"));
    EXPECT_FALSE(has(led("Cess0"), "RATEOFTAXCALCULATION"));
    EXPECT_FALSE(has(led("GST only"), "TAXTYPE"));
    EXPECT_TRUE(has(led("TDS"), "<TAXTYPE>TDS</TAXTYPE>"));
    // The fragment runs to the closing tag, which shows that a sales ledger without GST gets this
    // one element and no supply type or rate details.
    EXPECT_TRUE(has(led("Sales NoGst"), "</ISCOSTCENTRESON><GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE></LEDGER>"));
    // The type of supply follows the group: Goods under Sales Accounts here, Services under
    // Indirect Expenses below.
    EXPECT_TRUE(has(led("Sales 18"), "<GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE><GSTTYPEOFSUPPLY>Goods"
                                     "</GSTTYPEOFSUPPLY><GSTDETAILS.LIST>"));
    EXPECT_TRUE(has(led("Sales 18"), "</GSTDETAILS.LIST><HSNDETAILS.LIST><APPLICABLEFROM>20260401</APPLICABLEFROM>"
                                     "<HSNCODE>8471</HSNCODE></HSNDETAILS.LIST>"));
    // An expense with GST also says that its cost is to be spread over goods and services by
    // value.
    EXPECT_TRUE(has(led("Exp GST"), "<GSTTYPEOFSUPPLY>Services</GSTTYPEOFSUPPLY><APPROPRIATEFOR>GST</APPROPRIATEFOR>"
                                    "<GSTAPPROPRIATETO>&#4; Goods and Services</GSTAPPROPRIATETO>"
                                    "<EXCISEALLOCTYPE>&#4; Based on Value</EXCISEALLOCTYPE>"));
    // Credit days are written as a number with "Days", the form the importer reads back, and the
    // PAN comes last, just before the closing tag.
    EXPECT_TRUE(has(led("Round"), "<BILLCREDITPERIOD>15 Days</BILLCREDITPERIOD><TYPEOFLEDGER>Invoice Rounding"
                                  "</TYPEOFLEDGER><ROUNDINGMETHOD>Normal Rounding</ROUNDINGMETHOD><ROUNDINGLIMIT>1"
                                  "</ROUNDINGLIMIT><INCOMETAXNUMBER>ABCDE1234F</INCOMETAXNUMBER></LEDGER>"));
}

// Open bills explain an opening balance, so a ledger whose opening is zero must not write them.
TEST_F(TallyMasters, OpeningBillsOnlyWithAnOpeningBalance) {
    const std::int64_t with = ledger("Billed", "Sundry Debtors", 150000, true);
    const std::int64_t without = ledger("Zero", "Sundry Debtors", 0, true);
    // The two bills add up to the ledger's opening: 100000 + 50000 = 150000.
    exec("INSERT INTO bills(ledger,kind,name,amount) VALUES(" + std::to_string(with) + ",'New Ref','B-1',100000)");
    exec("INSERT INTO bills(ledger,kind,name,amount) VALUES(" + std::to_string(with) + ",'New Ref','B-2',50000)");
    // A bill on the ledger with no opening, to show that it is the balance and not the presence of
    // bills that decides.
    exec("INSERT INTO bills(ledger,kind,name,amount) VALUES(" + std::to_string(without) + ",'New Ref','B-3',100)");
    const std::string doc = masters();
    const std::string billed = element_of(doc, "<LEDGER NAME=\"Billed\"", "</LEDGER>");
    // Debits are positive in the books and negative in Tally, so 150000 is written as -1500.00.
    EXPECT_TRUE(has(billed, "<OPENINGBALANCE>-1500.00</OPENINGBALANCE>"));
    // The bills were stored without a date, so each is dated on the first day of the books. Every
    // bill has a list element of its own.
    EXPECT_TRUE(has(billed, "<BILLALLOCATIONS.LIST><NAME>B-1</NAME><BILLDATE>20260401</BILLDATE><OPENINGBALANCE>"
                            "-1000.00</OPENINGBALANCE></BILLALLOCATIONS.LIST><BILLALLOCATIONS.LIST><NAME>B-2</NAME>"));
    EXPECT_FALSE(has(element_of(doc, "<LEDGER NAME=\"Zero\"", "</LEDGER>"), "BILLALLOCATIONS"));
}

// One item has stock in two places, with and without a batch; the other has openings that cancel
// out.
TEST_F(TallyMasters, StockItemWithOpeningStockByGodownAndBatch) {
    exec("INSERT INTO items(id,name,alias,unit,hsn,valuation,batches,gst_rate) "
         "VALUES(600,'Pen & Ink','PI',1,'9608','FIFO',1,12)");
    exec("INSERT INTO items(id,name,unit,valuation) VALUES(601,'Nothing left',1,'Avg. Cost')");
    const std::int64_t store = godown("Store");
    // 4 for 600.00 in Store under a batch, and next 6 for 900.00 with neither godown nor batch,
    // both at 150 each.
    opening_stock(600, 4, 60000, store, "LOT-1");
    opening_stock(600, 6, 90000, 0, "");
    // This and the next opening cancel in quantity and in value, though two rows remain in the
    // books.
    opening_stock(601, 2, 100);
    opening_stock(601, -2, -100);
    const std::string doc = masters();
    // The search needs the escaped name, since that is how it stands in the document.
    const std::string pen = element_of(doc, "<STOCKITEM NAME=\"Pen &amp; Ink\"", "</STOCKITEM>");
    EXPECT_TRUE(has(pen, "<NAME.LIST><NAME>Pen &amp; Ink</NAME><NAME>PI</NAME></NAME.LIST><PARENT></PARENT>"
                         "<BASEUNITS>Nos</BASEUNITS><COSTINGMETHOD>FIFO</COSTINGMETHOD><ISBATCHWISEON>Yes"
                         "</ISBATCHWISEON><GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE><GSTTYPEOFSUPPLY>Goods"
                         "</GSTTYPEOFSUPPLY><GSTDETAILS.LIST>"));
    // The totals come first: 4 + 6 = 10 and 600.00 + 900.00 = 1500.00, at 1500 / 10 = 150 each,
    // with the value negative as a debit. Then comes one allocation for each opening. The one
    // without a batch goes under "Primary Batch", and its godown stays empty.
    EXPECT_TRUE(has(pen, "<HSNCODE>9608</HSNCODE></HSNDETAILS.LIST><OPENINGBALANCE> 10 Nos</OPENINGBALANCE>"
                         "<OPENINGVALUE>-1500.00</OPENINGVALUE><OPENINGRATE>150/Nos</OPENINGRATE>"
                         "<BATCHALLOCATIONS.LIST><GODOWNNAME>Store</GODOWNNAME><BATCHNAME>LOT-1</BATCHNAME>"
                         "<OPENINGBALANCE> 4 Nos</OPENINGBALANCE><OPENINGVALUE>-600.00</OPENINGVALUE>"
                         "<OPENINGRATE>150/Nos</OPENINGRATE></BATCHALLOCATIONS.LIST><BATCHALLOCATIONS.LIST>"
                         "<GODOWNNAME></GODOWNNAME><BATCHNAME>Primary Batch</BATCHNAME>"));
    // Quantities adding up to 0 write no opening and no batches.
    const std::string none = element_of(doc, "<STOCKITEM NAME=\"Nothing left\"", "</STOCKITEM>");
    // The bare word covers the balance, value and rate elements in one check.
    EXPECT_FALSE(has(none, "OPENING"));
    EXPECT_FALSE(has(none, "BATCHALLOCATIONS"));
}

}  // namespace
