// Voucher requests under fault injection: a loan saved and submitted, a claim's loan write-offs,
// an approval under budget control, a ledger conversion ("makepz" with conversion, and the
// conversion alone), the void of a ledger voucher and a net-bank payment. Whichever call of a host component or
// of the database fails, the request answers an error reply and leaves every table of the account
// as it was.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>

#include "app/ClassTable.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/xml/XmlDocument.h"
#include "posting/LedgerConversion.h"
#include "support/CaseAccount.h"
#include "support/DraftTableFixture.h"
#include "support/FaultInjection.h"

namespace corvane {
namespace {

// The loan's two lines hold 3000 and 2000, and the tests below tell them apart by these amounts.
constexpr const char* kLoan1 = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";   // 0005, approved: 3000 and 2000
constexpr const char* kClaim3 = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";  // 0005's approved claim, 2300

// Checks only that every named component shows up among the report's faulted components;
// components in the report that are not named here are not rejected.
void expectFaults(const FaultReport& report, std::initializer_list<const char*> components) {
  for (const char* component : components) {
    EXPECT_TRUE(report.faultsByComponent.contains(component)) << component;
  }
}

// Lists the five database calls a request is expected to reach; each must appear in the report, so
// a request that never opens, begins, executes, reads or commits fails the test.
void expectDatabaseFaults(const FaultReport& report) {
  expectFaults(report, {"Database.open", "Database.beginTrans", "Database.execute", "Database.openRecordset",
                        "Database.commitTrans"});
}

TEST(VoucherFaults, ANewLoanSubmittedOnSaveIsStoredWhollyOrNotAtAll) {
  const CaseAccount account;
  // Turns on the same setting that prepareLinesAndSubmitOnSave turns on for submit on save, so
  // saving the new loan also submits it and reaches the approval flow.
  account.execute("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'KX' AND cID = '105'");
  // The empty GUID makes the head a new loan, and its two body lines, 1000 and 500.5, add up to
  // the head's dblMoney of 1500.5.
  const FaultReport report = serveUnderFaults(
      account, {"Corvane.CLoan",
                "<req><func name='savevouch'><in><xml><head><z:row GUID='' strTypeCode='301' strVouchID='JK2026030009'"
                " dtLoanDate='2026-03-15T00:00:00' strDepartID='0301' strLoanID='0006' strBill='人民币' fltRate='1'"
                " dblMoney='1500.5' dblOldMoney='1500.5' strUsed='客户拜访借款' strPersonID='周建国'/></head><body>"
                "<z:row strBalanceID='1' dblMoney='1000'/><z:row strBalanceID='1' dblMoney='500.5'/></body></xml></in>"
                "</func></req>",
                "demo", "zh-CN", DateTime{2026, 3, 15}});
  // Submission on save must have reached the approval flow, otherwise that component would never
  // have been faulted.
  EXPECT_TRUE(report.faultsByComponent.contains("ApprovalFlow"));
  expectDatabaseFaults(report);
  // The run without a fault stored the loan, submitted.
  EXPECT_EQ(account.scalar("SELECT Cast(blnAudi As int) FROM KX_LoanVouch WHERE strVouchID = 'JK2026030009'"), "1");
  // Exactly one approval flow instance hangs on the new loan's GUID.
  EXPECT_EQ(
      account.scalar(
          "SELECT Count(*) FROM ApprovalFlowInstances WHERE cBillGUID = (SELECT GUID FROM KX_LoanVouch WHERE strVouchID = 'JK2026030009')"),
      "1");
}

TEST(VoucherFaults, AClaimsLoanWriteOffsSettleTheLoanWhollyOrNotAtAll) {
  const CaseAccount account;
  // This prefix reads a row version the way a client sends it, with the ts column cast to Money.
  const std::string version = "SELECT Cast(ts As Money) FROM ";
  const std::string big = account.scalar("SELECT GUID FROM KX_LoanVouch_Sub WHERE MGuid = '" + std::string(kLoan1) +
                                         "' AND dblMoney = 3000");
  const std::string small = account.scalar("SELECT GUID FROM KX_LoanVouch_Sub WHERE MGuid = '" + std::string(kLoan1) +
                                           "' AND dblMoney = 2000");
  // Builds one write-off row for a loan line and carries the line's current row version. GUID1 and
  // ts1 are sent empty, and blnUsed and dblRetValue come from the caller.
  const auto row = [&](const std::string& line, const char* mode, const char* amount) {
    return "<row GUID='" + line + "' ts='" + account.scalar(version + "KX_LoanVouch_Sub WHERE GUID = '" + line + "'") +
           "' GUID1='' ts1='' blnUsed='" + mode + "' dblRetValue='" + amount + "'/>";
  };
  // The claim's head carries its own current row version. The 3000 line gets 2000 with blnUsed 0,
  // and the 2000 line gets 300.25 with blnUsed -1.
  const std::string request = "<req><func name='SaveLoanInfo'><in GUID='" + std::string(kClaim3) + "' ts='" +
                              account.scalar(version + "KX_ExpenVouch WHERE GUID = '" + kClaim3 + "'") +
                              "' del='0' strBill='人民币' fltRate='1'><rows>" + row(big, "0", "2000") +
                              row(small, "-1", "300.25") + "</rows></in></func></req>";
  const FaultReport report = serveUnderFaults(account, {"Corvane.CExpense", request});
  expectDatabaseFaults(report);
  // There is one KX_ExpenLoanInfo row for each write-off row sent.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM KX_ExpenLoanInfo WHERE Expenguid = '" + std::string(kClaim3) + "'"),
            "2");
  // The loan's repaid total is its lines': 2000 written off in full and 300.25 repaid.
  EXPECT_EQ(account.scalar("SELECT dblReturn FROM KX_LoanVouch WHERE GUID = '" + std::string(kLoan1) + "'"), "2300.25");
}

TEST(VoucherFaults, ALoanApprovedUnderBudgetIsChargedAndApprovedWhollyOrNotAtAll) {
  const CaseAccount account;
  // Turns budget control on and removes the approval steps of bill type 45. Gives loan 2 a budget
  // item and a department port, and moves its lines to balance type 2 with dblPreMoney 800.456.
  // Adds a US dollar payment setting to 1002 for that balance type, and pins the row version
  // counter so the submission leaves ts at 1001.
  for (
      const char* statement : {
          "UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'KX' AND cName = 'blnBudCtrl'",
          "DELETE FROM ApprovalFlowSteps WHERE cBillType = '45'",
          "UPDATE KX_LoanVouch SET strBudItemID = 'B01', strPort1 = '[dept]部门', strPort1Value = '[04]技术部' WHERE AutoID = 2",
          "UPDATE KX_LoanVouch_Sub SET strBalanceID = '2', dblPreMoney = 800.456 WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000002}'",
          "INSERT INTO KX_PzSet_OP (GUID, strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('{5D1A7E30-2C4B-4F19-8A04-000000000009}', '付款', '2', NULL, '美元', '1002')",
          "UPDATE Corvane_RowVersion SET value = 1000",
          "UPDATE KX_LoanVouch SET blnAudi = 1 WHERE AutoID = 2",  // submitted: ts 1001
      }) {
    account.execute(statement);
  }
  // The ts of 1001 sent here matches the version that the setup's submission left on loan 2.
  const FaultReport report = serveUnderFaults(
      account, {"Corvane.CAudit",
                "<req><func name='CheckAudit'><in><list flag='1'><row guid='{3A6F0C21-5B1E-4C8A-9D01-000000000002}'"
                " ts='1001' strType='KX03' strVouchID='JK2026010002'/></list></in></func></req>",
                "demo", "zh-CN", DateTime{2026, 3, 15}, true});
  // The approval, the budget check and the cheque registration must each have been reached and
  // faulted in some run.
  for (const char* component : {"ApprovalFlow", "BudgetChecker", "ChequeBook"}) {
    EXPECT_TRUE(report.faultsByComponent.contains(component)) << component;
  }
  expectDatabaseFaults(report);
  // After the run without a fault, the loan names its auditor.
  EXPECT_EQ(account.scalar("SELECT strAuditorID FROM KX_LoanVouch WHERE AutoID = 2"), "周建国");
  EXPECT_EQ(account.scalar("SELECT mUsed FROM BudgetAmounts WHERE cItemCode = 'B01' AND cPortValue1 = '04'"),
            "5742.32");
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM ChequeBook WHERE cn_id = 'ZZ0107001'"), "1");
  // The run without a fault leaves no queued cheque behind.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM KX_ChequeQueue"), "0");
}

// The approved loan JK2026010001 (its bill line paid through the net bank and confirmed) and the
// approved, settled claim BX2026010001 (its payment by cheque ZP0312 through the net bank,
// confirmed), drafted as one ledger voucher of `batch` dated 2026-3-15; the draft's table name.
std::string draftLoanAndClaim(const CaseAccount& account, const std::string& batch) {
  // Marks the claim as verified and marks the loan's balance type 3 line as paid under P1 and
  // confirmed. Adds the claim's cheque payment ZP0312 under P2, and files one net bank bill each
  // for P1 and P2 through the UNION.
  for (
      const std::string& statement : {
          "UPDATE KX_ExpenVouch SET strVerifier = 'demo' WHERE GUID = '" + std::string(kClaim3) + "'",
          "UPDATE KX_LoanVouch_Sub SET strPayID = 'P1', blnNetOK = 1 WHERE MGuid = '" + std::string(kLoan1) +
              "' AND strBalanceID = '3'",
          "INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID, strPayID, blnNetOK) VALUES ('{0B5E1C7A-0000-4000-8000-000000000002}', '" +
              std::string(kClaim3) + "', 2, '2', 2300, 'ZP0312', 'P2', 1)",
          std::string(
              "INSERT INTO NetBankBills (cPayRowGUID, iSource, cBill, iState) SELECT GUID, 4, '<bill/>', 1 FROM KX_LoanVouch_Sub WHERE strPayID = 'P1' UNION SELECT GUID, 4, '<bill/>', 1 FROM KX_BalanceInfo WHERE strPayID = 'P2'"),
      }) {
    account.execute(statement);
  }
  // The draft table is filled on a connection of its own, before the request runs.
  db::Connection connection;
  connection.open(account.connectString());
  const std::string table = createDraftTableForTest(connection, *account.logIn("demo", "en-us"));
  // inid, source, account, debit, credit, settle style and bill number
  const char* const lines[][7] = {
      {"1", kLoan1, "1221", "5000", "0", "Null", "Null"},     {"2", kLoan1, "1001", "0", "3000", "Null", "Null"},
      {"3", kLoan1, "1002", "0", "2000", "Null", "Null"},     {"4", kClaim3, "660201", "2300", "0", "Null", "Null"},
      {"5", kClaim3, "1002", "0", "2300", "'2'", "'ZP0312'"},
  };
  // Settle style and bill number are spliced in unquoted, so Null becomes SQL NULL and the claim's
  // credit line gets the literals '2' and 'ZP0312'. Each voucher balances: the loan's debit of
  // 5000 on 1221 against credits of 3000 + 2000, and the claim's 2300 against 2300.
  for (const auto& line : lines) {
    connection.execute(
        "INSERT INTO " + table +
        " (csign, inid, dbill_date, cdigest, ccode, md, mc, coutsign, coutno_id, coutid, csettle, cn_id, cdept_name) VALUES (N'记', " +
        line[0] + ", '2026-3-15', N'差旅', '" + line[2] + "', " + line[3] + ", " + line[4] + ", N'记', '" + batch +
        "', '" + line[1] + "', " + line[5] + ", " + line[6] + ", N'销售部')");
  }
  return table;
}

TEST(VoucherFaults, ALedgerConversionPostsTheVoucherWithItsLinksWhollyOrNotAtAll) {
  const CaseAccount account;
  const std::string batch = "3ABCDEF0123456789ABCDEF012345";
  // The draft names the filled table and the batch, which is the coutno_id that every draft line
  // carries.
  const PostingDraft draft{draftLoanAndClaim(account, batch), batch, {}};
  const std::string version = "SELECT Cast(ts As Money) FROM ";
  // The daily list names both sources with their types and current row versions: 301 for the loan
  // and 201 for the claim.
  const std::string daily = "<row strtypecode='301' guid='" + std::string(kLoan1) + "' ts='" +
                            account.scalar(version + "KX_LoanVouch WHERE GUID = '" + kLoan1 + "'") +
                            "'/><row strtypecode='201' guid='" + kClaim3 + "' ts='" +
                            account.scalar(version + "KX_ExpenVouch WHERE GUID = '" + kClaim3 + "'") + "'/>";
  // No class is named because the serve function below calls the conversion directly.
  FaultRequest request{"", "<request><func name='makepz'><in/><daily>" + daily + "</daily></func></request>", "demo",
                       "en-us"};
  // The bill-settled claim line is registered as a cheque after the conversion's commit.
  request.stepsAfterCommit = true;
  // Runs the conversion on the request's func node with the draft; an empty reply is answered as
  // an empty string.
  request.serve = [&draft](LoginContext& login, db::Connection& connection, const XmlDocument& document) {
    XmlDocument reply;
    ConvertPZ(login, connection, document.selectSingleNode("//func"), reply, draft);
    return reply.isEmpty() ? std::string() : reply.xml();
  };
  const FaultReport report = serveUnderFaults(account, request);
  // Unlike expectDatabaseFaults, this check does not require Database.open.
  expectFaults(report, {"VoucherImporter", "BankPay", "ChequeBook", "Database.beginTrans", "Database.execute",
                        "Database.openRecordset", "Database.commitTrans"});
  // The importer and the net bank's links belong to the conversion's transaction.
  for (const char* component : {"VoucherImporter", "BankPay"}) {
    EXPECT_FALSE(report.faultsAfterCommitByComponent.contains(component)) << component;
  }
  // All five draft lines were posted under the batch.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM GL_accvouch WHERE coutno_id = '" + batch + "'"), "5");
  // Each source head now carries the batch as its PZGUID.
  for (const char* head : {"KX_LoanVouch", "KX_ExpenVouch"}) {
    EXPECT_EQ(account.scalar("SELECT Count(*) FROM " + std::string(head) + " WHERE PZGUID = '" + batch + "'"), "1")
        << head;
  }
  // The claim's settle line registers cheque ZP0312 exactly once.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM ChequeBook WHERE cn_id = 'ZP0312'"), "1");
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM KX_ChequeQueue"), "0");
}

// The posting settings the demo loan JK2026010001 needs: the loan type to 1221 and its cash line
// to 1001, in yuan (its bank line's account comes with the demo data).
void addLoanPostingSettings(const CaseAccount& account) {
  // Loan type 301 in yuan posts to 1221, and the next statement posts payment lines of balance
  // type 1 in yuan to 1001.
  account.execute(
      "INSERT INTO KX_PzSet_IO (strOperatType, strIOItemCode, strCurrency, strSubject) VALUES ('301', NULL, '人民币', '1221')");
  account.execute(
      "INSERT INTO KX_PzSet_OP (strOperatType, strBalanceType, strBankID, strCurrency, strSubject) VALUES ('付款', '1', NULL, '人民币', '1001')");
}

// "makepz" with conversion of the demo loan JK2026010001 as the client read it (row version `ts`).
std::string makeLoanVoucherRequest(const std::string& ts) {
  // The same row, with the loan's type, GUID, voucher number and row version, goes into both the
  // rows list and the daily list. The pzdate of 2026-01-31 matches kPostingDate.
  const std::string row =
      "strtypecode='301' guid='" + std::string(kLoan1) + "' strvouchid='JK2026010001' ts='" + ts + "'";
  return "<req><func name='makepz'><in><pztype>记</pztype><pzdate>2026-01-31</pzdate><blnTemp>0</blnTemp><rows><row " +
         row + "/></rows><daily><row " + row + "/></daily></in></func></req>";
}

constexpr DateTime kPostingDate{2026, 1, 31};

TEST(VoucherFaults, MakingALedgerVoucherWithConversionPostsTheLoanWhollyOrNotAtAll) {
  const CaseAccount account;
  addLoanPostingSettings(account);
  // This is the row version as the client reads it, cast to Money.
  const std::string ts = account.scalar("SELECT Cast(ts As Money) FROM KX_LoanVouch WHERE AutoID = 1");
  const FaultReport report =
      serveUnderFaults(account, {"Corvane.CMakePZ", makeLoanVoucherRequest(ts), "demo", "en-us", kPostingDate});
  expectFaults(report, {"VoucherImporter", "BankPay"});
  expectDatabaseFaults(report);
  // The claim, the draft, the import, the links and the bank's links share one transaction.
  for (const auto& [component, runs] : report.faultsAfterCommitByComponent) {
    EXPECT_TRUE(component.rfind("Database.", 0) == 0 || component == "RowRight") << component << ": " << runs;
  }
  // The loan's voucher is the one whose coutno_id equals the PZGUID set on the loan.
  EXPECT_EQ(
      account.scalar(
          "SELECT Count(*) FROM GL_accvouch WHERE coutno_id = (SELECT PZGUID FROM KX_LoanVouch WHERE AutoID = 1)"),
      "4");
  EXPECT_EQ(account.scalar("SELECT strMakerID FROM KX_LoanVouch WHERE AutoID = 1"), "周建国");
}

// Serves `request` to the class `progId` on the account as the demo user; answers the reply.
std::string serve(const CaseAccount& account, const std::string& progId, const std::string& request) {
  // Creates a fresh instance of the class on each call and serves as demo on kPostingDate, with no
  // faults.
  return account.serve(*StandardClasses().create(progId), request, "demo", "en-us", kPostingDate).xml();
}

TEST(VoucherFaults, VoidingALedgerVoucherFreesTheLoanWhollyOrNotAtAll) {
  const CaseAccount account;
  addLoanPostingSettings(account);
  // Marks the loan's balance type 3 line as paid under P1 and confirmed, and files its net bank
  // bill, so the posting has a bank link to make and the void has one to clear.
  account.execute("UPDATE KX_LoanVouch_Sub SET strPayID = 'P1', blnNetOK = 1 WHERE MGuid = '" + std::string(kLoan1) +
                  "' AND strBalanceID = '3'");
  account.execute(
      "INSERT INTO NetBankBills (cPayRowGUID, iSource, cBill, iState) SELECT GUID, 4, '<bill/>', 1 FROM KX_LoanVouch_Sub WHERE strPayID = 'P1'");
  const std::string posted =
      serve(account, "Corvane.CMakePZ",
            makeLoanVoucherRequest(account.scalar("SELECT Cast(ts As Money) FROM KX_LoanVouch WHERE AutoID = 1")));
  // Posting must succeed, because the void below needs a posted voucher and its batch.
  ASSERT_FALSE(isErrorReply(posted)) << posted;
  const std::string batch = account.scalar("SELECT PZGUID FROM KX_LoanVouch WHERE AutoID = 1");
  // The posting linked the bank bill, and the void must clear that link again.
  ASSERT_EQ(account.scalar("SELECT Count(*) FROM NetBankBills WHERE cPZSource IS NOT NULL"), "1");
  // The void names the batch and the highest ino_id in GL_accvouch, taken as the number of the
  // voucher just posted.
  const FaultReport report = serveUnderFaults(
      account,
      {"Corvane.CMakePZ",
       "<req><func name='cancelpz'><in><rows><row pzguid='" + batch + "' strpzcode='记-1-1' ino_id='" +
           account.scalar("SELECT Max(ino_id) FROM GL_accvouch") + "' strpztypeid=''/></rows></in></func></req>",
       "demo", "en-us", kPostingDate});
  // The net bank is reached and faulted within the void, and never after its commit.
  expectFaults(report, {"BankPay"});
  expectDatabaseFaults(report);
  EXPECT_FALSE(report.faultsAfterCommitByComponent.contains("BankPay"));
  // Voided lines stay in GL_accvouch, with all four flagged iflag 1.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM GL_accvouch WHERE coutno_id = '" + batch + "' AND iflag = 1"), "4");
  // IsNull turns a missing PZGUID or maker into empty text, so the sum is empty only when both are
  // cleared or empty.
  EXPECT_EQ(account.scalar("SELECT IsNull(PZGUID, '') + IsNull(strMakerID, '') FROM KX_LoanVouch WHERE AutoID = 1"),
            "");
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM NetBankBills WHERE cPZSource IS NOT NULL"), "0");
  // The void leaves no row in gl_mvocontrol.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM gl_mvocontrol"), "0");
}

TEST(VoucherFaults, ANetBankPaymentOfOneRowIsHandedOverWhollyOrNotAtAll) {
  const CaseAccount account;
  const std::string line = "{0E1F2A3B-0000-4000-8000-000000000001}";
  // Gives the loan's balance type 3 line a known GUID so that the request and the checks can name
  // it.
  account.execute("UPDATE KX_LoanVouch_Sub SET GUID = '" + line + "' WHERE MGuid = '" + std::string(kLoan1) +
                  "' AND strBalanceID = '3'");
  const FaultReport report =
      serveUnderFaults(account, {"Corvane.CNetPay", "<req><func name='netpay'><in><row guid='" + line +
                                                        "' strtypecode='301' strbalanceid='3'/></in>"
                                                        "</func></req>"});
  expectFaults(report, {"BankPay"});
  expectDatabaseFaults(report);
  EXPECT_FALSE(report.faultsAfterCommitByComponent.contains("BankPay"));
  EXPECT_EQ(account.scalar("SELECT strPayID FROM KX_LoanVouch_Sub WHERE GUID = '" + line + "'"), "周建国");
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM NetBankBills WHERE cPayRowGUID = '" + line + "'"), "1");
  // No object whose name starts with T is left in tempdb after the runs.
  EXPECT_EQ(account.scalar("SELECT Count(*) FROM tempdb..sysobjects WHERE name LIKE 'T%'"), "0");
}

constexpr const char* kClaim1 = "{7C2E9B40-1D3F-4E6A-8B02-000000000001}";  // income claim of 300, saved
constexpr const char* kClaim4 = "{7C2E9B40-1D3F-4E6A-8B02-000000000004}";  // expense claim of 450, saved
// These are the GUIDs of the lines that prepareLinesAndSubmitOnSave inserts on claims 1 and 3.
constexpr const char* kClaim1Line = "{0B5E1C7A-0000-4000-8000-000000000011}";
constexpr const char* kClaim3Line = "{0B5E1C7A-0000-4000-8000-000000000013}";

// Submit on save, and a line of 100 on claims 1 and 3.
void prepareLinesAndSubmitOnSave(const CaseAccount& account) {
  account.execute("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'KX' AND cID = '105'");
  // Claim 1 gets a line with intIOType 1 and claim 3 a line with intIOType 2, each of balance type
  // 1 and amount 100.
  for (const auto& [line, claim, kind] : {std::tuple{kClaim1Line, kClaim1, 1}, std::tuple{kClaim3Line, kClaim3, 2}}) {
    account.execute("INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney) VALUES ('" +
                    std::string(line) + "', '" + claim + "', " + std::to_string(kind) + ", '1', 100)");
  }
}

// The row version of the row of `table` that `where` names, as a client reads it.
std::string versionOf(const CaseAccount& account, const std::string& table, const std::string& where) {
  return account.scalar("SELECT Cast(ts As Money) FROM " + table + " WHERE " + where);
}

// A "SaveExpenInfo" func that sets the line `line` of the claim `claim` to `amount`, keeping its
// kind, sent with the row versions the client read (or `claimTs`).
std::string lineChange(const CaseAccount& account, const std::string& claim, const std::string& line,
                       const char* amount, const std::string& claimTs = "") {
  // An intIOType of 1 is sent with the receipt label and any other value with the payment label,
  // so the line keeps its kind.
  const bool receipt = account.scalar("SELECT intIOType FROM KX_BalanceInfo WHERE GUID = '" + line + "'") == "1";
  // A given claimTs replaces the claim's current version, while the line's version is always read
  // fresh.
  return "<func name='SaveExpenInfo'><in GUID='" + claim + "' ts='" +
         (claimTs.empty() ? versionOf(account, "KX_ExpenVouch", "GUID = '" + claim + "'") : claimTs) +
         "'><rows><row P='2' GUID='" + line + "' ts='" + versionOf(account, "KX_BalanceInfo", "GUID = '" + line + "'") +
         "' intIOType='" + (receipt ? "收款" : "付款") + "' strBalanceID='1' dblMoney='" + std::string(amount) +
         "'/></rows></in></func>";
}

// A writing func of the loan or claim class that fails, with goon "1", leaves nothing of its own,
// whichever database call of it fails, as busy or as a broken constraint: its writes, the approval
// flow's included, are undone, the texts it hands to other funcs of the request too, and the func
// after it is served and committed as if the failed one had not been sent.
TEST(VoucherFaults, AWritingFuncThatFailsWithGoonLeavesNothingAndTheFuncAfterItStands) {
  const CaseAccount model;  // every case's account starts as this one, row versions included
  prepareLinesAndSubmitOnSave(model);
  // This is the 3000 line of kLoan1, the one that the write-off below settles.
  const std::string loanLine =
      model.scalar("SELECT GUID FROM KX_LoanVouch_Sub WHERE MGuid = '" + std::string(kLoan1) + "' AND dblMoney = 3000");
  // Kept so that the write-off and the line change after it both send the version read before the
  // request.
  const std::string claim3Ts = versionOf(model, "KX_ExpenVouch", "GUID = '" + std::string(kClaim3) + "'");
  const std::string writeOff = "<func name='SaveLoanInfo'><in GUID='" + std::string(kClaim3) + "' ts='" + claim3Ts +
                               "' del='0' strBill='人民币' fltRate='1'><rows><row GUID='" + loanLine + "' ts='" +
                               versionOf(model, "KX_LoanVouch_Sub", "GUID = '" + loanLine + "'") +
                               "' GUID1='' ts1='' blnUsed='0' dblRetValue='2000'/></rows></in></func>";
  const std::string dropWriteOffs = "<func name='SaveLoanInfo'><in GUID='" + std::string(kClaim1) + "' ts='" +
                                    versionOf(model, "KX_ExpenVouch", "GUID = '" + std::string(kClaim1) + "'") +
                                    "' del='1' strBill='人民币' fltRate='1'><rows/></in></func>";
  // Inserts the attribute before the first '>', which closes the func tag: "<func name='x'>"
  // becomes "<func name='x' goon='1'>".
  const auto withGoon = [](std::string func) { return func.insert(func.find('>'), " goon='1'"); };
  // Each case pairs a request whose first func is faulted with the error number the fault is
  // raised as, either a timeout or a broken constraint.
  struct Case {
    const char* title;
    const char* progId;
    std::string request;
    std::int32_t number;
  };
  const Case cases[] = {
      {"a new loan saved and submitted on save, then the submission of another", "Corvane.CLoan",
       "<req><func name='savevouch' goon='1'><in><xml><head><z:row GUID='' strTypeCode='301' strVouchID='JK2026030009'"
       " dtLoanDate='2026-03-15T00:00:00' strDepartID='0301' strLoanID='0006' strBill='人民币' fltRate='1'"
       " dblMoney='1500.5' dblOldMoney='1500.5' strUsed='客户拜访借款' strPersonID='周建国'/></head><body>"
       "<z:row strBalanceID='1' dblMoney='1000'/><z:row strBalanceID='1' dblMoney='500.5'/></body></xml></in></func>"
       "<func name='submitaudit'><in><GUID>{3A6F0C21-5B1E-4C8A-9D01-000000000002}</GUID><ts>" +
           versionOf(model, "KX_LoanVouch", "AutoID = 2") + "</ts></in></func></req>",
       errnum::kDbTimeout},
      {"a claim edited and submitted on save, then a line of another", "Corvane.CExpense",
       "<req><func name='savevouch' goon='1'><in><xml><head><z:row GUID='" + std::string(kClaim4) + "' ts='" +
           versionOf(model, "KX_ExpenVouch", "AutoID = 4") +
           "' strTypeCode='202' strVouchID='BX2026010002' dtLoanDate='2026-03-15T00:00:00' strDepartID='04'"
           " strLoanID='0009' strBill='人民币' fltRate='1' dblMoney='450' dblOldMoney='450' strUsed='分两行'"
           " strPersonID='周建国'/></head><body><z:row strIOItem='202' dblMoney='100'/>"
           "<z:row strIOItem='202' dblMoney='350'/></body></xml></in></func>" +
           lineChange(model, kClaim1, kClaim1Line, "200") + "</req>",
       errnum::kDbConstraint},
      {"a claim submitted, then a line of another", "Corvane.CExpense",
       "<req><func name='submitaudit' goon='1'><in><GUID>" + std::string(kClaim4) + "</GUID><ts>" +
           versionOf(model, "KX_ExpenVouch", "AutoID = 4") + "</ts></in></func>" +
           lineChange(model, kClaim1, kClaim1Line, "200") + "</req>",
       errnum::kDbTimeout},
      {"a claim's write-off, then its lines, to which it hands its row version", "Corvane.CExpense",
       "<req>" + withGoon(writeOff) + lineChange(model, kClaim3, kClaim3Line, "300", claim3Ts) + "</req>",
       errnum::kDbConstraint},
      {"a claim's lines, then its write-offs dropped, to which they hand their row version", "Corvane.CExpense",
       "<req>" + withGoon(lineChange(model, kClaim1, kClaim1Line, "200")) + dropWriteOffs + "</req>",
       errnum::kDbTimeout},
  };
  // Each case runs on a fresh account prepared the same way as the model, so the row versions read
  // from the model still match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const CaseAccount account;
    prepareLinesAndSubmitOnSave(account);
    // The case passes on any positive result from serveWithFirstFuncFaults.
    EXPECT_GT(
        serveWithFirstFuncFaults(account, {c.progId, c.request, "demo", "zh-CN", DateTime{2026, 3, 15}}, c.number), 0);
  }
}

}  // namespace
}  // namespace corvane
