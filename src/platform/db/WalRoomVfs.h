#pragma once
// The file layer the account's connections open their files with: SQLite's own, except that a
// write-ahead log is given room ahead of its frames, written with zeros a chunk at a time.
//
// A commit syncs the log. While the log grows, each sync must also write the file's new size and
// turn the blocks just taken into written ones, a second wait on the disk and on the file
// system's own worker; within blocks already written, a sync writes the frames alone. A log
// runs that way once it has been checkpointed and starts again from its head; the room makes it
// run that way from its first frame.
//
// The zeros are never read as frames: a frame counts only when its salt matches the log's header
// and its checksum follows from the frames before it, so recovery stops at the first zeroed one.

#include <cstdint>

namespace corvane::db {

// The size of the room a log is given each time its frames reach its end.
inline constexpr std::int64_t kWalRoomChunk = 1 << 20;

// The name to open a connection with: registered on the first call, over the layer that is the
// default then, without becoming the default itself.
const char* walRoomVfsName();

}  // namespace corvane::db
