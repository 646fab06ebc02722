// Sharing across a group's files survives a crash: a worker process saves,
// renames and shares parties and items in two businesses of a group and
// synchronises the group, and is killed with SIGKILL at random moments of
// that work. After each kill the two businesses are entered again (which
// finishes what they left unshared); then every file passes SQLite's
// integrity check and every master is in every business as its source last
// saved it, or in none. The next worker does that entering and checking
// before it starts its own work (the parent checks once more at the end), and
// every worker is forked from a small process started once per lane, so a
// round costs two opens and the work rather than a program start and four.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "books/books.h"
#include "dims/bgroup_intent.h"
#include "dims/bgroup_members.h"
#include "dims/bgroup_share.h"
#include "tests/dims/group_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The kills wanted; a slow or busy machine makes fewer before the time limit,
// and only fewer than kFewestKills (kills that cannot have reached the
// shares) fail the test.
constexpr int kCrashKills = testsupport::kSanitized ? 200 : 1000;
constexpr int kFewestKills = 20;

// One business of the worker with the shell's hooks: saves write intents and
// are shared at once.
struct Dg1Source {
    Books b;
    std::string folder;
    std::string prefix;  // the names of the masters this business makes
    void open(const std::string& path) {
        b.open_company(path);
        b.history_user = dgfix::kFixtureAccountant;
        bgroup::arm_sharing(folder, b);
        b.party_saved = [this](std::int64_t id, const std::string& old) {
            bgroup::share_party(folder, b, id, old, nullptr);
        };
        b.item_saved = [this](std::int64_t id, const std::string& old) {
            bgroup::share_item(folder, b, id, old, nullptr);
        };
    }
    // One change: a new party, a party changed or renamed, a new or changed item.
    void step(std::mt19937& rng) {
        b.load_masters();  // the other business writes into this file too
        const int n = std::uniform_int_distribution<int>(0, 999999)(rng);
        std::vector<const Ledger*> own;
        for (const Ledger& l : b.ledgers)
            if (l.name.rfind(prefix, 0) == 0) own.push_back(&l);
        // Names come from a small set, so the files stay small however many
        // rounds run: a name already taken changes that master instead.
        const std::string party = prefix + "party " + std::to_string(n % 48);
        const std::string renamed = prefix + "renamed " + std::to_string(n % 48);
        const Ledger* named = b.ledger_by_name(party);
        switch (n % 4) {
            case 0:
                if (!named) {
                    Ledger l;
                    l.name = party;
                    l.grp = b.group_id_by_name(n % 3 ? "Sundry Debtors" : "Sundry Creditors");
                    l.phone = std::to_string(n);
                    b.save_ledger(l);
                    break;
                }
                [[fallthrough]];
            case 1:
            case 2:
                if (named || !own.empty()) {
                    Ledger l = named ? *named : *own[static_cast<std::size_t>(n) % own.size()];
                    l.phone = std::to_string(n);
                    l.address = "Lane " + std::to_string(n % 97);
                    if (n % 4 == 2 && !b.ledger_by_name(renamed)) l.name = renamed;
                    b.save_ledger(l);
                }
                break;
            default: {
                const StockItem* it = b.item_by_name(prefix + "item " + std::to_string(n % 40));
                StockItem s = it ? *it : StockItem{};
                s.name = prefix + "item " + std::to_string(n % 40);
                s.std_rate = n % 1000;
                b.save_item(s);
            }
        }
    }
};

// Travelling fields of the masters of one file, by name.
std::map<std::string, std::string> dg1_masters(db::Database& d) {
    std::map<std::string, std::string> out;
    db::Statement p(d,
                    "SELECT name, COALESCE(phone,'') || '|' || COALESCE(address,'') FROM ledgers "
                    "WHERE name LIKE 'A %' OR name LIKE 'B %'");
    while (p.step()) out["party " + db::column_text(p, 0)] = db::column_text(p, 1);
    db::Statement i(d, "SELECT name, std_rate FROM items WHERE name LIKE 'A %' OR name LIKE 'B %'");
    while (i.step()) out["item " + db::column_text(i, 0)] = db::column_text(i, 1);
    return out;
}

std::string dg1_integrity(db::Database& d) {
    db::Statement st(d, "PRAGMA integrity_check");
    std::string out;
    while (st.step()) out += db::column_text(st, 0) + "\n";
    return out;
}

// A source entered again finishes what it left unshared: nothing may be
// refused, and no intent may stay. The first broken promise, or "" (with
// `finished` counting a source that had shares to finish).
std::string dg1_finish(const std::string& folder, Books& b, int& finished) {
    std::string errors;
    finished += bgroup::finish_pending(folder, b, &errors) > 0;
    if (!errors.empty()) return errors;
    if (!bgroup::pending_intents(b).empty()) return "intents left";
    return {};
}

// Every file's integrity, and the same masters in every file: every master
// of a source, as it was last saved, is everywhere; nothing is anywhere that
// its source does not hold. The two sources are read through the connections
// given (their Books' own, in a worker), Chetan Agencies through its own.
std::string dg1_check_files(const dgfix::GroupFolder& g, db::Database& asha, db::Database& bharat) {
    db::Database chetan;
    chetan.open(g.chetan);
    std::map<std::string, std::string> first;
    const std::pair<const std::string*, db::Database*> files[] = {
        {&g.asha, &asha}, {&g.bharat, &bharat}, {&g.chetan, &chetan}};
    for (const auto& [path, d] : files) {
        const std::string integrity = dg1_integrity(*d);
        if (integrity != "ok\n") return *path + ": " + integrity;
        const auto masters = dg1_masters(*d);
        if (path == &g.asha)
            first = masters;
        else if (masters != first)
            return *path + " holds other masters than Asha Traders";
    }
    return {};
}

// What follows the last kill, in the parent: both sources entered again, then
// the files checked.
std::string dg1_settle_and_check(const dgfix::GroupFolder& g, int& finished) {
    try {
        for (const std::string& path : {g.asha, g.bharat}) {
            Books b;
            b.open_company(path);
            b.history_user = dgfix::kFixtureAccountant;
            if (std::string broken = dg1_finish(g.folder, b, finished); !broken.empty()) return broken;
        }
        db::Database asha, bharat;
        asha.open(g.asha);
        bharat.open(g.bharat);
        return dg1_check_files(g, asha, bharat);
    } catch (const std::exception& ex) {
        return ex.what();
    }
}

// One message to the parent on the lane's pipe: written whole (far below
// PIPE_BUF), so the small process's and the worker's never mix.
struct Dg1Message {
    char kind = 0;       // 'P' worker started (value: pid), 'R' ready to work (value: sources
                         // finished), 'F' a broken promise (text), 'S' worker ended (value: status)
    int value = 0;
    char text[500] = {};
};

void dg1_send(int fd, char kind, int value, const std::string& text = {}) {
    Dg1Message m;
    m.kind = kind;
    m.value = value;
    text.copy(m.text, sizeof m.text - 1);
    if (write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) _exit(4);
}

// The worker: enters the sources, which settles what the last one left,
// checks the files, says so, then shares in a loop until it is killed.
[[noreturn]] void dg1_worker(const dgfix::GroupFolder& g, unsigned seed, int msg_fd) {
    int rc = 0;
    try {
        // Both sources entered as the program enters a company of a group
        // (sharing armed, then what was left unshared finished), then the files
        // checked: what the last worker's kill left is settled.
        Dg1Source asha{{}, g.folder, "A "}, bharat{{}, g.folder, "B "};
        asha.open(g.asha);
        bharat.open(g.bharat);
        int finished = 0;
        std::string broken = dg1_finish(g.folder, asha.b, finished);
        if (broken.empty()) broken = dg1_finish(g.folder, bharat.b, finished);
        if (broken.empty()) broken = dg1_check_files(g, asha.b.db, bharat.b.db);
        if (!broken.empty()) {
            dg1_send(msg_fd, 'F', 0, broken);
            _exit(6);
        }
        std::mt19937 rng(seed);
        dg1_send(msg_fd, 'R', finished);
        for (int i = 0;; ++i) {
            (i % 3 == 2 ? bharat : asha).step(rng);
            if (i % 16 == 15) {
                asha.b.load_masters();
                bgroup::sync_common_masters(g.folder, asha.b, nullptr);
            }
        }
    } catch (const std::exception& ex) {
        dg1_send(msg_fd, 'F', 0, std::string("worker: ") + ex.what());
        rc = 3;
    }
    _exit(rc);
}

// The small process of a lane: this test program started again with DG1_LANE
// set (folder|asha|bharat|chetan|command fd|message fd). It runs before main
// and never returns: for each seed read from the command pipe it forks a
// worker, names it, waits for it and passes on how it ended; at the end of
// the pipe it leaves. A fork of it costs little, as it has done nothing else.
const bool dg1_is_lane = [] {
    const char* job = getenv("DG1_LANE");
    if (!job) return false;
    std::vector<std::string> parts;
    std::string cur;
    for (const char* c = job; *c; ++c) {
        if (*c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *c;
        }
    }
    parts.push_back(cur);
    if (parts.size() != 6) _exit(5);
    bgroup::know_intent_tables();
    const dgfix::GroupFolder g{parts[0], parts[1], parts[2], parts[3], {}};
    {
        // What the program sets up once on its first company open is done
        // here, before any fork, rather than by every worker; nothing stays
        // open across a fork.
        Books warm;
        warm.open_company(g.chetan);
    }
    const int cmd_fd = std::stoi(parts[4]), msg_fd = std::stoi(parts[5]);
    unsigned seed = 0;
    while (read(cmd_fd, &seed, sizeof seed) == static_cast<ssize_t>(sizeof seed)) {
        const pid_t pid = fork();
        if (pid < 0) _exit(7);
        if (pid == 0) {
            close(cmd_fd);
            dg1_worker(g, seed, msg_fd);
        }
        dg1_send(msg_fd, 'P', static_cast<int>(pid));
        int status = 0;
        waitpid(pid, &status, 0);
        dg1_send(msg_fd, 'S', status);
    }
    _exit(0);
}();

// A folder in memory when the system has one: a killed process leaves its
// writes in the page cache all the same, and a thousand runs spend their
// time on the shares rather than on waiting for the disk.
class Dg1MemoryDir {
public:
    Dg1MemoryDir() {
        std::string tmpl =
            std::filesystem::exists("/dev/shm") ? "/dev/shm/kp-dg1-XXXXXX" : dir_.str("XXXXXX");
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~Dg1MemoryDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string str(const std::string& name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

private:
    testsupport::TempDir dir_;
    std::string path_;
};

// One lane: a group folder of its own, its small process, and its workers
// killed one after another.
struct Dg1Lane {
    int index = 0;
    dgfix::GroupFolder g;
    pid_t lane_pid = 0;
    int cmd_fd = -1, msg_fd = -1;
    int killed = 0, finished_on_open = 0;
    std::string failure;  // the first broken promise, empty while none
};

// The small process's ends of its two pipes.
constexpr int kDg1CommandFd = 200, kDg1MessageFd = 201;

bool dg1_start_lane(Dg1Lane& lane) {
    // Every end is closed on exec, so no lane's process holds another lane's
    // pipe open (closing the command pipe must end the process); the small
    // process gets its own two ends again at fixed numbers.
    int cmd[2], msg[2];
    if (pipe2(cmd, O_CLOEXEC) != 0) return lane.failure = "no pipe", false;
    if (pipe2(msg, O_CLOEXEC) != 0) {
        close(cmd[0]);
        close(cmd[1]);
        return lane.failure = "no pipe", false;
    }
    const dgfix::GroupFolder& g = lane.g;
    const std::string job = "DG1_LANE=" + g.folder + "|" + g.asha + "|" + g.bharat + "|" + g.chetan + "|" +
                             std::to_string(kDg1CommandFd) + "|" + std::to_string(kDg1MessageFd);
    std::vector<char*> env{const_cast<char*>(job.c_str()), nullptr};
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, cmd[0], kDg1CommandFd);
    posix_spawn_file_actions_adddup2(&fa, msg[1], kDg1MessageFd);
    const int spawned = posix_spawn(&lane.lane_pid, "/proc/self/exe", &fa, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&fa);
    close(cmd[0]);
    close(msg[1]);
    lane.cmd_fd = cmd[1];
    lane.msg_fd = msg[0];
    if (spawned != 0) return lane.failure = "the lane's process did not start", false;
    return true;
}

void dg1_stop_lane(Dg1Lane& lane) {
    if (lane.cmd_fd >= 0) close(lane.cmd_fd);
    if (lane.msg_fd >= 0) close(lane.msg_fd);
    lane.cmd_fd = lane.msg_fd = -1;
    if (lane.lane_pid > 0) {
        int status = 0;
        waitpid(lane.lane_pid, &status, 0);
        lane.lane_pid = 0;
    }
}

bool dg1_receive(Dg1Lane& lane, Dg1Message& m) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&m);
    while (got < sizeof m) {
        const ssize_t n = read(lane.msg_fd, bytes + got, sizeof m - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Starts a worker on the lane's folder (which first settles and checks what
// the last one left), kills it at a random moment of its work and sees it
// end by the kill. Returns false when the lane must stop.
bool dg1_kill_once(Dg1Lane& lane, std::mt19937& rng, int run) {
    const std::string where = "lane " + std::to_string(lane.index) + " run " + std::to_string(run) + ": ";
    const unsigned seed = static_cast<unsigned>(lane.index * 100000 + run);
    if (write(lane.cmd_fd, &seed, sizeof seed) != static_cast<ssize_t>(sizeof seed))
        return lane.failure = where + "the lane's process is gone", false;
    pid_t pid = 0;
    bool ready = false;
    Dg1Message m;
    while (!(pid > 0 && ready)) {
        if (!dg1_receive(lane, m)) return lane.failure = where + "the lane's process is gone", false;
        if (m.kind == 'P') pid = m.value;
        if (m.kind == 'R') {
            ready = true;
            lane.finished_on_open += m.value;
        }
        if (m.kind == 'F') return lane.failure = where + m.text, false;
        if (m.kind == 'S') return lane.failure = where + "the worker ended by itself", false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 12000)(rng)));
    kill(pid, SIGKILL);
    do {
        if (!dg1_receive(lane, m)) return lane.failure = where + "the lane's process is gone", false;
        if (m.kind == 'F') return lane.failure = where + m.text, false;
    } while (m.kind != 'S');
    if (!WIFSIGNALED(m.value)) return lane.failure = where + "the worker ended by itself", false;
    ++lane.killed;
    return true;
}

TEST(Dgroups1Crash, KilledSharesAreFinishedWholeOnTheNextOpen) {
    constexpr int kLanes = 3;
    Dg1MemoryDir dir;
    ASSERT_TRUE(dir.ok());
    bgroup::know_intent_tables();
    const dgfix::MadeOnce made;
    std::vector<Dg1Lane> lanes(kLanes);
    for (int i = 0; i < kLanes; ++i) {
        lanes[i].index = i;
        lanes[i].g = made.copy_to(dir.str("lane" + std::to_string(i)));
    }
    const auto started = std::chrono::steady_clock::now();
    // A machine busy with other work slows every run down: the kills stop
    // after this long, whatever their count.
    const auto limit = std::chrono::seconds(testsupport::kSanitized ? 900 : 300);
    std::vector<std::thread> threads;
    for (Dg1Lane& lane : lanes)
        threads.emplace_back([&lane, started, limit] {
            std::mt19937 rng(20261215u + static_cast<unsigned>(lane.index));
            if (dg1_start_lane(lane))
                for (int run = 0; run * kLanes < kCrashKills + kLanes - 1; ++run) {
                    if (!dg1_kill_once(lane, rng, run)) break;
                    if (std::chrono::steady_clock::now() - started > limit) break;
                }
            dg1_stop_lane(lane);
            // The last kill is settled and checked here.
            if (lane.failure.empty()) {
                const std::string broken = dg1_settle_and_check(lane.g, lane.finished_on_open);
                if (!broken.empty()) lane.failure = "lane " + std::to_string(lane.index) + " at the end: " + broken;
            }
        });
    for (std::thread& t : threads) t.join();
    int killed = 0, finished = 0;
    for (const Dg1Lane& lane : lanes) {
        EXPECT_EQ(lane.failure, "");
        killed += lane.killed;
        finished += lane.finished_on_open;
    }
    EXPECT_GE(killed, kFewestKills) << "too few kills landed to mean anything";
    // With every kill wanted made, some must have fallen between a save and
    // its share; fewer may all have missed that moment.
    if (killed >= kCrashKills) {
        EXPECT_GT(finished, 0) << "no kill fell between a save and its share";
    }
    std::printf("%d kills, %d left shares finished on the next open, %.1f s\n", killed, finished,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
