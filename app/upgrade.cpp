// The upgrade of a company made before the extra indexes existed (data
// version below 4): a consistent copy of the old database is kept beside it,
// then the indexes are added and the statistics refreshed as a step job, and
// the indexes those replace are dropped at its end.
//
// The copy is made by SQLite (its online backup, quick-checked before it is
// kept), so it is whole even while the database runs in write-ahead mode.
// The indexes, the statistics, the drops and the new data version are written
// inside one savepoint held across the steps: stopping the job, a failing step
// or closing the company rolls it all back, so a failed upgrade leaves the
// company exactly as it was. A failure is told in the user's words, with
// SQLite's or the system's own text on the standard error only.
//
// A copy killed before it was linked into place leaves its part file
// ("books-before-upgrade.db.part"); the next copy removes it first.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/shell_ops.h"
#include "books/schema.h"
#include "foundation/db.h"

namespace fs = std::filesystem;

namespace {

struct UpgradeState {
    explicit UpgradeState(App& a) : app(a) {}
    App& app;
    std::vector<std::string> statements;  // the extra indexes, then ANALYZE
    int next = -1;                        // -1: the old file is not copied yet
    std::unique_ptr<db::Transaction> tx;  // open from the first index to the end
};

// "The upgrade could not finish: <what>. The company is unchanged.", with a
// full disk named as such; the failure's own text goes to the standard error.
std::runtime_error upgrade_failure(std::string what, const std::exception& e) {
    const std::string detail = e.what();
    std::fprintf(stderr, "kestoplen: upgrade: %s: %s\n", what.c_str(), detail.c_str());
    if (detail.find("disk is full") != std::string::npos || detail.find("No space left") != std::string::npos)
        what += " (the disk is full)";
    return std::runtime_error("The upgrade could not finish: " + what + ". The company is unchanged.");
}

// One step of the upgrade; true while statements remain.
bool upgrade_company_data(UpgradeState& s, StepState& st) {
    const int count = static_cast<int>(s.statements.size());
    st.total = count + 1;
    Books& books = s.app.books;
    if (s.next == -1) {
        const fs::path copy = fs::path(books.db_path).parent_path() / "books-before-upgrade.db";
        std::error_code ec;
        fs::remove(copy, ec);
        // Checked quickly (every page read, not every index entry looked up):
        // it runs inside this step, and the company itself stays as it was
        // should the upgrade fail.
        try {
            copy_company_file(books.db, copy.string(), db::CopyCheck::quick);
        } catch (const db::Stopped&) {
            throw;
        } catch (const std::exception& e) {
            throw upgrade_failure("the old file could not be copied to books-before-upgrade.db", e);
        }
        st.text = "Old file copied (books-before-upgrade.db)";
        s.tx = std::make_unique<db::Transaction>(books.db);
    } else {
        const std::string& sql = s.statements[s.next];
        try {
            exec_sql(books.db, sql);
        } catch (const std::exception& e) {
            throw upgrade_failure(sql == "ANALYZE" ? "the statistics could not be refreshed"
                                                   : "the new indexes could not be made",
                                  e);
        }
        st.text = sql == "ANALYZE" ? "Refreshing statistics"
                                   : "Index " + std::to_string(s.next + 1) + " of " + std::to_string(count - 1);
    }
    ++s.next;
    st.done = s.next + 1;
    return s.next < count;
}

}  // namespace

void App::offer_upgrade() {
    auto state = std::make_shared<UpgradeState>(*this);
    state->statements = index_statements();  // the 14 indexes and ANALYZE
    auto done = [this, state] {
        try {
            books.drop_retired_indexes();
            books.mark_data_version();
            state->tx->commit();
        } catch (const std::exception& e) {
            state->tx.reset();  // rolls the whole upgrade back
            show_message(upgrade_failure("the new structure could not be saved", e).what(), true);
            if (!online_company.id.empty()) sync_now();
            return;
        }
        state->tx.reset();
        show_message("Company data upgraded");
        if (!online_company.id.empty()) sync_now();
        offer_stock_edge_fill();
    };
    auto stop = [this, state] {
        state->tx.reset();  // rolls back every index made so far
        show_message("Not upgraded - it will be asked again next time", true);
        if (!online_company.id.empty()) sync_now();
    };
    run_steps("Upgrading the company data",
              [state](StepState& st) { return upgrade_company_data(*state, st); }, done, stop,
              "Stop the upgrade? It will be asked again next time");
}
