// The Tally XML import: the run's counts, issues and progress, the masters and
// vouchers it reads, what it refuses, and that a failed run leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "tally/import.h"
#include "tests/tally/tx_fixture.h"

namespace {

// Feeds small Tally XML documents, built as strings, to the importer and checks what comes back
// and what stays in the books. envelope() and msg() wrap elements as the importer expects them,
// sale() makes a balanced sales voucher, and TallyImportRun::run() imports the text into the
// fixture's company while recording the progress lines. Each test then compares the returned
// counts and issues, the rows in the database and the masters held in memory. The later tests make
// a run fail or be refused and check that none of the three has changed.
std::string envelope(const std::string& messages) {
    return "<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA>" + messages + "</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>";
}
std::string msg(const std::string& element) { return "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">" + element + "</TALLYMESSAGE>"; }

class TallyImportRun : public txt::Company {
public:
    // Filled by the callback in run() and not cleared between runs, so a test that runs twice sees
    // the lines of both.
    std::vector<std::string> progress;
    tally::TallyImport run(const std::string& text) {
        // The import works on the fixture's own b, so the checks after a run look at the same
        // masters and database the importer changed.
        return tally::import_tally_text(b, text, [this](const std::string& p) { progress.push_back(p); });
    }
};

// With nothing to import the master steps are still reported, but no voucher line is.
TEST_F(TallyImportRun, EmptyDocumentRunsEveryStep) {
    const tally::TallyImport r = run("<ENVELOPE></ENVELOPE>");
    EXPECT_EQ(tally::tally_import_summary(r),
              "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, Cost centres 0, "
              "Vouchers 0 (skipped 0, failed 0)");
    EXPECT_TRUE(r.issues.empty());
    // The whole vector is compared, so an extra, missing or reordered progress line fails the
    // test.
    EXPECT_EQ(progress, (std::vector<std::string>{"Parsing XML...", "Masters: units, stock groups, godowns...",
                                                  "Masters: ledgers...", "Masters: stock items...", "Import finished"}));
    EXPECT_FALSE(b.importing);
}

// Child comes before its Parent in the document, and Orphan names a group that is nowhere. The
// ledgers each bring one special case: full details with an open bill, a GSTIN that does not
// check, an unknown group, and a duty head.
TEST_F(TallyImportRun, MastersParentsFirstAndLedgerDetails) {
    const std::string doc = envelope(
        msg("<GROUP NAME=\"Child\"><PARENT>Parent</PARENT><ISREVENUE>Yes</ISREVENUE></GROUP>") +
        msg("<GROUP NAME=\"Parent\"><PARENT>&#4; Sundry Debtors</PARENT><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE></GROUP>") +
        msg("<GROUP NAME=\"Orphan\"><PARENT>Nowhere</PARENT></GROUP>") +
        msg("<LEDGER NAME=\"Kiran &amp; Co\"><PARENT>Child</PARENT><OPENINGBALANCE>-1,500.00</OPENINGBALANCE>"
            "<ISBILLWISEON>Yes</ISBILLWISEON><BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD>"
            "<ADDRESS.LIST><ADDRESS>12 MG Road</ADDRESS><ADDRESS>Jaipur</ADDRESS></ADDRESS.LIST>"
            "<LEDGSTREGDETAILS.LIST><GSTIN>27AAPFU0939F1ZV</GSTIN><GSTREGISTRATIONTYPE>Regular</GSTREGISTRATIONTYPE>"
            "</LEDGSTREGDETAILS.LIST><BILLALLOCATIONS.LIST><NAME>B-1</NAME><BILLDATE>20260401</BILLDATE>"
            "<OPENINGBALANCE>-1000.00</OPENINGBALANCE></BILLALLOCATIONS.LIST></LEDGER>") +
        msg("<LEDGER NAME=\"Bad GSTIN\"><PARENT>Sundry Debtors</PARENT><PARTYGSTIN>27AAPFU0939F1Z</PARTYGSTIN></LEDGER>") +
        msg("<LEDGER NAME=\"Lost\"><PARENT>No Such Group</PARENT></LEDGER>") +
        msg("<LEDGER NAME=\"Output IGST\"><PARENT>Duties &amp; Taxes</PARENT><GSTDUTYHEAD>Integrated Tax</GSTDUTYHEAD></LEDGER>"));
    const tally::TallyImport r = run(doc);
    // Three groups are sent, but Orphan is not created because its parent cannot be found.
    EXPECT_EQ(r.groups, 2);
    // All four ledgers count, also the two that raise an issue: one loses its GSTIN and the other
    // changes group, but both are saved.
    EXPECT_EQ(r.ledgers, 4);
    // Groups are reported before ledgers, and ledgers in document order. The refused GSTIN has 14
    // characters where a valid one has 15.
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Group Orphan: parent not found",
                            "Ledger Bad GSTIN: GSTIN 27AAPFU0939F1Z fails check digit, kept blank",
                            "Ledger Lost: group 'No Such Group' not found, put under Suspense A/c"}));
    const Group* child = b.group_by_name("Child");
    ASSERT_NE(child, nullptr);
    // Child was read before Parent existed, so this shows that the link was made from the name
    // whatever the order in the document.
    EXPECT_EQ(b.group_by_id(child->parent)->name, "Parent");
    const Ledger* k = b.ledger_by_name("Kiran & Co");
    ASSERT_NE(k, nullptr);
    // Tally writes a debit as a negative amount and the books keep it positive in hundredths, so
    // -1,500.00 becomes 150000.
    EXPECT_EQ(k->opening, 150000);
    EXPECT_EQ(k->credit_days, 30);
    // The repeated ADDRESS elements become one text, joined with a comma and a space.
    EXPECT_EQ(k->address, "12 MG Road, Jaipur");
    // This GSTIN sits inside LEDGSTREGDETAILS.LIST, while the bad one above is in PARTYGSTIN
    // directly under the ledger: both places are read.
    EXPECT_EQ(k->gstin, "27AAPFU0939F1ZV");
    // The open bills add up to the opening: the rest goes to "Opening Balance".
    EXPECT_EQ(rows("SELECT name, amount FROM bills WHERE ledger=" + std::to_string(k->id) + " ORDER BY id"),
              "B-1|100000\nOpening Balance|50000\n");
    // Tally's wording "Integrated Tax" is stored under the short head the books use.
    EXPECT_EQ(b.ledger_by_name("Output IGST")->duty_head, "IGST");
    // The message has no TAXTYPE element, yet the ledger must end up as a GST one.
    EXPECT_EQ(b.ledger_by_name("Output IGST")->tax_type, "GST");
    EXPECT_EQ(b.group_by_id(b.ledger_by_name("Lost")->grp)->name, "Suspense A/c");
}

// Importing a ledger that is already there updates it, and an opening balance that is not in the
// document must not be taken as zero.
TEST_F(TallyImportRun, ExistingLedgerOpeningChangesOnlyWhenGiven) {
    const std::int64_t rent_opening = b.ledger_by_id(expense)->opening;
    // Gives the bank an opening that differs from the imported one, so that the change can be
    // seen.
    exec("UPDATE ledgers SET opening=7700 WHERE id=" + std::to_string(bank));
    run(envelope(msg("<LEDGER NAME=\"Rent\"><PARENT>Indirect Expenses</PARENT></LEDGER>") +
                 msg("<LEDGER NAME=\"State Bank\"><OPENINGBALANCE>-25.00</OPENINGBALANCE></LEDGER>")));
    EXPECT_EQ(b.ledger_by_id(expense)->opening, rent_opening);
    // The imported opening replaces the old one: 2500, not 7700 + 2500 = 10200.
    EXPECT_EQ(b.ledger_by_id(bank)->opening, 2500);
}

// The amounts balance: -1180 + 1000 + 100 + 80 = 0. party_ledger changes only the ledger of the
// first entry, so an unknown name there makes the voucher fail while the rest stays valid. The tax
// comes as two entries on one ledger, and the bill covers 1000 of the 1180, to exercise merging
// and the remainder.
std::string sale(const std::string& date, const std::string& party_ledger, const std::string& extra = "") {
    return "<VOUCHER VCHTYPE=\"Sales\"><DATE>" + date + "</DATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME>"
           "<VOUCHERNUMBER>S-1</VOUCHERNUMBER><PARTYLEDGERNAME>Ravi Stores</PARTYLEDGERNAME>" + extra +
           "<LEDGERENTRIES.LIST><LEDGERNAME>" + party_ledger + "</LEDGERNAME><AMOUNT>-1180.00</AMOUNT>"
           "<BILLALLOCATIONS.LIST><NAME>S-1</NAME><BILLTYPE>New Ref</BILLTYPE><AMOUNT>-1000.00</AMOUNT>"
           "<BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD></BILLALLOCATIONS.LIST></LEDGERENTRIES.LIST>"
           "<LEDGERENTRIES.LIST><LEDGERNAME>Sales</LEDGERNAME><AMOUNT>1000.00</AMOUNT></LEDGERENTRIES.LIST>"
           "<LEDGERENTRIES.LIST><LEDGERNAME>Output GST</LEDGERNAME><AMOUNT>100.00</AMOUNT></LEDGERENTRIES.LIST>"
           "<LEDGERENTRIES.LIST><LEDGERNAME>Output GST</LEDGERNAME><AMOUNT>80.00</AMOUNT></LEDGERENTRIES.LIST>"
           "</VOUCHER>";
}

// Four messages with one outcome each: saved, deleted in Tally, of a type that is not supported,
// and naming a ledger that does not exist. The two skipped ones are dated 2020 so that a wrong use
// of their dates would show in the books beginning.
TEST_F(TallyImportRun, VouchersEntriesBillsAndSkips) {
    const tally::TallyImport r =
        run(envelope(msg(sale("20260410", "Ravi Stores")) +
                     msg("<VOUCHER><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME><DATE>20200101</DATE>"
                         "<ISDELETED>Yes</ISDELETED></VOUCHER>") +
                     msg("<VOUCHER VCHTYPE=\"Barter\"><DATE>20200101</DATE></VOUCHER>") +
                     msg(sale("20260411", "Nobody"))));
    EXPECT_EQ(r.vouchers, 1);
    // The deleted voucher and the Barter one both count as skipped, but only the Barter one leaves
    // an issue.
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.failed, 1);
    // A failed voucher is named by date, type and number, so that a user can find it in Tally.
    EXPECT_EQ(r.issues, (std::vector<std::string>{"Voucher type 'Barter' not supported, voucher skipped",
                                                  "11-Apr-26 Sales S-1: Ledger 'Nobody' not found"}));
    // Just one voucher was saved, so the highest id is the good sale.
    const std::string v = std::to_string(db::query_int(b.db, "SELECT MAX(id) FROM vouchers"));
    // Signs are turned round and the two Output GST entries of 100.00 and 80.00 become one of
    // -18000. The entries still add up to zero: 118000 - 100000 - 18000.
    EXPECT_EQ(rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=" + v +
                   " ORDER BY e.seq"),
              "Ravi Stores|118000\nSales|-100000\nOutput GST|-18000\n");
    // A bill 30 days on, and the rest of the entry on account.
    EXPECT_EQ(rows("SELECT kind, COALESCE(name,''), due, amount FROM bills WHERE voucher=" + v + " ORDER BY id"),
              "New Ref|S-1|20260510|100000\nOn Account||0|18000\n");
    // Neither the deleted nor the skipped voucher moved the books beginning.
    EXPECT_EQ(b.company.books_from, 20260401);
    // The working date is that of the saved sale; the failed voucher of 11 April does not move it.
    EXPECT_EQ(b.working_date, 20260410);
    // Every voucher saved has its "Imported" history row, and the run its summary.
    EXPECT_EQ(rows("SELECT kind, action FROM history ORDER BY id DESC LIMIT 2"), "Import|Tally XML\nVoucher|Imported\n");
}

// Each of the 400 vouchers fails with an issue of its own, more than the list may hold.
TEST_F(TallyImportRun, VoucherIssuesStopAtTheCap) {
    std::string messages;
    for (int i = 0; i < 400; ++i) messages += msg(sale("20260410", "Nobody"));
    const tally::TallyImport r = run(envelope(messages));
    EXPECT_EQ(r.failed, 400);
    // The list stops at 300 while the failed count goes on to 400, so the count and not the list
    // tells how many failed.
    EXPECT_EQ(r.issues.size(), 300u);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), "Vouchers: 400 / 400"), 0);
}

// A voucher older than the books must pull their beginning back, or it would lie outside them.
TEST_F(TallyImportRun, OlderVouchersMoveTheBooksBeginningBack) {
    run(envelope(msg(sale("20250115", "Ravi Stores"))));
    // January 2025 belongs to the financial year that began on 1 April 2024, so the books start
    // there and not on the voucher's own date.
    EXPECT_EQ(b.company.books_from, 20240401);
    EXPECT_EQ(b.company.fy_from, 20240401);
}

// Covers both halves of undoing a run: the database rows, and the masters and company data already
// changed in memory.
TEST_F(TallyImportRun, AFailedRunLeavesNothingAndReloadsTheMasters) {
    const std::int64_t before = count("SELECT COUNT(*) FROM ledgers");
    // The run is made to fail after the masters, when the books beginning is
    // saved: a trigger refuses that meta write.
    exec("CREATE TEMP TRIGGER refuse_books_from BEFORE UPDATE ON meta WHEN NEW.k='books_from' "
         "BEGIN SELECT RAISE(ABORT,'disk says no'); END");
    // The save may update the row or insert it, so both ways are refused and the test does not
    // depend on which one is used.
    exec("CREATE TEMP TRIGGER refuse_books_from2 BEFORE INSERT ON meta WHEN NEW.k='books_from' "
         "BEGIN SELECT RAISE(ABORT,'disk says no'); END");
    // The sale of January 2025 is needed here: it moves the books beginning back, which causes the
    // meta write that the triggers refuse.
    EXPECT_ANY_THROW(run(envelope(msg("<LEDGER NAME=\"New One\"><PARENT>Sundry Debtors</PARENT></LEDGER>") +
                                  msg(sale("20250115", "Ravi Stores")))));
    // The flag must be cleared when the run throws too, not only when it ends normally.
    EXPECT_FALSE(b.importing);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), before);
    // This looks in memory: undoing the database alone would leave the new ledger in the loaded
    // masters.
    EXPECT_EQ(b.ledger_by_name("New One"), nullptr);
    EXPECT_EQ(b.company.books_from, 20260401);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
}

// A declaration outside every message is refused as one inside is, before
// anything is saved: the ledger named "Bomb &lol9; Ledger" and the journal
// whose narration is "&lol9;" must not reach the books.
TEST_F(TallyImportRun, DeclarationsAnywhereAreRefusedBeforeAnythingIsSaved) {
    // Each entity repeats the one before it eight times, so &lol9; would grow to 64 times "lol",
    // or 192 characters, if it were ever expanded.
    const std::string entities = "<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                                 "<!ENTITY lol9 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">";
    // The ledger and the journal are valid apart from the entity they mention, so a refusal can
    // come only from the declarations.
    const std::string ledger = msg("<LEDGER NAME=\"Bomb &lol9; Ledger\"><PARENT>Sundry Debtors</PARENT></LEDGER>");
    const std::string journal =
        msg("<VOUCHER VCHTYPE=\"Journal\"><DATE>20260410</DATE><VOUCHERTYPENAME>Journal</VOUCHERTYPENAME>"
            "<NARRATION>&lol9;</NARRATION>"
            "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Ravi Stores</LEDGERNAME><AMOUNT>-5.00</AMOUNT></ALLLEDGERENTRIES.LIST>"
            "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</LEDGERNAME><AMOUNT>5.00</AMOUNT></ALLLEDGERENTRIES.LIST>"
            "</VOUCHER>");
    // Written out instead of calling envelope(), because some cases put text between the envelope
    // and the body.
    const std::string body = "<BODY><IMPORTDATA><REQUESTDATA>" + ledger + journal + "</REQUESTDATA></IMPORTDATA></BODY>";
    // The same content with a declaration in each place it could stand: before, inside and after
    // the envelope, between messages, in lower case, and even within a comment.
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"document type before the envelope",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE ENVELOPE [" + entities + "]>\n<ENVELOPE>" + body + "</ENVELOPE>"},
        {"entities alone before the envelope", entities + "<ENVELOPE>" + body + "</ENVELOPE>"},
        {"inside the envelope, outside the messages", "<ENVELOPE><HEADER>" + entities + "</HEADER>" + body + "</ENVELOPE>"},
        {"between two messages",
         envelope(ledger + "<!DOCTYPE x [<!ENTITY a \"b\">]>" + journal)},
        {"after the envelope, in lower case", "<ENVELOPE>" + body + "</ENVELOPE><!doctype x>"},
        {"in a comment", "<!-- <!ENTITY lol \"lol\"> --><ENVELOPE>" + body + "</ENVELOPE>"},
    };
    // Taken once before the loop, so anything a refused run leaves behind shows in that case and
    // in those after it.
    const std::int64_t ledgers = count("SELECT COUNT(*) FROM ledgers");
    const std::int64_t history = count("SELECT COUNT(*) FROM history");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            run(c.xml);
            // Reached only when the import did not throw; the loop then goes on to the other
            // cases.
            ADD_FAILURE() << "imported";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "This XML declares a document type or entities, which Tally never writes: it is not imported");
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
        // A refused run does not even write its summary row to the history.
        EXPECT_EQ(count("SELECT COUNT(*) FROM history"), history);
        // An unknown reference is kept as written, so this is the name the ledger would have had.
        EXPECT_EQ(b.ledger_by_name("Bomb &lol9; Ledger"), nullptr);
        EXPECT_FALSE(b.importing);
    }
    // Without the declaration the same messages import.
    const tally::TallyImport r = run("<ENVELOPE>" + body + "</ENVELOPE>");
    // The same body is accepted once the declarations are gone, which shows that the refusals
    // above were not due to its content.
    EXPECT_EQ(r.ledgers, 1);
}

// The second item line says 399.90 but allots 400.00 to Sales, a difference the import has to
// settle.
TEST_F(TallyImportRun, ItemLinesGoOnTheirLedgerAndAddUpToIt) {
    // The document brings no stock item master, so the item its lines name must exist beforehand.
    const std::int64_t pen = item("Pen");
    (void)pen;
    // The voucher has no VOUCHERTYPENAME, so its type comes from the VCHTYPE attribute. It has no
    // ledger entry for Sales either: that amount comes from the two allocations, 600 + 400,
    // against the party's -1000.
    const std::string doc = envelope(msg(
        "<VOUCHER VCHTYPE=\"Sales\"><DATE>20260410</DATE><VOUCHERNUMBER>7</VOUCHERNUMBER>"
        "<PARTYLEDGERNAME>Ravi Stores</PARTYLEDGERNAME>"
        "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Pen</STOCKITEMNAME><RATE>200.00/Nos</RATE><AMOUNT>600.00</AMOUNT>"
        "<ACTUALQTY> 3 Nos</ACTUALQTY><ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales</LEDGERNAME><AMOUNT>600.00</AMOUNT>"
        "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>"
        "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Pen</STOCKITEMNAME><AMOUNT>399.90</AMOUNT><ACTUALQTY> 2 Nos</ACTUALQTY>"
        "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales</LEDGERNAME><AMOUNT>400.00</AMOUNT></ACCOUNTINGALLOCATIONS.LIST>"
        "</ALLINVENTORYENTRIES.LIST>"
        "<LEDGERENTRIES.LIST><LEDGERNAME>Ravi Stores</LEDGERNAME><AMOUNT>-1000.00</AMOUNT></LEDGERENTRIES.LIST>"
        "</VOUCHER>"));
    const tally::TallyImport r = run(doc);
    // A failed import shows its first issue in the test output, and the checks below need the
    // saved voucher.
    ASSERT_EQ(r.vouchers, 1) << (r.issues.empty() ? "" : r.issues[0]);
    // Both lines hang on the one Sales entry. The second is stored as 40000 and not 39990, so that
    // 60000 + 40000 equals the entry's 100000. Its missing rate becomes 0, and lines that name no
    // godown go to the first one.
    EXPECT_EQ(rows("SELECT i.qty, i.rate, i.amount, i.godown FROM inv i JOIN entries e ON e.id=i.entry "
                   "WHERE e.ledger=" + std::to_string(sales) + " ORDER BY i.seq"),
              "3.0|200.0|60000|" + std::to_string(b.godowns.front().id) + "\n2.0|0.0|40000|" +
                  std::to_string(b.godowns.front().id) + "\n");
}

}  // namespace
