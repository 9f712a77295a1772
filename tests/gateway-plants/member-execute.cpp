// Planted in business code: a statement run through a connection, past the gateway.
// Refused: incomplete type [^a-z]*(class )?corvane::db::Connection
#include "platform/db/Connection.h"

void planted(corvane::db::Connection& cn) { cn.execute("DELETE FROM KX_LoanVouch"); }
