// bench-links: X11 Xtst
// Frames of the real program with the million-voucher company open: the
// kestoplen binary started under an X server of the benchmark's own (Xvfb,
// 1600 x 900, no window manager), driven with X input events made by the
// XTest extension, each timed from just before the event is sent to the X
// server until the X server holds the frame that answers it. The program
// reports every frame it shows on the pipe KP_FRAME_TRACE_FD names
// (platform/sdl_platform.cpp): when it took the event from its connection,
// when the paint began and when the frame was shown, and the area sent
// (the rectangle holding its parts, and how many).
//
// The company is bench_reports' "reports-big" under KP_BENCH_DIR, copied
// first into the program's own scratch home (the kept file is never
// written). Two runs of the program: the Modern mode (the home with the
// pointer moving over it, then Parties and Items with Down held at about
// 30 keys a second, the wheel over the list and the pointer moving; then
// eight reports opened from the report list, each the first time, the
// list of all parties scrolled by the wheel and by Down, and a search typed
// into the receivables and taken back, the frames after each key counted
// until the program rests) and the classic
// mode (the home menu with Down and Up, then reports opened from it by
// their keys, each the first time, the chart of accounts twice). Parties and Items also take the
// pointer moving over the list's rows with a Down every eighth event, so
// that a chosen record's transactions are read between the moves. For each
// kind of event:
// how many, the median and the worst from the event to the frame shown
// ("wall"), the part of it inside the program ("in program": from taking
// the event to the frame shown), the paint with its sending ("paint") and
// the processor time of that ("its CPU", which a busy machine sways less),
// the part inside the program until it hands the frame's pixels to the X
// server ("to the display": "in program" without the server's taking them,
// which a busy X server or a virtual machine's host holding the server's
// processor lengthens), and how many events got no frame (a pointer move
// that changes nothing).
// Aim: every frame within 8 ms. The load average at the start of each kind
// is shown: on a busy machine the wall figures rise.
//
// Not a timed test: run it by hand. KP_BENCH_PROGRAM names another binary to
// time instead (an older build, for a before/after); KP_BENCH_EVENTS the
// events of each kind (100 unless given); KP_BENCH_FRAMES=1 prints every frame;
// KP_BENCH_ONLY a text: only the kinds whose name holds it are run (the
// program still goes through the pages on the way, for a profile of some);
// KP_BENCH_SHOTS a folder: the screen before and after each report opened is
// written there (PPM), to see where the clicks went. KP_BENCH_REPORTS_FIRST=1
// opens the Modern reports straight after the home, before the Parties and
// Items pages have painted anything: the first report of a fresh program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "x11_child.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1600, kScreenH = 900;
constexpr int kSidebarW = 232, kTopBarH = 52;  // the Modern window's side bar and top bar
constexpr int kNoFrameMs = 400;                // an event without a frame by then got none
constexpr int kCadenceMs = 33;                 // a held key repeats about 30 times a second

long long now_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

// One line of the program's frame trace.
struct Frame {
    long long input = 0, paint = 0, shown = 0, cpu = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int parts = 1;  // rectangles sent (an older program gives none: one)
    long long handed = 0;  // pixels handed to the X server (an older program: none)
    // From the program taking the input (or the paint's start, for a frame
    // that answers none) to the pixels handed to the X server, in ms: the
    // program's own part, without the server's taking them.
    double to_display() const {
        const long long from = input != 0 ? input : paint;
        return ((handed != 0 ? handed : shown) - from) / 1e6;
    }
};

// The program under test, its trace pipe and the XTest connection to its
// display.
class Program {
public:
    Program(const bench::XServer& x, const fs::path& home) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string name = v.substr(0, v.find('='));
            if (name != "DISPLAY" && name != "KESTOPLEN_HOME" && name != "KP_FRAME_TRACE_FD" &&
                name != "KP_FIRST_FRAME_FD" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER")
                env.push_back(v);
        }
        env.push_back("DISPLAY=" + x.display());
        env.push_back("KESTOPLEN_HOME=" + home.string());
        env.push_back("KP_FRAME_TRACE_FD=" + std::to_string(bench::kReportFd));
        env.push_back("SDL_AUDIODRIVER=dummy");
        bench::Fd w;
        bench::make_pipe(trace_, w);
        const char* other = std::getenv("KP_BENCH_PROGRAM");
        pid_ = bench::spawn({other && *other ? other : KP_PROGRAM}, env, w.fd);
        display_ = XOpenDisplay(x.display().c_str());
        if (!display_) throw std::runtime_error("cannot connect to the X server " + x.display());
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &ev, &err, &major, &minor))
            throw std::runtime_error("the X server has no XTest extension");
    }
    ~Program() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) bench::stop(pid_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The next frame shown, waiting up to `ms`; false when none came.
    bool next_frame(Frame& f, int ms) {
        const long long until = now_ns() + static_cast<long long>(ms) * 1000000;
        for (;;) {
            const auto nl = pending_.find('\n');
            if (nl != std::string::npos) {
                const std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                f.parts = 1;
                f.handed = 0;
                if (std::sscanf(line.c_str(), "frame %lld %lld %lld %lld %d %d %d %d %d %lld", &f.input, &f.paint,
                                &f.shown, &f.cpu, &f.x, &f.y, &f.w, &f.h, &f.parts, &f.handed) >= 8)
                    return true;
                continue;
            }
            const long long left = (until - now_ns()) / 1000000;
            pollfd p{trace_.fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
            char buf[512];
            const ssize_t n = ::read(trace_.fd, buf, sizeof buf);
            if (n <= 0) throw std::runtime_error("the program ended");
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Waits until no frame has come for `quiet_ms` (at most `most_ms` in all).
    void settle(int quiet_ms, int most_ms) {
        const long long until = now_ns() + static_cast<long long>(most_ms) * 1000000;
        Frame f;
        while (now_ns() < until && next_frame(f, quiet_ms)) {
        }
    }

    // The key with this keysym pressed and let go.
    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }
    void move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }
    // Button 1 is the left one, 4 and 5 the wheel away from and towards the user.
    void button(unsigned b) {
        XTestFakeButtonEvent(display_, b, True, CurrentTime);
        XTestFakeButtonEvent(display_, b, False, CurrentTime);
        XFlush(display_);
    }
    void click(int x, int y) {
        move(x, y);
        button(1);
    }
    // With KP_BENCH_SHOTS naming a folder: the screen as it is now, written
    // there as <name>.ppm (to see where the events go).
    void shot(const std::string& name) {
        const char* dir = std::getenv("KP_BENCH_SHOTS");
        if (!dir || !*dir) return;
        XImage* im = XGetImage(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH, AllPlanes, ZPixmap);
        if (!im) return;
        std::ofstream out(fs::path(dir) / (name + ".ppm"), std::ios::binary);
        out << "P6\n" << kScreenW << " " << kScreenH << "\n255\n";
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                const unsigned long px = XGetPixel(im, x, y);
                const char rgb[3] = {static_cast<char>((px >> 16) & 0xFF), static_cast<char>((px >> 8) & 0xFF),
                                     static_cast<char>(px & 0xFF)};
                out.write(rgb, 3);
            }
        XDestroyImage(im);
    }
    // The key with Alt held.
    void alt_key(KeySym sym) {
        const KeyCode alt = XKeysymToKeycode(display_, XK_Alt_L);
        XTestFakeKeyEvent(display_, alt, True, CurrentTime);
        key(sym);
        XTestFakeKeyEvent(display_, alt, False, CurrentTime);
        XFlush(display_);
    }

private:
    bench::Fd trace_;
    pid_t pid_ = -1;
    Display* display_ = nullptr;
    std::string pending_;
};

struct Figures {
    std::vector<double> wall, in_program, paint, cpu, to_display;
    int no_frame = 0;

    // Waits (up to `ms` for each frame) for the frame answering an event sent
    // at `sent`: the first shown after it for which the program took input.
    // Adds its times, or counts it missing when none comes.
    bool answer(Program& prog, long long sent, int ms, Frame& f) {
        while (prog.next_frame(f, ms)) {
            if (f.input != 0 && f.shown > sent) {
                wall.push_back((f.shown - sent) / 1e6);
                in_program.push_back((f.shown - f.input) / 1e6);
                paint.push_back((f.shown - f.paint) / 1e6);
                cpu.push_back(f.cpu / 1e6);
                to_display.push_back(f.to_display());
                return true;
            }
        }
        ++no_frame;
        return false;
    }
    // Adds a frame that follows the answer: timed from the input it took,
    // else (a tick's, a run's step) from its paint.
    void add_after(const Frame& f) {
        in_program.push_back(f.input != 0 ? (f.shown - f.input) / 1e6 : (f.shown - f.paint) / 1e6);
        paint.push_back((f.shown - f.paint) / 1e6);
        cpu.push_back(f.cpu / 1e6);
        to_display.push_back(f.to_display());
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

int event_count() {
    const char* n = std::getenv("KP_BENCH_EVENTS");
    const int v = n ? std::atoi(n) : 0;
    return v > 0 ? v : 100;
}

// One kind's line: how many frames, the median and worst of each figure,
// the events without a frame and the load at the kind's start.
void print_kind(const char* what, const Figures& f, double load) {
    std::printf("  %-30s %3zu frames: wall median %5.2f, worst %6.2f ms; in program %5.2f, %6.2f; "
                "paint %5.2f, %6.2f; its CPU %5.2f, %6.2f; to the display %5.2f, %6.2f (aim 8; %d without a frame; "
                "load %.2f)\n",
                what, f.wall.size(), median(f.wall), worst(f.wall), median(f.in_program), worst(f.in_program),
                median(f.paint), worst(f.paint), median(f.cpu), worst(f.cpu), median(f.to_display),
                worst(f.to_display), f.no_frame, load);
}

// The line of the frames that followed a kind's answers; with the times
// from the events (wall), when they were taken, how long after the event
// the frames were shown.
void print_after(const Figures& later) {
    std::printf("  %-30s %3zu frames: in program %5.2f, %6.2f; paint %5.2f, %6.2f; its CPU %5.2f, %6.2f; "
                "to the display %5.2f, %6.2f",
                "  and the frames after them", later.paint.size(), median(later.in_program), worst(later.in_program),
                median(later.paint), worst(later.paint), median(later.cpu), worst(later.cpu), median(later.to_display),
                worst(later.to_display));
    if (!later.wall.empty())
        std::printf("; shown after the key median %.2f, worst %.2f ms", median(later.wall), worst(later.wall));
    std::printf("\n");
}

// `count` events, the i-th sent by send(i), each timed to the first frame
// that answers an event and is shown after it was sent; the next is sent a
// cadence after the last one (or once its frame is shown, when later). With
// to_rest, every frame that follows the answer until the program rests is
// counted too (a search over many rows shows what it found a few ticks after
// the key), from its paint, as the frame trace times no tick.
void run_kind(Program& prog, const char* what, const std::function<void(int)>& send, bool to_rest = false) {
    if (const char* only = std::getenv("KP_BENCH_ONLY"); only && *only && !std::strstr(what, only)) return;
    const double load = load_average();
    const bool each = std::getenv("KP_BENCH_FRAMES") != nullptr;
    Figures fig, later;
    const int count = event_count();
    for (int i = 0; i < count; ++i) {
        const long long sent = now_ns();
        send(i);
        Frame f;
        if (fig.answer(prog, sent, kNoFrameMs, f) && each)
            std::printf("    %d: %.2f ms (in program %.2f, paint %.2f, its CPU %.2f; area %dx%d at %d,%d in %d)\n",
                        i, fig.wall.back(), fig.in_program.back(), fig.paint.back(), fig.cpu.back(), f.w, f.h, f.x,
                        f.y, f.parts);
        while (to_rest && prog.next_frame(f, 150)) {
            later.wall.push_back((f.shown - sent) / 1e6);
            later.add_after(f);
            if (each)
                std::printf("      then %.2f ms after the key (in program %.2f, paint %.2f, its CPU %.2f)\n",
                            later.wall.back(), later.in_program.back(), later.paint.back(), later.cpu.back());
        }
        const long long next = sent + kCadenceMs * 1000000LL;
        if (now_ns() < next) std::this_thread::sleep_for(std::chrono::nanoseconds(next - now_ns()));
    }
    print_kind(what, fig, load);
    if (!to_rest) return;
    print_after(later);
}

// Reports opened from the Modern report list, each the first time in this
// run of the program (so its texts are laid out afresh): the frame that
// answers the click (the viewer, or the progress screen where its figures
// are worked out in steps) and then every frame until the program rests (the
// steps and the report's first paint after them), each timed from the
// program taking its cause (the click, or the timer of a step) as "in
// program". Where the report is worked out behind the progress screen, Esc
// is pressed once while the run works and timed to the frame asking whether
// to stop (answered No, untimed). Esc goes back to the list between them,
// untimed.
struct Opening {
    const char* name;
    int x, y;         // where its card is on the screen
    KeySym key = 0;   // or the key that opens it from where the program stands
};

void run_openings(Program& prog, const char* what, const std::vector<Opening>& cards) {
    if (const char* only = std::getenv("KP_BENCH_ONLY"); only && *only && !std::strstr(what, only)) return;
    const double load = load_average();
    const bool each = std::getenv("KP_BENCH_FRAMES") != nullptr;
    Figures first, later, during;
    for (const Opening& c : cards) {
        // The pointer onto the card first: its hover frame is not the opening's.
        if (c.key == 0) {
            prog.move(c.x, c.y);
            prog.settle(300, 5000);
        }
        prog.shot(std::string("before ") + c.name);
        const long long sent = now_ns();
        if (c.key != 0)
            prog.key(c.key);
        else
            prog.button(1);
        Frame f;
        // A report built at once on a busy machine may take seconds.
        if (!first.answer(prog, sent, 60000, f)) {
            std::printf("    %s: no frame\n", c.name);
            continue;
        }
        double worst_paint = 0, worst_cpu = 0;
        int frames = 0;
        bool asked = false;  // Esc sent while the run works
        const long long until = now_ns() + 120000 * 1000000LL;
        while (now_ns() < until && prog.next_frame(f, 600)) {
            ++frames;
            later.add_after(f);
            worst_paint = std::max(worst_paint, later.paint.back());
            worst_cpu = std::max(worst_cpu, later.cpu.back());
            if (each && later.in_program.back() > 8)
                std::printf("      frame %d after it: in program %.2f, paint %.2f, its CPU %.2f, to the display %.2f "
                            "(%s; area %dx%d at %d,%d)\n",
                            frames, later.in_program.back(), later.paint.back(), later.cpu.back(),
                            later.to_display.back(), f.input != 0 ? "input" : "no input", f.w, f.h, f.x, f.y);
            // A run behind the progress screen: after its third frame, Esc
            // sent in the middle of a slice, timed to the frame asking
            // whether to stop; "n" then lets the run go on.
            if (frames == 3 && !asked) {
                asked = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                const long long esc = now_ns();
                prog.key(XK_Escape);
                Frame q;
                if (during.answer(prog, esc, 5000, q) && each)
                    std::printf("    %s: Esc during the run answered in %.2f ms (in program %.2f)\n", c.name,
                                during.wall.back(), during.in_program.back());
                prog.settle(100, 2000);
                prog.key(XK_n);
            }
        }
        if (each)
            std::printf("    %s: %.2f ms (in program %.2f, paint %.2f, its CPU %.2f); then %d frames in %.0f ms, "
                        "worst paint %.2f, its CPU %.2f\n",
                        c.name, first.wall.back(), first.in_program.back(), first.paint.back(), first.cpu.back(),
                        frames, (now_ns() - sent) / 1e6, worst_paint, worst_cpu);
        prog.shot(c.name);
        prog.key(XK_Escape);
        prog.settle(500, 10000);
    }
    print_kind(what, first, load);
    print_after(later);
    print_kind("  Esc while a run works", during, load);
}

// A scratch home for the program holding a copy of the company, removed at the end.
struct Home {
    fs::path folder;
    explicit Home(const fs::path& company) {
        folder = fs::temp_directory_path() / ("kp-bench-frames-x11-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Data" / "1");
        fs::copy_file(company, folder / "Data" / "1" / "books.db", fs::copy_options::overwrite_existing);
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void mode(bool classic) const {
        std::ofstream ini(folder / "KestoPlen.ini", std::ios::binary | std::ios::trunc);
        ini << (classic ? "Mode=Tally\r\n" : "Mode=Modern\r\n");
    }
};

// Starts the program in the mode, opens the only company of its list and
// waits for its home to be finished.
void open_company(Program& prog) {
    Frame f;
    if (!prog.next_frame(f, 30000)) throw std::runtime_error("the program showed no first frame");
    prog.settle(1000, 10000);
    prog.key(XK_Return);
    // The home gathers its figures behind the scenes: its frames stop when they are in.
    prog.settle(3000, 120000);
}

// A point of the content area for the i-th pointer move: spread over it, as
// a hand moves the pointer about.
int spread_x(int i) { return kSidebarW + 40 + (i * 37) % (kScreenW - kSidebarW - 80); }
int spread_y(int i) { return kTopBarH + 80 + (i * 53) % (kScreenH - kTopBarH - 160); }

// The report list (Alt+G): its cards 320 wide in lines of four, 84 apart, a
// group's caption 44 above its first line; each report opened once. Then
// the list of all parties (a row a ledger) scrolled by the wheel and by Down.
void reports(Program& prog) {
    prog.alt_key(XK_g);
    prog.settle(1000, 20000);
    const auto card = [](const char* name, int group, int place) {
        return Opening{name, kSidebarW + 20 + place * 336 + 160, kTopBarH + 90 + group * 128 + 35};
    };
    run_openings(prog, "Reports, opening each once",
                 {card("Payables", 1, 2), card("Receivables", 1, 1), card("Cash & Bank Book", 0, 3),
                  card("GST Corrections", 2, 2), card("Item List", 4, 1), card("Stock Summary", 4, 0),
                  card("Item-wise Profit", 4, 2), card("Statutory Tracker", 3, 0), card("All Parties", 1, 3)});
    const Opening all = card("All Parties", 1, 3);
    prog.click(all.x, all.y);
    prog.settle(1000, 120000);
    // Over the first card's rows, below the viewer's header.
    prog.move(kSidebarW + 300, kTopBarH + 400);
    prog.settle(500, 5000);
    run_kind(prog, "Report, wheel over the rows", [&](int i) { prog.button(i % 40 < 20 ? 5 : 4); });
    prog.settle(500, 5000);
    run_kind(prog, "Report, Down held", [&](int) { prog.key(XK_Down); });
    prog.settle(500, 5000);
    prog.key(XK_Escape);
    prog.settle(500, 5000);
    // Receivables again (its figures are remembered): a search typed into
    // its 666,667 rows and taken back key by key.
    const Opening receivables = card("Receivables", 1, 1);
    prog.click(receivables.x, receivables.y);
    prog.settle(1000, 120000);
    // The search field: 538 from the content's left, 70 below the viewer's
    // top (20 below the top bar), 34 high.
    prog.click(kSidebarW + 538 + 100, kTopBarH + 20 + 70 + 17);
    prog.settle(500, 5000);
    const KeySym typed[] = {XK_s, XK_h, XK_a, XK_r, XK_m, XK_a, XK_space, XK_g, XK_u};
    run_kind(
        prog, "Report, a search typed and taken back",
        [&](int i) {
            const int at = i % 18;
            prog.key(at < 9 ? typed[at] : XK_BackSpace);
        },
        true);
    prog.shot("Receivables searched");
    prog.settle(500, 5000);
    prog.key(XK_Escape);
    prog.settle(500, 5000);
}

void modern(const bench::XServer& x, const Home& home) {
    home.mode(false);
    Program prog(x, home.folder);
    open_company(prog);
    std::printf("Modern mode, %dx%d\n", kScreenW, kScreenH);
    run_kind(prog, "home, pointer moving", [&](int i) { prog.move(spread_x(i), spread_y(i)); });
    if (const char* first = std::getenv("KP_BENCH_REPORTS_FIRST"); first && *first == '1') {
        reports(prog);
        return;
    }
    // The side bar's rows: Home, Parties, Items, 38 high from 122.
    const char* names[2] = {"Parties", "Items"};
    for (int s = 0; s < 2; ++s) {
        prog.click(100, 122 + 38 * (s + 1) + 19);
        prog.settle(1500, 120000);
        const std::string name = names[s];
        // The list: 360 wide from the content's left, its rows from 188 below the top bar.
        const int list_x = kSidebarW + 180, list_y = kTopBarH + 300;
        prog.move(list_x, list_y);
        prog.settle(500, 5000);
        run_kind(prog, (name + ", Down held").c_str(), [&](int) { prog.key(XK_Down); });
        prog.settle(500, 5000);
        run_kind(prog, (name + ", wheel over the list").c_str(), [&](int i) { prog.button(i % 8 < 4 ? 5 : 4); });
        prog.settle(500, 5000);
        run_kind(prog, (name + ", pointer moving").c_str(), [&](int i) { prog.move(spread_x(i), spread_y(i)); });
        prog.settle(500, 5000);
        // Every eighth event a Down, which chooses the next record: its
        // transactions are read once the keys pause, between the pointer's
        // moves over the list's rows, whose frames wait for that read.
        run_kind(prog, (name + ", pointer moving while records are read").c_str(), [&](int i) {
            if (i % 8 == 0)
                prog.key(XK_Down);
            else
                prog.move(list_x, list_y - 104 + 52 * (i % 4));
        });
        prog.settle(500, 5000);
    }
    reports(prog);
}

void classic(const bench::XServer& x, const Home& home) {
    home.mode(true);
    Program prog(x, home.folder);
    open_company(prog);
    std::printf("Classic mode, %dx%d\n", kScreenW, kScreenH);
    run_kind(prog, "home menu, Down and Up", [&](int i) { prog.key(i % 16 < 8 ? XK_Down : XK_Up); });
    prog.settle(500, 5000);
    // Reports opened from the home menu by their keys, as in the Modern mode.
    const auto hotkey = [](const char* name, KeySym key) { return Opening{name, 0, 0, key}; };
    run_openings(prog, "Reports of the home menu, opening each once",
                 {hotkey("Chart of Accounts", XK_h), hotkey("Stock Summary", XK_s),
                  hotkey("Branch-wise Summary", XK_w), hotkey("Balance Sheet", XK_b),
                  hotkey("Profit & Loss A/c", XK_p), hotkey("Chart of Accounts again", XK_h)});
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* dir = std::getenv("KP_BENCH_DIR");
    const fs::path company = dir ? fs::path(dir) / "reports-big" / "books.db" : fs::path();
    if (company.empty() || !fs::exists(company)) {
        std::fprintf(stderr, "Set KP_BENCH_DIR to the folder holding reports-big (made by bench_reports)\n");
        return 2;
    }
    try {
        const bench::XServer x;
        const Home home(company);
        std::printf("Company of a million vouchers; the load average is that of the start of each kind\n");
        modern(x, home);
        classic(x, home);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        return 1;
    }
    return 0;
}
