// The generator checked by outside programs: its random source against
// numpy's legacy RandomState, and the tax and round-off of every generated
// invoice against python's decimal arithmetic.
#include <gtest/gtest.h>

#include <sstream>

#include "autoentry/sales_plan.h"
#include "books/books.h"
#include "tests/autoentry/ae_fixture.h"
#include "tests/support/run_command.h"

namespace {

using autoentry::SalesPlanner;
using autoentry::SalesRequest;

// Compares raw draws from a planner with the numbers python prints, then writes planned invoices
// to a text file for a python script to work out again. Both tests go through run_command and need
// /usr/bin/python3, the first with numpy as well. The exit status is asserted before the output is
// compared, so a python that cannot run shows its own error text.
class AeOutside : public aetest::Shop {};

TEST_F(AeOutside, DrawsEqualNumpyAndTheStandardsTenThousandth) {
    SalesRequest r = request();
    r.total = 100000;
    SalesPlanner p(b, r);
    // The standard fixes the 10,000th output of a default-seeded generator.
    p.rng.seed(5489u);
    std::int64_t last = 0;
    // The bounds span all 2^32 values, so a draw is one raw generator output and the last of the
    // loop is the 10,000th.
    for (int i = 0; i < 10000; ++i) last = p.draw_int(0, 4294967295LL);
    EXPECT_EQ(last, 4123659995LL);

    for (const std::uint32_t seed : {0u, 7u, 4294967295u}) {
        SCOPED_TRACE(seed);
        r.seed = seed;
        SalesPlanner q(b, r);
        // Seeding again here starts the sequence afresh, whatever the constructor drew. The
        // planner's rule that 0 means 12345 has to be applied by hand, since rng takes the seed as
        // given.
        q.rng.seed(seed == 0 ? 12345u : seed);
        std::ostringstream ours;
        for (int i = 0; i < 2000; ++i) ours << q.draw_int(0, 4294967295LL) << "\n";
        const testsupport::CommandRun run = testsupport::run_command(
            "/usr/bin/python3 -c \"import numpy as np; rs=np.random.RandomState(" +
            std::to_string(seed == 0 ? 12345u : seed) +
            "); print('\\n'.join(str(v) for v in rs.randint(0, 2**32, size=2000, dtype=np.uint32)))\"");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, ours.str());
    }
}

TEST_F(AeOutside, EveryInvoicesTaxAndRoundOffAgreeWithDecimal) {
    buy(widget, 3000, 80.35, 20260401);
    buy(gadget, 1000, 199.99, 20260401);
    buy(gizmo, 5000, 29.5, 20260402);
    SalesRequest r = request();
    r.total = 30000037;
    r.count = 60;
    r.lmax = 3;
    auto p = run(r);
    ASSERT_GT(p->planned.size(), 50u) << p->messages;

    // One line per invoice: its lines (amount in paise, GST %), then its CGST,
    // SGST, round-off and total as the generator made them.
    std::ostringstream data;
    // The worked invoice first.
    {
        SalesPlanner one(b, r);
        InvLine l;
        l.item = widget;
        l.qty = 1;
        l.amount = 100034;
        ASSERT_TRUE(one.make_sale(20260410, ravi, {l}, 0, 800, 0));
        // Goes to the front so that its figures are the first row of the file, which the last
        // check reads.
        p->planned.insert(p->planned.begin(), one.planned.back());
    }
    for (const PlannedSale& s : p->planned) {
        std::int64_t cgst = 0, sgst = 0, round = 0;
        for (const Entry& e : s.voucher.entries) {
            // Credits are negative in the entries, so the tax is negated. The round-off entry
            // keeps its sign: a debit of 40 means 40 paise were dropped from the total.
            if (e.ledger == id("CGST")) cgst = -e.amount;
            if (e.ledger == id("SGST")) sgst = -e.amount;
            if (e.ledger == id("Round Off")) round = e.amount;
        }
        // entries[1] is the sales ledger entry, which holds the stock lines.
        for (const InvLine& l : s.voucher.entries[1].inv)
            data << l.amount << ":" << b.item_gst_rate(*b.item_by_id(l.item), s.voucher.date) << ",";
        data << " " << cgst << " " << sgst << " " << round << " " << s.total << "\n";
    }
    testsupport::TempDir tmp;
    testsupport::write_file(tmp.path() / "invoices.txt", data.str());
    testsupport::write_file(tmp.path() / "check.py", R"PY(
import sys
from decimal import Decimal, ROUND_HALF_UP
bad = 0
for n, row in enumerate(open(sys.argv[1])):
    lines, cgst, sgst, rnd, total = row.split()
    taxable = Decimal(0)
    half = Decimal(0)
    for part in lines.strip(',').split(','):
        paise, rate = part.split(':')
        a = Decimal(paise) / 100
        taxable += a
        half += a * Decimal(rate) / 100 / 2
    half = half.quantize(Decimal('0.01'), ROUND_HALF_UP)
    gross = taxable + 2 * half
    wanted = gross.quantize(Decimal('1'), ROUND_HALF_UP)
    got = (Decimal(cgst) / 100, Decimal(sgst) / 100, Decimal(rnd) / 100, Decimal(total) / 100)
    want = (half, half, gross - wanted, wanted)
    if got != want:
        bad += 1
        print(n, got, want)
print('checked', n + 1, 'bad', bad)
)PY");
    const testsupport::CommandRun run = testsupport::run_command(
        "/usr/bin/python3 " + (tmp.path() / "check.py").string() + " " + (tmp.path() / "invoices.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;
    // The script exits with 0 even when rows differ, so its count must be read too.
    EXPECT_NE(run.output.find(" bad 0"), std::string::npos) << run.output;
    // 9 % of 100034 is 9003.06, so 9003 twice; 118040 then rounds down by 40 to 118000.
    EXPECT_EQ(data.str().substr(0, data.str().find('\n')), "100034:18, 9003 9003 40 118000");
}

}  // namespace
