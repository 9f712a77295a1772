// Requests served as `corvane call` serves one, in a process of their own, on an account whose
// disk is nearly full.
// - With 500 KiB left, a read and a save are answered, and neither writes to the account's logs
//   more than their frames (a process that serves one request gives its logs no room ahead of them).
// - With less and less room, from 600 KiB down to none in steps shorter than a log frame (so that
//   the disk fills up within every commit a request makes), each request that writes either
//   succeeds and stores all it stores with room to spare, or answers an error and leaves every
//   file of the account (company, system, tempdb) as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "app/ClassTable.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "support/AccountBackup.h"
#include "support/AccountSnapshot.h"
#include "support/CaseAccount.h"
#include "support/LittleDisk.h"
#include "support/QueryText.h"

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

// A request that writes, on the demo account with the rows its road adds.
struct Road {
  const char* title;
  const char* progId;
  std::vector<std::string> setup;
  std::string request;
  // What the request stores, read so that a run with room to spare reads the same each time.
  std::string stored;
  // A piece of a reply that reports, beside the work it committed, a step after the commit that
  // failed (a cheque left waiting in the queue); none when the road has no such step.
  const char* notice = nullptr;
};

constexpr const char* kTravelClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";  // BX2026010001, 2300
constexpr const char* kDollarLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";   // JK2026010002, 美元 800

// The travel claim BX2026010001, approved and settled, paid 1500 by cheque ZP0001 and writing off
// 800 of loan JK2026010001, with the ledger accounts its posting needs.
const std::vector<std::string> kTravelClaimByCheque = {
    "UPDATE KX_LoanVouch_Sub SET GUID = '{0E1F2A3B-0000-4000-8000-000000000001}' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' AND strBalanceID = '1'",
    "INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID) VALUES ('{0E1F2A3B-0000-4000-8000-000000000012}', '" +
        std::string(kTravelClaim) + "', 2, '2', 1500, 'ZP0001')",
    "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) VALUES ('" + std::string(kTravelClaim) +
        "', '{0E1F2A3B-0000-4000-8000-000000000001}', 800, 0)",
    "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject) VALUES ('201', NULL, '人民币', '660201'), ('301', NULL, '人民币', '1221')",
    "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '2', NULL, '人民币', '1002')",
    "UPDATE Corvane_RowVersion SET value = 1000",
    "UPDATE KX_ExpenVouch SET strVerifier = 'demo' WHERE AutoID = 3",
};

// The ledger voucher of the travel claim and its cheque, registered or waiting in the queue.
const std::string kTravelClaimPosted =
    "SELECT (SELECT Count(*) FROM GL_accvouch), (SELECT Sum(md) FROM GL_accvouch), (SELECT Sum(mc) FROM GL_accvouch), strMakerID, CASE WHEN PZGUID = (SELECT Max(coutno_id) FROM GL_accvouch) THEN 1 ELSE 0 END, (SELECT Count(*) FROM ChequeBook WHERE cn_id = 'ZP0001') + (SELECT Count(*) FROM KX_ChequeQueue WHERE cn_id = 'ZP0001') FROM KX_ExpenVouch WHERE AutoID = 3";

const std::string kTravelClaimRow =
    "<row strtypecode='201' guid='" + std::string(kTravelClaim) + "' strvouchid='BX2026010001' ts='1001'/>";

const Road kRoads[] = {
    {"netpay of a claim's payment in 美元",
     "Corvane.CNetPay",
     {"UPDATE KX_ExpenVouch SET strBill = '美元', fltRate = 7.18, dblMoney = 100.33, dblOldMoney = 720.37, strAuditorID = 'demo', blnAudi = 1, strVerifier = 'demo' WHERE AutoID = 3",
      "INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID, strPayBankID, strRecBank, strRecAcc) VALUES ('{0E1F2A3B-0000-4000-8000-00000000000B}', '" +
          std::string(kTravelClaim) + "', 2, '3', 100.33, 'ZZ0112002', '01', N'招商银行苏州分行', '6225880212345678')"},
     "<req><func name='netpay'><in><row guid='{0E1F2A3B-0000-4000-8000-00000000000B}' strtypecode='201'/></in>"
     "</func></req>",
     "SELECT b.strPayID, n.iAmount_f, n.iAmount, n.iState FROM KX_BalanceInfo b JOIN NetBankBills n ON n.cPayRowGUID = b.GUID"},
    {"makepz of a travel claim paid by cheque", "Corvane.CMakePZ", kTravelClaimByCheque,
     "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate><blnTemp>0</blnTemp><rows>" +
         kTravelClaimRow + "</rows><daily>" + kTravelClaimRow + "</daily></in></func></req>",
     kTravelClaimPosted},
    {"SaveTempPZData of the travel claim's edited draft", "Corvane.CMakePZ", kTravelClaimByCheque,
     "<req><func name='SaveTempPZData'><in csign='记' dbill_date='2026-01-31'/><daily>" + kTravelClaimRow +
         "</daily><Rows>"
         "<row csign='记' inid='1' ccode='660201' md='2300' mc='0' cdigest='差旅费' coutsign='记' "
         "coutno_id='2C0FFEE0000000000000000000001' coutid='" +
         kTravelClaim +
         "' strTypeCode='201'/>"
         "<row csign='记' inid='2' ccode='1002' md='0' mc='1500' cdigest='差旅费' csettle='2' cn_id='ZP0001' "
         "coutsign='记' coutno_id='2C0FFEE0000000000000000000001' coutid='" +
         kTravelClaim +
         "' strTypeCode='201'/>"
         "<row csign='记' inid='3' ccode='1221' md='0' mc='800' cdigest='差旅费' coutsign='记' "
         "coutno_id='2C0FFEE0000000000000000000001' coutid='" +
         kTravelClaim + "' strTypeCode='201'/></Rows></func></req>",
     kTravelClaimPosted},
    {"a loan save",
     "Corvane.CLoan",
     {},
     "<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='301' strVouchID='JB9000000001' "
     "dtLoanDate='2026-03-15T00:00:00' strDepartID='0301' strLoanID='0006' strBill='人民币' fltRate='1' "
     "dblMoney='1234.5' dblOldMoney='1234.5' strUsed='disk' strPersonID='周建国'/></head><body>"
     "<z:row strBalanceID='1' dblMoney='1234'/><z:row strBalanceID='1' dblMoney='0.5'/></body></xml></in></func>"
     "</req>",
     "SELECT h.strVouchID, h.dblMoney, h.dblOldMoney, Count(*), Sum(s.dblMoney) FROM KX_LoanVouch h JOIN KX_LoanVouch_Sub s ON s.MGuid = h.GUID WHERE h.strVouchID = 'JB9000000001' GROUP BY h.strVouchID, h.dblMoney, h.dblOldMoney"},
    {"a claim save",
     "Corvane.CExpense",
     {},
     "<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='201' strVouchID='BX9000000001' "
     "dtLoanDate='2026-03-15T00:00:00' strDepartID='0301' strLoanID='0005' strBill='人民币' fltRate='1' "
     "dblMoney='300' dblOldMoney='300' strUsed='disk' strPersonID='周建国'/></head><body>"
     "<z:row strIOItem='20101' dblMoney='200' dblNumber='1' intAppend='1'/>"
     "<z:row strIOItem='20101' dblMoney='100.5' dblNumber='1' intAppend='1'/></body></xml></in></func></req>",
     "SELECT h.strVouchID, h.dblMoney, h.dblOldMoney, Count(*), Sum(s.dblMoney) FROM KX_ExpenVouch h JOIN KX_ExpenVouch_Sub s ON s.MGuid = h.GUID WHERE h.strVouchID = 'BX9000000001' GROUP BY h.strVouchID, h.dblMoney, h.dblOldMoney"},
    {"the approval of a loan paid by cheque",
     "Corvane.CAudit",
     {"DELETE FROM ApprovalFlowSteps WHERE cBillType = '45'",
      "UPDATE KX_LoanVouch_Sub SET strBalanceID = '2', dblMoney = 800, dblPreMoney = 800, strBillID = 'ZZ0107001', strPayBankID = '01' WHERE MGuid = '" +
          std::string(kDollarLoan) + "'",
      "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '2', NULL, '美元', '1002')",
      "UPDATE KX_LoanVouch SET blnAudi = 1 WHERE GUID = '" + std::string(kDollarLoan) + "'",
      "UPDATE Corvane_RowVersion SET value = 1000",
      "UPDATE KX_LoanVouch SET strUsed = strUsed WHERE GUID = '" + std::string(kDollarLoan) + "'"},
     "<req><func name='CheckAudit'><in><list flag='1'><row guid='" + std::string(kDollarLoan) +
         "' ts='1001' strType='KX03' strVouchID='JK2026010002'/></list></in></func></req>",
     "SELECT strAuditorID, intBudPass, (SELECT Count(*) FROM ChequeBook WHERE cn_id = 'ZZ0107001') + (SELECT Count(*) FROM KX_ChequeQueue WHERE cn_id = 'ZZ0107001') FROM KX_LoanVouch WHERE GUID = '" +
         std::string(kDollarLoan) + "'",
     "的支票登记失败"},
};

// The free room of the levels tried: from 600 KiB down to none, in steps shorter than a frame of a
// log (a page of 4096 bytes and its header of 24), so that each commit runs out of room within
// its frames at one level at least. A level with more room than the request takes with room to
// spare (and a margin of a few frames) is run as that: the disk refuses it nothing.
constexpr std::int64_t kMostRoom = 600 * 1024;
constexpr std::int64_t kFrame = 4096 + 24;
constexpr std::int64_t kStep = 4000;
constexpr std::int64_t kMargin = 4 * kFrame;

bool contains(const std::string& text, const char* piece) {
  return piece != nullptr && text.find(piece) != std::string::npos;
}

// An error reply, or one with an error of a row: the request's work failed, unless the reply
// reports only the failure of a step after its commit (`notice`).
bool answersAnError(const std::string& reply, const char* notice) {
  return (contains(reply, "<err") || contains(reply, "<Error")) && !contains(reply, notice);
}

// The reply to `road`'s request as `corvane call` gives it: an error reply when the login fails.
std::string serve(const CaseAccount& account, const Road& road) {
  std::string reply;
  try {
    reply = account.serve(*StandardClasses().create(road.progId), road.request, "demo", "zh-CN", DateTime{2026, 1, 31})
                .xml();
  } catch (const std::exception& error) {
    reply = std::string("<error>") + error.what() + "</error>";
  }
  db::ConnectionPool::shared().clear();  // the process ends: its connections close
  return reply;
}

std::string rows(const CaseAccount& account, const std::string& query) {
  db::Connection connection;
  connection.open(account.connectString());
  return queryRowsText(connection, query);
}

// The tables of tempdb that are neither among `before` (as rows gives them) nor recorded for the
// sweep: a scratch table whose drop cannot be written (a full disk) stays recorded, and goes
// with the sweep of its day.
std::string unrecordedScratchTables(const CaseAccount& account, const std::string& before) {
  std::string unrecorded;
  const std::string now = rows(
      account,
      "SELECT name FROM tempdb..sysobjects WHERE name NOT IN (SELECT cName FROM tempdb..ScratchTableBirth) ORDER BY name");
  for (std::size_t start = 0, end; (end = now.find(';', start)) != std::string::npos; start = end + 1) {
    const std::string table = now.substr(start, end + 1 - start);
    if (before.find(table) == std::string::npos) unrecorded += table;
  }
  return unrecorded;
}

// The changes since `before` of the company and system databases, but for the rights taken: a
// right whose release cannot be written stays taken, as one a process leaves when it ends does,
// and the user's next release of it removes it. tempdb's are unrecordedScratchTables'.
std::string businessChanges(const CaseAccount& account, const AccountSnapshot& before) {
  std::string changes;
  const std::string all = AccountSnapshot::of(account.folder()).changesSince(before);
  for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = all.substr(start, end + 1 - start);
    if (!line.starts_with("vqsystem.UA_Task:") && !line.starts_with("tempdb.")) changes += line;
  }
  return changes;
}

TEST(DiskNearlyFull, ARequestEitherStoresAllItStoresOrAnswersAnErrorAndLeavesTheAccountAsItWas) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.title);
    const CaseAccount account;
    for (const std::string& statement : road.setup) account.execute(statement);
    const AccountSnapshot before = AccountSnapshot::of(account.folder());
    const std::string tablesBefore = rows(account, "SELECT name FROM tempdb..sysobjects ORDER BY name");
    const AccountBackup backup(account.folder());
    std::int64_t taken = 0;
    {
      const LittleDisk roomToSpare(account.folder(), std::int64_t{1} << 40);
      const std::string reply = serve(account, road);
      ASSERT_FALSE(answersAnError(reply, nullptr)) << reply;
      taken = roomToSpare.mostGrown();
    }
    ASSERT_LT(taken + kMargin, kMostRoom);
    const std::string stored = rows(account, road.stored);
    ASSERT_NE(businessChanges(account, before), "") << "the request stores something";
    int failed = 0;
    for (std::int64_t room = kMostRoom - (kMostRoom - taken - kMargin) / kStep * kStep; room >= 0; room -= kStep) {
      SCOPED_TRACE("free room " + std::to_string(room));
      backup.restore();
      std::string reply;
      {
        const LittleDisk disk(account.folder(), room);
        reply = serve(account, road);
        if (room > taken) {
          EXPECT_EQ(disk.refusedWrites(), 0) << "a level with room to spare";
        }
      }
      if (answersAnError(reply, road.notice)) {
        ++failed;
        EXPECT_EQ(businessChanges(account, before), "") << reply;
      } else {
        EXPECT_EQ(rows(account, road.stored), stored) << reply;
      }
      EXPECT_EQ(unrecordedScratchTables(account, tablesBefore), "") << reply;
    }
    EXPECT_GT(failed, 0) << "the disk fills up within the request at the lower levels";
  }
}

}  // namespace
}  // namespace corvane
