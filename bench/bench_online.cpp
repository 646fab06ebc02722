// bench-links: online kp_test_support kp_app_harness
// The sync round through the loopback online-company server: a company of
// 100,000 sales and purchases uploaded in passes of 200 documents, then
// downloaded into a new copy by the App's own open_online (the company list's
// way: the wait box, the job, the company opened at the end). Aims: one
// 200-document pass under 0.3 s, at least 2,000 voucher documents applied a
// second, and the download's peak memory under 1 GB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_folder.h"
#include "books/sync_log.h"
#include "online/session.h"
#include "online/sync.h"
#include "tests/online/server_fixture.h"
#include "tests/support/app_harness.h"

namespace {

// The one figure sets the size of the uploaded company, the count the downloaded copy must match
// and the numerator of the voucher rates, so changing it keeps all three in step.
constexpr int kVouchers = 100000;

// Built on the first call and shared from then on, so the company builder and the benchmark work
// in the same folder.
bench::Scratch& scratch() {
    static bench::Scratch folder("kp_bench_online_");
    return folder;
}

std::string make_online_company(const std::string& folder) {
    return bench::new_company(scratch(), folder, bench::kBigMasters);
}

// A line of /proc/self/status in KiB ("VmHWM:" the peak resident size).
long status_kib(const std::string& key) {
    // The key carries its colon and must start the line. std::stol skips the padding and stops at
    // the unit, so "VmHWM:   20480 kB" gives 20480. With no matching line the result is 0.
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
        // Declared ahead of the client and the app harness, so it is destroyed after them and is
        // still there while they shut down.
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
            // Emptied before it is filled, so the passes below send just what the fill queued,
            // with nothing left from building the company.
            clear_outbox(b.db);
            fill_outbox_for_upload(b.db);
            exec_sql(b.db, "INSERT OR REPLACE INTO meta(k,v) VALUES('sync_rev','0')");
            docsync::SyncState state;
            // The loop ends on an empty outbox or on state.error, so each pass has to shrink the
            // outbox or report an error. The clock starts after outbox_count, which keeps that
            // query out of the pass time.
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

        // Download through open_online on an App signed in to the server.
        testsupport::HarnessOptions options;
        options.settings = "OnlineAuth=" + server.auth_url() + "\r\nOnlineAuthKey=" + office_test::kAuthKey +
                           "\r\nOnlineRpc=" + server.rpc_url() + "\r\nOnlineRpcKey=" + office_test::kRpcKey +
                           "\r\nOnlineCA=" + server.ca_path() + "\r\n";
        testsupport::AppHarness h(options);
        App& app = h.app();
        // A reference, not a copy: the sign-in and the wrapped transport below must land on the
        // client that belongs to the app.
        cloud::Client& own = cloud::account(app).client;
        own.sign_in(office_test::kOwner, office_test::kOwnerPass);
        own.load_profile();
        app.online_companies = own.my_companies();
        app.offline = false;
        app.copy_sync_status();
        cloud::Company entry;
        for (const cloud::Company& c : app.online_companies)
            if (c.id == company) entry = c;
        // The time the job spends waiting for the server's pages.
        auto waited = std::make_shared<double>(0);
        // Shared pointers, because the wrapper stored in the app's client outlives these locals:
        // the harness was declared earlier and is destroyed later. Copies of the wrapper also add
        // to the same totals.
        auto pulls = std::make_shared<int>(0);
        // The old transport is copied out before it is replaced, so the wrapper calls the real one
        // and not itself.
        cloud::Transport inner = own.transport;
        own.transport = [inner, waited, pulls](const std::string& m, const std::string& u, const HttpHeaders& hd,
                                               const std::string& b) {
            const auto t0 = std::chrono::steady_clock::now();
            HttpResult r = inner(m, u, hd, b);
            // Pull requests are told apart by their body. Time spent on other requests is not
            // subtracted and stays in the applying figure.
            if (b.find("\"action\":\"pull\"") != std::string::npos) {
                *waited += seconds_since(t0);
                ++*pulls;
            }
            return r;
        };

        // The temporary stream closes at the end of this statement, so the reset has reached the
        // kernel before the readings below. Without it the peak would also cover the upload.
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak resident size starts again here
        const long rss_before = status_kib("VmRSS:");
        const auto t = std::chrono::steady_clock::now();
        app.open_online(entry);
        // Both conditions must clear: no job pending and no wait box on top. The 5 ms sleep keeps
        // the loop from spinning and adds at most about that much to the measured time.
        while (app.jobs.pending() != 0 || h.top_title() == "Please wait") {
            h.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        h.pump();
        const double download_seconds = seconds_since(t);
        // Read before the count query below, so that query cannot raise the peak.
        const long peak = status_kib("VmHWM:");
        if (!app.company_open) {
            st.SkipWithError(("the download failed: " + app.status_text).c_str());
            return;
        }
        // Rates from a partial copy would mean nothing, so a wrong voucher count ends the run with
        // an error.
        if (db::query_int(app.books.db, "SELECT COUNT(*) FROM vouchers") != kVouchers) {
            st.SkipWithError("the copy does not hold every voucher");
            return;
        }
        const double documents = std::stod(app.books.get_meta("sync_rev", "0"));
        // Covers applying, opening and whatever else was not a pull. With 40 s in all and 10 s
        // waited, 30 s remain, or about 3,333 vouchers a second.
        const double apply_seconds = download_seconds - *waited;
        // Both indexes need at least one pass. With 500 passes the median is element 250, the
        // upper of the two middle ones, and the 99th percentile is element 495.
        const double median = sorted[sorted.size() / 2];
        const double p99 = sorted[sorted.size() * 99 / 100];
        st.counters["passes"] = static_cast<double>(pass_times.size());
        st.counters["pass_median_s"] = median;
        st.counters["pass_p99_s"] = p99;
        st.counters["pass_max_s"] = sorted.back();
        st.counters["download_s"] = download_seconds;
        st.counters["documents_per_s"] = documents / download_seconds;
        st.counters["vouchers_per_s"] = kVouchers / download_seconds;
        st.counters["vouchers_applied_per_s"] = kVouchers / apply_seconds;
        st.counters["download_peak_MB"] = peak / 1024.0;
        std::printf("upload: %zu passes, median %.3f s, 99th %.3f s, longest %.3f s\n", pass_times.size(), median,
                    p99, sorted.back());
        std::printf("download by open_online: %.0f documents in %d pulls, %.1f s in all (%.0f documents, %.0f "
                    "vouchers a second), %.1f s waiting for the server, %.1f s applying and opening (%.0f vouchers "
                    "a second), peak resident %.0f MB (%.0f MB before)\n",
                    documents, *pulls, download_seconds, documents / download_seconds, kVouchers / download_seconds,
                    *waited, apply_seconds, kVouchers / apply_seconds, peak / 1024.0, rss_before / 1024.0);
    }
}
// One iteration, since each would repeat the whole upload and download. The time the library
// reports covers the setup too; the counters hold the separate figures.
BENCHMARK(BM_UploadAndDownload)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
