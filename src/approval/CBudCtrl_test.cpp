/*
 * Runs CBudCtrl::CheckBudCtrl against a case account and checks what the database holds
 * afterwards. Each table case starts from a fresh account and applies its setup statements. It
 * gives the login a TestHost whose budget component comes from factoryOf, and reads the voucher's
 * row version as money. It opens a transaction, then commits or rolls back on the result, as the
 * header asks of a caller. It then compares the reply, the head fields, the budget ledger, the
 * used amount and whether the loan's lines got new row versions. Further tests cover a run-time
 * error after the charge, an approver name with a quote, and GetCodeInBracket.
 */
#include "approval/CBudCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "request/Messages.h"
#include "support/CaseAccount.h"
#include "support/QueryText.h"
#include "support/ScopedLocale.h"
#include "support/TestHost.h"

namespace corvane {
namespace {

constexpr const char* kClaim = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";  // BX2026010002, 450, dept 04
// Only this GUID makes tableOf pick KX_LoanVouch; every other GUID, including the missing and
// quoted ones, is read against KX_ExpenVouch.
constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000002}";   // JK2026010002, 5742.32, dept 04

// The claim on the office budget of department 04 (600, 300 used, control type 3).
constexpr const char* kClaimOnBudget =
    "UPDATE KX_ExpenVouch SET strBudItemID = 'B02', strPort1 = '[dept]部门', strPort1Value = '[04]技术部' WHERE AutoID = 4";
// Clears the budget item so CheckBudCtrl skips the budget and goes straight to writing the
// approver ("skip: no budget item").
constexpr const char* kClaimOffBudget =
    "UPDATE KX_ExpenVouch SET strBudItemID = Null, strPort1 = Null, strPort1Value = Null WHERE AutoID = 4";
// With 200 instead of the claim's 450, the charge fits the 300 left of 600, so the embedded budget
// answers status 2 and mUsed becomes 300 + 200 = 500. Without it the claim exceeds the budget and
// gets status 1.
constexpr const char* kClaimWithin = "UPDATE KX_ExpenVouch SET dblOldMoney = 200 WHERE AutoID = 4";
// The claim approved with 200 charged.
constexpr const char* kClaimApproved =
    "UPDATE KX_ExpenVouch SET dblOldMoney = 200, intBudPass = 1, strAuditorID = 'old' WHERE AutoID = 4";
// Paired with kClaimApproved and kBudgetUsed500, this gives the state a status-2 approval would
// leave: 200 held for the claim and 300 + 200 used, which a cancel is expected to release back to
// 300.
constexpr const char* kClaimCharged =
    "INSERT INTO BudgetLedger (cSysID, cVoucherGUID, cItemCode, cPortValue1, mAmount) VALUES ('KX', '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', 'B02', '04', 200)";
constexpr const char* kBudgetUsed500 =
    "UPDATE BudgetAmounts SET mUsed = 500 WHERE cItemCode = 'B02' AND cPortValue1 = '04'";
// The account's default puts budget control on claims (see the first gate case); setting
// blnBudCtrl to True moves it to loans.
constexpr const char* kLoansUnderControl = "UPDATE AccInformation SET cValue = 'True' WHERE cName = 'blnBudCtrl'";
constexpr const char* kLoanOnBudget =
    "UPDATE KX_LoanVouch SET strBudItemID = 'B01', strPort1 = '[dept]部门', strPort1Value = '[04]技术部' WHERE AutoID = 2";

// Selects which component factoryOf hands the host: the embedded one, one that always answers
// status 5, or none at all.
enum class Budget { Embedded, Status5, Unusable };

// The embedded component, except that Check answers status 5 without touching the budget.
class Status5Budget final : public BudgetChecker {
 public:
  // Connection and system opening go to the embedded component, so only Check differs.
  bool InitConnection(db::Connection& connection) override { return inner_->InitConnection(connection); }
  bool OpenSystem(const std::string& sysId) override { return inner_->OpenSystem(sysId); }
  // Echoes the voucher with status 5 and a message but charges nothing. The "other status" case
  // therefore expects intBudPass 1 and a bare "success" while the ledger stays 0 and mUsed stays
  // 300.
  BudgetVoucher Check(const BudgetVoucher& voucher) override {
    BudgetVoucher answer = voucher;
    answer.Status = 5;
    answer.Message = "five";
    return answer;
  }

 private:
  // Each instance creates its own embedded checker to delegate to.
  std::unique_ptr<BudgetChecker> inner_ = EmbeddedHost::instance().budgetChecker();
};

BudgetFactory factoryOf(Budget budget) {
  switch (budget) {
    case Budget::Status5: return [] { return std::make_unique<Status5Budget>(); };
    // An empty pointer is a component that cannot be created, which CheckBudCtrl reports as 0149
    // ("no budget component").
    case Budget::Unusable: return [] { return std::unique_ptr<BudgetChecker>(); };
    case Budget::Embedded: break;
  }
  return [] { return EmbeddedHost::instance().budgetChecker(); };
}

// One row of the table: setup statements, the call's arguments, the component to use, and the
// expected state after commit or rollback.
struct BudgetCase {
  const char* name;
  std::vector<const char*> setup;
  const char* guid;
  bool approving;
  bool workFlow;
  // When set, the test passes "1" instead of the row version it read, so the version check refuses
  // the voucher.
  bool staleTs;
  Budget budget;
  // The expected return of CheckBudCtrl, which also decides whether the test commits or rolls
  // back.
  bool result;
  const char* reply;  // strBudRet; a message id "Z7..." stands for its text
  const char* head;   // strAuditorID|intBudPass|intOverBud after the caller committed or rolled back
  // Sum of mAmount in BudgetLedger for the voucher, with 0 when it has no rows.
  const char* held;   // what the budget ledger holds for the voucher
  // Written as "item:mUsed", for example "B02:300"; the first three characters choose the budget
  // item to query.
  const char* used;   // mUsed of the voucher's budget for department 04
};

// clang-format off
const BudgetCase kCases[] = {
    {"gate: a loan while budget control is on claims", {kLoanOnBudget}, kLoan, true, false, false,
     Budget::Embedded, true, "success", "周建国|0|-1", "0", "B01:0"},
    {"gate with a stale ts", {}, kLoan, true, false, true, Budget::Embedded, false, "Z7.Corvane.0367", "|0|-1",
     "0", "B01:0"},
    {"gate: a claim while budget control is on loans", {kLoansUnderControl, kClaimOnBudget}, kClaim, true,
     false, false, Budget::Embedded, true, "success", "周建国|0|-1", "0", "B02:300"},
    {"skip: no budget item", {kClaimOffBudget}, kClaim, true, false, false, Budget::Embedded, true, "success", "周建国|0|-1",
     "0", "B02:300"},
    {"skip: the budget took the amount already", {kClaimOnBudget, "UPDATE KX_ExpenVouch SET intBudPass = 1"},
     kClaim, true, false, false, Budget::Embedded, true, "success", "周建国|1|-1", "0", "B02:300"},
    {"refused with control type 3", {kClaimOnBudget, "UPDATE KX_ExpenVouch SET intOverBud = 3"}, kClaim, true,
     false, false, Budget::Embedded, false, "Z7.Corvane.0157", "|0|3", "0", "B02:300"},
    {"cancel refused with control type 3", {kClaimOnBudget, "UPDATE KX_ExpenVouch SET intOverBud = 3"}, kClaim,
     false, false, false, Budget::Embedded, false, "Z7.Corvane.0157", "|0|3", "0", "B02:300"},
    {"status 2: approved and charged", {kClaimOnBudget, kClaimWithin}, kClaim, true, false, false,
     Budget::Embedded, true, "success", "周建国|1|-1", "200", "B02:500"},
    {"status 2: cancelled and released", {kClaimOnBudget, kClaimApproved, kClaimCharged, kBudgetUsed500}, kClaim,
     false, false, false, Budget::Embedded, true, "success", "|0|-1", "0", "B02:300"},
    {"status 1: over budget, a prompt with the control type", {kClaimOnBudget}, kClaim, true, false, false,
     Budget::Embedded, true, "超出预算。预算额 600，已用 300，本单 450。", "|0|3", "0", "B02:300"},
    {"status 0: refused by the item", {kClaimOnBudget, "UPDATE BudgetItems SET bRefuseOver = 1"}, kClaim, true,
     false, false, Budget::Embedded, true, "超出预算，不允许审核。预算额 600，已用 300，本单 450。", "|0|-1", "0",
     "B02:300"},
    {"status 3: no open period", {kClaimOnBudget, "UPDATE BudgetPeriods SET bOpen = 0"}, kClaim, true, false,
     false, Budget::Embedded, true, "单据日期不在预算系统已开放的期间内。", "|0|-1", "0", "B02:300"},
    {"status 3 on a cancel: the voucher stays approved",
     {kClaimOnBudget, kClaimApproved, kClaimCharged, kBudgetUsed500, "UPDATE BudgetPeriods SET bOpen = 0"}, kClaim,
     false, false, false, Budget::Embedded, true, "单据日期不在预算系统已开放的期间内。", "old|1|-1", "200",
     "B02:500"},
    {"other status: as 2 without the message", {kClaimOnBudget}, kClaim, true, false, false, Budget::Status5,
     true, "success", "周建国|1|-1", "0", "B02:300"},
    {"flow: the verdict only", {kClaimOnBudget, kClaimWithin}, kClaim, true, true, false, Budget::Embedded, true,
     "", "|1|-1", "200", "B02:500"},
    {"stale ts after the budget charged: all rolled back", {kClaimOnBudget, kClaimWithin}, kClaim, true, false,
     true, Budget::Embedded, false, "Z7.Corvane.0367", "|0|-1", "0", "B02:300"},
    {"cancel with a stale ts", {kClaimOnBudget, kClaimApproved, kClaimCharged, kBudgetUsed500}, kClaim, false,
     false, true, Budget::Embedded, false, "Z7.Corvane.0368", "old|1|-1", "200", "B02:500"},
    {"budget system not usable", {kClaimOnBudget, "UPDATE BudgetSystemState SET blnUsable = 0"}, kClaim, true,
     false, false, Budget::Embedded, false, "Z7.Corvane.0149", "|0|-1", "0", "B02:300"},
    {"no budget component", {kClaimOnBudget}, kClaim, true, false, false, Budget::Unusable, false,
     "Z7.Corvane.0149", "|0|-1", "0", "B02:300"},
    {"missing voucher", {kClaimOnBudget}, "{nothing}", true, false, false, Budget::Embedded, false,
     "Z7.Corvane.0367", "|0|-1", "0", "B02:300"},
    {"a quote in the GUID stays in its literal", {kClaimOnBudget}, "x' Or '1'='1", false, false, false,
     Budget::Embedded, false, "Z7.Corvane.0368", "|0|-1", "0", "B02:300"},
    {"a loan under control: charged, lines renewed", {kLoansUnderControl, kLoanOnBudget}, kLoan, true, false,
     false, Budget::Embedded, true, "success", "周建国|1|-1", "5742.32", "B01:5742.32"},
};
// clang-format on

class CheckBudCtrlTest : public ::testing::Test {
 protected:
  // Message ids resolve in this locale, so the expected replies and GetResString agree on the
  // language of each text.
  ScopedLocale locale_{"zh-CN"};
};

// Routes kLoan to the loan head table and every other GUID to the claim head table.
std::string tableOf(const std::string& guid) { return guid == kLoan ? "KX_LoanVouch" : "KX_ExpenVouch"; }

// Formats the head as "auditor|intBudPass|intOverBud" with an empty auditor for Null, for example
// "|0|-1" for an untouched voucher.
std::string headOf(db::Connection& connection, const std::string& guid) {
  return queryScalar(
      connection,
      "Select IsNull(strAuditorID, '') + '|' + Cast(intBudPass As nvarchar(5)) + '|' + Cast(intOverBud As nvarchar(5)) From " +
          tableOf(guid) + " Where GUID = '" + guid + "'");
}

TEST_F(CheckBudCtrlTest, DecidesRecordsAndWritesByTheBudgetsVerdict) {
  for (const BudgetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh account per case keeps one case's charges and approvals out of the next.
    CaseAccount account;
    for (const char* sql : c.setup) account.execute(sql);
    TestHost host;
    host.budgetCheckers = factoryOf(c.budget);
    const auto login = account.logIn("demo", "zh-CN", std::nullopt, &host);
    db::Connection connection;
    connection.open(account.connectString());
    // The GUID whose state is checked. A case calling with an unknown or quoted GUID checks the
    // claim instead, to prove it stayed untouched.
    const std::string key = std::string(c.guid) == kLoan ? kLoan : kClaim;
    const std::string table = tableOf(c.guid);
    // The loan lines' highest row version before the call; the test compares against it to see
    // whether an approval renewed them.
    const std::string linesBefore =
        queryScalar(connection, "Select Max(ts) From KX_LoanVouch_Sub Where MGuid = '" + std::string(kLoan) + "'");
    // Read as money, the form CheckBudCtrl compares against. A stale case replaces it with "1",
    // which matches no row.
    std::string ts = queryScalar(connection, "Select Cast(ts As money) From " + table + " Where GUID = '" + key + "'");
    if (c.staleTs) ts = "1";

    // CheckBudCtrl writes inside the caller's open transaction, so one is opened here.
    connection.beginTrans();
    // Preset so the flow case, which expects "", shows that the call assigned strBudRet rather
    // than leaving it alone.
    std::string reply = "unset";
    const bool result = CBudCtrl().CheckBudCtrl(*login, connection, c.guid, ts, table, c.approving, reply, c.workFlow);
    // Committing only on true mirrors the contract, so a false result must leave the charge and
    // the verdict unwritten.
    if (result) {
      connection.commitTrans();
    } else {
      connection.rollbackTrans();
    }

    EXPECT_EQ(result, c.result);
    // A prefix test (rfind at position 0). Expected values starting with "Z7." are message ids and
    // are turned into their text before comparing.
    const std::string expected = std::string(c.reply).rfind("Z7.", 0) == 0 ? GetResString(c.reply) : c.reply;
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(headOf(connection, key), c.head);
    EXPECT_EQ(
        queryScalar(connection, "Select IsNull(Sum(mAmount), 0) From BudgetLedger Where cVoucherGUID = '" + key + "'"),
        c.held);
    // For "B02:300" this gives "B02", the item whose mUsed is read for department 04.
    const std::string item = std::string(c.used).substr(0, 3);
    EXPECT_EQ(item + ":" +
                  queryScalar(connection, "Select mUsed From BudgetAmounts Where cItemCode = '" + item +
                                              "' And cPortValue1 = '04'"),
              c.used);
    // Lines are renewed whenever a loan call succeeds outside a flow, whether or not the budget
    // ran. The "gate: a loan while budget control is on claims" case expects renewal though
    // nothing was charged.
    const bool linesRenewed = key == kLoan && c.result && !c.workFlow;
    EXPECT_EQ(queryScalar(connection, "Select Max(ts) From KX_LoanVouch_Sub Where MGuid = '" + std::string(kLoan) +
                                          "'") != linesBefore,
              linesRenewed);
  }
}

// Dropping the lines table makes the last write of a loan approval fail after the budget has
// charged it. The call must return false with the error's description, and the rollback must
// remove the charge and the head's verdict.
TEST(CheckBudCtrl, ARunTimeErrorAfterTheBudgetChargedRollsItAllBack) {
  CaseAccount account;
  account.execute(kLoansUnderControl);
  account.execute(kLoanOnBudget);
  // Renewing the loan's lines, the last write of an approval, fails.
  account.execute("DROP TABLE KX_LoanVouch_Sub");
  const auto login = account.logIn();
  db::Connection connection;
  connection.open(account.connectString());
  const std::string ts =
      queryScalar(connection, "Select Cast(ts As money) From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'");
  connection.beginTrans();
  std::string reply;
  EXPECT_FALSE(CBudCtrl().CheckBudCtrl(*login, connection, kLoan, ts, "KX_LoanVouch", true, reply, false));
  // The run-time error's description is passed back as the reply, so it names the missing table.
  EXPECT_NE(reply.find("KX_LoanVouch_Sub"), std::string::npos) << reply;
  connection.rollbackTrans();
  EXPECT_EQ(headOf(connection, kLoan), "|0|-1");
  // No ledger row survives the rollback, although the charge was made before the failing write.
  EXPECT_EQ(queryScalar(connection, "Select Count(*) From BudgetLedger"), "0");
}

// The approver's name reaches strAuditorID unchanged, quote and angle bracket included. The loan
// is not under control here, so intBudPass stays 0.
TEST(CheckBudCtrl, ApproverNameWithAQuoteIsWrittenAsItIs) {
  CaseAccount account;
  // The user's name lives in a table of another database, addressed here by its full name.
  account.execute("UPDATE vqsystem..UA_User SET cUser_Name = 'O''Brien <x>' WHERE cUser_ID = 'demo'");
  const auto login = account.logIn();
  db::Connection connection;
  connection.open(account.connectString());
  const std::string ts =
      queryScalar(connection, "Select Cast(ts As money) From KX_LoanVouch Where GUID = '" + std::string(kLoan) + "'");
  std::string reply;
  EXPECT_TRUE(CBudCtrl().CheckBudCtrl(*login, connection, kLoan, ts, "KX_LoanVouch", true, reply, false));
  EXPECT_EQ(reply, "success");
  EXPECT_EQ(headOf(connection, kLoan), "O'Brien <x>|0|-1");
}

// "[a[b]c" cuts between the first "[" (index 0) and the first "]" (index 4), giving "a[b". In
// "a]b[c]" the "]" comes before the "[", so the result is empty. "04]" with no "[" gives
// everything before the "]".
TEST(CheckBudCtrl, GetCodeInBracketCutsTheCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"[04]技术部", "04"}, {"技术部", ""}, {"04]技术部", "04"}, {"", ""},
      {"a]b[c]", ""},       {"x[]y", ""},   {"[a[b]c", "a[b"},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(GetCodeInBracket(text), code) << text;
}

}  // namespace
}  // namespace corvane
