// Sharing across a group's files survives a crash: a child process saves,
// renames and shares parties and items in two businesses of a group and
// synchronises the group, and is killed with SIGKILL at random moments. After
// each kill the two businesses are entered again (which finishes what they
// left unshared); then every file passes SQLite's integrity check and every
// master is in every business as its source last saved it, or in none.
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

constexpr int kCrashKills = testsupport::kSanitized ? 200 : 1000;

// One business of the child with the shell's hooks: saves write intents and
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
        switch (n % 4) {
            case 0: {
                Ledger l;
                l.name = prefix + "party " + std::to_string(n);
                l.grp = b.group_id_by_name(n % 3 ? "Sundry Debtors" : "Sundry Creditors");
                l.phone = std::to_string(n);
                b.save_ledger(l);
                break;
            }
            case 1:
            case 2:
                if (!own.empty()) {
                    Ledger l = *own[static_cast<std::size_t>(n) % own.size()];
                    l.phone = std::to_string(n);
                    l.address = "Lane " + std::to_string(n % 97);
                    if (n % 4 == 2) l.name = prefix + "renamed " + std::to_string(n);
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

[[noreturn]] void dg1_child(const dgfix::GroupFolder& g, unsigned seed, int ready_fd) {
    int rc = 0;
    try {
        std::mt19937 rng(seed);
        Dg1Source asha{{}, g.folder, "A "}, bharat{{}, g.folder, "B "};
        asha.open(g.asha);
        bharat.open(g.bharat);
        const char ok = 1;
        if (write(ready_fd, &ok, 1) != 1) _exit(4);
        for (int i = 0;; ++i) {
            (i % 3 == 2 ? bharat : asha).step(rng);
            if (i % 16 == 15) {
                asha.b.load_masters();
                bgroup::sync_common_masters(g.folder, asha.b, nullptr);
            }
        }
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "child: %s\n", ex.what());
        rc = 3;
    }
    _exit(rc);
}

// The child is this test program started again with DG1_CHILD set (a fresh
// process starts faster than a fork of a big one, whose every page is then
// copied on first write): it runs before main and never returns.
const bool dg1_is_child = [] {
    const char* job = getenv("DG1_CHILD");  // folder|asha|bharat|chetan|seed|fd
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
    dg1_child(dgfix::GroupFolder{parts[0], parts[1], parts[2], parts[3], {}},
              static_cast<unsigned>(std::stoul(parts[4])), std::stoi(parts[5]));
}();

// Travelling fields of the masters of one file, by name.
std::map<std::string, std::string> dg1_masters(const std::string& path) {
    db::Database d;
    d.open(path);
    std::map<std::string, std::string> out;
    db::Statement p(d,
                    "SELECT name, COALESCE(phone,'') || '|' || COALESCE(address,'') FROM ledgers "
                    "WHERE name LIKE 'A %' OR name LIKE 'B %'");
    while (p.step()) out["party " + db::column_text(p, 0)] = db::column_text(p, 1);
    db::Statement i(d, "SELECT name, std_rate FROM items WHERE name LIKE 'A %' OR name LIKE 'B %'");
    while (i.step()) out["item " + db::column_text(i, 0)] = db::column_text(i, 1);
    return out;
}

std::string dg1_integrity(const std::string& path) {
    db::Database d;
    d.open(path);
    db::Statement st(d, "PRAGMA integrity_check");
    std::string out;
    while (st.step()) out += db::column_text(st, 0) + "\n";
    return out;
}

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

// One lane: a group folder of its own, its children killed one after another.
struct Dg1Lane {
    int index = 0;
    dgfix::GroupFolder g;
    int killed = 0, finished_on_open = 0;
    std::string failure;  // the first broken promise, empty while none
};

// Starts a child on the lane's folder, kills it at a random moment after it
// began its work, enters the two sources again and checks every file.
// Returns false when the lane must stop.
bool dg1_kill_once(Dg1Lane& lane, std::mt19937& rng, int run) {
    const dgfix::GroupFolder& g = lane.g;
    const std::string where = "lane " + std::to_string(lane.index) + " run " + std::to_string(run) + ": ";
    int fds[2];
    if (pipe(fds) != 0) return lane.failure = where + "no pipe", false;
    const std::string job = "DG1_CHILD=" + g.folder + "|" + g.asha + "|" + g.bharat + "|" + g.chetan + "|" +
                             std::to_string(lane.index * 100000 + run) + "|" + std::to_string(fds[1]);
    std::vector<char*> env{const_cast<char*>(job.c_str()), nullptr};
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data());
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return lane.failure = where + "the child did not start", false;
    }
    char ready = 0;
    const bool working = read(fds[0], &ready, 1) == 1;
    close(fds[0]);
    if (working)
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) return lane.failure = where + "the child ended by itself", false;
    ++lane.killed;

    try {
        // Entering each source again finishes what it left unshared.
        for (const std::string& path : {g.asha, g.bharat}) {
            Books b;
            b.open_company(path);
            b.history_user = dgfix::kFixtureAccountant;
            std::string errors;
            lane.finished_on_open += bgroup::finish_pending(g.folder, b, &errors) > 0;
            if (!errors.empty()) return lane.failure = where + errors, false;
            if (!bgroup::pending_intents(b).empty()) return lane.failure = where + "intents left", false;
        }
        std::map<std::string, std::string> first;
        for (const std::string& path : {g.asha, g.bharat, g.chetan}) {
            const std::string integrity = dg1_integrity(path);
            if (integrity != "ok\n") return lane.failure = where + path + ": " + integrity, false;
            // Every master of a source, as it was last saved, is everywhere;
            // nothing is anywhere that its source does not hold.
            const auto masters = dg1_masters(path);
            if (path == g.asha)
                first = masters;
            else if (masters != first)
                return lane.failure = where + path + " holds other masters than Asha Traders", false;
        }
    } catch (const std::exception& ex) {
        return lane.failure = where + ex.what(), false;
    }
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
    // after this long, and the count below says so.
    const auto limit = std::chrono::seconds(testsupport::kSanitized ? 900 : 300);
    std::vector<std::thread> threads;
    for (Dg1Lane& lane : lanes)
        threads.emplace_back([&lane, started, limit] {
            std::mt19937 rng(20261215u + static_cast<unsigned>(lane.index));
            for (int run = 0; run * kLanes < kCrashKills + kLanes - 1; ++run) {
                if (!dg1_kill_once(lane, rng, run)) return;
                if (std::chrono::steady_clock::now() - started > limit) return;
            }
        });
    for (std::thread& t : threads) t.join();
    int killed = 0, finished = 0;
    for (const Dg1Lane& lane : lanes) {
        EXPECT_EQ(lane.failure, "");
        killed += lane.killed;
        finished += lane.finished_on_open;
    }
    EXPECT_GE(killed, kCrashKills);
    EXPECT_GT(finished, 0) << "no kill fell between a save and its share";
    std::printf("%d kills, %d left shares finished on the next open, %.1f s\n", killed, finished,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
