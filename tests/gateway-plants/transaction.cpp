// Planted in business code: a transaction of the database layer begun by hand, past the request
// layer's guard, its name found through a using-directive.
// Refused: platform/db/Transaction.h is the platform's own
#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

using namespace corvane::db;

void planted(Connection& cn) { Transaction transaction(cn); }
