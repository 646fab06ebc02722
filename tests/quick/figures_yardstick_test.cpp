// The month figures' sales, purchases and six months against the plain
// queries they stand for (one sum of the party entries per base type and
// period), on books with every kind of voucher the one-pass sums must sort
// out: several party entries in a voucher, a second sales type, cancelled,
// optional and post-dated vouchers, expense bills, and another branch.
#include <string>

#include "foundation/dates.h"
#include "quick/lists.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

class FiguresYardstick : public QuickCompany {
public:
    // Sum of the absolute party amounts of the base type's counted vouchers
    // from `from` to `to`, read one plain query at a time.
    std::int64_t plain_total(int from, int to, const std::string& base, const std::string& more = "") {
        db::Statement st(b.db, "SELECT COALESCE(SUM(ABS(e.amount)),0) FROM entries e JOIN vouchers v ON "
                               "v.id=e.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base=? AND e.ledger=v.party AND "
                               "v.date BETWEEN ? AND ? AND " +
                                   b.posting_filter("v") + more);
        st.bind_text(base).bind_int(from).bind_int(to);
        return st.step() ? sqlite3_column_int64(st, 0) : 0;
    }
};

TEST_F(FiguresYardstick, SumsMatchThePlainQueriesOfEachPeriod) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors");
    const std::int64_t mohan = add_ledger("Mohan", "Sundry Creditors");
    const std::int64_t sales = add_ledger("Sales Account", "Sales Accounts");
    const std::int64_t purchase = add_ledger("Purchase Account", "Purchase Accounts");
    const std::int64_t rent = add_ledger("Rent", "Indirect Expenses");
    exec_sql(b.db, "INSERT INTO vtypes(name,base) VALUES('Counter Sale','Sales')");
    exec_sql(b.db, "INSERT INTO dims(dkind,name) VALUES('Branch','North')");
    b.load_masters();
    int n = 0;
    for (const int date : {20260930, 20261001, 20261130, 20261215, 20270131, 20270201, 20270228, 20270301, 20270315,
                           20270316, 20270331}) {
        const std::int64_t a = 1000 + 37 * ++n;
        post("Sales", date, {{ravi, a}, {ravi, 2 * a}, {sales, -3 * a}}, ravi);  // two party entries
        post("Counter Sale", date, {{ravi, -a}, {sales, a}}, ravi);            // a party credit on a sale
        post("Credit Note", date, {{ravi, -n}, {sales, n}}, ravi);
        post("Purchase", date, {{mohan, -5 * a}, {purchase, 5 * a}}, mohan);
        post("Debit Note", date, {{mohan, 7}, {purchase, -7}}, mohan);
        const std::int64_t bill = post("Purchase", date, {{mohan, -a}, {rent, a}}, mohan);
        b.set_meta("qexp." + std::to_string(bill), n % 2 ? "0|18|1|0|1|" : "");  // an empty value is no expense bill
    }
    // Vouchers that never count, or count only for their place or date.
    const std::int64_t cancelled = post("Sales", 20270310, {{ravi, 500}, {sales, -500}}, ravi);
    const std::int64_t optional = post("Sales", 20270310, {{ravi, 600}, {sales, -600}}, ravi);
    const std::int64_t later = post("Sales", 20270320, {{ravi, 700}, {sales, -700}}, ravi);
    const std::int64_t soon = post("Purchase", 20270312, {{mohan, -800}, {purchase, 800}}, mohan);
    const std::int64_t north = post("Sales", 20270105, {{ravi, 900}, {sales, -900}}, ravi);
    exec_sql(b.db, "UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled));
    exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));
    exec_sql(b.db, "UPDATE vouchers SET postdated=1 WHERE id IN (" + std::to_string(later) + "," +
                       std::to_string(soon) + ")");
    exec_sql(b.db, "UPDATE vouchers SET branch=(SELECT id FROM dims WHERE name='North') WHERE id=" +
                       std::to_string(north));

    struct Case {
        const char* name;
        int date;
        int working_date;
        bool north_only;
    } cases[] = {
        {"mid-month", 20270315, 20270315, false},
        {"month end, post-dated ones counted", 20270331, 20270331, false},
        {"across the year", 20270210, 20270331, false},
        {"one branch", 20270315, 20270331, true},
    };
    const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_date = c.working_date;
        b.working_branch = c.north_only ? db::query_int(b.db, "SELECT id FROM dims WHERE name='North'") : 0;
        const quick::MonthFigures f = quick::month_figures(b, c.date);
        const int m = c.date / 100 * 100 + 1;
        EXPECT_EQ(f.sales, plain_total(m, c.date, "Sales") - plain_total(m, c.date, "Credit Note"));
        const std::string bills = " AND EXISTS (SELECT 1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>'')";
        EXPECT_EQ(f.purchases, plain_total(m, c.date, "Purchase") - plain_total(m, c.date, "Debit Note") -
                                   plain_total(m, c.date, "Purchase", bills));
        ASSERT_EQ(f.months.size(), 6u);
        int y = c.date / 10000, mo = c.date / 100 % 100 - 5;
        if (mo < 1) {
            mo += 12;
            --y;
        }
        for (const auto& [name, amount] : f.months) {
            const int first = y * 10000 + mo * 100 + 1;
            EXPECT_EQ(name, names[mo - 1]);
            EXPECT_EQ(amount, plain_total(first, month_end(first), "Sales") -
                                  plain_total(first, month_end(first), "Credit Note"))
                << name;
            if (++mo == 13) {
                mo = 1;
                ++y;
            }
        }
    }
}

}  // namespace
}  // namespace q3t
