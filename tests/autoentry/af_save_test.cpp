// The generate run behind the progress screen, the preview (its figures, keys,
// items pop-up and discard) and the save: all or nothing in one savepoint, one
// history row per voucher plus the run's summary, gen_links for receipts, the
// record of generated vouchers, and the register afterwards. The company file
// is read back with sqlite3.
#include <gtest/gtest.h>

#include "app/progress_screen.h"
#include "autoentry/generated.h"
#include "foundation/numbers.h"
#include "reports/screen.h"
#include "tests/autoentry/af_fixture.h"

namespace {

using autoentry::SalesPreview;

class AfSaveOutside : public aftest::GenApp {
protected:
    // Accepts the form with the amount and runs the plan to its preview.
    SalesPreview* plan(const std::string& total, const std::vector<std::pair<std::string, std::string>>& more = {}) {
        FormEditor* f = open_form();
        if (!f) return nullptr;
        f->values["total"] = total;
        f->values["neg"] = "Yes";
        for (const auto& [k, v] : more) f->values[k] = v;
        f->on_accept(*f);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        return run_until<SalesPreview>();
    }
    std::string count_sales() { return sql("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Sales'"); }
    std::string count_history() { return sql("SELECT COUNT(*) FROM history"); }
};

TEST_F(AfSaveOutside, RunPreviewAndSaveKeepEveryVoucherWithItsHistoryAndRecord) {
    const std::string history_before = count_history();
    SalesPreview* p = plan("1,00,000");
    ASSERT_NE(p, nullptr);
    const int n = static_cast<int>(p->planner->planned.size());
    ASSERT_GT(n, 0);
    std::int64_t total = 0;
    for (const PlannedSale& s : p->planner->planned) total += s.total;
    EXPECT_EQ(p->sum_total, total);
    EXPECT_EQ(p->sum_total, 10000000);  // the plan meets the target
    EXPECT_TRUE(h.drawn_text_contains("Generated Sales - Preview  (not saved yet)"));

    h.ctrl('A');
    ASSERT_NE(run_until<reports::ReportScreen>(), nullptr);
    EXPECT_EQ(h.status(), int_text(n) + " sales invoice(s) saved");
    EXPECT_EQ(h.find<SalesPreview>(), nullptr);
    EXPECT_EQ(h.find<FormEditor>(), nullptr);
    EXPECT_EQ(app().sync_holds, 0);

    EXPECT_EQ(count_sales(), std::to_string(n));
    EXPECT_EQ(sql("SELECT SUM(e.amount) FROM vouchers v JOIN vtypes t ON t.id=v.vtype JOIN entries e ON "
                  "e.voucher=v.id AND e.seq=(SELECT MIN(seq) FROM entries WHERE voucher=v.id) WHERE t.name='Sales'"),
              std::to_string(total));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)"), "0");
    // One row per voucher plus the run's summary.
    EXPECT_EQ(std::stoi(count_history()) - std::stoi(history_before), n + 1);
    // Each voucher's own row says it was generated; the run adds its summary.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM history WHERE action='Generated' AND name LIKE 'Sales No. %'"),
              std::to_string(n));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM history WHERE action='Generated' AND name NOT LIKE 'Sales No. %'"), "1");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM gen_vouchers"), std::to_string(n));
    EXPECT_EQ(sql("SELECT basis||' '||date_from||' '||date_to FROM gen_runs"), "total 20260401 20260430");

    const auto runs = autoentry::generated_runs(b());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].count, n);
    EXPECT_EQ(runs[0].total, total);
    auto list = autoentry::generated_vouchers(b(), runs[0].id);
    ASSERT_EQ(static_cast<int>(list.size()), n);
    // A deleted voucher leaves the list, also when a later voucher takes its id.
    b().delete_voucher(list.back().voucher);
    EXPECT_EQ(static_cast<int>(autoentry::generated_vouchers(b(), runs[0].id).size()), n - 1);
    EXPECT_EQ(autoentry::generated_runs(b())[0].count, n - 1);
}

TEST_F(AfSaveOutside, RefusedVoucherOrStopLeavesNothing) {
    const std::string history_before = count_history();
    SalesPreview* p = plan("3,00,000", {{"pdmin", "5"}, {"pdmax", "6"}});
    ASSERT_NE(p, nullptr);
    const int n = static_cast<int>(p->planner->planned.size());
    ASSERT_GT(n, 100);  // more than one step of the saver
    // The last invoice no longer balances: the books refuse it after the
    // others were saved inside the savepoint.
    Voucher& last = p->planner->planned.back().voucher;
    last.entries.front().amount += 100;
    h.ctrl('A');
    ASSERT_EQ(run_until<SalesPreview>(), p);
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(count_sales(), "0");
    EXPECT_EQ(count_history(), history_before);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sqlite_master WHERE name='gen_runs'") == "0" ||
                  sql("SELECT COUNT(*) FROM gen_runs") == "0",
              true);
    EXPECT_EQ(app().sync_holds, 0);

    // The user stops at once.
    last.entries.front().amount -= 100;
    h.ctrl('A');
    ASSERT_NE(h.top<ProgressScreen>(), nullptr);
    EXPECT_TRUE(app().sync_held());  // no sync pass while the savepoint is open
    h.press(plat::VK_ESCAPE);
    h.type("y");
    ASSERT_EQ(run_until<SalesPreview>(), p);
    EXPECT_EQ(h.status(), "Stopped - no invoice was saved");
    EXPECT_EQ(count_sales(), "0");
    EXPECT_EQ(count_history(), history_before);
    EXPECT_EQ(app().sync_holds, 0);

    // Saving again saves them all.
    h.ctrl('A');
    ASSERT_NE(run_until<reports::ReportScreen>(), nullptr);
    EXPECT_EQ(count_sales(), std::to_string(n));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM gen_vouchers"), std::to_string(n));
}

TEST_F(AfSaveOutside, ReceiptSalesAreLinkedToTheirReceipts) {
    const std::int64_t bank = b().ledger_by_name("State Bank")->id;
    for (int d : {20260406, 20260413}) {
        Voucher v;
        v.vtype = b().vtype_by_name("Receipt")->id;
        v.date = d;
        v.party = ravi;
        Entry in;
        in.ledger = bank;
        in.amount = 1180000;
        Entry out;
        out.ledger = ravi;
        out.amount = -1180000;
        v.entries = {in, out};
        b().save_voucher(v);
    }
    SalesPreview* p = plan("", {{"basis", "Receipts (one invoice per receipt)"}});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->planner->planned.size(), 2u);
    h.ctrl('A');
    ASSERT_NE(run_until<reports::ReportScreen>(), nullptr);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM gen_links g JOIN vouchers v ON v.id=g.sale"), "2");
    EXPECT_EQ(sql("SELECT basis FROM gen_runs"), "receipts");
}

TEST_F(AfSaveOutside, PreviewKeysItemsAndDiscard) {
    SalesPreview* p = plan("2,00,000", {{"pdmin", "2"}, {"pdmax", "3"}});
    ASSERT_NE(p, nullptr);
    const int n = static_cast<int>(p->planner->planned.size());
    ASSERT_GT(n, 21);
    const struct {
        const char* name;
        Key key;
        int expected;
    } moves[] = {
        {"page down", key_of(plat::VK_NEXT), 20},     {"ctrl+page down does nothing", key_of(plat::VK_NEXT, true), 20},
        {"down", key_of(plat::VK_DOWN), 21},          {"end", key_of(plat::VK_END, true), n - 1},
        {"down at the end", key_of(plat::VK_DOWN), n - 1}, {"home", key_of(plat::VK_HOME), 0},
        {"up at the top", key_of(plat::VK_UP), 0},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        h.key(m.key);
        EXPECT_EQ(p->selected, m.expected);
    }
    // Ctrl+Alt+A and Ctrl+Esc do nothing.
    h.key(key_of('A', true, true));
    h.key(key_of(plat::VK_ESCAPE, true));
    EXPECT_EQ(h.top<SalesPreview>(), p);

    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.top_title(), "Invoice 1 - items");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<SalesPreview>(), p);

    h.press(plat::VK_ESCAPE);
    EXPECT_TRUE(h.drawn_text_contains("Discard the " + int_text(n) + " invoices made?"));
    h.type("y");
    EXPECT_NE(h.top<FormEditor>(), nullptr);
    EXPECT_EQ(h.top<FormEditor>()->values["total"], "2,00,000");
    EXPECT_EQ(h.status(), "Discarded - nothing was saved");
    EXPECT_EQ(count_sales(), "0");
}

}  // namespace
