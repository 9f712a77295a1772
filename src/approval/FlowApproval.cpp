#include "approval/FlowApproval.h"

#include <optional>
#include <vector>

#include "approval/AuditErrors.h"
#include "approval/AuditGuards.h"
#include "approval/AuditKinds.h"
#include "approval/CBudCtrl.h"
#include "approval/FlowTexts.h"
#include "approval/LoanCheques.h"
#include "host/Host.h"
#include "platform/com/RuntimeError.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/HeldRight.h"
#include "request/Messages.h"
#include "request/RequestTransaction.h"
#include "request/Rights.h"
#include "request/RowVersion.h"
#include "request/Values.h"

namespace corvane {

namespace {

constexpr std::string_view kSuccess = "success";
constexpr const char* kScope = "11";

constexpr CancelRefusalIds kCancelRefusals{"Z7.Corvane.0170", "Z7.Corvane.0171", "Z7.Corvane.0172", "Z7.Corvane.0173"};

// The task handed to the flow for each step: the approver's task id and remark, escaped; both
// empty when the request has no task (taking a step back needs none).
std::string taskDocument(const FuncInput& request) {
  std::string id;
  std::string remark;
  const std::vector<XmlNode> tasks = request.elements("//EASTdata/task");
  if (!tasks.empty()) {
    const FuncInput task(tasks.front());
    id = task.optionalAttribute("EAAID");
    remark = task.optionalAttribute("remark");
  }
  return "<?xml version='1.0' encoding='utf-8' ?><EASTdata><task EAAID='" + XmlEncode(id) + "' remark='" +
         XmlEncode(remark) + "'/></EASTdata >";
}

}  // namespace

bool FlowApproval::serve() {
  return kVoucherListMembers.answer(call_.reply, kVoucherListProcedure, [&] {
    const FuncInput request(call_.func);
    task_ = taskDocument(request);
    const std::vector<XmlNode> found = request.elements("//strGUID/Rows");
    if (found.empty()) raiseObjectMissing("The request has no element 'strGUID/Rows'.");
    const FuncInput rows(found.front());
    approving_ = rows.optionalAttribute("flag") == "1";
    for (const XmlNode element : rows.elements("*")) {
      const FuncInput row(element);
      serveRow({row.optionalAttribute("strGUID"), row.optionalAttribute("ts"), row.optionalAttribute("strType"),
                row.optionalAttribute("strVouchID")});
    }
    if (failed_ || !messages_.empty()) raiseBusiness(messages_);
    loadReply(call_.reply, "<Return />");
  });
}

void FlowApproval::serveRow(const Row& row) {
  const AuditKind* kind = auditKindOf(row.strType);
  if (kind == nullptr) return refuse(GetResString("Z7.Corvane.0174", "", row.strVouchID));
  const std::string_view right = approving_ ? kind->approveRight : kind->cancelRight;
  XmlDocument scratch;
  const HeldRight held(call_.login, right);
  if (!ApplyTask(&call_.login, right, scratch)) return refuse(GetResString("Z7.Corvane.0175", "", row.strVouchID));
  try {
    step(row, *kind);
  } catch (const RuntimeError& error) {
    if (error.number() != errnum::kBusiness) throw;
    refuse(GetResString("Z7.Corvane.0176", "", row.strVouchID,
                        replaceVoucherGuid(error.description(), row.guid, row.strVouchID)));
  }
}

void FlowApproval::step(const Row& row, const AuditKind& kind) {
  LoginContext& login = call_.login;
  const auto flow = call_.host().approvalFlow();
  flow->SetLogin(login);
  const std::string billType(kind.flowBillType);
  const bool inFlow = flow->IsInFlow(call_.connection, billType, row.guid, kScope);
  const std::optional<AuditHead> head = readAuditHead(login, call_.connection, kind, row.guid, nullptr);
  if (!head) return refuse(GetResString("Z7.Corvane.0169"));
  if (approving_ && !head->auditor.empty()) return refuse(GetResString("Z7.Corvane.0168"));
  // Approval follows submission: a voucher still in entry could be saved again once approved.
  if (approving_ && !head->submitted) return refuse(GetResString("Z7.Corvane.0178"));
  if (!approving_) {
    const std::string refusal = cancelRefusal(call_.connection, kind, row.guid, inFlow, *head, kCancelRefusals);
    if (!refusal.empty()) return refuse(refusal);
  }
  const std::optional<RowVersion> version = RowVersion::parse(row.ts);
  if (!version || !readAuditHead(login, call_.connection, kind, row.guid, &*version)) {
    return refuse(GetResString("Z7.Corvane.0169"));
  }

  RequestTransaction transaction(call_.connection, BeginWait::Briefly);
  bool finished = false;
  if (inFlow) {
    const bool stepped = approving_ ? flow->ApproveStep(call_.connection, billType, row.guid, task_, kScope)
                                    : flow->UndoStep(call_.connection, billType, row.guid, kScope);
    if (!stepped) {
      // Whatever the flow wrote before it refused goes back with the voucher's transaction.
      failed_ = true;
      messages_ += replaceVoucherGuid(flowReason(*flow), row.guid, row.strVouchID) + "\n";
      return;
    }
    flow->IsFinished(finished);
  }
  // The approval is decided when the flow is finished, or the voucher is in none; an approved
  // voucher whose flow takes a step back is no longer approved.
  const bool decides = !inFlow || finished || (!approving_ && !head->auditor.empty());
  if (!decides) {
    transaction.commit();
    return;
  }

  const std::string table(kind.headTable);
  std::string budRet;
  if (!CBudCtrl().CheckBudCtrl(login, call_.connection, row.guid, row.ts, table, approving_, budRet, false)) {
    raiseRefusal(budRet, "Z7.Corvane.0149");
  }
  if (budRet.rfind(kSuccess, 0) == 0) {
    const bool approvesLoan = approving_ && kind.isLoan();
    const LoanCheques cheques = approvesLoan ? queueLoanCheques(login, call_.connection, row.guid) : LoanCheques();
    transaction.commit();
    budRet.erase(0, kSuccess.size());
    if (approvesLoan) {
      const std::string messages = RegisterLoanCheques(login, call_.connection, cheques);
      if (!messages.empty()) budRet += "   " + messages;
    }
  } else if (inFlow && approving_) {
    // The budget refused the step that finished the flow: its verdict stays on the voucher and
    // the step is taken back in the same transaction, or nothing stands when it cannot be.
    if (flow->UndoStep(call_.connection, billType, row.guid, kScope)) transaction.commit();
  } else {
    // Outside a flow the verdict of a refused approval is kept; a refused cancel wrote nothing,
    // and the flow keeps the step it would have taken back.
    if (!inFlow) transaction.commit();
  }
  if (!budRet.empty()) raiseBusiness(budRet);
}

void FlowApproval::refuse(const std::string& text) {
  failed_ = true;
  messages_ += text;
}

}  // namespace corvane
