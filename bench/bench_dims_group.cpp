// bench-links: dims books
// A business group of five businesses of 200,000 vouchers each (10,000
// ledgers, 500 items, two financial years), kept between runs:
//   SharePartyToGroup  a new party saved in the first business and copied
//                      into the four others (each opened, the copy and its
//                      intent written in one transaction, closed); aim under 1 s.
//   ShareItemToGroup   the same for a stock item.
//   SyncNothingMissing a synchronising pass over the five businesses that
//                      finds nothing to copy (every business opened, all
//                      masters compared).
//
// Folder layout (KP_BENCH_DIR, else /work/bench-data/dgroups):
//   <dir>/data/                      the group's data folder
//   <dir>/data/1000N/books.db        N = 0..4: "Bench Business N+1", meta
//                                    mb_group "Bench Group", common parties
//                                    and items on; 200,000 vouchers each
// Only the five company folders are written there; other benchmarks may read
// them (read-only) as a ready group.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "bench/bench_folder.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"

namespace {

constexpr int kBusinesses = 5;
constexpr int kVouchers = 200000;

bench::Scratch& scratch() {
    static bench::Scratch s = [] {
        const char* kept = std::getenv("KP_BENCH_DIR");
        const std::string root = kept && *kept ? kept : "/work/bench-data/dgroups";
        setenv("KP_BENCH_DIR", (root + "/data").c_str(), 1);
        return bench::Scratch("kp-bench-dgroups-");
    }();
    return s;
}

std::string make_business(const std::string& folder) {
    return bench::new_company(scratch(), folder, bench::kBigMasters);
}

// The five businesses, made on the first run and kept.
struct Group {
    std::string folder;
    std::string first;
    Group() {
        folder = scratch().path.string();
        bgroup::know_intent_tables();
        for (int n = 0; n < kBusinesses; ++n) {
            const std::string path = bench::many_vouchers_company(scratch(), std::to_string(10000 + n),
                                                                  make_business, 10000, 500, kVouchers);
            Books b;
            b.open_company(path);
            b.set_meta("name", "Bench Business " + std::to_string(n + 1));
            bgroup::set_group_name(b, "Bench Group");
            if (n == 0) first = path;
        }
    }
};

Group& group() {
    static Group g;
    return g;
}

// Saves one new master per iteration in the first business (armed, its save
// hook sharing at once) and checks that the four others took it.
template <class Save>
void share_each_iteration(benchmark::State& state, bool item, Save save) {
    Group& g = group();
    Books b;
    b.open_company(g.first);
    bgroup::arm_sharing(g.folder, b);
    int shared = 0;
    std::string errors;
    auto hook = [&, item](std::int64_t id, const std::string& old) {
        shared = item ? bgroup::share_item(g.folder, b, id, old, &errors)
                      : bgroup::share_party(g.folder, b, id, old, &errors);
    };
    (item ? b.item_saved : b.party_saved) = hook;
    static int n = 0;
    for (auto _ : state) {
        save(b, std::to_string(std::time(nullptr)) + "-" + std::to_string(++n));
        if (shared != kBusinesses - 1 || !errors.empty()) state.SkipWithError(errors.c_str());
    }
}

void SharePartyToGroup(benchmark::State& state) {
    share_each_iteration(state, false, [](Books& b, const std::string& tag) {
        Ledger l;
        l.name = "Bench Shared Party " + tag;
        l.grp = b.group_id_by_name("Sundry Debtors");
        b.save_ledger(l);
    });
}
BENCHMARK(SharePartyToGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

void ShareItemToGroup(benchmark::State& state) {
    share_each_iteration(state, true, [](Books& b, const std::string& tag) {
        StockItem it;
        it.name = "Bench Shared Item " + tag;
        b.save_item(it);
    });
}
BENCHMARK(ShareItemToGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

void SyncNothingMissing(benchmark::State& state) {
    Group& g = group();
    Books b;
    b.open_company(g.first);
    std::string errors;
    bgroup::sync_common_masters(g.folder, b, &errors);  // whatever an earlier run left
    for (auto _ : state) {
        const int copied = bgroup::sync_common_masters(g.folder, b, &errors);
        if (copied != 0 || !errors.empty()) state.SkipWithError("the group was not in step");
    }
}
BENCHMARK(SyncNothingMissing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
