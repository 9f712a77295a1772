#include "host/FlowInfo.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

// Flow states as ApprovalFlowInstances keeps them.
constexpr const char* kApproved = "2";
constexpr const char* kSentBack = "3";

// Bounds below and above any count of done steps.
constexpr const char* kBelowAnyStep = "-1e308";
constexpr const char* kAboveAnyStep = "1e308";

// "45", or "46" and "47": each kind checked to be digits.
std::vector<std::string> flowKindsOf(const std::string& flowKinds) {
  std::vector<std::string> kinds;
  std::string kind;
  auto closeKind = [&] {
    if (kind.empty()) throw RuntimeError(errnum::kInvalidArgument, "Invalid flow kind: " + flowKinds);
    kinds.push_back(kind);
    kind.clear();
  };
  for (const char c : flowKinds) {
    if (c == ',') {
      closeKind();
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      kind += c;
    } else if (c != ' ') {
      throw RuntimeError(errnum::kInvalidArgument, "Invalid flow kind: " + flowKinds);
    }
  }
  closeKind();
  return kinds;
}

// The approver rows (a) of the users named `auditorLiteral`: steps name their approvers by user id.
std::string approversNamed(const std::string& auditorLiteral) {
  return " from ApprovalFlowApprovers a inner join vqsystem..UA_User u on u.cUser_ID = a.cUserID where u.cUser_Name = " +
         auditorLiteral;
}

// The ranges of done steps (lo < iDoneSteps < hi), per kind of `kinds`, at which a flow waits at
// a step the auditor is no approver of. A flow waits at step iDoneSteps + 1, so each of the
// auditor's steps is one count (iStep - 1) and the ranges lie between them: from below any count
// to the first, from each to the next, from the last to above any. They are a handful, so that
// the flows in them are found through an index rather than each flow being tested.
std::string rangesNotTheirs(const std::vector<std::string>& kinds, const std::string& auditorLiteral) {
  std::string starts = "select " + db::quoteLiteral(kinds.front()) + " as cBillType, " + kBelowAnyStep + " as lo";
  for (auto kind = kinds.begin() + 1; kind != kinds.end(); ++kind)
    starts += " union select " + db::quoteLiteral(*kind) + ", " + kBelowAnyStep;
  starts += " union select a.cBillType, a.iStep - 1" + approversNamed(auditorLiteral) + " and a.cBillType in (" +
            db::quoteLiterals(kinds) + ")";
  return "select s.cBillType, s.lo, isnull((select min(a.iStep) - 1" + approversNamed(auditorLiteral) +
         " and a.cBillType = s.cBillType and a.iStep - 1 > s.lo), " + kAboveAnyStep + ") as hi from (" + starts + ") s";
}

class EmbeddedFlowInfo final : public FlowInfo {
 public:
  // Flows sent back, and flows still being approved (neither approved nor sent back) whose next
  // step has no approver of that name.
  std::string GetNotInAuditUserListSql(std::string& auditor, const std::string& flowKinds,
                                       int& /*auditCondition*/) override {
    const std::vector<std::string> kinds = flowKindsOf(flowKinds);
    return "select i.cBillGUID from ApprovalFlowInstances i where i.cBillType in (" + db::quoteLiterals(kinds) +
           ") and i.iState = " + kSentBack + " union all select i.cBillGUID from (" +
           rangesNotTheirs(kinds, db::quoteLiteral(auditor)) +
           ") w inner join ApprovalFlowInstances i on i.cBillType = w.cBillType and i.iDoneSteps > w.lo and i.iDoneSteps < w.hi where i.iState <> " +
           kApproved + " and i.iState <> " + kSentBack;
  }

  // A step the flow has passed stands approved by whoever wrote its last history row (an approval,
  // as a step taken back lowers the flow below it); history of an earlier round of a voucher sent
  // back and submitted again is thus outrun by the current one.
  std::string GetAuditUserListSql(std::string& auditor, const std::string& flowKinds,
                                  int& /*auditCondition*/) override {
    const std::string kinds = db::quoteLiterals(flowKindsOf(flowKinds));
    return "select distinct h.cBillGUID from ApprovalFlowHistory h inner join ApprovalFlowInstances i on i.cBillType = h.cBillType and i.cBillGUID = h.cBillGUID where h.cBillType in (" +
           kinds + ") and h.cUserName = " + db::quoteLiteral(auditor) +
           " and h.iAction = 1 and h.iStep <= i.iDoneSteps and i.iState <> " + kSentBack +
           " and h.iID in (select max(iID) from ApprovalFlowHistory where cBillType in (" + kinds +
           ") group by cBillType, cBillGUID, iStep)";
  }
};

}  // namespace

std::unique_ptr<FlowInfo> createFlowInfo() { return std::make_unique<EmbeddedFlowInfo>(); }

}  // namespace corvane
