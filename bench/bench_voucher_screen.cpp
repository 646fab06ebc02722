// bench-links: kp_modules kp_app_harness
// The voucher screen under load, on the headless back end at 1280 x 800:
//   KeyToFrame   a sales invoice of 200 item lines, one more line typed key by
//                key; each key is handled and a frame painted (median per key;
//                aim under 8 ms);
//   Paint        a frame of that invoice (median; aim under 8 ms);
//   SaveInvoice  Ctrl+A to saved for that invoice (median of runs);
//   LedgerList   the party list of a company with 50,000 ledgers: opening it
//                (first paint with the list) and a typed key while it shows.
// Each benchmark runs its own timed loop and reports medians as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/keyscript.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using classic::VoucherScreen;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A company with two parties, two items and `extra_ledgers` more ledgers.
struct Company {
    testsupport::AppHarness h;

    explicit Company(int extra_ledgers = 0) {
        namespace fs = std::filesystem;
        CompanyInfo info;
        info.name = "Bench Traders";
        info.state = "Rajasthan";
        const std::string path = new_company((h.home() / "Data").string(), info, 0);
        App& a = h.app();
        a.books.open_company(path);
        a.company_open = true;
        a.books.working_date = 20260415;
        a.today = 20260415;
        a.financial_year_window();
        Books& b = a.books;
        Ledger p;
        p.name = "Ravi Traders";
        p.grp = b.group_id_by_name("Sundry Debtors");
        p.state = "Rajasthan";
        b.save_ledger(p);
        for (auto [name, rate] : {std::pair{"Widget", 18.0}, std::pair{"Gadget", 12.0}}) {
            StockItem it;
            it.name = name;
            it.gst_rate = rate;
            it.hsn = "8471";
            b.save_item(it);
        }
        if (extra_ledgers > 0) {
            db::Transaction tx(b.db);
            const std::int64_t grp = b.group_id_by_name("Sundry Debtors");
            for (int i = 0; i < extra_ledgers; ++i) {
                db::Statement st(b.db, "INSERT INTO ledgers(name,grp,state) VALUES(?,?,'Rajasthan')");
                st.bind_text("Party " + std::to_string(100000 + i)).bind_int(grp);
                st.run();
            }
            tx.commit();
            b.load_masters();
        }
    }

    VoucherScreen& invoice(int lines) {
        App& a = h.app();
        a.push(classic::make_voucher_screen(a, "Sales", 0));
        auto* s = h.top<VoucherScreen>();
        s->party = "Ravi Traders";
        s->sales_ledger = "Sales";
        s->items.clear();
        for (int i = 0; i < lines; ++i) {
            classic::ItemRow r;
            r.item = i % 2 ? "Gadget" : "Widget";
            r.qty = std::to_string(1 + i % 7);
            r.rate = "1,250.50";
            s->items.push_back(r);
        }
        s->rebuild();
        h.repaint();
        return *s;
    }
};

void KeyToFrame(benchmark::State& state) {
    Company c;
    VoucherScreen& s = c.invoice(200);
    const char* line = "Widget{ENTER}3{ENTER}{ENTER}99.5{ENTER}{ENTER}{ENTER}";
    std::vector<double> per_key;
    for (auto _ : state) {
        s.focus('i' + std::to_string(s.items.size() - 1) + ":item");
        std::vector<Key> keys;
        parse_key_script(std::u16string(line, line + std::char_traits<char>::length(line)), keys);
        for (const Key& k : keys) {
            const auto t = Clock::now();
            c.h.key(k);
            per_key.push_back(ms_since(t));
        }
    }
    state.counters["lines"] = static_cast<double>(s.items.size());
    state.counters["key_median_ms"] = median(per_key);
    state.counters["key_max_ms"] = per_key.empty() ? 0 : *std::max_element(per_key.begin(), per_key.end());
}
BENCHMARK(KeyToFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void Paint(benchmark::State& state) {
    Company c;
    c.invoice(200);
    std::vector<double> frames;
    for (auto _ : state) {
        const auto t = Clock::now();
        c.h.repaint();
        frames.push_back(ms_since(t));
    }
    state.counters["paint_median_ms"] = median(frames);
}
BENCHMARK(Paint)->Iterations(50)->Unit(benchmark::kMillisecond);

void SaveInvoice(benchmark::State& state) {
    Company c;
    std::vector<double> runs;
    for (auto _ : state) {
        state.PauseTiming();
        c.invoice(200);
        state.ResumeTiming();
        const auto t = Clock::now();
        c.h.ctrl('A');
        runs.push_back(ms_since(t));
        state.PauseTiming();
        c.h.app().pop();
        state.ResumeTiming();
    }
    state.counters["save_median_ms"] = median(runs);
    state.counters["saved"] = static_cast<double>(db::query_int(c.h.app().books.db, "SELECT COUNT(*) FROM vouchers"));
}
BENCHMARK(SaveInvoice)->Iterations(5)->Unit(benchmark::kMillisecond);

void LedgerList(benchmark::State& state) {
    Company c(50000);
    std::vector<double> opens, keys;
    for (auto _ : state) {
        state.PauseTiming();
        App& a = c.h.app();
        a.push(classic::make_voucher_screen(a, "Sales", 0));
        auto* s = c.h.top<VoucherScreen>();
        s->focus("date");
        c.h.repaint();
        state.ResumeTiming();
        auto t = Clock::now();
        s->focus("party");
        c.h.repaint();
        opens.push_back(ms_since(t));
        for (const char* ch : {"P", "a", "r"}) {
            t = Clock::now();
            c.h.type(ch);
            keys.push_back(ms_since(t));
        }
        state.PauseTiming();
        a.pop();
        state.ResumeTiming();
    }
    state.counters["open_median_ms"] = median(opens);
    state.counters["key_median_ms"] = median(keys);
}
BENCHMARK(LedgerList)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
