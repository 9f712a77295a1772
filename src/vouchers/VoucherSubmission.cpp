/*
 * Submits a saved loan or claim to its approval flow and answers the row version the change leaves
 * behind. submitVoucher runs submit under the class's member answer. submit checks in/GUID and
 * in/ts, selects the voucher through the kind's guardSelect narrowed by the row version, and
 * checks the user's data rights. It then writes the row into the reply as rowset XML and hands
 * that row to the class's initAudit. submitVoucherToFlow is one such handler: it queries the bill
 * type's flows, submits the start document from approvalStartDocument, then sets blnAudi to 1.
 */
#include "vouchers/VoucherSubmission.h"

#include <memory>
#include <vector>

#include "host/ApprovalFlow.h"
#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

// An unknown type code raises 0177 instead of yielding null, so callers may use the result
// directly.
const VoucherKind& voucherKind(const std::string& strTypeCode) {
  const VoucherKind* kind = findVoucherKind(strTypeCode);
  if (!kind) raiseMessage("Z7.Corvane.0177");
  return *kind;
}

// Turns the flow component's last error text into a business error; it never returns.
[[noreturn]] void refusedBy(const ApprovalFlowServer& flow) {
  std::string reason;
  flow.LastErrorText(reason);
  raiseBusiness(reason);
}

bool submit(const SubmissionKind& kind, FuncCall& call,
            const std::function<bool(LoginContext&, db::Connection&, const XmlNode&)>& initAudit) {
  const FuncInput input(call.func);
  input.element("in");
  const std::string guid = input.optionalText("in/GUID");
  // An empty or absent GUID is refused with 0261 before any query runs.
  if (guid.empty()) raiseMessage("Z7.Corvane.0261");
  const std::string ts = input.text("in/ts");
  // A ts that is no row version answers 0262, the same message as a stale or missing voucher.
  const RowVersion version = voucher::requireRowVersion(ts, "Z7.Corvane.0262");

  // guardSelect keeps only rows with blnAudi = 0, and the version condition drops a row changed
  // since the client read it. So an already submitted or stale voucher selects nothing.
  const db::Recordset rs = sql::open(
      call.connection, std::string(kind.guardSelect) + db::quoteLiteral(guid) + " And " + version.condition());
  // Rights are checked only once the row is found; a voucher outside them answers 0262 exactly as
  // an absent one.
  if (rs.eof() || !VoucherRights(call.login, kind.headTable).containsGuid(call.connection, guid)) {
    raiseMessage("Z7.Corvane.0262");
  }
  db::saveAsXml(rs, call.reply);
  const XmlNode headRow = call.reply.selectSingleNode("//rs:data/z:row");
  // initAudit reads the values stored on the row, including dblOldMoney, from the rowset just
  // written into the reply.
  const bool submitted = initAudit(call.login, call.connection, headRow);
  // Only a successful submission loads the RetValue with the new ts.
  if (submitted) {
    loadReply(call.reply,
              "<RetValue ts='" + XmlEncode(rowVersionAfterChange(call.connection, kind.headTable, guid)) + "' />");
  }
  return submitted;
}

}  // namespace

// Read after the change, so the ts includes the blnAudi update; the cast to money gives its
// decimal text.
std::string rowVersionAfterChange(db::Connection& connection, std::string_view headTable, const std::string& guid) {
  const db::Recordset rs = sql::open(connection, "Select Cast(ts as money) as ts From " + std::string(headTable) +
                                                     " Where GUID = " + db::quoteLiteral(guid));
  if (rs.eof()) raiseMessage("Z7.Corvane.0180");
  return NullToStr(rs.field(0).value());
}

std::string approvalStartDocument(const std::string& dblOldMoney, const std::string& strTypeCode,
                                  const std::string& strDepartID, const std::string& strVouchID) {
  const VoucherKind& kind = voucherKind(strTypeCode);
  const std::string amount = XmlEncode(dblOldMoney);
  const std::string billType(kind.flowBillType);
  const std::string name(kind.flowName);
  // The home amount fills both contrain elements, with their quantities fixed at 0.
  return std::string(kXmlDeclaration) +
         "<EAdata>"
         "<eccontrain 金额='" +
         amount +
         "' 数量='0'/>"
         "<eapcontrain 数量='0' 金额='" +
         amount +
         "'/>"
         "<eaovalue>"
         "<item eaoid='" +
         billType + "'   eaot='" + name + "_部门' eaov='" + XmlEncode(strDepartID) +
         "'/>"
         "<item eaoid='" +
         billType + "'  eaot='" + name + "_业务类型' eaov='" + XmlEncode(strTypeCode) +
         "'/>"
         "</eaovalue>"
         "<cauth_id id='" +
         std::string(kind.flowRight) + "'/><cVoucherCode code='" + XmlEncode(strVouchID) + "'/></EAdata>";
}

bool submitVoucherToFlow(LoginContext& login, db::Connection& connection, const XmlNode& headRow) {
  const std::string guid = FuncInput(headRow).attribute("GUID");
  const std::string strTypeCode = FuncInput(headRow).attribute("strTypeCode");
  const std::string strDepartID = FuncInput(headRow).attribute("strDepartID");
  const std::string strVouchID = FuncInput(headRow).attribute("strVouchID");
  const std::string dblOldMoney = FuncInput(headRow).attribute("dblOldMoney");
  // The kind comes from the row's type code, so a loan class can submit a claim and the reverse.
  const VoucherKind& kind = voucherKind(strTypeCode);
  const std::string billType(kind.flowBillType);

  // A fresh flow object is taken per call, and the login is set before any flow query.
  const std::unique_ptr<ApprovalFlowServer> flow = login.host().approvalFlow();
  flow->SetLogin(login);
  std::vector<std::string> flowGuids;
  std::vector<std::string> flowStates;
  if (!flow->QueryFlow(connection, billType, flowGuids, flowStates)) refusedBy(*flow);
  const std::string document = approvalStartDocument(dblOldMoney, strTypeCode, strDepartID, strVouchID);
  if (!flow->SubmitToFlow(connection, billType, guid, strVouchID, document)) refusedBy(*flow);
  // Exactly one row must change; any other count raises 0260 after the flow has already accepted
  // the voucher.
  if (sql::execute(connection, "Update " + std::string(kind.headTable) +
                                   " Set blnAudi = 1 Where GUID = " + db::quoteLiteral(guid)) != 1) {
    raiseMessage("Z7.Corvane.0260");
  }
  return true;
}

// Each guardSelect ends with "GUID = ", so the quoted GUID and the version condition follow it
// directly.
const SubmissionKind kLoanSubmission{
    "CLoan", "GetVouchByGUID",
    "Select strVouchID,GUID,AutoID ,dblOldMoney,strTypeCode,strDepartID,'1' As blnModify From KX_LoanVouch Where blnAudi = 0 And GUID = ",
    "KX_LoanVouch"};

const SubmissionKind kClaimSubmission{
    "CExpense", "SubmitAudit",
    "Select strVouchID,GUID,AutoID ,blnSettle,dblOldMoney,strTypeCode,strDepartID,'1' As blnModify From KX_ExpenVouch Where blnAudi = 0 And GUID = ",
    "KX_ExpenVouch"};

bool submitVoucher(const SubmissionKind& kind, FuncCall& call,
                   const std::function<bool(LoginContext&, db::Connection&, const XmlNode&)>& initAudit) {
  return voucherMembers(kind.className).answer(call.reply, kind.member, [&] { return submit(kind, call, initAudit); });
}

}  // namespace corvane
