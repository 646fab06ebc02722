// Open bills of a party set off first in, first out with advances apart, the
// bills a payment may settle, what a document still carries, the transaction
// list with its paid states, a document's payments, the payment history and
// later payments, and deleting a document with its payments.
#include <gtest/gtest.h>

#include "quick/bills.h"
#include "quick/load.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "q2_fixture.h"

namespace {

using q2t::QuickBooks;
using quick::Bill;

// The helpers save sales and receipts through the same save_doc and save_money calls that the
// tests examine, and the tests then read back bills, lists and payments. Amounts are whole paise
// and dates are yyyymmdd numbers. Bill names such as Sale-1 follow from the order of saving, so
// adding or moving a sale in a test changes the names it expects.
class QuickOpenBills : public QuickBooks {
public:
    // Saves one line of quantity 1 whose rate is the amount in rupees, so 118000 paise becomes a
    // rate of 1180.00. Without pays the whole amount stays open on the party.
    std::int64_t sale(std::int64_t party_id, std::int64_t paise, std::vector<quick::PayLine> pays = {},
                      int date = 20260510) {
        quick::Doc d = doc(quick::kSale, party_id, {line(plain, 1, static_cast<double>(paise) / 100)}, pays, date);
        return quick::save_doc(b, d);
    }
    // The type decides how the money is used: "account" is set off against the oldest bills,
    // "advance" is kept apart, and an empty type here goes with the bills named in the call.
    std::int64_t receive(std::int64_t party_id, std::int64_t amount, const std::string& type,
                         std::vector<quick::Settle> bills = {}, int date = 20260601) {
        quick::Money m;
        m.party = party_id;
        m.amount = amount;
        m.date = date;
        m.payment_type = type;
        m.bills = std::move(bills);
        return quick::save_money(b, m);
    }
    // Joins bills as name:amount in the order given, so one comparison checks names, amounts and
    // order. A bill without a name shows as ":-50000".
    static std::string text(const std::vector<Bill>& bills) {
        std::string out;
        for (const Bill& x : bills) out += (out.empty() ? "" : " ") + x.name + ":" + std::to_string(x.amount);
        return out;
    }
};

TEST_F(QuickOpenBills, SetOffFirstInFirstOut) {
    sale(ravi, 100000, {}, 20260510);
    sale(ravi, 50000, {}, 20260520);
    const std::int64_t r = receive(ravi, 120000, "account");
    // The receipt of 120000 clears Sale-1's 100000, and the 20000 left over brings Sale-2 from
    // 50000 down to 30000. The date 99999999 lies after every voucher, so nothing is cut off.
    EXPECT_EQ(text(quick::open_bills(b, ravi, 99999999)), "Sale-2:30000");
    b.delete_voucher(r);
    receive(ravi, 200000, "account");
    // The 200000 received is 50000 more than the two sales together; the excess stays as a
    // negative bill with no name.
    EXPECT_EQ(text(quick::open_bills(b, ravi, 99999999)), ":-50000");
    EXPECT_TRUE(quick::bills_to_settle(b, ravi, true, 99999999).empty());
    // Before the receipt's date only the sales are open.
    EXPECT_EQ(text(quick::open_bills(b, ravi, 20260531)), "Sale-1:100000 Sale-2:50000");
    // An unknown party gives an empty list and no error.
    EXPECT_TRUE(quick::open_bills(b, 99999, 99999999).empty());
}

TEST_F(QuickOpenBills, AdvancesComeLastAndAreNeverOffered) {
    const std::int64_t adv = receive(ravi, 40000, "advance");
    const std::string adv_name = "Adv-" + b.load_voucher(adv).number;
    sale(ravi, 100000);
    // The advance was saved before the sale, yet it is neither set off against it nor listed ahead
    // of it: the sale stays open in full.
    EXPECT_EQ(text(quick::open_bills(b, ravi, 99999999)), "Sale-1:100000 " + adv_name + ":-40000");
    EXPECT_EQ(text(quick::bills_to_settle(b, ravi, true, 99999999)), "Sale-1:100000");
    // The advance is not offered for the other value of the flag either.
    EXPECT_TRUE(quick::bills_to_settle(b, ravi, false, 99999999).empty());
}

TEST_F(QuickOpenBills, TransactionListWithPaidStates) {
    const std::int64_t unpaid = sale(ravi, 118000, {}, 20260510);
    const std::int64_t partial = sale(ravi, 118000, {pay("Cash", 50000)}, 20260511);
    const std::int64_t paid = sale(ravi, 118000, {pay("Cash", 118000)}, 20260511);
    const std::int64_t plain_sale = sale(kiran, 20000, {}, 20260512);
    // A cash sale, a cancelled sale, a sales order and a quotation.
    Voucher cash_sale;
    // This sale is saved as a plain voucher with Cash as its party. The two entries balance, 5000
    // on cash against -5000 on Sales, and since no party owes anything it lists as Paid with
    // nothing pending.
    cash_sale.vtype = b.vtype_by_name("Sales")->id;
    cash_sale.date = 20260513;
    cash_sale.party = cash;
    Entry c, s;
    c.ledger = cash;
    c.amount = 5000;
    s.ledger = b.ledger_by_name("Sales")->id;
    s.amount = -5000;
    cash_sale.entries = {c, s};
    const std::int64_t cash_id = b.save_voucher(cash_sale);
    const std::int64_t gone = sale(ravi, 1000, {}, 20260513);
    // The cancelled sale must be missing from the list, so no row is expected for it below.
    b.cancel_voucher(gone);
    Voucher quote;
    quote.vtype = b.vtype_by_name("Quotation")->id;
    quote.date = 20260514;
    quote.party = ravi;
    InvLine l;
    l.item = plain;
    l.qty = 1;
    l.rate = 10;
    l.amount = 1000;
    quote.inv = {l};
    const std::int64_t quote_id = b.save_voucher(quote);
    // The order reuses the quotation's lines; id 0 makes it a new voucher. Unlike the quotation,
    // it gets no row in the expected list.
    Voucher order = quote;
    order.id = 0;
    order.vtype = b.vtype_by_name("Sales Order")->id;
    b.save_voucher(order);

    // An empty type and party 0 leave the list unfiltered.
    const std::vector<quick::Txn> list = quick::txn_list(b, 20260401, 20270331, "", 0);
    std::string got;
    // The whole list becomes one string, so an extra, missing or misplaced row fails the
    // comparison as well as a wrong amount.
    for (const quick::Txn& t : list)
        got += std::to_string(t.id) + "|" + t.party + "|" + std::to_string(t.amount) + "|" + std::to_string(t.pending) +
               "|" + t.status + "\n";
    auto row = [](std::int64_t id, const std::string& party, std::int64_t amount, std::int64_t pending,
                  const std::string& status) {
        return std::to_string(id) + "|" + party + "|" + std::to_string(amount) + "|" + std::to_string(pending) + "|" +
               status + "\n";
    };
    // Newest first; the payments made with the sales are receipts on the sales' dates.
    std::string expected = row(quote_id, "Ravi Stores", 1000, 0, "") + row(cash_id, "Cash", 5000, 0, "Paid");
    // save_doc made these receipts itself, so their ids have to be looked up. Within one date the
    // voucher saved last comes first, which puts a receipt above its own sale.
    const std::vector<std::int64_t> paid_pays = quick::doc_payments(b, paid);
    const std::vector<std::int64_t> partial_pays = quick::doc_payments(b, partial);
    expected += row(plain_sale, "Kiran Traders", 20000, 20000, "Unpaid");
    expected += row(paid_pays[0], "Ravi Stores", 118000, 0, "");
    expected += row(paid, "Ravi Stores", 118000, 0, "Paid");
    expected += row(partial_pays[0], "Ravi Stores", 50000, 0, "");
    // 118000 less the 50000 paid in cash leaves 68000 pending; doc_pending must agree with it
    // below.
    expected += row(partial, "Ravi Stores", 118000, 68000, "Partial");
    expected += row(unpaid, "Ravi Stores", 118000, 118000, "Unpaid");
    EXPECT_EQ(got, expected);
    EXPECT_EQ(quick::txn_list(b, 20260401, 20270331, "Sales", kiran).size(), 1u);
    EXPECT_EQ(quick::doc_pending(b, partial, 99999999), 68000);
}

TEST_F(QuickOpenBills, DocumentPaymentsSkipWhatIsGone) {
    const std::int64_t id = sale(ravi, 1000);
    const std::int64_t r1 = receive(ravi, 100, "account");
    const std::int64_t r2 = receive(ravi, 100, "account");
    b.delete_voucher(r2);
    // The stored list of payment ids is replaced by one with a zero, a word and a deleted voucher
    // among them. Reading it must pass over these and keep r1, so a damaged entry does not hide
    // the good ones.
    b.set_meta("qpay." + std::to_string(id), std::to_string(r1) + ",0,abc," + std::to_string(r2));
    EXPECT_EQ(quick::doc_payments(b, id), std::vector<std::int64_t>{r1});
    EXPECT_FALSE(quick::voucher_exists(b, 0));
    EXPECT_FALSE(quick::voucher_exists(b, r2));
}

TEST_F(QuickOpenBills, HistoryLaterPaymentsAndDelete) {
    const std::int64_t id = sale(ravi, 300000, {pay("Cash", 100000)});
    // The sum gives 20260505, which is before the sale's own date of 10 May. The receipt still
    // counts as a later payment, because it is a separate voucher settling Sale-1 and was not
    // saved with the sale.
    const std::int64_t later = receive(ravi, 50000, "", {{"Sale-1", 50000}}, 20260405 + 100);
    const std::vector<quick::LaterPay> lp = quick::later_payments(b, id);
    ASSERT_EQ(lp.size(), 1u);
    EXPECT_EQ(lp[0].voucher, later);
    EXPECT_EQ(lp[0].amount, 50000);
    const std::vector<std::string> h = quick::payment_history(b, id);
    const std::string own_no = b.load_voucher(quick::doc_payments(b, id)[0]).number;
    const std::string later_no = b.load_voucher(later).number;
    // A payment made with the sale is shown without a date, a later one with its date. Paise are
    // written as rupees, so 100000 reads 1,000.00.
    EXPECT_EQ(h, (std::vector<std::string>{"Paid with it: Cash 1,000.00 (No. " + own_no + ")",
                                           "Paid later: 5-May-26  Cash 500.00 (No. " + later_no + ")"}));
    // Asked for the payment instead of the sale, the history names the bill it settled.
    EXPECT_EQ(quick::payment_history(b, later), std::vector<std::string>{"Against Sale 1: 500.00"});

    // Three vouchers exist here: the sale, its cash receipt and the later payment. Deleting the
    // sale takes its own receipt and its qpay entry along, while the later payment keeps its
    // reference to Sale-1 although that bill is gone.
    quick::delete_doc(b, id);
    EXPECT_FALSE(quick::voucher_exists(b, id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);  // the later payment stays
    EXPECT_EQ(bills_of(later), "Agst Ref|Sale-1|-50000");
    EXPECT_EQ(meta("qpay." + std::to_string(id)), "");
}

}  // namespace
