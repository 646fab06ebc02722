// Payment modes, job statuses, the GST split of an expense bill, typed serial
// numbers, money entries and expense bills told apart, bill labels and the
// payroll month text.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "quick/conventions.h"
#include "quick/labels.h"
#include "quick/salary_month.h"
#include "quick_fixture.h"

namespace {

using Texts = std::vector<std::string>;

TEST(QuickVocabulary, PayModesBankModesAndJobStatuses) {
    EXPECT_EQ(quick::pay_modes(false), (Texts{"Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card"}));
    // The lists are compared element by element, so the order of the modes is checked too; asking
    // with true adds "Finance" at the end and moves nothing else.
    EXPECT_EQ(quick::pay_modes(true),
              (Texts{"Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card", "Finance"}));
    // Taking the address compiles only while pay_modes returns a reference; equal addresses show
    // that both calls hand out the same vector.
    EXPECT_EQ(&quick::pay_modes(true), &quick::pay_modes(true));  // kept, not built again
    struct Case {
        const char* mode;
        bool bank;
    };
    // The whole text must match, capitals and spaces included: "upi" and "Card " are refused.
    // "UPI" alone counts as a bank mode although pay_modes does not offer it, while "Finance" is
    // offered but is no bank mode.
    const Case cases[] = {{"UPI", true},  {"UPI / Merchant QR", true}, {"Bank Transfer", true}, {"Cheque", true},
                          {"Card", true}, {"upi", false},              {"Cash", false},         {"Finance", false},
                          {"", false},    {"Card ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(quick::is_bank_mode(c.mode), c.bank);
    }
    EXPECT_EQ(quick::job_statuses(),
              (Texts{"Open", "In Progress", "Waiting for Parts", "Done", "Delivered", "Cancelled"}));
}

TEST(QuickVocabulary, SerialsAreSplitAtNewLinesCommasAndSemicolons) {
    struct Case {
        const char* typed;
        Texts serials;
    };
    // Pieces left empty between separators are dropped, so "A1,,A2" gives two serials. Spaces and
    // carriage returns around a piece go, but the space inside "X 1" stays. A serial typed twice
    // is kept twice, so split_serials cannot be relied on to remove duplicates.
    const Case cases[] = {
        {"A1, A2;A3\nA4", {"A1", "A2", "A3", "A4"}},
        {"A1,,A2", {"A1", "A2"}},
        {"   \t ", {}},
        {"", {}},
        {"X 1\r\nX 2\r\n", {"X 1", "X 2"}},
        {"S9;S9", {"S9", "S9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(quick::split_serials(c.typed), c.serials);
    }
}

TEST(QuickVocabulary, SalaryMonthText) {
    struct Case {
        int month;
        const char* text;
    };
    // The month is year times 100 plus month: 202604 gives month 4 and year 26, hence "Apr-26".
    // Zero and below read "Advance". A month outside 1 to 12 gives question marks and still shows
    // the year: the largest int, 2147483647, has month 47 and year 21474836, whose last two digits
    // are 36. The question marks are escaped because two of them before a hyphen form a trigraph.
    const Case cases[] = {{202604, "Apr-26"}, {202512, "Dec-25"}, {200001, "Jan-00"}, {0, "Advance"},
                          {-5, "Advance"},    {202613, "?\?\?-26"}, {std::numeric_limits<int>::max(), "?\?\?-36"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(salary_month_text(c.month), c.text);
    }
}

class QuickLabels : public qt::QuickCompany {};

TEST_F(QuickLabels, ExpenseTaxSplitsWithinOrAcrossStates) {
    b.company.state = "Rajasthan";
    Ledger far;
    far.name = "Delhi Supplier";
    far.grp = b.group_id_by_name("Sundry Creditors");
    far.state = "Delhi";
    const std::int64_t delhi = b.save_ledger(far);
    // Starting from a fresh Ledger keeps anything set for the Delhi supplier out of the second
    // save.
    far = Ledger();
    far.name = "Jaipur Supplier";
    far.grp = b.group_id_by_name("Sundry Creditors");
    far.state = "Rajasthan";
    const std::int64_t jaipur = b.save_ledger(far);

    struct Case {
        const char* name;
        std::int64_t amount;
        double rate;
        const char* place;
        std::int64_t supplier;
        // There is no column for sgst, as both halves must be equal; the loop checks sgst against
        // cgst as well.
        std::int64_t cgst, igst, total;
        bool inter;
    };
    // A typed place decides first, then the supplier's state, and with neither the bill is within
    // the state. So "  RAJASTHAN " beats the Delhi supplier, after trimming and ignoring capitals.
    // Within the state each half is rounded by itself: 101 at 1% is 0.505 a half, giving 1 and 1
    // and a total of 103, while 101 at 12.5% is 6.3125 a half, giving 6 and 6 and a total of 113.
    const Case cases[] = {
        {"18% within the state", 100000, 18, "", 0, 9000, 0, 118000, false},
        {"18% across states", 100000, 18, "Delhi", 0, 0, 18000, 118000, true},
        {"5 paise at 5% within", 5, 5, "", 0, 0, 0, 5, false},
        {"5 paise at 5% across", 5, 5, "Gujarat", 0, 0, 0, 5, true},
        {"1.01 at 1%: halves round up", 101, 1, "", 0, 1, 0, 103, false},
        {"own state typed with spaces and capitals", 100000, 12, "  RAJASTHAN ", delhi, 6000, 0, 112000, false},
        {"supplier of another state", 100000, 28, "", delhi, 0, 28000, 128000, true},
        {"supplier of the same state", 100000, 28, "", jaipur, 14000, 0, 128000, false},
        {"no place, no supplier", 100000, 40, "", 0, 20000, 0, 140000, false},
        {"rate 0 still decides the state", 100000, 0, "Delhi", 0, 0, 0, 100000, true},
        {"negative rate gives no tax", 100000, -5, "", 0, 0, 0, 100000, false},
        {"rate 0.25 across", 1000000, 0.25, "Goa", 0, 0, 2500, 1002500, true},
        {"rate 12.5 within, a half each", 101, 12.5, "", 0, 6, 0, 113, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick::Expense e;
        e.amount = c.amount;
        e.gst_rate = c.rate;
        e.place_of_supply = c.place;
        e.supplier = c.supplier;
        const quick::ExpenseTax t = quick::expense_tax(b, e);
        EXPECT_EQ(t.taxable, c.amount);
        EXPECT_EQ(t.cgst, c.cgst);
        EXPECT_EQ(t.sgst, c.cgst);
        EXPECT_EQ(t.igst, c.igst);
        EXPECT_EQ(t.total, c.total);
        EXPECT_EQ(t.inter_state, c.inter);
    }

    // The amount alone is at the limit, so adding 18% must end in an error and not in a total
    // above kMaxPaise.
    quick::Expense huge;
    huge.amount = quick::kMaxPaise;
    huge.gst_rate = 18;
    EXPECT_EQ(error_of([&] { quick::expense_tax(b, huge); }), "Total is too large");
    huge.gst_rate = std::numeric_limits<double>::quiet_NaN();  // no tax, as a rate of 0 or below
    // A NaN compares false with everything, so a plain test for a rate of 0 or below would not
    // catch it. The result also shows that a total of exactly kMaxPaise is accepted.
    EXPECT_EQ(quick::expense_tax(b, huge).total, quick::kMaxPaise);
}

TEST_F(QuickLabels, MoneyEntriesAndExpenseBillsAreToldApart) {
    const std::int64_t receipt = voucher_row("Receipt", "1");
    const std::int64_t payment = voucher_row("Payment", "2");
    const std::int64_t journal = voucher_row("Journal", "3");
    const std::int64_t quick_out = voucher_row("Journal", "4");
    // The direction is the text before the first bar, here "expense"; this record is what turns a
    // plain Journal into a money entry.
    b.set_meta(quick::meta_key("qmoney.", quick_out), "expense|account|0|Cash|");
    const std::int64_t odd = voucher_row("Journal", "5");
    // Without a bar the whole record is the direction.
    b.set_meta(quick::meta_key("qmoney.", odd), "out");

    struct Case {
        const char* name;
        std::int64_t voucher;
        bool money;
        const char* direction;
    };
    const Case cases[] = {
        {"classic receipt", receipt, true, "in"},       {"classic payment", payment, true, "out"},
        {"plain journal", journal, false, "untouched"}, {"quick expense paid", quick_out, true, "expense"},
        {"record without a bar", odd, true, "out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows that a voucher which is no money entry leaves the caller's string as it
        // was.
        std::string direction = "untouched";
        EXPECT_EQ(quick::is_money_entry(b, c.voucher, &direction), c.money);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(quick::is_money_entry(b, c.voucher), c.money);
    }
    EXPECT_EQ(error_of([&] { quick::is_money_entry(b, 999999); }), "Voucher not found");

    const std::int64_t bill = voucher_row("Purchase", "Exp-3", 20260501, "778");
    // The first field tells an asset from a plain expense: 0 here, 1 in the asset's record below.
    b.set_meta(quick::meta_key("qexp.", bill), "0|18|1|0|1000000|0");
    const std::int64_t asset = voucher_row("Journal", "Asset-1");
    b.set_meta(quick::meta_key("qexp.", asset), "1|18|1|0|6000000|42");
    const std::int64_t cleared = voucher_row("Purchase", "7");
    // An empty record counts as none, so this Purchase is no expense bill.
    b.set_meta(quick::meta_key("qexp.", cleared), "");
    // Starting from true proves that the first call really writes false.
    bool is_asset = true;
    EXPECT_TRUE(quick::is_expense_bill(b, bill, &is_asset));
    EXPECT_FALSE(is_asset);
    EXPECT_TRUE(quick::is_expense_bill(b, asset, &is_asset));
    EXPECT_TRUE(is_asset);
    EXPECT_FALSE(quick::is_expense_bill(b, cleared, &is_asset));
    // An unknown voucher is simply no expense bill here, whereas is_money_entry throws for the
    // same id.
    EXPECT_FALSE(quick::is_expense_bill(b, 999999));
}

TEST_F(QuickLabels, BillLabelsNameTheVoucherBehindTheBill) {
    const std::int64_t sale = voucher_row("Sales", "15");
    const std::int64_t purchase = voucher_row("Purchase", "P-2", 20260501, "INV/88");
    const std::int64_t expense = voucher_row("Purchase", "Exp-3", 20260501, "778");
    b.set_meta(quick::meta_key("qexp.", expense), "0|18|1|0|1000000|0");
    const std::int64_t sret = voucher_row("Credit Note", "4");
    const std::int64_t pret = voucher_row("Debit Note", "5");
    const std::int64_t journal = voucher_row("Journal", "J-9");
    const std::int64_t orphan = voucher_row("Journal", "J-10");
    exec_sql(b.db, "PRAGMA foreign_keys=OFF");
    exec_sql(b.db, "UPDATE vouchers SET vtype=987654 WHERE id=" + std::to_string(orphan));
    exec_sql(b.db, "PRAGMA foreign_keys=ON");

    struct Case {
        const char* name;
        quick::Bill bill;
        const char* label;
    };
    // The bill's own name is looked at first: "sal:" with a month and "Opening Balance" win even
    // when a voucher id is given. With no voucher the name is shown as it is. Otherwise the
    // voucher decides and names such as "x" or "#v" do not appear; the supplier's number follows
    // in brackets for purchases and expense bills.
    const Case cases[] = {
        {"salary month", {"sal:202604", sale, 0, 0}, "Salary Apr-26"},
        {"salary advance", {"sal:0", 0, 0, 0}, "Salary Advance"},
        {"opening with a voucher id", {"Opening Balance", sale, 0, 0}, "Opening Balance"},
        {"no voucher", {"Old-7", 0, 0, 0}, "Old-7"},
        {"sale", {"Sale-15", sale, 0, 0}, "Sale 15"},
        {"purchase with the supplier's number", {"x", purchase, 0, 0}, "Purchase P-2 (INV/88)"},
        {"expense bill", {"Exp-3", expense, 0, 0}, "Expense bill Exp-3 (778)"},
        {"sale return", {"#v", sret, 0, 0}, "Sale Return 4"},
        {"purchase return", {"#v", pret, 0, 0}, "Purchase Return 5"},
        {"other type by its name", {"#v", journal, 0, 0}, "Journal J-9"},
        {"type gone", {"#v", orphan, 0, 0}, "Bill J-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quick::bill_source_name(b, c.bill), c.label);
    }
    // A voucher id that leads nowhere is an error; the label does not fall back to the bill's
    // name.
    EXPECT_EQ(error_of([&] { quick::bill_source_name(b, quick::Bill{"Sale-1", 999999, 0, 0}); }), "Voucher not found");
}

}  // namespace
