// The quick layer's rounding checked by python3's decimal module: the GST
// split of expense bills (within and across states), the round-off to whole
// rupees and exact shares, over a table of random amounts and rates and of
// amounts chosen to fall exactly on a half paisa.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "quick/conventions.h"
#include "quick/labels.h"
#include "quick_fixture.h"
#include "tests/support/run_command.h"

namespace {

class QuickAmountsOutside : public qt::QuickCompany {
public:
    std::ofstream table;
    quick::Expense bill;

    // One tax line: the amount and rate (thousandths of a percent) within or
    // across states, as expense_tax splits it.
    void tax_line(std::int64_t amount, std::int64_t rate_thousandths, bool inter) {
        bill.amount = amount;
        bill.gst_rate = static_cast<double>(rate_thousandths) / 1000.0;
        bill.place_of_supply = inter ? "Delhi" : "";
        const quick::ExpenseTax t = quick::expense_tax(b, bill);
        char rate[32];
        std::snprintf(rate, sizeof rate, "%lld.%03lld", static_cast<long long>(rate_thousandths / 1000),
                      static_cast<long long>(rate_thousandths % 1000));
        table << "tax," << amount << "," << rate << "," << (t.inter_state ? 1 : 0) << "," << t.cgst << "," << t.sgst
              << "," << t.igst << "," << t.total << "\n";
    }
};

TEST_F(QuickAmountsOutside, RoundingAgreesWithPythonDecimal) {
    b.company.state = "Rajasthan";
    const std::string file = dir.str("amounts.csv");
    table.open(file);
    std::mt19937_64 rng(20260401);
    auto below = [&](std::int64_t n) { return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(n)); };
    const std::int64_t rates[] = {0, 100, 250, 1000, 1500, 3000, 5000, 6000, 7500, 12000, 12500, 14500, 18000, 28000,
                                  40000};

    for (int i = 0; i < 3000; ++i) {
        const std::int64_t rate = i % 4 == 3 ? below(100001) : rates[below(std::size(rates))];
        // Small, everyday and very large amounts.
        const std::int64_t scale = i % 3 == 0 ? 1000 : i % 3 == 1 ? 100'000'000 : 500'000'000'000'000;
        tax_line(1 + below(scale), rate, below(2) == 1);
    }
    // Amounts whose tax falls exactly on a half paisa: amount x rate / (100 x
    // parts) = n + 1/2, that is amount = (2n + 1) x 100000 x parts / (2 x rate
    // in thousandths), where that is whole.
    int halves = 0;
    for (int tries = 0; tries < 200000 && halves < 2000; ++tries) {
        const std::int64_t rate = 1 + below(100000);
        const int parts = 1 + static_cast<int>(below(2));
        const std::int64_t n = below(1'000'000'000);
        const __int128 num = static_cast<__int128>(2 * n + 1) * 100000 * parts;
        if (num % (2 * rate) != 0) continue;
        const std::int64_t amount = static_cast<std::int64_t>(num / (2 * rate));
        if (amount > quick::kMaxPaise / 2) continue;
        tax_line(amount, rate, parts == 1);
        ++halves;
    }
    EXPECT_GT(halves, 100);
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t p = below(2 * quick::kMaxPaise) - quick::kMaxPaise;
        const std::int64_t q = i % 2 ? p - p % 100 + (p < 0 ? -50 : 50) : p;  // every other one a half rupee
        table << "rupee," << q << "," << quick::nearest_rupee(q) << "\n";
    }
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t amount = below(2 * quick::kMaxPaise) - quick::kMaxPaise;
        const std::int64_t whole = i % 10 == 0 ? 0 : 1 + below(quick::kMaxPaise);
        const std::int64_t part = i % 2 ? below(whole + 1) : (whole + 1) / 2;  // halves are common here
        table << "share," << amount << "," << part << "," << whole << ","
              << quick::prorate(amount, part, whole, "Share") << "\n";
    }
    table.close();

    const std::string script = (testsupport::source_dir() / "tests/quick/amounts_decimal_check.py").string();
    const testsupport::CommandRun r = testsupport::run_command("/usr/bin/python3 '" + script + "' '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" 0 differ"), std::string::npos) << r.output;
}

}  // namespace
