#include "platform/db/WalRoomVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

#include "platform/db/FileLayer.h"

namespace corvane::db {

namespace {

constexpr const char* kVfsName = "corvane-wal-room";

// A log file opened through this layer.
struct alignas(8) LogFile {
  sqlite3_file base;
  // The log needs no room before here: it is known to be written up to here (frames or zeros), or
  // room was refused up to here. Past it the size is read again.
  sqlite3_int64 roomEnd;
  bool roomGiven;  // see giveLogsRoom
};

using LogLayer = FileLayer<LogFile>;

bool writeZeros(sqlite3_file* file, sqlite3_int64 from, sqlite3_int64 to) {
  static constexpr std::array<char, 64 * 1024> kZeros{};
  for (sqlite3_int64 at = from; at < to;) {
    const int amount = static_cast<int>(std::min<sqlite3_int64>(kZeros.size(), to - at));
    if (file->pMethods->xWrite(file, kZeros.data(), amount, at) != SQLITE_OK) return false;
    at += amount;
  }
  return true;
}

// Writes zeros from the log's end up to the chunk boundary past `needed`. Only the end of the
// file is written: a log is written under its write lock, so no other connection's frames lie
// past the size read here. Zeros that cannot all be written (the disk is near full) are given
// back, and no room is asked for again before the frames pass that boundary: the frames are
// written as they come, and their own write tells whether the disk holds them.
void makeRoom(sqlite3_file* file, sqlite3_int64 needed) {
  LogFile& log = LogLayer::front(file);
  sqlite3_file* real = LogLayer::real(file);
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return;
  if (size >= needed) {
    log.roomEnd = size;
    return;
  }
  const sqlite3_int64 end = (needed + kWalRoomChunk - 1) / kWalRoomChunk * kWalRoomChunk;
  if (!writeZeros(real, size, end)) real->pMethods->xTruncate(real, size);
  log.roomEnd = end;
}

int logWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  LogFile& log = LogLayer::front(file);
  if (log.roomGiven) {
    // The log starts again from its head: another connection may have cut it short meanwhile.
    if (offset == 0) log.roomEnd = 0;
    if (offset + amount > log.roomEnd) makeRoom(file, offset + amount);
  }
  sqlite3_file* real = LogLayer::real(file);
  return real->pMethods->xWrite(real, data, amount, offset);
}

int logTruncate(sqlite3_file* file, sqlite3_int64 size) {
  LogFile& log = LogLayer::front(file);
  log.roomEnd = std::min(log.roomEnd, size);
  sqlite3_file* real = LogLayer::real(file);
  return real->pMethods->xTruncate(real, size);
}

constexpr sqlite3_io_methods kLogMethods = [] {
  sqlite3_io_methods methods = LogLayer::passThrough();
  methods.xWrite = logWrite;
  methods.xTruncate = logTruncate;
  return methods;
}();

sqlite3_vfs* underlyingOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// A log is opened behind a LogFile; every other file is the underlying layer's own, in place.
int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* underlying = underlyingOf(vfs);
  if ((flags & SQLITE_OPEN_WAL) == 0) return underlying->xOpen(underlying, name, file, flags, outFlags);
  const int rc = LogLayer::open(*underlying, name, file, flags, outFlags, kLogMethods);
  if (rc != SQLITE_OK) return rc;
  LogFile& log = LogLayer::front(file);
  log.roomEnd = 0;  // read at the first write past it
  log.roomGiven = false;
  return SQLITE_OK;
}

}  // namespace

sqlite3_vfs walRoomVfsOver(sqlite3_vfs& underlying) {
  // The copy's other methods read what it carries. SQLite's own layer reads its pAppData only to
  // open a file, which the copy leaves to `underlying` itself.
  sqlite3_vfs vfs = underlying;
  vfs.pNext = nullptr;
  vfs.zName = kVfsName;
  vfs.pAppData = &underlying;
  vfs.szOsFile = LogLayer::fileSize(underlying.szOsFile);
  vfs.xOpen = openFile;
  return vfs;
}

const char* walRoomVfsName() {
  static const char* const name = [] {
    static sqlite3_vfs vfs = walRoomVfsOver(*sqlite3_vfs_find(nullptr));
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kVfsName : nullptr;  // else SQLite's own
  }();
  return name;
}

void giveLogsRoom(sqlite3* handle) {
  for (int index = 0; const char* schema = sqlite3_db_name(handle, index); ++index) {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(handle, schema, SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log != nullptr &&
        log->pMethods == &kLogMethods) {
      LogLayer::front(log).roomGiven = true;
    }
  }
}

}  // namespace corvane::db
