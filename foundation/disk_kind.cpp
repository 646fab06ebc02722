// The kind of disk under a file (see disk_kind.h), from statfs and the
// block devices listed under /sys/dev/block.
#include "foundation/disk_kind.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace db {

namespace {

// File system magic numbers (linux/magic.h).
constexpr std::uint64_t kExt = 0xEF53, kXfs = 0x58465342, kF2fs = 0xF2F52010, kJfs = 0x3153464a,
                        kReiser = 0x52654973, kTmpfs = 0x01021994, kRamfs = 0x858458f6;

// The removable flag of a device's folder under /sys/block: "1" or "0".
bool read_flag(const std::filesystem::path& file, bool& flag) {
    std::ifstream in(file);
    char ch = 0;
    if (!(in >> ch)) return false;
    flag = ch == '1';
    return true;
}

}  // namespace

DiskFacts disk_facts(const std::string& path) {
    DiskFacts facts;
    struct statfs fs {};
    struct stat st {};
    if (::statfs(path.c_str(), &fs) != 0 || ::stat(path.c_str(), &st) != 0) return facts;
    facts.fs_type = static_cast<std::uint64_t>(fs.f_type);
    namespace fsys = std::filesystem;
    std::error_code ec;
    const fsys::path device = fsys::canonical(
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)), ec);
    if (ec) return facts;
    facts.block_device = true;
    // A partition's folder sits in its disk's, which holds the flag.
    bool removable = false;
    if (!read_flag(device / "removable", removable) && !read_flag(device.parent_path() / "removable", removable))
        removable = true;  // no flag to be had: taken as removable
    facts.removable = removable;
    facts.usb = device.string().find("/usb") != std::string::npos;
    facts.loop = device.filename().string().rfind("loop", 0) == 0;
    return facts;
}

bool mapping_is_safe(const DiskFacts& facts) {
    switch (facts.fs_type) {
        case kTmpfs:
        case kRamfs:
            return true;
        case kExt:
        case kXfs:
        case kF2fs:
        case kJfs:
        case kReiser:
            return facts.block_device && !facts.removable && !facts.usb && !facts.loop;
        default:
            return false;
    }
}

}  // namespace db
