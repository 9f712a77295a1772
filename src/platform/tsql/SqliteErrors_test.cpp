/*
 * Checks that raiseSqliteError turns SQLite failures into RuntimeError numbers and descriptions in
 * SQL Server's wording. The constraint cases run T-SQL on a TsqlTestDatabase. The busy and
 * read-only cases run translated statements on raw connections to a temporary file. The full,
 * nesting and statement-error cases call raiseSqliteError directly with the code SQLite returned.
 * Where a statement is run and succeeds, ADD_FAILURE records it and the test goes on to the next
 * case.
 */
#include "platform/tsql/SqliteErrors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/com/RuntimeError.h"
#include "platform/tsql/ErrorTexts.h"
#include "support/TsqlTestDatabase.h"

namespace corvane::db {
namespace {

TEST(SqliteErrors, SaysConstraintViolationsInSqlServerWords) {
  // Each case pairs a statement the test database refuses with the exact description expected. Key
  // violations name the object as dbo.table, while NULL violations name the bare table and end
  // with the statement's verb, INSERT or UPDATE.
  static const struct {
    const char* tsql;
    const char* description;
  } kCases[] = {
      {"insert into KX_OperationType (intType, strCode, strName) values (1, N'101', N'Other')",
       "Violation of PRIMARY KEY constraint 'PK_KX_OPERATIONTYPE'. Cannot insert duplicate key in object "
       "'dbo.KX_OperationType'."},
      {"update KX_OperationType set strCode = N'201' where strCode = N'202'",
       "Violation of PRIMARY KEY constraint 'PK_KX_OPERATIONTYPE'. Cannot insert duplicate key in object "
       "'dbo.KX_OperationType'."},
      {"insert into KX_OperationType (intType, strCode, strName) values (1, N'301', N'LOAN')",
       "Cannot insert duplicate key row in object 'dbo.KX_OperationType' with unique index 'IX_KX_OperationType'."},
      {"insert into KX_LoanVouch (GUID, strVouchID) values (N'{N}', N'l001')",
       "Violation of UNIQUE KEY constraint 'UQ_KX_LoanVouch_strVouchID'. Cannot insert duplicate key in object "
       "'dbo.KX_LoanVouch'."},
      {"insert into KX_LoanVouch (AutoID, GUID) values (1, N'{N}')",
       "Violation of PRIMARY KEY constraint 'PK_KX_LoanVouch'. Cannot insert duplicate key in object "
       "'dbo.KX_LoanVouch'."},
      {"insert into KX_OperationType (intType, strName) values (1, N'New')",
       "Cannot insert the value NULL into column 'strCode', table 'KX_OperationType'; column does not allow nulls. "
       "INSERT fails."},
      {"update tempdb..vqtmpA set ccode = NULL",
       "Cannot insert the value NULL into column 'ccode', table 'vqtmpA'; column does not allow nulls. UPDATE fails."},
      {"Delete KX_OperationType Where strCode = N'101'",
       "The DELETE statement conflicted with the REFERENCE constraint \"FK_KX_LoanVouch_KX_OperationType\". The "
       "conflict occurred in database \"company\", table \"dbo.KX_LoanVouch\", column 'strTypeCode'."},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) {
    try {
      database.rows(c.tsql);
      ADD_FAILURE() << c.tsql << " ran";
    } catch (const RuntimeError& e) {
      // Every constraint case shares the one number kDbConstraint, so only the description tells
      // the cases apart.
      EXPECT_EQ(e.number(), errnum::kDbConstraint) << c.tsql;
      EXPECT_EQ(e.description(), c.description) << c.tsql;
    }
  }
  // A refused statement changes nothing.
  EXPECT_EQ(database.rows("select count(*) from KX_OperationType"), "3");
}

TEST(SqliteErrors, ReportsABusyDatabaseAsATimeout) {
  // The process id keeps parallel runs from sharing the file, and removing it first keeps a
  // leftover from an earlier run from already holding table t.
  const auto path =
      std::filesystem::temp_directory_path() / ("corvane_sqlite_errors_busy_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  sqlite3* holder = nullptr;
  sqlite3* waiter = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(path.c_str(), &waiter), SQLITE_OK);
  // holder creates the table and then opens an exclusive transaction that it keeps until it
  // closes, so waiter's read meets a locked file and must fail as a timeout.
  sqlite3_exec(holder, "CREATE TABLE t (a int); BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
  try {
    CatalogMemo memo;
    // A fresh CatalogMemo and no parameters: the lock is the only reason this read can fail.
    TsqlTranslator::shared().translate(waiter, "select count(*) from t", nullptr, memo)->run(waiter, {});
    ADD_FAILURE() << "read a locked database";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), errnum::kDbTimeout);
    EXPECT_EQ(e.description(), "Query timeout expired");
  }
  // Closing holder ends its open transaction, and removing the file afterwards leaves nothing for
  // the next run.
  sqlite3_close(waiter);
  sqlite3_close(holder);
  std::filesystem::remove(path);
}

// A database that cannot be written, for want of rights or of room, is reported in the layer's own
// words, which the error replies show in the user's language.
TEST(SqliteErrors, ReportsAReadOnlyOrFullDatabaseInItsOwnWords) {
  const auto path =
      std::filesystem::temp_directory_path() / ("corvane_sqlite_errors_write_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  sqlite3* writer = nullptr;
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  // max_page_count caps the file at four pages on writer's connection alone, so the filling insert
  // below runs out of room with SQLITE_FULL without filling a real disk.
  sqlite3_exec(writer, "CREATE TABLE t (a text); PRAGMA max_page_count = 4;", nullptr, nullptr, nullptr);
  // reader is opened read-only, so the translated insert is refused as a read-only database rather
  // than for lack of room.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  try {
    CatalogMemo memo;
    TsqlTranslator::shared().translate(reader, "insert into t values (N'x')", nullptr, memo)->run(reader, {});
    ADD_FAILURE() << "wrote a read-only database";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), errnum::kDbStatement);
    EXPECT_EQ(e.description(), kReadOnlyText);
  }
  // There are 2000 rows of 200 hex characters each, about 400,000 bytes, far more than four pages
  // hold.
  const char* const filling =
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c LIMIT 2000) INSERT INTO t SELECT hex(randomblob(100)) FROM c";
  const int rc = sqlite3_exec(writer, filling, nullptr, nullptr, nullptr);
  ASSERT_EQ(rc, SQLITE_FULL);
  try {
    // sqlite3_exec only answers a code, so the error is raised here from that code and writer's
    // message.
    raiseSqliteError(writer, rc, filling);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), errnum::kDbStatement);
    EXPECT_EQ(e.description(), kDiskFullText);
  }
  sqlite3_close(reader);
  sqlite3_close(writer);
  std::filesystem::remove(path);
}

// SQLite's own limits on nesting are reported in the layer's own words.
TEST(SqliteErrors, ReportsAStatementNestedTooDeeplyInItsOwnWords) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
  // Both statements nest deeper than SQLite's default expression depth of 1000: one with 1200
  // parentheses, the other with 1100 chained additions.
  const std::string statements[] = {
      "select " + std::string(1200, '(') + "1" + std::string(1200, ')'),
      "select 1" +
          [] {
            std::string terms;
            for (int i = 0; i < 1100; ++i) terms += "+1";
            return terms;
          }(),
  };
  for (const std::string& sql : statements) {
    const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    // Streaming sqlite3_errmsg means an unexpected failure shows SQLite's own text.
    ASSERT_EQ(rc, SQLITE_ERROR) << sqlite3_errmsg(handle);
    try {
      raiseSqliteError(handle, rc, sql);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), errnum::kDbStatement);
      EXPECT_EQ(e.description(), kTooDeepText);
    }
  }
  sqlite3_close(handle);
}

TEST(SqliteErrors, SaysStatementErrorsInSqlServerWords) {
  // Unlike the constraint cases, these differ in number: a missing table gives kDbNotFound, and
  // the rest give kDbStatement.
  static const struct {
    const char* sql;
    std::int32_t number;
    const char* description;
  } kCases[] = {
      {"select * from Missing", errnum::kDbNotFound, "Invalid object name 'Missing'."},
      {"select missing from KX_IOItem", errnum::kDbStatement, "Invalid column name 'missing'."},
      {"select nofunction(1)", errnum::kDbStatement, "'nofunction' is not a recognized built-in function name."},
      {"select from where", errnum::kDbStatement, "Incorrect syntax near 'from'."},
      {"create table KX_IOItem (a int)", errnum::kDbStatement,
       "There is already an object named 'KX_IOItem' in the database."},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(database.db(), c.sql, -1, &statement, nullptr);
    // When preparing fails, the statement is null, which sqlite3_finalize accepts as a no-op. The
    // connection's message therefore stays for raiseSqliteError.
    sqlite3_finalize(statement);
    ASSERT_NE(rc, SQLITE_OK) << c.sql;
    try {
      raiseSqliteError(database.db(), rc, c.sql);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << c.sql;
      EXPECT_EQ(e.description(), c.description) << c.sql;
    }
  }
}

}  // namespace
}  // namespace corvane::db
