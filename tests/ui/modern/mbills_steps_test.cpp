// The viewer on a company counted as large (the step thresholds lowered to
// one voucher, one party or one voucher a step): bills receivable and
// payable and the statutory tracker are worked out behind the progress
// screen over the viewer, which then shows what a whole build shows; the
// figures are remembered until the books change; Esc stops the run, says so,
// remembers nothing, and Alt+F5 starts it again; on small books the report
// is built at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "app/progress_screen.h"
#include "gst/steps.h"
#include "platform/keys.h"
#include "reports/bills_steps.h"
#include "reports/stock_reports.h"
#include "foundation/text.h"
#include "tests/support/paint_statements.h"
#include "tests/support/step_screens.h"
#include "tests/ui/modern/mviewer_fixture.h"

namespace mviewer_test {
namespace {

class BillsSteps : public ViewerApp {
protected:
    std::int64_t old_bills_vouchers = 0, old_gst_vouchers = 0;
    std::size_t old_parties = 0, old_gst_slice = 0, old_join = 0;

public:
    std::int64_t second = 0, supplier = 0, other_supplier = 0;

protected:

    void SetUp() override {
        ViewerApp::SetUp();
        old_bills_vouchers = std::exchange(reports::bills_step_vouchers(), 1);
        old_parties = std::exchange(reports::bills_slice_parties(), 1);
        old_join = std::exchange(reports::bills_join_step_items(), 1);
        old_gst_vouchers = std::exchange(gst::gst_step_vouchers(), 1);
        old_gst_slice = std::exchange(gst::gst_slice_vouchers(), 1);
        second = ledger("Bharat Traders", "Sundry Debtors");
        supplier = ledger("Chandra Steel", "Sundry Creditors");
        other_supplier = ledger("Deepa Metals", "Sundry Creditors");
        // Equal dates across parties, bills of both sides, a receipt that
        // clears part of one, and a debtor paid in advance.
        voucher("Sales", 20260502, party, sales, 1180000, party);
        voucher("Sales", 20260502, second, sales, 250000, second);
        voucher("Sales", 20260610, party, sales, 90000, party);
        voucher("Receipt", 20260615, bank, party, 500000, party);
        voucher("Receipt", 20260620, cash, second, 400000, second);
        voucher("Purchase", 20260502, purchase, supplier, 730000, supplier);
        voucher("Purchase", 20260502, purchase, other_supplier, 120000, other_supplier);
        voucher("Purchase", 20261105, purchase, supplier, 45000, supplier);
        voucher("Payment", 20261201, other_supplier, bank, 20000, other_supplier);
        forget();
    }
    void TearDown() override {
        reports::bills_step_vouchers() = old_bills_vouchers;
        reports::bills_slice_parties() = old_parties;
        reports::bills_join_step_items() = old_join;
        gst::gst_step_vouchers() = old_gst_vouchers;
        gst::gst_slice_vouchers() = old_gst_slice;
        forget();
        ViewerApp::TearDown();
    }
    static void forget() {
        reports::forget_open_items();
        gst::forget_gst_figures();
        reports::forget_figures();
    }
    // The viewer shows what a whole build of its request shows, with
    // nothing remembered.
    // Opens the report, which must put the progress screen up; runs its
    // steps out (each step's text seen), the paints reading nothing from the
    // books, and leaves the viewer then on top in `r`.
    void open_in_steps(const std::string& key, mui::MReport*& r, const std::function<void(const std::string&)>& seen) {
        testsupport::PaintStatements painted(h.app());
        ASSERT_EQ(open_report(key), nullptr) << "the progress screen is on top";
        ProgressScreen* ps = h.top<ProgressScreen>();
        ASSERT_NE(ps, nullptr);
        ps->step = [seen, inner = std::move(ps->step)](StepState& st) {
            const bool more = inner(st);
            seen(st.text);
            return more;
        };
        ASSERT_TRUE(stepscreens::run_out(h));
        h.repaint();
        r = h.top<mui::MReport>();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(painted.sql.empty()) << testing::PrintToString(painted.sql);
    }
    void expect_whole_build(const mui::MReport& r) {
        EXPECT_EQ(r.kit.error, "");
        reports::forget_open_items();
        gst::forget_gst_figures();
        const reports::RTable direct = reports::run_report(books(), r.query);
        EXPECT_EQ(r.table.title, direct.title);
        EXPECT_EQ(r.table.subtitle, direct.subtitle);
        ASSERT_EQ(r.table.sections.size(), direct.sections.size());
        ASSERT_FALSE(direct.sections.empty());
        for (std::size_t s = 0; s < direct.sections.size(); ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(r.table.sections[s].rows.size(), direct.sections[s].rows.size());
            for (std::size_t i = 0; i < direct.sections[s].rows.size(); ++i) {
                EXPECT_EQ(r.table.sections[s].rows[i].cells, direct.sections[s].rows[i].cells);
                EXPECT_EQ(r.table.sections[s].rows[i].link, direct.sections[s].rows[i].link);
            }
            EXPECT_EQ(r.table.sections[s].total.cells, direct.sections[s].total.cells);
        }
    }
    bool remembered(const reports::RQuery& q) {
        if (q.key == "stattrack") return gst::remembered_stat_lines(books(), q.from / 100, q.to / 100) != nullptr;
        return reports::remembered_open_items(books(), q) != nullptr;
    }
};

struct Case {
    const char* name;
    const char* key;
    int from, to;
    std::int64_t BillsSteps::*id;  // the one party asked for; null for all
    const char* stopped;
};

const Case kCases[] = {
    {"receivable", "receivable", 20260401, 20270331, nullptr, "Stopped - the bills were not read"},
    {"receivable, mid-year", "receivable", 20260401, 20260612, nullptr, "Stopped - the bills were not read"},
    {"receivable of one party", "receivable", 20260401, 20270331, &BillsSteps::second,
     "Stopped - the bills were not read"},
    {"payable", "payable", 20260401, 20270331, nullptr, "Stopped - the bills were not read"},
    {"statutory tracker", "stattrack", 20260401, 20270331, nullptr,
     "Stopped - the statutory dues were not worked out"},
};

TEST_F(BillsSteps, TheRunGoesOverTheViewerAndItsEndShowsTheWholeBuild) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        forget();
        const std::size_t depth = h.app().screens.size();
        mui::MReport* r = open_report(c.key, c.from, c.to, c.id ? this->*c.id : 0);
        ASSERT_EQ(r, nullptr) << "the progress screen is on top";
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        const auto& stack = h.app().screens;
        ASSERT_GE(stack.size(), 2u);
        r = dynamic_cast<mui::MReport*>(stack[stack.size() - 2].get());
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->table.sections.empty()) << "nothing built before the run ends";

        ASSERT_TRUE(stepscreens::run_out(h));
        h.repaint();
        ASSERT_EQ(h.top<mui::MReport>(), r);
        EXPECT_TRUE(remembered(r->query));
        // Remembered: Alt+F5 builds at once.
        h.press(plat::VK_F5, false, true);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        ASSERT_EQ(h.top<mui::MReport>(), r);
        expect_whole_build(*r);

        // A change to the books makes the next run step again.
        forget();
        h.press(plat::VK_F5, false, true);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        ASSERT_TRUE(stepscreens::run_out(h));
        reports::RQuery q = r->query;
        ASSERT_TRUE(remembered(q));
        voucher("Sales", 20260505, party, sales, 3300, party);
        EXPECT_FALSE(remembered(q));
        h.press(plat::VK_F5, false, true);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        ASSERT_TRUE(stepscreens::run_out(h));
        h.repaint();
        ASSERT_EQ(h.top<mui::MReport>(), r);
        expect_whole_build(*r);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

TEST_F(BillsSteps, EscStopsTheRunAndAltF5StartsItAgain) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        forget();
        const std::size_t depth = h.app().screens.size();
        open_report(c.key, c.from, c.to, c.id ? this->*c.id : 0);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        h.advance(1);
        h.press(plat::VK_ESCAPE);
        h.type("y");
        h.pump();
        h.repaint();
        EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
        mui::MReport* r = h.top<mui::MReport>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kit.error, c.stopped);
        EXPECT_FALSE(remembered(r->query));
        // The paints after it do not start it again.
        h.repaint();
        h.advance(50);
        EXPECT_EQ(h.top<mui::MReport>(), r);

        h.press(plat::VK_F5, false, true);
        ASSERT_NE(h.top<ProgressScreen>(), nullptr);
        ASSERT_TRUE(stepscreens::run_out(h));
        h.repaint();
        ASSERT_EQ(h.top<mui::MReport>(), r);
        expect_whole_build(*r);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

TEST_F(BillsSteps, SmallBooksBuildAtOnce) {
    reports::bills_step_vouchers() = 1000;
    gst::gst_step_vouchers() = 1000;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::size_t depth = h.app().screens.size();
        mui::MReport* r = open_report(c.key, c.from, c.to, c.id ? this->*c.id : 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        EXPECT_FALSE(remembered(r->query));
        expect_whole_build(*r);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// Gathering in slices of every size gives the items of one whole gathering,
// in the same order.
TEST_F(BillsSteps, OpenItemsGatheredInSlicesAreThoseOfOneGathering) {
    for (const bool receivable : {true, false}) {
        reports::RQuery q;
        q.key = receivable ? "receivable" : "payable";
        q.from = 20260401;
        q.to = 20270331;
        std::vector<OpenItem> whole;
        std::size_t next = 0;
        EXPECT_FALSE(reports::gather_open_items(books(), q, receivable, next, books().ledgers.size(), whole));
        ASSERT_GE(whole.size(), 2u);
        for (std::size_t slice : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(q.key) + " in slices of " + std::to_string(slice));
            std::vector<OpenItem> parts;
            next = 0;
            int steps = 0;
            while (reports::gather_open_items(books(), q, receivable, next, slice, parts)) ASSERT_LT(++steps, 100);
            ASSERT_EQ(parts.size(), whole.size());
            for (std::size_t i = 0; i < whole.size(); ++i) {
                EXPECT_EQ(parts[i].ledger, whole[i].ledger);
                EXPECT_EQ(parts[i].name, whole[i].name);
                EXPECT_EQ(parts[i].date, whole[i].date);
                EXPECT_EQ(parts[i].amount, whole[i].amount);
                EXPECT_EQ(parts[i].voucher, whole[i].voucher);
            }
        }
    }
}

// A party's entries are read a part at a time across the run's steps (an
// entry a part, a part a step here), after the first steps that work out the
// balances the parties are regrouped by, a part a step; the viewer then
// shows what a whole build shows.
TEST_F(BillsSteps, APartyIsReadAFewEntriesAStep) {
    struct Knobs {
        std::size_t entries = std::exchange(reports::bills_read_entries(), 1);
        int ms = std::exchange(reports::bills_step_ms(), 0);
        ~Knobs() {
            reports::bills_read_entries() = entries;
            reports::bills_step_ms() = ms;
        }
    } knobs;
    for (const char* key : {"receivable", "payable"}) {
        SCOPED_TRACE(key);
        forget();
        const std::size_t depth = h.app().screens.size();
        std::vector<std::string> texts;
        mui::MReport* r = nullptr;
        // The steps up to the one that leaves the balances worked out.
        std::size_t balances = 0;
        bool worked_out = false;
        ASSERT_NO_FATAL_FAILURE(open_in_steps(key, r, [&](const std::string& text) {
            if (text.rfind("Ledgers looked at", 0) == 0) texts.push_back(text);
            if (!worked_out) {
                ++balances;
                worked_out = reports::totals_remembered(books(), 20260401, 20270331);
            }
        }));
        EXPECT_TRUE(worked_out);
        EXPECT_GT(balances, 1u) << "the balances are worked out a part a step";
        // The side's parties as the run reads them: regrouped by the sign
        // of their balance (a debtor paid in advance reads as a creditor).
        std::size_t parties = 0, entries = 0;
        {
            reports::PartyRegroup regroup(books(), r->query.from, r->query.to);
            const char* side = std::string(key) == "receivable" ? "Sundry Debtors" : "Sundry Creditors";
            for (const Ledger& l : books().ledgers) {
                if (!books().ledger_is_under(l.id, side)) continue;
                ++parties;
                entries += static_cast<std::size_t>(
                    db::query_int(books().db, "SELECT COUNT(*) FROM entries WHERE ledger=?", l.id, true));
            }
        }
        ASSERT_GT(entries, parties) << "parties of more than one entry";
        // The balances' steps; a step an entry and one more a party to find
        // it read; one to find no party left.
        EXPECT_EQ(texts.size(), balances + entries + parties + 1);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "Ledgers looked at: 0 of " + std::to_string(books().ledgers.size()));
        expect_whole_build(*r);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// The statutory tracker and the correction list count the period's vouchers
// a month a step before they read them (a year of the date index at once
// holds the window on a large file), the correction list then making the
// walk's room in a step of its own.
TEST_F(BillsSteps, TheGstRunsCountTheirPeriodAMonthAStep) {
    const std::int64_t in_year = db::query_int(
        books().db, "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN 20260401 AND 20270331", true);
    ASSERT_GE(in_year, 2);
    for (const char* key : {"stattrack", "gstfix"}) {
        SCOPED_TRACE(key);
        forget();
        const std::size_t depth = h.app().screens.size();
        std::vector<std::string> texts;
        mui::MReport* r = nullptr;
        ASSERT_NO_FATAL_FAILURE(open_in_steps(key, r, [&](const std::string& text) { texts.push_back(text); }));
        std::vector<std::string> counted;
        for (const std::string& t : texts)
            if (t.rfind("Vouchers counted: ", 0) == 0) counted.push_back(t);
        ASSERT_EQ(counted.size(), 12u) << testing::PrintToString(texts);
        EXPECT_EQ(counted.back(), "Vouchers counted: " + std::to_string(in_year));
        // The counts come first, one after the other.
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 12), counted);
        ASSERT_GT(texts.size(), 13u);
        EXPECT_EQ(texts[12], "Vouchers read: 0");
        expect_whole_build(*r);
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// A long correction list in the viewer: its lines are made and its rows laid
// out for the search in steps of the run (a row a step here), and the viewer
// then shows and searches what a whole build shows; the first paints read
// nothing from the books.
TEST_F(BillsSteps, ACorrectionListIsListedAndLaidOutInSteps) {
    const std::size_t old_fix_rows = std::exchange(gst::gst_fix_step_rows(), 1);
    const std::size_t old_fix_slice = std::exchange(gst::gst_fix_slice_rows(), 1);
    const std::size_t old_fold = std::exchange(mui::viewer_fold_rows(), 1);
    // A sale without a party and two without a number: more than one line.
    voucher("Sales", 20260701, cash, sales, 50000);
    voucher("Sales", 20260702, cash, sales, 60000);
    forget();
    int listed = 0, laid_out = 0;
    mui::MReport* r = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_in_steps("gstfix", r, [&](const std::string& text) {
        if (text.rfind("Corrections listed", 0) == 0) ++listed;
        if (text.rfind("Rows laid out", 0) == 0) ++laid_out;
    }));
    const std::size_t rows = r->table.sections.at(0).rows.size();
    ASSERT_GE(rows, 3u);
    EXPECT_EQ(listed, static_cast<int>(rows));
    // The step that builds the table, then a row a step.
    EXPECT_EQ(laid_out, static_cast<int>(rows) + 1);
    expect_whole_build(*r);
    // The search finds in the rows laid out in steps what it finds in the cells.
    for (const std::string typed : {"", "no party", "VOUCHER", "zzz"}) {
        SCOPED_TRACE(typed);
        r->kit.focus_key("q");
        r->kit.find("q")->text.clear();
        h.type(typed);
        h.repaint();
        std::vector<const reports::RRow*> want;
        for (const reports::RRow& row : r->table.sections[0].rows) {
            std::string joined;
            for (const std::string& c : row.cells) joined += c + '\n';
            if (lower(joined).find(lower(typed)) != std::string::npos) want.push_back(&row);
        }
        std::vector<const reports::RRow*> got;
        for (const mui::VisibleRow& v : r->visible_rows(0))
            if (v.kind == 1) got.push_back(v.row);
        EXPECT_EQ(got, want);
        if (typed == "zzz") {
            EXPECT_TRUE(got.empty());
        }
    }
    gst::gst_fix_step_rows() = old_fix_rows;
    gst::gst_fix_slice_rows() = old_fix_slice;
    mui::viewer_fold_rows() = old_fold;
}

// A long table built at once (here the list of ledgers) has its rows laid
// out for the search behind the progress screen, a few a step, not in the
// frame that opens it; the viewer then shows and searches what a whole build
// shows, and the paints read nothing from the books.
TEST_F(BillsSteps, ALongTableBuiltAtOnceIsLaidOutInSteps) {
    const std::size_t old_fold = std::exchange(mui::viewer_fold_rows(), 2);
    // The viewer of a large company (by its item lines) builds once on top.
    const std::int64_t old_stock_lines = std::exchange(reports::stock_step_lines(), 0);
    int laid_out = 0;
    mui::MReport* r = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_in_steps("ledgers", r, [&](const std::string& text) {
        if (text.rfind("Rows laid out", 0) == 0) ++laid_out;
    }));
    const std::size_t rows = r->table.sections.at(0).rows.size();
    ASSERT_GE(rows, 5u);
    EXPECT_EQ(laid_out, static_cast<int>((rows + 1) / 2)) << "two rows a step";
    expect_whole_build(*r);
    r->kit.focus_key("q");
    h.type("bharat");
    h.repaint();
    std::vector<std::string> found;
    for (const mui::VisibleRow& v : r->visible_rows(0))
        if (v.kind == 1) found.push_back(v.row->cells.at(0));
    EXPECT_EQ(found, std::vector<std::string>{"Bharat Traders"});
    mui::viewer_fold_rows() = old_fold;
    reports::stock_step_lines() = old_stock_lines;
}

// Bills of a large company, when many, are laid out behind the progress
// screen a part a step, both at the end of the run that gathers them and
// when the viewer opens again on the bills remembered: never all in the
// frame that opens the report. The table is what a whole build gives.
TEST_F(BillsSteps, ManyBillsAreLaidOutAPartAStep) {
    const std::size_t old_from = std::exchange(reports::bills_table_in_steps_from(), 1);
    const std::size_t old_rows = std::exchange(reports::bills_table_step_rows(), 1);
    // The order is made a few places a step too: runs sorted, then merged
    // two by two, with an even and an odd number of places a step.
    const std::size_t old_places = reports::bills_sort_step_places();
    for (const std::size_t places : {std::size_t{2}, std::size_t{3}})
    for (const Case& c : kCases) {
        if (std::string(c.key) == "stattrack") continue;
        reports::bills_sort_step_places() = places;
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(places) + " places a step");
        forget();
        const std::size_t depth = h.app().screens.size();
        // Run out behind the progress screen, each step's text kept.
        const auto run = [&](std::vector<std::string>& texts) {
            ProgressScreen* ps = h.top<ProgressScreen>();
            ASSERT_NE(ps, nullptr);
            ps->step = [&texts, inner = std::move(ps->step)](StepState& st) {
                const bool more = inner(st);
                texts.push_back(st.text);
                return more;
            };
            ASSERT_TRUE(stepscreens::run_out(h));
            h.repaint();
            ASSERT_NE(h.top<mui::MReport>(), nullptr);
        };
        const auto laid_out = [](const std::vector<std::string>& texts) {
            int n = 0;
            for (const std::string& t : texts) n += t.rfind("Bills laid out: ", 0) == 0;
            return n;
        };
        // The steps that put the bills in order before the one that ends it:
        // some when there are more bills than a step sorts, else none.
        const auto ordering = [](const std::vector<std::string>& texts) {
            int n = 0;
            for (const std::string& t : texts) n += t == "Putting the bills in order";
            return n;
        };
        const auto ordered_in_parts = [&](std::size_t bills, int steps) {
            if (bills > reports::bills_sort_step_places())
                EXPECT_GT(steps, 0);
            else
                EXPECT_EQ(steps, 0);
        };

        // Gathered, then laid out: the first step puts the bills in order,
        // then one a step.
        ASSERT_EQ(open_report(c.key, c.from, c.to, c.id ? this->*c.id : 0), nullptr);
        std::vector<std::string> texts;
        ASSERT_NO_FATAL_FAILURE(run(texts));
        mui::MReport* r = h.top<mui::MReport>();
        const auto items = reports::remembered_open_items(books(), r->query);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(laid_out(texts), items->empty() ? 0 : static_cast<int>(items->size()) + 1);
        ordered_in_parts(items->size(), ordering(texts));
        // The parties' items, read a party a step, are put together a party a
        // step after the last party is read, the last step with all of them
        // (its text stays up while their memory is let go of).
        std::vector<std::string> together;
        for (const std::string& t : texts)
            if (t.rfind("Bills put together: ", 0) == 0 && (together.empty() || together.back() != t))
                together.push_back(t);
        ASSERT_FALSE(together.empty());
        EXPECT_EQ(together.back(), "Bills put together: " + std::to_string(items->size()) + " of " +
                                       std::to_string(items->size()));
        std::set<std::int64_t> parties;
        for (const OpenItem& it : *items) parties.insert(it.ledger);
        EXPECT_EQ(together.size(), std::max<std::size_t>(parties.size(), 1));
        // The parts' memory is let go of a part a step (a party's here) in
        // the steps after the one that moves the last part, under the same
        // text, not all in that step.
        if (!items->empty()) {
            EXPECT_EQ(std::count(texts.begin(), texts.end(), together.back()),
                      static_cast<std::ptrdiff_t>(parties.size() + 1))
                << testing::PrintToString(texts);
        }
        expect_whole_build(*r);
        h.press(plat::VK_ESCAPE);
        ASSERT_EQ(h.app().screens.size(), depth);

        // Opened again on the bills remembered (gathered once more, since
        // the whole build above forgot them): laid out the same way, in a
        // run of its own.
        ASSERT_EQ(open_report(c.key, c.from, c.to, c.id ? this->*c.id : 0), nullptr);
        texts.clear();
        ASSERT_NO_FATAL_FAILURE(run(texts));
        ASSERT_TRUE(remembered(h.top<mui::MReport>()->query));
        h.press(plat::VK_ESCAPE);
        ASSERT_EQ(h.app().screens.size(), depth);
        ASSERT_EQ(open_report(c.key, c.from, c.to, c.id ? this->*c.id : 0) != nullptr, items->empty())
            << "built at once only when there is nothing to lay out";
        if (!items->empty()) {
            EXPECT_EQ(h.top<ProgressScreen>()->heading, "Laying out the report");
            texts.clear();
            ASSERT_NO_FATAL_FAILURE(run(texts));
            EXPECT_EQ(laid_out(texts), static_cast<int>(items->size()) + 1);
            ordered_in_parts(items->size(), ordering(texts));
            expect_whole_build(*h.top<mui::MReport>());
        }
        h.press(plat::VK_ESCAPE);
        ASSERT_EQ(h.app().screens.size(), depth);
    }
    reports::bills_table_in_steps_from() = old_from;
    reports::bills_table_step_rows() = old_rows;
    reports::bills_sort_step_places() = old_places;
}

// The statutory tracker's first frame on a large company only puts the
// progress screen up: no statement runs in its paint, nor in the paint
// after the run.
TEST_F(BillsSteps, TheTrackersPaintsReadNothing) {
    testsupport::PaintStatements painted(h.app());
    ASSERT_EQ(open_report("stattrack"), nullptr);
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    h.repaint();
    EXPECT_TRUE(painted.sql.empty()) << testing::PrintToString(painted.sql);
    ASSERT_TRUE(stepscreens::run_out(h));
    h.repaint();
    ASSERT_NE(h.top<mui::MReport>(), nullptr);
    EXPECT_FALSE(h.top<mui::MReport>()->table.sections.empty());
    EXPECT_TRUE(painted.sql.empty()) << testing::PrintToString(painted.sql);
    EXPECT_GT(painted.outside, 0);
}

// The entries a call reads of a party follow how long the last call took:
// halved after a slow one, doubled after a quick one, and always at least
// one (a read of none reads the whole party at once) and at most the
// entries set for a call.
TEST(BillsReadPart, TheEntriesACallReadsFollowTheLastCallsTime) {
    using namespace std::chrono_literals;
    struct Case {
        std::size_t most, part;
        std::chrono::microseconds took;
        std::size_t want;
    };
    const Case cases[] = {
        {16, 16, 9000us, 8},  {16, 4, 3000us, 2},   {16, 1, 9000us, 1},  {16, 4, 100us, 8},
        {16, 16, 100us, 16},  {16, 12, 500us, 16},  {16, 8, 1500us, 8},  {16, 64, 1500us, 16},
        {1, 1, 9000us, 1},    {1, 1, 100us, 1},     {0, 1, 100us, 1},    {16, 0, 1500us, 1},
    };
    const std::size_t kept = reports::bills_read_entries();
    for (const Case& c : cases) {
        reports::bills_read_entries() = c.most;
        EXPECT_EQ(reports::next_bills_read_part(c.part, c.took), c.want)
            << c.most << " most, " << c.part << " entries in " << c.took.count() << " us";
    }
    reports::bills_read_entries() = kept;
}

}  // namespace
}  // namespace mviewer_test
