// Entries made through the Modern money, transfer and journal forms (a
// payment settling bills with a discount, one leaving an advance, a part
// payment out, a journal, a contra and an altered journal grid) checked by
// outside programs: hledger reads the company exported by the journal writer
// and gives every party's, the cash's and the bank's balance as the books
// do; the sqlite3 program finds every voucher balanced and each bill's
// allocations adding up to what open_bills leaves open.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "quick/bills.h"
#include "tests/reports/outside/journal.h"
#include "tests/ui/modern/mmoney_fixture.h"
#include "ui/modern/doc_pieces.h"
#include "ui/modern/money_form_common.h"

namespace mmoney_test {
namespace {

class MoneyOutside : public MoneyBooks {
protected:
    std::int64_t rent = 0, power = 0;

    void SetUp() override {
        MoneyBooks::SetUp();
        if (testsupport::run_command("hledger --version").output.find("hledger") == std::string::npos)
            GTEST_SKIP() << "hledger is not installed (scripts/install-deps)";
        rent = ledger("Rent", "Indirect Expenses");
        power = ledger("Electricity", "Indirect Expenses");
    }

    // Opens the form, lets `fill` enter the values and saves with Ctrl+S.
    template <class Form, class Open, class Fill>
    void through(Open open, Fill fill) {
        open();
        Form* f = top<Form>();
        ASSERT_TRUE(f) << h.status();
        fill(*f);
        f->kit.focus(-1);
        save();
        ASSERT_FALSE(h.top<Form>()) << f->kit.error;
    }
    void bill_key(mui::MoneyForm& f, const std::string& name) {
        f.kit.focus_key("al_" + name);
        h.press(plat::VK_RETURN);
    }

    void build() {
        bill(ravi, "S-1", 100000, 20260501);
        bill(ravi, "S-2", 200000, 20260502);
        bill(ravi, "S-3", 50000, 20260503);
        bill(mohan, "P-1", 300000, 20260504);
        bill(mohan, "P-2", 120000, 20260505);
        books().set_meta("mcfg.payin.discount", "Yes");
        // S-1 and S-3 settled in full, 50.00 of it as discount, into the bank.
        through<mui::MoneyForm>([&] { mui::new_money(h.app(), "in", 0, ravi); }, [&](mui::MoneyForm& f) {
            f.kit.find("disc")->text = "50";
            bill_key(f, "S-1");
            bill_key(f, "S-3");
            f.kit.find("amount")->text = "1450";
            pick(f, "mode", "Bank Transfer");
        });
        // 2,500.00 typed: S-2 in full and 500.00 kept as an advance.
        through<mui::MoneyForm>([&] { mui::new_money(h.app(), "in", 0, ravi); }, [&](mui::MoneyForm& f) {
            enter(f, "amount", "2500");
            bill_key(f, "S-2");
        });
        // Part of P-1 paid in cash.
        through<mui::MoneyForm>([&] { mui::new_money(h.app(), "out", 0, mohan); }, [&](mui::MoneyForm& f) {
            enter(f, "amount", "1000");
            bill_key(f, "P-1");
        });
        // A journal and a contra through the transfer form.
        through<mui::TransferForm>([&] { mui::new_journal(h.app(), false, 0); }, [&](mui::TransferForm& f) {
            set_pick(f, "from", bank, "State Bank");
            set_pick(f, "to", rent, "Rent");
            f.kit.find("amount")->text = "750.25";
        });
        through<mui::TransferForm>([&] { mui::new_journal(h.app(), true, 0); }, [&](mui::TransferForm& f) {
            set_pick(f, "from", cash, "Cash");
            set_pick(f, "to", bank, "State Bank");
            f.kit.find("amount")->text = "5000";
        });
        // A saved three-line journal altered in the grid.
        const std::int64_t grid = voucher("Journal", {{rent, 10000}, {power, 5000}, {cash, -15000}});
        through<mui::JournalForm>([&] { mui::new_journal(h.app(), false, grid); }, [&](mui::JournalForm& f) {
            h.type("e");
            f.kit.find(mui::row_key("dr", 1))->text = "80";
            f.kit.find(mui::row_key("cr", 2))->text = "180";
        });
    }
};

TEST_F(MoneyOutside, HledgerAgreesWithThePartiesCashAndBank) {
    build();
    const auto balances = hledger_balances();
    for (std::int64_t id : {ravi, kiran, mohan, cash, bank, rent, power}) {
        SCOPED_TRACE(books().ledger_name(id));
        const auto it = balances.find(rt::account_of(books(), id));
        EXPECT_EQ(it == balances.end() ? 0 : it->second, mui::all_dates_balance(books(), id));
    }
    // The figures themselves, worked out by hand.
    EXPECT_EQ(mui::all_dates_balance(books(), ravi), -50000);
    EXPECT_EQ(mui::all_dates_balance(books(), mohan), -320000);
    EXPECT_EQ(mui::all_dates_balance(books(), bank), 145000 - 75025 + 500000);
    EXPECT_EQ(mui::all_dates_balance(books(), cash), 250000 - 100000 - 500000 - 18000);
}

TEST_F(MoneyOutside, Sqlite3FindsEachBillsAllocationsAsOpenBillsLeavesThem) {
    build();
    books().db.close();
    EXPECT_EQ(sqlite("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(sqlite("SELECT voucher, SUM(amount) FROM entries GROUP BY voucher HAVING SUM(amount)<>0"), "");
    const std::string rows = sqlite("SELECT ledger, name, SUM(amount) FROM bills WHERE name<>'' GROUP BY ledger, name "
                                    "ORDER BY ledger, name");
    books().open_company(db_path);
    std::map<std::string, std::int64_t> open;  // "ledger|name" -> what is open
    for (std::int64_t party_id : {ravi, mohan})
        for (const quick::Bill& b : quick::open_bills(books(), party_id, 99991231))
            open[std::to_string(party_id) + "|" + b.name] = b.amount;
    std::istringstream in(rows);
    std::string row;
    int named = 0;
    while (std::getline(in, row)) {
        SCOPED_TRACE(row);
        const auto cut = row.rfind('|');
        const std::string key = row.substr(0, cut);
        const std::int64_t sum = std::stoll(row.substr(cut + 1));
        const auto it = open.find(key);
        EXPECT_EQ(it == open.end() ? 0 : it->second, sum);
        ++named;
    }
    EXPECT_EQ(named, 6);  // five bills and the advance
    EXPECT_EQ(open.size(), 3u);  // P-1 (part paid), P-2 and the advance
}

}  // namespace
}  // namespace mmoney_test
