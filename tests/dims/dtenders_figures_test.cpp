// Tender figures and the Partner Statement: the profit on either basis, the
// GST of the tender's own purchases, salaries by months, shares of a profit
// and of a loss with the last partner taking the remainder, the statement's
// rows; and the posting of salaries and shares: its Journal, the figures
// unchanged by it, posted periods (the same end, an overlap, a mark whose
// Journal is gone) and that the Journal and its mark go together.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dims/install.h"
#include "dims/tender.h"
#include "reports/report.h"
#include "tests/dims/dtenders_fixture.h"

namespace {

using dtt::TenderCompany;
// Dates are whole numbers of the form yyyymmdd. The period is twelve months long, so a monthly
// salary counts twelve times in the figures below.
constexpr int kTenderFrom = 20260401, kTenderTo = 20270331;

class TenderFiguresTest : public TenderCompany {
public:
    void SetUp() override {
        TenderCompany::SetUp();
        // SetUp runs before each test, but a function's static is set once per process, so the
        // install is done a single time. The comma yields true, as the variable needs a value.
        static const bool installed = (dims::install(), true);
        (void)installed;
    }
    dims::TenderFigures year(std::int64_t t) { return dims::tender_figures(b, t, kTenderFrom, kTenderTo); }
    std::vector<std::int64_t> shares(const dims::TenderFigures& f) {
        std::vector<std::int64_t> out;
        for (const auto& p : f.partners) out.push_back(p.share);
        return out;
    }
};

TEST_F(TenderFiguresTest, ProfitOnEitherBasisAndTheStatement) {
    sell(road, 20260510, 110000000);
    buy(road, 20260512, 10000000, 6000000);
    const std::int64_t other = tender("Other Site");
    buy(other, 20260512, 10000000, 900000);  // another tender's GST is not this one's
    give(road, {partner("Asha", 60, 60), partner("Bala", 40, 40)});
    // This purchase still lowers the profit by its 1000000, but once marked its GST stays out of
    // gst_itc.
    const std::int64_t blocked = buy(road, 20260513, 1000000, 90000);  // made blocked below
    b.set_meta("itc." + std::to_string(blocked), "Blocked|0");

    dims::TenderFigures f = year(road);
    EXPECT_EQ(f.profit_books, 100000000 - 1000000);
    // The tax of 6000000 given to buy counts twice, making 12000000. The other tender's purchase
    // and the blocked one add nothing.
    EXPECT_EQ(f.gst_itc, 12000000);
    EXPECT_EQ(f.profit_gst_cost, 99000000 - 12000000);
    EXPECT_EQ(f.basis, "Books");
    EXPECT_EQ(f.to_share, 99000000);
    EXPECT_EQ(shares(f), (std::vector<std::int64_t>{59400000, 39600000}));

    reports::RTable t = dims::partner_statement(b, road, kTenderFrom, kTenderTo);
    EXPECT_EQ(t.title, "Partner Statement: Road Work");
    EXPECT_EQ(t.subtitle, b.company.name + "  1-Apr-26 to 31-Mar-27");
    ASSERT_EQ(t.sections.size(), 2u);
    const auto& top = t.sections[0].rows;
    // The rows are book profit, GST, profit with GST as a cost, salaries and the amount to share.
    // Bold marks the profit of the basis in use, so it moves from row 0 to row 2 when the basis
    // changes below.
    ASSERT_EQ(top.size(), 5u);
    EXPECT_TRUE(top[0].bold);
    EXPECT_FALSE(top[2].bold);
    EXPECT_EQ(top[1].cells[1], "1,20,000.00");
    EXPECT_EQ(top[3].cells[1], "");  // no salaries
    EXPECT_EQ(top[4].cells[0], "Profit to share (Books)");

    dims::set_tender_basis(b, road, "GST as cost");
    // The earlier figures are a copy, so they are worked out again after the basis is stored. The
    // GST now comes off before sharing: 60% of 87000000 is 52200000, shown as 5,22,000.00.
    f = year(road);
    EXPECT_EQ(f.to_share, 87000000);
    EXPECT_EQ(shares(f), (std::vector<std::int64_t>{52200000, 34800000}));
    t = dims::partner_statement(b, road, kTenderFrom, kTenderTo);
    EXPECT_FALSE(t.sections[0].rows[0].bold);
    EXPECT_TRUE(t.sections[0].rows[2].bold);
    EXPECT_EQ(t.sections[0].rows[4].cells[0], "Profit to share (GST as cost)");
    ASSERT_EQ(t.sections[1].rows.size(), 2u);
    EXPECT_EQ(t.sections[1].rows[0].link, "ledger:" + std::to_string(f.partners[0].ledger));
    EXPECT_EQ(t.sections[1].rows[0].colours, "      g");
    EXPECT_EQ(t.sections[1].rows[0].cells[5], "5,22,000.00");
    EXPECT_EQ(t.notes.size(), 2u);
}

TEST_F(TenderFiguresTest, SharesOfProfitAndLoss) {
    struct Case {
        const char* name;
        std::int64_t sale, expense;
        std::vector<dims::TenderPartner> partners;
        std::vector<std::int64_t> shares;
        const char* to_share_row;
    };
    // The last sharer gets what is left, so the shares add up to the whole. For 100000, A and B
    // get 33333 each and C 33334, though 33.3334% alone would round to 33333. In the salary case
    // 12 x 1 goes off first: 33.3333% of 99988 is 33329 and C gets 66659, while S, who only draws
    // a salary, gets 0 and not the remainder.
    const std::vector<Case> cases = {
        {"a loss is shared by the loss shares", 0, 30000000,
         {partner("A", 60, 50), partner("B", 40, 50)}, {-15000000, -15000000}, "Loss to share (Books)"},
        {"the last sharing partner takes the remainder", 100000, 0,
         {partner("A", 33.3333, 33.3333), partner("B", 33.3333, 33.3333), partner("C", 33.3334, 33.3334)},
         {33333, 33333, 33334}, "Profit to share (Books)"},
        {"a salary-only partner after the last sharer", 100000, 0,
         {partner("A", 33.3333, 33.3333), partner("C", 66.6667, 66.6667), partner("S", 0, 0, true, 1)},
         {33329, 66659, 0}, "Profit to share (Books)"},
        {"half a paisa rounds away from zero", 1, 0, {partner("A", 50, 50), partner("B", 50, 50)}, {1, 0},
         "Profit to share (Books)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tender for each case keeps the sales and partners of earlier cases out of its
        // figures.
        const std::int64_t t = tender(std::string("Site ") + c.name);
        if (c.sale) sell(t, 20260510, c.sale);
        if (c.expense) booked(t, "Payment", 20260511, 0, {e(wages, c.expense), e(cash, -c.expense)});
        give(t, c.partners);
        EXPECT_EQ(shares(year(t)), c.shares);
        EXPECT_EQ(dims::partner_statement(b, t, kTenderFrom, kTenderTo).sections[0].rows[4].cells[0], c.to_share_row);
    }
}

TEST_F(TenderFiguresTest, SalariesCountCalendarMonths) {
    struct Case {
        int from, to, months;
    };
    // Each calendar month touched counts as a whole one: 31 January to 1 February is two days but
    // 2 months, and December to January counts 2 across the year end. A period that ends before it
    // starts still counts as 1.
    const Case cases[] = {{20260401, 20270331, 12}, {20260415, 20260420, 1}, {20270101, 20260101, 1},
                          {20260131, 20260201, 2}, {20261201, 20270131, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(dims::period_months(c.from, c.to), c.months);
    }
    sell(road, 20260510, 100000000);
    // A draws a salary and also shares, while S only draws a salary. Together they take 3500000 a
    // month, 42000000 for the year, which leaves 58000000, all of it A's.
    give(road, {partner("A", 100, 100, false, 1000000), partner("S", 0, 0, true, 2500000)});
    const dims::TenderFigures f = year(road);
    EXPECT_EQ(f.salaries, 12 * 3500000);
    EXPECT_EQ(f.to_share, 100000000 - 12 * 3500000);
    EXPECT_EQ(f.partners[0].salary, 12000000);
    EXPECT_EQ(f.partners[0].share, f.to_share);
    EXPECT_EQ(f.partners[1].salary, 30000000);
    EXPECT_EQ(f.partners[1].share, 0);
}

TEST_F(TenderFiguresTest, HugeAmountsAreHeldNotWrapped) {
    sell(road, 20260510, 100000000);
    // Twelve times this salary would pass the largest 64-bit number, about 9.22 x 10^18, so the
    // result is held at 9 x 10^18. Taking that from the sale still fits.
    give(road, {partner("A", 100, 100, false, 9000000000000000000LL)});
    const dims::TenderFigures f = year(road);
    EXPECT_EQ(f.salaries, 9000000000000000000LL);
    EXPECT_EQ(f.partners[0].salary, 9000000000000000000LL);
    EXPECT_EQ(f.to_share, 100000000 - 9000000000000000000LL);
    // The figures can show a held amount, but posting refuses it, so no Journal is made from it.
    EXPECT_EQ(error_of([&] { dims::post_tender_shares(b, road, kTenderFrom, kTenderTo); }),
              "The salaries and shares are too large to post");
    struct Case {
        std::int64_t amount;
        double pct;
        std::int64_t share;
    };
    // A result that is too large is held at 9 x 10^18. Halves round away from zero, so 50% of 1 is
    // 1 and of -1 is -1; 16.6667% of 3 is 0.500001 and gives 1.
    const Case cases[] = {{9000000000000000000LL, 100, 9000000000000000000LL},
                          {-9000000000000000000LL, 100, -9000000000000000000LL},
                          {9000000000000000000LL, 1e30, 9000000000000000000LL},
                          {1, 50, 1},
                          {-1, 50, -1},
                          {3, 16.6667, 1},
                          {100000, 1e-30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " at " + std::to_string(c.pct));
        EXPECT_EQ(dims::share_of(c.amount, c.pct), c.share);
    }
}

// Metro's sale of 130000000 less S's 12 x 2500000 leaves 100000000 to share, 60000000 for A and
// 40000000 for B. Those are the amounts its Journal for the full year must show.
class TenderPostingTest : public TenderFiguresTest {
public:
    std::int64_t metro = 0;
    std::vector<dims::TenderPartner> ps;
    void SetUp() override {
        TenderFiguresTest::SetUp();
        metro = tender("Metro");
        sell(metro, 20260510, 130000000);
        ps = give(metro, {partner("A", 60, 60), partner("B", 40, 40), partner("S", 0, 0, true, 2500000)});
    }
    // The closing dot keeps the prefix to this tender: without it, tender 1 would also count the
    // marks of tender 10.
    std::int64_t marks() { return meta_rows("tp.posted." + std::to_string(metro) + "."); }
};

TEST_F(TenderPostingTest, JournalOfSalariesAndSharesLeavesTheFiguresAsTheyWere) {
    const dims::TenderFigures before = year(metro);
    const std::int64_t j = dims::post_tender_shares(b, metro, kTenderFrom, kTenderTo);
    EXPECT_EQ(entries_of(j), "Tender Profit Shared:100000000, Partner Salary:30000000, A (Metro):-60000000, "
                             "B (Metro):-40000000, S (Metro):-30000000");
    const Voucher v = b.load_voucher(j);
    EXPECT_EQ(vtype_of(j), "Journal");
    EXPECT_EQ(v.date, kTenderTo);
    EXPECT_EQ(v.tender, metro);
    EXPECT_EQ(v.narration, "Partners' salary and share of Metro 1-Apr-26 to 31-Mar-27");
    // The Journal is dated inside the period and its debit sits under an expense group, so it
    // would lower the tender's profit if it were counted. The figures read after it must leave it
    // out, or the shares would shrink once posted.
    EXPECT_TRUE(b.ledger_is_under(b.ledger_by_name("Tender Profit Shared")->id, "Indirect Expenses"));
    // The key holds the tender and the period's end, the value the Journal's id and the period's
    // start. The start is what lets a later posting be tested for overlap.
    EXPECT_EQ(meta(dims::posted_key(metro, kTenderTo)), std::to_string(j) + "|" + std::to_string(kTenderFrom));

    const dims::TenderFigures after = year(metro);
    EXPECT_EQ(after.profit_books, before.profit_books);
    EXPECT_EQ(after.to_share, before.to_share);
    for (std::size_t i = 0; i < before.partners.size(); ++i) {
        SCOPED_TRACE(before.partners[i].name);
        EXPECT_EQ(after.partners[i].put_in, before.partners[i].put_in);
        EXPECT_EQ(after.partners[i].taken_out, before.partners[i].taken_out);
        EXPECT_EQ(after.partners[i].account, before.partners[i].account);
        EXPECT_EQ(after.partners[i].share, before.partners[i].share);
    }
}

TEST_F(TenderPostingTest, LossIsDebitedToTheSharingPartners) {
    const std::int64_t t = tender("Flyover");
    booked(t, "Payment", 20260511, 0, {e(wages, 20000000), e(cash, -20000000)});
    give(t, {partner("A", 60, 50), partner("B", 40, 50)});
    const std::int64_t j = dims::post_tender_shares(b, t, kTenderFrom, kTenderTo);
    // The signs turn round for a loss, and the partners are debited by their loss shares, 50% each
    // and not 60 and 40. There is no salary line, as neither partner draws one.
    EXPECT_EQ(entries_of(j), "Tender Profit Shared:-20000000, A (Flyover):10000000, B (Flyover):10000000");
}

TEST_F(TenderPostingTest, PostedPeriodsAreRefusedAndGoWithTheirJournal) {
    const std::int64_t j = dims::post_tender_shares(b, metro, kTenderFrom, kTenderTo);
    struct Case {
        const char* name;
        int from, to;
        std::string message;
    };
    // The same end is refused whatever the start, and the message names the end alone. Other
    // periods are compared with the stored start and end, and the message gives both. Sharing one
    // month, as with March 2027, is enough.
    const Case refused[] = {
        {"the same end", kTenderFrom, kTenderTo, "The shares to 31-Mar-27 are already posted"},
        {"the same end, another start", 20260901, kTenderTo, "The shares to 31-Mar-27 are already posted"},
        {"an overlap", 20260401, 20260930, "The shares from 1-Apr-26 to 31-Mar-27 are already posted"},
        {"an overlap from after", 20270301, 20270630, "The shares from 1-Apr-26 to 31-Mar-27 are already posted"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { dims::post_tender_shares(b, metro, c.from, c.to); }), c.message);
    }
    EXPECT_EQ(marks(), 1);

    // Deleting the Journal takes its mark; SQLite gives the next voucher the
    // same id, which inherits nothing.
    b.delete_voucher(j);
    EXPECT_EQ(marks(), 0);
    // The new voucher belongs to another tender, so a mark left behind would now point at a
    // voucher that has nothing to do with Metro.
    const std::int64_t reused = sell(road, 20260601, 100);
    EXPECT_EQ(reused, j);
    EXPECT_EQ(marks(), 0);
    const std::int64_t again = dims::post_tender_shares(b, metro, kTenderFrom, kTenderTo);
    EXPECT_NE(again, 0);
    EXPECT_EQ(marks(), 1);
}

TEST_F(TenderPostingTest, MarkWhoseJournalIsGoneBlocksNothing) {
    const std::int64_t foreign = sell(road, 20260601, 100);
    struct Case {
        const char* name;
        std::string value;
    };
    // A mark blocks only if its id leads to a voucher of the same tender. Otherwise the posting
    // goes through and writes its own mark over the stale one.
    const Case cases[] = {
        {"no such voucher", "987654"},
        {"a voucher of another tender", std::to_string(foreign) + "|20260401"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.set_meta(dims::posted_key(metro, kTenderTo), c.value);
        const std::int64_t j = dims::post_tender_shares(b, metro, kTenderFrom, kTenderTo);
        EXPECT_EQ(meta(dims::posted_key(metro, kTenderTo)), std::to_string(j) + "|" + std::to_string(kTenderFrom));
        // Deleting the Journal frees the period, so the next case meets only the mark it sets
        // itself.
        b.delete_voucher(j);
    }
    // A mark of an older version (no start) still blocks its own period end.
    const std::int64_t j = dims::post_tender_shares(b, metro, kTenderFrom, kTenderTo);
    b.set_meta(dims::posted_key(metro, kTenderTo), std::to_string(j));
    EXPECT_EQ(error_of([&] { dims::post_tender_shares(b, metro, 20270101, kTenderTo); }),
              "The shares to 31-Mar-27 are already posted");
    // Without a stored start the overlap cannot be worked out, so a period that ends one day
    // earlier goes through.
    EXPECT_EQ(dims::post_tender_shares(b, metro, kTenderFrom, 20270330) != 0, true);
}

TEST_F(TenderPostingTest, JournalAndMarkCommitTogether) {
    struct Case {
        const char* name;
        std::int64_t tender;
        bool refuse_vouchers;
        std::string message;
    };
    // Idle has a partner but no sales, costs or salaries, so there is no amount to put in a
    // Journal.
    const std::int64_t idle = tender("Idle");
    give(idle, {partner("A", 100, 100)});
    const Case cases[] = {
        {"the voucher right refused", metro, true, "No vouchers for you"},
        {"nothing to post", idle, false, "Nothing to post"},
        {"not a tender", branch("East"), false, "Choose the tender"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.rights_check = [&](const std::string& right) {
            if (c.refuse_vouchers && right == "enter_vouchers") throw std::runtime_error("No vouchers for you");
        };
        EXPECT_EQ(error_of([&] { dims::post_tender_shares(b, c.tender, kTenderFrom, kTenderTo); }), c.message);
        // The prefix has no tender id here, so it covers the marks of all tenders. The ledgers are
        // looked for in memory and in the file, since a refused posting must leave them in
        // neither.
        EXPECT_EQ(meta_rows("tp.posted."), 0);
        EXPECT_EQ(b.ledger_by_name("Tender Profit Shared"), nullptr);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name IN ('Tender Profit Shared','Partner Salary')"), 0);
    }
    // The hook holds a reference into the case table, which ends with the test, so it is taken off
    // the company first.
    b.rights_check = nullptr;
}

}  // namespace

namespace {

TEST_F(TenderFiguresTest, ReportKeysReachTheBuilders) {
    sell(road, 20260510, 100000000);
    const std::int64_t other = tender("Other Site");
    sell(other, 20260510, 500);
    give(road, {partner("Asha", 100, 100)});
    reports::RQuery q;
    q.key = "tpstmt";
    q.id = road;
    q.from = kTenderFrom;
    q.to = kTenderTo;
    q.tender = other;  // a place filter of the request changes nothing
    reports::RTable t = reports::run_report(b, q);
    EXPECT_EQ(t.title, "Partner Statement: Road Work");
    ASSERT_EQ(t.sections.size(), 2u);
    // 10,00,000.00 is Road Work's own sale of 100000000 paise, so neither the filter nor the other
    // tender's 500 had a part in it.
    EXPECT_EQ(t.sections[0].rows[0].cells[1], "10,00,000.00");
    EXPECT_EQ(t.key, "tpstmt");
    EXPECT_EQ(t.id, road);
    // A fresh query drops the id and tender set above, so the register is asked for without them
    // and lists both tenders.
    q = reports::RQuery();
    q.key = "tenderreg";
    q.from = kTenderFrom;
    q.to = kTenderTo;
    t = reports::run_report(b, q);
    EXPECT_EQ(t.title, "Tender Register");
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_EQ(t.sections[0].rows.size(), 2u);
}

}  // namespace
