// The partners' shares and the Progress of the Tender Register recomputed
// outside the program: python3's exact fractions work out, from the stored
// percentages and the amount to share, what every partner gets (the last
// sharing partner the remainder) and Progress from billed and value; the
// program's figures must be the same to the paisa and the character.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dims/tender.h"
#include "reports/report.h"
#include "tests/dims/dtenders_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using dtt::TenderCompany;

// Reads lines "S to_share stored_list" and "P billed value"; answers each
// with the shares (space separated) or the Progress text.
constexpr const char* kExactScript = R"PY(
import sys
from fractions import Fraction

def half_away(q):
    n, d = q.numerator, q.denominator
    whole, rest = divmod(abs(n), d)
    if 2 * rest >= d:
        whole += 1
    return whole if n >= 0 else -whole

def g(x):
    return '%g' % x

out = []
for line in open(sys.argv[1]):
    parts = line.split()
    if not parts:
        continue
    if parts[0] == 'S':
        to_share = int(parts[1])
        records = [r.split('|') for r in parts[2].split(';')] if len(parts) > 2 else []
        sharing = [i for i, r in enumerate(records) if r[3] != '1']
        shares, running = [], 0
        for i, r in enumerate(records):
            if r[3] == '1':
                shares.append(0)
            elif i == sharing[-1]:
                shares.append(to_share - running)
            else:
                pct = Fraction(r[2] if to_share < 0 else r[1])
                s = half_away(Fraction(to_share) * pct / 100)
                running += s
                shares.append(s)
        out.append(' '.join(str(s) for s in shares))
    else:
        billed, value = int(parts[1]), int(parts[2])
        out.append(g(half_away(Fraction(billed * 1000, value)) / 10) + '%')
print('\n'.join(out))
)PY";

class TenderOutsideCheck : public TenderCompany {};

TEST_F(TenderOutsideCheck, SharesAndProgressAgreeWithExactFractions) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    std::mt19937_64 rng(20260401);
    std::ostringstream input;
    std::vector<std::string> ours;

    // Partner lists of 2 to 5 partners with percentages of up to four
    // decimals adding up to 100, some salary-only, over profits and losses.
    std::int64_t t = road;
    for (int round = 0; round < 60; ++round) {
        if (round % 6 == 0) {
            t = tender("Site " + std::to_string(round));
            std::int64_t amount = static_cast<std::int64_t>(rng() % 2000000000000LL) + 1;
            if (round % 12 == 6) booked(t, "Payment", 20260511, 0, {e(wages, amount), e(cash, -amount)});
            else sell(t, 20260510, amount);
        }
        const int n = 2 + static_cast<int>(rng() % 4);
        std::vector<int> profit(n), loss(n);  // ten-thousandths of a percent
        int left_p = 1000000, left_l = 1000000;
        std::vector<dims::TenderPartner> ps;
        for (int i = 0; i < n; ++i) {
            profit[i] = i + 1 == n ? left_p : static_cast<int>(rng() % (left_p + 1));
            loss[i] = i + 1 == n ? left_l : static_cast<int>(rng() % (left_l + 1));
            left_p -= profit[i];
            left_l -= loss[i];
            ps.push_back(partner("P" + std::to_string(i), profit[i] / 10000.0, loss[i] / 10000.0));
        }
        if (rng() % 3 == 0) ps.push_back(partner("Salary", 0, 0, true, 1 + static_cast<std::int64_t>(rng() % 5000000)));
        give(t, ps);
        const dims::TenderFigures f = dims::tender_figures(b, t, 20260401, 20270331);
        input << "S " << f.to_share << " " << meta("tp." + std::to_string(t)) << "\n";
        std::string line;
        for (const auto& p : f.partners) line += (line.empty() ? "" : " ") + std::to_string(p.share);
        ours.push_back(line);
    }
    // Progress of billed against value, also near the halves.
    for (int round = 0; round < 200; ++round) {
        const std::int64_t value = 1 + static_cast<std::int64_t>(rng() % 100000000000LL);
        std::int64_t billed = static_cast<std::int64_t>(rng() % (3 * static_cast<std::uint64_t>(value)));
        if (round % 4 == 0) billed = value / 2000 * (2 * static_cast<std::int64_t>(rng() % 1000) + 1);
        if (round % 10 == 0) billed = -billed;
        input << "P " << billed << " " << value << "\n";
        ours.push_back(dims::progress_text(billed, value));
    }
    // And the register's own cells for tenders with a value.
    for (int round = 0; round < 5; ++round) {
        const std::int64_t value = 100000 + static_cast<std::int64_t>(rng() % 1000000000LL);
        const std::int64_t billed = 1 + static_cast<std::int64_t>(rng() % 2000000000LL);
        const std::string name = "Valued " + std::to_string(round);
        const std::int64_t id = tender(name, 0, value);
        sell(id, 20260601, billed);
        input << "P " << billed << " " << value << "\n";
        std::string cell = "(no row)";
        const reports::RTable table = dims::tender_register(b, 20260401, 20270331);
        for (const auto& r : table.sections.at(0).rows)
            if (r.cells.at(0) == name) cell = r.cells.at(6);
        ours.push_back(cell);
    }

    testsupport::TempDir dir;
    testsupport::write_file(dir.path() / "check.py", kExactScript);
    testsupport::write_file(dir.path() / "cases.txt", input.str());
    const testsupport::CommandRun run =
        testsupport::run_command("/usr/bin/python3 '" + dir.str("check.py") + "' '" + dir.str("cases.txt") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream answers(run.output);
    std::string line;
    std::size_t i = 0;
    for (; std::getline(answers, line); ++i) {
        ASSERT_LT(i, ours.size()) << "python answered more lines than asked";
        EXPECT_EQ(ours[i], line) << "case " << i;
    }
    EXPECT_EQ(i, ours.size());
}

}  // namespace
