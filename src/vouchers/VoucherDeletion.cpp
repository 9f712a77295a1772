/*
 * Deletes one loan or claim voucher on request. deleteVoucher wraps the work in the class's error
 * answers, and deleteNamedVoucher checks the id, row version and rights, runs the kind's state
 * guards, takes the voucher out of its approval flow, runs the dependent guards, then deletes
 * lines before the head. The DeletionKind values supply guards and failure text per voucher type,
 * while the request's card picks the tables. When a CurrentVoucher is passed, the next voucher
 * becomes current.
 */
#include "vouchers/VoucherDeletion.h"

#include <memory>
#include <optional>
#include <string>

#include "host/ApprovalFlow.h"
#include "host/Host.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RequestText.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/LinesAtTheBank.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

// An unknown card raises 0177 instead of falling back to the loan kind as CardNumber does.
const VoucherKind& kindOfCard(const std::string& card) {
  const VoucherKind* kind = findVoucherKindOfCard(card);
  if (!kind) raiseMessage("Z7.Corvane.0177");
  return *kind;
}

// A stored state flag as a number; Null and anything that is no number count 0.
long flagNumber(const Variant& value) { return IsNumeric(value) ? CLng(value) : 0; }

// An opening-balance loan may be deleted even when audited, but not once anything is repaid; any
// other loan is kept once audited. Example: intBudPass 1 always keeps the loan, and intOverBud "1"
// with intBudPass 0 (or Null) keeps it too.
void loanStateGuards(const db::Recordset& head) {
  const bool openingBalance = NullToBool(head.field("blnBegin").value());
  if (openingBalance) {
    if (currencyOf(head.field("dblreturn").value()) != Currency()) raiseMessage("Z7.Corvane.0203");
  } else if (NullToBool(head.field("blnaudi").value())) {
    raiseMessage("Z7.Corvane.0271");
  }
  const long budgetPassed = flagNumber(head.field("intBudPass").value());
  if (budgetPassed == 1) raiseMessage("Z7.Corvane.0206");
  if (NullToStr(head.field("intOverBud").value()) == "1" && budgetPassed == 0) {
    raiseMessage("Z7.Corvane.0207");
  }
}

// A loan stays while any of its lines appears in KX_ExpenLoanInfo.
void loanDependentGuards(db::Connection& connection, const std::string_view guid) {
  if (sql::exists(
          connection,
          "Select Top 1 * From KX_ExpenLoanInfo Where LoanSubguid In (Select GUID From KX_LoanVouch_Sub Where MGUID = " +
              db::quoteLiteral(guid) + ")")) {
    raiseMessage("Z7.Corvane.0208");
  }
}

void claimStateGuards(const db::Recordset& head) {
  if (NullToBool(head.field("blnaudi").value())) raiseMessage("Z7.Corvane.0271");
  if (flagNumber(head.field("intBudPass").value()) == 1) raiseMessage("Z7.Corvane.0206");
}

// Receipt and payment lines first, then loan write-offs: either keeps the claim.
void claimDependentGuards(db::Connection& connection, const std::string_view guid) {
  for (const std::string_view table : {"KX_BalanceInfo", "KX_ExpenLoanInfo"}) {
    if (sql::exists(connection,
                    "select top 1 * from " + std::string(table) + " where ExpenGUID=" + db::quoteLiteral(guid))) {
      raiseMessage("Z7.Corvane.0272");
    }
  }
}

// A claim kept by rows that name it: the message of the constraint, else the description.
std::string claimFailureText(const RuntimeError& error) {
  const std::string& description = error.description();
  if (description.find("FK_KX_ExpenLoanInfo_KX_ExpenVouch") != std::string::npos) {
    return GetResString("Z7.Corvane.0273");
  }
  if (description.find("FK_KX_BalanceInfo_KX_ExpenVouch") != std::string::npos) {
    return GetResString("Z7.Corvane.0274");
  }
  return description;
}

// The voucher after the deleted one among those of the head table within the user's rights
// becomes current, whatever its state; without one there is none, on the income-claim card.
void moveToNextVoucher(const VoucherRights& rights, db::Connection& connection, const std::string& deletedId,
                       CurrentVoucher& current) {
  // deletedId was checked as a whole number by the caller, so it joins the statement unquoted.
  const db::Recordset rs = sql::open(connection, "Select Top 1 AutoID,strTypeCode From " + rights.source(connection) +
                                                     " Where AutoID > " + deletedId + " Order By AutoID");
  if (rs.eof()) {
    current.AutoID.clear();
    *current.strCardNum = "KX02";
    return;
  }
  current.AutoID = CStr(rs.field(0).value());
  *current.strCardNum = CardNumber(NullToStr(rs.field(1).value()));
}

// Only a voucher the flow holds under "11" is removed; a failed removal raises the flow's own
// error text as a business error.
void leaveFlow(Host& host, db::Connection& connection, const VoucherKind& kind, const std::string& guid) {
  const std::unique_ptr<ApprovalFlowServer> flow = host.approvalFlow();
  const std::string billType(kind.flowBillType);
  if (!flow->IsInFlow(connection, billType, guid, "11")) return;
  if (flow->RemoveFromFlow(connection, billType, guid, "11")) return;
  std::string reason;
  flow->LastErrorText(reason);
  raiseBusiness(reason);
}

bool deleteNamedVoucher(const DeletionKind& kind, FuncCall& call, CurrentVoucher* next) {
  const FuncInput input(call.func);
  const std::string requestedId = input.text("in/strAutoID");
  const std::string ts = input.text("in/ts");
  const std::optional<std::string> autoId = wholeNumberText(requestedId);
  if (!autoId) raiseMessage("Z7.Corvane.0201");
  const VoucherKind& voucherKind = kindOfCard(input.text("in/type"));
  const std::string head(voucherKind.headTable);
  // The row-version condition makes a voucher changed since the client read it look missing, so
  // that case and a voucher outside the rights both answer 0370.
  const RowVersion version = voucher::requireRowVersion(ts, "Z7.Corvane.0370");

  const db::Recordset row = sql::open(
      call.connection, "Select * From " + head + " Where AutoID = " + *autoId + " And " + version.condition());
  const VoucherRights rights(call.login, head);
  if (row.eof() || !rights.containsId(call.connection, *autoId)) {
    raiseMessage("Z7.Corvane.0370");
  }
  kind.stateGuards(row);
  const std::string guid = NullToStr(row.field("GUID").value());
  // Whichever class's member deletes it, a loan keeps its lines while the bank holds bills of them.
  if (&voucherKind == &kLoanKind && loanHasLinesAtTheBank(call.connection, guid)) raiseMessage("Z7.Corvane.0754");

  // State and bank-line checks run before the flow removal, so those refusals leave the flow as it
  // was.
  leaveFlow(call.host(), call.connection, voucherKind, guid);
  kind.dependentGuards(call.connection, guid);
  // Lines are removed before their head, and the head delete must affect exactly one row or 0209
  // is raised.
  sql::execute(call.connection,
               "Delete " + std::string(voucherKind.lineTable) + " Where MGUID = " + db::quoteLiteral(guid));
  if (sql::execute(call.connection, "Delete " + head + " Where GUID = " + db::quoteLiteral(guid)) != 1) {
    raiseMessage("Z7.Corvane.0209");
  }
  if (next) moveToNextVoucher(rights, call.connection, *autoId, *next);
  return true;
}

}  // namespace

// Both kinds answer as class CLoan: loans through member DelVouch with the shared failure text,
// and claims through recordGet with claimFailureText.
const DeletionKind kLoanDeletion{"CLoan", "DelVouch", loanStateGuards, loanDependentGuards, voucherFailureText};

const DeletionKind kClaimDeletion{"CLoan", "recordGet", claimStateGuards, claimDependentGuards, claimFailureText};

bool deleteVoucher(const DeletionKind& kind, FuncCall& call, CurrentVoucher* next) {
  // The kind's failure text describes any error raised inside, so a claim kept by a foreign key
  // answers its own message.
  const MemberAnswers members{.className = kind.className, .describe = kind.failureText};
  return members.answer(call.reply, kind.member, [&] { return deleteNamedVoucher(kind, call, next); });
}

}  // namespace corvane
