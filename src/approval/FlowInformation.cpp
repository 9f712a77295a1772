/*
 * Answers two read-only approval queries through the host's approval flow, each inside
 * kMembers.answer as "recordGet". Both read the first `in` child, map strType to an AuditKind,
 * check visibility with readAuditHead and set the login on the flow before calling it. History
 * rows and their print text are built in one pass over the flow's recordset.
 */
#include "approval/FlowInformation.h"

#include "approval/AuditGuards.h"
#include "approval/AuditKinds.h"
#include "approval/FlowTexts.h"
#include "host/Host.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Field.h"
#include "platform/db/Recordset.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/PubCommon.h"
#include "request/Values.h"

namespace corvane {

namespace {

constexpr const char* kScope = "11";

// Its members answer as "Corvane:CLoan:recordGet:<number>".
constexpr MemberAnswers kMembers{.className = "CLoan"};

bool visible(FuncCall& call, const AuditKind& kind, const std::string& guid) {
  // Only whether readAuditHead yields a head for this login matters; the head itself is discarded.
  return readAuditHead(call.login, call.connection, kind, guid, nullptr).has_value();
}

// "<row name='value' ... />" LF of the current history record, values escaped.
std::string rowLine(const db::Recordset& history) {
  std::string line = "<row ";
  for (int i = 0; i < history.fieldCount(); ++i) {
    const db::Field& field = history.field(i);
    // Field names go in unescaped, and values pass through NullToStr and then XmlEncode; two
    // fields a and b give "<row a='x' b='y' />".
    line += field.name() + "='" + XmlEncode(NullToStr(field.value())) + "' ";
  }
  return line + "/>\n";
}

// The print line of the current history record, unescaped.
std::string printLine(const db::Recordset& history) {
  const auto text = [&history](const char* column) { return NullToStr(history.field(column).value()); };
  std::string line = GetResString("Z7.Corvane.0381") + text("cUser_Name") + " ";
  // This tests the raw value, so an empty but non-Null step still prints its label.
  if (!history.field("EAA_Name").value().isNull()) {
    line += GetResString("Z7.Corvane.0382") + text("EAA_Name") + " ";
  }
  return line + GetResString("Z7.Corvane.0383") + text("remark") + " " + GetResString("Z7.Corvane.0384") +
         text("EA_time") + "\r\n";
}

}  // namespace

bool answerFlowInfo(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const FuncInput element = pub::input(call.func).firstAt("in");
    const std::string guid = element.optionalAttribute("guid");
    const AuditKind* kind = auditKindOf(element.optionalAttribute("strType"));
    if (kind == nullptr) raiseMessage("Z7.Corvane.0161");
    // A voucher the user may not see is asked for as no voucher at all.
    const std::string asked = visible(call, *kind, guid) ? guid : std::string();
    const auto flow = call.host().approvalFlow();
    flow->SetLogin(call.login);
    std::string info;
    if (!flow->GetFlowInfo(call.connection, std::string(kind->flowBillType), asked, "", kScope, true, info)) {
      // The reason loses the requested GUID even when an empty GUID was asked of the flow.
      raiseBusiness(replaceVoucherGuid(flowReason(*flow), guid, ""));
    }
    loadReply(call.reply, "<data>\n" + info + "\n</data>");
    return true;
  });
}

bool answerFlowHistory(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const FuncInput element = pub::input(call.func).firstAt("in");
    const std::string guid = element.optionalAttribute("GUID");
    const std::string strType = element.optionalAttribute("strType");
    // Only the first character counts, so "1x" selects the same kind as "1"; an empty strType
    // yields no kind.
    const AuditKind* kind = strType.empty() ? nullptr : auditKindOfDigit(strType.front());
    if (kind == nullptr) raiseMessage("Z7.Corvane.0161");
    // An invisible voucher answers true with nothing loaded, as do the early returns below.
    if (!visible(call, *kind, guid)) return true;
    const auto flow = call.host().approvalFlow();
    flow->SetLogin(call.login);
    const std::string billType(kind->flowBillType);
    if (!flow->IsInFlow(call.connection, billType, guid, kScope)) return true;
    bool all = true;
    db::Recordset history;
    std::string text;
    if (!flow->GetHistory(call.connection, billType, guid, kScope, all, history, text)) return true;
    std::string rows;
    std::string print;
    for (; !history.eof(); history.moveNext()) {
      rows += rowLine(history);
      print += printLine(history);
    }
    // No records means no reply, even when the flow returned history text.
    if (rows.empty()) return true;
    loadReply(call.reply,
              "<Rows>\n" + rows + text + "\n<EASPrintData>" + XmlEncode(print) + "</EASPrintData>\r\n</Rows>");
    return true;
  });
}

}  // namespace corvane
