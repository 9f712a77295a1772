/*
 * Opens record sets and runs statements, passing every text through FixSqlText before it reaches
 * the connection. count, text and exists build on open and look only at the first field of the
 * first row, or only at whether a row exists. connect makes a separate shared connection, and
 * changesMade passes through the connection's change count.
 */
#include "request/SqlGateway.h"

#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "request/SqlText.h"
#include "request/Values.h"

namespace corvane::sql {

db::Recordset open(db::Connection& connection, const std::string& tsql, db::CursorType cursor) {
  db::Recordset rs;
  rs.open(FixSqlText(tsql), connection, cursor);
  return rs;
}

db::Recordset openReadOnly(db::Connection& connection, const std::string& tsql) {
  db::Recordset rs;
  rs.openReadOnly(FixSqlText(tsql), connection);
  return rs;
}

long execute(db::Connection& connection, const std::string& tsql) { return connection.execute(FixSqlText(tsql)); }

// A text that returns no rows gives a closed set, and a set at eof has no row; both give 0, as
// does a Null first field.
long count(db::Connection& connection, const std::string& tsql) {
  const db::Recordset rs = open(connection, tsql);
  if (!rs.isOpen() || rs.eof()) return 0;
  const Variant value = rs.field(0).value();
  return value.isNull() ? 0 : CLng(value);
}

std::string text(db::Connection& connection, const std::string& tsql) {
  const db::Recordset rs = open(connection, tsql);
  return !rs.isOpen() || rs.eof() ? std::string() : NullToStr(rs.field(0).value());
}

bool exists(db::Connection& connection, const std::string& tsql) {
  const db::Recordset rs = open(connection, tsql);
  return rs.isOpen() && !rs.eof();
}

// The timeouts are set before open, so they also bound the open itself.
std::shared_ptr<db::Connection> connect(const std::string& connectionString, std::optional<int> timeoutSeconds) {
  auto connection = std::make_shared<db::Connection>();
  if (timeoutSeconds) {
    connection->setConnectionTimeout(*timeoutSeconds);
    connection->setCommandTimeout(*timeoutSeconds);
  }
  connection->open(connectionString);
  return connection;
}

long long changesMade(db::Connection& connection) { return connection.changesMade(); }

}  // namespace corvane::sql
