// A company kept through the quick layer alone (sales and purchases, returns
// with payment lines, walk-in and finance sales, serial numbers, expense and
// asset bills with and without the tax credit, payments settling bills and
// advances) checked by outside programs: hledger reads the company exported
// by the journal writer and gives every party's balance, cash, bank and six
// months of net sales as party_list and month_figures do; the sqlite3
// program finds the file sound, every voucher balanced and each bill-wise
// party's allocations adding up to its balance.
#include <map>
#include <sstream>

#include "quick/bills.h"
#include "quick/expense.h"
#include "quick/lists.h"
#include "quick/masters.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "tests/quick/q2_fixture.h"
#include "tests/reports/outside/journal.h"

namespace q3outside {
namespace {

using quick::Doc;

// An hledger amount ("-1234.5", "0", "12.05") in paise; false for anything else.
bool hledger_paise(const std::string& text, std::int64_t& paise) {
    std::size_t i = 0;
    const bool minus = !text.empty() && text[0] == '-';
    if (minus) ++i;
    std::int64_t whole = 0, frac = 0;
    int frac_digits = 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                if (++frac_digits > 2) return false;
                frac = frac * 10 + (c - '0');
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return false;
        }
    }
    if (frac_digits == 1) frac *= 10;
    paise = (whole * 100 + frac) * (minus ? -1 : 1);
    return digits;
}

class QuickOutside : public q2t::QuickBooks {
public:
    std::int64_t finance = 0;

    std::int64_t save(Doc d, int date) {
        d.date = date;
        return quick::save_doc(b, d);
    }
    // A payment in or out settling the first open bill of the party in full,
    // or an advance when the party has none.
    void settle_first(std::int64_t party, const std::string& direction, int date, std::int64_t account) {
        const std::vector<quick::Bill> open = quick::open_bills(b, party, date);
        quick::Money m;
        m.direction = direction;
        m.party = party;
        m.date = date;
        m.account = account;
        m.mode = account == cash ? "Cash" : "Bank Transfer";
        for (const quick::Bill& bill : open) {
            const std::int64_t due = bill.amount < 0 ? -bill.amount : bill.amount;
            if ((direction == "in") != (bill.amount > 0)) continue;
            m.payment_type = "invoice";
            m.bills.push_back({bill.name, due});
            m.amount = due;
            break;
        }
        if (m.bills.empty()) {
            m.payment_type = "advance";
            m.amount = 250000;
        }
        quick::save_money(b, m);
    }

    void build() {
        quick::Party fin;
        fin.name = "City Finance";
        fin.finance_company = true;
        finance = quick::save_party(b, fin);
        // Purchases first: goods and phones by serial number, part paid.
        Doc p = doc(quick::kPurchase, mohan, {line(widget, 40, 600), line(plain, 20, 95.5)},
                    {pay("Bank Transfer", 1000000, bank, "UTR 1")});
        save(p, 20261005);
        Doc ph = doc(quick::kPurchase, mohan, {line(phone, 3, 7000)});
        ph.lines[0].batch = "SN1, SN2; SN3";
        save(ph, 20261012);
        // Sales in six months, part paid, across the state border too.
        save(doc(quick::kSale, ravi, {line(widget, 2, 1000, 5)}, {pay("Cash", 50000)}), 20261020);
        Doc phone_sale = doc(quick::kSale, delhi, {line(phone, 2, 9999.99), line(widget, 1, 2500, 0, 10)},
                             {pay("UPI / Merchant QR", 300000, bank, "ref 77")});
        phone_sale.lines[0].batch = "SN1\nSN2";
        save(phone_sale, 20261115);
        save(doc(quick::kSale, 0, {line(plain, 3, 133.33)}, {pay("Cash", 40000)}), 20261203);  // walk-in
        Doc f = doc(quick::kSale, ravi, {line(widget, 5, 1010)});
        f.finance = true;
        f.finance_company = finance;
        f.down_payment = 100000;
        f.emi_months = 6;
        f.emi_amount = 80000;
        f.loan_number = "DO-77";
        save(f, 20270110);
        save(doc(quick::kSale, kiran, {line(plain, 7, 101.01)}), 20270205);
        Doc disc = doc(quick::kSale, ravi, {line(widget, 3, 1200)});
        disc.bill_discount = 12345;
        save(disc, 20270301);
        // Returns with payment lines.
        save(doc(quick::kSaleReturn, ravi, {line(widget, 1, 1000)}, {pay("Cash", 30000)}), 20270305);
        save(doc(quick::kPurchaseReturn, mohan, {line(plain, 2, 95.5)}, {pay("Cash", 10000)}), 20270306);
        // Expense and asset bills, with and without the tax credit.
        quick::Expense rent;
        rent.head = "Rent";
        rent.amount = 1500000;
        rent.gst_rate = 18;
        rent.claim_itc = true;
        rent.supplier = mohan;
        rent.date = 20270307;
        quick::save_expense_bill(b, rent);
        quick::Expense tea;
        tea.head = "Staff Tea";
        tea.amount = 35050;
        tea.gst_rate = 5;
        tea.date = 20270308;
        quick::save_expense_bill(b, tea);
        quick::Expense pc;
        pc.asset = true;
        pc.head = "Computer";
        pc.dep_rate = 40;
        pc.supplier = mohan;
        pc.amount = 6000000;
        pc.gst_rate = 18;
        pc.claim_itc = true;
        pc.paid_from = bank;
        pc.date = 20270309;
        quick::save_expense_bill(b, pc);
        // Payments settling bills, and advances.
        settle_first(ravi, "in", 20270312, cash);
        settle_first(delhi, "in", 20270313, bank);
        settle_first(mohan, "out", 20270314, bank);
        quick::Money adv;
        adv.direction = "in";
        adv.party = delhi;
        adv.amount = 99999;
        adv.account = bank;
        adv.date = 20270315;
        adv.payment_type = "advance";
        quick::save_money(b, adv);
    }

    // The journal of the company with each voucher's base type as a tag.
    std::string journal() {
        const std::string file = dir.str("company.journal");
        rt::write_journal(b, file);
        std::ifstream in(file);
        std::ostringstream out;
        std::string text;
        while (std::getline(in, text)) {
            const std::string::size_type at = text.find(" voucher ");
            if (at != std::string::npos && text[0] != ' ') {
                const std::int64_t id = std::stoll(text.substr(at + 9));
                std::string base = rt_base(id);
                std::erase(base, ' ');
                text += "  ; type:" + base;
            }
            out << text << "\n";
        }
        const std::string tagged = dir.str("tagged.journal");
        std::ofstream(tagged) << out.str();
        return tagged;
    }
    std::string rt_base(std::int64_t voucher) {
        db::Statement st(b.db, "SELECT t.base FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
        st.bind_int(voucher);
        return st.step() ? db::column_text(st, 0) : std::string();
    }

    // "account","amount" rows of an hledger CSV report, in paise.
    std::map<std::string, std::int64_t> hledger_csv(const std::string& args) {
        const auto r = testsupport::run_command("hledger -f '" + journal() + "' " + args + " -O csv");
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<std::string, std::int64_t> out;
        std::istringstream in(r.output);
        std::string row;
        while (std::getline(in, row)) {
            if (row.size() < 5 || row.front() != '"') continue;
            const auto mid = row.find("\",\"");
            if (mid == std::string::npos) continue;
            std::int64_t v = 0;
            if (hledger_paise(row.substr(mid + 3, row.size() - mid - 4), v)) out[row.substr(1, mid - 1)] = v;
        }
        return out;
    }
    std::string sqlite(const std::string& sql) {
        const auto r = testsupport::run_command("sqlite3 -batch -noheader '" + path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
};

TEST_F(QuickOutside, HledgerAgreesWithThePartyListAndMonthFigures) {
    build();
    const int end = 20270331;
    const auto balances = hledger_csv("bal --flat -e 2027-04-01");
    const std::vector<quick::PartyRow> parties = quick::party_list(b, end);
    ASSERT_GE(parties.size(), 5u);
    for (const quick::PartyRow& p : parties) {
        SCOPED_TRACE(p.name);
        const auto it = balances.find(rt::account_of(b, p.id));
        EXPECT_EQ(it == balances.end() ? 0 : it->second, p.balance);
    }
    std::int64_t cash_sum = 0, bank_sum = 0;
    for (const auto& [account, amount] : balances) {
        if (account.find(":Cash-in-Hand:") != std::string::npos) cash_sum += amount;
        if (account.find(":Bank Accounts:") != std::string::npos) bank_sum += amount;
    }
    const quick::MonthFigures f = quick::month_figures(b, end);
    EXPECT_EQ(f.cash, cash_sum);
    EXPECT_EQ(f.bank, bank_sum);
    EXPECT_NE(f.bank, 0);

    // Net sales by month: the party postings of sales less those of credit
    // notes (their sign already tells them apart).
    const char* months[] = {"2026-10", "2026-11", "2026-12", "2027-01", "2027-02", "2027-03"};
    ASSERT_EQ(f.months.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(months[k]);
        const auto net = hledger_csv(std::string("bal --flat -p ") + months[k] +
                                     " 'tag:type=^(Sales|CreditNote)$' 'Sundry Debtors|Sundry Creditors'");
        std::int64_t sum = 0;
        for (const auto& [account, amount] : net)
            if (account != "total" && account != "Total:") sum += amount;
        EXPECT_EQ(f.months[k].second, sum);
        EXPECT_EQ(f.months[k].first, std::string("OctNovDecJanFebMar").substr(3 * k, 3));
    }
    EXPECT_NE(f.months[5].second, 0);
}

TEST_F(QuickOutside, Sqlite3FindsTheFileSoundAndBalanced) {
    build();
    b.db.close();
    EXPECT_EQ(sqlite("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(sqlite("SELECT voucher, SUM(amount) FROM entries GROUP BY voucher HAVING SUM(amount)<>0"), "");
    EXPECT_GT(std::stoll(sqlite("SELECT COUNT(*) FROM vouchers")), 15);
    // Every bill-wise party: its open and settled bills (the opening ones
    // included) add up to its balance.
    const std::string differing = sqlite(
        "SELECT l.name, l.opening + COALESCE((SELECT SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
        "WHERE e.ledger=l.id AND v.cancelled=0),0), COALESCE((SELECT SUM(x.amount) FROM bills x LEFT JOIN vouchers v "
        "ON v.id=x.voucher WHERE x.ledger=l.id AND (x.voucher IS NULL OR x.voucher=0 OR v.cancelled=0)),0) AS billed "
        "FROM ledgers l WHERE l.billwise=1 AND (SELECT COUNT(*) FROM entries e WHERE e.ledger=l.id)>0 "
        "AND l.opening + COALESCE((SELECT SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
        "WHERE e.ledger=l.id AND v.cancelled=0),0) <> billed");
    EXPECT_EQ(differing, "");
    EXPECT_GE(std::stoll(sqlite("SELECT COUNT(DISTINCT ledger) FROM bills")), 4);
}

}  // namespace
}  // namespace q3outside
