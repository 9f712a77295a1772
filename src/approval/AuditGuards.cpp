/*
 * Reads a voucher head through the user's data-rights source and tests, one query at a time,
 * whether its approval may be cancelled. With a row version, the head query adds that version's
 * condition, so a voucher changed since the client read it reads as missing. cancelRefusal answers
 * the message of the first guard that fails and runs no further queries.
 */
#include "approval/AuditGuards.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

std::optional<AuditHead> readAuditHead(LoginContext& login, db::Connection& connection, const AuditKind& kind,
                                       const std::string& guid, const RowVersion* version) {
  const std::string source = GetAuthSource(login, std::string(kind.headTable), true);
  // The guid goes in as a quoted literal. blnSettle is selected only for claims, since it is added
  // only when the kind is not a loan.
  const db::Recordset head =
      sql::open(connection, "Select strAuditorID,strMakerID,blnAudi" + std::string(kind.isLoan() ? "" : ",blnSettle") +
                                " From " + source + " Where GUID = " + db::quoteLiteral(guid) +
                                (version ? " and " + version->condition() : std::string()));
  if (head.eof()) return std::nullopt;
  return AuditHead{NullToStr(head.field("strAuditorID").value()), NullToStr(head.field("strMakerID").value()),
                   NullToBool(head.field("blnAudi").value())};
}

std::string cancelRefusal(db::Connection& connection, const AuditKind& kind, const std::string& guid, bool inFlow,
                          const AuditHead& head, const CancelRefusalIds& ids) {
  // This guard applies only outside a flow; inside one, an empty approver passes on to the guards
  // below.
  if (!inFlow && head.auditor.empty()) return GetResString(ids.notApproved);
  if (!head.maker.empty()) return GetResString(ids.posted);
  const std::string key = db::quoteLiteral(guid);
  // Loans look at their own sub-lines (<headTable>_Sub by MGUID) and claims at KX_BalanceInfo by
  // ExpenGUID; any line with a non-empty strPayID refuses.
  const std::string paidLines =
      kind.isLoan() ? "Select strPayID From " + std::string(kind.headTable) + "_Sub Where MGUID = " + key
                    : "Select strPayID From KX_BalanceInfo Where ExpenGUID = " + key;
  if (sql::exists(connection, paidLines + " And IsNull(strPayID ,'') <> ''")) return GetResString(ids.paid);
  const std::string writtenOff =
      "select Expenguid from KX_ExpenLoanInfo where Loansubguid in(SELECT Guid From KX_LoanVouch_Sub WHERE MGuid=" +
      key + ")";
  // Only loans are tested here: any KX_ExpenLoanInfo row pointing at one of this loan's sub-lines
  // refuses.
  if (kind.isLoan() && sql::exists(connection, writtenOff)) return GetResString(ids.writtenOff);
  // A claim settled by its verifier would go back to entry still marked as settled.
  if (!kind.isLoan() &&
      sql::exists(connection,
                  "Select strVerifier From KX_ExpenVouch Where IsNull(strVerifier,'') <> '' And GUID = " + key))
    return GetResString("Z7.Corvane.0162");
  // An empty text means every guard passed.
  return {};
}

}  // namespace corvane
