/*
 * Builds a SQLite VFS over the default one whose files charge growth against the folder's limit
 * and report log writes, then registers the log-room layer on top of it. diskOpen records the disk
 * and, for logs, the name. diskWrite asks mayGrow for any bytes past the file's end and tells
 * wroteLog of each successful log write. All counters sit behind one mutex.
 */
#include "support/LittleDisk.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/db/FileLayer.h"
#include "platform/db/WalRoomVfs.h"

namespace corvane {

namespace {

// A file opened through the little disk.
struct alignas(8) DiskFile {
  sqlite3_file base;
  LittleDisk* disk;
  const char* logName;  // the log's path (SQLite keeps it until the close); null for other files
};

using DiskLayer = db::FileLayer<DiskFile>;

int diskWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  const DiskFile& disk = DiskLayer::front(file);
  sqlite3_file* real = DiskLayer::real(file);
  sqlite3_int64 size = 0;
  if (const int rc = real->pMethods->xFileSize(real, &size); rc != SQLITE_OK) return rc;
  // Only bytes past the file's current end are charged: with the file at 8192 bytes, a 4096-byte
  // write at 8192 asks for 4096, and an overwrite inside the file asks for nothing. A refused
  // write reaches SQLite as a full disk without touching the file.
  if (offset + amount > size && !disk.disk->mayGrow(offset + amount - size)) return SQLITE_FULL;
  const int rc = real->pMethods->xWrite(real, data, amount, offset);
  if (rc == SQLITE_OK && disk.logName != nullptr) {
    // Logs are keyed by file name, so reopening the same log adds to the same entry.
    disk.disk->wroteLog(std::filesystem::path(disk.logName).filename().string(), offset, amount);
  }
  return rc;
}

constexpr sqlite3_io_methods kDiskMethods = [] {
  sqlite3_io_methods methods = DiskLayer::passThrough();
  methods.xWrite = diskWrite;
  return methods;
}();

int diskOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* disk = static_cast<LittleDisk*>(vfs->pAppData);
  const int rc = DiskLayer::open(disk->underlying(), name, file, flags, outFlags, kDiskMethods);
  if (rc != SQLITE_OK) return rc;
  DiskFile& opened = DiskLayer::front(file);
  opened.disk = disk;
  // The WAL open flag is how log files are told apart; the name pointer is kept, not copied.
  opened.logName = (flags & SQLITE_OPEN_WAL) != 0 ? name : nullptr;
  return SQLITE_OK;
}

}  // namespace

LittleDisk::LittleDisk(std::filesystem::path folder, std::int64_t freeBytes)
    : folder_(std::move(folder)),
      start_(folderBytes()),
      limit_(start_ + freeBytes),
      underlying_(sqlite3_vfs_find(nullptr)) {
  disk_ = *underlying_;
  disk_.pNext = nullptr;
  disk_.zName = "corvane-little-disk";
  disk_.pAppData = this;
  // Each file slot is widened to hold the DiskFile in front of the default VFS's own file.
  disk_.szOsFile = DiskLayer::fileSize(underlying_->szOsFile);
  disk_.xOpen = diskOpen;
  // Registered after the layer connections open with, under its name: found first by that name.
  db::walRoomVfsName();
  room_ = db::walRoomVfsOver(disk_);
  if (sqlite3_vfs_register(&room_, 0) != SQLITE_OK) throw std::runtime_error("cannot register the little disk");
}

// Only room_ was registered; disk_ is reached through it.
LittleDisk::~LittleDisk() { sqlite3_vfs_unregister(&room_); }

std::int64_t LittleDisk::folderBytes() const {
  std::int64_t bytes = 0;
  // Only the folder's top level is counted; subfolders and their contents add nothing.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    std::error_code gone;  // a file deleted meanwhile takes no room
    const std::uintmax_t size = entry.is_regular_file(gone) ? entry.file_size(gone) : 0;
    if (!gone) bytes += static_cast<std::int64_t>(size);
  }
  return bytes;
}

bool LittleDisk::mayGrow(std::int64_t bytes) {
  const std::int64_t grown = folderBytes() + bytes;
  const std::lock_guard lock(mutex_);
  if (grown > limit_) {
    ++refusedWrites_;
    return false;
  }
  mostGrown_ = std::max(mostGrown_, grown - start_);
  return true;
}

std::int64_t LittleDisk::mostGrown() const {
  const std::lock_guard lock(mutex_);
  return mostGrown_;
}

int LittleDisk::refusedWrites() const {
  const std::lock_guard lock(mutex_);
  return refusedWrites_;
}

void LittleDisk::wroteLog(const std::string& name, std::int64_t offset, int amount) {
  const std::lock_guard lock(mutex_);
  LogWrites& writes = logWrites_[name];
  writes.bytes += amount;
  writes.end = std::max(writes.end, offset + amount);
}

std::map<std::string, LittleDisk::LogWrites> LittleDisk::logWrites() const {
  const std::lock_guard lock(mutex_);
  return logWrites_;
}

}  // namespace corvane
