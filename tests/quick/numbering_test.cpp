// Numbering by series: the default numbering for a blank or "default" series,
// the highest count among a type's numbers that are exactly the series and
// digits, counts too large for 64 bits skipped (never wrapped into a small
// number that would be given out again), and a saved voucher's place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quick/conventions.h"
#include "quick/numbering.h"
#include "quick_fixture.h"

namespace {

// These tests put voucher rows into the company's book and compare what next_doc_number answers
// for a kind and a series, since the next number is worked out from the saved vouchers. The last
// test reads a voucher's branch and tender back through voucher_place. Rows stay in the book
// within a test, so a test with several cases clears them between cases.
class QuickNumbering : public qt::QuickCompany {};

TEST_F(QuickNumbering, DefaultSeriesUseTheVoucherTypesOwnNumbering) {
    voucher_row("Sales", "41");
    // The expected number is asked from the book instead of being written out, so the test holds
    // for whatever format the voucher type uses.
    const std::string own = b.next_voucher_number(quick::vtype_id(b, quick::kSale));
    ASSERT_FALSE(own.empty());
    // The word is matched without regard to case, and tabs and line ends around it are trimmed
    // like spaces.
    for (const char* series : {"", "   ", "Default", " default ", "DEFAULT", "\tdEfAuLt\r\n"}) {
        SCOPED_TRACE(std::string("[") + series + "]");
        EXPECT_EQ(quick::next_doc_number(b, quick::kSale, series), own);
    }
}

TEST_F(QuickNumbering, NextNumberIsOneAboveTheHighestCountOfTheSeries) {
    struct Case {
        const char* name;
        std::vector<const char*> sale_numbers;
        const char* series;
        const char* expected;
    };
    // In the first case 9, 12 and 10 count: "inv-50" differs in case, "INV-" has no digits and
    // "INV-7A" ends in a letter, so 12 gives 13, written without the zeros. Read as a LIKE
    // pattern, "A%-" would also take in AB-9 and give 10 instead of 4. The 64-bit limit is on the
    // value and not on the length, so a long run of zeros before 42 still reads as 42.
    const Case cases[] = {
        {"counts, zeros, case, bare prefix and non-digits",
         {"INV-9", "INV-0012", "inv-50", "INV-", "INV-7A", "INV-10"}, "INV-", "INV-13"},
        {"nothing yet", {"A-1"}, "B/", "B/1"},
        {"spaces around the series", {"INV-4"}, " INV- ", "INV-5"},
        {"wildcards in the series are plain text", {"A%-3", "AB-9", "A_-2", "AX-8"}, "A%-", "A%-4"},
        {"a count beyond 64 bits is skipped", {"S-99999999999999999999", "S-5"}, "S-", "S-6"},
        {"the largest count is skipped, its successor would not fit", {"S-9223372036854775807", "S-7"}, "S-", "S-8"},
        {"the count below it still gives the largest", {"S-9223372036854775806"}, "S-", "S-9223372036854775807"},
        {"many leading zeros still read", {"S-000000000000000000000000042"}, "S-", "S-43"},
        {"a sign is no digit", {"S-+5", "S--3", "S- 4"}, "S-", "S-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers left from the case before would raise the count of a later case with the same
        // series.
        exec_sql(b.db, "DELETE FROM vouchers");
        for (const char* n : c.sale_numbers) voucher_row("Sales", n);
        EXPECT_EQ(quick::next_doc_number(b, quick::kSale, c.series), c.expected);
    }
}

TEST_F(QuickNumbering, EachKindCountsItsOwnVouchersOnly) {
    voucher_row("Sales", "INV-3");
    voucher_row("Purchase", "INV-99");
    voucher_row("Credit Note", "INV-40");
    const std::int64_t cancelled = voucher_row("Sales", "INV-7", 20270101);
    // A cancelled or optional voucher still holds its number: INV-7 counts, so the next sale is
    // INV-8 and not INV-4.
    exec_sql(b.db, "UPDATE vouchers SET cancelled=1, optional=1 WHERE id=" + std::to_string(cancelled));
    EXPECT_EQ(quick::next_doc_number(b, quick::kSale, "INV-"), "INV-8");
    EXPECT_EQ(quick::next_doc_number(b, quick::kPurchase, "INV-"), "INV-100");
    EXPECT_EQ(quick::next_doc_number(b, quick::kSaleReturn, "INV-"), "INV-41");
    EXPECT_EQ(quick::next_doc_number(b, quick::kPurchaseReturn, "INV-"), "INV-1");

    // The type is renamed by SQL, behind the company object, so load_masters has to read it in
    // again. A blank series must give the same error as a named one.
    exec_sql(b.db, "UPDATE vtypes SET name='Debit Memo' WHERE name='Debit Note'");
    b.load_masters();
    EXPECT_EQ(error_of([&] { quick::next_doc_number(b, quick::kPurchaseReturn, "INV-"); }),
              "Voucher type Debit Note is missing");
    EXPECT_EQ(error_of([&] { quick::next_doc_number(b, quick::kPurchaseReturn, ""); }),
              "Voucher type Debit Note is missing");
}

// The series is bound as a value: a quote in it is plain text, never SQL.
TEST_F(QuickNumbering, ASeriesWithQuotesIsOnlyText) {
    voucher_row("Sales", "O'B-4");
    EXPECT_EQ(quick::next_doc_number(b, quick::kSale, "O'B-"), "O'B-5");
    // O'B-4 does not begin with this series, so counting starts at 1.
    EXPECT_EQ(quick::next_doc_number(b, quick::kSale, "x' OR 1=1 --"), "x' OR 1=1 --1");
}

TEST_F(QuickNumbering, VoucherPlaceFillsBranchAndTenderOrLeavesThem) {
    const std::int64_t v = voucher_row("Sales", "1", 20260501, "", 4, 9);
    const std::int64_t none = voucher_row("Sales", "2");
    // A NULL branch must read as 0, overwriting the 4 left in the variable by the call before.
    exec_sql(b.db, "UPDATE vouchers SET branch=NULL WHERE id=" + std::to_string(none));
    std::int64_t branch = -1, tender = -1;
    quick::voucher_place(b, v, branch, tender);
    EXPECT_EQ(branch, 4);
    EXPECT_EQ(tender, 9);
    quick::voucher_place(b, none, branch, tender);
    EXPECT_EQ(branch, 0);
    EXPECT_EQ(tender, 0);
    // For an id that does not exist both variables keep what they held, so a caller must set its
    // defaults before the call.
    branch = -1;
    tender = 7;
    quick::voucher_place(b, 999999, branch, tender);
    EXPECT_EQ(branch, -1);
    EXPECT_EQ(tender, 7);
}

}  // namespace
