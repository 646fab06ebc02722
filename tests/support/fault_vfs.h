#pragma once
// A disk that fails at a chosen write: an SQLite file system over the default
// one that counts every write to a database or WAL file and makes the n-th
// fail (as a full disk or an I/O error would), once, so the tests can look at
// what the program does after SQLite has given up a transaction and the disk
// works again.
//
// Register it as the default file system for the life of a test; connections
// opened meanwhile use it. Only one may exist at a time.
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

class FaultVfs {
public:
    FaultVfs() {
        if (instance_) throw std::logic_error("one FaultVfs at a time");
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "kp_fault";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        instance_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() {
        sqlite3_vfs_unregister(&vfs_);
        instance_ = nullptr;
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The n-th write from now (1 = the next one) fails with code; 0 fails none.
    void fail_write(long n, int code = SQLITE_IOERR_WRITE) {
        fail_at_ = n > 0 ? writes + n : 0;
        code_ = code;
    }
    bool fired() const { return fired_; }

    long writes = 0;  // writes seen so far

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->base.pMethods = nullptr;
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, out_flags);
        if (f->real->pMethods) f->base.pMethods = &methods_;
        return rc;
    }

    static int close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
        return real_of(f)->pMethods->xRead(real_of(f), p, n, off);
    }
    static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
        FaultVfs* self = instance_;
        if (self) {
            ++self->writes;
            if (self->fail_at_ != 0 && self->writes == self->fail_at_) {
                self->fired_ = true;
                self->fail_at_ = 0;
                return self->code_;
            }
        }
        return real_of(f)->pMethods->xWrite(real_of(f), p, n, off);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return real_of(f)->pMethods->xTruncate(real_of(f), size);
    }
    static int sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
    static int file_size(sqlite3_file* f, sqlite3_int64* size) {
        return real_of(f)->pMethods->xFileSize(real_of(f), size);
    }
    static int lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
    static int unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
    static int check_lock(sqlite3_file* f, int* out) {
        return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
    }
    static int control(sqlite3_file* f, int op, void* arg) {
        return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
    }
    static int sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
    static int device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
    static int shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real_of(f)->pMethods->xShmMap(real_of(f), page, size, extend, out);
    }
    static int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
        return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
    }
    static void shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
    static int shm_unmap(sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); }

    // Version 2 methods: no memory-mapped reads, so every page goes through
    // read and write above.
    static inline const sqlite3_io_methods methods_ = {
        2,         &close,  &read,         &write,        &truncate, &sync,        &file_size,
        &lock,     &unlock, &check_lock,   &control,      &sector_size, &device,   &shm_map,
        &shm_lock, &shm_barrier, &shm_unmap, nullptr,      nullptr,
    };

    static inline FaultVfs* instance_ = nullptr;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    long fail_at_ = 0;
    int code_ = SQLITE_IOERR_WRITE;
    bool fired_ = false;
};

}  // namespace testsupport
