// The shared texts of the Tally export: escaping, amounts, numbers, the file
// stem, the envelope and the GST rate block, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tally/xml_write.h"

namespace {

// Debits are positive in the books and negative in the file. Paise below ten keep their leading
// zero (5 gives -0.05) and zero has no sign. The smallest 64-bit value has no positive counterpart
// in its type, so plain negation would overflow; its text must still come out whole.
TEST(TallyTexts, AmountsHaveTallysSignAndTwoDecimals) {
    const struct {
        std::int64_t paise;
        const char* text;
    } cases[] = {{123456, "-1234.56"}, {-123456, "1234.56"}, {5, "-0.05"}, {0, "0.00"}, {100, "-1.00"},
                 {-100, "1.00"},       {7, "-0.07"},         {-7, "0.07"}, {std::numeric_limits<std::int64_t>::min(),
                                                                             "92233720368547758.08"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paise);
        EXPECT_EQ(tally::tally_amount(c.paise), c.text);
    }
}

// Numbers are rounded to four decimals: 12.34567 gives 12.3457 and 0.00004 gives 0. Only zeros
// after the point are dropped, so 10 stays 10. Negative zero keeps its sign here.
TEST(TallyTexts, NumbersDropTrailingZerosAndThePoint) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{2.5, "2.5"},     {3.0, "3"},      {0.125, "0.125"}, {1.0 / 3, "0.3333"}, {12.34567, "12.3457"},
                 {0, "0"},         {-0.0, "-0"},    {10, "10"},       {0.0001, "0.0001"},  {0.00004, "0"},
                 {100.5, "100.5"}, {-2.25, "-2.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tally::tally_number(c.v), c.text);
    }
    // A value too long for the 47-character text is cut, never overrun.
    EXPECT_LE(tally::tally_number(1e300).size(), 47u);
}

// Each character is replaced once. Escaping "&" after "<" would spoil the result, turning &lt;
// into &amp;lt;. Tabs, line breaks and multi-byte letters pass through untouched.
TEST(TallyTexts, EscapingTouchesOnlyTheFiveSpecialCharacters) {
    EXPECT_EQ(tally::xml_escape("A & B <C> \"D\" 'E'"), "A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos;");
    EXPECT_EQ(tally::xml_escape("गणेश\tline\nnext"), "गणेश\tline\nnext");
    EXPECT_EQ(tally::xml_element("NAME", "x"), "<NAME>x</NAME>");
}

TEST(TallyTexts, FileStemReplacesEveryByteThatIsNotAnAsciiLetterOrDigit) {
    // Runs are not shortened: space, ampersand, space and quote give four underscores, quote and
    // space give two, the slash one.
    EXPECT_EQ(tally::tally_file_stem("Ravi & \"Sons\" 2026/27"), "Ravi____Sons__2026_27");
    EXPECT_EQ(tally::tally_file_stem("गण"), "______");  // two letters of three bytes each
}

// With an empty body the REQUESTDATA tags still stand on lines of their own, the same text the
// voucher range test expects when no voucher falls in the range.
TEST(TallyTexts, EnvelopeIsExactAndEscapesTheCompanyName) {
    EXPECT_EQ(tally::tally_import_envelope("All Masters", "A&B \"Co\"", ""),
              "<ENVELOPE>\n<HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>\n<BODY><IMPORTDATA>\n"
              "<REQUESTDESC><REPORTNAME>All Masters</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>A&amp;B "
              "&quot;Co&quot;</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>\n<REQUESTDATA>\n</REQUESTDATA>\n"
              "</IMPORTDATA></BODY>\n</ENVELOPE>\n");
    EXPECT_EQ(tally::tally_message("<X/>"), "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n<X/>\n</TALLYMESSAGE>\n");
}

// CGST and SGST each take half the rate and IGST the whole: 18 gives 9, 9 and 18. The reference
// &#4; must not go through xml_escape, which would turn its "&" into &amp;.
TEST(TallyTexts, GstBlockSplitsTheRateAndKeepsTheRawCharacterReference) {
    EXPECT_EQ(tally::tally_gst_details(18, 20260401),
              "<GSTDETAILS.LIST><APPLICABLEFROM>20260401</APPLICABLEFROM><CALCULATIONTYPE>On Value</CALCULATIONTYPE>"
              "<TAXABILITY>Taxable</TAXABILITY><STATEWISEDETAILS.LIST><STATENAME>&#4; Any</STATENAME>"
              "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>CGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value"
              "</GSTRATEVALUATIONTYPE><GSTRATE>9</GSTRATE></RATEDETAILS.LIST>"
              "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>SGST/UTGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value"
              "</GSTRATEVALUATIONTYPE><GSTRATE>9</GSTRATE></RATEDETAILS.LIST>"
              "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>IGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value"
              "</GSTRATEVALUATIONTYPE><GSTRATE>18</GSTRATE></RATEDETAILS.LIST>"
              "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>");
    // An odd rate must keep its fraction when halved: 5 gives 2.5, where whole-number division
    // would give 2.
    EXPECT_NE(tally::tally_gst_details(5, 20260401).find("<GSTRATE>2.5</GSTRATE>"), std::string::npos);
}

}  // namespace
