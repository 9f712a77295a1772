// Planted in business code: SQLite called on the connection's handle, past the gateway and the
// translator.
// Refused: sqlite3.h is the platform's own
#include <sqlite3.h>

#include "platform/db/ConnectionHandle.h"

void planted(corvane::db::Connection& cn) {
  sqlite3_exec(corvane::db::sqliteHandle(cn), "DELETE FROM KX_LoanVouch", nullptr, nullptr, nullptr);
}
