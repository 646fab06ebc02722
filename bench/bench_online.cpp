// bench-links: online kp_test_support
// The sync round through the loopback online-company server: a company of
// 100,000 sales and purchases uploaded in passes of 200 documents, then
// downloaded into a new copy. Aims: one 200-document pass under 0.3 s, at
// least 2,000 voucher documents applied a second, and the download's peak
// memory under 1 GB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "books/sync_log.h"
#include "online/sync.h"
#include "tests/online/server_fixture.h"

namespace {

constexpr int kVouchers = 100000;

bench::Scratch& scratch() {
    static bench::Scratch folder("kp_bench_online_");
    return folder;
}

std::string make_online_company(const std::string& folder) {
    return bench::new_company(scratch(), folder, bench::kBigMasters);
}

// A line of /proc/self/status in KiB ("VmHWM:" the peak resident size).
long status_kib(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_UploadAndDownload(benchmark::State& st) {
    for (auto _ : st) {
        const std::string path =
            bench::many_vouchers_company(scratch(), "online", make_online_company, 10000, 500, kVouchers);
        office_test::OfficeServer server;
        if (!server.running()) {
            st.SkipWithError("the loopback server did not start");
            return;
        }
        const std::string company = server.make_company("Bench");
        cloud::Client client = server.client(120000);
        client.sign_in(office_test::kOwner, office_test::kOwnerPass);
        const docsync::Transport transport = docsync::transport_for(client);

        // Upload: every row queued, then passes of at most 200 documents.
        std::vector<double> pass_times;
        {
            Books b;
            b.open_company(path);
            clear_outbox(b.db);
            fill_outbox_for_upload(b.db);
            exec_sql(b.db, "INSERT OR REPLACE INTO meta(k,v) VALUES('sync_rev','0')");
            docsync::SyncState state;
            while (outbox_count(b.db) > 0) {
                const auto t = std::chrono::steady_clock::now();
                docsync::sync_once(b.db, state, transport, company);
                pass_times.push_back(seconds_since(t));
                if (state.error) {
                    st.SkipWithError(state.status.c_str());
                    return;
                }
            }
        }
        std::vector<double> sorted = pass_times;
        std::sort(sorted.begin(), sorted.end());

        // Download into a new copy, pass after pass until nothing is left.
        const std::string copy = make_online_company("online_copy");
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak resident size starts again here
        const long rss_before = status_kib("VmRSS:");
        const auto t = std::chrono::steady_clock::now();
        int passes = 0;
        double apply_seconds = 0;
        {
            Books b;
            b.open_company(copy);
            clear_outbox(b.db);
            docsync::SyncState state;
            for (;;) {
                docsync::PassInput in = docsync::prepare_pass(b.db, state, company);
                docsync::PassResult r = docsync::run_pass(transport, in);
                const auto a = std::chrono::steady_clock::now();
                docsync::PassOutcome o = docsync::finish_pass(b.db, state, in, std::move(r), true);
                apply_seconds += seconds_since(a);
                ++passes;
                if (state.error) {
                    st.SkipWithError(state.status.c_str());
                    return;
                }
                if (o.next_pass_ms == 0) break;
            }
            if (db::query_int(b.db, "SELECT COUNT(*) FROM vouchers") != kVouchers) {
                st.SkipWithError("the copy does not hold every voucher");
                return;
            }
        }
        const double download_seconds = seconds_since(t);
        const long peak = status_kib("VmHWM:");
        const double median = sorted[sorted.size() / 2];
        const double p99 = sorted[sorted.size() * 99 / 100];
        st.counters["passes"] = static_cast<double>(pass_times.size());
        st.counters["pass_median_s"] = median;
        st.counters["pass_p99_s"] = p99;
        st.counters["pass_max_s"] = sorted.back();
        st.counters["download_s"] = download_seconds;
        st.counters["vouchers_applied_per_s"] = kVouchers / apply_seconds;
        st.counters["download_peak_MB"] = peak / 1024.0;
        std::printf("upload: %zu passes, median %.3f s, 99th %.3f s, longest %.3f s\n", pass_times.size(), median,
                    p99, sorted.back());
        std::printf("download: %d passes, %.1f s in all, %.1f s applying (%.0f vouchers a second), peak resident "
                    "%.0f MB (%.0f MB before)\n",
                    passes, download_seconds, apply_seconds, kVouchers / apply_seconds, peak / 1024.0,
                    rss_before / 1024.0);
    }
}
BENCHMARK(BM_UploadAndDownload)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
