#include "platform/db/WalRoomVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionHandle.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

const char* const kCompanySql = "PRAGMA journal_mode=WAL; CREATE TABLE Page (n int, body blob);";
const char* const kOtherSql = "PRAGMA journal_mode=WAL;";

std::filesystem::path logOf(const std::filesystem::path& database) { return database.string() + "-wal"; }

void exec(Connection& connection, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(sqliteHandle(connection), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

// A row of `bytes` random bytes, committed on its own.
void addPage(Connection& connection, int n, int bytes) {
  exec(connection, "INSERT INTO Page VALUES (" + std::to_string(n) + ", randomblob(" + std::to_string(bytes) + "))");
}

TEST(WalRoomVfsTest, ALogGrowsByWholeChunks) {
  ConnectionTestAccount account{kCompanySql, kOtherSql, kOtherSql};
  Connection connection;
  connection.open(account.connectionString());
  const std::filesystem::path log = logOf(account.files().company());

  addPage(connection, 1, 100);
  EXPECT_EQ(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kWalRoomChunk));
  addPage(connection, 2, static_cast<int>(kWalRoomChunk));  // its frames run past the first chunk
  EXPECT_EQ(std::filesystem::file_size(log) % kWalRoomChunk, 0u);
  EXPECT_GT(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kWalRoomChunk));
  EXPECT_EQ(ConnectionTestAccount::scalar(account.files().company(), "SELECT count(*) FROM Page"), "2");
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

}  // namespace
}  // namespace corvane::db
