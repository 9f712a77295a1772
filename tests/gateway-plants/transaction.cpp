// Planted in business code: a transaction of the database layer begun by hand, past the request
// layer's guard, its name found through a using-directive.
// Refused: (incomplete type [^a-z]*corvane::db::Transaction|has initializer but incomplete type)
#include "platform/db/Connection.h"
#include "request/RequestTransaction.h"

using namespace corvane::db;

void planted(Connection& cn) { Transaction transaction(cn); }
