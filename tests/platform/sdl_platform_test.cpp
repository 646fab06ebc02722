// Smoke test of the SDL back end on SDL's dummy video driver (no display).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

using plat::Event;
using plat::EventType;

std::unique_ptr<plat::Platform> dummy_platform() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    try {
        return plat::make_sdl_platform();
    } catch (const plat::Error&) {
        return nullptr;
    }
}

// Waits for the first event of the given type, giving up only when a fault
// keeps it from coming (other events for far longer than any machine needs).
bool wait_for(plat::Platform& p, EventType type, Event& out) {
    auto end = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
    while (std::chrono::steady_clock::now() < end) {
        if (!p.wait_event(out)) return false;
        if (out.type == type) return true;
        if (out.type == EventType::Paint) {
            p.begin_paint();
            p.end_paint();
        }
    }
    return false;
}

TEST(SdlDummy, WindowPaintTimersJobsClipboardAndQuit) {
    auto p = dummy_platform();
    if (!p) GTEST_SKIP() << "SDL dummy video driver not available";
    EXPECT_DOUBLE_EQ(p->display_scale(), 1.0);
    plat::Rect work = p->work_area();
    EXPECT_FALSE(work.empty());

    plat::WindowSpec ws;
    ws.title = "KestoPlen";
    ws.rect = {0, 0, 960, 640};
    p->create_window(ws);
    p->show_window(false);
    EXPECT_EQ(p->client_width(), 960);
    EXPECT_EQ(p->client_height(), 640);
    p->set_hit_test([](int, int y) { return y < 32 ? plat::HitArea::Caption : plat::HitArea::Client; });

    Event e;
    ASSERT_TRUE(wait_for(*p, EventType::Paint, e));
    plat::Canvas& c = p->begin_paint();
    EXPECT_EQ(c.width(), 960);
    c.fill_rect({0, 0, 960, 640}, plat::rgb(1, 2, 3));
    p->end_paint();

    auto start = p->tick_count();
    p->set_timer(6, 30);
    ASSERT_TRUE(wait_for(*p, EventType::Timer, e));
    EXPECT_EQ(e.timer_id, 6);
    EXPECT_GE(p->tick_count() - start, 25u);
    p->kill_timer(6);

    std::thread job([&] { p->post_job_done(0x123456789ULL); });
    job.join();
    ASSERT_TRUE(wait_for(*p, EventType::JobDone, e));
    EXPECT_EQ(e.token, 0x123456789ULL);

    p->set_clipboard_text("\xE2\x82\xB9 42");
    EXPECT_EQ(p->clipboard_text(), "\xE2\x82\xB9 42");

    p->beep(plat::Beep::Warning);  // the dummy audio driver swallows it

    p->post_quit();
    ASSERT_TRUE(wait_for(*p, EventType::Quit, e));
}

// With no sound card (or no sound server) a beep is silent and quiet: the
// sound library's own error lines never reach standard error, and nothing is
// tried again on later beeps. Run in a child with the offscreen video driver
// (the dummy driver picks dummy audio) and standard error in a file.
TEST(SdlSound, NoSoundCardBeepsQuietly) {
    testsupport::TempDir dir;
    const std::string log = dir.str("stderr.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, 2) < 0) _exit(3);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("SDL_AUDIODRIVER");
        try {
            auto p = plat::make_sdl_platform();
            for (int i = 0; i < 3; ++i) p->beep(plat::Beep::Warning);
        } catch (const plat::Error&) {
            _exit(77);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "SDL offscreen video driver not available";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::read_file(log), "");
}

// Runs `body` in a child process (the environment it changes stays there);
// the child's exit code, 77 when SDL's dummy video driver is missing.
int in_child(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int rc = 0;
        try {
            rc = body();
        } catch (const plat::Error&) {
            rc = 77;
        }
        _exit(rc);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// With KP_FIRST_FRAME_FD naming a pipe (the start-up benchmark's), the first
// frame shown writes one line there and closes it; later frames write
// nothing, and a program started from here does not inherit it.
TEST(SdlStart, FirstFrameIsToldOnThePipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int rc = in_child([&] {
        ::close(fds[0]);
        setenv("KP_FIRST_FRAME_FD", std::to_string(fds[1]).c_str(), 1);
        auto p = plat::make_sdl_platform();
        if (fcntl(fds[1], F_GETFD) != FD_CLOEXEC) return 1;
        plat::WindowSpec ws;
        ws.rect = {0, 0, 320, 200};
        p->create_window(ws);
        p->show_window(false);
        for (int i = 0; i < 3; ++i) {
            p->begin_paint();
            p->end_paint();
            if (fcntl(fds[1], F_GETFD) != -1) return 2;  // closed after the first
        }
        return 0;
    });
    ::close(fds[1]);
    std::string got;
    char buf[64];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc == 77) GTEST_SKIP() << "SDL dummy video driver not available";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(got, "first frame\n");
}

// The bus address and the compose cache folder are set only while SDL
// starts, and only where the user has not set them: afterwards the
// environment is as it was, set or unset.
TEST(SdlStart, EnvironmentIsLeftAsItWas) {
    testsupport::TempDir run;
    struct Case {
        const char* name;
        const char* variable;
        const char* value;  // null: unset
    };
    const Case cases[] = {
        {"bus unset", "DBUS_SESSION_BUS_ADDRESS", nullptr},
        {"bus set", "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
        {"bus empty", "DBUS_SESSION_BUS_ADDRESS", ""},
        {"compose cache unset", "XCOMPOSECACHE", nullptr},
        {"compose cache set", "XCOMPOSECACHE", "/nonexistent/compose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rc = in_child([&] {
            setenv("XDG_RUNTIME_DIR", run.str().c_str(), 1);  // no bus socket in it
            setenv("HOME", run.str().c_str(), 1);
            if (c.value)
                setenv(c.variable, c.value, 1);
            else
                unsetenv(c.variable);
            auto p = plat::make_sdl_platform();
            const char* now = std::getenv(c.variable);
            if (!c.value) return now ? 1 : 0;
            return now && std::string(now) == c.value ? 0 : 2;
        });
        if (rc == 77) GTEST_SKIP() << "SDL dummy video driver not available";
        EXPECT_EQ(rc, 0);
    }
}

}  // namespace
