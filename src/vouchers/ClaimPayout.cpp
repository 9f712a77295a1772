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
  // An expense claim's write-offs settle part of its amount without the bank, and it pays out the
  // rest; an income claim takes in its amount and what it writes off, and pays out none of it.
  const Currency money = currencyOf(head.field("dblMoney").value());
  const Currency writtenOff = currencyOf(head.field("dblJE").value());
  Currency limit = income ? -(money + writtenOff) : money - writtenOff;

  Currency moved;
  const std::string atBank =
      "Case When isnull(strPayID,'')<>'' Or GUID = " + db::quoteLiteral(sending) + " Then 1 Else 0 End As atBank";
  for (db::Recordset line = sql::open(
           call.connection, "Select intIOType,dblMoney," + atBank + " From KX_BalanceInfo Where ExpenGUID = " + guid);
       !line.eof(); line.moveNext()) {
    const Currency amount = currencyOf(line.field("dblMoney").value());
    // Receipts come in from the claimant: what a claim pays out may return them.
    if (NullToNum(line.field("intIOType").value()) == 1) {
      limit = limit + amount;
    } else if (counted == LinesCounted::All || NullToNum(line.field("atBank").value()) == 1) {
      moved = moved + amount;
    }
  }
  // Nothing moved is never too much: a claim whose write-offs pass its amount waits for receipts.
  if (moved > Currency() && moved > limit) {
    raiseMessage(income ? "Z7.Corvane.0761" : "Z7.Corvane.0653", groupedTwoDecimals(moved), groupedTwoDecimals(limit));
  }
}

}  // namespace corvane
