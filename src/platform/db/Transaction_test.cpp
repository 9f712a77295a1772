/*
 * Tests the scoped Transaction and Savepoint against a fresh test account whose company file holds
 * one Item table. Each test writes through the fixture's connection and checks the outcome with
 * items(), which reads the company file through ConnectionTestAccount::scalar. The tests cover
 * rollback when a scope is left, commit, moved and joined scopes, the four ways a savepoint can
 * end, nesting, a refused statement inside a savepoint, and the kErrNoTransaction errors. One test
 * puts a counting file layer in front of the write-ahead-log layer to show that savepoint pages
 * stay in memory.
 */
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/com/RuntimeError.h"
#include "platform/db/WalRoomVfs.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

class TransactionTest : public ::testing::Test {
 protected:
  // The primary key lets a repeated code be refused, which the refused-statement test relies on.
  // The other two files are left empty.
  ConnectionTestAccount account{"CREATE TABLE Item (strCode varchar(20) PRIMARY KEY);", "", ""};
  Connection connection;

  void SetUp() override { connection.open(account.connectionString()); }
  std::string items() const {
    // With no rows, group_concat gives NULL, which the tests expect as "".
    return ConnectionTestAccount::scalar(account.files().company(), "SELECT group_concat(strCode) FROM Item");
  }
  void insert(const char* code) { connection.execute(std::string("INSERT INTO Item VALUES ('") + code + "')"); }
};

TEST_F(TransactionTest, RollsBackWhenLeftWithoutACommit) {
  try {
    Transaction transaction(connection);
    insert("01");
    // The throw leaves the scope without a commit, so the destructor rolls back "01".
    throw RuntimeError(errnum::kBusiness, "failed half-way");
  } catch (const RuntimeError&) {
  }
  EXPECT_FALSE(connection.inTransaction());
  {
    Transaction transaction(connection);
    insert("02");
  }
  EXPECT_FALSE(connection.inTransaction());
  EXPECT_EQ("", items());
}

TEST_F(TransactionTest, CommitKeepsTheWritesAndEndsTheScope) {
  {
    Transaction transaction(connection);
    insert("01");
    transaction.commit();
    EXPECT_FALSE(connection.inTransaction());
    // After commit, owned_ is false, so a second commit and a rollback do nothing.
    transaction.commit();  // once ended, nothing is left to do
    transaction.rollback();
  }
  EXPECT_EQ("01", items());
}

TEST_F(TransactionTest, AMovedScopeOwnsTheTransaction) {
  {
    Transaction first(connection);
    insert("01");
    // The move clears first's owned_, so only second's destructor can roll back. In the next block
    // that rolls back "02".
    Transaction second(std::move(first));
    second.commit();
  }
  {
    Transaction first(connection);
    insert("02");
    Transaction second(std::move(first));
  }
  EXPECT_EQ("01", items());
}

TEST_F(TransactionTest, AJoinedScopeLeavesTheTransactionToItsOwner) {
  Transaction outer(connection);
  insert("01");
  {
    // A transaction is already open, so inner does not own it: neither its destructor nor its
    // commit touches the transaction.
    Transaction inner = Transaction::joinOrBegin(connection);
    insert("02");
  }
  EXPECT_TRUE(connection.inTransaction()) << "leaving the joined scope does not roll back";
  {
    Transaction inner = Transaction::joinOrBegin(connection);
    inner.commit();
  }
  EXPECT_TRUE(connection.inTransaction()) << "nor does its commit end the owner's";
  outer.commit();
  EXPECT_EQ("01,02", items());

  {
    // No transaction is open here, so this scope begins and owns one, and leaving the scope rolls
    // back "03".
    Transaction own = Transaction::joinOrBegin(connection);
    insert("03");
  }
  EXPECT_EQ("01,02", items()) << "without an open transaction it begins and rolls back its own";
}

enum class LeaveSavepoint { Release, Rollback, Raise, Return };

TEST_F(TransactionTest, ASavepointKeepsItsWorkWhenReleasedAndUndoesItOtherwiseWhileTheTransactionGoesOn) {
  struct Case {
    const char* title;
    LeaveSavepoint leave;
    const char* itemsAfter;  // committed at the end
  };
  // "02" is written inside the savepoint; only Release keeps it, while "01" and "03" lie outside
  // it.
  const Case cases[] = {
      {"released: its work stays", LeaveSavepoint::Release, "01,02,03"},
      {"rolled back: its work goes", LeaveSavepoint::Rollback, "01,03"},
      {"left by an exception: its work goes", LeaveSavepoint::Raise, "01,03"},
      {"left without a release: its work goes", LeaveSavepoint::Return, "01,03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // This runs before the case's Transaction is made, so each case starts with an empty table.
    connection.execute("DELETE FROM Item");
    Transaction transaction(connection);
    insert("01");
    try {
      Savepoint savepoint(connection);
      insert("02");
      if (c.leave == LeaveSavepoint::Release) savepoint.release();
      if (c.leave == LeaveSavepoint::Rollback) savepoint.rollback();
      if (c.leave == LeaveSavepoint::Raise) throw RuntimeError(errnum::kBusiness, "failed half-way");
    } catch (const RuntimeError&) {
    }
    ASSERT_TRUE(connection.inTransaction());
    insert("03");
    transaction.commit();
    EXPECT_EQ(c.itemsAfter, items());
  }
}

// The files SQLite opens for savepoints to keep the former content of the pages they change, counted
// while a scope lives: a file layer of its own, found first under the name connections open
// theirs by, counts them, then opens them through the layer it stands in front of.
class SavepointFiles {
 public:
  // The copy keeps every method of the underlying layer. pAppData lets the static open find this
  // object, and registering it as the default places it ahead of the layer of the same name.
  SavepointFiles() : underlying_(sqlite3_vfs_find(walRoomVfsName())), counting_(*underlying_) {
    counting_.pAppData = this;
    counting_.xOpen = open;
    sqlite3_vfs_register(&counting_, 1);
  }
  // Unregistering comes first because SQLite keeps a pointer to counting_ while it is registered.
  ~SavepointFiles() { sqlite3_vfs_unregister(&counting_); }
  SavepointFiles(const SavepointFiles&) = delete;
  SavepointFiles& operator=(const SavepointFiles&) = delete;

  int opened() const { return opened_; }

 private:
  // Counts only the files opened for savepoints, then opens every file through the underlying
  // layer as it would have been.
  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<SavepointFiles*>(vfs->pAppData);
    if ((flags & SQLITE_OPEN_SUBJOURNAL) != 0) ++self->opened_;
    return self->underlying_->xOpen(self->underlying_, name, file, flags, outFlags);
  }

  sqlite3_vfs* underlying_;
  sqlite3_vfs counting_;
  int opened_ = 0;
};

// A writing func's savepoint changes some twenty pages; the savepoint keeps their former content
// in memory rather than in a temporary file made, written and deleted for it.
TEST(SavepointPages, StayInMemory) {
  // 100 rows of about 1000 characters each, so the update inside the savepoint changes many pages.
  const ConnectionTestAccount account(
      "PRAGMA journal_mode=WAL; CREATE TABLE Page (n int PRIMARY KEY, filler text);WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 100) INSERT INTO Page SELECT n, printf('%.1000c', 'x') FROM k;",
      "", "");
  // Made before the connection opens, so the connection's files are opened through the counting
  // layer.
  const SavepointFiles files;
  Connection connection;
  connection.open(account.connectionString());
  Transaction transaction(connection);
  {
    Savepoint savepoint(connection);
    connection.execute("UPDATE Page SET filler = Replace(filler, 'x', 'y')");
    savepoint.release();
  }
  transaction.commit();
  EXPECT_EQ(files.opened(), 0);
  EXPECT_EQ(
      ConnectionTestAccount::scalar(account.files().company(), "SELECT count(*) FROM Page WHERE filler LIKE 'y%'"),
      "100");
}

TEST_F(TransactionTest, SavepointsNestAsScopes) {
  Transaction transaction(connection);
  {
    Savepoint outer(connection);
    insert("01");
    {
      // Left without a release, this undoes only "02". The outer savepoint and "01" are
      // unaffected.
      Savepoint inner(connection);
      insert("02");
    }
    {
      Savepoint inner(connection);
      insert("03");
      inner.release();
    }
    outer.release();
  }
  transaction.commit();
  EXPECT_EQ("01,03", items());
}

TEST_F(TransactionTest, AStatementRefusedInsideASavepointLeavesTheTransactionToGoOn) {
  Transaction transaction(connection);
  insert("01");
  {
    Savepoint savepoint(connection);
    insert("02");
    // "01" is already in the table, so the insert is refused, yet the transaction stays open for
    // the rollback to the savepoint.
    EXPECT_THROW(insert("01"), RuntimeError) << "the key is taken";
    ASSERT_TRUE(connection.inTransaction());
    savepoint.rollback();
  }
  insert("03");
  transaction.commit();
  EXPECT_EQ("01,03", items());
}

TEST_F(TransactionTest, ASavepointNeedsAnOpenTransactionAndSaysWhenItsTransactionWasEnded) {
  try {
    Savepoint savepoint(connection);
    ADD_FAILURE() << "a savepoint began outside a transaction";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(kErrNoTransaction, error.number());
  }
  EXPECT_FALSE(connection.inTransaction());

  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "release" : "rollback");
    Transaction transaction(connection);
    Savepoint savepoint(connection);
    insert("01");
    // With the transaction gone, release and rollback both raise kErrNoTransaction. The
    // destructors then find no transaction and do nothing.
    connection.rollbackTrans();  // as the database does after some failures
    try {
      if (release) savepoint.release();
      if (!release) savepoint.rollback();
      ADD_FAILURE() << "the savepoint ended as if its work were in the transaction";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(kErrNoTransaction, error.number());
    }
    EXPECT_FALSE(connection.inTransaction());
  }
  // Nothing was committed in either loop case.
  EXPECT_EQ("", items());
}

}  // namespace
}  // namespace corvane::db
