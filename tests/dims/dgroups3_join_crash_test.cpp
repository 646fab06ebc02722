// A join survives a crash: Delta Supplies (8 parties, 3 items in a stock
// group) joins "Mehta Group" in a forked worker that is killed with SIGKILL at
// a random moment of the join. Then one business (Delta or a member, in
// turn) is entered as the program enters it, which finishes what the join
// left. Afterwards every file passes SQLite's integrity check and either the
// join never happened in any file, or Delta is in the group with no join left
// owed and every master is in every business as last saved, once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "books/books.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"
#include "foundation/db.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kJoinKills = 24;

// The four businesses of one run.
struct DgjFiles {
    dgfix::GroupFolder g;
    std::string delta;
};

// Travelling fields of the common masters of one file by name, and the
// number of rows of each name ("n" > 1: a duplicate).
std::map<std::string, std::string> dgj_masters(const std::string& path) {
    Books b;
    b.open_company(path);
    std::map<std::string, std::string> out;
    for (const Ledger& l : b.ledgers)
        if (bgroup::is_common_party(b, l)) out["party " + l.name] += l.phone + "|" + l.gstin + ";";
    for (const StockItem& i : b.items) {
        const Unit* u = b.unit_by_id(i.unit);
        const StockGroup* sg = b.stock_group_by_id(i.grp);
        out["item " + i.name] +=
            std::to_string(i.std_rate) + "|" + (u ? u->symbol : "") + "|" + (sg ? sg->name : "") + ";";
    }
    return out;
}

std::string dgj_integrity(const std::string& path) {
    db::Database d;
    d.open(path);
    db::Statement st(d, "PRAGMA integrity_check");
    std::string out;
    while (st.step()) out += db::column_text(st, 0);
    return out == "ok" ? std::string() : path + ": " + out;
}

// The first broken promise after the entry, or "". `before` holds each
// file's masters before the join (Delta's own, and the group's).
std::string dgj_check(const DgjFiles& f, const std::map<std::string, std::map<std::string, std::string>>& before,
                      bool& joined) {
    const std::string all[] = {f.delta, f.g.asha, f.g.bharat, f.g.chetan};
    for (const std::string& path : all)
        if (std::string broken = dgj_integrity(path); !broken.empty()) return broken;
    Books d;
    d.open_company(f.delta);
    joined = !bgroup::group_name(d).empty();
    if (!bgroup::pending_intents(d).empty()) return "Delta still owes a join after the entry";
    if (!joined) {
        for (const std::string& path : all)
            if (dgj_masters(path) != before.at(path)) return path + " changed although the join never happened";
        return {};
    }
    const auto delta = dgj_masters(f.delta);
    for (const auto& [name, fields] : delta)
        if (std::count(fields.begin(), fields.end(), ';') != 1) return "Delta holds " + name + " twice";
    for (const std::string& path : all) {
        const auto masters = dgj_masters(path);
        if (masters != delta) return path + " holds other masters than Delta Supplies";
        for (const auto& [p, own] : before)
            for (const auto& [name, fields] : own)
                if (!masters.count(name) || masters.at(name) != fields)
                    return path + ": " + name + " is not as last saved";
    }
    return {};
}

// The worker: Delta joins the group, as the Business Group form does it.
[[noreturn]] void dgj_join(const DgjFiles& f) {
    try {
        Books d;
        d.open_company(f.delta);
        d.history_user = dgfix::kFixtureAccountant;
        bgroup::join_group(f.g.folder, d, "Mehta Group", true, true, nullptr);
    } catch (const std::exception&) {
        _exit(3);
    }
    _exit(0);
}

// One business entered as the program enters it: what any business left
// owed is finished.
std::string dgj_enter(const std::string& folder, const std::string& path) {
    try {
        Books b;
        b.open_company(path);
        b.history_user = dgfix::kFixtureAccountant;
        std::string errors;
        if (!bgroup::group_name(b).empty()) bgroup::arm_sharing(folder, b);
        bgroup::finish_group_intents(folder, b, &errors);
        return errors;
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

TEST(Dgroups3JoinCrash, KilledJoinIsWholeOrNeverAfterTheNextEntry) {
    testsupport::TempDir dir;
    bgroup::know_intent_tables();
    // The template: the group with Kiran Textiles and Widget in every
    // business, and Delta beside it; each run works on a copy.
    const dgfix::MadeOnce made;
    const std::string base = dir.str("base");
    const dgfix::GroupFolder g0 = made.copy_to(base);
    {
        Books a;
        a.open_company(g0.asha);
        a.history_user = dgfix::kFixtureAccountant;
        Ledger l;
        l.name = "Kiran Textiles";
        l.grp = a.group_id_by_name("Sundry Debtors");
        l.phone = "0141-2220000";
        a.save_ledger(l);
        StockItem it;
        it.name = "Widget";
        it.std_rate = 9900;
        a.save_item(it);
        std::string errors;
        ASSERT_EQ(bgroup::sync_common_masters(g0.folder, a, &errors), 4);
        ASSERT_EQ(errors, "");
    }
    const std::string delta0 = dgfix::make_delta(g0.folder);
    auto relative = [&](const std::string& path) { return fs::relative(path, base).string(); };

    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(testsupport::kSanitized ? 600 : 180);
    std::mt19937 rng(20261216u);
    std::chrono::microseconds span{0};  // how long an unkilled join took
    int killed = 0, joined_runs = 0, never_runs = 0;
    for (int run = 0; killed < kJoinKills; ++run) {
        if (run > 0 && std::chrono::steady_clock::now() - started > limit) break;
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string folder = dir.str("run" + std::to_string(run));
        fs::copy(base, folder, fs::copy_options::recursive);
        DgjFiles f;
        f.g = {folder, folder + "/" + relative(g0.asha), folder + "/" + relative(g0.bharat),
               folder + "/" + relative(g0.chetan), {}};
        f.delta = folder + "/" + relative(delta0);
        std::map<std::string, std::map<std::string, std::string>> before;
        for (const std::string& path : {f.delta, f.g.asha, f.g.bharat, f.g.chetan}) before[path] = dgj_masters(path);

        const auto forked = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) dgj_join(f);
        // The first run is never killed: it shows how long a join takes.
        if (run > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<std::int64_t>(0, span.count())(rng)));
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (run == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the join failed by itself";
            span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - forked);
        } else if (WIFSIGNALED(status)) {
            ++killed;
        } else {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the join failed by itself";
        }

        const std::string entered[] = {f.delta, f.g.asha, f.g.bharat, f.g.chetan};
        const std::string errors = dgj_enter(folder, entered[run % 4]);
        ASSERT_EQ(errors, "") << "entering " << entered[run % 4];
        bool joined = false;
        const std::string broken = dgj_check(f, before, joined);
        ASSERT_EQ(broken, "");
        ++(joined ? joined_runs : never_runs);
        fs::remove_all(folder);
    }
    std::printf("%d kills (%d runs joined, %d never joined), a join takes %.1f ms\n", killed, joined_runs,
                never_runs, static_cast<double>(span.count()) / 1000.0);
}

}  // namespace
