/*
 * Withdraws a submitted voucher from approval under the DelAudit member. withdraw resolves the
 * voucher kind from its card, holds its right, applies the task and then checks the head outside
 * any transaction. Only then does one transaction remove the flow, reset the head and read the new
 * row version, committing all three together.
 */
#include "approval/VoucherWithdrawal.h"

#include <optional>

#include "approval/AuditErrors.h"
#include "approval/FlowTexts.h"
#include "host/Host.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/HeldRight.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RequestTransaction.h"
#include "request/Rights.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherSubmission.h"

namespace corvane {

namespace {

constexpr const char* kScope = "11";

std::string_view rightOf(const VoucherKind& kind) {
  // The loan head table takes KX020101; every other kind takes KX020301.
  return kind.headTable == kLoanKind.headTable ? "KX020101" : "KX020301";
}

// Refuses a voucher that is missing, outside the user's data rights or changed since the client
// read it, or that is not a submitted, unapproved voucher the budget has not taken.
void requireSubmitted(FuncCall& call, const VoucherKind& kind, const std::string& guid, const std::string& ts) {
  const std::optional<RowVersion> version = RowVersion::parse(ts);
  // An unreadable ts answers 0385, like a missing voucher.
  if (!version) raiseMessage("Z7.Corvane.0385");
  const db::Recordset head =
      sql::open(call.connection, "Select blnAudi,strAuditorID,intBudPass,intOverBud  From " +
                                     GetAuthSource(call.login, std::string(kind.headTable), true) +
                                     " Where GUID = " + db::quoteLiteral(guid) + "  And " + version->condition());
  if (head.eof()) raiseMessage("Z7.Corvane.0385");
  if (!NullToBool(head.field("blnAudi").value())) raiseMessage("Z7.Corvane.0178");
  if (!NullToStr(head.field("strAuditorID").value()).empty()) raiseMessage("Z7.Corvane.0179");
  if (NullToNum(head.field("intBudPass").value()) == 1) raiseMessage("Z7.Corvane.0374");
}

void removeFromFlow(FuncCall& call, const VoucherKind& kind, const std::string& guid) {
  const auto flow = call.host().approvalFlow();
  flow->SetLogin(call.login);
  const std::string billType(kind.flowBillType);
  // A voucher in no flow has nothing to remove and goes on to be reset.
  if (!flow->IsInFlow(call.connection, billType, guid, kScope)) return;
  if (flow->RemoveFromFlow(call.connection, billType, guid, kScope)) return;
  // The refusal carries the flow's reason together with 0396.
  raiseRefusal(flowReason(*flow), "Z7.Corvane.0396");
}

void resetToSaved(FuncCall& call, const VoucherKind& kind, const std::string& guid) {
  const long affected = sql::execute(
      call.connection,
      "Update " + std::string(kind.headTable) +
          " Set blnAudi = 0,intOverBud=-1,strOverPerson=Null,strOverDate=Null,strOverDesc=Null Where blnAudi = 1 And Isnull(strAuditorID,'') = '' And GUID = " +
          db::quoteLiteral(guid));
  // The WHERE repeats the submitted, unapproved test, so an approval landing after
  // requireSubmitted updates no row and 0178 is raised before commit.
  if (affected != 1) raiseMessage("Z7.Corvane.0178");
}

bool withdraw(FuncCall& call) {
  const FuncInput request(call.func);
  const std::string guid = request.text("in/GUID");
  const std::string ts = request.text("in/ts");
  const VoucherKind* kind = findVoucherKindOfCard(request.text("in/type"));
  if (kind == nullptr) raiseMessage("Z7.Corvane.0177");
  const HeldRight held(call.login, rightOf(*kind));
  // A false ApplyTask returns false with the refusal ApplyTask wrote into the reply.
  if (!ApplyTask(&call.login, rightOf(*kind), call.reply)) return false;
  requireSubmitted(call, *kind, guid, ts);
  RequestTransaction transaction(call.connection);
  removeFromFlow(call, *kind, guid);
  resetToSaved(call, *kind, guid);
  // This is read inside the transaction after the update, so the reply's ts reflects the reset
  // just made.
  const std::string newTs = rowVersionAfterChange(call.connection, kind->headTable, guid);
  transaction.commit();
  loadReply(call.reply, "<RetValue ts='" + XmlEncode(newTs) + "' />");
  return true;
}

}  // namespace

bool withdrawVoucher(FuncCall& call) {
  return kAuditMembers.answer(call.reply, "DelAudit", [&] { return withdraw(call); });
}

}  // namespace corvane
