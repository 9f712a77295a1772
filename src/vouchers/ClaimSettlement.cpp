#include "vouchers/ClaimSettlement.h"

#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ClaimPayout.h"
#include "vouchers/LoanLineAmounts.h"
#include "vouchers/VoucherKinds.h"

namespace corvane {

namespace {

std::string text(const db::Recordset& rs, const char* column) { return NullToStr(rs.field(column).value()); }

// The loan lines the claim `guid` (a literal) marks used, applied or recorded while it was not
// approved (no amount written off): the claim's and the loan's numbers, the line's cheque number and
// what it lent, whether it was lent by cheque (byCheque) and whether a payment row of the claim by
// cheque carries that number and amount, drawn on the same bank (carried), 1 or 0.
std::string usedLinesSql(const std::string& guid) {
  const std::string lent = lentOnLineSql();
  const std::string carried =
      "Exists(Select * From KX_BalanceInfo Inner Join SettleStyle On SettleStyle.cSSCode = KX_BalanceInfo.strBalanceID And SettleStyle.bSSFlag = 1 Where KX_BalanceInfo.ExpenGUID = " +
      guid +
      " And isnull(KX_BalanceInfo.intIOType,0) <> 1 And KX_BalanceInfo.strBillID = KX_LoanVouch_Sub.strBillID And isnull(KX_BalanceInfo.strPayBankID,'') = isnull(KX_LoanVouch_Sub.strPayBankID,'') And KX_BalanceInfo.dblMoney = " +
      lent + ")";
  return "Select KX_ExpenVouch.strVouchID As claimNumber,KX_LoanVouch.strVouchID As loanNumber,KX_LoanVouch_Sub.strBillID," +
         lent + " As dblLent,Case When " + lentByChequeSql() + " Then 1 Else 0 End As byCheque,Case When " + carried +
         " Then 1 Else 0 End As carried From KX_ExpenLoanInfo Inner Join KX_ExpenVouch On KX_ExpenVouch.GUID = KX_ExpenLoanInfo.Expenguid Inner Join KX_LoanVouch_Sub On KX_LoanVouch_Sub.GUID = KX_ExpenLoanInfo.LoanSubguid Left Join KX_LoanVouch On KX_LoanVouch.GUID = KX_LoanVouch_Sub.MGuid Where KX_ExpenLoanInfo.Expenguid = " +
         guid +
         " And (KX_ExpenLoanInfo.blnUsed = 1 Or (KX_ExpenLoanInfo.blnUsed Is Null And isnull(KX_ExpenLoanInfo.dblJE,0) = 0)) Order By KX_LoanVouch_Sub.AutoID";
}

// Why the lines the claim marks used keep it from being paid or posted: the first that was not
// lent by cheque, or whose cheque no payment row of the claim carries. Empty when there is none.
std::string usedLineRefusal(db::Connection& connection, const std::string& claim) {
  for (db::Recordset line = sql::open(connection, usedLinesSql(db::quoteLiteral(claim))); !line.eof();
       line.moveNext()) {
    const std::string claimNumber = text(line, "claimNumber");
    const std::string loanNumber = text(line, "loanNumber");
    if (NullToNum(line.field("byCheque").value()) != 1) {
      return GetResString("Z7.Corvane.0804", "", claimNumber, loanNumber);
    }
    if (NullToNum(line.field("carried").value()) != 1) {
      return GetResString("Z7.Corvane.0803", "", claimNumber, loanNumber, text(line, "strBillID"),
                          groupedTwoDecimals(currencyOf(line.field("dblLent").value())));
    }
  }
  return {};
}

}  // namespace

std::string lentByChequeSql(std::string_view line) {
  const std::string table(line);
  return "(Exists(Select * From SettleStyle Where SettleStyle.cSSCode = " + table +
         ".strBalanceID And SettleStyle.bSSFlag = 1) And isnull(" + table + ".strBillID,'') <> '')";
}

std::string amountSettlementRefusal(db::Connection& connection, const std::string& claim) {
  const std::string guid = db::quoteLiteral(claim);
  const std::string lines = "(Select Sum(isnull(dblMoney,0)) From KX_BalanceInfo Where ExpenGUID = " + guid;
  const db::Recordset head = sql::open(
      connection,
      "Select strVouchID,strTypeCode,dblMoney,(Select Sum(isnull(dblJE,0)) From KX_ExpenLoanInfo Where Expenguid = " +
          guid + ") As dblJE," + lines + " And intIOType = 1) As received," + lines +
          " And isnull(intIOType,0) <> 1) As paid From KX_ExpenVouch Where GUID = " + guid);
  if (head.eof()) return {};
  const bool income = &claimKindOf(text(head, "strTypeCode")) == &kIncomeClaimKind;
  const Currency money = currencyOf(head.field("dblMoney").value());
  const Currency writtenOff = currencyOf(head.field("dblJE").value());
  const Currency received = currencyOf(head.field("received").value());
  const Currency paid = currencyOf(head.field("paid").value());
  // What the claim settles, and what its lines move that way.
  const Currency owed = income ? money + writtenOff : money - writtenOff;
  const Currency moved = income ? received - paid : paid - received;
  if (moved == owed) return {};
  return GetResString(income ? "Z7.Corvane.0802" : "Z7.Corvane.0801", "", text(head, "strVouchID"),
                      groupedTwoDecimals(moved), groupedTwoDecimals(owed));
}

// Why write-offs recorded while the claim was not approved keep it from being paid or posted: they
// are not applied to the loans (their lines stay open for other claims), so the ledger must not
// clear those loans, nor the bank pay the claim as though they had. Empty when there is none.
std::string unappliedWriteOffRefusal(db::Connection& connection, const std::string& claim) {
  const db::Recordset rs = sql::open(
      connection,
      "Select Top 1 KX_ExpenVouch.strVouchID From KX_ExpenLoanInfo Inner Join KX_ExpenVouch On KX_ExpenVouch.GUID = KX_ExpenLoanInfo.Expenguid Where KX_ExpenLoanInfo.Expenguid = " +
          db::quoteLiteral(claim) + " And KX_ExpenLoanInfo.blnUsed Is Null");
  return rs.eof() ? std::string() : GetResString("Z7.Corvane.0806", "", text(rs, "strVouchID"));
}

std::string claimSettlementRefusal(db::Connection& connection, const std::string& claim) {
  for (const auto& refusal : {amountSettlementRefusal, unappliedWriteOffRefusal, usedLineRefusal}) {
    std::string text = refusal(connection, claim);
    if (!text.empty()) return text;
  }
  return {};
}

void requireSettledClaim(db::Connection& connection, const std::string& claim) {
  const std::string refusal = claimSettlementRefusal(connection, claim);
  if (!refusal.empty()) raiseBusiness(refusal);
}

void requirePayableClaimRow(FuncCall& call, const std::string& claim, const std::string& row) {
  const db::Recordset receipt = sql::open(
      call.connection,
      "Select KX_ExpenVouch.strVouchID From KX_BalanceInfo Inner Join KX_ExpenVouch On KX_ExpenVouch.GUID = KX_BalanceInfo.ExpenGUID Where KX_BalanceInfo.intIOType = 1 And KX_BalanceInfo.GUID = " +
          db::quoteLiteral(row));
  if (!receipt.eof()) raiseMessage("Z7.Corvane.0805", text(receipt, "strVouchID"));
  requireSettledClaim(call.connection, claim);
  refuseClaimOverpayment(call, claim, LinesCounted::AtTheBank, row);
}

}  // namespace corvane
