#pragma once
// The file layer the account's connections open their files with: SQLite's own, except that the
// write-ahead log of a connection that serves request after request is given room ahead of its
// frames, written with zeros a chunk at a time.
//
// A commit syncs the log. While the log grows, each sync must also write the file's new size and
// turn the blocks just taken into written ones, a second wait on the disk and on the file
// system's own worker; within blocks already written, a sync writes the frames alone. A log
// runs that way once it has been checkpointed and starts again from its head; the room makes it
// run that way from its first frame.
//
// The room pays only where many commits follow: a process that serves one request (`corvane
// call`) commits once or twice and deletes its logs as it ends, and a chunk of zeros would cost it
// more than it saves. So a log gets room only once its connection's databases are told to give it
// (giveLogsRoom; the pool tells a connection it lends a second time). Nor is the room ever needed:
// when its zeros cannot be written (a disk near full), those written are given back and the frames
// are written without it.
//
// The zeros are never read as frames: a frame counts only when its salt matches the log's header
// and its checksum follows from the frames before it, so recovery stops at the first zeroed one.

#include <sqlite3.h>

#include <cstdint>

#include "platform/com/PlatformOnly.h"

namespace corvane::db {

// The size of the room a log is given each time its frames reach its end.
inline constexpr std::int64_t kWalRoomChunk = 1 << 20;

// The name to open a connection with: registered on the first call, over the layer that is the
// default then, without becoming the default itself.
const char* walRoomVfsName();

// The same layer over `underlying`, under the same name, not registered: a test registers it in
// front of the one walRoomVfsName registers, to stand it on a file layer of its own.
sqlite3_vfs walRoomVfsOver(sqlite3_vfs& underlying);

// From now on, the logs of the databases open on `handle` that this layer opened are given room
// when they grow.
void giveLogsRoom(sqlite3* handle);

}  // namespace corvane::db
