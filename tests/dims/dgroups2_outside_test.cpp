// The group balance sheet and profit and loss account against hledger: three
// trading companies of one group, each written out as a plain-text journal;
// the Total column equals hledger's bs / is over the three journals together
// and each business's column equals hledger over that business's journal
// alone, to the paisa, in both financial years.
#include <gtest/gtest.h>

#include <sstream>

#include "dims/group_reports.h"
#include "foundation/dates.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using reports::RRow;
using reports::RSection;
using reports::RTable;

// What hledger says of a set of journals: assets, liabilities and the net of
// the balance sheet, and the net of the income statement.
struct HledgerFigures {
    std::int64_t assets = 0, liabilities = 0, bs_net = 0, is_net = 0;
};

std::string dg2_iso(int d) { return rt::journal_date(d); }

std::int64_t dg2_csv_amount(const std::string& line, std::size_t skip) {
    return reports::parse_amount_text(line.substr(skip, line.size() - skip - 1));
}

HledgerFigures dg2_hledger(const std::vector<std::string>& journals, int from, int to) {
    std::string files;
    for (const std::string& j : journals) files += " -f '" + j + "'";
    const std::string end = dg2_iso(add_days(to, 1));
    HledgerFigures f;
    const std::string bs = testsupport::run_command("hledger" + files + " bs -e " + end + " -O csv").output;
    std::vector<std::int64_t> totals;
    std::istringstream in(bs);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("\"total\",", 0) == 0) totals.push_back(dg2_csv_amount(line, 9));
        if (line.rfind("\"Net:\",", 0) == 0) f.bs_net = dg2_csv_amount(line, 8);
    }
    EXPECT_EQ(totals.size(), 2u) << bs;
    if (totals.size() == 2) {
        f.assets = totals[0];
        f.liabilities = totals[1];
    }
    const std::string is =
        testsupport::run_command("hledger" + files + " is -b " + dg2_iso(from) + " -e " + end + " -O csv").output;
    std::istringstream in2(is);
    bool net_seen = false;
    while (std::getline(in2, line))
        if (line.rfind("\"Net:\",", 0) == 0) {
            f.is_net = dg2_csv_amount(line, 8);
            net_seen = true;
        }
    EXPECT_TRUE(net_seen) << is;
    return f;
}

// Column c of the group balance sheet as hledger reports it: the asset total,
// the liability groups without the profit line, and the profit line.
HledgerFigures dg2_ours(const RTable& bs, const RTable& pl, std::size_t c) {
    HledgerFigures f;
    const RSection& s = bs.sections[0];
    bool liabilities = false;
    for (const RRow& r : s.rows) {
        if (r.cells[0] == "Liabilities") liabilities = true;
        if (r.cells[0] == "Total Liabilities") liabilities = false;
        if (r.cells[0] == "Total Assets") f.assets = reports::parse_amount_text(r.cells[c]);
        if (!liabilities || r.level != 1) continue;
        if (r.cells[0] == "  Profit & Loss A/c")
            f.bs_net = reports::parse_amount_text(r.cells[c]);
        else
            f.liabilities += reports::parse_amount_text(r.cells[c]);
    }
    for (const RRow& r : pl.sections[0].rows)
        if (r.cells[0] == "Nett Profit") f.is_net = reports::parse_amount_text(r.cells[c]);
    return f;
}

TEST(Dgroups2GroupOutside, GroupStatementsEqualHledgerOverTheMembersJournals) {
    if (testsupport::run_command("hledger --version").output.find("hledger") == std::string::npos)
        GTEST_SKIP() << "hledger is not installed (scripts/install-deps)";
    testsupport::TempDir dir;
    const std::string data = dir.str("data");
    const char* names[] = {"Asha Traders", "Bharat Stores", "Chetan Agencies"};
    std::vector<std::unique_ptr<Books>> books;
    std::vector<std::string> journals;
    for (int k = 0; k < 3; ++k) {
        const std::string folder = data + "/" + std::to_string(10001 + k);
        std::filesystem::create_directories(folder);
        books.push_back(std::make_unique<Books>());
        Books& b = *books.back();
        const rt::Fixture fx = rt::build_fixture(b, folder + "/books.db", names[k]);
        b.set_meta("mb_group", k == 1 ? "TRADE GROUP" : "Trade Group");
        // Each business differs: more rent, and a loan of its own size.
        Voucher v;
        v.vtype = b.vtype_by_name("Journal")->id;
        v.date = 20270615;
        Entry rent, cash;
        rent.ledger = fx.rent;
        rent.amount = 1234500 * (k + 1);
        cash.ledger = fx.cash;
        cash.amount = -rent.amount;
        v.entries = {rent, cash};
        b.save_voucher(v);
        Voucher loan = v;
        loan.id = 0;
        loan.number.clear();
        loan.date = 20260910;
        loan.entries[0].ledger = fx.bank;
        loan.entries[0].amount = 700001 * (k + 2);
        loan.entries[1].ledger = fx.loan;
        loan.entries[1].amount = -loan.entries[0].amount;
        b.save_voucher(loan);
        journals.push_back(dir.str(std::string("j") + std::to_string(k) + ".journal"));
        rt::write_journal(b, journals.back());
    }
    Books& open = *books[0];
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, std::pair{20270401, 20280331}}) {
        SCOPED_TRACE(from);
        const RTable bs = bgroup::group_report(data, open, "bs", from, to);
        const RTable pl = bgroup::group_report(data, open, "pl", from, to);
        ASSERT_EQ(bs.sections[0].headers.size(), 5u);
        const HledgerFigures all = dg2_hledger(journals, from, to);
        const HledgerFigures total = dg2_ours(bs, pl, 1);
        EXPECT_EQ(total.assets, all.assets);
        EXPECT_EQ(total.liabilities, all.liabilities);
        EXPECT_EQ(total.bs_net, all.bs_net);
        EXPECT_EQ(total.is_net, all.is_net);
        EXPECT_NE(all.is_net, 0);
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(names[k]);
            EXPECT_EQ(bs.sections[0].headers[k + 2], names[k]);
            const HledgerFigures one = dg2_hledger({journals[k]}, from, to);
            const HledgerFigures ours = dg2_ours(bs, pl, k + 2);
            EXPECT_EQ(ours.assets, one.assets);
            EXPECT_EQ(ours.liabilities, one.liabilities);
            EXPECT_EQ(ours.bs_net, one.bs_net);
            EXPECT_EQ(ours.is_net, one.is_net);
        }
    }
}

}  // namespace
