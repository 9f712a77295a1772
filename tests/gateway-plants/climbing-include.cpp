// Planted in business code: the database layer's transaction, its header named by a path that
// climbs out of the include folders and into the source tree again.
// Refused: the header that includes platform/com/PlatformOnly.h is the platform's own
#include "../../src/platform/db/Transaction.h"
#include "platform/db/Connection.h"

void planted(corvane::db::Connection& cn) { corvane::db::Transaction transaction(cn); }
