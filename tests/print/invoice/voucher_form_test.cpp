// The payment / receipt and journal forms drawn on a recording page: which
// ledgers stand under "Account :" and "Through :", the captions by type, the
// Dr / Cr or By / To prefixes, and long vouchers running on over pages with
// totals and words that cover every line.
#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "print/layouts/invoice.h"
#include "print/layouts/text.h"
#include "print/layouts/voucher_layout.h"
#include "tests/print/invoice/invoice_fixture.h"

using namespace prt;
using namespace invtest;

namespace {

class VoucherForm : public InvoiceBooks {
protected:
    Recorder draw(const Voucher& v) {
        Recorder p;
        print_copies(p, b, v);
        return p;
    }
};

std::string words(std::int64_t paise) { return "INR " + amount_in_words(paise).substr(14); }

}  // namespace

TEST_F(VoucherForm, PaymentReceiptAndContraNameTheirAccounts) {
    struct Case {
        const char* name;
        const char* type;
        std::vector<std::pair<std::string, std::int64_t>> lines;
        const char* account;  // the ledger under "Account :", with the amount
        const char* through;  // the ledger under "Through :"
        const char* caption;  // left of "Authorised Signatory"
    } cases[] = {
        {"receipt", "Receipt", {{"Cash", 118000}, {"Ravi Traders", -118000}}, "Ravi Traders", "Cash",
         "Received by :"},
        {"payment", "Payment", {{"Rent", 118000}, {"HDFC Bank", -118000}}, "Rent", "HDFC Bank",
         "Receiver's Signature :"},
        {"contra", "Contra", {{"Cash", 118000}, {"HDFC Bank", -118000}}, "Cash", "HDFC Bank", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v = plain(c.type, c.lines);
        v.entries[0].bills.push_back({0, "Agst Ref", "INV-7", 0, 118000});
        v.number = "12";
        Recorder p = draw(v);
        ASSERT_EQ(p.begun, 1);
        EXPECT_TRUE(p.has(std::string(c.type) + " Voucher"));
        const auto account = p.find(c.account), through = p.find(c.through);
        ASSERT_EQ(account.size(), 1u);
        ASSERT_EQ(through.size(), 1u);
        EXPECT_LT(p.find("Account :")[0].y, account[0].y);
        EXPECT_LT(account[0].y, p.find("Through :")[0].y);
        EXPECT_LT(p.find("Through :")[0].y, through[0].y);
        EXPECT_TRUE(p.has("\u20B9 1,180.00"));
        EXPECT_TRUE(p.has("INR One Thousand One Hundred Eighty Only"));
        EXPECT_EQ(p.has("Agst Ref  INV-7   1,180.00"), std::string(c.type) != "Receipt");
        EXPECT_TRUE(p.has(c.caption));
        EXPECT_TRUE(p.has("12"));
    }
}

TEST_F(VoucherForm, JournalPrefixesFollowTheCompanySwitch) {
    Voucher v = plain("Journal", {{"Rent", 250050}, {"Ravi Traders", -250050}});
    Recorder p = draw(v);
    EXPECT_TRUE(p.has("Dr "));
    EXPECT_TRUE(p.has("Cr "));
    EXPECT_TRUE(p.has("No. : -"));  // no number
    EXPECT_EQ(p.find("2,500.50").size(), 4u);  // the line and the total on each side
    b.set_meta("f_toby", "1");
    Recorder q = draw(v);
    EXPECT_TRUE(q.has("By "));
    EXPECT_TRUE(q.has("To "));
    EXPECT_FALSE(q.has("Dr "));
    // A voucher whose type is gone prints on the journal form.
    v.vtype = 999999;
    EXPECT_TRUE(draw(v).has(" Voucher"));
}

// More lines than one page holds: the form runs on, every line is printed
// once and the totals and words cover all of them.
TEST_F(VoucherForm, LongVouchersContinueOnANewPage) {
    struct Case {
        const char* type;
        const char* total_text_prefix;  // how the total is printed
    } cases[] = {{"Payment", "\u20B9 "}, {"Receipt", "\u20B9 "}, {"Journal", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const bool receipt = std::string(c.type) == "Receipt";
        std::vector<std::pair<std::string, std::int64_t>> lines;
        std::int64_t sum = 0;
        std::vector<std::string> names;
        for (int i = 0; i < 90; ++i) {
            std::string name = "Expense " + std::to_string(i + 1);
            if (!b.ledger_by_name(name)) ledger(b, name, "Indirect Expenses");
            const std::int64_t amount = 10000 + i * 37;
            lines.push_back({name, receipt ? -amount : amount});
            names.push_back(name);
            sum += amount;
        }
        lines.push_back({"HDFC Bank", receipt ? sum : -sum});
        Voucher v = plain(c.type, lines);
        v.narration = "Monthly expenses";
        Recorder p = draw(v);
        ASSERT_GE(p.begun, 2);
        EXPECT_EQ(p.find("continued to page 2").size(), 1u);
        EXPECT_EQ(p.find(std::string(c.type) + " Voucher (page 2)").size(), 1u);
        for (const std::string& n : names) {
            const auto at = p.find(n);
            ASSERT_EQ(at.size(), 1u) << n;
            EXPECT_LT(at[0].y, p.height - 40) << n;
        }
        const std::string total = std::string(c.total_text_prefix) + format_paise(sum);
        ASSERT_FALSE(p.find(total).empty());
        EXPECT_EQ(p.find(total).back().page, p.begun - 1);
        EXPECT_TRUE(p.has(words(sum)));
        if (std::string(c.type) == "Journal") {
            EXPECT_EQ(p.find(format_paise(sum)).size(), 3u) << "Dr = Cr: the bank line and both totals";
        }
    }
}

TEST_F(VoucherForm, StockJournalPrintsItsItemLinesAndEmptyTotals) {
    Voucher v;
    v.vtype = type_of("Stock Journal");
    v.date = 20260415;
    InvLine out, in;
    out.item = b.item_by_name("Widget")->id;
    out.qty = 2;
    out.amount = 20000;
    out.role = 1;
    in = out;
    in.item = b.item_by_name("Gadget")->id;
    in.role = 2;
    v.inv = {out, in};
    Recorder p = draw(v);
    EXPECT_TRUE(p.has("Widget   2 Nos  (consumed)"));
    EXPECT_TRUE(p.has("Gadget   2 Nos  (produced)"));
    EXPECT_TRUE(p.has("INR Zero Only"));
    // The totals stand at 274 (rule at 263) for a short voucher.
    EXPECT_TRUE(p.has("Amount (in words) :"));
    EXPECT_DOUBLE_EQ(p.find("Amount (in words) :")[0].y, 272 + 14);
}
