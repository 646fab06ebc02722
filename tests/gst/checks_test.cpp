// The GST correction checks on the test company: one case per problem (and
// per way of not being one), each on a day of its own, with the exact
// sentence and hint; the walk's order, the summary and the note of the GST
// reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gst/checks.h"
#include "reports/report.h"
#include "tests/gst/gst_company.h"

namespace {

// The part of an expected problem that a case spells out. Code, text and hint are compared as
// exact strings, while the date is checked against the case's own.
struct Finding {
    std::string code, text, hint;
};

// Adds to the shared test company a cash ledger and two helpers that make vouchers with a known
// fault. gtest builds a new fixture for each test, so the ids held here belong to one test only.
class GstChecks : public gt::GstCompany {
public:
    std::int64_t cash = 0;
    void SetUp() override {
        // The base set-up comes first, because the lookup below reads the company's ledgers and
        // uses the result without a null check: a Cash ledger has to exist by then.
        gt::GstCompany::SetUp();
        cash = b.ledger_by_name("Cash")->id;
    }
    // Writes the number straight into the saved row, so that a case can hold a blank or repeated
    // number whatever number saving gave the voucher.
    void set_number(std::int64_t voucher, const std::string& number) {
        db::Statement st(b.db, "UPDATE vouchers SET number=? WHERE id=?");
        st.bind_text(number).bind_int(voucher);
        st.run();
    }
    // A taxed intra-state sale of one widget to the party.
    std::int64_t taxed_sale(int date, std::int64_t party_id, std::int64_t item, void (*fill)(Voucher&) = nullptr) {
        // Amounts are in paise, debits positive and credits negative, and they add up to nothing:
        // 11800 - 10000 - 900 - 900 = 0. The tax is 9 % + 9 % on 100.00. The optional fill can
        // change the voucher through its reference, for example to mark it optional.
        return save("Sales", date, party_id,
                    {e(party_id, 11800), e(sales, -10000, {line(item, 1, 10000)}), e(cgst, -900), e(sgst, -900)}, fill);
    }
};

// The cases run in order on one company, and their vouchers and masters pile up. They stay apart
// only because each has its own date and the check is asked for that single day, so a new case
// needs an unused date.
TEST_F(GstChecks, EachProblemWithItsSentenceAndHint) {
    const char* hsn_fix = "Enter: alter the stock item and correct the HSN/SAC";
    const char* regular_hint = "Enter: add the GSTIN in the ledger (or make it Unregistered / Consumer)";
    struct Case {
        const char* name;
        int date;
        // Takes the date from the case, so that the vouchers fall on the very day that is checked
        // afterwards.
        std::function<void(int)> make;
        // The complete list in the order reported. An empty list means that the vouchers must
        // raise no problem at all.
        std::vector<Finding> want;
    };
    const Case cases[] = {
        {"hsn missing, with letters, SAC on goods, HSN on a service; each item once",
         20260501,
         [&](int d) {
             const std::int64_t none = gst_item("No Code Item", 18, "");
             const std::int64_t letters = gst_item("Lettered", 18, "84A1");
             const std::int64_t sac = gst_item("Coded As Service", 18, "998314");
             StockItem svc;
             svc.name = "Repair Job";
             svc.kind = "Services";
             svc.gst_rate = 18;
             svc.hsn = "8471";
             const std::int64_t job = b.save_item(svc);
             // This item has no HSN/SAC either, but it is marked as outside GST, so no finding is
             // expected for it although it stands on the same voucher.
             StockItem free;
             free.name = "Not Under GST";
             free.gst_app = false;
             const std::int64_t off = b.save_item(free);
             save("Sales", d, local,
                  {e(local, 59000),
                   e(sales, -50000,
                     {line(none, 1, 10000), line(letters, 1, 10000), line(sac, 1, 10000), line(job, 1, 10000),
                      line(off, 1, 10000)}),
                   e(cgst, -4500), e(sgst, -4500)});
             // A second voucher with the item that has no code. The expected list still names that
             // item once, which shows that an item is reported once per run and not once per
             // voucher.
             taxed_sale(d, local, none);
         },
         {{"nohsn", "HSN/SAC not given for item No Code Item", "Enter: alter the stock item and give HSN/SAC"},
          {"nohsn", "Item Lettered: HSN/SAC has letters or spaces (84A1)", hsn_fix},
          {"nohsn", "Item Coded As Service: Goods need an HSN code, not SAC 998314", hsn_fix},
          {"nohsn", "Item Repair Job: A service needs a SAC code (starting 99), not HSN 8471", hsn_fix}}},
        {"no party", 20260502,
         [&](int d) { save("Sales", d, 0, {e(cash, 11800), e(sales, -10000), e(cgst, -900), e(sgst, -900)}); },
         {{"noparty", "No party ledger", "Open the voucher and choose the party"}}},
        {"cash sale: only the goods are checked", 20260503,
         [&](int d) { save("Sales", d, cash, {e(cash, 10000), e(sales, -10000, {line(widget, 1, 10000)})}); },
         {}},
        {"GSTIN with a wrong check character on the date", 20260504,
         [&](int d) {
             // The ledger's own GSTIN is left empty and the number stands in the dated history,
             // whose first field, 0, covers the time from the start. The same number ending in 0
             // passes in the next case, so the last character alone makes this one wrong.
             const std::int64_t p =
                 party("Bad Check Co", "Sundry Debtors", "Rajasthan", "", "Regular", "0|||Regular|08ABCDE1234F1Z1");
             taxed_sale(d, p, widget);
         },
         {{"bad_gstin", "Invalid GSTIN 08ABCDE1234F1Z1 (check digit)", "Enter: correct the GSTIN in the ledger"}}},
        {"GSTIN in small letters is judged as capitals", 20260505,
         [&](int d) {
             const std::int64_t p =
                 party("Small Letters Co", "Sundry Debtors", "Rajasthan", "", "Regular", "0|||Regular|08abcde1234f1z0");
             taxed_sale(d, p, widget);
         },
         {}},
        {"GSTIN not in force on the date", 20260506,
         [&](int d) {
             // Two history entries parted by a semicolon: no GSTIN from the start, then the number
             // from 1 October 2026. The sale of 6 May falls under the first entry, so the finding
             // is about dates and not about a missing GSTIN, as the ledger does hold the number.
             const std::int64_t p = party("Late Registrant", "Sundry Debtors", "Rajasthan", "08AAGFK4321P2Z0", "Regular",
                                          "0|||Regular|;20261001|||Regular|08AAGFK4321P2Z0");
             taxed_sale(d, p, widget);
         },
         {{"gstin_dates", "The party's GSTIN (08AAGFK4321P2Z0) is not in force on this date",
           "Enter: apply the GSTIN to all dates"}}},
        {"registered party without GSTIN", 20260507,
         [&](int d) { taxed_sale(d, party("No Number Co", "Sundry Debtors", "Rajasthan", "", "Regular"), widget); },
         {{"regular_nogstin", "Party is Regular but has no GSTIN", regular_hint}}},
        {"reverse charge on a sale to a party without GSTIN", 20260508,
         [&](int d) {
             // The voucher has no tax lines, yet only the reverse charge finding is expected: the
             // complaint that no GST was charged must not come on top of it.
             save("Sales", d, unreg, {e(unreg, 10000), e(sales, -10000, {line(widget, 1, 10000)})},
                  [](Voucher& v) { v.rcm = true; });
         },
         {{"rcm_nogstin", "Reverse charge on a sale to a party without GSTIN",
           "Enter: add the party's GSTIN, or set Reverse Charge = No and charge GST"}}},
        {"party state missing; not asked of a consumer", 20260509,
         [&](int d) {
             taxed_sale(d, party("Stateless Co", "Sundry Debtors", "", "", "Unregistered"), widget);
             // The state is a single blank here, and the party is a Consumer, so nothing is asked.
             // Only the unregistered party above is reported.
             taxed_sale(d, party("Retail Consumer", "Sundry Debtors", " ", "", "Consumer"), widget);
         },
         {{"nostate", "Party's state not given (place of supply)", "Enter: give the state in the ledger"}}},
        {"numbers: missing, and the second of three equal ones", 20260510,
         [&](int d) {
             // A number made of a blank counts as not given.
             set_number(taxed_sale(d, local, widget), " ");
             // Three equal numbers give one finding and not two: the repeat is reported once,
             // however many vouchers follow with it.
             for (int i = 0; i < 3; ++i) set_number(taxed_sale(d, local, widget), "S-7");
             // The same number in another voucher type is no duplicate.
             set_number(save("Credit Note", d, local, {e(sales, 1000), e(local, -1000)}), "S-7");
         },
         {{"nono", "Voucher number not given", "Enter: open the voucher and give a number"},
          {"dupno", "Duplicate voucher number S-7", "Enter: open the voucher and change the number"}}},
        {"IGST in own state", 20260511,
         [&](int d) {
             save("Sales", d, local, {e(local, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(igst, -1800)});
         },
         {{"igst_local", "IGST charged to a party in your own state",
           "Enter: open the voucher (or correct the party's state) - use CGST + SGST"}}},
        {"CGST and SGST to another state", 20260512, [&](int d) { taxed_sale(d, delhi, widget); },
         {{"cgst_inter", "CGST / SGST charged to a party in another state",
           "Enter: open the voucher (or correct the party's state) - use IGST"}}},
        {"IGST to a party whose state is written by its old name", 20260513,
         [&](int d) {
             // Changes the state in memory only. The loop sets it back to Rajasthan before each
             // case, without which the later cases would be judged against the wrong home state.
             b.company.state = "Odisha";
             const std::int64_t p = party("Puri Traders", "Sundry Debtors", "Orissa", "", "Unregistered");
             save("Sales", d, p, {e(p, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(igst, -1800)});
         },
         {{"igst_local", "IGST charged to a party in your own state",
           "Enter: open the voucher (or correct the party's state) - use CGST + SGST"}}},
        {"no GST on a taxable sale; none asked of exempt goods", 20260514,
         [&](int d) {
             save("Sales", d, local, {e(local, 10000), e(sales, -10000, {line(widget, 1, 10000)})});
             // Goods at 0 % without tax lines raise nothing, so the single finding expected comes
             // from the widget sale above.
             const std::int64_t milk = gst_item("Milk", 0, "0401");
             save("Sales", d, local, {e(local, 10000), e(sales, -10000, {line(milk, 1, 10000)})});
         },
         {{"notax", "No GST charged on this sale", "Enter: check the items' GST rate / tax ledgers (or mark exempt)"}}},
        {"tax from an unregistered supplier; none under reverse charge", 20260515,
         [&](int d) {
             save("Purchase", d, supplier,
                  {e(purchase, 10000, {line(widget, 1, 10000)}), e(cgst, 900), e(sgst, 900), e(supplier, -11800)});
             // The same purchase with reverse charge set. Only the flag differs, so it alone
             // decides that the first voucher is reported and this one is not.
             save("Purchase", d, supplier,
                  {e(purchase, 10000, {line(widget, 1, 10000)}), e(cgst, 900), e(sgst, 900), e(supplier, -11800)},
                  [](Voucher& v) { v.rcm = true; });
         },
         {{"itc_unreg", "Tax claimed on a purchase from an unregistered supplier",
           "Enter: set Reverse Charge = Yes, or remove the tax lines"}}},
        {"debit note raised on a buyer is a sale; a return to a supplier is a purchase", 20260516,
         [&](int d) {
             // Outward: a price rise billed to an unregistered buyer, taxed.
             save("Debit Note", d, unreg,
                  {e(unreg, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
             // Outward without tax: no GST charged.
             save("Debit Note", d, unreg, {e(unreg, 10000), e(sales, -10000, {line(widget, 1, 10000)})});
             // Inward: goods sent back to an unregistered supplier with tax.
             save("Debit Note", d, supplier,
                  {e(supplier, 11800), e(purchase, -10000, {line(widget, 1, 10000)}), e(cgst, -900), e(sgst, -900)});
         },
         {{"notax", "No GST charged on this sale", "Enter: check the items' GST rate / tax ledgers (or mark exempt)"},
          {"itc_unreg", "Tax claimed on a purchase from an unregistered supplier",
           "Enter: set Reverse Charge = Yes, or remove the tax lines"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.company.state = "Rajasthan";
        c.make(c.date);
        // From and to are the same day, which keeps out the vouchers left by the earlier cases.
        const std::vector<gst::GstProblem> got = gst::gst_check_voucher(b, c.date, c.date);
        // The loop below indexes both lists, so a difference in length has to stop here. It ends
        // the whole test, and the cases after this one do not run.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, c.want[i].code);
            EXPECT_EQ(got[i].text, c.want[i].text);
            EXPECT_EQ(got[i].hint, c.want[i].hint);
            EXPECT_EQ(got[i].date, c.date);
        }
    }
}

TEST_F(GstChecks, UnderComposition) {
    CompanyInfo info = b.company;
    // Regular from the start and Composition from 1 January 2027, so both sales below fall under
    // Composition.
    info.gst_reg_hist = "0|Regular;20270101|Composition";
    b.save_company(info);
    const std::int64_t taxed = taxed_sale(20270110, local, widget);
    // A Regular company would get the finding that no GST was charged for this sale. Under
    // Composition it is correct, and the taxed sale of the day before is the one reported.
    save("Sales", 20270111, local, {e(local, 10000), e(sales, -10000, {line(widget, 1, 10000)})});
    const std::vector<gst::GstProblem> got = gst::gst_check_voucher(b, 20270101, 20270131);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, "comp_tax");
    EXPECT_EQ(got[0].text, "GST charged while the company is under Composition");
    EXPECT_EQ(got[0].hint, "Enter: open the voucher and remove the tax lines");
    EXPECT_EQ(got[0].voucher, taxed);
    EXPECT_EQ(got[0].party, local);
    EXPECT_EQ(got[0].party_name, "Ravi Stores");
    EXPECT_EQ(got[0].vtype, "Sales");
}

// The vouchers are saved, and dated, in another order than the one expected back: the sale of the
// 20th comes before the credit note of the 10th, and the purchase of the 1st comes last. The kind
// of voucher therefore ranks above the date.
TEST_F(GstChecks, WalkOrderFieldsAndLeftOutVouchers) {
    const std::int64_t none = gst_item("No Code Item", 18, "");
    const std::int64_t purchase_first =
        save("Purchase", 20260601, supplier,
             {e(purchase, 10000, {line(none, 1, 10000)}), e(cgst, 900), e(sgst, 900), e(supplier, -11800)});
    // One voucher with two faults, an item without a code and CGST/SGST to another state. The
    // item's finding comes first.
    const std::int64_t sale_later = taxed_sale(20260620, delhi, none);
    const std::int64_t note = save("Credit Note", 20260610, delhi,
                                   {e(sales, 10000, {line(widget, 1, 10000)}), e(cgst, 900), e(sgst, 900),
                                    e(delhi, -11800)});
    // This sale and the cancelled one below carry the same CGST/SGST fault as the sale above. They
    // are missing from the expected list because optional and cancelled vouchers are not checked.
    taxed_sale(20260621, delhi, widget, [](Voucher& v) { v.optional = true; });
    b.cancel_voucher(taxed_sale(20260622, delhi, widget));
    const std::vector<gst::GstProblem> got = gst::gst_check_voucher(b, 20260601, 20260630);
    struct Want {
        std::int64_t voucher;
        std::string code;
        // The item's id for an HSN/SAC finding, and 0 for the other codes expected here.
        std::int64_t extra;
    };
    // Sales first (the item is reported there, not again on the purchase),
    // then credit notes, then purchases.
    const std::vector<Want> want = {{sale_later, "nohsn", none},
                                    {sale_later, "cgst_inter", 0},
                                    {note, "cgst_inter", 0},
                                    {purchase_first, "itc_unreg", 0}};
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].voucher, want[i].voucher);
        EXPECT_EQ(got[i].code, want[i].code);
        EXPECT_EQ(got[i].extra, want[i].extra);
    }
    EXPECT_EQ(got[2].vtype, "Credit Note");
    // The count asked for by itself has to agree with the length of the list.
    EXPECT_EQ(gst::gst_problem_count(b, 20260601, 20260630), 4u);
}

// A walk run in steps makes the room for a year's numbers a part a call
// before it reads, and lets go of it a part a call after it is taken: it
// finds what the walk at once finds, the repeated numbers among it, with
// that room as small, as large or larger than the numbers it meets.
TEST_F(GstChecks, RoomMadeAndLetGoInPartsFindsWhatTheWalkAtOnceFinds) {
    // Forty sales share fifteen numbers: R-0 to R-9 come three times and R-10 to R-14 twice, 10 x
    // 3 + 5 x 2 = 40. With one finding for each repeated number, that makes the 15 duplicates
    // asserted below.
    for (int i = 0; i < 40; ++i)
        set_number(taxed_sale(20260801 + i % 20, local, widget), "R-" + std::to_string(i % 15));
    const std::vector<gst::GstProblem> at_once = gst::gst_check_voucher(b, 20260801, 20260831);
    ASSERT_EQ(std::count_if(at_once.begin(), at_once.end(), [](const gst::GstProblem& p) { return p.code == "dupno"; }),
              15);
    struct Case {
        // Only a forecast of size. The month holds 40 sales in each case, so a forecast of 0 or 1
        // must not lose a duplicate.
        std::int64_t expected;  // vouchers the room is made for
        int calls;              // make_room calls that return true
    };
    // One call takes the room, then a call a megabyte of it: room for n
    // numbers is ten bytes a number and a little over (three megabytes for
    // 300,000).
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{40, 2}, Case{300000, 4}}) {
        SCOPED_TRACE(c.expected);
        // Each case needs a new walk, since room is made once and the findings are taken once.
        gst::GstCheckWalk walk(b, 20260801, 20260831);
        int calls = 0;
        while (walk.make_room(c.expected)) ++calls;
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(walk.make_room(c.expected)) << "made once";
        // The body is empty because the step does the work itself and returns true while some is
        // left. Small steps make the walk stop and go on again, and the numbers already seen have
        // to survive that.
        while (walk.step(7)) {
        }
        // The findings are taken before the room is let go, the order a caller has to keep.
        const std::vector<gst::GstProblem> found = walk.take();
        ASSERT_EQ(found.size(), at_once.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].voucher, at_once[i].voucher);
            EXPECT_EQ(found[i].code, at_once[i].code);
        }
        // Starts at one to count the call that returns false and ends the loop. At least two parts
        // therefore means that one call or more returned true.
        int parts = 1;
        while (walk.let_go_a_part()) ++parts;
        EXPECT_GE(parts, 2) << "the store, then its blocks";
        EXPECT_FALSE(walk.let_go_a_part());
    }
    // Once a voucher is read, no room is made under the numbers seen.
    gst::GstCheckWalk late(b, 20260801, 20260831);
    // True says that more is left to read, which puts the walk in the middle of its work for the
    // refusal tested next.
    ASSERT_TRUE(late.step(1));
    EXPECT_FALSE(late.make_room(100));
    while (late.step(100)) {
    }
    // Without any room made beforehand, the walk still finds as many problems as the walk at once.
    EXPECT_EQ(late.take().size(), at_once.size());
}

TEST_F(GstChecks, SummaryForTheReports) {
    // Three different items, because one item used on three sales would be reported only once and
    // the summary would read 1 in place of 3.
    for (const char* name : {"A1", "A2", "A3"}) taxed_sale(20260701, local, gst_item(name, 18, ""));
    taxed_sale(20260702, party("Stateless Co", "Sundry Debtors", "", "", "Unregistered"), widget);
    reports::RTable t;
    gst::gst_problems(b, 20260701, 20260731, t);
    EXPECT_EQ(t.problem_count, 4);
    // Findings are grouped by kind with a count for each, 3 + 1 = 4, and the groups are parted by
    // a comma and two blanks.
    EXPECT_EQ(t.problems, "HSN/SAC missing or wrong 3,  party state missing 1");

    reports::RTable clean;
    // August has no vouchers in this test. A text already in the table has to stay when there is
    // nothing to report, so it is filled in beforehand.
    clean.problems = "Earlier";
    gst::gst_problems(b, 20260801, 20260831, clean);
    EXPECT_EQ(clean.problem_count, 0);
    EXPECT_EQ(clean.problems, "Earlier");
}

// The note names the dates under the registration type and the other
// dates only when some dates really are under the other type.
TEST_F(GstChecks, RegimeNotes) {
    // The registration history, the type of return being read and the note expected. An empty note
    // means that none may be added.
    struct Case {
        const char* name;
        std::string hist, type, note;
    };
    // A spell ends on the day before the next entry starts: with Composition from 1 October 2026,
    // the Regular dates run to 30 September. The first and last spells are cut to the period asked
    // for, and spells of the same type are listed one after the other.
    const Case cases[] = {
        {"never regular", "0|Composition", "Regular",
         "The company was not Regular in this period - see CMP-08 (Composition)"},
        {"never composition", "0|Regular", "Composition",
         "The company was not Composition in this period - see GSTR-1 / GSTR-3B (Regular)"},
        {"whole period regular", "0|Regular", "Regular", ""},
        {"whole period composition", "0|Composition", "Composition", ""},
        {"part regular", "0|Regular;20261001|Composition", "Regular",
         "Regular dates in this period: 1-Apr-26 to 30-Sep-26   (the other dates, 1-Oct-26 to 31-Mar-27, are in "
         "the Composition return)"},
        {"part composition", "0|Regular;20261001|Composition", "Composition",
         "Composition dates in this period: 1-Oct-26 to 31-Mar-27   (the other dates, 1-Apr-26 to 30-Sep-26, are "
         "in the Regular return)"},
        {"composition twice", "0|Composition;20260701|Regular;20261001|Composition", "Composition",
         "Composition dates in this period: 1-Apr-26 to 30-Jun-26, 1-Oct-26 to 31-Mar-27   (the other dates, "
         "1-Jul-26 to 30-Sep-26, are in the Regular return)"},
    };
    reports::RQuery q;
    // The period is a full year, 1 April 2026 to 31 March 2027, and the changes of type in the
    // cases fall inside it.
    q.from = 20260401;
    q.to = 20270331;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompanyInfo info = b.company;
        // Replaces the whole history, so no case inherits the spells of the one before.
        info.gst_reg_hist = c.hist;
        b.save_company(info);
        // A new table for each case, as notes are added to the table and the count below must see
        // only this case's.
        reports::RTable t;
        gst::add_regime_note(b, q, t, c.type);
        if (c.note.empty()) {
            // The text after the arrows is evaluated only when the check fails, so reading the
            // first note is not attempted on an empty list.
            EXPECT_TRUE(t.notes.empty()) << t.notes.at(0);
        } else {
            ASSERT_EQ(t.notes.size(), 1u);
            EXPECT_EQ(t.notes[0], c.note);
        }
    }
}

}  // namespace
