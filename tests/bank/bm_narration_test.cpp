// Narration parsing: the UPI and transfer patterns, the party name offered for
// a new ledger, the party key, mobile numbers and the kind of a row, each in a
// table of the bank styles and edge cases they meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/match.h"
#include "tests/bank/bm_fixture.h"

namespace {

// Ties one narration to the answers of both parsers. The party, bank and id are compared only when
// upi or transfer is true, and they mean the UPI parts whenever upi is true, so a row should not
// set both flags. Where neither is set, the empty strings are fillers.
struct BmPatternCase {
    const char* name;
    std::string narration;
    bool upi;       // expected result of parse_upi_narration
    bool transfer;  // expected result of parse_transfer_narration
    // The bank keeps the letter case of the text, while a UPI id is lower-cased and cut at its
    // "@": Shree.T@oksbi gives shree.t. A transfer id is "xx" plus the digits after the mask, so
    // XXXXXX4321 gives xx4321.
    std::string party, bank, id;  // expected parts of the pattern that matches
};

TEST(BmNarration, PatternsFindNameBankAndId) {
    // The near misses fail on one part each: ABC where the reference needs digits, SBI where the
    // bank needs four letters, and 4321 with no X before it.
    const std::vector<BmPatternCase> cases{
        {"upi debit", "UPI/DR/412345678901/SHREE TRADERS/SBIN/Shree.T@oksbi/Payment", true, false, "SHREE TRADERS",
         "SBIN", "shree.t"},
        {"upi credit in lower case, blanks trimmed", "upi/cr/5012/ Ravi Kumar /hdfc/ RAVI99@YBL", true, false,
         "Ravi Kumar", "hdfc", "ravi99"},
        {"upi handle without domain", "UPI/CR/77/KAVERI/UTIB/kaveri", true, false, "KAVERI", "UTIB", "kaveri"},
        {"upi reference not digits", "UPI/DR/ABC/NAME/SBIN/x@ybl", false, false, "", "", ""},
        {"upi bank of three letters", "UPI/DR/123/NAME/SBI/x@ybl", false, false, "", "", ""},
        {"neft", "NEFT/N12345678/HDFC-XXXXXX4321-SHREE TRADERS/rent", false, true, "SHREE TRADERS", "HDFC", "xx4321"},
        {"imps lower case", "imps/998877/icic-xx12-Om Stores", false, true, "Om Stores", "icic", "xx12"},
        {"rtgs without masked digits", "RTGS/UTR1/SBIN-4321-OM", false, false, "", "", ""},
        {"empty", "", false, false, "", "", ""},
    };
    for (const BmPatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each parser gets its own parts, filled beforehand, so one that clears or half fills its
        // output before failing is caught. Empty parts would hide such a clearing.
        bank::NarrationParts upi{"keep", "keep", "keep"}, tr{"keep", "keep", "keep"};
        EXPECT_EQ(bank::parse_upi_narration(c.narration, upi), c.upi);
        EXPECT_EQ(bank::parse_transfer_narration(c.narration, tr), c.transfer);
        // With neither flag set this picks tr, but the next condition then skips the comparison.
        const bank::NarrationParts& got = c.upi ? upi : tr;
        if (c.upi || c.transfer) {
            EXPECT_EQ(got.name, c.party);
            EXPECT_EQ(got.bank, c.bank);
            EXPECT_EQ(got.id, c.id);
        }
        // A pattern that does not occur leaves the parts as they were.
        if (!c.upi) {
            EXPECT_EQ(upi.name + upi.bank + upi.id, "keepkeepkeep");
        }
        if (!c.transfer) {
            EXPECT_EQ(tr.name + tr.bank + tr.id, "keepkeepkeep");
        }
    }
}

// Shared by two tests: expected is a ledger name in title case in one and a lower-case party key
// in the other.
struct BmTextCase {
    const char* name;
    std::string narration;
    std::string expected;
};

TEST(BmNarration, PartyNameForNewLedger) {
    // "KAVERI FOODS " has 13 characters, so 148 digits make a piece of 161, one past the longest
    // that is read, and 147 make 160. The "/RAMA STORES" added in the table tells the outcomes
    // apart: a skipped piece gives Rama Stores, a piece that is read gives Kaveri Foods.
    const std::string long_piece = "KAVERI FOODS " + std::string(148, '1');  // 161 characters
    const std::string fits_piece = "KAVERI FOODS " + std::string(147, '1');  // 160 characters
    // Some rows fix which test wins: ATM and interest words give an empty name even with a party
    // in the text, and a matching UPI pattern whose name is 12345 ends the search instead of
    // trying the words. The least is four letters in total, so AB CD passes and AB C does not.
    const std::vector<BmTextCase> cases{
        {"atm at the start", "ATM/CASH/SHREE TRADERS", ""},
        {"interest anywhere", "Credit Interest from Shree Traders", ""},
        {"int.pd", "KAVERI FOODS INT.PD", ""},
        {"upi name in title case", "UPI/DR/412345678901/SHREE TRADERS/SBIN/Shree.T@oksbi/Payment", "Shree Traders"},
        {"title case after a full stop", "upi/cr/5012/ravi kumar.s/hdfc/ravi99@ybl", "Ravi Kumar.S"},
        {"upi name of digits only: no word scan", "UPI/DR/4123/12345/SBIN/abcd@ybl", ""},
        {"transfer name", "NEFT/N12345678/HDFC-XXXXXX4321-OM STORES/rent", "Om Stores"},
        {"stop words before, stop word ends", "TO SHREE TRADERS AND CO", "Shree Traders"},
        {"six words skip the piece", "ONE TWO THREE FOUR FIVE SIX/KAVERI FOODS", "Kaveri Foods"},
        {"piece of three characters skipped", "ABC/KAVERI", "Kaveri"},
        {"piece of 161 characters skipped", long_piece + "/RAMA STORES", "Rama Stores"},
        {"piece of 160 characters read", fits_piece + "/RAMA STORES", "Kaveri Foods"},
        {"apostrophe kept, lone & ends", "NEFT-D'SOUZA & SONS", "D'souza"},
        {"two short words of four letters", "AB CD", "Ab Cd"},
        {"too few letters", "AB C", ""},
        {"pieces split at * : ; @ |", "BY*MOB:123;X|SHREE@OKSBI", "Shree"},
        {"hyphenated upi", "UPI-SHREE TRADERS-shree.t@okhdfcbank-HDFC0001234-412345678901-Payment", "Shree Traders"},
        {"upi to a merchant", "UPI/P2M/412345678901/SHREE TRADERS/UPI/AXIS BANK", "Shree Traders"},
        {"upi without direction", "UPI/SHREE TRADERS/412345678901/Payment", "Shree Traders"},
        {"mobile money transfer", "MMT/IMPS/412345678901/Payment/RAVI KUMAR/SBIN0001234", "Ravi Kumar"},
        {"transfer with a utr", "TO TRANSFER-NEFT UTR NO: SBIN123456789012-RAVI KUMAR", "Ravi Kumar"},
        {"empty", "", ""},
    };
    for (const BmTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bank::narration_party_name(c.narration), c.expected);
    }
}

TEST(BmNarration, PartyKeyAndUpiId) {
    // The order of the searches matters. In the row with the handle abc, three characters are too
    // few for a pattern key, and the @ search then wins over the mobile number that follows. In
    // 915876543210 the ten digits after 91 start with 5, so the key falls through to the words and
    // becomes "call".
    const std::vector<BmTextCase> cases{
        {"upi pattern id", "UPI/DR/412345678901/SHREE TRADERS/SBIN/Shree.T@oksbi/Payment", "shree.t"},
        {"upi handle of 3 falls to the @ search", "UPI/DR/4123/RAMA/SBIN/abc@ybl/9876543210", "abc@ybl"},
        {"transfer", "NEFT/N12345678/HDFC-XXXXXX4321-SHREE TRADERS/rent", "shree traders xx4321"},
        {"@ search keeps a short numeric tail", "paid to pay-ab-12@okaxis", "ab-12@okaxis"},
        {"@ search without an earlier dash", "x-12@ybl sent", "x-12@ybl"},
        {"@ search long tail after the dash", "MOB-rama.k@okicici", "rama.k@okicici"},
        {"@ search: -ab is too short", "-ab@ybl", "ybl"},
        {"@ search: domain too short", "mail ab12@x", "mail"},
        {"mobile from 91 and ten digits", "IMPS 919876543210 RAVI", "9876543210"},
        {"91 and a number starting 5 is no mobile", "CALL 915876543210", "call"},
        {"hyphenated upi: the id after the name", "UPI-SHREE TRADERS-shree.t@okhdfcbank-HDFC0001234-412345678901-Pay",
         "shree.t@okhdfcbank"},
        {"upi to a merchant: words", "UPI/P2M/412345678901/SHREE TRADERS/UPI/AXIS BANK", "shree traders axis"},
        {"mobile money transfer: words", "MMT/IMPS/412345678901/Payment/RAVI KUMAR/SBIN0001234", "mmt ravi kumar"},
        {"transfer with a utr: words", "TO TRANSFER-NEFT UTR NO: SBIN123456789012-RAVI KUMAR", "sbin ravi kumar"},
        {"word key stops at three words", "NEFT CR FROM SHREE TRADERS PVT LTD MUMBAI OFFICE", "shree traders mumbai"},
        {"empty", "", ""},
    };
    for (const BmTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = bank::party_key(c.narration);
        EXPECT_EQ(key, c.expected);
        // The UPI id follows from the key, so the table has no column for it: a key with an "@"
        // must come back unchanged, and one without, such as shree.t from the UPI pattern, must
        // give an empty id.
        EXPECT_EQ(bank::narration_upi_id(c.narration), key.find('@') != std::string::npos ? key : "");
    }
}

TEST(BmNarration, MobileNumbers) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    // A run of digits counts as a whole: 919123456789 loses its 91, 5876543210 fails on its first
    // digit, and the eleven digits of 98765432101 are not cut to ten. In +91-9876543210 the dash
    // ends the first run, so the ten digits stand alone.
    const std::vector<Case> cases{
        {"ten digits, 91 + ten, others ignored", "9876543210 and 919123456789 and 5876543210 and 98765432101",
         {"9876543210", "9123456789"}},
        {"in order, repeats kept", "ph:6000000000/7000000000/6000000000", {"6000000000", "7000000000", "6000000000"}},
        {"+91- written apart", "+91-9876543210", {"9876543210"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bank::mobile_numbers(c.text), c.expected);
    }
}

TEST(BmNarration, RowKinds) {
    struct Case {
        const char* name;
        std::string narration;
        // Negative is money out, zero or more is money in; the sign decides whether EMI and
        // charges words count.
        std::int64_t amount;
        std::string expected;
    };
    // PREMIUM holds the letters EMI, so a plain search for them would make it an instalment; the
    // blank or slash after the word prevents that. CASH alone is not enough either, as CASH PAID
    // TO RAVI shows.
    const std::vector<Case> cases{
        {"loan disbursed", "LOAN DISB 4455", 5000000, "loan"},
        {"savings interest", "SB INT CREDIT", 1234, "interest"},
        {"interest on a zero amount counts as money in", "Interest", 0, "interest"},
        {"emi out", "EMI 5/24 HOME", -2500000, "emi"},
        {"lender's name", "BAJAJ FINSERV", -250000, "emi"},
        {"emi needs its blank or slash", "PREMIUM", -10000, ""},
        {"nach in is no emi", "NACH CR DIVIDEND", 5000, ""},
        {"sms charges", "SMS ALERT CHGS", -5900, "charges"},
        {"charges words on money in are no charges", "CHARGE REVERSAL", 5900, ""},
        {"atm withdrawal", "ATM WDL MG ROAD", -200000, "cash"},
        {"cash deposit", "CASH DEPOSIT BRANCH", 500000, "cash"},
        {"cash without atm, wdl, withdraw or dep", "CASH PAID TO RAVI", -10000, ""},
        {"self cheque", "CHQ PAID SELF", -10000, "cash"},
        {"upi", "UPI/DR/1/RAVI/SBIN/ravi@ybl", -10000, "upi"},
        {"bhim", "paid via bhim", -10000, "upi"},
        {"an @ alone", "ravi@ybl", 10000, "upi"},
        {"empty", "", -100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bank::row_kind(bm::txn(20260405, c.narration, c.amount)), c.expected);
    }
}

// A pattern never walks an unbounded text: a narration of 200,000 characters is
// cut first (the standard library's matcher recurses per character and would
// run out of stack), and a marker beyond the cut is not seen.
TEST(BmNarration, LongNarrationIsCutBeforeThePatterns) {
    // The cut falls inside the run of A, so the bank and handle that the pattern needs are gone.
    // The word scan passes over that run as longer than 160 characters and gets as far as ravi.
    const std::string huge = "UPI/DR/1/" + std::string(200000, 'A') + "/SBIN/ravi@ybl";
    bank::NarrationParts parts;
    EXPECT_FALSE(bank::parse_upi_narration(huge, parts));
    EXPECT_EQ(bank::narration_party_name(huge), "Ravi");  // the word scan reads the pieces without a pattern
    EXPECT_EQ(bank::party_key(huge), "ravi@ybl");  // the @ search reads the whole text without a pattern

    // Blanks up to the limit put the first letter of the marker just past the cut.
    const std::string late = std::string(bank::kPatternTextLimit, ' ') + "UPI/DR/1/RAVI/SBIN/ravi.k@ybl";
    EXPECT_FALSE(bank::parse_upi_narration(late, parts));
    // The same narration with the padding behind it must match, which shows that length alone is
    // no reason to fail.
    const std::string early = "UPI/DR/1/RAVI/SBIN/ravi.k@ybl" + std::string(200000, ' ');
    // Stops the test on failure, because the id below means something only after a match.
    ASSERT_TRUE(bank::parse_upi_narration(early, parts));
    EXPECT_EQ(parts.id, "ravi.k");
}

}  // namespace
