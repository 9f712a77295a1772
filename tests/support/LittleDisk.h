#pragma once
// For tests: an account folder on a disk with little room left, as SQLite sees it, without the
// small file system that only root could mount. While it lives, the connections open their files
// through the layer that gives logs room (db::walRoomVfsName) stood on a layer of its own over
// SQLite's default: a write that would take the folder's files past `freeBytes` more than they
// took when it was made fails as a full disk answers (SQLITE_FULL), and every byte written to a
// log is counted.
//
// Connections opened while it lives must be closed before it goes (clear the pool too).

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace corvane {

class LittleDisk {
 public:
  LittleDisk(std::filesystem::path folder, std::int64_t freeBytes);
  ~LittleDisk();
  LittleDisk(const LittleDisk&) = delete;
  LittleDisk& operator=(const LittleDisk&) = delete;

  // What was written to one log (by its file's name, "company.db-wal"), over all its openings.
  struct LogWrites {
    std::int64_t bytes = 0;  // every byte of every write
    std::int64_t end = 0;    // the furthest end of a write
  };
  std::map<std::string, LogWrites> logWrites() const;

  // The most the folder's files grew past what they took when the disk was made, by the writes
  // that were let through; and how many writes were refused.
  std::int64_t mostGrown() const;
  int refusedWrites() const;

  // For the layer's files: whether the folder's files may take `bytes` more (counted as let
  // through or refused); a write to a log.
  bool mayGrow(std::int64_t bytes);
  void wroteLog(const std::string& name, std::int64_t offset, int amount);
  sqlite3_vfs& underlying() const { return *underlying_; }

 private:
  std::int64_t folderBytes() const;

  std::filesystem::path folder_;
  std::int64_t start_;  // the folder's bytes when the disk was made
  std::int64_t limit_;  // the folder's bytes the disk holds at most
  sqlite3_vfs* underlying_;
  sqlite3_vfs disk_;
  sqlite3_vfs room_;
  mutable std::mutex mutex_;
  std::map<std::string, LogWrites> logWrites_;
  std::int64_t mostGrown_ = 0;
  int refusedWrites_ = 0;
};

}  // namespace corvane
