#include "platform/db/RightsVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/db/Connection.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

// What the row rights are read from, as an account made before the rights versions holds it (its
// first open brings them), beside tables the rights do not read: the vouchers, the operation types
// (which a request reads anew), and the taken rights, which every request writes.
class RightsVersionTest : public ::testing::Test {
 protected:
  RightsVersionTest() { connection.open(account.connectionString()); }

  ConnectionTestAccount account{
      "PRAGMA journal_mode=WAL;CREATE TABLE RowRightObject (cBusObject text, bControl int);CREATE TABLE RowRightGrant (cHolder_ID text, cObjectID text);CREATE TABLE KX_OperationType (strCode text, strShowModel text);CREATE TABLE KX_LoanVouch (strVouchID text);",
      "PRAGMA journal_mode=WAL;CREATE TABLE UA_User (cUser_ID text, cUser_Name text);CREATE TABLE UA_Role (cUser_id text, cgroup_id text);CREATE TABLE UA_Task (cAuth_ID text);",
      "CREATE TABLE Other (a int);"};
  Connection connection;
};

// Every insert, update and delete of a table the rights read moves the version, committed on
// another connection, and so does a change of either file's schema; no other write does.
TEST_F(RightsVersionTest, EveryWriteOfWhatTheRightsReadMovesItAndNoOtherWriteDoes) {
  struct Case {
    bool system;
    std::string sql;
    bool moves;
  } const cases[] = {
      {false, "INSERT INTO RowRightObject VALUES ('department', 1)", true},
      {false, "UPDATE RowRightObject SET bControl = 0", true},
      {false, "DELETE FROM RowRightObject", true},
      {false, "INSERT INTO RowRightGrant VALUES ('clerk', '02')", true},
      {false, "UPDATE RowRightGrant SET cObjectID = '03'", true},
      {false, "DELETE FROM RowRightGrant", true},
      {true, "INSERT INTO UA_User VALUES ('clerk', 'Li')", true},
      {true, "UPDATE UA_User SET cUser_Name = 'Lee'", true},
      {true, "DELETE FROM UA_User", true},
      {true, "INSERT INTO UA_Role VALUES ('clerk', 'KXCLERK')", true},
      {true, "UPDATE UA_Role SET cgroup_id = 'KXADMIN'", true},
      {true, "DELETE FROM UA_Role", true},
      {false, "CREATE TABLE Made (a int)", true},
      {true, "DROP TABLE UA_Task", true},
      {false, "INSERT INTO KX_LoanVouch VALUES ('JK01')", false},
      {false, "INSERT INTO KX_OperationType VALUES ('301', '11')", false},
      {false, "UPDATE RowRightGrant SET cObjectID = '04'", false},  // no row
      {true, "CREATE TABLE UA_Task (cAuth_ID text); INSERT INTO UA_Task VALUES ('KX0301')", true},
      {true, "INSERT INTO UA_Task VALUES ('KX0302')", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> before = rightsVersion(connection);
    ASSERT_TRUE(before) << c.sql;
    ConnectionTestAccount::run(c.system ? account.files().system() : account.files().company(), c.sql);
    EXPECT_EQ(rightsVersion(connection) != before, c.moves) << c.sql;
  }
}

// Inside a transaction the connection reads its own writes, and the version they replaced once
// they are rolled back.
TEST_F(RightsVersionTest, ItSeesTheConnectionsOwnTransaction) {
  const std::optional<std::string> before = rightsVersion(connection);
  connection.beginTrans();
  connection.execute("INSERT INTO RowRightGrant (cHolder_ID, cObjectID) VALUES ('clerk', '02')");
  const std::optional<std::string> written = rightsVersion(connection);
  EXPECT_NE(written, before);
  connection.rollbackTrans();
  EXPECT_EQ(rightsVersion(connection), before);
  connection.execute("INSERT INTO RowRightGrant (cHolder_ID, cObjectID) VALUES ('clerk', '02')");
  EXPECT_NE(rightsVersion(connection), written);  // the same write again stamps anew
}

// Without a stamp's row there is no version; without one of the triggers that set a stamp the
// account keeps it no longer whole.
TEST_F(RightsVersionTest, NoneWithoutAStampAndNotWholeWithoutATrigger) {
  EXPECT_TRUE(rightsVersionKept(connection));
  ConnectionTestAccount::run(account.files().system(), "DROP TRIGGER UA_User_rights_update");
  EXPECT_TRUE(rightsVersion(connection));
  EXPECT_FALSE(rightsVersionKept(connection));
  ConnectionTestAccount::run(account.files().company(), "DELETE FROM Corvane_RightsVersion");
  EXPECT_FALSE(rightsVersion(connection));
}

}  // namespace
}  // namespace corvane::db
