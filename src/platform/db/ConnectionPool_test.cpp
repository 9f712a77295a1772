#include "platform/db/ConnectionPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/ConnectionHandle.h"
#include "platform/db/Recordset.h"
#include "platform/db/WalRoomVfs.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

const char* const kCompanySql =
    "CREATE TABLE Item (strCode varchar(20) PRIMARY KEY, strName nvarchar(50));INSERT INTO Item VALUES ('01', 'one');";
const char* const kSystemSql = "CREATE TABLE Task (cAuth_ID nvarchar(20));";

std::string scalar(Connection& connection, const std::string& sql) {
  Recordset rs;
  rs.open(sql, connection);
  return CStr(rs.field(0).value());
}

// Read past the translator, which knows no temp schema.
int tempObjectCount(Connection& connection) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(sqliteHandle(connection), "SELECT Count(*) FROM temp.sqlite_master", -1, &statement, nullptr);
  const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  return count;
}

class ConnectionPoolTest : public ::testing::Test {
 protected:
  // Deletes the account's folder and makes it again at the same path, its Item named 'remade'.
  void remakeAccount() {
    const AccountFiles& files = account.files();
    std::filesystem::remove_all(files.folder);
    std::filesystem::create_directory(files.folder);
    ConnectionTestAccount::run(
        files.company(),
        "CREATE TABLE Item (strCode varchar(20), strName nvarchar(50));INSERT INTO Item VALUES ('01', 'remade');");
    ConnectionTestAccount::run(files.system(), kSystemSql);
    ConnectionTestAccount::run(files.tempdb(), "");
  }

  ConnectionTestAccount account{kCompanySql, kSystemSql, ""};
  ConnectionPool pool;
};

TEST_F(ConnectionPoolTest, AReturnedConnectionServesTheNextLeaseOfTheSameAccount) {
  const Connection* first = nullptr;
  {
    PooledConnection lease = pool.acquire(account.connectionString());
    first = &*lease;
    EXPECT_EQ(scalar(*lease, "SELECT strName FROM Item"), "one");
  }
  EXPECT_EQ(pool.idleCount(), 1u);
  PooledConnection again = pool.acquire(account.connectionString());
  EXPECT_EQ(&*again, first);
  EXPECT_EQ(pool.idleCount(), 0u);
  PooledConnection second = pool.acquire(account.connectionString());  // the first is lent
  EXPECT_NE(&*second, first);
}

// A connection lent again serves request after request: from then on its log is given room (a
// chunk of zeros ahead of its frames, see WalRoomVfs.h), which its first lease does not pay for.
TEST_F(ConnectionPoolTest, AConnectionLentAgainGivesItsLogRoom) {
  const std::filesystem::path log = account.files().company().string() + "-wal";
  for (const std::string code : {"02", "03"}) {
    SCOPED_TRACE("lease with " + code);
    PooledConnection lease = pool.acquire(account.connectionString());
    lease->execute("INSERT INTO Item VALUES ('" + code + "', 'more')");
    const bool lentAgain = code == "03";
    EXPECT_EQ(std::filesystem::file_size(log) == static_cast<std::uintmax_t>(kWalRoomChunk), lentAgain)
        << std::filesystem::file_size(log);
  }
}

// A request's own connection and a second one lent while it is out (the row rights' outside a
// request) both come back and serve the next two leases: neither is opened again.
TEST_F(ConnectionPoolTest, TwoLeasesAtOnceBothComeBackAndServeTheNextTwo) {
  std::set<const Connection*> lent;
  {
    PooledConnection first = pool.acquire(account.connectionString());
    PooledConnection second = pool.acquire(account.connectionString());
    lent = {&*first, &*second};
  }
  EXPECT_EQ(pool.idleCount(), 2u);
  PooledConnection first = pool.acquire(account.connectionString());
  PooledConnection second = pool.acquire(account.connectionString());
  EXPECT_EQ((std::set<const Connection*>{&*first, &*second}), lent);
  EXPECT_EQ(pool.idleCount(), 0u);
}

// The request connection is found by the account its connection string names, however spelled,
// on the thread that serves the request, while the request's scope lives and the connection is
// open; an inner request of another account leaves the outer one's in place. Each request is told
// from every other by its number, 0 outside every request.
TEST_F(ConnectionPoolTest, ARequestConnectionServesReadersOfItsAccountOnItsThread) {
  ConnectionTestAccount other{kCompanySql, kSystemSql, ""};
  const std::string folder = account.files().folder.string();
  const std::string spellings[] = {account.connectionString(), "Data Source='" + folder + "'",
                                   "data source=N'" + folder + "';Locale Identifier=2052"};
  EXPECT_EQ(requestConnection(account.connectionString()), nullptr);
  EXPECT_EQ(servedRequest(), 0u);
  PooledConnection outer = pool.acquire(account.connectionString());
  std::set<std::uint64_t> requests;
  {
    const RequestConnectionScope outerRequest(*outer, "Data Source=N'" + folder + "'");
    const std::uint64_t outerNumber = servedRequest();
    requests.insert(outerNumber);
    for (const std::string& spelling : spellings) EXPECT_EQ(requestConnection(spelling), &*outer) << spelling;
    EXPECT_EQ(requestConnection(other.connectionString()), nullptr);
    EXPECT_EQ(requestConnection("Data Source=;"), nullptr);
    const Connection* elsewhere = &*outer;
    std::thread([&] { elsewhere = requestConnection(account.connectionString()); }).join();
    EXPECT_EQ(elsewhere, nullptr);
    {
      PooledConnection inner = pool.acquire(other.connectionString());
      const RequestConnectionScope innerRequest(*inner, other.connectionString());
      EXPECT_EQ(requestConnection(other.connectionString()), &*inner);
      EXPECT_EQ(requestConnection(account.connectionString()), &*outer);
      requests.insert(servedRequest());
    }
    EXPECT_EQ(servedRequest(), outerNumber);
    EXPECT_EQ(requestConnection(other.connectionString()), nullptr);
    outer->close();
    EXPECT_EQ(requestConnection(account.connectionString()), nullptr);
  }
  EXPECT_EQ(requestConnection(account.connectionString()), nullptr);
  EXPECT_EQ(servedRequest(), 0u);
  PooledConnection next = pool.acquire(account.connectionString());
  const RequestConnectionScope nextRequest(*next, account.connectionString());
  requests.insert(servedRequest());
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests.contains(0));
}

TEST_F(ConnectionPoolTest, AnotherAccountNeverGetsTheConnection) {
  ConnectionTestAccount other{
      "CREATE TABLE Item (strCode varchar(20), strName nvarchar(50));INSERT INTO Item VALUES ('01', 'other');",
      kSystemSql, ""};
  { PooledConnection lease = pool.acquire(account.connectionString()); }
  PooledConnection lease = pool.acquire(other.connectionString());
  EXPECT_EQ(scalar(*lease, "SELECT strName FROM Item"), "other");
  EXPECT_EQ(pool.idleCount(), 1u);
}

TEST_F(ConnectionPoolTest, AConnectionComesBackWithoutTransactionAndWithDefaultTimeouts) {
  {
    PooledConnection lease = pool.acquire(account.connectionString(), 60);
    lease->setCommandTimeout(5);
    lease->beginTrans();
    lease->execute("UPDATE Item SET strName = 'changed'");
  }
  PooledConnection lease = pool.acquire(account.connectionString());
  EXPECT_FALSE(lease->inTransaction());
  EXPECT_EQ(lease->commandTimeout(), kDefaultCommandTimeout);
  EXPECT_EQ(scalar(*lease, "SELECT strName FROM Item"), "one");
}

// Whether or not a query read the temp schema's version first (which lets an untouched temp
// schema go without being read again), a connection comes back for reuse only without temp
// objects of its own.
TEST_F(ConnectionPoolTest, AConnectionWithTempObjectsOfItsOwnIsClosedNotReused) {
  struct Case {
    const char* sql;
    bool reused;
  };
  const Case cases[] = {
      {"", true},
      {"CREATE TEMP TABLE mine (x int)", false},
      {"CREATE TEMP VIEW mine AS SELECT 1", false},
      {"CREATE TEMP TABLE mine (x int); DROP TABLE mine", true},
      {"BEGIN; CREATE TEMP TABLE mine (x int)", true},  // rolled back as it comes back
  };
  for (const bool queriedFirst : {false, true}) {
    for (const Case& c : cases) {
      pool.clear();
      {
        PooledConnection lease = pool.acquire(account.connectionString());
        if (queriedFirst) {
          EXPECT_EQ(scalar(*lease, "SELECT strName FROM Item"), "one");
        }
        ASSERT_EQ(sqlite3_exec(sqliteHandle(*lease), c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
      }
      EXPECT_EQ(pool.idleCount(), c.reused ? 1u : 0u) << c.sql << " queried first: " << queriedFirst;
      PooledConnection lease = pool.acquire(account.connectionString());
      EXPECT_EQ(tempObjectCount(*lease), 0) << c.sql;
    }
  }
}

TEST_F(ConnectionPoolTest, AFolderDeletedAndMadeAgainGetsNewConnectionsAndTheOldAreClosed) {
  const std::string connectionString = account.connectionString();
  { PooledConnection lease = pool.acquire(connectionString); }
  ASSERT_EQ(pool.idleCount(), 1u);
  remakeAccount();
  PooledConnection lease = pool.acquire(connectionString);
  EXPECT_EQ(scalar(*lease, "SELECT strName FROM Item"), "remade");
  EXPECT_EQ(pool.idleCount(), 1u);  // the old one is only closed when a connection comes back
  { PooledConnection other = pool.acquire(connectionString); }
  EXPECT_EQ(pool.idleCount(), 1u);  // the old one closed, the returned one kept
}

// A connection lent before its folder was made again comes back after one of the new files: the
// files are looked at, the stale one is closed and the new one kept.
TEST_F(ConnectionPoolTest, AConnectionOfFilesMadeAgainWhileLentIsClosedWhenItComesBack) {
  const std::string connectionString = account.connectionString();
  std::optional<PooledConnection> stale = pool.acquire(connectionString);
  remakeAccount();
  const Connection* remade = nullptr;
  {
    PooledConnection lease = pool.acquire(connectionString);
    remade = &*lease;
  }
  stale.reset();
  EXPECT_EQ(pool.idleCount(), 1u);
  PooledConnection lease = pool.acquire(connectionString);
  EXPECT_EQ(&*lease, remade);
  EXPECT_EQ(scalar(*lease, "SELECT strName FROM Item"), "remade");
}

// A request looks at its account's files once, when its own connection is lent: another lease of
// the account in the request takes them as they were then, and the next request looks again.
TEST_F(ConnectionPoolTest, ARequestLooksAtItsAccountFilesOnce) {
  const std::string connectionString = account.connectionString();
  {
    PooledConnection first = pool.acquire(connectionString);
    PooledConnection second = pool.acquire(connectionString);
  }
  PooledConnection own = pool.acquire(connectionString);
  {
    const RequestConnectionScope request(own, connectionString);
    remakeAccount();
    PooledConnection other = pool.acquire(connectionString);
    EXPECT_EQ(scalar(*other, "SELECT strName FROM Item"), "one");
  }
  PooledConnection next = pool.acquire(connectionString);
  EXPECT_EQ(scalar(*next, "SELECT strName FROM Item"), "remade");
}

TEST_F(ConnectionPoolTest, AMissingAccountRaisesAsAnOpenDoes) {
  EXPECT_THROW(pool.acquire("Data Source=/nonexistent/corvane-account;"), RuntimeError);
  EXPECT_EQ(pool.idleCount(), 0u);
}

}  // namespace
}  // namespace corvane::db
