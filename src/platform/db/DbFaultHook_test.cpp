/*
 * Tests the fault hook on a real connection. A RecordingHook logs every DbCall it is asked about
 * and throws RuntimeError on the one numbered `failing`. The fixture's work() makes five hookable
 * calls in a fixed order. The first test checks that order and that the hook is no longer asked
 * once its ScopedDbFaultHook ends. The second fails each of the five calls in turn and checks that
 * the company row still reads "one".
 */
#include "platform/db/DbFaultHook.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "support/ConnectionTestAccount.h"

namespace corvane::db {
namespace {

const char* const kCompanySql =
    "CREATE TABLE KX_Item (strCode varchar(20) PRIMARY KEY, strName nvarchar(50));INSERT INTO KX_Item VALUES ('01', 'one');";

// Records every call it is asked about and fails the one numbered `failing` (from 1).
class RecordingHook final : public DbFaultHook {
 public:
  // With the default 0 the hook never throws, because calls.size() is at least 1 by the time it is
  // compared, so it only records.
  explicit RecordingHook(int failing = 0) : failing_(failing) {}
  void before(DbCall call) override {
    calls.push_back(call);
    // The call is pushed before the test, so `calls` also holds the call that failed.
    if (static_cast<int>(calls.size()) == failing_) throw RuntimeError(-1, "failed on purpose");
  }
  std::vector<DbCall> calls;

 private:
  int failing_;
};

class DbFaultHookTest : public ::testing::Test {
 protected:
  std::string company(const std::string& sql) const {
    return ConnectionTestAccount::scalar(account.files().company(), sql);
  }
  // Opens, begins, runs a statement, opens a set, commits.
  void work(Connection& connection) const {
    connection.open(account.connectionString());
    connection.beginTrans();
    connection.execute("UPDATE KX_Item SET strName = 'uno' WHERE strCode = '01'");
    Recordset items;
    items.open("SELECT * FROM KX_Item WHERE 1 = 2", connection, adOpenStatic);
    connection.commitTrans();
  }

  ConnectionTestAccount account{kCompanySql, "", ""};
};

TEST_F(DbFaultHookTest, TheHookIsAskedBeforeEveryCallThatCanFail) {
  RecordingHook hook;
  {
    const ScopedDbFaultHook installed(hook);
    Connection connection;
    work(connection);
  }
  EXPECT_EQ(hook.calls, (std::vector<DbCall>{DbCall::Open, DbCall::BeginTrans, DbCall::Execute, DbCall::OpenRecordset,
                                             DbCall::CommitTrans}));
  // Once the scope ends the hook is asked no more.
  Connection later;
  later.open(account.connectionString());
  later.execute("UPDATE KX_Item SET strName = 'one' WHERE strCode = '01'");
  // The five calls come from inside the scope; the open and execute on `later` add none.
  EXPECT_EQ(hook.calls.size(), 5u);
}

TEST_F(DbFaultHookTest, AFailedCallRaisesBeforeItTouchesTheDatabase) {
  // 1 to 5 fails Open, BeginTrans, Execute, OpenRecordset and CommitTrans in turn.
  for (int failing = 1; failing <= 5; ++failing) {
    SCOPED_TRACE(failing);
    RecordingHook hook(failing);
    const ScopedDbFaultHook installed(hook);
    Connection connection;
    EXPECT_THROW(work(connection), RuntimeError);
    connection.close();  // rolls back what the transaction did
    // When failing is 1 to 3 the update never ran; when it is 4 or 5 it ran inside the open
    // transaction. Either way the row must read "one".
    EXPECT_EQ(company("SELECT strName FROM KX_Item WHERE strCode = '01'"), "one");
  }
}

}  // namespace
}  // namespace corvane::db
