// Entering a large company in the Modern mode: what the fill stores ahead of
// the home and what it leaves to the home's own gathering, seen as the
// progress screens that show one after another, and the home's figures
// against a working out that reads no stored sum.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/progress_screen.h"
#include "app/shell_ops.h"
#include "books/books.h"
#include "books/company_create.h"
#include "books/entry_fill.h"
#include "books/party_month.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "tests/support/app_harness.h"
#include "tests/support/test_support.h"
#include "ui/modern/home.h"

namespace {

namespace fs = std::filesystem;

// The first day of the month k months before the date's month.
int month_start_before(int date, int k) {
    int first = date / 100 * 100 + 1;
    for (int i = 0; i < k; ++i) first = add_days(first, -1) / 100 * 100 + 1;
    return first;
}

// A company whose books began in the April on or before eight months ago,
// with sales to two parties on three days of every month from seven months
// before `today` to the month before it, and a receipt in each.
std::string make_company(const std::string& folder, int today) {
    const int start = month_start_before(today, 7);
    const int year = start / 10000 - (start % 10000 < 401 ? 1 : 0);
    CompanyInfo info;
    info.name = "Fill Road Traders";
    info.fy_from = info.books_from = year * 10000 + 401;
    const std::string path = new_company(folder, info, 0);
    Books b;
    b.open_company(path);
    const auto ledger = [&](const std::string& name, const std::string& group) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        return b.save_ledger(l);
    };
    const std::int64_t parties[] = {ledger("Kiran Textiles", "Sundry Debtors"), ledger("Mohan Stores", "Sundry Debtors")};
    const std::int64_t sales = ledger("Counter Sales", "Sales Accounts");
    const std::int64_t cash = b.ledger_by_name("Cash") ? b.ledger_by_name("Cash")->id : ledger("Cash", "Cash-in-Hand");
    const auto voucher = [&](const char* type, int date, std::int64_t party, std::int64_t other, std::int64_t amount) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        Entry a;
        a.ledger = party;
        a.amount = amount;
        Entry o;
        o.ledger = other;
        o.amount = -amount;
        v.entries = {a, o};
        b.save_voucher(v);
    };
    std::int64_t amount = 100000;
    for (int k = 7; k >= 1; --k) {
        const int first = month_start_before(today, k);
        for (int day : {4, 14, 24}) {
            amount += 12345;
            voucher("Sales", first + day, parties[day % 2], sales, amount);
        }
        voucher("Receipt", first + 20, parties[k % 2], cash, -amount / 3);
    }
    return path;
}

// The progress screens that show from entering the company until none is
// left and the home is drawn, their headings in order.
std::vector<std::string> progress_seen(testsupport::AppHarness& h) {
    std::vector<std::string> seen;
    const ProgressScreen* last = nullptr;
    for (int i = 0; i < 100000; ++i) {
        if (const auto* p = h.top<ProgressScreen>()) {
            if (p != last || seen.empty() || seen.back() != p->heading) seen.push_back(p->heading);
            last = p;
            h.advance(30);
            continue;
        }
        h.repaint();  // the home's paint may start its gathering
        if (!h.top<ProgressScreen>()) break;
    }
    return seen;
}

}  // namespace

// The first entry in a new month leaves the month before's ledger edge and
// month of party amounts missing; the home's gathering stores them in its own
// steps, so only its progress screen shows, not the fill's for a moment before
// it. A month skipped, or nothing stored (an upgraded or imported file),
// still runs the fill first. The home's figures are those read without a
// stored sum in every case.
TEST(MfillEntry, ANewMonthShowsTheDashboardsProgressScreenAloneWithTheSameFigures) {
    const int today = std::atoi(local_time_text("%Y%m%d").c_str());
    struct Knobs {
        std::int64_t fill = entry_fill_vouchers();
        std::int64_t home = mui::home_step_vouchers();
        ~Knobs() {
            entry_fill_vouchers() = fill;
            mui::home_step_vouchers() = home;
            party_month_store_on() = true;
        }
    } const knobs;
    // These books count as large for both: the fill looks at them, and the
    // home gathers behind its progress screen.
    entry_fill_vouchers() = 1;
    mui::home_step_vouchers() = 1;
    testsupport::TempDir made;
    const std::string kept = make_company(made.str("kept"), today);

    struct Case {
        const char* name;
        int last_entered;  // the working date of the session before (0: none)
        std::vector<std::string> seen;
    } cases[] = {
        {"the first entry in a new month", month_start_before(today, 1) + 14, {"Working out the dashboard"}},
        {"a month skipped", month_start_before(today, 2) + 14, {"Preparing the figures", "Working out the dashboard"}},
        {"nothing stored", 0, {"Preparing the figures", "Working out the dashboard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::AppHarness h;
        const fs::path file = h.home() / "fill-road.db";
        fs::copy_file(kept, file);
        if (c.last_entered != 0) {
            // The session before: the fill on entering ran to its end.
            Books b;
            b.open_company(file.string());
            b.working_date = c.last_entered;
            EntryFill fill(b, true, 1);
            while (fill.step(4000)) {
            }
        }
        h.app().load_company(file.string());
        ASSERT_TRUE(h.app().company_open) << h.status();
        ASSERT_FALSE(h.app().classic_mode);
        ASSERT_EQ(h.app().books.working_date, today);
        EXPECT_EQ(progress_seen(h), c.seen);
        auto* home = h.top<mui::Home>();
        ASSERT_NE(home, nullptr) << h.top_title();
        ASSERT_TRUE(home->loaded);
        // The edge and month the home read are stored now, whoever stored them.
        Books& books = h.app().books;
        EXPECT_FALSE(entry_fill_wanted(books, true, 1));
        EXPECT_GT(db::query_int(books.db, "SELECT COUNT(*) FROM party_month_sums WHERE ym=?",
                                month_start_before(today, 1) / 100, true),
                  0);

        // The same date read from the ledgers' months and the vouchers alone.
        Books plain;
        plain.open_company(file.string());
        plain.ledger_edges = false;
        party_month_store_on() = false;
        mui::HomeWork work(plain, today);
        work.run_all();
        party_month_store_on() = true;
        const mui::HomeFigures& want = work.result();
        const mui::HomeFigures& got = home->data;
        EXPECT_EQ(got.date, want.date);
        EXPECT_EQ(got.figures.months, want.figures.months);
        EXPECT_EQ(got.figures.receivables, want.figures.receivables);
        EXPECT_EQ(got.figures.payables, want.figures.payables);
        EXPECT_EQ(got.figures.sales, want.figures.sales);
        EXPECT_EQ(got.figures.cash, want.figures.cash);
        EXPECT_EQ(got.net_profit, want.net_profit);
        EXPECT_EQ(got.owes, want.owes);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(got.ageing[k], want.ageing[k]) << k;
        EXPECT_GT(want.figures.receivables, 0);
    }
}
