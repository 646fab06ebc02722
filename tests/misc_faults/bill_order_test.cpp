// Bills of one date come in the order they were recorded, whatever their
// names, so the pending bills, the open items and the bills receivable give
// the same list for the same books every time.
#include <gtest/gtest.h>

#include "reports/report.h"
#include "tests/books/voucher_fixture.h"

namespace {

class BillOrder : public vt::Company {
protected:
    // A sales voucher of the party numbered `name`: its bill takes that name.
    std::int64_t bill(std::int64_t party, int date, const std::string& name, std::int64_t amount) {
        Voucher s = voucher("Sales", date, {{party, amount}, {sales, -amount}}, party);
        s.number = name;
        return save(s);
    }
    static std::string names(const std::vector<OpenItem>& list) {
        std::string out;
        for (const OpenItem& i : list)
            out += (i.name.empty() ? "(on account)" : i.name) + "=" + std::to_string(i.amount) + " ";
        return out;
    }
};

TEST_F(BillOrder, BillsOfOneDateKeepTheOrderTheyWereRecorded) {
    // Names recorded against their alphabetical order, all on one date, and
    // an opening bill of the same date recorded last.
    bill(debtor, 20260510, "Z-9", 30000);
    bill(debtor, 20260510, "M-5", 20000);
    bill(debtor, 20260510, "A-1", 10000);
    exec_sql(b.db, "INSERT INTO bills(ledger,kind,name,date,due,amount) VALUES(" + std::to_string(debtor) +
                       ",'New Ref','B-0',20260510,0,5000)");
    bill(debtor, 20260509, "Y-8", 1000);  // an earlier date still comes first
    EXPECT_EQ(names(b.pending_bills(debtor, 20270331)), "Y-8=1000 Z-9=30000 M-5=20000 A-1=10000 B-0=5000 ");

    // A receipt on account settles the bills first recorded first.
    Voucher r = voucher("Receipt", 20260520, {{cash, 40000}, {debtor, -40000}});
    r.entries[1].bills.push_back({0, "On Account", "", 0, -40000});
    save(r);
    EXPECT_EQ(names(b.open_items(debtor, 20270331)), "M-5=11000 A-1=10000 B-0=5000 ");
}

TEST_F(BillOrder, LedgersOfOneDateFollowTheirFirstBill) {
    const std::int64_t other = ledger("Asha Stores", "Sundry Debtors", 0, true);
    bill(debtor, 20260601, "R-1", 7000);  // Ravi Stores, recorded first
    bill(other, 20260601, "A-1", 3000);
    bill(debtor, 20260601, "R-2", 2000);
    EXPECT_EQ(names(b.pending_bills(0, 20270331)), "R-1=7000 A-1=3000 R-2=2000 ");
}

TEST_F(BillOrder, BillsReceivableListsOneDateInRecordedOrder) {
    bill(debtor, 20260510, "Z-9", 30000);
    bill(debtor, 20260510, "A-1", 10000);
    reports::RQuery q;
    q.key = "receivable";
    q.from = 20260401;
    q.to = 20270331;
    const reports::RTable t = reports::bills_outstanding(b, q, true);
    ASSERT_EQ(t.sections.size(), 1u);
    std::string refs;
    for (const reports::RRow& r : t.sections[0].rows) refs += r.cells.at(1) + " ";
    EXPECT_EQ(refs, "Z-9 A-1 ");
}

}  // namespace
