// Planted in business code: a savepoint begun by hand, past the request frame.
// Refused: incomplete type [^a-z]*(class )?corvane::db::Connection
#include "platform/db/Connection.h"
#include "request/RequestTransaction.h"

void planted(corvane::db::Connection& cn) { cn.beginSavepoint(); }
