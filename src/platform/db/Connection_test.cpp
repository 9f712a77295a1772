#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/ConnectionHandle.h"
#include "platform/db/Recordset.h"
#include "support/ConnectionTestAccount.h"
#include "support/ErrorNumber.h"

namespace corvane::db {
namespace {

using namespace std::chrono_literals;

TEST(ConnectionStringTest, ReadsValuesInEveryQuotingStyle) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<std::string> expected;
  };
  static const Case cases[] = {
      {"Data Source=/accounts/001;", "Data Source", "/accounts/001"},
      {"data source = /accounts/001 ", "DATA SOURCE", "/accounts/001"},
      {"Provider=x;Data Source=N'/a;b';User ID=sa", "Data Source", "/a;b"},
      {"Provider=x;Data Source=N'/a;b';User ID=sa", "User ID", "sa"},
      {"Data Source='it''s';", "Data Source", "it's"},
      {"Data Source='''';", "Data Source", "'"},
      {"Data Source='/a;b", "Data Source", "/a;b"},  // a quote left open runs to the end
      {"Data Source='x''", "Data Source", "x'"},
      {"Data Source=n'x'", "Data Source", "x"},
      {"Data Source=\"q;r\";Mode=1", "Mode", "1"},
      {";;Data Source=x;;", "Data Source", "x"},
      {"Name=Nancy;Data Source=x", "Name", "Nancy"},
      {"Data Source=", "Data Source", ""},
      {"Provider=x", "Data Source", std::nullopt},
      {"", "Data Source", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(connectionStringValue(c.text, c.key), c.expected) << c.text << " / " << c.key;
  }
}

const char* const kCompanySql =
    "CREATE TABLE Item (strCode varchar(20) PRIMARY KEY, strName nvarchar(50), ts int);CREATE TABLE ItemLog (strCode varchar(20));CREATE TRIGGER trItemLog AFTER UPDATE ON Item BEGIN  INSERT INTO ItemLog VALUES (new.strCode); INSERT INTO ItemLog VALUES (new.strCode); END;INSERT INTO Item VALUES ('01', 'one', 1), ('02', 'two', 2), ('03', 'three', 3);";
const char* const kSystemSql = "CREATE TABLE Operator (cUser_ID varchar(20), cUser_Name nvarchar(40));";
const char* const kTempSql = "PRAGMA journal_mode=WAL; CREATE TABLE Scratch (a int, b nvarchar(20));";

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTestAccount account{kCompanySql, kSystemSql, kTempSql};

  std::string companyValue(const std::string& sql) const {
    return ConnectionTestAccount::scalar(account.files().company(), sql);
  }
  std::string systemValue(const std::string& sql) const {
    return ConnectionTestAccount::scalar(account.files().system(), sql);
  }
  std::string tempValue(const std::string& sql) const {
    return ConnectionTestAccount::scalar(account.files().tempdb(), sql);
  }
};

TEST_F(ConnectionTest, OpensTheAccountWithItsJournalModes) {
  Connection connection;
  connection.open("Provider=x;Data Source=N'" + account.files().folder.string() + "'");
  EXPECT_TRUE(connection.isOpen());
  EXPECT_EQ(connection.execute("INSERT INTO vqsystem..Operator VALUES ('u1', 'Ann')"), 1);
  EXPECT_EQ(connection.execute("INSERT INTO tempdb..Scratch VALUES (1, 'x')"), 1);
  EXPECT_EQ(systemValue("SELECT cUser_Name FROM Operator"), "Ann");
  EXPECT_EQ(tempValue("SELECT b FROM Scratch"), "x");

  sqlite3* handle = sqliteHandle(connection);
  for (const char* pragma : {"PRAGMA main.journal_mode", "PRAGMA vqsystem.journal_mode", "PRAGMA tempdb.journal_mode",
                             "PRAGMA foreign_keys"}) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, pragma, -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const std::string value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    const std::string expected = std::string(pragma) == "PRAGMA foreign_keys" ? "0" : "wal";
    EXPECT_EQ(expected, value) << pragma;
  }
}

TEST_F(ConnectionTest, RefusesConnectionStringsThatNameNoAccount) {
  struct Case {
    std::string text;
    std::int32_t number;
  };
  const Case cases[] = {
      {"Provider=x;User ID=sa", errnum::kDbUnspecified},
      {"Data Source=;", errnum::kDbUnspecified},
      {"Data Source=" + (account.files().folder / "missing").string(), errnum::kDbUnspecified},
  };
  for (const Case& c : cases) {
    Connection connection;
    EXPECT_EQ(errorNumberOf([&] { connection.open(c.text); }), c.number) << c.text;
    EXPECT_FALSE(connection.isOpen());
  }
}

// An account is its three files, made together: a folder that lacks one of them (tempdb, whose
// catalogue the temp-table checks read, included) holds no account, and opening it makes none.
TEST(ConnectionOpenTest, RefusesAnAccountFolderThatLacksOneOfItsFiles) {
  const std::function<std::filesystem::path(const AccountFiles&)> fileOf[] = {
      &AccountFiles::company, &AccountFiles::system, &AccountFiles::tempdb};
  for (const auto& missing : fileOf) {
    ConnectionTestAccount account{kCompanySql, kSystemSql, kTempSql};
    const std::filesystem::path file = missing(account.files());
    std::filesystem::remove(file);
    Connection connection;
    try {
      connection.open(account.connectionString());
      ADD_FAILURE() << file << " is missing, and the account was opened";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), errnum::kDbUnspecified) << file;
      EXPECT_EQ(error.description(), "The account database '" + file.string() + "' does not exist.");
    }
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(ConnectionTest, MisuseRaisesTheLibraryNumbers) {
  Connection connection;
  EXPECT_EQ(errorNumberOf([&] { connection.execute("DELETE FROM Item"); }), kErrObjectClosed);
  EXPECT_EQ(errorNumberOf([&] { connection.beginTrans(); }), kErrObjectClosed);
  EXPECT_EQ(errorNumberOf([&] { connection.setCommandTimeout(-1); }), kErrInvalidArgument);
  connection.open(account.connectionString());
  EXPECT_EQ(errorNumberOf([&] { connection.open(account.connectionString()); }), kErrObjectOpen);
  EXPECT_EQ(errorNumberOf([&] { connection.commitTrans(); }), kErrNoTransaction);
  EXPECT_EQ(errorNumberOf([&] { connection.rollbackTrans(); }), kErrNoTransaction);
  connection.beginTrans();
  EXPECT_EQ(errorNumberOf([&] { connection.beginTrans(); }), kErrTransactionExists);
  EXPECT_TRUE(connection.inTransaction());
  connection.rollbackTrans();
  EXPECT_FALSE(connection.inTransaction());
}

void writeToAllThreeFiles(Connection& connection) {
  EXPECT_EQ(connection.execute("UPDATE Item SET strName = 'changed' WHERE strCode = '01'"), 1);
  EXPECT_EQ(connection.execute("INSERT INTO vqsystem..Operator VALUES ('u1', 'Ann')"), 1);
  EXPECT_EQ(connection.execute("INSERT INTO tempdb..Scratch VALUES (1, 'x')"), 1);
}

TEST_F(ConnectionTest, RollbackUndoesTheWritesInAllThreeFiles) {
  Connection connection;
  connection.open(account.connectionString());
  connection.beginTrans();
  writeToAllThreeFiles(connection);
  connection.rollbackTrans();
  EXPECT_EQ(companyValue("SELECT strName FROM Item WHERE strCode = '01'"), "one");
  EXPECT_EQ(companyValue("SELECT count(*) FROM ItemLog"), "0");
  EXPECT_EQ(systemValue("SELECT count(*) FROM Operator"), "0");
  EXPECT_EQ(tempValue("SELECT count(*) FROM Scratch"), "0");
}

// SQLite commits each file on its own: a transaction that wrote two files could stand in one and
// fail in the other. Its commit is refused before anything is committed, and the rollback that
// follows leaves every file as it was; a scratch transaction may write tempdb alone.
TEST_F(ConnectionTest, ACommitStoresTheWritesOfOneFileAndRefusesMore) {
  struct Case {
    const char* title;
    TransactionMode mode;
    std::vector<const char*> writes;
    bool committed;
  };
  const char* const company = "UPDATE Item SET strName = 'changed' WHERE strCode = '01'";
  const char* const system = "INSERT INTO vqsystem..Operator VALUES ('u1', 'Ann')";
  const char* const scratch = "INSERT INTO tempdb..Scratch VALUES (1, 'x')";
  const Case cases[] = {
      {"a writing one, the company database", TransactionMode::Write, {company}, true},
      {"a scratch one, tempdb", TransactionMode::Scratch, {scratch}, true},
      {"a reading one, the system database", TransactionMode::Read, {system}, true},
      {"all three", TransactionMode::Write, {company, system, scratch}, false},
      {"a writing one, tempdb (the company database is locked)", TransactionMode::Write, {scratch}, false},
      {"a writing one, the system database", TransactionMode::Write, {system}, false},
      {"a reading one, tempdb and the system database", TransactionMode::Read, {scratch, system}, false},
      {"a scratch one, the company database", TransactionMode::Scratch, {company}, false},
      {"a scratch one, tempdb and the company database", TransactionMode::Scratch, {scratch, company}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConnectionTestAccount each{kCompanySql, kSystemSql, kTempSql};
    Connection connection;
    connection.open(each.connectionString());
    connection.beginTrans(c.mode);
    for (const char* write : c.writes) EXPECT_EQ(connection.execute(write), 1) << write;
    if (c.committed) {
      connection.commitTrans();
    } else {
      EXPECT_EQ(errorNumberOf([&] { connection.commitTrans(); }), errnum::kDbUnspecified);
      EXPECT_TRUE(connection.inTransaction());
      connection.rollbackTrans();
    }
    const auto written = [&](const char* write) { return c.committed && std::ranges::count(c.writes, write) > 0; };
    EXPECT_EQ(ConnectionTestAccount::scalar(each.files().company(), "SELECT strName FROM Item WHERE strCode = '01'"),
              written(company) ? "changed" : "one");
    EXPECT_EQ(ConnectionTestAccount::scalar(each.files().system(), "SELECT count(*) FROM Operator"),
              written(system) ? "1" : "0");
    EXPECT_EQ(ConnectionTestAccount::scalar(each.files().tempdb(), "SELECT count(*) FROM Scratch"),
              written(scratch) ? "1" : "0");
  }
}

TEST_F(ConnectionTest, AConnectionReleasedInATransactionRollsItBack) {
  {
    Connection connection;
    connection.open(account.connectionString());
    connection.beginTrans();
    writeToAllThreeFiles(connection);
  }
  EXPECT_EQ(companyValue("SELECT strName FROM Item WHERE strCode = '01'"), "one");
  EXPECT_EQ(systemValue("SELECT count(*) FROM Operator"), "0");
}

TEST_F(ConnectionTest, RecordsAffectedCountsTheStatementsOwnRowsOnly) {
  struct Case {
    const char* sql;
    long affected;
  };
  // The update trigger writes two log rows per item; they do not count.
  static const Case cases[] = {
      {"UPDATE Item SET ts = ts + 1 WHERE strCode IN ('01', '02')", 2},
      {"UPDATE Item SET ts = 0 WHERE strCode = 'none'", 0},
      {"INSERT INTO Item VALUES ('04', 'four', 4)", 1},
      {"DELETE FROM Item WHERE strCode >= '03'", 2},
      {"INSERT INTO Item VALUES ('05', 'five', 5); INSERT INTO Item VALUES ('06', 'six', 6)", 2},
      {"SELECT * FROM Item", 0},
  };
  Connection connection;
  connection.open(account.connectionString());
  for (const Case& c : cases) EXPECT_EQ(connection.execute(c.sql), c.affected) << c.sql;
  EXPECT_EQ(companyValue("SELECT count(*) FROM ItemLog"), "4");
}

TEST_F(ConnectionTest, ABusyAccountRaisesTheTimeoutNumberAfterTheCommandTimeout) {
  Connection writer;
  writer.open(account.connectionString());
  writer.beginTrans();
  writer.execute("UPDATE Item SET ts = 9 WHERE strCode = '01'");

  Connection waiting;
  waiting.open(account.connectionString());
  waiting.setCommandTimeout(1);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(errorNumberOf([&] { waiting.beginTrans(); }), errnum::kDbTimeout);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 5s);
  EXPECT_FALSE(waiting.inTransaction());
  // The transaction holds the company database only: the system database stays writable.
  EXPECT_EQ(waiting.execute("INSERT INTO vqsystem..Operator VALUES ('u', 'x')"), 1);

  writer.commitTrans();
  waiting.beginTrans();
  EXPECT_EQ(waiting.execute("UPDATE Item SET ts = 10 WHERE strCode = '01'"), 1);
  waiting.commitTrans();
  EXPECT_EQ(companyValue("SELECT ts FROM Item WHERE strCode = '01'"), "10");
}

// A writing transaction takes the company database's write lock at its begin through a table it
// keeps from its first lookup; a table dropped since gives way to the table found now.
TEST(ConnectionWriteLockTest, AWriterWhoseLockTableWasDroppedLocksThroughTheTableFoundNow) {
  ConnectionTestAccount account{"CREATE TABLE First (a int); CREATE TABLE Item (strCode varchar(20));", kSystemSql,
                                kTempSql};
  Connection writer;
  writer.open(account.connectionString());
  writer.beginTrans();
  writer.commitTrans();
  for (const char* drop : {"DROP TABLE First", "DROP TABLE Item"}) {
    ConnectionTestAccount::run(account.files().company(), drop);
    writer.beginTrans();
    Connection waiting;
    waiting.open(account.connectionString());
    waiting.setCommandTimeout(1);
    EXPECT_EQ(errorNumberOf([&] { waiting.beginTrans(); }), errnum::kDbTimeout) << drop;
    writer.commitTrans();
  }
}

// A scratch transaction takes tempdb's write lock at its begin, and only that: a second scratch
// transaction waits for it, a writer of the company database does not.
TEST_F(ConnectionTest, AScratchTransactionLocksTempdbAlone) {
  Connection scratch;
  scratch.open(account.connectionString());
  scratch.beginTrans(TransactionMode::Scratch);
  Connection other;
  other.open(account.connectionString());
  other.setCommandTimeout(1);
  EXPECT_EQ(errorNumberOf([&] { other.beginTrans(TransactionMode::Scratch); }), errnum::kDbTimeout);
  EXPECT_EQ(errorNumberOf([&] { other.beginTrans(); }), 0);
  EXPECT_EQ(other.execute("UPDATE Item SET strName = 'changed' WHERE strCode = '01'"), 1);
  other.commitTrans();
  EXPECT_EQ(scratch.execute("INSERT INTO tempdb..Scratch VALUES (1, 'x')"), 1);
  scratch.commitTrans();
  EXPECT_EQ(tempValue("SELECT count(*) FROM Scratch"), "1");
}

TEST_F(ConnectionTest, ASecondWriterQueuesUntilTheFirstCommits) {
  Connection first;
  first.open(account.connectionString());
  first.beginTrans();
  first.execute("UPDATE Item SET ts = 20 WHERE strCode = '01'");

  auto second = std::async(std::launch::async, [this] {
    Connection connection;
    connection.open(account.connectionString());
    connection.setCommandTimeout(10);
    connection.beginTrans();
    connection.execute("UPDATE Item SET ts = ts + 1 WHERE strCode = '01'");
    connection.commitTrans();
  });
  std::this_thread::sleep_for(200ms);
  first.commitTrans();
  second.get();
  EXPECT_EQ(companyValue("SELECT ts FROM Item WHERE strCode = '01'"), "21");
}

// A reader and a writer on one account, each on a connection of its own, run side by side: the
// reader keeps the rows as they were when it began, the writer commits without waiting for it.
TEST_F(ConnectionTest, AReaderAndAWriterRunSideBySide) {
  Connection reader;
  reader.open(account.connectionString());
  reader.setCommandTimeout(1);
  reader.beginTrans(TransactionMode::Read);
  Recordset before;
  before.open("SELECT strName FROM Item WHERE strCode = '01'", reader);
  EXPECT_EQ("one", CStr(before.field(0).value()));

  Connection writer;
  writer.open(account.connectionString());
  writer.setCommandTimeout(1);
  writer.beginTrans();
  EXPECT_EQ(writer.execute("UPDATE Item SET strName = 'changed' WHERE strCode = '01'"), 1);
  EXPECT_EQ(errorNumberOf([&] { writer.commitTrans(); }), 0) << "the reader must not block the commit";

  Recordset during;
  during.open("SELECT strName FROM Item WHERE strCode = '01'", reader);
  EXPECT_EQ("one", CStr(during.field(0).value())) << "the reader keeps its snapshot";
  reader.commitTrans();
  EXPECT_EQ(companyValue("SELECT strName FROM Item WHERE strCode = '01'"), "changed");
}

// A reading transaction begins and reads while another connection holds the write lock.
TEST_F(ConnectionTest, AReadingTransactionTakesNoWriteLock) {
  Connection writer;
  writer.open(account.connectionString());
  writer.beginTrans();
  writer.execute("UPDATE Item SET strName = 'uncommitted' WHERE strCode = '01'");

  Connection reader;
  reader.open(account.connectionString());
  reader.setCommandTimeout(1);
  EXPECT_EQ(errorNumberOf([&] { reader.beginTrans(TransactionMode::Read); }), 0);
  Recordset rs;
  EXPECT_EQ(errorNumberOf([&] { rs.open("SELECT strName FROM Item WHERE strCode = '01'", reader); }), 0);
  EXPECT_EQ("one", CStr(rs.field(0).value()));
  EXPECT_EQ(errorNumberOf([&] { reader.execute("DELETE FROM Item"); }), errnum::kDbTimeout)
      << "a write inside it still needs the lock";
  reader.rollbackTrans();
  writer.rollbackTrans();
}

// Counts the statements run on a connection that read a schema version.
int countVersionReads(unsigned /*event*/, void* reads, void* /*statement*/, void* sql) {
  if (std::string_view(static_cast<const char*>(sql)).find("schema_version") != std::string_view::npos) {
    ++*static_cast<int*>(reads);
  }
  return 0;
}

std::string firstValue(Connection& connection, const std::string& tsql) {
  Recordset rs;
  rs.open(tsql, connection);
  return CStr(rs.field(0).value());
}

// Outside a request every translation reads the versions of the schemas it stands on; inside
// one, a version read once stands for the texts that follow, after a transaction that commits too.
TEST_F(ConnectionTest, ARequestReadsEachSchemaVersionOnce) {
  Connection connection;
  connection.open(account.connectionString());
  // each reads the types of the columns it compares, and so stands on the schema versions; each is
  // this test's own, so that no translation kept by another test of the process serves it
  const char* const texts[] = {"SELECT strName AS once FROM Item WHERE strCode = '01'",
                               "SELECT ts AS once FROM Item WHERE strCode = '03'",
                               "SELECT strCode AS once FROM Item WHERE ts = 2"};
  for (const char* text : texts) firstValue(connection, text);  // translated and kept
  int reads = 0;
  sqlite3_trace_v2(sqliteHandle(connection), SQLITE_TRACE_STMT, countVersionReads, &reads);
  firstValue(connection, texts[0]);
  const int perText = reads;
  ASSERT_GT(perText, 0);
  reads = 0;
  {
    const RequestSchemaScope request(connection);
    for (int round = 0; round < 2; ++round) {
      if (round == 0) connection.beginTrans();
      EXPECT_EQ(firstValue(connection, texts[0]), "one");
      EXPECT_EQ(firstValue(connection, texts[1]), "3");
      if (round == 0) connection.commitTrans();
      EXPECT_EQ(firstValue(connection, texts[2]), "02");
    }
  }
  EXPECT_EQ(reads, perText);
  reads = 0;
  firstValue(connection, texts[2]);
  EXPECT_EQ(reads, perText) << "read again once the request has ended";
}

// Inside a request, a table the connection makes again with other types is translated again, and
// so is a table made again in a transaction rolled back, for the table as it was.
TEST_F(ConnectionTest, ARequestSeesTheSchemaChangesOfItsOwnConnection) {
  Connection connection;
  connection.open(account.connectionString());
  const RequestSchemaScope request(connection);
  const std::string insert = "INSERT INTO tempdb..Remade (v) VALUES (N'2005-8-2')";
  connection.execute("CREATE TABLE tempdb..Remade (v datetime)");
  connection.execute(insert);
  EXPECT_EQ(tempValue("SELECT v FROM Remade"), "2005-08-02 00:00:00");
  connection.execute("DROP TABLE tempdb..Remade");
  connection.execute("CREATE TABLE tempdb..Remade (v nvarchar(20))");
  connection.execute(insert);
  EXPECT_EQ(tempValue("SELECT v FROM Remade"), "2005-8-2");
  connection.beginTrans();
  connection.execute("DROP TABLE tempdb..Remade");
  connection.execute("CREATE TABLE tempdb..Remade (v datetime)");
  connection.execute(insert);
  connection.rollbackTrans();
  connection.execute("DELETE FROM tempdb..Remade");
  connection.execute(insert);
  EXPECT_EQ(tempValue("SELECT v FROM Remade"), "2005-8-2");
}

// `a + a` adds numbers and joins texts: "24" over a table of numbers, "1212" over one of texts.
std::string twiceAs(Connection& connection, const std::string& table, const std::string& type) {
  connection.execute("CREATE TABLE " + table + " (a " + type + ")");
  connection.execute("INSERT INTO " + table + " (a) VALUES (N'12')");
  return firstValue(connection, "SELECT a + a FROM " + table);
}

// A change of schema undone gives its version back: the table made again with other columns stands
// at the version the undone one stood at, and a translation kept for the undone table must not
// serve it, however the change was undone.
TEST_F(ConnectionTest, ATranslationKeptForATableUndoneDoesNotServeTheTableMadeAgain) {
  const auto begin = [](Connection& connection) { connection.beginTrans(); };
  const struct {
    const char* table;  // each case's own, so that no translation of another case serves it
    std::function<void(Connection&)> begin;
    std::function<void(Connection&)> undo;
  } cases[] = {
      {"TwiceRolledBack", begin, [](Connection& connection) { connection.rollbackTrans(); }},
      {"TwiceToASavepoint",
       [](Connection& connection) {
         connection.beginTrans();
         connection.beginSavepoint();
       },
       [](Connection& connection) { connection.rollbackToSavepoint(); }},
      {"TwiceClosed", begin,
       [&](Connection& connection) {
         connection.close();
         connection.open(account.connectionString());
       }},
      {"TwiceEndedUnseen", begin,
       [](Connection& connection) {
         ASSERT_EQ(sqlite3_exec(sqliteHandle(connection), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
       }},
  };
  Connection other;  // has read the files and keeps them open throughout, as the pool's others do
  other.open(account.connectionString());
  firstValue(other, "SELECT strName FROM Item WHERE strCode = '01'");
  for (const auto& c : cases) {
    Connection connection;
    connection.open(account.connectionString());
    c.begin(connection);
    EXPECT_EQ(twiceAs(connection, c.table, "int"), "24") << c.table;
    c.undo(connection);
    EXPECT_EQ(twiceAs(connection, c.table, "nvarchar(10)"), "1212") << c.table;
    if (connection.inTransaction()) connection.rollbackTrans();
  }
}

// Two accounts served by one process stand at one schema version with the same table made with
// other columns: each is translated for its own.
TEST(ConnectionKeptTranslationTest, AccountsAtOneSchemaVersionEachGetTheirOwnTranslation) {
  const ConnectionTestAccount numbers{"CREATE TABLE Twice (a int); INSERT INTO Twice VALUES (12);", "", ""};
  const ConnectionTestAccount texts{"CREATE TABLE Twice (a nvarchar(10)); INSERT INTO Twice VALUES ('12');", "", ""};
  const auto schemaVersion = [](const ConnectionTestAccount& account) {
    return ConnectionTestAccount::scalar(account.files().company(), "PRAGMA schema_version");
  };
  ASSERT_EQ(schemaVersion(numbers), schemaVersion(texts));  // what a version alone cannot tell apart
  Connection first;
  first.open(numbers.connectionString());
  Connection second;
  second.open(texts.connectionString());
  const std::string sum = "SELECT a + a FROM Twice";
  EXPECT_EQ(firstValue(first, sum), "24");
  EXPECT_EQ(firstValue(second, sum), "1212");
  EXPECT_EQ(firstValue(first, sum), "24");
}

}  // namespace
}  // namespace corvane::db
