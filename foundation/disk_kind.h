#pragma once
// What kind of disk a file lies on, and whether reading it through a memory
// map is safe there: a failed read of a mapped page ends the program
// (SIGBUS), so only a local disk that cannot be pulled out qualifies.
#include <cstdint>
#include <string>

namespace db {

// What the system tells of the file system holding a file.
struct DiskFacts {
    std::uint64_t fs_type = 0;      // statfs's f_type (the file system's magic number)
    bool block_device = false;      // its device is a block device the system lists
    bool removable = false;         // that device (or the disk it is a part of) is removable
    bool usb = false;               // that device hangs off a USB bus
    bool loop = false;              // a loop device: a file standing for a disk, which may lie anywhere
};

// The facts of the file system holding path (all unset when it cannot be
// looked at).
DiskFacts disk_facts(const std::string& path);

// True for a local disk file system (ext2-4, XFS, F2FS, JFS, ReiserFS) on a
// listed block device that is neither removable, nor on USB, nor a loop
// device, and for memory
// (tmpfs, ramfs). False for network and user-space file systems (NFS, SMB,
// FUSE, ...), removable media and whatever else is unknown.
bool mapping_is_safe(const DiskFacts& facts);

}  // namespace db
