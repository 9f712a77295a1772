#include "platform/db/AccountUpgrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RightsVersion.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

// Vouchers as an account made before the scale indexes holds them, without the approval flows'
// table, so that the index over it cannot be made.
const std::string kVoucherTables =
    "CREATE TABLE KX_LoanVouch (AutoID INTEGER PRIMARY KEY, GUID text, strTypeCode text, strVouchID text, strDepartID text, strLoanID text, strItemID text, strPersonID text, blnAudi int, strAuditorID text, blnBegin int, PZGUID text);CREATE TABLE KX_ExpenVouch (AutoID INTEGER PRIMARY KEY, GUID text, strTypeCode text, strVouchID text, strDepartID text, strLoanID text, strItemID text, strPersonID text, blnAudi int, strAuditorID text, PZGUID text);INSERT INTO KX_LoanVouch (GUID, strVouchID) VALUES ('{L1}', 'JK01');";

// Indexes as accounts were made with before those that replace them: the in-entry walk's alone, and
// the awaiting count's whose item compared by its bytes.
const std::string kReplacedIndexes =
    "CREATE INDEX IX_KX_LoanVouch_entry ON KX_LoanVouch (blnAudi, AutoID) WHERE blnBegin = 0 AND ifnull(strAuditorID, '') = '';CREATE INDEX IX_KX_ExpenVouch_entry ON KX_ExpenVouch (blnAudi, AutoID) WHERE ifnull(strAuditorID, '') = '';CREATE INDEX IX_KX_LoanVouch_awaiting_rights ON KX_LoanVouch (blnAudi, strPersonID, strDepartID, strLoanID, ifnull(strItemID, ''), GUID, strItemID, strAuditorID) WHERE blnAudi = 1 AND (CASE ifnull(strAuditorID, '') WHEN '' THEN 0 ELSE 1 END) = 0;CREATE INDEX IX_KX_ExpenVouch_awaiting_rights ON KX_ExpenVouch (blnAudi, strPersonID, strDepartID, strLoanID, ifnull(strItemID, ''), GUID, strItemID, strAuditorID) WHERE blnAudi = 1 AND (CASE ifnull(strAuditorID, '') WHEN '' THEN 0 ELSE 1 END) = 0;";

const std::string kOther = "CREATE TABLE Other (a int);";

std::string scaleIndexes(const ConnectionTestAccount& account) {
  return ConnectionTestAccount::scalar(
      account.files().company(),
      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name)");
}

constexpr const char* kMade =
    "IX_KX_ExpenVouch_PZGUID,IX_KX_ExpenVouch_awaiting,IX_KX_ExpenVouch_awaiting_granted,"
    "IX_KX_ExpenVouch_entry_rights,IX_KX_ExpenVouch_strVouchID,IX_KX_LoanVouch_PZGUID,IX_KX_LoanVouch_awaiting,"
    "IX_KX_LoanVouch_awaiting_granted,IX_KX_LoanVouch_entry_rights";

void expectReadable(Connection& connection) {
  Recordset loans;
  loans.open("select strVouchID from KX_LoanVouch", connection);
  ASSERT_FALSE(loans.eof());
}

TEST(AccountIndexes, AnAccountWithoutThemGetsThemAtItsFirstOpen) {
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + kVoucherTables, kOther, kOther);
  Connection connection;
  connection.open(account.connectionString());
  EXPECT_EQ(scaleIndexes(account), kMade);
  expectReadable(connection);
}

// The indexes they replace go in the same transaction.
TEST(AccountIndexes, TheIndexesTheyReplaceGoAtTheFirstOpen) {
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + kVoucherTables + kReplacedIndexes, kOther, kOther);
  Connection connection;
  connection.open(account.connectionString());
  EXPECT_EQ(scaleIndexes(account), kMade);
  expectReadable(connection);
}

// While another connection writes the account, the open goes on without them at once; a later
// open makes them.
TEST(AccountIndexes, WaitForNoWriterAndComeWithALaterOpen) {
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + kVoucherTables, kOther, kOther);
  sqlite3* writer = nullptr;
  sqlite3_open(account.files().company().c_str(), &writer);
  sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  {
    Connection connection;
    connection.setConnectionTimeout(5);
    connection.open(account.connectionString());
    expectReadable(connection);
  }
  EXPECT_EQ(scaleIndexes(account), "");
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  Connection connection;
  connection.open(account.connectionString());
  EXPECT_EQ(scaleIndexes(account), kMade);
}

// A file that SQLite may only read (its header's write version above 2, as a newer format
// marks it) opens and reads without them.
TEST(AccountIndexes, AReadOnlyFileOpensWithoutThem) {
  const ConnectionTestAccount account(kVoucherTables, kOther, kOther);
  {
    std::fstream file(account.files().company(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(18);
    file.put(3);
  }
  Connection connection;
  connection.open(account.connectionString());
  expectReadable(connection);
  EXPECT_EQ(scaleIndexes(account), "");
}

// What the row rights are read from, as an account made before the rights versions holds it.
const std::string kRightsTables =
    "CREATE TABLE RowRightObject (cBusObject text, bControl int);CREATE TABLE RowRightGrant (cHolder_ID text, cObjectID text);";
const std::string kUserTable = "CREATE TABLE UA_User (cUser_ID text, cUser_Name text);";
const std::string kGroupTable = "CREATE TABLE UA_Role (cUser_id text, cgroup_id text);";

std::string objectsOf(const std::filesystem::path& file, const std::string& type) {
  return ConnectionTestAccount::scalar(
      file,
      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = '" + type + "' ORDER BY name)");
}

constexpr const char* kCompanyTriggers =
    "RowRightGrant_rights_delete,RowRightGrant_rights_insert,RowRightGrant_rights_update,"
    "RowRightObject_rights_delete,RowRightObject_rights_insert,RowRightObject_rights_update";
constexpr const char* kSystemTriggers =
    "UA_Role_rights_delete,UA_Role_rights_insert,UA_Role_rights_update,UA_User_rights_delete,"
    "UA_User_rights_insert,UA_User_rights_update";

TEST(AccountRightsVersions, AnAccountWithoutThemGetsThemAtItsFirstOpen) {
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + kRightsTables,
                                      "PRAGMA journal_mode=WAL;" + kUserTable + kGroupTable, kOther);
  Connection connection;
  connection.open(account.connectionString());
  // The queue of cheques comes with them (with SQLite's table of its row numbers).
  EXPECT_EQ(objectsOf(account.files().company(), "table"),
            "Corvane_RightsVersion,KX_ChequeQueue,RowRightGrant,RowRightObject,sqlite_sequence");
  EXPECT_EQ(objectsOf(account.files().company(), "trigger"), kCompanyTriggers);
  EXPECT_EQ(objectsOf(account.files().system(), "table"), "Corvane_UsersVersion,UA_Role,UA_User");
  EXPECT_EQ(objectsOf(account.files().system(), "trigger"), kSystemTriggers);
  EXPECT_TRUE(rightsVersionKept(connection));
  EXPECT_TRUE(rightsVersion(connection));
}

// A version that cannot be made whole (a table it watches is missing) is left out, none of its
// triggers made; the other file's is made, and no version is read.
TEST(AccountRightsVersions, OneThatCannotBeMadeWholeIsLeftOut) {
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + kRightsTables,
                                      "PRAGMA journal_mode=WAL;" + kUserTable, kOther);
  Connection connection;
  connection.open(account.connectionString());
  EXPECT_EQ(objectsOf(account.files().company(), "trigger"), kCompanyTriggers);
  EXPECT_EQ(objectsOf(account.files().system(), "table"), "UA_User");
  EXPECT_EQ(objectsOf(account.files().system(), "trigger"), "");
  EXPECT_FALSE(rightsVersionKept(connection));
  EXPECT_FALSE(rightsVersion(connection));
}

// An account made before the queue of cheques waiting for the cheque book gets it at its first
// open, ready to record a cheque.
TEST(AccountChequeQueue, AnAccountWithoutItGetsItAtItsFirstOpen) {
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + kOther, kOther, kOther);
  Connection connection;
  connection.open(account.connectionString());
  connection.execute(
      "INSERT INTO KX_ChequeQueue (strSource, cCode, cn_id, csettle, mc) VALUES ('{L1}', '1002', 'ZP01', '2', 10)");
  EXPECT_EQ(
      ConnectionTestAccount::scalar(account.files().company(),
                                    "SELECT AutoID || '|' || blnNoWrite || '|' || blnRefused FROM KX_ChequeQueue"),
      "1|0|0");
}

// A queue made before it named the writer of its cheques gets the column at the first open; the
// cheques waiting in it stay, without a writer.
TEST(AccountChequeQueue, AQueueWithoutTheWriterGetsItAtItsFirstOpen) {
  const std::string queueBefore =
      "CREATE TABLE KX_ChequeQueue (AutoID INTEGER PRIMARY KEY AUTOINCREMENT, strSource nvarchar(40) NOT NULL, blnNoWrite bit NOT NULL DEFAULT 0, cCode nvarchar(20) NOT NULL, cn_id nvarchar(30) NOT NULL, csettle nvarchar(10) NOT NULL, mc money NULL, bill_date datetime NULL, cremark nvarchar(200) NULL, cdept nvarchar(50) NULL, cperson nvarchar(40) NULL, cget nvarchar(60) NULL, blnRefused bit NOT NULL DEFAULT 0, strNotice nvarchar(2000) NULL);INSERT INTO KX_ChequeQueue (strSource, cCode, cn_id, csettle, mc) VALUES ('{L1}', '1002', 'ZP01', '2', 10);";
  const ConnectionTestAccount account("PRAGMA journal_mode=WAL;" + queueBefore, kOther, kOther);
  Connection connection;
  connection.open(account.connectionString());
  connection.execute(
      "INSERT INTO KX_ChequeQueue (strSource, cCode, cn_id, csettle, mc, strWriter) VALUES ('{L2}', '1002', 'ZP02', '2', 20, 'clerk')");
  EXPECT_EQ(
      ConnectionTestAccount::scalar(
          account.files().company(),
          "SELECT group_concat(cn_id || '|' || ifnull(strWriter, '-'), ';') FROM (SELECT cn_id, strWriter FROM KX_ChequeQueue ORDER BY AutoID)"),
      "ZP01|-;ZP02|clerk");
}

}  // namespace
}  // namespace corvane::db
