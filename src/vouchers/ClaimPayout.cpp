#include "vouchers/ClaimPayout.h"

#include "platform/com/Money.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherKinds.h"

namespace corvane {

void refuseClaimOverpayment(FuncCall& call, const std::string& claim, LinesCounted counted,
                            const std::string& sending) {
  const std::string guid = db::quoteLiteral(claim);
  const db::Recordset head = sql::open(
      call.connection,
      "Select strTypeCode,dblMoney,(Select Sum(isnull(dblJE,0)) From KX_ExpenLoanInfo Where Expenguid = " + guid +
          ") As dblJE From KX_ExpenVouch Where GUID = " + guid);
  if (head.eof()) return;
  const bool income = &claimKindOf(NullToStr(head.field("strTypeCode").value())) == &kIncomeClaimKind;
  // Write-offs settle part of the amount without the bank, an income claim's as an expense claim's.
  Currency limit = currencyOf(head.field("dblMoney").value()) - currencyOf(head.field("dblJE").value());

  Currency moved;
  const std::string atBank =
      "Case When isnull(strPayID,'')<>'' Or GUID = " + db::quoteLiteral(sending) + " Then 1 Else 0 End As atBank";
  for (db::Recordset line = sql::open(
           call.connection, "Select intIOType,dblMoney," + atBank + " From KX_BalanceInfo Where ExpenGUID = " + guid);
       !line.eof(); line.moveNext()) {
    const Currency money = currencyOf(line.field("dblMoney").value());
    // An expense claim's receipts come back from the claimant: they add to what it pays out.
    if (!income && NullToNum(line.field("intIOType").value()) == 1) {
      limit = limit + money;
    } else if (counted == LinesCounted::All || NullToNum(line.field("atBank").value()) == 1) {
      moved = moved + money;
    }
  }
  // Nothing moved is never too much: a claim whose write-offs pass its amount waits for receipts.
  if (moved > Currency() && moved > limit) {
    raiseMessage("Z7.Corvane.0653", groupedTwoDecimals(moved), groupedTwoDecimals(limit));
  }
}

}  // namespace corvane
