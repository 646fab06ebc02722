// Payments in and out: allocations against bills with the rest as an advance
// or on account, settling by discount alone, payments through other accounts
// as journals, a change of voucher type, bills prepared by bill_ref, the wide
// running sum of settled bills, and loading payments back.
#include <gtest/gtest.h>

#include "quick/bills.h"
#include "quick/labels.h"
#include "quick/load.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "q2_fixture.h"

namespace {

using q2t::QuickBooks;
using quick::Money;

class QuickMoney : public QuickBooks {
public:
    // A sale of the amount (paise, no GST) to the party; returns its id.
    std::int64_t sale(std::int64_t party_id, std::int64_t paise, int date = 20260510) {
        quick::Doc d = doc(quick::kSale, party_id, {line(plain, 1, static_cast<double>(paise) / 100)}, {}, date);
        return quick::save_doc(b, d);
    }
    Money receipt(std::int64_t party_id, std::int64_t amount, std::int64_t account = 0) {
        Money m;
        m.direction = "in";
        m.party = party_id;
        m.amount = amount;
        m.account = account;
        m.date = 20260601;
        return m;
    }
};

TEST_F(QuickMoney, ReceiptSettlesBillsAndKeepsTheRest) {
    sale(ravi, 60000);
    sale(ravi, 30000);
    struct Case {
        const char* type;
        const char* rest;
    };
    for (const Case& c : {Case{"invoice", "Advance|Adv-"}, Case{"account", "On Account|"}}) {
        SCOPED_TRACE(c.type);
        Money m = receipt(ravi, 100000);
        m.payment_type = c.type;
        m.bills = {{"Sale-1", 60000}, {"Sale-2", 30000}};
        const std::int64_t id = quick::save_money(b, m);
        EXPECT_EQ(m.id, id);
        EXPECT_EQ(type_of(id), "Receipt");
        EXPECT_EQ(bills_of(id), "Agst Ref|Sale-1|-60000 Agst Ref|Sale-2|-30000 " + std::string(c.rest) +
                                    (std::string(c.type) == "invoice" ? m.number : "") + "|-10000");
        EXPECT_EQ(entries_of(id), "Ravi Stores:-100000 Cash:100000");
        const Money back = quick::load_money(b, id);
        EXPECT_EQ(back.payment_type, c.type);
        EXPECT_EQ(back.amount, 100000);
        EXPECT_EQ(back.account, cash);
        EXPECT_EQ(back.bills.size(), 2u);
        b.delete_voucher(id);
    }
}

TEST_F(QuickMoney, DiscountAloneSettlesABill) {
    sale(ravi, 5000);
    Money m = receipt(ravi, 0);
    m.discount = 5000;
    m.bill = "Sale-1";
    m.mode = "Cash";
    m.reference = " R-9 ";
    const std::int64_t id = quick::save_money(b, m);
    EXPECT_EQ(entries_of(id), "Ravi Stores:-5000 Discount Allowed:5000");
    EXPECT_EQ(meta("qmoney." + std::to_string(id)), "in||5000|Cash|R-9");
    const Money back = quick::load_money(b, id);
    EXPECT_EQ(back.discount, 5000);
    EXPECT_EQ(back.amount, 0);
    EXPECT_EQ(back.bill, "Sale-1");
    EXPECT_EQ(back.reference, "R-9");
    EXPECT_EQ(quick::open_bills(b, ravi, 99999999).size(), 0u);
}

TEST_F(QuickMoney, OtherAccountsMakeJournalsAndATypeChangeMakesANewVoucher) {
    const std::int64_t staff = ledger("Suresh Cash", "Sundry Debtors");
    b.set_meta("qpac." + std::to_string(staff), "1");
    Money m = receipt(mohan, 25000);
    m.direction = "out";
    EXPECT_EQ(type_of(quick::save_money(b, m)), "Payment");

    m.account = staff;
    const std::int64_t second = quick::save_money(b, m);
    EXPECT_EQ(type_of(second), "Journal");
    EXPECT_EQ(b.load_voucher(second).narration, "Payment-Out to Mohan Suppliers through Suresh Cash");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_EQ(m.id, second);
    EXPECT_EQ(meta("qmoney." + std::to_string(second)), "out||0||");
}

TEST_F(QuickMoney, BillRefPreparesBillsWithoutNames) {
    // A sale saved before the party kept bill-wise details is "#v" + id.
    const std::int64_t s = sale(kiran, 40000);
    const std::vector<quick::Bill> open = quick::bills_to_settle(b, kiran, true, 99999999);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].name, "#v" + std::to_string(s));
    Money m = receipt(kiran, 40000);
    m.payment_type = "invoice";
    m.bills = {{open[0].name, 40000}};
    const std::int64_t id = quick::save_money(b, m);
    EXPECT_TRUE(b.ledger_by_id(kiran)->billwise);
    EXPECT_EQ(bills_of(s), "New Ref|Sale-1|40000");
    EXPECT_EQ(bills_of(id), "Agst Ref|Sale-1|-40000");

    // An opening balance without opening bills gets one first.
    const std::int64_t old = party("Old Customer", "Sundry Debtors", "Rajasthan", true, 70000);
    Money o = receipt(old, 70000);
    o.payment_type = "invoice";
    o.bills = {{"Opening Balance", 70000}};
    quick::save_money(b, o);
    const std::vector<BillAlloc> opening = b.opening_bills(old);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].kind, "New Ref");
    EXPECT_EQ(opening[0].amount, 70000);
    EXPECT_TRUE(quick::open_bills(b, old, 99999999).empty());
}

TEST_F(QuickMoney, RefusalsInTheirOrderLeaveNothingBehind) {
    sale(ravi, 60000);
    struct Case {
        const char* name;
        std::int64_t amount, discount, party, account;
        int date;
        std::vector<quick::Settle> bills;
        const char* message;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 1, 0, 20260601, {}, "Enter the amount"},
        {"negative discount", 100, -1, 1, 0, 20260601, {}, "The amount cannot be negative"},
        {"too large", 2'000'000'000'000'000LL, 0, 1, 0, 20260601, {}, "The amount is too large"},
        {"no party", 100, 0, 0, 0, 20260601, {}, "Choose the party"},
        {"no date", 100, 0, 1, 0, 0, {}, "Enter the date"},
        {"pays itself", 100, 0, 1, 1, 20260601, {}, "The party cannot pay itself - choose another account"},
        {"more than the amount", 100, 0, 1, 0, 20260601, {{"Sale-1", 60}, {"Sale-1", 41}},
         "More is set against the bills than the amount"},
        // A running sum plus the next bill that would wrap round below the amount.
        {"sum that would wrap", 100, 0, 1, 0, 20260601, {{"Sale-1", 50}, {"Sale-1", INT64_MAX - 10}},
         "More is set against the bills than the amount"},
    };
    const std::string before = sqlite_dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Money m = receipt(c.party == 1 ? ravi : 0, c.amount, c.account == 1 ? ravi : 0);
        m.discount = c.discount;
        m.date = c.date;
        m.bills = c.bills;
        EXPECT_EQ(error_of([&] { quick::save_money(b, m); }), c.message);
        EXPECT_EQ(m.id, 0);
    }
    EXPECT_EQ(sqlite_dump(), before);
    Money e;
    e.direction = "expense";
    e.amount = 100;
    e.date = 20260601;
    EXPECT_EQ(error_of([&] { quick::save_money(b, e); }), "Choose an expense category");
}

// A save that fails after it deleted the stored voucher (to make one of
// another type) is rolled back, and the record still names the stored one.
TEST_F(QuickMoney, FailedTypeChangeKeepsTheRecordsId) {
    const std::int64_t staff = ledger("Suresh Cash", "Sundry Debtors");
    b.set_meta("qpac." + std::to_string(staff), "1");
    const std::int64_t other = sale(kiran, 1000);
    Money m = receipt(ravi, 5000);
    const std::int64_t id = quick::save_money(b, m);
    const std::string number = m.number;
    m.account = staff;
    m.payment_type = "invoice";
    m.bills = {{"#v" + std::to_string(other), 1000}};  // a sale to another party
    EXPECT_EQ(error_of([&] { quick::save_money(b, m); }), "That entry cannot take a bill");
    EXPECT_EQ(m.id, id);
    EXPECT_EQ(m.number, number);
    EXPECT_EQ(type_of(id), "Receipt");
}

// A record that leaves its place "as stored" keeps the stored branch, also
// when a change of type saves it as a new voucher.
TEST_F(QuickMoney, AlteredPaymentKeepsItsBranch) {
    Dim jaipur;
    jaipur.name = "Jaipur";
    const std::int64_t branch = b.save_dim(jaipur);
    const std::int64_t staff = ledger("Suresh Cash", "Sundry Debtors");
    b.set_meta("qpac." + std::to_string(staff), "1");
    b.working_branch = branch;
    Money m = receipt(ravi, 5000);
    quick::save_money(b, m);
    EXPECT_EQ(b.load_voucher(m.id).branch, branch);
    b.working_branch = 0;
    Money again = quick::load_money(b, m.id);
    again.branch = again.tender = -1;
    again.account = staff;
    const std::int64_t id = quick::save_money(b, again);
    EXPECT_EQ(type_of(id), "Journal");
    EXPECT_EQ(b.load_voucher(id).branch, branch);
}

// SQLite gives the id of a deleted voucher to the next one saved: a quick
// payment deleted with its document must not pass its record on.
TEST_F(QuickMoney, DeletedPaymentsLeaveNoRecordForTheNextVoucher) {
    quick::Doc d = doc(quick::kSale, ravi, {line(plain, 1, 10)}, {pay("Cash", 1000)});
    const std::int64_t id = quick::save_doc(b, d);
    const std::int64_t payment = quick::doc_payments(b, id).at(0);
    quick::delete_doc(b, id);
    std::int64_t last = 0;
    while (last < payment) {
        Voucher j;
        j.vtype = b.vtype_by_name("Journal")->id;
        j.date = 20260601;
        Entry x, y;
        x.ledger = kiran;
        x.amount = 100;
        y.ledger = mohan;
        y.amount = -100;
        j.entries = {x, y};
        last = b.save_voucher(j);
    }
    ASSERT_EQ(last, payment);
    EXPECT_FALSE(quick::is_money_entry(b, last));
}

TEST_F(QuickMoney, LoadsVouchersMadeElsewhere) {
    Voucher v;
    v.vtype = b.vtype_by_name("Receipt")->id;
    v.date = 20260601;
    Entry p;
    p.ledger = kiran;
    p.amount = -12345;
    Entry c;
    c.ledger = cash;
    c.amount = 12345;
    v.entries = {p, c};
    const std::int64_t id = b.save_voucher(v);
    const Money m = quick::load_money(b, id);
    EXPECT_EQ(m.direction, "in");
    EXPECT_EQ(m.party, kiran);
    EXPECT_EQ(m.amount, 12345);
    EXPECT_EQ(m.account, cash);

    // A payment to a ledger that is no party is an expense.
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    v = Voucher{};
    v.vtype = b.vtype_by_name("Payment")->id;
    v.date = 20260601;
    p.ledger = rent;
    p.amount = 5000;
    c.amount = -5000;
    v.entries = {p, c};
    EXPECT_EQ(quick::load_money(b, b.save_voucher(v)).direction, "expense");
    EXPECT_EQ(error_of([&] { quick::load_money(b, 9999); }), "Voucher not found");
}

}  // namespace
