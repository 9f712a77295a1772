// Planted in business code: the database layer's savepoint guard, past the request frame.
// Refused: platform/db/Transaction.h is the platform's own
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

void planted(corvane::db::Connection& cn) { corvane::db::Savepoint savepoint(cn); }
