// Requests served as `corvane call` serves one, in a process of their own, on an account whose
// disk has 500 KiB left: a read and a save are answered, and neither writes to the account's logs
// more than their frames (a process that serves one request gives its logs no room ahead of them).

#include <gtest/gtest.h>

#include <string>

#include "app/ClassTable.h"
#include "platform/db/ConnectionPool.h"
#include "support/CaseAccount.h"
#include "support/LittleDisk.h"

namespace corvane {
namespace {

struct Case {
  const char* title;
  const char* progId;
  const char* request;
  const char* answered;  // a piece of the reply that only the answer holds
  const char* query;     // what the account holds after it
  const char* rows;
};

// clang-format off
const Case kCases[] = {
    {"the operation-type list", "Corvane.COperation", "<req><func name='get'/></req>", "strCode=\"101\"",
     "SELECT count(*) FROM KX_OperationType", "6"},
    {"a loan save", "Corvane.CLoan",
     "<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='301' strVouchID='JB9000000001' "
     "dtLoanDate='2026-03-15T00:00:00' strDepartID='0301' strLoanID='0006' strBill='人民币' fltRate='1' "
     "dblMoney='1234.5' dblOldMoney='1234.5' strUsed='disk' strPersonID='周建国'/></head><body>"
     "<z:row strBalanceID='1' dblMoney='1234'/><z:row strBalanceID='1' dblMoney='0.5'/></body></xml></in></func></req>",
     "<out/>", "SELECT count(*) FROM KX_LoanVouch WHERE strVouchID = 'JB9000000001'", "1"},
};
// clang-format on

TEST(DiskNearlyFull, ARequestIsAnsweredAndWritesItsLogsNoFurtherThanItsFrames) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    const CaseAccount account;
    {
      const LittleDisk disk(account.folder(), 500 * 1024);
      const std::string reply = account.serve(*StandardClasses().create(c.progId), c.request).xml();
      EXPECT_NE(reply.find(c.answered), std::string::npos) << reply;
      db::ConnectionPool::shared().clear();  // the process ends: its connections close
      const auto writes = disk.logWrites();
      EXPECT_FALSE(writes.empty()) << "every request takes and gives back a right in the system database";
      for (const auto& [log, written] : writes) EXPECT_EQ(written.bytes, written.end) << log;
    }
    EXPECT_EQ(account.scalar(c.query), c.rows);
  }
}

}  // namespace
}  // namespace corvane
