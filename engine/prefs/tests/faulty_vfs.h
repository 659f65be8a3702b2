#pragma once
// A file system for SQLite over the system's one that fails as a test asks: the write of a page,
// the shared-memory index beside a WAL file, or the read of a page, each with the error a full
// disk, a read-only folder or a failing device gives. Installed as SQLite's default while alive.

#include <sqlite3.h>

#include <cstring>

namespace engine::testing {

class FaultyVfs {
 public:
  struct Faults {
    int write = SQLITE_OK;  // returned by every write and truncation
    int shm = SQLITE_OK;    // returned when the WAL index is mapped
    int read = SQLITE_OK;   // returned by every read
  };

  explicit FaultyVfs(Faults faults) {
    current_ = this;
    faults_ = faults;
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "faulty";
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyVfs() {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
    current_ = nullptr;
  }
  // Faults from now on (none: the file system works again).
  void Set(Faults faults) { faults_ = faults; }
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static const Faults& F() { return current_->faults_; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    std::memset(f->real, 0, size_t(current_->real_->szOsFile));
    f->base.pMethods = nullptr;
    int rc = current_->real_->xOpen(current_->real_, name, f->real, flags, outFlags);
    if (rc == SQLITE_OK && f->real->pMethods) f->base.pMethods = &kMethods;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return F().read ? F().read : Real(f)->pMethods->xRead(Real(f), p, n, at);
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    return F().write ? F().write : Real(f)->pMethods->xWrite(Real(f), p, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return F().write ? F().write : Real(f)->pMethods->xTruncate(Real(f), size);
  }
  static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
  static int Size(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
  static int Control(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (F().shm) return F().shm;
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

  // Version 2: no memory-mapped reads, so every read passes through Read.
  static constexpr sqlite3_io_methods kMethods = {2,     Close,      Read,     Write,    Truncate,  Sync,
                                                  Size,  Lock,       Unlock,   CheckLock, Control, SectorSize,
                                                  Device, ShmMap,    ShmLock,  ShmBarrier, ShmUnmap, nullptr,
                                                  nullptr};

  static inline FaultyVfs* current_ = nullptr;
  Faults faults_;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};

}  // namespace engine::testing
