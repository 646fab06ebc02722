// bench-links: gst print reports books platform
// The GST returns over a GST company of 1,000,000 vouchers: the big company of
// the report benchmarks (two item lines per voucher over two financial years,
// about 42,000 vouchers a month) with parties in eight states, registered,
// composition, unregistered and consumers, CGST, SGST, IGST and cess posted
// on every taxed voucher, HSN codes and dated rates on the items, credit and
// debit notes, reverse charge and consignees in other states. It is kept in
// KP_BENCH_DIR/gst-big. Measured, best of the runs, with the shipped HSN/SAC
// list loaded as the program does at start:
//  - the yardstick: Books::load_voucher for each GST voucher of a month;
//  - GSTR-1 of a month and of a year: the data alone, and the summary report
//    (the data, the correction summary and its problem count);
//  - GSTR-3B of a month and of a year (the report, correction summary too);
//  - the correction list of a month (gst_check_voucher);
//  - the memory a year's Gstr1Data holds per document;
//  - a year's GSTR-1 JSON file and workbook written from the data collected
//    once, as the export form does (aim: within 1.5 times the data alone),
//    with the process's peak resident memory;
//  - a year's statutory tracker against twelve monthly GSTR-3B figures (aim:
//    within 1.2 times).
// A summary is printed last.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_folder.h"
#include "books/hsn_list.h"
#include "gst/checks.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "gst/gstr1_report.h"
#include "gst/gstr3b.h"
#include "gst/tracker.h"
#include "platform/resources.h"
#include "reports/report.h"

namespace {

using bench::Clock;
using bench::ms_since;

constexpr int kVouchers = 1000000;
constexpr int kLedgers = 10000;
constexpr int kItems = 5000;
constexpr int kMonthFrom = 20270501, kMonthTo = 20270531;
constexpr int kYearFrom = 20260401, kYearTo = 20270331;
constexpr const char* kOwnState = "Rajasthan";

bench::Scratch& gst_scratch() {
    static bench::Scratch s("kp-bench-gst-");
    return s;
}

std::string new_gst_company(const std::string& name) {
    return bench::new_company(gst_scratch(), name, bench::kBigMasters);
}

// A GSTIN of the state code and a PAN made from n, with its check character;
// a wrong one when `bad`.
std::string bench_gstin(const std::string& code, int n, bool bad) {
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char pan[11];
    std::snprintf(pan, sizeof pan, "AAAC%c%04d%c", 'A' + n % 26, n % 10000, 'A' + (n / 26) % 26);
    std::string g = code + pan + "1Z";
    int sum = 0;
    for (std::size_t i = 0; i < 14; ++i) {
        const int product = static_cast<int>(alphabet.find(g[i])) * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    return g + alphabet[static_cast<std::size_t>(((36 - sum % 36) % 36 + (bad ? 1 : 0)) % 36)];
}

struct BenchState {
    const char* name;
    const char* code;
};
constexpr BenchState kStates[] = {{"Delhi", "07"},       {"Gujarat", "24"},        {"Maharashtra", "27"},
                                  {"Karnataka", "29"},   {"Uttar Pradesh", "09"},  {"Orissa", "21"},
                                  {"Tamil Nadu", "33"},  {"West Bengal", "19"}};

// Items' GST rates and HSN codes by item number modulo 7; every tenth item
// moves from 12 % to 5 % on 1 January 2027, every 500th has no HSN.
constexpr double kRates[] = {5, 12, 18, 28, 18, 0, 3};
constexpr const char* kHsn[] = {"32081090", "84713010", "85171300", "87032291", "30049099", "04011000", "71131910"};

double bench_item_rate(int n, int date) {
    if (n % 10 == 0) return date >= 20270101 ? 5 : 12;
    return kRates[n % 7];
}

// Turns the filled company into a GST company (see the file's head); marks it
// done in meta so a half-made one is built again.
void dress_for_gst(const std::string& path) {
    Books b;
    b.open_company(path);
    CompanyInfo info = b.company;
    info.state = kOwnState;
    info.gstin = bench_gstin("08", 4242, false);
    info.gst_reg_type = "Regular";
    b.save_company(info);
    exec_sql(b.db, "BEGIN");
    exec_sql(b.db,
             "INSERT INTO ledgers(name,grp,tax_type,duty_head) SELECT x.n,(SELECT id FROM groups WHERE "
             "name='Duties & Taxes'),'GST',x.h FROM (SELECT 'CGST' n,'CGST' h UNION ALL SELECT 'SGST','SGST/UTGST' "
             "UNION ALL SELECT 'IGST','IGST' UNION ALL SELECT 'Cess','Cess') x");
    const std::int64_t first_ledger = db::query_int(b.db, "SELECT id FROM ledgers WHERE name='Ledger 0'");
    const std::int64_t first_item = db::query_int(b.db, "SELECT id FROM items WHERE name='Item 0'");
    auto ledger_id = [&](const char* name) {
        db::Statement q(b.db, "SELECT id FROM ledgers WHERE name=?");
        q.bind_text(name);
        return q.step() ? sqlite3_column_int64(q, 0) : std::int64_t{0};
    };
    const std::int64_t cgst = ledger_id("CGST"), sgst = ledger_id("SGST"), igst = ledger_id("IGST"),
                       cess_ledger = ledger_id("Cess");
    // Parties: half in the company's state; by number modulo 20: 0-11 Regular,
    // 12 Composition, 13-18 Unregistered, 19 Consumer; a few wrong GSTINs and
    // a few without a state.
    std::vector<std::string> party_state(9000);
    {
        db::Statement up(b.db, "UPDATE ledgers SET state=?,gstin=?,reg_type=? WHERE id=?");
        for (int i = 0; i < 9000; ++i) {
            const BenchState& other = kStates[(i / 2) % 8];
            const bool own = i % 2 == 0;
            const std::string code = own ? "08" : other.code;
            const int r = i % 20;
            const char* reg = r < 12 ? "Regular" : r == 12 ? "Composition" : r < 19 ? "Unregistered" : "Consumer";
            const std::string gstin = r <= 12 ? bench_gstin(code, i, i % 997 == 5) : std::string();
            party_state[static_cast<std::size_t>(i)] = i % 499 == 7 ? "" : own ? kOwnState : other.name;
            up.bind_text(party_state[static_cast<std::size_t>(i)]).bind_text(gstin).bind_text(reg);
            up.bind_int(first_ledger + i);
            up.run();
        }
        db::Statement it(b.db, "UPDATE items SET gst_rate=?,hsn=?,gst_hist=? WHERE id=?");
        for (int i = 0; i < kItems; ++i) {
            const std::string hsn = i % 500 == 3 ? std::string() : kHsn[i % 7];
            const std::string hist = i % 10 == 0 ? "20260401|12|" + hsn + ";20270101|5|" + hsn : std::string();
            it.bind_double(bench_item_rate(i, 20260401)).bind_text(hsn).bind_text(hist).bind_int(first_item + i);
            it.run();
        }
    }
    const std::int64_t sales = db::query_int(b.db, "SELECT id FROM vtypes WHERE name='Sales'");
    const std::int64_t credit = db::query_int(b.db, "SELECT id FROM vtypes WHERE base='Credit Note' ORDER BY id");
    const std::int64_t debit = db::query_int(b.db, "SELECT id FROM vtypes WHERE base='Debit Note' ORDER BY id");

    struct Row {
        std::int64_t id, vtype, party, goods_entry, goods;
        int date;
        std::vector<std::pair<std::int64_t, std::int64_t>> lines;  // item, amount
    };
    std::vector<Row> rows;
    {
        db::Statement q(b.db,
                        "SELECT v.id,v.vtype,v.party,e.id,e.amount,v.date FROM vouchers v JOIN entries e ON "
                        "e.voucher=v.id AND e.seq=1 ORDER BY v.id");
        while (q.step())
            rows.push_back({sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1), sqlite3_column_int64(q, 2),
                            sqlite3_column_int64(q, 3), sqlite3_column_int64(q, 4), sqlite3_column_int(q, 5), {}});
        db::Statement lines(b.db, "SELECT voucher,item,amount FROM inv ORDER BY voucher,seq");
        std::size_t at = 0;
        while (lines.step()) {
            while (at < rows.size() && rows[at].id != sqlite3_column_int64(lines, 0)) ++at;
            if (at < rows.size()) rows[at].lines.emplace_back(sqlite3_column_int64(lines, 1), sqlite3_column_int64(lines, 2));
        }
    }
    db::Statement head(b.db, "UPDATE vouchers SET vtype=?,rcm=?,ship_state=? WHERE id=?");
    db::Statement goods_up(b.db, "UPDATE entries SET amount=? WHERE id=?");
    db::Statement party_up(b.db, "UPDATE entries SET amount=? WHERE voucher=? AND seq=0");
    db::Statement tax_in(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Row& v = rows[k];
        const int party = static_cast<int>(v.party - first_ledger);
        const bool sale = v.vtype == sales;
        const int r = party % 20;
        std::int64_t vtype = v.vtype;
        bool rcm = false, flip = false;
        std::string ship;
        if (sale && k % 61 == 0) {
            vtype = credit;
            flip = true;
        } else if (sale && k % 1009 == 1) {
            vtype = debit;  // raised on a buyer: an outward debit note
        } else if (!sale && k % 67 == 0) {
            vtype = debit;
            flip = true;
        }
        if (sale && k % 29 == 0) ship = kStates[1].name;
        if (!sale && r > 12 && k % 13 == 0) rcm = true;
        const std::string& state = ship.empty() ? party_state[static_cast<std::size_t>(party)] : ship;
        const bool inter = !state.empty() && state != kOwnState;
        // Composition and unregistered suppliers charge no tax (a few do: ITC from unregistered).
        const bool taxed = !rcm && (sale || r < 12 || k % 101 == 0);
        const std::int64_t goods = flip ? -v.goods : v.goods;
        const std::int64_t sign = goods < 0 ? -1 : 1;
        std::int64_t tax = 0, cess = 0;
        for (const auto& [item, amount] : v.lines) {
            const int n = static_cast<int>(item - first_item);
            tax += std::llround(static_cast<double>(amount) * bench_item_rate(n, v.date) / 100);
            if (kRates[n % 7] == 28 && n % 10 != 0) cess += std::llround(static_cast<double>(amount) * 0.12);
        }
        if (!taxed) tax = cess = 0;
        int seq = 2;
        auto add_tax = [&](std::int64_t ledger, std::int64_t amount) {
            if (amount == 0) return;
            tax_in.bind_int(v.id).bind_int(seq++).bind_int(ledger).bind_int(sign * amount);
            tax_in.run();
        };
        if (inter) {
            add_tax(igst, tax);
        } else {
            add_tax(cgst, tax / 2);
            add_tax(sgst, tax - tax / 2);
        }
        add_tax(cess_ledger, cess);
        if (flip) {
            goods_up.bind_int(goods).bind_int(v.goods_entry);
            goods_up.run();
        }
        party_up.bind_int(-(goods + sign * (tax + cess))).bind_int(v.id);
        party_up.run();
        if (vtype != v.vtype || rcm || !ship.empty()) {
            head.bind_int(vtype).bind_int(rcm ? 1 : 0).bind_text(ship).bind_int(v.id);
            head.run();
        }
    }
    exec_sql(b.db, "INSERT OR REPLACE INTO meta(k,v) VALUES('bench_gst','1')");
    exec_sql(b.db, "COMMIT");
    exec_sql(b.db, "ANALYZE");
}

const std::string& gst_company() {
    static const std::string path = [] {
        const std::filesystem::path kept = gst_scratch().path / "gst-big" / "books.db";
        if (bench::kept_company_ready(gst_scratch(), kept, kVouchers)) {
            Books b;
            b.open_company(kept.string());
            if (b.get_meta("bench_gst", "") == "1") return kept.string();
        }
        std::printf("building the GST company of %d vouchers...\n", kVouchers);
        const auto t0 = Clock::now();
        const std::string p = new_gst_company("gst-big");
        bench::fill_many_vouchers(p, kLedgers - 2, kItems, kVouchers);
        dress_for_gst(p);
        std::printf("built in %.0f s\n", ms_since(t0) / 1000);
        return p;
    }();
    return path;
}

Books& gst_books() {
    static Books b;
    if (!b.db.is_open()) {
        hsn::load_hsn_list(plat::packed_resource_text("HSNSAC").value_or(std::string()));
        b.open_company(gst_company());
        b.working_date = 20280331;
    }
    return b;
}

// The figures of the summary, best run per line: wall time and the
// process's CPU time (the machine is shared, so both are shown).
std::map<std::string, double> best_ms, best_cpu_ms;
std::map<std::string, std::string> notes;

void keep_best(std::map<std::string, double>& best, const std::string& name, double ms) {
    auto [it, fresh] = best.emplace(name, ms);
    if (!fresh) it->second = std::min(it->second, ms);
}

double cpu_ms() { return static_cast<double>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

// Runs `work` per iteration, timing it under `name`.
template <class Work>
void timed(benchmark::State& state, const std::string& name, Work work) {
    Books& b = gst_books();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = cpu_ms();
        work(b);
        const double ms = ms_since(t0);
        keep_best(best_ms, name, ms);
        keep_best(best_cpu_ms, name, cpu_ms() - c0);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_LoadVoucherMonth(benchmark::State& state) {
    std::vector<std::int64_t> ids;
    {
        db::Statement q(gst_books().db,
                        "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND "
                        "t.base IN ('Sales','Credit Note','Purchase','Debit Note') ORDER BY v.date,v.id");
        q.bind_int(kMonthFrom).bind_int(kMonthTo);
        while (q.step()) ids.push_back(sqlite3_column_int64(q, 0));
    }
    timed(state, "load_voucher, month", [&](Books& b) {
        for (std::int64_t id : ids) benchmark::DoNotOptimize(b.load_voucher(id));
    });
    notes["load_voucher, month"] = std::to_string(ids.size()) + " vouchers, " +
                                   std::to_string(best_ms["load_voucher, month"] * 1000 / static_cast<double>(ids.size())) +
                                   " us each";
}

void BM_Gstr1Data(benchmark::State& state) {
    const bool year = state.range(0) == 1;
    timed(state, year ? "GSTR-1 data, year" : "GSTR-1 data, month", [&](Books& b) {
        benchmark::DoNotOptimize(gst::gstr1_invoices(b, year ? kYearFrom : kMonthFrom, year ? kYearTo : kMonthTo));
    });
}

void BM_Gstr1Report(benchmark::State& state) {
    const bool year = state.range(0) == 1;
    const std::string name = year ? "GSTR-1 summary report, year" : "GSTR-1 summary report, month";
    int problems = 0;
    timed(state, name, [&](Books& b) {
        const reports::RTable t = gst::gstr1_report(
            b, bench::report_query("gstr1", year ? kYearFrom : kMonthFrom, year ? kYearTo : kMonthTo));
        problems = t.problem_count;
    });
    notes[name] = std::to_string(problems) + " problems";
}

void BM_Gstr3bReport(benchmark::State& state) {
    const bool year = state.range(0) == 1;
    timed(state, year ? "GSTR-3B report, year" : "GSTR-3B report, month", [&](Books& b) {
        benchmark::DoNotOptimize(gst::gstr3b_report(
            b, bench::report_query("gstr3b", year ? kYearFrom : kMonthFrom, year ? kYearTo : kMonthTo)));
    });
}

void BM_CorrectionList(benchmark::State& state) {
    std::size_t n = 0;
    timed(state, "correction list, month", [&](Books& b) { n = gst::gst_check_voucher(b, kMonthFrom, kMonthTo).size(); });
    notes["correction list, month"] = std::to_string(n) + " problems";
}

// Heap and inline bytes of a string beyond its own object.
std::size_t heap_bytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

void BM_Gstr1Memory(benchmark::State& state) {
    for (auto _ : state) {
        const gst::Gstr1Data d = gst::gstr1_invoices(gst_books(), kYearFrom, kYearTo);
        std::size_t bytes = sizeof d, docs = 0;
        for (const auto* list : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur}) {
            bytes += list->capacity() * sizeof(gst::GstDoc);
            docs += list->size();
            for (const gst::GstDoc& doc : *list) {
                bytes += doc.lines.capacity() * sizeof(gst::GstRateLine);
                for (const std::string* s : {&doc.gstin, &doc.party, &doc.number, &doc.pos, &doc.note_type, &doc.eco_gstin})
                    bytes += heap_bytes(*s);
            }
        }
        bytes += d.b2cs.capacity() * sizeof(gst::B2csRow) + (d.hsnb2b.capacity() + d.hsnb2c.capacity()) * sizeof(gst::HsnRow) +
                 d.docs.capacity() * sizeof(gst::DocSeries) + d.eco.capacity() * sizeof(gst::EcoRow);
        char text[160];
        std::snprintf(text, sizeof text, "%zu documents, %.1f MB, %.0f bytes a document", docs,
                      static_cast<double>(bytes) / 1e6, docs ? static_cast<double>(bytes) / static_cast<double>(docs) : 0.0);
        notes["Gstr1Data memory, year"] = text;
    }
}

void BM_Gstr1FilesYear(benchmark::State& state) {
    std::size_t json = 0, book = 0;
    timed(state, "GSTR-1 data and both files, year", [&](Books& b) {
        const gst::Gstr1Data d = gst::gstr1_invoices(b, kYearFrom, kYearTo);
        json = gst::write_gstr1_json(b, d).size();
        book = gst::write_gstr1_workbook(b, d).size();
    });
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    char text[200];
    std::snprintf(text, sizeof text, "JSON %.1f MB, workbook %.1f MB, peak resident %.0f MB", static_cast<double>(json) / 1e6,
                  static_cast<double>(book) / 1e6, static_cast<double>(use.ru_maxrss) / 1024);
    notes["GSTR-1 data and both files, year"] = text;
}

void BM_Gstr3bTwelveMonths(benchmark::State& state) {
    timed(state, "GSTR-3B figures of twelve months", [&](Books& b) {
        std::int64_t sum = 0;
        for (int m = kYearFrom / 100; m <= kYearTo / 100; m = m % 100 == 12 ? m + 89 : m + 1)
            sum += gst::gstr3b_figures(b, m * 100 + 1, month_end(m * 100 + 1)).out_taxable.igst;
        benchmark::DoNotOptimize(sum);
    });
}

void BM_TrackerYear(benchmark::State& state) {
    timed(state, "statutory tracker rows, year", [&](Books& b) {
        benchmark::DoNotOptimize(gst::statutory_rows(b, kYearFrom / 100, kYearTo / 100, b.working_date).size());
    });
}

BENCHMARK(BM_LoadVoucherMonth)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr1Data)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr1Report)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr3bReport)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrectionList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr1Data)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr1Report)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr3bReport)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr1Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr1FilesYear)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gstr3bTwelveMonths)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackerYear)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nGST returns over %d vouchers (ms, best run: wall, CPU); month %d-%d, year %d-%d\n", kVouchers,
                kMonthFrom, kMonthTo, kYearFrom, kYearTo);
    for (const auto& [name, ms] : best_ms)
        std::printf("  %-32s %9.1f %9.1f   %s\n", name.c_str(), ms, best_cpu_ms[name], notes[name].c_str());
    if (notes.count("Gstr1Data memory, year")) std::printf("  Gstr1Data memory, year: %s\n", notes["Gstr1Data memory, year"].c_str());
    return 0;
}
