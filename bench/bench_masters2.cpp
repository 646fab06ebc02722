// bench-links: kp_modules kp_app_harness
// The second set of master forms, on the headless back end at 1280 x 800, in a
// company with 1,000 stock items, 10 godowns and the shipped HSN/SAC list:
//   ItemFormKey      one character typed into the stock item form's name and a
//                    frame painted (aim under 8 ms);
//   GridPaint        the multiple stock item alteration grid of 1,000 lines:
//                    one frame;
//   GridKey          one character typed into a cell of that grid and a frame;
//   HsnByCode        find_hsn and the form's description of a code;
//   HsnByWords       search_hsn by a word of the descriptions (first 50);
//   ItemSave10       Books::save_item of an item with openings in 10 godowns.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "books/company_create.h"
#include "books/hsn_list.h"
#include "platform/resources.h"
#include "tests/support/app_harness.h"
#include "ui/classic/masters/item_form.h"
#include "ui/classic/masters/masters.h"
#include "ui/classic/masters/multi_grid.h"

namespace {

struct Company {
    testsupport::AppHarness h;
    Company() {
        classic::masters::install_masters();
        classic::masters::install_masters2();
        CompanyInfo info;
        info.name = "Bench Masters Two";
        const std::string path = new_company(h.app().data_path, info, 0);
        {
            db::Database d;
            d.open(path);
            exec_sql(d.handle(),
                     "BEGIN;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                     "INSERT INTO items(name,gst_rate,hsn,unit) SELECT 'Item ' || i, 18, '32081090', "
                     "(SELECT id FROM units WHERE symbol='Nos') FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<9) "
                     "INSERT INTO godowns(name) SELECT 'Godown ' || i FROM n;"
                     "COMMIT;");
        }
        h.app().load_company(path);
        hsn::load_hsn_list(plat::packed_resource_text("HSNSAC").value_or(std::string()));
    }
    App& app() { return h.app(); }
};

Company& company() {
    static Company c;
    return c;
}

void ItemFormKey(benchmark::State& state) {
    Company& c = company();
    if (auto s = classic::masters::make_master_form(c.app(), "item", 0, {}, "")) c.app().push(std::move(s));
    c.h.repaint();
    for (auto _ : state) {
        c.h.type("a");
        c.h.repaint();
    }
    c.app().pop();
}
BENCHMARK(ItemFormKey)->Unit(benchmark::kMillisecond);

void GridPaint(benchmark::State& state) {
    Company& c = company();
    c.app().push(classic::masters::make_multi_master(c.app(), "item", true));
    c.h.repaint();
    state.counters["lines"] = static_cast<double>(
        dynamic_cast<classic::masters::MultiMaster*>(c.app().top_screen())->rows.size());
    for (auto _ : state) c.h.repaint();
    c.app().pop();
}
BENCHMARK(GridPaint)->Unit(benchmark::kMillisecond);

void GridKey(benchmark::State& state) {
    Company& c = company();
    c.app().push(classic::masters::make_multi_master(c.app(), "item", true));
    c.h.repaint();
    for (auto _ : state) {
        c.h.type("a");
        c.h.repaint();
    }
    c.app().pop();
}
BENCHMARK(GridKey)->Unit(benchmark::kMillisecond);

void HsnByCode(benchmark::State& state) {
    company();
    for (auto _ : state) {
        benchmark::DoNotOptimize(hsn::find_hsn("32081090"));
        benchmark::DoNotOptimize(hsn::hsn_description("32089099"));
    }
}
BENCHMARK(HsnByCode)->Unit(benchmark::kMicrosecond);

void HsnByWords(benchmark::State& state) {
    company();
    for (auto _ : state) benchmark::DoNotOptimize(hsn::search_hsn("varnish", 50));
}
BENCHMARK(HsnByWords)->Unit(benchmark::kMicrosecond);

void ItemSave10(benchmark::State& state) {
    Books& b = company().app().books;
    StockItem it = *b.item_by_name("Item 1");
    int n = 0;
    for (auto _ : state) {
        std::vector<ItemOpening> rows;
        for (const Godown& g : b.godowns) {
            ItemOpening o;
            o.godown = g.id;
            o.qty = 10 + (++n % 7);
            o.rate = 45.5;
            o.amount = static_cast<std::int64_t>(o.qty * 4550);
            rows.push_back(o);
        }
        b.save_item(it, rows);
    }
    state.counters["godowns"] = static_cast<double>(b.godowns.size());
}
BENCHMARK(ItemSave10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
