// A move between two businesses survives a crash whole or not at all: a child
// process moves employees to and fro between two company files and is killed
// with SIGKILL at random moments; after each kill both companies are opened
// again (which finishes or drops what the kill left) and sqlite3 must find
// both files intact and every employee employed in exactly one of them, with
// as many "Transferred to" lines on one side as "Transferred from" on the other.
// Each child makes two moves; every hundred runs both files start again as
// made, so a run stays cheap (about a thousand kills fit one CI core's minute);
// the kills stop at a thousand or when the time budget ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "tests/payroll/pay1_fixture.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMovers = 4;       // employees moved to and fro
constexpr int kMovesPerRun = 2;  // moves a child makes: a kill lands in one of them
constexpr int kFreshEvery = 100; // runs after which both companies start again as made
// Kills stop at kWantedKills or when the time budget ends, whichever comes
// first: a slow or busy machine makes fewer. Fewer than kFewestKills would
// mean the kills missed the moves, not that the moves are sound.
constexpr int kWantedKills = 1000;
constexpr int kFewestKills = 20;
constexpr auto kBudget = std::chrono::seconds(240);

// The companies live in memory (/dev/shm) where there is one: a kill ends
// the process, not the machine, so what was committed stays either way, and
// a thousand runs do not wait on the disk.
class CrashFolder {
public:
    CrashFolder() {
        const fs::path shm = "/dev/shm";
        path_ = (fs::is_directory(shm) ? shm : fs::temp_directory_path()) /
                ("kp-pay1-crash-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~CrashFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    CrashFolder(const CrashFolder&) = delete;
    CrashFolder& operator=(const CrashFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string mover_name(int i) { return "Mover " + std::to_string(i); }

// Where the employee works now: the company whose record has no leaving date.
struct Seat {
    Books* at = nullptr;
    Books* other = nullptr;
    std::int64_t id = 0;
    int joined = 0;
};

Seat seat_of(Books& a, Books& z, const std::string& name) {
    for (Books* b : {&a, &z}) {
        const Ledger* l = b->ledger_by_name(name);
        if (!l) continue;
        const sal::Employee e = sal::read_employee(*b, l->id);
        if (b->get_meta("qemp." + std::to_string(l->id)) == "1" && e.left == 0)
            return {b, b == &a ? &z : &a, l->id, e.joined};
    }
    return {};
}

// The child's open of a company file the test made and opened the full way
// before: the connection, the settings payroll reads and the masters, without
// the schema and seed work that found nothing to do the first time (it would
// take most of each run).
void open_made_company(Books& b, const std::string& path) {
    b.db.open(path);
    b.db_path = path;
    b.company.db_path = path;
    b.company.name = b.get_meta("name");
    b.company.books_from = parse_int(b.get_meta("books_from"));
    b.working_date = 20991231;
    b.load_masters();
}

// The child: opens both companies, says so on the pipe, then makes its
// moves, from mover `first` on, each a day after he joined where he is.
// Never returns.
[[noreturn]] void mover_run(const std::string& a_path, const std::string& z_path, int ready, int first) {
    int rc = 0;
    try {
        Books a, z;
        open_made_company(a, a_path);
        open_made_company(z, z_path);
        const char byte = 1;
        if (write(ready, &byte, 1) != 1) rc = 5;
        for (int step = 0; step < kMovesPerRun && rc == 0; ++step) {
            const Seat s = seat_of(a, z, mover_name((first + step) % kMovers));
            if (!s.at) {
                rc = 4;
                break;
            }
            sal::move_employee(*s.at, s.id, *s.other, add_days(s.joined, 1), 0, 0);
        }
    } catch (...) {
        rc = 3;
    }
    _exit(rc);
}

// Starts a mover and waits until it has both companies open.
pid_t start_mover(const std::string& a_path, const std::string& z_path, int first) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        mover_run(a_path, z_path, fds[1], first);
    }
    close(fds[1]);
    char byte = 0;
    const ssize_t got = read(fds[0], &byte, 1);
    (void)got;
    close(fds[0]);
    return pid;
}

// Entering the company again finishes or drops what a kill left of a move
// (the step payroll adds to the company's entry). A company holding no
// intent is left alone: entering it would change nothing. Its schema was
// made whole by the first open, so it is opened as the child opens it.
void reopen(const std::string& path) {
    {
        db::Database d;
        d.open(path);
        if (db::query_int(d, "SELECT COUNT(*) FROM meta WHERE k LIKE 'sal.move.%' AND v<>''") == 0) return;
    }
    Books b;
    open_made_company(b, path);
    sal::finish_moves(b);
}

// Both company files (and nothing beside them) put back as `saved` holds them.
void put_back(const std::vector<std::pair<std::string, std::string>>& saved) {
    for (const auto& [path, bytes] : saved) {
        for (const char* side : {"-wal", "-shm"}) fs::remove(path + side);
        testsupport::write_file(path, bytes);
    }
}

// One company as sqlite3 reads it: its check, its open intents, and per
// mover his leaving date and the transfer lines of his service record.
struct Side {
    std::string integrity;
    int intents = -1;
    std::map<std::string, std::pair<long long, std::string>> movers;  // name -> (left, record)
};

Side read_side(const std::string& path) {
    const std::string sql =
        "PRAGMA integrity_check; SELECT 'intents', COUNT(*) FROM meta WHERE k LIKE 'sal.move.%' AND v<>''; "
        "SELECT 'mover', l.name, m.v, COALESCE(h.v,'') FROM ledgers l JOIN meta q ON q.k='qemp.'||l.id AND q.v='1' "
        "JOIN meta m ON m.k='sal.emp.'||l.id LEFT JOIN meta h ON h.k='sal.hist.'||l.id ORDER BY l.name;";
    const testsupport::CommandRun r =
        testsupport::run_command("sqlite3 -readonly -separator '^' '" + path + "' \"" + sql + "\"");
    Side s;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("intents^", 0) == 0) {
            s.intents = std::stoi(line.substr(8));
        } else if (line.rfind("mover^", 0) == 0) {
            const std::vector<std::string> f = [&] {
                std::vector<std::string> out;
                std::string cell;
                std::istringstream cells(line);
                while (std::getline(cells, cell, '^')) out.push_back(cell);
                return out;
            }();
            if (f.size() < 4) continue;
            s.movers[f[1]] = {sal::field_int(sal::split_bar(f[2]), 13), f[3]};
        } else {
            s.integrity += line + "\n";
        }
    }
    return s;
}

// Lines of a service record whose text is exactly the given one.
int count_of(const std::string& record, const std::string& text) {
    const std::string all = record + ";", what = "|" + text + ";";
    int n = 0;
    for (std::size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
    return n;
}

TEST(Pay1MoveCrash, KilledMovesLeaveEachEmployeeWhollyMovedOrNot) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    pay1::install_payroll_once();
    CrashFolder dir;
    std::string a_path, z_path;
    {
        Books a, z;
        pay1::make_pay_company(dir.path(), 10001, "Alpha Traders", a);
        pay1::make_pay_company(dir.path(), 10002, "Zeta Builders", z);
        for (int i = 0; i < kMovers; ++i) {
            sal::Employee e;
            e.name = mover_name(i);
            e.salary = 1000000 + i;
            e.joined = 20260401;
            sal::save_employee(a, e);
        }
        a_path = a.db_path;
        z_path = z.db_path;
    }
    // The companies as made: every kFreshEvery runs they start again from
    // here, so each run works on small files, not on a service record and
    // done-marks a thousand moves long.
    std::vector<std::pair<std::string, std::string>> made;
    for (const std::string& p : {a_path, z_path}) {
        Books b;
        open_made_company(b, p);  // checkpoints the WAL when it closes
    }
    for (const std::string& p : {a_path, z_path}) made.emplace_back(p, testsupport::read_file(p));

    // How long an uninterrupted child moves once it has both companies open,
    // so that kills land all over its moves and not in its start.
    long long span_us = 0;
    {
        const pid_t pid = start_mover(a_path, z_path, 0);
        const auto t0 = std::chrono::steady_clock::now();
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        span_us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        put_back(made);
    }

    std::mt19937 rng(35106);
    int runs = 0, killed = 0;
    long long starting_us = 0, moving_us = 0, reopening_us = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; killed < kWantedKills; ++i) {
        const long long delay = std::uniform_int_distribution<long long>(0, span_us)(rng);
        const auto t_start = std::chrono::steady_clock::now();
        const pid_t pid = start_mover(a_path, z_path, i % kMovers);
        ASSERT_GE(pid, 0);
        const auto t_ready = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            ++killed;
        } else {
            span_us = span_us * 4 / 5 + 1;  // the moves ran faster than timed: aim earlier
        }
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the mover failed: " << WEXITSTATUS(status);
        ++runs;

        const auto t_killed = std::chrono::steady_clock::now();
        reopen(a_path);
        reopen(z_path);
        const auto t_reopened = std::chrono::steady_clock::now();
        using us = std::chrono::microseconds;
        starting_us += std::chrono::duration_cast<us>(t_ready - t_start).count();
        moving_us += std::chrono::duration_cast<us>(t_killed - t_ready).count();
        reopening_us += std::chrono::duration_cast<us>(t_reopened - t_killed).count();
        // sqlite3 reads every tenth state, the last before the companies
        // start again, and the last of all.
        const bool fresh = (i + 1) % kFreshEvery == 0;
        const bool last = killed >= kWantedKills || std::chrono::steady_clock::now() - started > kBudget;
        if (i % 10 != 0 && !fresh && !last) continue;
        const Side a = read_side(a_path), z = read_side(z_path);
        ASSERT_EQ(a.integrity, "ok\n") << "run " << i;
        ASSERT_EQ(z.integrity, "ok\n") << "run " << i;
        EXPECT_EQ(a.intents, 0);
        EXPECT_EQ(z.intents, 0);
        for (int m = 0; m < kMovers; ++m) {
            const std::string name = mover_name(m);
            SCOPED_TRACE(name + " run " + std::to_string(i));
            ASSERT_TRUE(a.movers.count(name));
            const auto& [a_left, a_record] = a.movers.at(name);
            const bool in_z = z.movers.count(name) != 0;
            const long long z_left = in_z ? z.movers.at(name).first : -1;
            const std::string z_record = in_z ? z.movers.at(name).second : "";
            EXPECT_EQ((a_left == 0) + (in_z && z_left == 0), 1) << a_record << " / " << z_record;
            EXPECT_EQ(count_of(a_record, "Transferred to Zeta Builders"),
                      count_of(z_record, "Transferred from Alpha Traders"));
            EXPECT_EQ(count_of(z_record, "Transferred to Alpha Traders"),
                      count_of(a_record, "Transferred from Zeta Builders"));
        }
        if (::testing::Test::HasFailure()) break;
        if (last) break;
        if (fresh) put_back(made);
    }
    EXPECT_GE(killed, kFewestKills) << "too few kills landed in the moves to mean anything";
    std::printf("[move crash] %d runs, %d killed (an uninterrupted child %lld us; ms starting %lld, moving %lld, "
                "reopening %lld)\n",
                runs, killed, span_us, starting_us / 1000, moving_us / 1000, reopening_us / 1000);
}

}  // namespace
