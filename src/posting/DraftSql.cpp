/*
 * Looks up fields of a recordset and the accounting period that holds a date, reading
 * vqsystem..ua_period by day, year and account.
 */
#include "posting/DraftSql.h"

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"

namespace corvane {

bool FieldExists(const db::Recordset& rs, std::string_view name) { return rs.hasField(name); }

int GetPeriodOfDate(const LoginContext& login, db::Connection& connection, const DateTime& date) {
  const std::optional<Currency> year = Currency::parse(login.LoginYear());
  // A login year that does not parse raises the same message as a date that no period holds.
  if (!year) raiseMessage("Z7.Corvane.0323");
  // Drops the time of day, so a time late on a period's last day still falls within that period.
  const DateTime day{date.year, date.month, date.day};
  const db::Recordset rs = sql::openReadOnly(
      connection, "select iID from vqsystem..ua_period where (" + db::quoteLiteral(day.toSqlString()) +
                      " between dbegin and dend) and iYear=" + std::to_string(year->scaled() / 10000) +
                      " and cacc_id=" + db::quoteLiteral(login.AccountId()) + " and bisdelete=0");
  if (rs.eof()) raiseMessage("Z7.Corvane.0323");
  // Answers the iID of the first row returned.
  return CLng(rs.field(0).value());
}

}  // namespace corvane
