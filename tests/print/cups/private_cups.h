/*
 * Runs a real cupsd as a child process, so print tests can send jobs through it and read back what
 * arrived. start() lays out the folder, picks a port, writes the configuration, forks the server,
 * waits until it accepts connections and only then adds the printers with lpadmin. The folder,
 * port and child pid are the shared state: output(), spooled() and log() build paths from the
 * folder, and stop() ends the child before deleting it. Call start() first and read any files
 * before stop() or the destructor removes them.
 */
#pragma once
// A CUPS server of the test's own: configuration, spool and logs in a fresh
// folder, listening on a free port of 127.0.0.1, with two printers whose
// devices are files ("Office", the default, and "Annex"). The process's
// CUPS_SERVER points at it. start() says why when cupsd cannot run here.
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/print/outside.h"

namespace cupstest {

namespace fs = std::filesystem;

class PrivateCups {
public:
    ~PrivateCups() { stop(); }

    // Empty when the server runs with its printers; otherwise the reason.
    std::string start() {
        if (!printtest::have("cupsd") && !fs::exists("/usr/sbin/cupsd")) return "cupsd is not installed";
        if (!fs::exists("/usr/sbin/lpadmin")) return "lpadmin is not installed";
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/kp-cups-XXXXXX";
        if (!mkdtemp(tmpl)) return "no temporary folder";
        // Set as soon as the folder exists, so that stop() removes it even when a later step of
        // start() returns a reason.
        root = tmpl;
        for (const char* d : {"state", "cache", "spool", "log", "ppd"}) fs::create_directory(root / d);
        fs::create_directory(root / "tmp");
        fs::create_directory(root / "out");
        // mkdtemp creates the folder with mode 0700; a server user other than the owner could not
        // reach anything inside without this.
        chmod(root.c_str(), 0755);
        // The umask can take bits away from newly created folders, so the modes are set
        // explicitly.
        for (const char* d : {"state", "cache", "spool", "log", "ppd"}) chmod((root / d).c_str(), 0755);
        chmod((root / "tmp").c_str(), 01777);  // filters run as the server's user
        chmod((root / "out").c_str(), 0777);
        port = free_port();
        if (port <= 0) return "no free port";

        // Started as root, cupsd runs its helpers as lp. Without root it cannot switch to another
        // account, so the configuration names the current user and group instead.
        std::string user = "lp", group = "lp";
        if (geteuid() != 0) {
            const passwd* pw = getpwuid(getuid());
            const std::string g = group_name();
            if (!pw || g.empty()) return "cannot name the current user";
            user = pw->pw_name;
            group = g;
        }
        // PreserveJobFiles keeps each document in the spool after its job is done, which spooled()
        // relies on. The policy asks for no login, so lpadmin can add printers unattended.
        write(root / "cupsd.conf",
              "Listen 127.0.0.1:" + std::to_string(port) + "\nBrowsing Off\nWebInterface No\n"
              "LogLevel info\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        const std::string r = root.string();
        // FileDevice Yes permits the file: device addresses given to lpadmin below. Every state,
        // spool and log path lies under the test's folder, apart from the installed server's own
        // programs and data.
        write(root / "cups-files.conf",
              "ServerRoot " + r + "\nStateDir " + r + "/state\nCacheDir " + r + "/cache\nRequestRoot " + r +
                  "/spool\nTempDir " + r + "/tmp\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                  "ErrorLog " + r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                  "/log/page_log\nFileDevice Yes\nPrintcap /dev/null\nUser " + user + "\nGroup " + group + "\n");
        write(root / "file.ppd", kPpd);

        pid = fork();
        if (pid == 0) {
            const std::string c = r + "/cupsd.conf", s = r + "/cups-files.conf";
            // The child's output goes to a file so that start() can quote it when the server does
            // not come up.
            const std::string out = r + "/log/stdout";
            FILE* f = std::fopen(out.c_str(), "w");
            if (f) {
                dup2(fileno(f), 1);
                dup2(fileno(f), 2);
            }
            // With -f cupsd stays in the foreground, so the forked pid is the server itself, the
            // one that wait_listening() watches and stop() signals.
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and destructors copied
            // from the test process, which must not run twice.
            _exit(127);
        }
        if (pid < 0) return "cannot start cupsd";
        // Must come before the lpadmin calls, which find the server through this variable.
        setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        if (!wait_listening()) return "cupsd did not start: " + log("stdout") + log("log/error_log");
        for (const auto& [name, args] :
             {std::pair<std::string, std::string>{"Office", "-D 'Office laser' -L 'Front desk'"},
              {"Annex", "-D 'Annex inkjet'"}}) {
            // After -p, the -E option enables the printer and lets it accept jobs. The device path
            // matches output(): Office writes to out/Office.pdf under the root.
            const auto add = printtest::run("/usr/sbin/lpadmin -p " + name + " -E -v 'file://" + r + "/out/" +
                                            name + ".pdf' -P '" + r + "/file.ppd' " + args);
            if (add.status != 0) return "lpadmin failed: " + add.output;
        }
        const auto def = printtest::run("/usr/sbin/lpadmin -d Office");
        if (def.status != 0) return "lpadmin -d failed: " + def.output;
        return {};
    }

    // May be called repeatedly, and after a start() that failed halfway: pid and root are reset
    // once dealt with. The pid test matters, because kill with -1 would signal every process the
    // user may signal.
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int st = 0;
            // Waiting for the exit keeps the server from writing into the folder while it is being
            // deleted.
            waitpid(pid, &st, 0);
            pid = -1;
        }
        if (!root.empty()) {
            // The error_code form reports failure without throwing, which matters because the
            // destructor comes through here.
            std::error_code ec;
            fs::remove_all(root, ec);
            root.clear();
        }
    }

    // The file a printer's device writes.
    fs::path output(const std::string& printer) const { return root / "out" / (printer + ".pdf"); }
    // The document of a job as the server received it.
    fs::path spooled(int job) const {
        char name[32];
        // Job 7 gives d00007-001, the first document of that job.
        std::snprintf(name, sizeof name, "d%05d-001", job);
        return root / "spool" / name;
    }
    // Waits until no job is pending or printing (at most 30 s).
    bool idle() const {
        // 300 rounds with a 100 ms pause make the 30 s; the time lpstat itself takes comes on top.
        // Output of nothing but spaces and newlines counts as no jobs left.
        for (int i = 0; i < 300; ++i) {
            if (printtest::run("lpstat -W not-completed -o").output.find_first_not_of(" \n") == std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The name is relative to the root, as in "log/error_log". A file that cannot be opened gives
    // an empty string.
    std::string log(const std::string& name) const {
        std::ifstream f(root / name);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    fs::path root;
    int port = 0;
    // Above zero only while there is a child to signal and reap.
    pid_t pid = -1;

private:
    static std::string group_name() {
        const ::group* g = getgrgid(getgid());
        // A group id without an entry gives an empty name, which start() turns into its reason.
        return g ? g->gr_name : "";
    }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    // Binds to port 0, left by the zeroed address, so the kernel picks an unused port; getsockname
    // then tells which. Returns -1 if either call fails.
    static int free_port() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = -1;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(s);
        return port;
    }
    // Tries about 10 s, 100 rounds with a 100 ms pause, and gives up early if the child has
    // exited.
    bool wait_listening() {
        for (int i = 0; i < 100; ++i) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                // This waitpid has already reaped the child, so its pid may be reused; clearing it
                // keeps stop() from signalling a stranger.
                pid = -1;
                return false;
            }
            int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(port));
            // A successful connect proves the server is listening. Each round uses a new socket,
            // since one whose connect failed cannot be reused portably.
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
            if (up) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // A printer that takes PDF and hands it, through CUPS's own PDF filter,
    // to its device unchanged in content.
    static constexpr const char* kPpd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"KPFILE.PPD\"\n*Manufacturer: \"KestoPlen\"\n"
        "*Product: \"(PDF file)\"\n*ModelName: \"KestoPlen PDF file\"\n*ShortNickName: \"KestoPlen PDF file\"\n"
        "*NickName: \"KestoPlen PDF file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*TTRasterizer: Type42\n*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
        "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageSize A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n"
        "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
        "*DefaultPageRegion: A4\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*PageRegion A5/A5: \"<</PageSize[420 595]>>setpagedevice\"\n"
        "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n*ImageableArea A5/A5: \"0 0 420 595\"\n"
        "*ImageableArea Letter/Letter: \"0 0 612 792\"\n*DefaultPaperDimension: A4\n"
        "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension A5/A5: \"420 595\"\n"
        "*PaperDimension Letter/Letter: \"612 792\"\n";
};

}  // namespace cupstest
