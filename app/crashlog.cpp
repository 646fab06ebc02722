/*
 * Appends entries to a log file, both for ordinary messages and from inside a fatal signal
 * handler. Whatever the handler needs (path, program range, time zone offset, last action) is
 * stored in static memory beforehand, so that it only reads those and formats through Out, without
 * heap or stdio. The path has to be set before an entry can be written, and install_handlers comes
 * before a crash can be recorded. Alternate signal stacks belong to single threads, so further
 * threads call prepare_thread themselves.
 */
#include "app/crashlog.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// ---- state prepared before any handler can run --------------------------------

char g_log_path[4096];
// Kernel thread id of the window's thread; 0 until set_ui_thread runs, which matches no thread.
std::atomic<long> g_ui_thread{0};
std::atomic<long> g_tz_offset{0};  // seconds east of UTC, refreshed on normal entries
// Addresses are logged relative to this base, so they can be compared between runs that load the
// program at different places.
std::uintptr_t g_module_base = 0;
std::uintptr_t g_module_size = 0;

// The last action, double-buffered so a reader never sees a half-copied text.
constexpr size_t kActionSize = 512;
char g_action[2][kActionSize];
std::atomic<int> g_action_cur{0};

// A handler cannot run on a stack that has overflowed, so it gets this memory instead.
alignas(16) char g_alt_stack[64 * 1024];

long current_tid() { return static_cast<long>(::syscall(SYS_gettid)); }

int find_module(dl_phdr_info* info, size_t, void* out) {
    // The first object listed is the program itself.
    auto* range = static_cast<std::uintptr_t*>(out);
    // The end of the highest loaded segment, relative to the load address: segments at 0 with size
    // 0x1000 and at 0x3000 with size 0x500 give 0x3500.
    std::uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && ph.p_vaddr + ph.p_memsz > end) end = ph.p_vaddr + ph.p_memsz;
    }
    range[0] = info->dlpi_addr;
    range[1] = end;
    // A value other than zero stops the iteration, so the shared libraries after the program are
    // not visited.
    return 1;
}

void capture_module_range() {
    std::uintptr_t range[2] = {0, 0};
    dl_iterate_phdr(find_module, range);
    g_module_base = range[0];
    g_module_size = range[1];
}

// localtime_r may take locks and read zone files, which a signal handler must not do. The offset
// is therefore worked out here, and put_local_time only adds it. On failure the earlier offset
// stays.
void refresh_tz_offset() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&now, &tm)) g_tz_offset.store(tm.tm_gmtoff);
}

// ---- async-signal-safe formatting ---------------------------------------------

struct Out {
    // The descriptor is borrowed: the destructor writes out the buffer but does not close it.
    int fd;
    char buf[1024];
    size_t n = 0;

    explicit Out(int f) : fd(f) {}
    ~Out() { flush(); }
    void flush() {
        size_t off = 0;
        while (off < n) {
            ssize_t w = ::write(fd, buf + off, n - off);
            if (w < 0) {
                // A write may be interrupted or take only part of the buffer, so the loop goes on
                // from off. Any other failure drops the rest, and n returns to 0 either way so
                // that put always has room.
                if (errno == EINTR) continue;
                break;
            }
            off += static_cast<size_t>(w);
        }
        n = 0;
    }
    void put(char c) {
        if (n == sizeof buf) flush();
        buf[n++] = c;
    }
    void put(const char* s, size_t len) {
        for (size_t i = 0; i < len; ++i) put(s[i]);
    }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(std::string_view s) { put(s.data(), s.size()); }
    // Digits come out lowest first and are printed in reverse, with zeros in front up to width:
    // dec(7, 2) prints 07. The do loop makes 0 print one digit.
    void dec(std::uint64_t v, int width = 1) {
        char d[24];
        int k = 0;
        do {
            d[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        for (int i = k; i < width; ++i) put('0');
        while (k) put(d[--k]);
    }
    void hex(std::uint64_t v, int width, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char d[20];
        int k = 0;
        do {
            d[k++] = digits[v & 15];
            v >>= 4;
        } while (v);
        for (int i = k; i < width; ++i) put('0');
        while (k) put(d[--k]);
    }
};

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civil_from_days(long long z, int& y, unsigned& m, unsigned& d) {
    // Counts from 1 March of year 0, which puts the leap day at the end of a year. Day 0 becomes
    // 719468: era 4, year 369 of the era, day 306 of that year, mp 10, and so 1 January 1970.
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = static_cast<long long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    y = static_cast<int>(yy + (m <= 2));
}

void put_local_time(Out& o) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    long long t = static_cast<long long>(ts.tv_sec) + g_tz_offset.load();
    // Rounds down before 1970 too: t = -1 gives day -1 and second 86399, where plain division
    // would give day 0 and a negative time.
    long long days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    long long secs = t - days * 86400;
    int y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    o.dec(static_cast<std::uint64_t>(y), 4);
    o.put('-');
    o.dec(m, 2);
    o.put('-');
    o.dec(d, 2);
    o.put(' ');
    o.dec(static_cast<std::uint64_t>(secs / 3600), 2);
    o.put(':');
    o.dec(static_cast<std::uint64_t>(secs / 60 % 60), 2);
    o.put(':');
    o.dec(static_cast<std::uint64_t>(secs % 60), 2);
}

int open_log() {
    if (!g_log_path[0]) return -1;
    // O_APPEND puts each write at the end of the file, so earlier entries are kept.
    return ::open(g_log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void write_entry(int fd, std::string_view message, std::uint32_t code, std::uintptr_t addr) {
    Out o(fd);
    o.put('[');
    put_local_time(o);
    o.put("] ");
    o.put(message);
    o.put(" code=0x");
    o.hex(code, 8, true);
    o.put(" addr=");
    if (addr) {  // as %p prints it
        o.put("0x");
        o.hex(addr, 1, false);
    } else {
        o.put("(nil)");
    }
    o.put(" offset=0x");
    o.hex(static_cast<std::uint64_t>(addr - g_module_base), 1, false);
    o.put("\n  last action: ");
    o.put(g_action[g_action_cur.load()]);
    o.put('\n');
}

// ---- the handlers -------------------------------------------------------------

void stack_line(int fd, const ucontext_t* uc) {
    // Stays 0 on other processors, and the scan below is then skipped.
    std::uintptr_t sp = 0;
#if defined(__x86_64__)
    sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
#endif
    Out o(fd);
    long tid = current_tid();
    o.put("  thread ");
    o.dec(static_cast<std::uint64_t>(tid));
    o.put(tid == g_ui_thread.load() ? " (window)" : " (background)");
    o.put(", stack:");
    // Read the stack through the kernel so an unmapped page ends the scan
    // instead of faulting again.
    int written = 0;
    // This is no frame walk: each stack word that points into the program, beyond its first page,
    // is printed as a possible return address. Leftovers of finished calls can appear among them.
    // The scan ends after 24 values or 32768 bytes.
    std::uintptr_t lo = g_module_base + 4096, hi = g_module_base + g_module_size;
    for (std::uintptr_t pos = sp & ~std::uintptr_t(7); sp && pos < sp + 32768 && written < 24;) {
        std::uint64_t chunk[64];
        iovec local{chunk, sizeof chunk};
        iovec remote{reinterpret_cast<void*>(pos), sizeof chunk};
        ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        if (got <= 0) break;
        size_t words = static_cast<size_t>(got) / 8;
        for (size_t i = 0; i < words && written < 24 && pos + i * 8 < sp + 32768; ++i) {
            std::uintptr_t v = chunk[i];
            if (v > lo && v < hi) {
                o.put(' ');
                o.hex(v - g_module_base, 1, false);
                ++written;
            }
        }
        // A short read means the memory beyond it could not be read.
        if (static_cast<size_t>(got) < sizeof chunk) break;
        pos += sizeof chunk;
    }
    o.put('\n');
}

void on_fatal_signal(int sig, siginfo_t*, void* ctx) {
    auto* uc = static_cast<ucontext_t*>(ctx);
    std::uintptr_t ip = 0;
#if defined(__x86_64__)
    ip = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    ip = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#endif
    int fd = open_log();
    if (fd >= 0) {
        // The signal number serves as the code, so SIGSEGV (11) is logged as 0x0000000B. The entry
        // is written out before the stack is scanned, so it is kept even if the scan fails.
        write_entry(fd, "CRASH", static_cast<std::uint32_t>(sig), ip);
        stack_line(fd, uc);
        ::close(fd);
    }
    {
        // The inner block makes the destructor flush the text before the signal is raised again.
        // This message appears even when the log could not be opened.
        Out err(2);
        err.put(crash::stopped_message);
        err.put(g_log_path);
        err.put(".\n");
    }
    // The handler was installed with SA_RESETHAND: the signal, raised again,
    // ends the process with its default action once this handler returns.
    ::raise(sig);
}

[[noreturn]] void on_terminate() {
    crash_log_line(crash::uncaught_message, 0, nullptr);
    std::signal(SIGABRT, SIG_DFL);  // one entry is enough
    std::abort();
}

void set_alt_stack(void* mem, size_t size) {
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = size;
    ss.ss_flags = 0;
    ::sigaltstack(&ss, nullptr);
}

}  // namespace

void crash_log_line(std::string_view message, std::uint32_t code, const void* address) {
    refresh_tz_offset();
    int fd = open_log();
    // Without a path, or when the file cannot be opened, the line is dropped silently.
    if (fd < 0) return;
    write_entry(fd, message, code, reinterpret_cast<std::uintptr_t>(address));
    ::close(fd);
}

namespace crash {

void set_log_path(const std::string& path) {
    // A longer path is cut to 4095 bytes, leaving room for the closing zero.
    size_t n = std::min(path.size(), sizeof g_log_path - 1);
    std::memcpy(g_log_path, path.data(), n);
    g_log_path[n] = 0;
}

std::string log_path() { return g_log_path; }

// Records the calling thread, so it must run on the window's own thread.
void set_ui_thread() { g_ui_thread.store(current_tid()); }

void install_handlers() {
    // The stored state and the alternate stack come before sigaction, because a handler may run as
    // soon as it is installed.
    capture_module_range();
    refresh_tz_offset();
    set_alt_stack(g_alt_stack, sizeof g_alt_stack);
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    // SA_ONSTACK selects the alternate stack, and SA_RESETHAND makes a second signal of the same
    // kind take the default action instead of entering the handler again.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
    std::set_terminate(on_terminate);
}

void prepare_thread() {
    stack_t cur{};
    // A thread that already has an alternate stack keeps it, so repeated calls change nothing.
    if (::sigaltstack(nullptr, &cur) == 0 && !(cur.ss_flags & SS_DISABLE)) return;
    // Thread-local, so that the memory lasts as long as the thread whose handler may run on it.
    static thread_local char stack[64 * 1024];
    set_alt_stack(stack, sizeof stack);
}

void set_last_action(std::string_view text) {
    // Fills the buffer not in use and switches the index last; a crash during the copy still logs
    // the previous action. Text beyond 511 bytes is cut.
    int next = 1 - g_action_cur.load();
    size_t n = std::min(text.size(), kActionSize - 1);
    std::memcpy(g_action[next], text.data(), n);
    g_action[next][n] = 0;
    g_action_cur.store(next);
}

std::string last_action() { return g_action[g_action_cur.load()]; }

}  // namespace crash
