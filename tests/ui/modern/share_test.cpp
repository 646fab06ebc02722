// WhatsApp sharing: the number and the link, the app link chosen only when
// the desktop names a handler for whatsapp: links (a stub handler in a
// temporary XDG data folder, asked through the real xdg-mime), the web host
// from the settings file, the PDF handed over on the clipboard as a
// text/uri-list, and what the user is told. The outside checks hand the link
// to the real xdg-open and decode it with python3, and read the X11
// clipboard back with xclip under Xvfb. No network is used: every scheme the
// links use has a stub handler.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"
#include "tests/support/app_harness.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"
#include "ui/modern/helpers.h"

namespace mlist_share_test {
namespace {

namespace fs = std::filesystem;

// A message with every character a link must carry safely.
const std::string kShareText =
    "Invoice 12/25 & \u20b9 1,500.00 due\nThanks + regards, 100% \"sure\" #1 ?a=b $(id) `id` 'q'";

struct NumberCase {
    const char* phone;
    const char* digits;
};

TEST(ModernShare, NumberKeepsDigitsDropsTheTrunkZeroAndAddsIndia) {
    const NumberCase cases[] = {
        {"+91 98765-43210", "919876543210"}, {"098765 43210", "919876543210"}, {"98765 43210", "919876543210"},
        {"", ""},                            {"call me", ""},                  {"12345", "12345"},
        {"+1 (415) 555-0100", "14155550100"}, {"00 98765 43210", "009876543210"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.phone);
        EXPECT_EQ(mui::whatsapp_number(c.phone), c.digits);
    }
}

struct LinkCase {
    const char* name;
    const char* digits;
    bool app_link;
    const char* host;
    const char* link;
};

TEST(ModernShare, LinksCarryTheNumberOnlyWhenThereIsOne) {
    const LinkCase cases[] = {
        {"app", "919876543210", true, "", "whatsapp://send?phone=919876543210&text=Hi%20%E2%82%B9%2F"},
        {"app without a number", "", true, "", "whatsapp://send?text=Hi%20%E2%82%B9%2F"},
        {"web, default host", "919876543210", false, "",
         "https://api.whatsapp.com/send?phone=919876543210&text=Hi%20%E2%82%B9%2F"},
        {"web, own host", "", false, "wa.example.test", "https://wa.example.test/send?text=Hi%20%E2%82%B9%2F"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mui::whatsapp_link(c.digits, "Hi \u20b9/", c.app_link, c.host), c.link);
    }
}

TEST(ModernShare, FileAddressIsPercentEncoded) {
    EXPECT_EQ(plat::file_uri("/tmp/Bill 7 #2 \u20b9.pdf"), "file:///tmp/Bill%207%20%232%20%E2%82%B9.pdf");
    EXPECT_EQ(plat::uri_list({"/a b", "/c"}), "file:///a%20b\r\nfile:///c\r\n");
}

// Points the XDG folders at a temporary tree that the tests fill with stub
// handlers (a .desktop file and mimeapps.list), makes xdg-open believe there
// is a display (it asks for scheme handlers only then) and leaves nothing of
// the machine's own desktop in reach. Each stub writes its arguments to a
// file of the tree.
class ShareDesktop {
public:
    testsupport::TempDir dir;

    ShareDesktop() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY", "BROWSER"}) {
            const char* v = std::getenv(name);
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(name);
        }
        fs::create_directories(dir.path() / "data/applications");
        fs::create_directories(dir.path() / "config");
        fs::create_directories(dir.path() / "none");
        setenv("XDG_DATA_HOME", dir.str("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.str("config").c_str(), 1);
        setenv("XDG_DATA_DIRS", dir.str("none").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", dir.str("none").c_str(), 1);
        setenv("WAYLAND_DISPLAY", "kp-test-no-display", 1);
        // Should anything fall through to a browser, it is a stub too.
        setenv("BROWSER", stub("browser").c_str(), 1);
    }
    ~ShareDesktop() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ShareDesktop(const ShareDesktop&) = delete;
    ShareDesktop& operator=(const ShareDesktop&) = delete;

    // A handler program that records its arguments in <name>.args.
    std::string stub(const std::string& name) {
        const std::string path = dir.str(name + ".sh");
        testsupport::write_file(path, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                      "done; } > \"" + dir.str(name + ".args") + ".tmp\" && mv \"" +
                                          dir.str(name + ".args") + ".tmp\" \"" + dir.str(name + ".args") + "\"\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // Registers a stub as the default handler of x-scheme-handler/<scheme>.
    void handle(const std::string& scheme) {
        const std::string name = "kp-stub-" + scheme;
        testsupport::write_file(dir.str("data/applications/" + name + ".desktop"),
                                "[Desktop Entry]\nType=Application\nName=Stub " + scheme + "\nExec=" + stub(scheme) +
                                    " %u\nMimeType=x-scheme-handler/" + scheme + ";\n");
        mimeapps_ += "x-scheme-handler/" + scheme + "=" + name + ".desktop\n";
        testsupport::write_file(dir.str("config/mimeapps.list"), "[Default Applications]\n" + mimeapps_);
    }
    // What the stub of that name was started with ("" while it was not).
    std::string recorded(const std::string& name) {
        const fs::path out = dir.path() / (name + ".args");
        const auto until = std::chrono::steady_clock::now() + testsupport::kBlowUpLimit;
        while (!fs::exists(out) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(out) ? testsupport::read_file(out) : std::string();
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
    std::string mimeapps_;
};

bool have_xdg_utils() { return testsupport::have_program("xdg-mime") && testsupport::have_program("xdg-open"); }

struct ShareCase {
    const char* name;
    bool whatsapp_app;   // the desktop has a whatsapp: handler
    const char* host;    // WhatsAppHost= of the settings file, or ""
    const char* phone;
    const char* link;    // what was opened, up to "text="
    const char* status;
};

TEST(ModernShareOutside, AppLinkOnlyWhenTheDesktopHasAHandler) {
    if (!have_xdg_utils()) GTEST_SKIP() << "xdg-utils is not installed";
    const ShareCase cases[] = {
        {"app installed", true, "", "098765 43210", "whatsapp://send?phone=919876543210&text=",
         "WhatsApp opened for +919876543210"},
        {"app installed, no number", true, "", "", "whatsapp://send?text=", "WhatsApp opened - choose the contact"},
        {"no app: the web link", false, "", "98765 43210", "https://api.whatsapp.com/send?phone=919876543210&text=",
         "No WhatsApp program here: WhatsApp Web opened in the browser for +919876543210"},
        {"no app, own host", false, "wa.example.test", "+44 20 7946 0000",
         "https://wa.example.test/send?phone=442079460000&text=",
         "No WhatsApp program here: WhatsApp Web opened in the browser for +442079460000"},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShareDesktop desk;
        if (c.whatsapp_app) desk.handle("whatsapp");
        testsupport::HarnessOptions o;
        if (*c.host) o.settings = std::string("WhatsAppHost=") + c.host + "\r\n";
        testsupport::AppHarness h(o);
        mui::share_whatsapp(h.app(), c.phone, kShareText, "");
        ASSERT_EQ(h.platform().opened().size(), 1u);
        EXPECT_EQ(h.platform().opened()[0], c.link + mui::url_encode(kShareText));
        EXPECT_EQ(h.status(), c.status);
        EXPECT_FALSE(h.status_error());
        EXPECT_FALSE(fs::exists(desk.dir.path() / "whatsapp.args")) << "the headless desktop starts nothing";
    }
}

TEST(ModernShareOutside, PdfGoesOnTheClipboardAndTheUserPastesIt) {
    if (!have_xdg_utils()) GTEST_SKIP() << "xdg-utils is not installed";
    ShareDesktop desk;
    desk.handle("whatsapp");
    testsupport::AppHarness h;
    const std::string pdf = desk.dir.str("Ledger of Om Traders.pdf");
    mui::share_whatsapp(h.app(), "9876543210", "Ledger attached", pdf);
    EXPECT_EQ(h.platform().clipboard_uri_list(), plat::file_uri(pdf) + "\r\n");
    EXPECT_EQ(h.status(), "WhatsApp opened for +919876543210 - Ctrl+V in the chat attaches the PDF (PDF saved as " +
                              pdf + ")");

    // The clipboard refuses the file: the plain message.
    h.platform().set_clipboard_text("");
    h.platform().set_files_clipboard_works(false);
    mui::share_whatsapp(h.app(), "9876543210", "Ledger attached", pdf);
    EXPECT_EQ(h.status(), "WhatsApp opened for +919876543210 - attach the PDF yourself: PDF saved as " + pdf);

    // Nothing opens the link: the message itself goes on the clipboard.
    h.platform().set_files_clipboard_works(true);
    h.platform().set_open_works(false);
    mui::share_whatsapp(h.app(), "9876543210", kShareText, pdf);
    EXPECT_EQ(h.clipboard(), kShareText);
    EXPECT_EQ(h.platform().clipboard_uri_list(), "");
    EXPECT_EQ(h.status(), "Could not open WhatsApp - the message is copied, paste it in WhatsApp; PDF saved as " + pdf);
    EXPECT_TRUE(h.status_error());

    // A file in the Exports folder is named by the folder.
    h.platform().set_open_works(true);
    const std::string exported = (fs::path(h.app().exports_dir) / "Sales 1-20261216.pdf").string();
    mui::share_whatsapp(h.app(), "", "Invoice attached", exported);
    EXPECT_EQ(h.status(), "WhatsApp opened - choose the contact - Ctrl+V in the chat attaches the PDF (PDF saved in "
                          "the Exports folder as Sales 1-20261216.pdf)");
}

// The link as the desktop's handler receives it from the real xdg-open (one
// argument, untouched by any shell) and as python3's urllib reads it back.
TEST(ModernShareOutside, HandlerGetsTheLinkWholeAndPythonDecodesTheText) {
    if (!have_xdg_utils()) GTEST_SKIP() << "xdg-utils is not installed";
    ShareDesktop desk;
    desk.handle("whatsapp");
    desk.handle("https");
    struct Case {
        const char* scheme;
        bool app_link;
    };
    for (const Case& c : {Case{"whatsapp", true}, Case{"https", false}}) {
        SCOPED_TRACE(c.scheme);
        const std::string link = mui::whatsapp_link("919876543210", kShareText, c.app_link, "");
        ASSERT_TRUE(plat::run_xdg_open(link));
        const std::string got = desk.recorded(c.scheme);
        ASSERT_EQ(got, "1\n" + link + "\n");
        testsupport::write_file(desk.dir.str("link.txt"), link);
        const std::string script = desk.dir.str("decode.py");
        testsupport::write_file(script,
                                "import sys, urllib.parse\n"
                                "u = urllib.parse.urlsplit(open(sys.argv[1], encoding='utf-8').read())\n"
                                "q = urllib.parse.parse_qs(u.query, keep_blank_values=True, strict_parsing=True)\n"
                                "assert list(q) == ['phone', 'text'], list(q)\n"
                                "sys.stdout.buffer.write((q['phone'][0] + '|' + q['text'][0]).encode('utf-8'))\n");
        const testsupport::CommandRun r =
            testsupport::run_command("/usr/bin/python3 " + script + " " + desk.dir.str("link.txt"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "919876543210|" + kShareText);
    }
}

// An X server of its own for the clipboard check: Xvfb on a free display.
class XvfbServer {
public:
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd pf{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&pf, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(ModernShareOutside, FileListOnTheX11ClipboardReadsBackWithXclip) {
    if (!testsupport::have_program("Xvfb") || !testsupport::have_program("xclip"))
        GTEST_SKIP() << "Xvfb or xclip is not installed";
    ShareDesktop desk;  // keeps DISPLAY as it was after the test
    XvfbServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const std::string pdf = desk.dir.str("Bill 7 \u20b9 #2.pdf");
    ASSERT_TRUE(plat::x11_clipboard_put("text/uri-list", plat::uri_list({pdf})));
    const testsupport::CommandRun back = testsupport::run_command_once(
        "xclip -o -selection clipboard -t text/uri-list 2>/dev/null; echo '|'");
    EXPECT_EQ(back.output, plat::file_uri(pdf) + "\r\n|\n");
    const testsupport::CommandRun path = testsupport::run_command(
        "/usr/bin/python3 -c \"import sys, urllib.parse; u = urllib.parse.urlsplit(sys.argv[1].strip()); "
        "sys.stdout.buffer.write((u.scheme + '|' + urllib.parse.unquote(u.path)).encode())\" '" +
        plat::file_uri(pdf) + "'");
    EXPECT_EQ(path.output, "file|" + pdf);
}

}  // namespace
}  // namespace mlist_share_test
