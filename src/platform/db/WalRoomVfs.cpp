#include "platform/db/WalRoomVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace corvane::db {

namespace {

constexpr const char* kVfsName = "corvane-wal-room";

sqlite3_vfs* underlying = nullptr;  // SQLite's default layer, which does the work

// A log file opened through this layer: the underlying layer's file follows it in the same block.
struct alignas(8) LogFile {
  sqlite3_file base;
  // The log is known to be written up to here (frames or zeros); past it the size is read again.
  sqlite3_int64 roomEnd;

  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LogFile& logOf(sqlite3_file* file) { return *reinterpret_cast<LogFile*>(file); }
sqlite3_file* realOf(sqlite3_file* file) { return logOf(file).real(); }

// Writes zeros from the log's end up to the chunk boundary past `needed`. Only the end of the
// file is written: a log is written under its write lock, so no other connection's frames lie
// past the size read here.
int makeRoom(LogFile& log, sqlite3_int64 needed) {
  sqlite3_file* real = log.real();
  sqlite3_int64 size = 0;
  if (const int rc = real->pMethods->xFileSize(real, &size); rc != SQLITE_OK) return rc;
  if (size >= needed) {
    log.roomEnd = size;
    return SQLITE_OK;
  }
  static constexpr std::array<char, 64 * 1024> kZeros{};
  const sqlite3_int64 end = (needed + kWalRoomChunk - 1) / kWalRoomChunk * kWalRoomChunk;
  for (sqlite3_int64 at = size; at < end;) {
    const int amount = static_cast<int>(std::min<sqlite3_int64>(kZeros.size(), end - at));
    if (const int rc = real->pMethods->xWrite(real, kZeros.data(), amount, at); rc != SQLITE_OK) return rc;
    at += amount;
  }
  log.roomEnd = end;
  return SQLITE_OK;
}

int logWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  LogFile& log = logOf(file);
  if (offset + amount > log.roomEnd) {
    if (const int rc = makeRoom(log, offset + amount); rc != SQLITE_OK) return rc;
  }
  return log.real()->pMethods->xWrite(log.real(), data, amount, offset);
}

int logTruncate(sqlite3_file* file, sqlite3_int64 size) {
  LogFile& log = logOf(file);
  log.roomEnd = std::min(log.roomEnd, size);
  return log.real()->pMethods->xTruncate(log.real(), size);
}

int logClose(sqlite3_file* file) {
  sqlite3_file* real = realOf(file);
  const int rc = real->pMethods->xClose(real);
  file->pMethods = nullptr;
  return rc;
}

// The other methods go to the underlying file as they are.
int logRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
  return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
}
int logSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int logFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int logLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int logUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int logCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int logFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int logSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int logDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int logShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
  return realOf(f)->pMethods->xShmMap(realOf(f), page, pageSize, extend, out);
}
int logShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void logShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int logShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int logFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int logUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

constexpr sqlite3_io_methods kLogMethods = {
    3,
    logClose,
    logRead,
    logWrite,
    logTruncate,
    logSync,
    logFileSize,
    logLock,
    logUnlock,
    logCheckReservedLock,
    logFileControl,
    logSectorSize,
    logDeviceCharacteristics,
    logShmMap,
    logShmLock,
    logShmBarrier,
    logShmUnmap,
    logFetch,
    logUnfetch,
};

// A log is opened behind a LogFile; every other file is the underlying layer's own, in place.
int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  if ((flags & SQLITE_OPEN_WAL) == 0) return underlying->xOpen(underlying, name, file, flags, outFlags);
  LogFile& log = logOf(file);
  log.base.pMethods = nullptr;
  sqlite3_file* real = log.real();
  const int rc = underlying->xOpen(underlying, name, real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (real->pMethods != nullptr) real->pMethods->xClose(real);
    return rc;
  }
  if (real->pMethods->iVersion < 3) {  // the layer must share memory for a log; SQLite's own does
    real->pMethods->xClose(real);
    return SQLITE_CANTOPEN;
  }
  log.roomEnd = 0;  // read at the first write past it
  log.base.pMethods = &kLogMethods;
  return SQLITE_OK;
}

sqlite3_vfs roomVfs() {
  underlying = sqlite3_vfs_find(nullptr);
  sqlite3_vfs vfs = *underlying;  // its other methods read only what the copy carries
  vfs.pNext = nullptr;
  vfs.zName = kVfsName;
  vfs.szOsFile = static_cast<int>(sizeof(LogFile)) + underlying->szOsFile;
  vfs.xOpen = openFile;
  return vfs;
}

}  // namespace

const char* walRoomVfsName() {
  static const char* const name = [] {
    static sqlite3_vfs vfs = roomVfs();
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kVfsName : nullptr;  // else SQLite's own
  }();
  return name;
}

}  // namespace corvane::db
