// db::mapping_is_safe, whether a backup copy may be read through a memory
// map: only on a local disk that cannot be pulled out, or in memory.
#include <gtest/gtest.h>

#include "foundation/disk_kind.h"
#include "tests/support/test_support.h"

namespace {

// Runs a table of disk facts through db::mapping_is_safe and compares each answer with the
// expected one. The facts are written by hand except in the last row, which asks db::disk_facts
// about a missing path, so no row needs a real USB stick or network share.
TEST(DiskKind, OnlyLocalFixedDisksAndMemoryAreMapped) {
    constexpr std::uint64_t ext4 = 0xEF53, xfs = 0x58465342, tmpfs = 0x01021994, nfs = 0x6969, cifs = 0xFF534D42,
                            smb2 = 0xFE534D42, fuse = 0x65735546, vfat = 0x4d44, btrfs = 0x9123683E;
    struct Case {
        const char* name;
        // Filled by position: swapping two of the flags in a row would still compile but test
        // another case.
        db::DiskFacts facts;  // fs_type, block_device, removable, usb, loop
        bool safe;
    };
    // The four refused ext4 rows each differ from the first row in one flag, so that flag alone
    // must be enough to refuse. Memory has the same flags as ext4 without a block device, so only
    // fs_type separates yes from no there.
    const Case cases[] = {
        {"ext4 on a fixed disk", {ext4, true, false, false, false}, true},
        {"XFS on a fixed disk", {xfs, true, false, false, false}, true},
        {"memory", {tmpfs, false, false, false, false}, true},
        {"ext4 on a removable disk", {ext4, true, true, false, false}, false},
        {"ext4 on a USB disk that calls itself fixed", {ext4, true, false, true, false}, false},
        {"ext4 in a loop device (a file that may lie on anything)", {ext4, true, false, false, true}, false},
        {"ext4 without a block device the system lists", {ext4, false, false, false, false}, false},
        {"a memory stick's FAT", {vfat, true, true, true, false}, false},
        {"NFS", {nfs, false, false, false, false}, false},
        {"an SMB share (cifs)", {cifs, false, false, false, false}, false},
        {"an SMB share (smb2)", {smb2, false, false, false, false}, false},
        {"FUSE", {fuse, false, false, false, false}, false},
        {"a file system not known here", {btrfs, false, false, false, false}, false},
        {"nothing to be learned (a path that is not there)", db::disk_facts("/no/such/folder/books.db"), false},
    };
    for (const Case& c : cases) {
        // A failed check prints the same expression for every row; the trace tells which one it
        // was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::mapping_is_safe(c.facts), c.safe);
    }
}

}  // namespace
