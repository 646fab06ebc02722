// The Modern home over a company of quick and classic vouchers in two months,
// checked by outside programs: hledger, reading the company as the journal
// writer exports it, gives the receivable, payable, the month's sale, cash
// and bank the home shows; the sqlite3 program, ageing the open bills of the
// customers with its own julianday arithmetic, gives the home's four buckets.
#include <map>
#include <sstream>

#include "platform/keys.h"
#include "quick/bills.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/mdash_fixture.h"

namespace mdash_test {
namespace {

// An hledger or sqlite3 amount ("-1234.5", "12.05", "7") in paise.
std::int64_t outside_paise(const std::string& text) {
    std::int64_t whole = 0, frac = 0;
    int digits = 0;
    bool point = false, minus = false;
    for (char c : text) {
        if (c == '-') minus = true;
        else if (c == '.') point = true;
        else if (c >= '0' && c <= '9') {
            if (!point) whole = whole * 10 + (c - '0');
            else if (digits < 2) {
                frac = frac * 10 + (c - '0');
                ++digits;
            }
        }
    }
    if (digits == 1) frac *= 10;
    return (whole * 100 + frac) * (minus ? -1 : 1);
}

class MdashOutside : public MdashApp {
protected:
    std::int64_t ravi = 0, delhi = 0, kiran = 0, mohan = 0, bank = 0;
    std::vector<std::int64_t> sales_vouchers;  // Sales and Credit Note vouchers

    void SetUp() override {
        MdashApp::SetUp();
        const auto r = testsupport::run_command("hledger --version && sqlite3 -version");
        if (r.status != 0) GTEST_SKIP() << "hledger or sqlite3 missing: " << r.output;
    }

    void build() {
        ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
        delhi = ledger("Delhi Mart", "Sundry Debtors", 0, true);
        kiran = ledger("Kiran Traders", "Sundry Debtors", 0, true);
        mohan = ledger("Mohan Suppliers", "Sundry Creditors", 0, true);
        bank = ledger("State Bank", "Bank Accounts", 5000000);
        ledger("Owner's Capital", "Capital Account", -5000000);  // the openings balance
        const std::int64_t cash = books().ledger_by_name("Cash")->id;
        const std::int64_t tea = goods("Assam Tea", 250, 5), sugar = goods("Sugar", 45);
        // May: purchases, sales part paid, a classic sale and receipt.
        quick_doc(quick::kPurchase, mohan, 20260503, tea, 300, 180);
        quick_doc(quick::kPurchase, mohan, 20260504, sugar, 500, 38, 500000);
        sales_vouchers.push_back(quick_doc(quick::kSale, ravi, 20260505, tea, 40, 250, 300000));
        sales_vouchers.push_back(quick_doc(quick::kSale, delhi, 20260512, sugar, 120, 45));
        sales_vouchers.push_back(classic("Sales", 20260514, kiran, sales_ledger(), 777700, "K-1"));
        classic("Receipt", 20260520, kiran, cash, -200000, "K-1", "Agst Ref");
        // June: more sales, a return, a bank receipt, an expense, a supplier payment.
        sales_vouchers.push_back(quick_doc(quick::kSale, ravi, 20260602, tea, 25, 250));
        sales_vouchers.push_back(quick_doc(quick::kSale, kiran, 20260609, sugar, 60, 45, 100000));
        sales_vouchers.push_back(classic("Sales", 20260611, delhi, sales_ledger(), 1234567, "D-9"));
        sales_vouchers.push_back(quick_doc(quick::kSaleReturn, ravi, 20260612, tea, 2, 250));
        quick::Money in;
        in.direction = "in";
        in.party = delhi;
        in.account = bank;
        in.date = 20260613;
        in.amount = 300000;
        in.payment_type = "account";
        quick::save_money(books(), in);
        classic("Payment", 20260610, ledger("Shop Rent", "Indirect Expenses"), cash, 450000);
        classic("Payment", 20260613, mohan, bank, 1000000, "", "");
    }

    std::string journal() {
        const std::string file = ::testing::TempDir() + "mdash_home.journal";
        rt::write_journal(books(), file);
        return file;
    }
    // "account" -> paise of an hledger balance report.
    std::map<std::string, std::int64_t> hledger_bal(const std::string& args) {
        const auto r = testsupport::run_command("hledger -f '" + journal() + "' bal --flat -O csv " + args);
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<std::string, std::int64_t> out;
        std::istringstream in(r.output);
        std::string row;
        while (std::getline(in, row)) {
            const auto mid = row.find("\",\"");
            if (row.size() < 5 || row[0] != '"' || mid == std::string::npos) continue;
            const std::string account = row.substr(1, mid - 1);
            if (account == "account" || account == "total" || account == "Total:") continue;
            out[account] = outside_paise(row.substr(mid + 3));
        }
        return out;
    }
};

TEST_F(MdashOutside, HledgerAgreesWithTheFigureCardsAndMoneyRows) {
    build();
    const mui::Home& home = this->home();
    const quick::MonthFigures& f = home.data.figures;

    std::int64_t receivable = 0, payable = 0, cash = 0, bank_total = 0;
    for (const auto& [account, amount] : hledger_bal("-e 2026-06-15")) {
        if (account.find(":Sundry Debtors:") != std::string::npos ||
            account.find(":Sundry Creditors:") != std::string::npos)
            (amount > 0 ? receivable : payable) += amount;
        if (account.find(":Cash-in-Hand:") != std::string::npos) cash += amount;
        if (account.find(":Bank Accounts:") != std::string::npos) bank_total += amount;
    }
    EXPECT_EQ(f.receivables, receivable);
    EXPECT_EQ(f.payables, -payable);
    EXPECT_EQ(f.cash, cash);
    EXPECT_EQ(f.bank, bank_total);
    EXPECT_NE(receivable, 0);
    EXPECT_NE(payable, 0);

    // The month's sale: the party side of the sales and credit notes of June.
    std::string ids;
    for (std::int64_t v : sales_vouchers) ids += (ids.empty() ? "" : "|") + std::to_string(v);
    std::int64_t month_sale = 0;
    for (const auto& [account, amount] :
         hledger_bal("-b 2026-06-01 -e 2026-06-15 'desc:^voucher (" + ids + ")$' 'Sundry Debtors|Sundry Creditors'"))
        month_sale += amount;
    EXPECT_EQ(f.sales, month_sale);
    EXPECT_NE(month_sale, 0);
    // And the cards show them.
    for (std::int64_t amount : {receivable, -payable, month_sale}) EXPECT_EQ(drawn(mui::money_text(amount)).size(), 1u);
}

TEST_F(MdashOutside, Sqlite3AgesTheOpenBillsAsTheHomeDoes) {
    build();
    const mui::Home& home = this->home();
    // Each customer's open items: bills netted by name, amounts without a
    // bill name by voucher, entries without bill rows by voucher. What a
    // customer owes in all is left on its newest debits (the credits settle
    // the oldest first), each aged in days from its date to 14-Jun-26.
    const std::string live = "v.date<=20260614 AND v.cancelled=0 AND v.optional=0";
    const std::string sql =
        "WITH RECURSIVE under(id) AS (SELECT id FROM groups WHERE name='Sundry Debtors' UNION ALL SELECT g.id FROM "
        "groups g JOIN under u ON g.parent=u.id), "
        "debtor(id) AS (SELECT id FROM ledgers WHERE grp IN (SELECT id FROM under)), "
        "items(ledger, amount, d) AS ("
        "SELECT b.ledger, SUM(b.amount), MIN(v.date) FROM bills b JOIN vouchers v ON v.id=b.voucher WHERE " + live +
        " AND b.ledger IN debtor AND TRIM(COALESCE(b.name,''))<>'' AND b.kind<>'On Account' GROUP BY b.ledger, b.name "
        "UNION ALL SELECT b.ledger, SUM(b.amount), MIN(v.date) FROM bills b JOIN vouchers v ON v.id=b.voucher WHERE " +
        live + " AND b.ledger IN debtor AND (TRIM(COALESCE(b.name,''))='' OR b.kind='On Account') GROUP BY b.ledger, "
        "b.voucher "
        "UNION ALL SELECT e.ledger, SUM(e.amount), v.date FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE " +
        live + " AND e.ledger IN debtor AND NOT EXISTS (SELECT 1 FROM bills x WHERE x.voucher=v.id AND "
        "x.ledger=e.ledger) GROUP BY e.ledger, v.id), "
        "net(ledger, n) AS (SELECT ledger, SUM(amount) FROM items GROUP BY ledger), "
        "debit(amount, d, later, n) AS (SELECT i.amount, i.d, COALESCE(SUM(i.amount) OVER (PARTITION BY i.ledger "
        "ORDER BY i.d DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0), net.n FROM items i JOIN net ON "
        "net.ledger=i.ledger WHERE i.amount>0), "
        "open(amount, days) AS (SELECT MAX(0, MIN(amount, n - later)), julianday('2026-06-14') - "
        "julianday(printf('%04d-%02d-%02d', d/10000, d/100%100, d%100)) FROM debit) "
        "SELECT CASE WHEN days<=30 THEN 0 WHEN days<=60 THEN 1 WHEN days<=90 THEN 2 ELSE 3 END, SUM(amount) FROM "
        "open GROUP BY 1 ORDER BY 1";
    const auto r = testsupport::run_command("sqlite3 -batch -noheader -separator ' ' '" + db_path + "' \"" + sql + "\"");
    ASSERT_EQ(r.status, 0) << r.output;
    std::int64_t buckets[4] = {0, 0, 0, 0};
    std::istringstream in(r.output);
    int k = 0;
    std::string amount;
    while (in >> k >> amount) buckets[k] = std::stoll(amount);  // paise
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(home.data.ageing[b], buckets[b]);
    }
    EXPECT_NE(buckets[0], 0);
    EXPECT_NE(buckets[1], 0);
}

TEST_F(MdashOutside, Sqlite3FindsTheRecordsUnchangedByViewing) {
    build();
    // The company's own records (the books' derived stock cache may fill).
    const auto records = [this] {
        const auto r = testsupport::run_command("sqlite3 '" + db_path +
                                                "' '.dump ledgers vouchers entries bills inv meta items groups'");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Ravi Stores"), std::string::npos);
        return r.output;
    };
    const std::string before = records();
    mui::Home& home = this->home();
    for (int i = 0; i < 10; ++i) {
        h.move(h.app().sidebar_w + 60 + i * 90, 150 + i * 40);
        h.repaint();
    }
    h.press(plat::VK_F5, false, true);
    h.repaint();
    EXPECT_EQ(home.gatherings, 2);
    EXPECT_EQ(records(), before);
}

}  // namespace
}  // namespace mdash_test
