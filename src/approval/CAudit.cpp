/*
 * Serves the approval class's five funcs through a dispatch table; four hand off to helpers, and
 * CheckAudit walks the client's voucher list in an AuditList. For each voucher the list finds its
 * kind, takes and checks the kind's right, and asks CheckVouchAudit for a verdict. The voucher is
 * then approved or cancelled directly under budget control in its own transaction, kept as a row
 * for the client's flow, or kept as an error. After the list, errors take the reply ahead of rows.
 */
#include "approval/CAudit.h"

#include "approval/AuditErrors.h"
#include "approval/AuditGuards.h"
#include "approval/AuditKinds.h"
#include "approval/CBudCtrl.h"
#include "approval/FlowApproval.h"
#include "approval/FlowInformation.h"
#include "approval/LoanCheques.h"
#include "approval/VoucherWithdrawal.h"
#include "host/ApprovalFlow.h"
#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/HeldRight.h"
#include "request/Messages.h"
#include "request/PubCommon.h"
#include "request/QueryBuilders.h"
#include "request/RequestTransaction.h"
#include "request/Rights.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherCard.h"

namespace corvane {

namespace {

constexpr std::string_view kSuccess = "success";

// Message ids in CancelRefusalIds order: not approved, posted, paid, written off.
constexpr CancelRefusalIds kCancelRefusals{"Z7.Corvane.0363", "Z7.Corvane.0164", "Z7.Corvane.0163", "Z7.Corvane.0160"};

// Retry-later failures of the dispatcher are named CExpense, as voucherListRetrySource names them;
// all others CAudit.
std::string_view dispatcherErrorClass(std::int32_t number) { return isRetryLaterError(number) ? "CExpense" : "CAudit"; }

// One voucher of the list as the client sent it.
struct AuditRow {
  std::string guid;
  std::string ts;
  std::string strType;
  std::string strVouchID;
};

// Whether the voucher may be approved or un-approved directly ("1"), is under an approval flow
// and passed the guards (""), or is refused (the refusal's text). A voucher outside the user's
// data rights answers as one that does not exist.
std::string CheckVouchAudit(LoginContext& login, db::Connection& connection, const AuditRow& row, const AuditKind& kind,
                            bool approving) {
  const auto flow = login.host().approvalFlow();
  flow->SetLogin(login);
  const bool inFlow = flow->IsInFlow(connection, std::string(kind.flowBillType), row.guid, "11");
  // A ts that does not parse as a row version is refused as a missing voucher, the same as a head
  // changed since the client read it.
  const std::optional<RowVersion> version = RowVersion::parse(row.ts);
  if (!version) return GetResString("Z7.Corvane.0167");
  const std::optional<AuditHead> head = readAuditHead(login, connection, kind, row.guid, &*version);
  if (!head) return GetResString("Z7.Corvane.0167");
  std::string refusal;
  if (approving) {
    // Approval follows submission: a voucher still in entry could be saved again once approved.
    if (!head->auditor.empty()) {
      refusal = GetResString("Z7.Corvane.0166");
    } else if (!head->submitted) {
      refusal = GetResString("Z7.Corvane.0178");
    }
  } else {
    refusal = cancelRefusal(connection, kind, row.guid, inFlow, *head, kCancelRefusals);
  }
  if (!refusal.empty()) return refusal;
  // Example: approving a submitted, unapproved voucher outside a flow answers "1", so it is
  // approved directly; the same voucher under a flow answers "" and goes back to the client as a
  // row.
  return inFlow ? std::string() : std::string("1");
}

// One "CheckAudit" func: its vouchers in order and the rows and errors gathered.
class AuditList {
 public:
  explicit AuditList(FuncCall& call) : call_(call) {}

  bool serve() {
    // Errors raised inside the lambda, such as an unknown kind, become the reply through
    // kVoucherListMembers under recordGet.
    return kVoucherListMembers.answer(call_.reply, kVoucherListProcedure, [&] {
      const FuncInput list = pub::input(call_.func).firstAt("in");
      flag_ = list.optionalAttribute("flag");
      approving_ = flag_ == "1";
      int number = 0;
      // Vouchers are numbered from 1 in list order, and that number is the row number in each
      // error message.
      for (const XmlNode element : list.elements("*")) {
        // A refused right stops the list here; vouchers served before it keep what they committed.
        if (!serveRow(readRow(element), ++number)) return false;
      }
      answer();
      return true;
    });
  }

 private:
  static AuditRow readRow(const XmlNode& element) {
    const FuncInput row(element);
    return {row.optionalAttribute("guid"), row.optionalAttribute("ts"), row.optionalAttribute("strType"),
            row.optionalAttribute("strVouchID")};
  }

  // False when the voucher's right was refused: the func ends with the refusal.
  bool serveRow(const AuditRow& row, int number) {
    const AuditKind* kind = auditKindOf(row.strType);
    // An unknown strType ends the whole func with its error reply, so kind is usable below.
    if (kind == nullptr) raiseMessage("Z7.Corvane.0161");
    // Only a claim's cancel is tested against its verifier, and before any right is taken.
    if (!approving_ && !kind->isLoan()) requireUnverifiedClaim(row);
    const std::string_view right = approving_ ? kind->approveRight : kind->cancelRight;
    // held takes the kind's right for the rest of this voucher; ApplyTask then checks it, and a
    // refusal leaves its answer in call_.reply.
    const HeldRight held(call_.login, right);
    if (!ApplyTask(&call_.login, right, call_.reply)) return false;
    const std::string verdict = CheckVouchAudit(call_.login, call_.connection, row, *kind, approving_);
    if (verdict.empty()) {
      rows_ += "<row guid='" + XmlEncode(row.guid) + "' ts='" + XmlEncode(row.ts) + "' strType='" +
               XmlEncode(row.strType) + "' strVouchID='" + XmlEncode(row.strVouchID) + "' />";
    } else if (verdict == "1") {
      approveDirectly(row, *kind, number);
    } else {
      addError(row, number, verdict);
    }
    return true;
  }

  // A claim whose approval is cancelled must not be settled by its verifier.
  void requireUnverifiedClaim(const AuditRow& row) {
    // The source is the user's data-rights view of KX_ExpenVouch, so a claim outside those rights
    // raises 0162 just as one with a verifier does.
    if (!sql::exists(call_.connection, "select top 1 strVerifier from " +
                                           GetAuthSource(call_.login, "KX_ExpenVouch", true) +
                                           " where isnull(strVerifier,'')=''and  guid=" + db::quoteLiteral(row.guid))) {
      raiseMessage("Z7.Corvane.0162");
    }
  }

  // The voucher's own transaction around the budget check, which records an approved loan's
  // cheques; they are registered after the commit.
  void approveDirectly(const AuditRow& row, const AuditKind& kind, int number) {
    std::string budRet;
    LoanCheques cheques;
    {
      // The transaction commits only when CheckBudCtrl answers true, so the budget update, the
      // approver write and any queued cheques stand or fall together.
      RequestTransaction transaction(call_.connection, BeginWait::Briefly);
      if (CBudCtrl().CheckBudCtrl(call_.login, call_.connection, row.guid, row.ts, std::string(kind.headTable),
                                  approving_, budRet, false)) {
        if (approving_ && kind.isLoan() && budRet.rfind(kSuccess, 0) == 0) {
          // Cheques are only queued inside the transaction; they are registered after it commits.
          cheques = queueLoanCheques(call_.login, call_.connection, row.guid);
        }
        transaction.commit();
      }
    }
    // budRet starts with "success" only when the check passed; the prefix is stripped and whatever
    // is left becomes an error row. Example: "success" alone leaves "" and no error, while
    // "successX" leaves "X".
    if (budRet.rfind(kSuccess, 0) == 0) {
      budRet.erase(0, kSuccess.size());
      if (approving_ && kind.isLoan()) {
        // Registration runs after the commit; its messages are added to budRet after three spaces.
        const std::string messages = RegisterLoanCheques(call_.login, call_.connection, cheques);
        if (!messages.empty()) budRet += "   " + messages;
      }
    }
    if (!budRet.empty()) addError(row, number, budRet);
  }

  void addError(const AuditRow& row, int number, const std::string& text) {
    errors_ += "<err guid='" + XmlEncode(row.guid) + "' msg='" +
               XmlEncode(GetResString("Z7.Corvane.0165", "", std::to_string(number), row.strVouchID, text)) + "' />";
  }

  void answer() {
    // Any error hides the collected flow rows; with neither errors nor rows, the reply is left as
    // it was.
    if (!errors_.empty()) {
      loadReply(call_.reply, "<Error>" + errors_ + "</Error>");
    } else if (!rows_.empty()) {
      loadReply(call_.reply, "<Rows flag='" + XmlEncode(flag_) + "'>" + rows_ + "</Rows>");
    }
  }

  FuncCall& call_;
  std::string flag_;
  bool approving_ = false;
  std::string rows_;
  std::string errors_;
};

constexpr FuncEntry<CAudit> kFuncTable[] = {
    {.name = "CheckAudit", .member = &CAudit::CheckAudit, .checksLock = true},
    {.name = "GetAuditInfo", .member = &CAudit::GetAuditInfo},
    {.name = "GetAudiState", .member = &CAudit::GetAudiState},
    {.name = "AuditVouch", .member = &CAudit::AuditVouch},
    {.name = "DelAudit", .member = &CAudit::DelAudit},
};

}  // namespace

// Members own their transactions, so the dispatcher opens none, and it takes no function right.
const FrameSettings CAudit::kFrame{
    .className = "CAudit",
    .rightScope = RightScope::None,
    .rightCode = "",
    .connectionTimeout = 20,
    .transaction = TransactionScope::OwnedByMembers,
    .errorText = &dispatcherFailureText,
    .errorClass = &dispatcherErrorClass,
};
const std::span<const FuncEntry<CAudit>> CAudit::kFuncs = kFuncTable;

// A fresh AuditList per call keeps the flag and the collected rows and errors apart between
// requests.
bool CAudit::CheckAudit(FuncCall& call) {
  AuditList list(call);
  return list.serve();
}

bool CAudit::AuditVouch(FuncCall& call) {
  FlowApproval approval(call);
  return approval.serve();
}

bool CAudit::DelAudit(FuncCall& call) { return withdrawVoucher(call); }

bool CAudit::GetAuditInfo(FuncCall& call) { return answerFlowInfo(call); }

bool CAudit::GetAudiState(FuncCall& call) { return answerFlowHistory(call); }

}  // namespace corvane
