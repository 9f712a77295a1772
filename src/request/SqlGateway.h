#pragma once
// The one way from business code to the database. Every SQL text passes FixSqlText here on its
// way to the connection (national literals; bracketed aliases under "en-us"), so no caller has to
// remember it.

#include <memory>
#include <optional>
#include <string>

#include "platform/db/ConnectionBasics.h"
#include "platform/db/Recordset.h"

namespace corvane::sql {

// The rows of `tsql`, at the first (a text that returns no rows gives a closed record set).
db::Recordset open(db::Connection& connection, const std::string& tsql, db::CursorType cursor = db::adOpenForwardOnly);
// As open, for a text that must only read: anything that would write raises before it runs, and
// it runs no longer than the connection's command timeout.
db::Recordset openReadOnly(db::Connection& connection, const std::string& tsql);
// Runs `tsql`; the number of rows it changed.
long execute(db::Connection& connection, const std::string& tsql);
// The whole number in the first column of the first row (a count, a sum); 0 when there is no row
// or the value is Null.
long count(db::Connection& connection, const std::string& tsql);
// The first column of the first row as text; "" when there is no row or the value is Null.
std::string text(db::Connection& connection, const std::string& tsql);
// Whether `tsql` returns a row.
bool exists(db::Connection& connection, const std::string& tsql);

// A connection of the caller's own to the account `connectionString` names (see
// db::Connection::open), which waits at most `timeoutSeconds` at its open and for each statement
// when given (else the connection's defaults); closed when the last holder lets it go.
std::shared_ptr<db::Connection> connect(const std::string& connectionString,
                                        std::optional<int> timeoutSeconds = std::nullopt);
// The rows the connection's statements have changed since it opened (db::Connection::changesMade):
// what was read on it stands, as far as its own writes go, while the count stays.
long long changesMade(db::Connection& connection);

}  // namespace corvane::sql
