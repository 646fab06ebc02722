// Saving the entered rows of a bank statement: one voucher per row, all in
// one savepoint, in steps behind the progress screen; the sync waits while the
// savepoint is open, a stop or a refused voucher leaves nothing, and a whole
// save learns the hand-made choices and opens the day book of the dates.
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "bank/classic/import_screens.h"
#include "books/books.h"
#include "books/sales_saver.h"
#include "foundation/numbers.h"
#include "ui/classic/table_preview.h"

namespace bank {

namespace {

// Everything one save keeps alive: the vouchers, the saver with its savepoint
// and the hold on the sync. The hold is declared first, so that a run dropped
// unfinished rolls its savepoint back before the sync may start again.
struct SaveRun {
    std::unique_ptr<SyncHold> hold;
    std::vector<PlannedSale> list;
    std::unique_ptr<SalesSaver> saver;

    // Drops the savepoint (rolling back whatever is not committed) and the hold.
    void end() {
        if (saver) saver->tx.reset();
        hold.reset();
    }
};

void start_save(App& app, const JobPtr& job, classic::TablePreview* grid, std::vector<Voucher> vouchers) {
    auto run = std::make_shared<SaveRun>();
    run->list.reserve(vouchers.size());
    for (Voucher& v : vouchers) {
        PlannedSale p;
        p.voucher = std::move(v);
        run->list.push_back(std::move(p));
    }
    run->hold = std::make_unique<SyncHold>(app);
    run->saver = std::make_unique<SalesSaver>(app.books, &run->list);
    run->saver->title = "Bank Statement " + job->file_name;
    run->saver->voucher_action = "Imported";

    auto step = [run](StepState& state) {
        const bool more = run->saver->step(100);
        state.done = static_cast<int>(run->saver->saved);
        state.total = static_cast<int>(run->list.size());
        state.text = "All are saved together: stopping saves none";
        return more;
    };
    auto done = [&app, run, job, grid] {
        const std::size_t saved = run->saver->saved;
        run->end();
        try {
            learn_bank_rules(app.books, job->match);
        } catch (const std::exception&) {
            // The vouchers stand; only the learning is lost.
        }
        grid->close();
        app.show_message(int_text(static_cast<std::int64_t>(saved)) + " bank entries saved");
        ReportOpen q;
        q.key = "daybook";
        q.from = job->match.from;
        q.to = job->match.to;
        if (auto book = classic_report_screen(app, q)) app.push(std::move(book));
    };
    auto stop = [&app, run] {
        run->end();
        app.show_message("Stopped - no entry was saved", true);
    };
    app.run_steps("Saving the bank entries", step, done, stop, "Stop saving? None of the entries will be saved");
}

}  // namespace

std::string disagree_question(int rows) {
    return int_text(rows) + " entered row(s) do not agree with the statement - save them anyway?";
}

void save_bank_entries(App& app, const JobPtr& job, classic::TablePreview& grid) {
    app.require_right("enter_vouchers");
    std::vector<Voucher> vouchers = bank_vouchers(app.books, job->match);
    if (vouchers.empty()) throw std::runtime_error("No row is to be entered");
    classic::TablePreview* g = &grid;
    const int disagree = disagreeing_rows(job->match);
    if (disagree == 0) {
        start_save(app, job, g, std::move(vouchers));
        return;
    }
    auto held = std::make_shared<std::vector<Voucher>>(std::move(vouchers));
    app.confirm(disagree_question(disagree), [&app, job, g, held] { start_save(app, job, g, std::move(*held)); });
}

}  // namespace bank
