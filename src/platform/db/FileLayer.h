#pragma once
// A file layer that stands in front of another (SQLite's VFS): a file it opens is its own part,
// a struct `Front` that starts with the sqlite3_file SQLite sees, followed in the same block by
// the file the underlying layer opened. The layer replaces the methods it changes and passes
// every other call to the underlying file as it is.

#include <sqlite3.h>

#include "platform/com/PlatformOnly.h"

namespace corvane::db {

template <class Front>
struct FileLayer {
  static_assert(alignof(Front) >= 8, "the underlying file follows the front part and needs its alignment");

  // The size of a file of the layer over a layer whose files take `underlyingSize` bytes.
  static int fileSize(int underlyingSize) { return static_cast<int>(sizeof(Front)) + underlyingSize; }

  static Front& front(sqlite3_file* file) { return *reinterpret_cast<Front*>(file); }
  static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<sqlite3_file*>(&front(file) + 1); }

  // Opens `name` through `underlying` behind the front part, which SQLite then reaches through
  // `methods`; the front part's own fields are the caller's to set. A layer that cannot share
  // memory (a log needs it; SQLite's own layer can) is refused.
  static int open(sqlite3_vfs& underlying, const char* name, sqlite3_file* file, int flags, int* outFlags,
                  const sqlite3_io_methods& methods) {
    file->pMethods = nullptr;
    sqlite3_file* opened = real(file);
    const int rc = underlying.xOpen(&underlying, name, opened, flags, outFlags);
    if (rc != SQLITE_OK) {
      if (opened->pMethods != nullptr) opened->pMethods->xClose(opened);
      return rc;
    }
    if (opened->pMethods->iVersion < 3) {
      opened->pMethods->xClose(opened);
      return SQLITE_CANTOPEN;
    }
    file->pMethods = &methods;
    return SQLITE_OK;
  }

  // Every method passed to the underlying file; a layer replaces those it changes.
  static constexpr sqlite3_io_methods passThrough() {
    return {
        3,
        [](sqlite3_file* f) {
          const int rc = real(f)->pMethods->xClose(real(f));
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
          return real(f)->pMethods->xRead(real(f), data, amount, offset);
        },
        [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
          return real(f)->pMethods->xWrite(real(f), data, amount, offset);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); },
        [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
          return real(f)->pMethods->xShmMap(real(f), page, pageSize, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
          return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
          return real(f)->pMethods->xFetch(real(f), offset, amount, out);
        },
        [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
          return real(f)->pMethods->xUnfetch(real(f), offset, page);
        },
    };
  }
};

}  // namespace corvane::db
