// bench-links: books
// Opening a company: a database holding 10,000 ledgers, 5,000 stock items and
// 1,000,000 vouchers (two entries each) must open as fast as the same masters
// with no vouchers, because loading the masters never reads the voucher tables.
// The two databases are generated once with plain SQL and kept in
// /tmp/kp_bench_open between runs. Before the benchmarks run, one open of the
// large company is timed on its own and the resident memory after it printed.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "books/books.h"
#include "books/sync_log.h"

namespace {

// The two paths are built from kFolder, so it must stay above them: constants in one source file
// are initialised in order of declaration.
const std::string kFolder = "/tmp/kp_bench_open";
const std::string kBig = kFolder + "/10001/books.db";
const std::string kEmpty = kFolder + "/10002/books.db";
const char* const kGeneration = "open-bench-1";  // change to force a new file

// The total includes the Cash and Sales ledgers from kGroups, which is why the generated parties
// number kLedgers - 2.
constexpr int kLedgers = 10000;
constexpr int kItems = 5000;
constexpr int kVouchers = 1000000;

// The order matters: subgroups find their parent by name, so the top groups go in with an earlier
// statement, and the ledgers come after the groups they point to.
const char* const kGroups = R"SQL(
INSERT INTO groups(name,parent,nature,gross,reserved,subledger,sortkey) VALUES
 ('Capital Account',0,'L',0,1,0,10),('Loans (Liability)',0,'L',0,1,0,20),('Current Liabilities',0,'L',0,1,0,30),
 ('Fixed Assets',0,'A',0,1,0,110),('Current Assets',0,'A',0,1,0,130),('Sales Accounts',0,'I',1,1,0,210),
 ('Purchase Accounts',0,'E',1,1,0,310),('Indirect Expenses',0,'E',0,1,0,330);
INSERT INTO groups(name,parent,nature,gross,reserved,subledger,sortkey) VALUES
 ('Sundry Debtors',(SELECT id FROM groups WHERE name='Current Assets'),'A',0,1,1,136),
 ('Sundry Creditors',(SELECT id FROM groups WHERE name='Current Liabilities'),'L',0,1,1,33),
 ('Cash-in-Hand',(SELECT id FROM groups WHERE name='Current Assets'),'A',0,1,0,132),
 ('Duties & Taxes',(SELECT id FROM groups WHERE name='Current Liabilities'),'L',0,1,0,31);
INSERT INTO ledgers(name,grp) VALUES('Cash',(SELECT id FROM groups WHERE name='Cash-in-Hand')),
 ('Sales',(SELECT id FROM groups WHERE name='Sales Accounts'));
INSERT INTO godowns(name) VALUES('Main Location');
INSERT INTO meta(k,v) VALUES('name','Bench Traders'),('books_from','20260401'),('fy_from','20260401');
)SQL";

// Counts i from 1 to 9,998 for the parties and to 5,000 for the items. Odd parties are debtors and
// even ones creditors: i=7 gives 'Party 7' under Sundry Debtors with an opening of 700. Item rates
// cycle from 1 to 500.
std::string masters_sql() {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kLedgers - 2) +
           ") INSERT INTO ledgers(name,grp,opening,billwise,credit_days,address,state,gstin,pan,reg_type,phone,"
           "email) SELECT 'Party '||i,(SELECT id FROM groups WHERE name=CASE WHEN i%2 THEN 'Sundry Debtors' ELSE "
           "'Sundry Creditors' END),i*100,1,30,'Shop '||i||', Station Road, Jaipur','Rajasthan','08ABCDE'||"
           "printf('%04d',i%10000)||'F1Z5','ABCDE'||printf('%04d',i%10000)||'F','Regular','98765'||printf('%05d',i),"
           "'party'||i||'@example.in' FROM n;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
           std::to_string(kItems) +
           ") INSERT INTO items(name,alias,unit,hsn,gst_rate,std_rate,part_no,gst_hist) SELECT 'Item '||i,"
           "'IT'||i,1,'3401'||printf('%04d',i%10000),18,i%500+1,'P-'||i,'20260401=18' FROM n;";
}

// Parties are picked as the lowest party id plus i % 9998, which relies on their ids being
// consecutive: i=1 takes Party 2 and i=9998 comes back to Party 1. Dates run from 2026-04-01
// (i=365) to 2027-03-31 (i=364). The two entries of a voucher cancel out: id 60000 gets 20000 for
// the party and -20000 for Sales.
std::string vouchers_sql() {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kVouchers) +
           ") INSERT INTO vouchers(vtype,number,date,party,narration,uid) SELECT "
           "(SELECT id FROM vtypes WHERE name='Sales'),CAST(i AS TEXT),"
           "CAST(strftime('%Y%m%d','2026-04-01','+'||(i%365)||' days') AS INTEGER),"
           "(SELECT MIN(id) FROM ledgers WHERE name LIKE 'Party %')+(i%" +
           std::to_string(kLedgers - 2) +
           "),'Being goods sold as per bill '||i,lower(hex(randomblob(16))) FROM n;"
           "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id,0,party,10000+id%50000 FROM vouchers;"
           "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id,1,(SELECT id FROM ledgers WHERE "
           "name='Sales'),-(10000+id%50000) FROM vouchers;";
}

// Builds one company database with plain SQL inserts.
void generate(const std::string& path, bool with_vouchers) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The -wal and -shm files go with the database, since SQLite could otherwise pair an old log
    // with the new file. Removing a file that is absent is no error.
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path + ext);
    Books b;
    b.db.open(path);
    b.migrate_schema();
    // Has to come before the transaction, because SQLite refuses to change this setting inside
    // one. Losing the file in a crash is acceptable, as it can be generated again.
    exec_sql(b.db, "PRAGMA synchronous=OFF");
    db::Transaction tx(b.db);
    set_sync_applying(b, true);
    exec_sql(b.db, kGroups);
    b.seed_defaults();
    // Set a second time so that the flag is on for the bulk inserts whatever seed_defaults left it
    // at.
    set_sync_applying(b, true);
    exec_sql(b.db, masters_sql());
    if (with_vouchers) exec_sql(b.db, vouchers_sql());
    set_sync_applying(b, false);
    tx.commit();
    // Comes after the bulk inserts, as building an index over filled tables costs less than
    // updating it for every row.
    b.add_extra_indexes();
    // Written last, so cached() accepts a file only if its generation got this far. An interrupted
    // run leaves no mark and the file is built again.
    b.set_meta("cfg.bench", kGeneration);
}

// A missing file, one that cannot be read and one with another generation mark all give false,
// which leads to a rebuild.
bool cached(const std::string& path) {
    if (!std::filesystem::exists(path)) return false;
    try {
        Books b;
        b.db.open(path);
        return b.get_meta("cfg.bench") == kGeneration;
    } catch (const std::exception&) {
        return false;
    }
}

// Generates missing files in a child process, so that the memory figures of
// this process are not those of the generation.
void ensure_files() {
    if (cached(kBig) && cached(kEmpty)) return;
    std::fprintf(stderr, "Generating the bench companies in %s (once)...\n", kFolder.c_str());
    // The Books objects used by cached() are gone by now, which matters because an SQLite
    // connection must not be carried across a fork. The child checks each file again and builds
    // just what is missing.
    pid_t pid = fork();
    if (pid == 0) {
        try {
            if (!cached(kEmpty)) generate(kEmpty, false);
            if (!cached(kBig)) generate(kBig, true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "generation failed: %s\n", e.what());
            _exit(1);
        }
        // _exit skips the exit handlers and the stdio buffers inherited from the parent, which
        // would otherwise run or be written twice.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so WIFEXITED is tested before WEXITSTATUS.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "could not generate the bench companies\n");
        std::exit(1);
    }
}

std::string vm_rss() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return line.substr(6);
    return "?";
}

void open_company(benchmark::State& state, const std::string& path) {
    std::size_t ledgers = 0;
    for (auto _ : state) {
        // Constructed inside the loop, so each iteration times a full open and also the release of
        // the loaded masters. The ledger counter lets a reader confirm that both companies loaded
        // the same number.
        Books b;
        b.open_company(path);
        ledgers = b.ledgers.size();
        benchmark::DoNotOptimize(ledgers);
    }
    state.counters["ledgers"] = static_cast<double>(ledgers);
}

void BM_OpenCompanyWithVouchers(benchmark::State& state) { open_company(state, kBig); }
void BM_OpenCompanyWithoutVouchers(benchmark::State& state) { open_company(state, kEmpty); }

BENCHMARK(BM_OpenCompanyWithVouchers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCompanyWithoutVouchers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ensure_files();
    {
        // This open goes ahead of the benchmarks so that their repeated opens cannot raise the
        // memory figures.
        const std::string before = vm_rss();
        const auto t0 = std::chrono::steady_clock::now();
        Books b;
        b.open_company(kBig);
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        // The second vm_rss() runs while b is still open, so the loaded masters are part of the
        // figure.
        std::printf("First open of the company with %d vouchers: %.1f ms; %zu ledgers, %zu items loaded; "
                    "VmRSS before:%s, after open:%s\n",
                    kVouchers, ms, b.ledgers.size(), b.items.size(), before.c_str(), vm_rss().c_str());
        std::fflush(stdout);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
