// bench-links: gst
// The GSTR-2B import of a 50,000-invoice statement (time, and the peak memory
// it takes as a multiple of the file's size) and a month's ITC register of
// 14,000 purchases matched against those 50,000 imported rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fstream>
#include <random>
#include <string>

#include "bench/bench_folder.h"
#include "books/books.h"
#include "books/company_create.h"
#include "foundation/db.h"
#include "gst/gstr2b.h"
#include "gst/itc.h"
#include "reports/report.h"

namespace {

constexpr int kSuppliers = 3000;
constexpr int kPurchases = 14000;
constexpr int kInvoices = 50000;

// Inserted by SQL into the open company, with each group looked up by its name. Later lookups use
// these ledger names, so both places must agree.
const char* const kItcMasters = R"(
INSERT INTO ledgers(name,grp) VALUES('Purchase GST',(SELECT id FROM groups WHERE name='Purchase Accounts'));
INSERT INTO ledgers(name,grp,tax_type,duty_head) VALUES('Input CGST',(SELECT id FROM groups WHERE name='Duties & Taxes'),'GST','CGST');
INSERT INTO ledgers(name,grp,tax_type,duty_head) VALUES('Input SGST',(SELECT id FROM groups WHERE name='Duties & Taxes'),'GST','SGST/UTGST');
)";

// Used for the supplier's ledger and for his block in the statement, so the two carry the same
// number. Four digits keep the 3,000 suppliers distinct.
std::string supplier_gstin(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "08AAAC%04dA1Z5", i);
    return buf;
}

// Builds the books and the statement together from one series of random numbers, so it is known in
// advance which purchases the statement contains and which differ.
struct ItcBench {
    bench::Scratch scratch{"kp-bench-itc-"};
    std::string path;
    std::string statement;  // the GSTR-2B file
    Books books;

    ItcBench() {
        CompanyInfo info;
        info.name = "ITC Bench";
        info.state = "Rajasthan";
        path = ::new_company((scratch.path / "itc-data").string(), info, 0);
        books.open_company(path);
        exec_sql(books.db, "BEGIN");
        exec_sql(books.db, kItcMasters);
        {
            db::Statement ls(books.db,
                             "INSERT INTO ledgers(name,grp,gstin) VALUES(?,(SELECT id FROM groups WHERE "
                             "name='Sundry Creditors'),?)");
            for (int i = 0; i < kSuppliers; ++i) {
                ls.bind_text("Supplier " + std::to_string(i)).bind_text(supplier_gstin(i));
                ls.run();
            }
        }
        exec_sql(books.db, "COMMIT");
        // The ledgers went in by SQL, past the Books object, so its lists are loaded again before
        // the lookups by name below.
        books.load_masters();
        // The suppliers were inserted one after another with nothing between, so supplier i has
        // the id first + i. Another insert within that loop would break this.
        const std::int64_t first = books.ledger_by_name("Supplier 0")->id;
        const std::int64_t purchase = books.ledger_by_name("Purchase GST")->id;
        const std::int64_t cgst = books.ledger_by_name("Input CGST")->id;
        const std::int64_t sgst = books.ledger_by_name("Input SGST")->id;
        const std::int64_t type = books.vtype_by_name("Purchase")->id;
        std::mt19937 rng(11);
        exec_sql(books.db, "BEGIN");
        // Vouchers and entries are written directly, not through save_voucher, so the code below
        // must itself supply balanced entries and every column that is needed.
        db::Statement vs(books.db, "INSERT INTO vouchers(vtype,number,date,party,ref_no,posting) VALUES(?,?,?,?,?,1)");
        db::Statement es(books.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        // Per supplier, its invoices in the statement: the books' first.
        std::vector<std::string> invoices(kSuppliers);
        // Appends one invoice to the supplier's JSON list, with a comma before all but the first.
        // The object is opened in the last line and closed by the end of the amounts text.
        auto add_invoice = [&](int supplier, const std::string& number, int day, std::int64_t taxable) {
            std::string& s = invoices[static_cast<std::size_t>(supplier)];
            if (!s.empty()) s += ",";
            // 9 % each of CGST and SGST, cut to a whole paisa: a taxable 100000 gives 9000 twice
            // and a value of 118000, printed as 1180.00. The split by / 100 and % 100 suits these
            // amounts because none is negative.
            const std::int64_t half = taxable * 9 / 100;
            char amounts[256];
            std::snprintf(amounts, sizeof amounts,
                          R"("val":%lld.%02lld,"typ":"R","pos":"08","rev":"N","itcavl":"Y","rsn":"","diffprcnt":1,"srctyp":"e-Invoice","items":[{"num":1,"rt":18,"txval":%lld.%02lld,"igst":0,"cgst":%lld.%02lld,"sgst":%lld.%02lld,"cess":0}]})",
                          static_cast<long long>((taxable + 2 * half) / 100), static_cast<long long>((taxable + 2 * half) % 100),
                          static_cast<long long>(taxable / 100), static_cast<long long>(taxable % 100),
                          static_cast<long long>(half / 100), static_cast<long long>(half % 100),
                          static_cast<long long>(half / 100), static_cast<long long>(half % 100));
            char date[16];
            std::snprintf(date, sizeof date, "%02d-04-2026", day);
            s += R"({"inum":")" + number + R"(","dt":")" + date + "\"," + amounts;
        };
        for (int i = 0; i < kPurchases; ++i) {
            const int supplier = static_cast<int>(rng() % kSuppliers);
            // Runs from 1 to 30 in step with i: the last, 13999 * 30 / 14000, is 29, plus 1.
            // Adding it to 20260400 gives a date in April, the same day as in the statement.
            const int day = 1 + i * 30 / kPurchases;
            const std::int64_t taxable = 100000 + static_cast<std::int64_t>(rng() % 10000000);
            // The same formula as in add_invoice; if the two differed, every invoice would
            // disagree with its purchase on tax.
            const std::int64_t half = taxable * 9 / 100;
            const std::string number = "INV/" + std::to_string(i + 1);
            // The values are bound in the order of the columns. The voucher's own number is plain
            // i + 1; the INV/ number goes into ref_no and is the one the statement repeats.
            vs.bind_int(type).bind_text(std::to_string(i + 1)).bind_int(20260400 + day).bind_int(first + supplier);
            vs.bind_text(number);
            vs.run();
            // Must be read before the entries are inserted, since each insert changes it.
            const std::int64_t vid = sqlite3_last_insert_rowid(books.db.handle());
            // The supplier is credited with the full value and the other three are debited, so the
            // four sum to zero: -118000, 100000, 9000 and 9000.
            const std::int64_t amounts[][2] = {
                {first + supplier, -(taxable + 2 * half)}, {purchase, taxable}, {cgst, half}, {sgst, half}};
            for (int e = 0; e < 4; ++e) {
                es.bind_int(vid).bind_int(e).bind_int(amounts[e][0]).bind_int(amounts[e][1]);
                es.run();
            }
            // Most are in the statement, a few with another tax.
            if (i % 20 != 0) add_invoice(supplier, number, day, i % 50 == 1 ? taxable + 10000 : taxable);
        }
        exec_sql(books.db, "COMMIT");
        // Fills the statement up to exactly 50,000: 13,300 come from the purchases and 36,700 have
        // OTH- numbers that no voucher carries. The register benchmarks test for that exact total.
        for (int i = 0; static_cast<int>(kPurchases - kPurchases / 20) + i < kInvoices; ++i)
            add_invoice(static_cast<int>(rng() % kSuppliers), "OTH-" + std::to_string(i), 1 + i % 28,
                        50000 + static_cast<std::int64_t>(rng() % 1000000));
        statement = R"({"chksum":"x","data":{"gstin":"08ABCDE1234F1Z0","rtnprd":"042026","version":"1.0","gendt":"14-05-2026","docdata":{"b2b":[)";
        bool first_supplier = true;
        for (int i = 0; i < kSuppliers; ++i) {
            // A supplier with no invoices gets no block. The comma therefore depends on whether a
            // block has been written, not on i.
            if (invoices[static_cast<std::size_t>(i)].empty()) continue;
            if (!first_supplier) statement += ",";
            first_supplier = false;
            statement += R"({"ctin":")" + supplier_gstin(i) + R"(","trdnm":"Supplier )" + std::to_string(i) +
                         R"(","supfildt":"11-05-2026","supprd":"042026","inv":[)" + invoices[static_cast<std::size_t>(i)] +
                         "]}";
        }
        // Closes the b2b list, then docdata, data and the outer object.
        statement += "]}}}";
        books.working_date = 20270331;
    }
};

ItcBench& itc_bench() {
    static ItcBench* b = new ItcBench();
    return *b;
}

// A size line of /proc/self/status in bytes: "VmHWM:" the peak resident
// memory (set back to the current size by writing 5 to clear_refs),
// "VmRSS:" the current one.
std::int64_t status_bytes(const std::string& field) {
    // The file gives kilobytes, and stoll skips the blanks before the number and stops at the
    // unit: "VmRSS: 2048 kB" returns 2097152. If no line starts with the field the result is 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size())) * 1024;
    return 0;
}

void BM_Gstr2bImport50k(benchmark::State& state) {
    ItcBench& b = itc_bench();
    int count = 0;
    double worst_ratio = 0;
    for (auto _ : state) {
        // The temporary stream is closed at the end of this statement, so the peak is set back
        // before the current size is read and the import starts.
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::int64_t before = status_bytes("VmRSS:");
        count = gst::import_gstr2b(b.books, b.statement);
        // Growth over the size before the import, divided by the statement's size: 30 MB more for
        // a 20 MB statement is 1.5. The worst iteration is the one reported.
        const double ratio = static_cast<double>(status_bytes("VmHWM:") - before) / static_cast<double>(b.statement.size());
        worst_ratio = std::max(worst_ratio, ratio);
    }
    state.counters["invoices"] = count;
    state.counters["file_MB"] = static_cast<double>(b.statement.size()) / 1e6;
    state.counters["peak_x_file"] = worst_ratio;
}
BENCHMARK(BM_Gstr2bImport50k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItcRegisterMonth(benchmark::State& state) {
    ItcBench& b = itc_bench();
    // Imports the statement if the import benchmark has not run before, as when a filter picks
    // this one alone. It is done outside the timed loop.
    if (gst::itc_2b_rows(b.books, "042026").size() != static_cast<std::size_t>(kInvoices))
        gst::import_gstr2b(b.books, b.statement);
    std::size_t lines = 0;
    for (auto _ : state) {
        const reports::RTable t = gst::itc_register(b.books, 20260401, 20260430);
        // Counts the rows of the first section only; the whole table is built within the time.
        lines = t.sections[0].rows.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ItcRegisterMonth)->Unit(benchmark::kMillisecond)->Iterations(30);

// The lines alone, without the report around them.
void BM_ItcRowsMonth(benchmark::State& state) {
    ItcBench& b = itc_bench();
    if (gst::itc_2b_rows(b.books, "042026").size() != static_cast<std::size_t>(kInvoices))
        gst::import_gstr2b(b.books, b.statement);
    std::size_t lines = 0;
    // Covers the same month as the register benchmark, so the difference between the two times is
    // what building the report adds.
    for (auto _ : state) lines = gst::itc_rows(b.books, 20260401, 20260430).size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ItcRowsMonth)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
