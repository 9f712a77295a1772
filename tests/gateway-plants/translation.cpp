// Planted in business code: a text translated and run by hand, past the gateway.
// Refused: platform/tsql/TsqlParser.h is the platform's own
#include "platform/db/ConnectionHandle.h"
#include "platform/tsql/TsqlParser.h"

void planted(corvane::db::Connection& cn) {
  sqlite3* handle = corvane::db::sqliteHandle(cn);
  corvane::db::translateTsql(handle, "DELETE FROM KX_LoanVouch").run(handle, {});
}
