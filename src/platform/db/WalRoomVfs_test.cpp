#include "platform/db/WalRoomVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionHandle.h"
#include "support/ConnectionTestAccount.h"
#include "support/LittleDisk.h"

namespace corvane::db {
namespace {

const char* const kCompanySql = "PRAGMA journal_mode=WAL; CREATE TABLE Page (n int, body blob);";
const char* const kOtherSql = "PRAGMA journal_mode=WAL;";

// A log of frames alone: its header and whole frames (each a page of 4096 bytes and its header).
constexpr std::uintmax_t kLogHeaderBytes = 32;
constexpr std::uintmax_t kFrameBytes = 24 + 4096;

std::filesystem::path logOf(const std::filesystem::path& database) { return database.string() + "-wal"; }

bool holdsFramesAlone(const std::filesystem::path& log) {
  const std::uintmax_t size = std::filesystem::file_size(log);
  return size > kLogHeaderBytes && (size - kLogHeaderBytes) % kFrameBytes == 0;
}

void exec(Connection& connection, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(sqliteHandle(connection), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

// A row of `bytes` random bytes, committed on its own.
void addPage(Connection& connection, int n, int bytes) {
  exec(connection, "INSERT INTO Page VALUES (" + std::to_string(n) + ", randomblob(" + std::to_string(bytes) + "))");
}

// A connection that serves one request writes its frames alone; one told to give its logs room
// writes a chunk of zeros ahead of them, and another when its frames pass it.
TEST(WalRoomVfsTest, ALogGrowsByWholeChunksOnceItsConnectionGivesItRoom) {
  for (const bool room : {false, true}) {
    SCOPED_TRACE(room ? "room given" : "no room given");
    ConnectionTestAccount account{kCompanySql, kOtherSql, kOtherSql};
    Connection connection;
    connection.open(account.connectionString());
    if (room) giveLogsRoom(connection);
    const std::filesystem::path log = logOf(account.files().company());

    for (const int bytes : {100, static_cast<int>(kWalRoomChunk)}) {  // the second runs past the first chunk
      addPage(connection, bytes, bytes);
      EXPECT_EQ(std::filesystem::file_size(log) % kWalRoomChunk == 0, room) << std::filesystem::file_size(log);
      EXPECT_EQ(holdsFramesAlone(log), !room) << std::filesystem::file_size(log);
    }
    EXPECT_GT(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kWalRoomChunk));
    EXPECT_EQ(ConnectionTestAccount::scalar(account.files().company(), "SELECT count(*) FROM Page"), "2");
  }
}

// Two connections write the log in turn, each past the room it made itself, so that each finds
// the other's frames where its own room ended; then the machine "stops": the files are copied
// as they stand, without the checkpoint a close makes, and read back through recovery.
TEST(WalRoomVfsTest, EveryCommitOfConnectionsTakingTurnsOutlivesACrash) {
  ConnectionTestAccount account{kCompanySql, kOtherSql, kOtherSql};
  Connection first;
  Connection second;
  first.open(account.connectionString());
  second.open(account.connectionString());
  giveLogsRoom(first);
  giveLogsRoom(second);
  constexpr int kPages = 12;
  constexpr int kBytes = 200 * 1000;
  for (int n = 1; n <= kPages; ++n) addPage(n % 2 == 1 ? first : second, n, kBytes);

  ConnectionTestAccount crashed{"", "", ""};
  const std::filesystem::path copy = crashed.files().folder / "copy.db";
  std::filesystem::copy_file(account.files().company(), copy);
  std::filesystem::copy_file(logOf(account.files().company()), logOf(copy));
  EXPECT_EQ(ConnectionTestAccount::scalar(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(
      ConnectionTestAccount::scalar(copy, "SELECT count(*) || ' ' || sum(n) || ' ' || sum(length(body)) FROM Page"),
      std::to_string(kPages) + " " + std::to_string(kPages * (kPages + 1) / 2) + " " + std::to_string(kPages * kBytes));
}

// Another connection checkpoints the log and cuts it to nothing; the connection that had given it
// room finds that when the log starts again from its head, and gives it room anew.
TEST(WalRoomVfsTest, ALogCutShortByAnotherConnectionIsGivenRoomAgain) {
  ConnectionTestAccount account{kCompanySql, kOtherSql, kOtherSql};
  Connection connection;
  connection.open(account.connectionString());
  giveLogsRoom(connection);
  const std::filesystem::path log = logOf(account.files().company());
  addPage(connection, 1, 100);
  ASSERT_EQ(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kWalRoomChunk));

  ConnectionTestAccount::run(account.files().company(), "PRAGMA wal_checkpoint(TRUNCATE)");
  ASSERT_EQ(std::filesystem::file_size(log), 0u);
  addPage(connection, 2, 100);
  EXPECT_EQ(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kWalRoomChunk));
  EXPECT_EQ(ConnectionTestAccount::scalar(account.files().company(), "SELECT count(*) FROM Page"), "2");
}

// Near a full disk the room of a MiB cannot be written: the commit writes its frames alone, and
// what it wrote of the room is given back for the commits after it. A commit whose frames do not
// fit fails as a full disk fails, and leaves the connection to go on.
TEST(WalRoomVfsTest, WithLittleRoomLeftACommitNeedsRoomForItsFramesAlone) {
  ConnectionTestAccount account{kCompanySql, kOtherSql, kOtherSql};
  const LittleDisk disk(account.files().folder, 400 * 1024);
  Connection connection;
  connection.open(account.connectionString());
  giveLogsRoom(connection);
  const std::filesystem::path log = logOf(account.files().company());

  addPage(connection, 1, 100 * 1000);
  EXPECT_TRUE(holdsFramesAlone(log)) << std::filesystem::file_size(log);
  addPage(connection, 2, 100 * 1000);
  EXPECT_TRUE(holdsFramesAlone(log)) << std::filesystem::file_size(log);
  EXPECT_EQ(sqlite3_exec(sqliteHandle(connection), "INSERT INTO Page VALUES (3, randomblob(400 * 1000))", nullptr,
                         nullptr, nullptr),
            SQLITE_FULL);
  addPage(connection, 4, 1000);
  EXPECT_EQ(ConnectionTestAccount::scalar(account.files().company(), "SELECT group_concat(n) FROM Page"), "1,2,4");
}

}  // namespace
}  // namespace corvane::db
