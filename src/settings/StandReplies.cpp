/*
 * Wraps the stand members' bodies so that a raised error becomes a CStand error reply, "recordGet"
 * for reads and "recordEdit" for writes, and loads query results as a Rows list.
 */
#include "settings/StandReplies.h"

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "request/RowXml.h"
#include "request/SqlGateway.h"

namespace corvane::stand {

namespace {

constexpr MemberAnswers kMembers{.className = "CStand"};

}  // namespace

void loadRows(FuncCall& call, const std::string& tsql) {
  db::Recordset rs = sql::open(call.connection, tsql);
  replyRows(call.reply, "Rows", rs);
}

bool readMember(FuncCall& call, const std::function<bool(FuncCall&)>& body) {
  return kMembers.answer(call.reply, "recordGet", [&] { return body(call); });
}

bool editMember(FuncCall& call, const std::function<bool(FuncCall&)>& body,
                std::span<const ConstraintMessage> constraints) {
  return kMembers.answer(
      call.reply, "recordEdit", [&] { return body(call); }, namingConstraints(constraints));
}

// Zero affected rows and more than one both raise `failureMessage`.
void executeOne(FuncCall& call, const std::string& tsql, const char* failureMessage) {
  if (sql::execute(call.connection, tsql) != 1) raiseMessage(failureMessage);
}

}  // namespace corvane::stand
