#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include "platform/com/RuntimeError.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

class TransactionTest : public ::testing::Test {
 protected:
  ConnectionTestAccount account{"CREATE TABLE Item (strCode varchar(20) PRIMARY KEY);", "", ""};
  Connection connection;

  void SetUp() override { connection.open(account.connectionString()); }
  std::string items() const {
    return ConnectionTestAccount::scalar(account.files().company(), "SELECT group_concat(strCode) FROM Item");
  }
  void insert(const char* code) { connection.execute(std::string("INSERT INTO Item VALUES ('") + code + "')"); }
};

TEST_F(TransactionTest, RollsBackWhenLeftWithoutACommit) {
  try {
    Transaction transaction(connection);
    insert("01");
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
    transaction.commit();  // once ended, nothing is left to do
    transaction.rollback();
  }
  EXPECT_EQ("01", items());
}

TEST_F(TransactionTest, AMovedScopeOwnsTheTransaction) {
  {
    Transaction first(connection);
    insert("01");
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
  const Case cases[] = {
      {"released: its work stays", LeaveSavepoint::Release, "01,02,03"},
      {"rolled back: its work goes", LeaveSavepoint::Rollback, "01,03"},
      {"left by an exception: its work goes", LeaveSavepoint::Raise, "01,03"},
      {"left without a release: its work goes", LeaveSavepoint::Return, "01,03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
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

TEST_F(TransactionTest, SavepointsNestAsScopes) {
  Transaction transaction(connection);
  {
    Savepoint outer(connection);
    insert("01");
    {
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
  EXPECT_EQ("", items());
}

}  // namespace
}  // namespace corvane::db
