// Cheques of a request that dies after its commit, on both roads that register cheques: the
// approval of a loan ("CheckAudit") and the conversion of a ledger voucher ("makepz"). Its process
// killed after the commit and before the book, while the book registers a cheque, or after the book
// registered the first of two, the request leaves its voucher approved or posted and every cheque
// either registered or waiting, none half-written; the next request that registers cheques (on
// the other road) registers what waits, each cheque once; the queue names the killed request's user
// as each waiting cheque's writer.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "approval/CAudit.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "posting/CMakePZ.h"
#include "support/CaseAccount.h"
#include "support/KilledCheques.h"
#include "support/QueryText.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";   // JK2026010002, 美元 800
constexpr const char* kClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";  // BX2026010001, 2300
constexpr DateTime kDate{2026, 1, 31};

// The loan JK2026010002, submitted, pays 700 by cheque ZZ0107001 and 100 by cheque ZZ0107002 and
// is approved directly; the approved, settled claim BX2026010001 pays 1000 by cheque ZP0001 and
// 500 by cheque ZP0002, writes 800 off a loan, and is posted.
void payBothByCheques(const CaseAccount& account) {
  for (
      const std::string& statement : {
          std::string("DELETE FROM ApprovalFlowSteps WHERE cBillType = '45'"),
          "UPDATE KX_LoanVouch_Sub SET strBalanceID = '2', dblMoney = 700, dblPreMoney = 700 WHERE MGuid = '" +
              std::string(kLoan) + "'",
          "INSERT INTO KX_LoanVouch_Sub (MGuid, strBalanceID, dblMoney, dblPreMoney, strBillID, strPayBankID) VALUES ('" +
              std::string(kLoan) + "', '2', 100, 100, 'ZZ0107002', '02')",
          std::string(
              "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '2', NULL, '美元', '1002'), ('付款', '2', NULL, '人民币', '1002')"),
          "UPDATE KX_LoanVouch SET blnAudi = 1 WHERE GUID = '" + std::string(kLoan) + "'",
          std::string(
              "UPDATE KX_LoanVouch_Sub SET GUID = '{0E1F2A3B-0000-4000-8000-000000000001}' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' AND strBalanceID = '1'"),
          "INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID) VALUES ('{0E1F2A3B-0000-4000-8000-000000000012}', '" +
              std::string(kClaim) + "', 2, '2', 1000, 'ZP0001'), ('{0E1F2A3B-0000-4000-8000-000000000013}', '" +
              kClaim + "', 2, '2', 500, 'ZP0002')",
          "INSERT INTO KX_ExpenLoanInfo (Expenguid, LoanSubguid, dblJE, blnUsed) VALUES ('" + std::string(kClaim) +
              "', '{0E1F2A3B-0000-4000-8000-000000000001}', 800, 0)",
          std::string(
              "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject) VALUES ('201', NULL, '人民币', '660201'), ('301', NULL, '人民币', '1221')"),
          "UPDATE KX_ExpenVouch SET strVerifier = 'demo' WHERE GUID = '" + std::string(kClaim) + "'",
      }) {
    account.execute(statement);
  }
}

enum class Road { LoanApproval, Conversion };

std::string versionOf(const CaseAccount& account, const char* table, const char* guid) {
  return account.scalar(std::string("SELECT Cast(ts As money) FROM ") + table + " WHERE GUID = '" + guid + "'");
}

// Serves the request of `road` on the account as it stands, with the cheque components of `host`.
XmlDocument serveRoad(const CaseAccount& account, Road road, Host* host) {
  if (road == Road::LoanApproval) {
    CAudit audit;
    return account.serve(audit,
                         "<req><func name='CheckAudit'><in><list flag='1'><row guid='" + std::string(kLoan) + "' ts='" +
                             versionOf(account, "KX_LoanVouch", kLoan) +
                             "' strType='KX03' strVouchID='JK2026010002'/></list></in></func></req>",
                         "demo", "zh-CN", kDate, host);
  }
  const std::string claim = "<row strtypecode='201' guid='" + std::string(kClaim) + "' strvouchid='BX2026010001' ts='" +
                            versionOf(account, "KX_ExpenVouch", kClaim) + "'/>";
  CMakePZ maker;
  return account.serve(maker,
                       "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate><blnTemp>0</blnTemp>"
                       "<rows>" +
                           claim + "</rows><daily>" + claim + "</daily></in></func></req>",
                       "demo", "zh-CN", kDate, host);
}

std::string rows(const CaseAccount& account, const std::string& query) {
  db::Connection connection;
  connection.open(account.connectString());
  return queryRowsText(connection, query);
}

std::string book(const CaseAccount& account) {
  return rows(account, "SELECT cn_id, cCode, mc, Cast(bWritten As int) FROM ChequeBook ORDER BY cn_id");
}

std::string waiting(const CaseAccount& account) {
  return rows(account, "SELECT cn_id, Cast(blnRefused As int), strWriter FROM KX_ChequeQueue ORDER BY AutoID");
}

// "done" when the voucher's approval, or its posting, stands.
std::string voucherState(const CaseAccount& account, Road road) {
  const std::string done =
      road == Road::LoanApproval
          ? "SELECT Count(*) FROM KX_LoanVouch WHERE strAuditorID = '周建国' AND GUID = '" + std::string(kLoan) + "'"
          : "SELECT Count(*) FROM GL_accvouch WHERE coutno_id = (SELECT PZGUID FROM KX_ExpenVouch WHERE GUID = '" +
                std::string(kClaim) + "')";
  return account.scalar("SELECT CASE WHEN (" + done + ") > 0 THEN 'done' ELSE 'not done' END");
}

TEST(ChequeRecovery, AChequeOfARequestKilledAfterItsCommitIsRegisteredOnceByALaterRequest) {
  struct Case {
    const char* name;
    Road killed;
    std::optional<KillPoint> point;  // none: the request is not killed
    int cheque;                      // the cheque at whose point it dies
    const char* book;                // the book after the kill: number|account|amount|written
    const char* waiting;             // the queue after the kill: number|refused|writer
  };
  // clang-format off
  const Case cases[] = {
      {"an approval not killed", Road::LoanApproval, std::nullopt, 1,
       "ZZ0107001|1002|700|0;ZZ0107002|1002|100|0;", ""},
      {"an approval killed before the book", Road::LoanApproval, KillPoint::BeforeTheBook, 1,
       "", "ZZ0107001|0|周建国;ZZ0107002|0|周建国;"},
      {"an approval killed while the book registers", Road::LoanApproval, KillPoint::AfterTheBookStarts, 1,
       "", "ZZ0107001|0|周建国;ZZ0107002|0|周建国;"},
      {"an approval killed after its first cheque", Road::LoanApproval, KillPoint::BeforeTheBook, 2,
       "ZZ0107001|1002|700|0;", "ZZ0107002|0|周建国;"},
      {"a conversion not killed", Road::Conversion, std::nullopt, 1,
       "ZP0001|1002|1000|1;ZP0002|1002|500|1;", ""},
      {"a conversion killed before the book", Road::Conversion, KillPoint::BeforeTheBook, 1,
       "", "ZP0001|0|周建国;ZP0002|0|周建国;"},
      {"a conversion killed while the book registers", Road::Conversion, KillPoint::AfterTheBookStarts, 1,
       "", "ZP0001|0|周建国;ZP0002|0|周建国;"},
      {"a conversion killed after its first cheque", Road::Conversion, KillPoint::BeforeTheBook, 2,
       "ZP0001|1002|1000|1;", "ZP0002|0|周建国;"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaseAccount account;
    payBothByCheques(account);
    if (c.point) {
      // The request runs in a child process, which must not use the SQLite handles of this one.
      db::ConnectionPool::shared().clear();
      EXPECT_EXIT(
          {
            TestHost killing;
            killing.cheques = killingChequeComponents(*c.point, c.cheque);
            serveRoad(account, c.killed, &killing);
          },
          ::testing::ExitedWithCode(0), "");
    } else {
      serveRoad(account, c.killed, nullptr);
    }
    EXPECT_EQ(voucherState(account, c.killed), "done");
    EXPECT_EQ(book(account), c.book);
    EXPECT_EQ(waiting(account), c.waiting);

    const Road later = c.killed == Road::LoanApproval ? Road::Conversion : Road::LoanApproval;
    const XmlDocument reply = serveRoad(account, later, nullptr);
    EXPECT_TRUE(reply.selectSingleNode("//func/out").firstChild().isNull()) << reply.xml();
    EXPECT_EQ(voucherState(account, later), "done");
    EXPECT_EQ(book(account), "ZP0001|1002|1000|1;ZP0002|1002|500|1;ZZ0107001|1002|700|0;ZZ0107002|1002|100|0;");
    EXPECT_EQ(waiting(account), "");
  }
}

}  // namespace
}  // namespace corvane
