/*
 * Tests the two settlement checks on claims against the demo account. The first test checks the
 * amounts: an expense claim's payments less receipts, and an income claim's receipts less
 * payments, must equal the claim's amount adjusted by its write-offs. The second test checks that
 * a loan line marked used is a cheque that a payment row of the claim carries. The last test
 * covers the condition that picks cheque-lent loan lines. Each case runs inside a transaction that
 * it rolls back, so its update and inserts never reach the next case.
 */
#include "vouchers/ClaimSettlement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/VoucherTestAccount.h"

namespace corvane {
namespace {

constexpr const char* kIncome = "{7C2E9B40-1D3F-4E6A-8B02-000000000001}";      // SR2026010001 of 0003
constexpr const char* kExpense = "{7C2E9B40-1D3F-4E6A-8B02-000000000003}";     // BX2026010001 of 0005
constexpr const char* kCashLine = "{0E1F2A3B-0000-4000-8000-000000000001}";    // loan 1's line of 3000
constexpr const char* kChequeLine = "{0E1F2A3B-0000-4000-8000-0000000000C1}";  // loan 4's cheque of 500

// A line of a claim: its direction (1 receipt, 2 payment), settle style, amount, bill number and
// paying bank.
struct Line {
  int kind;
  const char* style;
  const char* amount;
  const char* bill = "";
  const char* bank = "01";
};

// The demo account with the claimant 0005's loan 4, one cheque ZP0115001 of 500 drawn on the
// account at 招商银行 (a bill settle style, its amount as dblPreMoney alone), beside his loan 1.
class ClaimSettlementTest : public VoucherTestAccount {
 protected:
  ClaimSettlementTest() {
    // Gives loan 1's 3000 line a fixed GUID, so that write-offs can name it as kCashLine.
    connection_.execute(std::string("Update KX_LoanVouch_Sub Set GUID = '") + kCashLine +
                        "' Where MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' And dblMoney = 3000");
    // Loan 4's head holds 0 in dblMoney; its cheque line's 500 sits only in dblPreMoney with a
    // Null dblMoney.
    connection_.execute(
        "Insert Into KX_LoanVouch (GUID,strTypeCode,strVouchID,dtLoanDate,strLoanID,strBill,fltRate,dblMoney,blnAudi,strAuditorID) Values ('{3A6F0C21-5B1E-4C8A-9D01-000000000004}','301','JK2026010004','2026-01-15','0005','人民币',1,0,1,'demo')");
    connection_.execute(
        std::string(
            "Insert Into KX_LoanVouch_Sub (GUID,MGuid,strBalanceID,dblMoney,dblPreMoney,strBillID,strPayBankID) Values ('") +
        kChequeLine + "','{3A6F0C21-5B1E-4C8A-9D01-000000000004}','2',Null,500,'ZP0115001','01')");
  }
  // The amount goes into the SQL unquoted, so "Null" stores a Null amount; the bill and bank are
  // quoted. The default bank "01" matches the cheque line's paying bank.
  void addLine(const std::string& claim, const Line& line) {
    connection_.execute(
        "Insert Into KX_BalanceInfo (ExpenGUID,intIOType,strBalanceID,dblMoney,strBillID,strPayBankID) Values ('" +
        claim + "'," + std::to_string(line.kind) + ",'" + line.style + "'," + line.amount + ",'" + line.bill + "','" +
        line.bank + "')");
  }
  // A write-off of the loan line by the claim, stored as `used` says (Null: recorded on a claim not
  // approved).
  void addWriteOff(const std::string& claim, const std::string& loanLine, const std::string& amount,
                   const std::string& used) {
    // `used` is written unquoted, so "Null", "0" and "1" are stored as SQL values.
    connection_.execute("Insert Into KX_ExpenLoanInfo (Expenguid,LoanSubguid,dblJE,blnUsed) Values ('" + claim + "','" +
                        loanLine + "'," + amount + "," + used + ")");
  }
};

// For an expense claim the lines must net to the amount less the write-offs: 2300 less 800 written
// off needs exactly 1500 of payments. For an income claim they must net to the amount plus the
// write-offs: receipts of 800 less a payment of 200 give 600, which is 300 plus 300. Any
// difference is refused, even a cent.
TEST_F(ClaimSettlementTest, LinesSettleTheAmountByTheirDirectionWithTheWriteOffs) {
  struct Case {
    const char* name;
    const char* claim;
    const char* amount;
    const char* writtenOff;  // a write-off in full of loan 1's cash line, "" none
    std::vector<Line> lines;
    std::string refusal;  // "" settled
  };
  // clang-format off
  const Case cases[] = {
      {"an expense claim paid its amount", kExpense, "2300", "", {{2, "3", "2300"}}, ""},
      {"payments less receipts", kExpense, "2300", "", {{2, "3", "2400"}, {1, "1", "100"}}, ""},
      {"write-offs lower what it pays out", kExpense, "2300", "800", {{2, "3", "1500"}}, ""},
      {"a cent short", kExpense, "2300", "", {{2, "3", "2299.99"}},
       msg("Z7.Corvane.0801", "BX2026010001", "2,299.99", "2,300.00")},
      {"a receipt pays nothing out", kExpense, "2300", "", {{1, "3", "2300"}},
       msg("Z7.Corvane.0801", "BX2026010001", "-2,300.00", "2,300.00")},
      {"lines of its amount leave the write-offs unpaid for", kExpense, "2300", "800", {{2, "3", "2300"}},
       msg("Z7.Corvane.0801", "BX2026010001", "2,300.00", "1,500.00")},
      {"no lines", kExpense, "2300", "", {}, msg("Z7.Corvane.0801", "BX2026010001", "0.00", "2,300.00")},
      {"an income claim received its amount", kIncome, "300", "", {{1, "1", "300"}, {1, "1", "Null"}}, ""},
      {"receipts less payments take in the amount and the write-offs", kIncome, "300", "300",
       {{1, "1", "800"}, {2, "3", "200"}}, ""},
      {"receipts of its amount leave the write-offs", kIncome, "300", "300", {{1, "1", "300"}},
       msg("Z7.Corvane.0802", "SR2026010001", "300.00", "600.00")},
      {"a payment takes nothing in", kIncome, "300", "", {{2, "3", "300"}},
       msg("Z7.Corvane.0802", "SR2026010001", "-300.00", "300.00")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    connection_.execute(std::string("Update KX_ExpenVouch Set dblMoney = ") + c.amount + " Where GUID = '" + c.claim +
                        "'");
    // Written off with blnUsed 0, so only the amount check is engaged, not the cheque check.
    if (*c.writtenOff) addWriteOff(c.claim, kCashLine, c.writtenOff, "0");
    for (const Line& line : c.lines) addLine(c.claim, line);
    // Both checks must answer alike here; claimSettlementRefusal also runs the amount check.
    EXPECT_EQ(amountSettlementRefusal(connection_, c.claim), c.refusal);
    EXPECT_EQ(claimSettlementRefusal(connection_, c.claim), c.refusal);
    connection_.rollbackTrans();
  }
  // No claim amount, line or write-off was set under this GUID, and claimSettlementRefusal answers
  // the empty text.
  EXPECT_EQ(claimSettlementRefusal(connection_, "{00000000-0000-0000-0000-000000000000}"), "");
}

TEST_F(ClaimSettlementTest, ALineMarkedUsedIsAChequeThatAPaymentRowOfTheClaimCarries) {
  const std::string uncarried = msg("Z7.Corvane.0803", "BX2026010001", "JK2026010004", "ZP0115001", "500.00");
  // A write-off recorded before the approval is not applied to the loan until it is saved again.
  const std::string unapplied = msg("Z7.Corvane.0806", "BX2026010001");
  struct Case {
    const char* name;
    const char* line;  // the loan line marked used
    const char* used;  // its stored blnUsed
    std::vector<Line> lines;
    std::string refusal;  // "" settled
  };
  // clang-format off
  const Case cases[] = {
      {"the claim's cheque pays the advance", kChequeLine, "1", {{2, "2", "500", "ZP0115001"}, {2, "3", "1800"}}, ""},
      {"recorded before the approval, not applied", kChequeLine, "Null",
       {{2, "2", "500", "ZP0115001"}, {2, "3", "1800"}}, unapplied},
      {"no cheque row", kChequeLine, "1", {{2, "3", "2300"}}, uncarried},
      {"recorded before the approval, no cheque row", kChequeLine, "Null", {{2, "3", "2300"}}, unapplied},
      {"another cheque", kChequeLine, "1", {{2, "2", "500", "ZP0115002"}, {2, "3", "1800"}}, uncarried},
      {"the cheque for another amount", kChequeLine, "1", {{2, "2", "499", "ZP0115001"}, {2, "3", "1801"}}, uncarried},
      {"the number on a bank transfer", kChequeLine, "1", {{2, "3", "500", "ZP0115001"}, {2, "3", "1800"}}, uncarried},
      {"the number drawn on another bank", kChequeLine, "1", {{2, "2", "500", "ZP0115001", "02"}, {2, "3", "1800"}},
       uncarried},
      {"the cheque received", kChequeLine, "1", {{1, "2", "500", "ZP0115001"}, {2, "3", "2800"}}, uncarried},
      {"a line lent in cash", kCashLine, "1", {{2, "3", "2300"}},
       msg("Z7.Corvane.0804", "BX2026010001", "JK2026010001")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_.beginTrans();
    addWriteOff(kExpense, c.line, "0", c.used);
    for (const Line& line : c.lines) addLine(kExpense, line);
    EXPECT_EQ(amountSettlementRefusal(connection_, kExpense), "");
    // The cheque line passes only with a payment row of style "2" that carries its number
    // ZP0115001, 500 and bank "01". Any one difference gives 0803. A Null blnUsed gives 0806
    // whatever the rows. A marked cash line gives 0804.
    EXPECT_EQ(claimSettlementRefusal(connection_, kExpense), c.refusal);
    connection_.rollbackTrans();
  }
}

TEST_F(ClaimSettlementTest, OnlyALineOfABillSettleStyleWithItsNumberIsLentByCheque) {
  // A style "2" line with a dblPreMoney of 100 but no bill number is added. It must not count, so
  // the count stays at loan 4's cheque line alone.
  connection_.execute(
      "Insert Into KX_LoanVouch_Sub (GUID,MGuid,strBalanceID,dblPreMoney) Values ('{0E1F2A3B-0000-4000-8000-0000000000C2}','{3A6F0C21-5B1E-4C8A-9D01-000000000004}','2',100)");
  EXPECT_EQ(scalar("Select Count(*) From KX_LoanVouch_Sub Where " + lentByChequeSql()), "1");
  // With an alias, the condition qualifies its columns by "s".
  EXPECT_EQ(scalar("Select s.GUID From KX_LoanVouch_Sub s Where " + lentByChequeSql("s")), kChequeLine);
}

}  // namespace
}  // namespace corvane
