// The receivables by age worked out from the month summary and the last 90
// days of vouchers against the same ageing read one debtor at a time from
// Books::open_items (every voucher of the debtor set off first in, first
// out), after saves, alterations, deletions and cancellations in different
// months, on several dates, places and step sizes.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "quick/lists.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

using Buckets = std::array<__int128, 4>;

class AgeingWalkTest : public QuickCompany {
public:
    // The ageing the old way: each ledger's open items, debits bucketed by
    // the days from the item's date to the date.
    Buckets one_by_one(int date, const std::vector<std::int64_t>& ledgers) {
        Buckets out{};
        for (const std::int64_t id : ledgers) {
            if (b.ledger_by_id(id)->billwise) continue;
            for (const OpenItem& it : b.open_items(id, date)) {
                if (it.amount <= 0) continue;
                const int age = days_from_date(date) - days_from_date(it.date);
                out[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += it.amount;
            }
        }
        return out;
    }
    Buckets walked(int date, const std::vector<std::int64_t>& ledgers) {
        quick::AgeingWalk walk(b, date, ledgers);
        int steps = 0;
        while (walk.step()) ++steps;
        EXPECT_LT(steps, 100);
        return walk.buckets();
    }
};

std::string shown(const Buckets& x) {
    std::string out;
    for (const __int128 v : x) out += std::to_string(static_cast<long long>(v)) + " ";
    return out;
}

TEST_F(AgeingWalkTest, AgreesWithTheOpenItemsAfterEveryKindOfChange) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors", 50000);     // in debit from the start
    const std::int64_t asha = add_ledger("Asha", "Sundry Debtors", -120000);   // paid in advance
    const std::int64_t kiran = add_ledger("Kiran", "Sundry Debtors");
    const std::int64_t billed = add_ledger("Billed", "Sundry Debtors", 70000);  // kept bill by bill at the end
    const std::int64_t sales = add_ledger("Sales Account", "Sales Accounts");
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    exec_sql(b.db, "INSERT INTO dims(dkind,name) VALUES('Branch','North')");
    b.load_masters();
    const std::int64_t north = db::query_int(b.db, "SELECT id FROM dims WHERE name='North'");
    const std::vector<std::int64_t> debtors = {ravi, asha, kiran, billed};

    std::vector<std::int64_t> made;
    auto sale = [&](std::int64_t party, int date, std::int64_t paise) {
        made.push_back(post("Sales", date, {{party, paise}, {sales, -paise}}, party));
        return made.back();
    };
    auto receipt = [&](std::int64_t party, int date, std::int64_t paise) {
        made.push_back(post("Receipt", date, {{party, -paise}, {cash, paise}}, party));
        return made.back();
    };
    // A year of sales and part payments, a few a month for each debtor.
    ASSERT_EQ(b.company.books_from, 20260401);
    for (int m = 0; m < 12; ++m) {
        const int first = (2026 + (m + 3) / 12) * 10000 + ((m + 3) % 12 + 1) * 100 + 1;
        for (const std::int64_t p : {ravi, asha, kiran, billed}) {
            sale(p, first + (m * 7 + static_cast<int>(p)) % 27, 10000 + 137 * m + 11 * p);
            if (m % 3 != 1) receipt(p, first + (m * 5 + static_cast<int>(p)) % 27 + 1, 6000 + 53 * m);
        }
    }
    // A voucher with a debit and a credit of the same debtor counts by its sum.
    post("Journal", 20270310, {{kiran, 40000}, {kiran, -15000}, {sales, -25000}});
    post("Journal", 20270311, {{kiran, 9000}, {kiran, -9000}});

    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"as saved", [] {}},
        {"a large receipt settles the oldest debits", [&] { receipt(ravi, 20270305, 900000); }},
        {"a sale of last month altered",
         [&] {
             Voucher v = b.load_voucher(made[made.size() - 30]);
             for (Entry& e : v.entries) e.amount *= 3;
             b.save_voucher(v);
         }},
        {"a sale moved two months back",
         [&] {
             Voucher v = b.load_voucher(made[made.size() - 12]);
             v.date = add_days(v.date, -61);
             b.save_voucher(v);
         }},
        {"a recent sale deleted", [&] { b.delete_voucher(made[made.size() - 4]); }},
        {"a receipt cancelled", [&] { b.cancel_voucher(made[made.size() - 2]); }},
        {"an optional sale",
         [&] {
             const std::int64_t id = sale(kiran, 20270320, 77700);
             exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id));
         }},
        {"a post-dated sale",
         [&] {
             const std::int64_t id = sale(asha, 20270329, 55500);
             exec_sql(b.db, "UPDATE vouchers SET postdated=1 WHERE id=" + std::to_string(id));
         }},
        {"a sale of another branch",
         [&] {
             const std::int64_t id = sale(ravi, 20270215, 33300);
             exec_sql(b.db, "UPDATE vouchers SET branch=" + std::to_string(north) + " WHERE id=" + std::to_string(id));
         }},
        {"the advance used up by a large sale", [&] { sale(asha, 20261120, 5000000); }},
    };
    struct When {
        const char* name;
        int date, working_date;
        bool north_only;
        int step_days;
    } whens[] = {
        {"year end", 20270331, 20270331, false, 10},
        {"mid-month, a day a step", 20270315, 20270315, false, 1},
        {"post-dated ones counted", 20270331, 20270331, false, 90},
        {"before the post-dated date", 20270320, 20270320, false, 7},
        {"an earlier month", 20260810, 20270331, false, 10},
        {"one branch", 20270331, 20270331, true, 10},
    };
    const int kept_days = quick::ageing_step_days();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const When& w : whens) {
            SCOPED_TRACE(w.name);
            b.working_date = w.working_date;
            b.working_branch = w.north_only ? north : 0;
            quick::ageing_step_days() = w.step_days;
            const Buckets want = one_by_one(w.date, debtors);
            EXPECT_EQ(shown(walked(w.date, debtors)), shown(want));
        }
        b.working_branch = 0;
    }
    quick::ageing_step_days() = kept_days;
    b.working_date = 20270331;
    // The cases reach every bucket; a debtor kept bill by bill is left out.
    const Buckets year_end = walked(20270331, debtors);
    for (const __int128 v : year_end) EXPECT_GT(v, 0);
    EXPECT_NE(shown(walked(20270331, {billed})), shown(Buckets{}));
    exec_sql(b.db, "UPDATE ledgers SET billwise=1 WHERE id=" + std::to_string(billed));
    b.load_masters();
    EXPECT_EQ(shown(walked(20270331, {billed})), shown(Buckets{}));
}

}  // namespace
}  // namespace q3t
