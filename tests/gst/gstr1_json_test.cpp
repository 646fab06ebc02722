// The GSTR-1 JSON file: number texts (halves away from zero, never "-0.00"),
// texts through the JSON string writer, the shortest file, grouping and the
// members of each table, a place of supply without a state code refused with
// the voucher named, and the test month written whole.
#include <gtest/gtest.h>

#include <string>

#include "foundation/dates.h"
#include "foundation/json.h"
#include "foundation/numbers.h"
#include "gst/gstr1_json.h"
#include "tests/gst/gstr1_fixture.h"

namespace {

using JsonMonth = gt::Gstr1Company;

// Makes a document by hand, without the books, so a test can feed the writer exactly the texts and
// rates it wants. The value is the sum of the lines with their taxes: 100000 taxable with 9000
// CGST and 9000 SGST gives 118000.
gst::GstDoc json_doc(const std::string& gstin, const std::string& number, int date, bool inter,
                     std::vector<gst::GstRateLine> lines) {
    gst::GstDoc d;
    d.gstin = gstin;
    d.number = number;
    d.pos = inter ? "07-Delhi" : "08-Rajasthan";
    d.note_type = "C";
    d.date = date;
    d.inter = inter ? 1 : 0;
    for (const gst::GstRateLine& l : lines) d.value += l.taxable + l.igst + l.cgst + l.sgst + l.cess;
    // Moved only after the loop above has summed the lines, as the move leaves the parameter
    // without them.
    d.lines = std::move(lines);
    return d;
}

// 0.125 is an exact tie in binary, so it tells the roundings apart: half to even would give 0.12,
// half away from zero gives 0.13. Small negatives such as -0.004 round to zero and must lose their
// sign as well.
TEST(Gstr1JsonTexts, AmountsRoundHalfAwayAndNeverShowMinusZero) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1234.5, "1234.50"},
        {0.005, "0.01"},
        {-0.005, "-0.01"},
        {0.125, "0.13"},
        {-0.001, "0.00"},
        {-0.004, "0.00"},
        {-0.0, "0.00"},
        {0, "0.00"},
        {-12.345, "-12.35"},
        {118000, "118000.00"},
        {99999999.995, "100000000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gst::rounded2_text(c.value), c.text);
    }
    // Rates, unlike amounts, are written without trailing zeros, and the tiny error of a computed
    // rate such as 17.9999999999 must not show.
    struct RateCase {
        double rate;
        const char* text;
    } rates[] = {{18, "18"},   {0.25, "0.25"}, {12.5, "12.5"},       {0, "0"}, {3, "3"}, {0.1, "0.1"},
                 {7.5, "7.5"}, {40, "40"},     {17.9999999999, "18"}};
    for (const RateCase& c : rates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gst::rate_text(c.rate), c.text);
    }
}

TEST_F(JsonMonth, EmptyPeriodGivesTheShortestFile) {
    gst::Gstr1Data d;
    d.from = 20250301;
    d.to = 20250331;
    // The four nil rows differ only in sply_ty and share this tail. Its last figure is a bare 0,
    // not 0.00, and the comparison is byte for byte.
    const std::string nil_line = ",\"nil_amt\":0.00,\"expt_amt\":0.00,\"ngsup_amt\":0}";
    EXPECT_EQ(gst::write_gstr1_json(b, d),
              std::string("{\"gstin\":\"") + gt::kOwnGstin +
                  "\",\"fp\":\"032025\",\"version\":\"GST3.2.1\",\"hash\":\"hash\",\"nil\":{\"inv\":["
                  "{\"sply_ty\":\"INTRB2B\"" +
                  nil_line + ",{\"sply_ty\":\"INTRAB2B\"" + nil_line + ",{\"sply_ty\":\"INTRB2C\"" +
                  nil_line + ",{\"sply_ty\":\"INTRAB2C\"" + nil_line +
                  "]},\"hsn\":{\"hsn_b2b\":[],\"hsn_b2c\":[]}}");
    // Only the end moves while from stays in March, so this shows that fp is taken from the
    // period's last day.
    d.to = 20250630;
    EXPECT_NE(gst::write_gstr1_json(b, d).find("\"fp\":\"062025\""), std::string::npos);
}

TEST_F(JsonMonth, TextsAreEscapedAndMadeValidUtf8) {
    // The literals after \x80 and \xBD are split because a hex escape swallows every hex digit
    // that follows, so the "1" would become part of it. \xEF\xBF\xBD is U+FFFD, the replacement
    // character; the cut character gives two of them, one for each stray byte.
    struct Case {
        const char* name;
        std::string number;  // as the voucher holds it
        std::string read;    // as a JSON reader gets it back
    } cases[] = {
        {"double quote and backslash", "A\"1\\2", "A\"1\\2"},
        {"tab, line feed and a control byte", "B\t1\n\x01", "B\t1\n\x01"},
        {"a lone continuation byte",
         "C\x80"
         "1",
         "C\xEF\xBF\xBD"
         "1"},
        {"a cut three-byte character", "D\xE0\xA4", "D\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"valid Devanagari kept", "\xE0\xA4\x85-1", "\xE0\xA4\x85-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gst::Gstr1Data d;
        d.to = 20260930;
        d.b2b.push_back(json_doc(gt::kDelhiGstin, c.number, 20260903, true, {{18, 100, 18, 0, 0, 0}}));
        const std::string text = gst::write_gstr1_json(b, d);
        // Read as unsigned char, since with a signed char the bytes of UTF-8 text would be
        // negative and fail the comparison.
        for (unsigned char ch : text) EXPECT_GE(ch, 0x20) << "a raw control byte in the file";
        const Json j = json_parse(text);
        EXPECT_EQ(j.get("b2b").items.at(0).get("inv").items.at(0).get("inum").text, c.read);
    }
}

TEST_F(JsonMonth, GroupsAndMembersFollowTheTables) {
    gst::Gstr1Data d;
    d.to = 20260930;
    // The documents go in as 08, 07, 08, so the output shows both the sorting by GSTIN and the
    // joining of S-1 and S-3 under one buyer, in the order they were given.
    d.b2b.push_back(json_doc("08AAACR5055K1Z7", "S-1", 20260902, false, {{18, 100000, 0, 9000, 9000, 0}}));
    d.b2b.push_back(
        json_doc("07AAACD1234L1ZW", "S-2", 20260903, true, {{0, 50, 0, 0, 0, 0}, {5, 200, 10, 0, 0, 0}}));
    d.b2b.push_back(json_doc("08AAACR5055K1Z7", "S-3", 20260904, false, {{0.25, 400, 0, 0.5, 0.5, 0}}));
    gst::B2csRow oe{"OE", "08-Rajasthan", "INTRA", "", 18, 1000, 0, 90, 90, 0, 1};
    // A negative row, as when credit notes outweigh sales, must keep its sign: -10 and -0.3 become
    // -10.00 and -0.30. Only this row, sold through an operator, carries an etin.
    gst::B2csRow via{"E", "27-Maharashtra", "INTER", gt::kEcoGstin, 3, -10, -0.3, 0, 0, 0, 2};
    d.b2cs = {oe, via};
    d.docs = {{"Invoices for outward supply", "S-1", "S-10", 10, 2}, {"Credit Note", "C-1", "C-2", 2, 0}};
    const std::string text = gst::write_gstr1_json(b, d);
    const Json j = json_parse(text);

    const Json& b2b = j.get("b2b");
    ASSERT_EQ(b2b.items.size(), 2u);
    EXPECT_EQ(b2b.items[0].get("ctin").text, "07AAACD1234L1ZW");  // 07 before 08
    const Json& ravi = b2b.items[1].get("inv");
    ASSERT_EQ(ravi.items.size(), 2u);
    EXPECT_EQ(ravi.items[0].get("inum").text, "S-1");
    EXPECT_EQ(ravi.items[1].get("inum").text, "S-3");
    EXPECT_NE(
        text.find("{\"inum\":\"S-1\",\"idt\":\"02-09-2026\",\"val\":118000.00,\"pos\":\"08\",\"rchrg\":\"N\","
                  "\"inv_typ\":\"R\",\"itms\":[{\"num\":1,\"itm_det\":{\"txval\":100000.00,\"rt\":18,"
                  "\"camt\":9000.00,\"samt\":9000.00,\"csamt\":0.00}}]}"),
        std::string::npos);
    // An inter-state document shows iamt and leaves out camt and samt, and its line at rate 0 is
    // still written. Items are numbered from 1 within the invoice.
    EXPECT_NE(
        text.find("\"itms\":[{\"num\":1,\"itm_det\":{\"txval\":50.00,\"rt\":0,\"iamt\":0.00,\"csamt\":0.00}},"
                  "{\"num\":2,\"itm_det\":{\"txval\":200.00,\"rt\":5,\"iamt\":10.00,\"csamt\":0.00}}]"),
        std::string::npos);
    EXPECT_NE(text.find("\"rt\":0.25,"), std::string::npos);

    EXPECT_NE(
        text.find(
            "\"b2cs\":[{\"sply_ty\":\"INTRA\",\"pos\":\"08\",\"typ\":\"OE\",\"txval\":1000.00,\"rt\":18,"
            "\"camt\":90.00,\"samt\":90.00,\"csamt\":0.00},{\"sply_ty\":\"INTER\",\"pos\":\"27\","
            "\"typ\":\"E\",\"etin\":\"07AAACS1234E1ZW\",\"txval\":-10.00,\"rt\":3,\"iamt\":-0.30,"
            "\"csamt\":0.00}]"),
        std::string::npos);
    // net_issue is the total less the cancelled: 10 - 2 = 8 for the invoices. The credit notes
    // come first here although they were given second and have the higher doc_num.
    EXPECT_NE(
        text.find("\"doc_issue\":{\"doc_det\":[{\"doc_num\":5,\"docs\":[{\"num\":1,\"from\":\"C-1\",\"to\":"
                  "\"C-2\",\"totnum\":2,\"cancel\":0,\"net_issue\":2}]},{\"doc_num\":1,\"docs\":[{\"num\":1,"
                  "\"from\":\"S-1\",\"to\":\"S-10\",\"totnum\":10,\"cancel\":2,\"net_issue\":8}]}]}}"),
        std::string::npos);
    // Tables without rows are left out altogether, not written as empty lists. The search for a
    // blank works only because none of the texts written from this data contains one.
    for (const char* absent : {"\"b2cl\"", "\"cdnr\"", "\"cdnur\"", "\"supeco\"", " ", "\n"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(text.find(absent), std::string::npos);
    }
}

// The registered party has a GSTIN, yet its unknown state must still be refused: the writer may
// not fall back on the state code in the GSTIN.
TEST_F(JsonMonth, PlaceWithoutStateCodeFailsNamingTheVoucher) {
    const std::int64_t far_reg =
        party("Atlantis Imports", "Sundry Debtors", "Atlantis", mt::kGstinMaharashtra, "Regular");
    const std::int64_t far_unreg =
        party("Atlantis Walk-in", "Sundry Debtors", "Atlantis", "", "Unregistered");
    // Each case lands in another table. 200000.00 plus 36000.00 tax is 236000.00, above the limit
    // for B2C (Large), while 1000.00 to the same unregistered buyer goes to B2C (Others).
    struct Case {
        const char* name;
        std::int64_t party;
        std::int64_t amount;  // paise, taxable
    } cases[] = {
        {"B2B invoice", far_reg, 100000},
        {"B2C large invoice", far_unreg, 20000000},
        {"B2C (Others) line", far_unreg, 100000},
    };
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a day of its own, from 20261001 on, and is read for that day alone, so
        // an earlier case's voucher cannot be the one that is refused.
        const int date = 20261000 + day++;
        const std::int64_t tax = c.amount * 18 / 100;
        const std::int64_t id = save(
            "Sales", date, c.party,
            {e(c.party, c.amount + tax), e(sales, -c.amount, {line(widget, 1, c.amount)}), e(igst, -tax)});
        // Done outside the try block: collecting the data has to succeed, and the refusal must
        // come from the writer.
        const gst::Gstr1Data d = gst::gstr1_invoices(b, date, date);
        const std::string named = "Sales No. " + b.load_voucher(id).number + " of " + date_text(date);
        try {
            gst::write_gstr1_json(b, d);
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& err) {
            // The message must give both the state as typed and the voucher, so the user can find
            // what to correct. This holds for B2C (Others) too, where the file itself names no
            // vouchers.
            const std::string msg = err.what();
            EXPECT_NE(msg.find("\"Atlantis\""), std::string::npos) << msg;
            EXPECT_NE(msg.find(named), std::string::npos) << msg;
        }
    }
}

TEST_F(JsonMonth, MonthIsWrittenWholeAndAgreesWithItsData) {
    book_month();
    const gst::Gstr1Data d = gst::gstr1_invoices(b, kFrom, kTo);
    const std::string text = gst::write_gstr1_json(b, d);
    EXPECT_EQ(text.find("-0.00"), std::string::npos);
    const Json j = json_parse(text);
    EXPECT_EQ(j.get("fp").text, "092026");
    // Every table of the month is there with its documents.
    std::size_t b2b = 0, cdnr = 0;
    // Both tables are grouped by the other party's GSTIN, so the documents are counted inside the
    // groups.
    for (const Json& g : j.get("b2b").items) b2b += g.get("inv").items.size();
    for (const Json& g : j.get("cdnr").items) cdnr += g.get("nt").items.size();
    EXPECT_EQ(b2b, d.b2b.size());
    EXPECT_EQ(cdnr, d.cdnr.size());
    // Groups here go by place of supply. Only Cuttack's 118000.00 is above the limit; Pune's sale
    // of exactly 100000.00 would otherwise add a second group.
    EXPECT_EQ(j.get("b2cl").items.size(), 1u);
    EXPECT_EQ(j.get("b2cl").items[0].get("pos").text, "21");  // Orissa, by its alias
    EXPECT_EQ(j.get("cdnur").items.size(), d.cdnur.size());
    EXPECT_EQ(j.get("b2cs").items.size(), d.b2cs.size());
    EXPECT_EQ(j.get("hsn").get("hsn_b2b").items.size(), d.hsnb2b.size());
    EXPECT_EQ(j.get("hsn").get("hsn_b2c").items.size(), d.hsnb2c.size());
    const Json& eco = j.get("supeco").get("clttx");
    ASSERT_EQ(eco.items.size(), 1u);
    // The one sale through the operator bears 9000 paise of cess.
    EXPECT_EQ(eco.items[0].get("cess").text, "90.00");
    // The taxable values, to the paisa.
    std::int64_t ours = 0, written = 0;
    // Each line is turned into whole paise before adding, on both sides, so the sums can be
    // compared exactly without floating-point drift.
    for (const gst::GstDoc& doc : d.b2b)
        for (const gst::GstRateLine& l : doc.lines) ours += to_paise(l.taxable);
    for (const Json& g : j.get("b2b").items)
        for (const Json& inv : g.get("inv").items)
            for (const Json& item : inv.get("itms").items)
                written += to_paise(parse_double(item.get("itm_det").get("txval").text));
    EXPECT_EQ(written, ours);
}

}  // namespace
