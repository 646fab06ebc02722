// The test's print server as a program of its own, for key-script tests of
// the real program: fake_print_server FAULT PORT_FILE LOG_FILE SECONDS serves
// on a free port of 127.0.0.1, writes the port to PORT_FILE, keeps the
// requests it was sent in LOG_FILE (one a line) and ends after SECONDS or on
// SIGTERM. FAULT is none, silent-at-printer, silent-at-document,
// stops-reading, closes-mid-document or refuses-job.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/print/cups/fake_print_server.h"

namespace {

volatile std::sig_atomic_t ending = 0;

void on_term(int) { ending = 1; }

// Writes the text to path through a temporary file, so readers never see half of it.
void put(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    std::ofstream(tmp) << text;
    std::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using cupstest::Fault;
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FAULT PORT_FILE LOG_FILE SECONDS\n", argv[0]);
        return 2;
    }
    const std::string f = argv[1];
    Fault fault;
    if (f == "none") fault = Fault::None;
    else if (f == "silent-at-printer") fault = Fault::SilentAtPrinter;
    else if (f == "silent-at-document") fault = Fault::SilentAtDocument;
    else if (f == "stops-reading") fault = Fault::StopsReading;
    else if (f == "closes-mid-document") fault = Fault::ClosesMidDocument;
    else if (f == "refuses-job") fault = Fault::RefusesJob;
    else {
        std::fprintf(stderr, "unknown fault %s\n", argv[1]);
        return 2;
    }
    const int seconds = std::atoi(argv[4]);
    if (seconds <= 0 || seconds > 600) return 2;
    std::signal(SIGTERM, on_term);
    std::signal(SIGINT, on_term);
    cupstest::FakePrintServer server(fault, std::chrono::seconds(seconds));
    if (server.port() <= 0) return 1;
    put(argv[2], std::to_string(server.port()) + "\n");
    std::size_t logged = static_cast<std::size_t>(-1);
    while (!ending && !server.stopped()) {
        const auto requests = server.requests();
        if (requests.size() != logged) {
            std::string text;
            for (const auto& r : requests) text += r + "\n";
            put(argv[3], text);
            logged = requests.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.stop();
    std::string text;
    for (const auto& r : server.requests()) text += r + "\n";
    put(argv[3], text);
    return 0;
}
