#pragma once
// Small file-system steps for keeping the books private and durable: folders
// only their owner can open, copies only their owner can read, and the fsync
// of a folder after a file was renamed into it, so the new name survives a
// power loss.
#include <string>

namespace files {

// Creates the folder and any missing parents with mode 0700 (only the owner
// may list or enter them). Folders that already exist keep their mode.
// Returns false when the folder does not exist afterwards.
bool make_private_folders(const std::string& path);

// Flushes the folder's entries (a rename into it) to the disk. Returns false
// when the folder cannot be opened or synced.
bool sync_folder(const std::string& path);

// Copies the regular file `from` byte for byte into the new file `to`, made
// with mode 0600 whatever the umask; `to` must not exist. `from` is only
// read: opened read-only without waiting (a FIFO or a device is refused
// unread) and never locked. False when `from` is not a regular file or a step
// fails; a half-made `to` is removed.
bool copy_private(const std::string& from, const std::string& to);

// The folder part of a file path ("." when there is none).
std::string folder_of(const std::string& file);

}  // namespace files
