#pragma once
// Small helpers shared by every test program.
#include <chrono>
#include <filesystem>
#include <string>

namespace testsupport {

// A fresh empty folder under the system temp folder, removed when the object ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str(const std::string& name = {}) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// tests/fixtures in the source tree.
std::filesystem::path fixtures_dir();
// The root of the source tree, for scripts kept beside the tests. Not from __FILE__: with
// ccache's base_dir the compiler sees paths relative to the build folder.
std::filesystem::path source_dir();
// ../shared/testdata beside the checkout; empty when absent (tests skip then).
std::filesystem::path shared_testdata_dir();

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);

// Resident memory of this process in KiB (VmRSS), 0 when unknown. In the sanitized
// build: the KiB held by live allocations (see kSanitized).
long resident_kib();

// True in the build of scripts/sanitize (AddressSanitizer): every allocation gets shadow
// memory, freed blocks wait in a quarantine and the code runs many times slower, so tests
// that measure memory or time allow for it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
// Time limits of speed checks are multiplied by this.
inline constexpr int kSlowdown = kSanitized ? 20 : 1;
// Work that takes a blink on any machine and minutes when it blows up (a loop
// that does not end, a cost that grows with the square of a hostile input):
// a test bounds such work by this, which no machine however slow or busy
// comes near, never by a speed. How fast the program is, is the benchmarks' job.
inline constexpr std::chrono::seconds kBlowUpLimit{60 * kSlowdown};

}  // namespace testsupport
