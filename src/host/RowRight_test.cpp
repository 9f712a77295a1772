#include "host/RowRight.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Recordset.h"
#include "support/ConnectionTestAccount.h"
#include "support/TestLogin.h"

namespace corvane {
namespace {

class RowRightTest : public ::testing::Test {
 protected:
  std::string ask(const std::string& userId, const std::string& object, const std::string& a2 = "") {
    const std::unique_ptr<RowRight> service = createRowRight();
    service->init(account.connectString(), userId);
    return service->GetAuthString(object, a2);
  }

  CaseAccount account;
};

// The demo clerk: departments and persons through the clerks' group, one more person and his
// own vouchers granted to him directly, the items of class 01 through the group.
TEST_F(RowRightTest, DemoClerk) {
  struct Case {
    std::string object, a2, expected;
  } const cases[] = {
      {"department", "", "'02','0301'"},
      {"person", "", "'0003','0004','0005'"},
      {"fitem", "", "Select 'P2601' Union Select 'P2602' Union Select 'P2603'"},
      {"fitem", "01", "Select 'P2601' Union Select 'P2602' Union Select 'P2603'"},
      {"fitem", "02", "1=2"},
      {"user", "", "'李晓燕'"},
      {"USER", "", "'李晓燕'"},
      {"Department", "", "'02','0301'"},
      {"djmb", "KX01", "'11','12'"},
      {"djmb", "KX02", "1=2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ask("clerk", c.object, c.a2), c.expected) << c.object << "/" << c.a2;
  }
}

TEST_F(RowRightTest, GroupGrantsReachEveryMemberAndNothingElse) {
  db::Connection connection;
  connection.open(account.connectString());
  connection.execute(
      "insert into vqsystem..UA_User (cUser_ID, cUser_Name) values ('clerk2', 'O''Neil'), ('loner', 'Loner')");
  connection.execute("insert into vqsystem..UA_Role (cUser_id, cgroup_id) values ('clerk2', 'KXCLERK')");
  connection.execute(
      "insert into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) values ('clerk2', 1, 'user', '', 'clerk2'), ('clerk2', 1, 'user', '', 'clerk')");
  struct Case {
    std::string user, object, a2, expected;
  } const cases[] = {
      {"clerk2", "person", "", "'0003','0004'"},  // not the clerk's own 0005
      {"clerk2", "user", "", "'O''Neil','李晓燕'"},
      {"clerk2", "djmb", "KX01", "'11','12'"},
      {"clerk2", "djmb", "", "'11','12','31','32'"},
      {"loner", "department", "", "1=2"},
      {"loner", "user", "", "1=2"},
      {"loner", "djmb", "KX01", "1=2"},
      {"nobody", "person", "", "1=2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ask(c.user, c.object, c.a2), c.expected) << c.user << " " << c.object;
  }

  connection.execute("update RowRightObject set bControl = 0 where cBusObject = 'department'");
  EXPECT_EQ(ask("loner", "department"), "");
}

// The grants are read at init: ids that differ only in case count once and come in SQLite's
// NOCASE order, as the tables' own DISTINCT and ORDER BY give them, and a later change is seen by
// the next service only.
TEST_F(RowRightTest, AnswersFromTheGrantsReadAtInitInTheTablesOrder) {
  db::Connection connection;
  connection.open(account.connectString());
  connection.execute(
      "insert into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) values ('clerk', 1, 'department', '', 'b'), ('clerk', 1, 'Department', '', 'A_'), ('clerk', 1, 'department', '', 'a'), ('clerk', 1, 'department', '', 'AB'), ('clerk', 1, 'department', '', 'ab1'), ('clerk', 1, 'department', '', '0301'), ('clerk', 1, 'DJMB', 'kx01', 'Z9')");
  std::string byTheTables;
  db::Recordset rs;
  rs.open(
      "select distinct cObjectID from RowRightGrant where cBusObject = 'DEPARTMENT' and (cHolder_ID = 'clerk' or cHolder_ID = 'KXCLERK') order by cObjectID",
      connection);
  for (; !rs.eof(); rs.moveNext()) {
    byTheTables += (byTheTables.empty() ? "'" : ",'") + CStr(rs.field(0).value()) + "'";
  }
  ASSERT_EQ(byTheTables, "'02','0301','a','A_','AB','ab1','b'");

  const std::unique_ptr<RowRight> service = createRowRight();
  service->init(account.connectString(), "clerk");
  connection.execute("delete from RowRightGrant where cObjectID = 'b'");
  EXPECT_EQ(service->GetAuthString("department"), byTheTables);
  EXPECT_EQ(service->GetAuthString("djmb", "KX01"), "'11','12','Z9'");
  EXPECT_EQ(ask("clerk", "department"), "'02','0301','a','A_','AB','ab1'");
}

// One service asked a question again, in another case, answers as a new service does, and tells
// questions of different keys apart.
TEST_F(RowRightTest, OneServiceAnswersEveryQuestionAsANewOne) {
  const std::unique_ptr<RowRight> service = createRowRight();
  service->init(account.connectString(), "clerk");
  struct Case {
    std::string object, a2;
  } const cases[] = {
      {"fitem", ""},    {"FITEM", "01"},    {"fitem", "02"},    {"Fitem", "01"}, {"djmb", "KX01"},     {"DJMB", "kx02"},
      {"djmb", "KX01"}, {"department", ""}, {"DEPARTMENT", ""}, {"user", ""},    {"nosuchobject", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(service->GetAuthString(c.object, c.a2), ask("clerk", c.object, c.a2)) << c.object << "/" << c.a2;
  }
}

// Inside a request the grants are read on the request's own connection: the service sees what the
// request wrote and has not committed, and nothing more after it is rolled back; a request
// connection that cannot read the grants fails the service.
TEST_F(RowRightTest, InsideARequestTheGrantsAreReadOnTheRequestsConnection) {
  db::Connection request;
  request.open(account.connectString());
  const db::RequestConnectionScope serving(request, account.connectString());
  request.beginTrans();
  request.execute(
      "insert into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) values ('clerk', 1, 'department', '', '09')");
  EXPECT_EQ(ask("clerk", "department"), "'02','0301','09'");
  request.rollbackTrans();
  EXPECT_EQ(ask("clerk", "department"), "'02','0301'");

  request.beginTrans();
  request.execute("drop table RowRightGrant");
  EXPECT_THROW(ask("clerk", "department"), RuntimeError);
  request.rollbackTrans();
  EXPECT_EQ(ask("clerk", "department"), "'02','0301'");
}

// The grants a service read are kept for the next service of the user, which answers each change
// of what they are read from, committed on another connection: a grant added, changed or removed,
// a controlled object switched off or on, removed or added, a group membership, a template right,
// a user's name.
TEST_F(RowRightTest, TheNextServiceAnswersEachChangeOfWhatTheGrantsAreReadFrom) {
  struct Case {
    std::string change, object, a2, expected;
  } const cases[] = {
      {"insert into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) values ('clerk', 1, 'department', '', '09')",
       "department", "", "'02','0301','09'"},
      {"update RowRightGrant set cObjectID = '0302' where cObjectID = '0301'", "department", "", "'02','0302','09'"},
      {"delete from RowRightGrant where cObjectID = '09'", "department", "", "'02','0302'"},
      {"update RowRightObject set bControl = 0 where cBusObject = 'department'", "department", "", ""},
      {"update RowRightObject set bControl = 1 where cBusObject = 'department'", "department", "", "'02','0302'"},
      {"delete from RowRightObject where cBusObject = 'person'", "person", "", ""},
      {"insert into RowRightObject (cBusObject, cName, bControl) values ('person', 'p', 1)", "person", "",
       "'0003','0004','0005'"},
      {"delete from vqsystem..UA_Role where cUser_id = 'clerk'", "person", "", "'0005'"},
      {"insert into vqsystem..UA_Role (cUser_id, cgroup_id) values ('clerk', 'KXCLERK')", "person", "",
       "'0003','0004','0005'"},
      {"update vqsystem..UA_Role set cgroup_id = 'KXADMIN' where cUser_id = 'clerk'", "person", "", "'0005'"},
      {"update vqsystem..UA_Role set cgroup_id = 'KXCLERK' where cUser_id = 'clerk'", "djmb", "KX01", "'11','12'"},
      {"insert into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) values ('KXCLERK', 0, 'djmb', 'KX02', '21')",
       "djmb", "KX02", "'21'"},
      {"update vqsystem..UA_User set cUser_Name = 'Li' where cUser_ID = 'clerk'", "user", "", "'Li'"},
      {"delete from vqsystem..UA_User where cUser_ID = 'clerk'", "user", "", "1=2"},
  };
  db::Connection connection;
  connection.open(account.connectString());
  for (const Case& c : cases) {
    EXPECT_NE(ask("clerk", c.object, c.a2), c.expected) << "before: " << c.change;
    connection.execute(c.change);
    EXPECT_EQ(ask("clerk", c.object, c.a2), c.expected) << c.change;
  }
}

// Where the account no longer keeps its rights version whole (a stamp's row deleted, or a trigger
// that sets it dropped after the account was opened), every service reads the grants afresh.
TEST_F(RowRightTest, WithoutAWholeRightsVersionEveryServiceReadsTheGrants) {
  struct Case {
    std::string file, breaking;
  } const cases[] = {
      {"company.db", "DELETE FROM Corvane_RightsVersion"},
      {"company.db", "DROP TRIGGER RowRightGrant_rights_insert"},
      {"system.db", "DROP TRIGGER UA_Role_rights_delete"},
  };
  for (const Case& c : cases) {
    const CaseAccount broken;
    const auto askClerk = [&broken](const std::string& object) {
      const std::unique_ptr<RowRight> service = createRowRight();
      service->init(broken.connectString(), "clerk");
      return service->GetAuthString(object);
    };
    EXPECT_EQ(askClerk("department"), "'02','0301'");  // opened: a later open mends nothing
    db::ConnectionTestAccount::run(broken.folder() / c.file, c.breaking);
    EXPECT_EQ(askClerk("department"), "'02','0301'") << c.breaking;
    broken.execute(
        "insert into RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) values ('clerk', 1, 'department', '', '09')");
    EXPECT_EQ(askClerk("department"), "'02','0301','09'") << c.breaking;
    broken.execute("delete from vqsystem..UA_Role where cUser_id = 'clerk'");
    EXPECT_EQ(askClerk("department"), "'09'") << c.breaking;
  }
}

TEST_F(RowRightTest, FailuresRaise) {
  EXPECT_THROW(createRowRight()->GetAuthString("department"), RuntimeError);  // no init
  const std::unique_ptr<RowRight> service = createRowRight();
  EXPECT_THROW(service->init("Data Source=/nonexistent/corvane-account", "clerk"), RuntimeError);
}

}  // namespace
}  // namespace corvane
