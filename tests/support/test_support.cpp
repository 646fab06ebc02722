/*
 * Gives tests a scratch folder, the places of their data, whole-file byte reading and writing, and
 * a memory figure. The source root and the default shared folder are found by walking up from the
 * fixtures folder, so KP_FIXTURES moves them with it. The file helpers throw with the path in the
 * message, which ends a test at the file that failed.
 */
#include "tests/support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    // create_directory gives false for a name already taken, so only a folder made by this call is
    // kept; otherwise another number is drawn.
    for (int i = 0; i < 100; ++i) {
        auto p = fs::temp_directory_path() / ("kp-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

static fs::path from_env(const char* name, const fs::path& fallback) {
    // A variable set to an empty string counts as unset.
    if (const char* v = std::getenv(name); v && *v) return v;
    return fallback;
}

fs::path fixtures_dir() {
    return from_env("KP_FIXTURES", fs::path(__FILE__).parent_path().parent_path() / "fixtures");
}

fs::path source_dir() { return fixtures_dir().parent_path().parent_path(); }

fs::path shared_testdata_dir() {
    // The shared folder sits beside the checkout: <checkout>/../shared/testdata.
    fs::path p = from_env("KP_SHARED_TESTDATA",
                          fixtures_dir().parent_path().parent_path().parent_path() / "shared" / "testdata");
    std::error_code ec;
    return fs::is_directory(p, ec) ? p : fs::path();
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

long resident_kib() {
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks wait in AddressSanitizer's quarantine and every block has shadow
    // memory, so the resident size says little there: count what live blocks hold.
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    std::ifstream in("/proc/self/status");
    std::string line;
    // From "VmRSS:   5120 kB" the six characters of the label are skipped; atol passes the blanks
    // and stops at " kB", giving 5120.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
#endif
}

}  // namespace testsupport
