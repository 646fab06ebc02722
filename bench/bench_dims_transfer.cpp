// bench-links: dims books
// A goods transfer of 20 lines (rate blank: each line valued at the item's
// cost from the books' beginning) from the main godown to a branch's godown
// on a copy of the 1,000,000-voucher company that bench_reports keeps in
// KP_BENCH_DIR/reports-big; aim under 100 ms a transfer. Each iteration
// saves the stock journal and the two value journals with their links; the
// transfer is then deleted (through the delete of its stock journal, which
// takes its journals and links along) outside the timing, so every
// iteration starts from the same file. The delete is timed on its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>

#include "bench/big_company.h"
#include "books/books.h"
#include "dims/places.h"
#include "dims/transfer.h"

namespace {

struct Bench {
    std::filesystem::path dir;
    Books b;
    std::int64_t from = 0, to = 0;
    std::vector<std::int64_t> items;

    Bench() {
        const char* kept = std::getenv("KP_BENCH_DIR");
        const std::filesystem::path src = std::filesystem::path(kept ? kept : "") / "reports-big" / "books.db";
        if (!kept || !std::filesystem::exists(src)) {
            std::printf("No million-voucher company at KP_BENCH_DIR/reports-big (run bench_reports).\n");
            std::exit(1);
        }
        dir = std::filesystem::temp_directory_path() / ("dims_transfer_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(src, dir / "books.db");
        dims::install_places();
        b.open_company((dir / "books.db").string());
        b.working_date = b.company.books_from + 20000;  // two years on: every voucher counts
        // The kept company was made with a few primary groups only: the
        // groups a new company has and the transfers need are added.
        for (const auto& [name, nature, gross] :
             {std::tuple{"Branch / Divisions", 'L', false}, {"Direct Incomes", 'I', true},
              {"Direct Expenses", 'E', true}}) {
            if (b.group_by_name(name)) continue;
            Group g;
            g.name = name;
            g.nature = nature;
            g.gross = gross;
            b.save_group(g);
        }
        Dim north;
        north.name = "Bench North";
        b.save_dim(north);
        to = b.place_godown(b.dim_by_name("Branch", "Bench North")->id, 0);
        from = b.godown_by_name("Main Location")->id;
        db::Statement st(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,'',1000000,1,100000000)");
        for (std::size_t i = 0; i < 20 && i < b.items.size(); ++i) {
            items.push_back(b.items[i].id);
            st.bind_int(b.items[i].id).bind_int(from);
            st.run();
        }
    }
    ~Bench() {
        b.db.close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    dims::TransferResult move() {
        dims::GoodsMove m;
        m.date = b.working_date;
        m.from_godown = from;
        m.to_godown = to;
        for (std::int64_t it : items) m.lines.push_back({it, 2, "", 0});
        return dims::goods_transfer(b, m);
    }
};

Bench& bench_company() {
    static Bench c;
    return c;
}

void GoodsTransfer20Lines(benchmark::State& state) {
    Bench& c = bench_company();
    for (auto _ : state) {
        const dims::TransferResult r = c.move();
        state.PauseTiming();
        c.b.delete_voucher(r.stock_journal);
        state.ResumeTiming();
    }
}
BENCHMARK(GoodsTransfer20Lines)->Unit(benchmark::kMillisecond)->MinTime(2);

void DeleteTransfer(benchmark::State& state) {
    Bench& c = bench_company();
    for (auto _ : state) {
        state.PauseTiming();
        const dims::TransferResult r = c.move();
        state.ResumeTiming();
        c.b.delete_voucher(r.sent);
    }
}
BENCHMARK(DeleteTransfer)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

BENCHMARK_MAIN();
