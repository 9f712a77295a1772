// Planted in business code: the database layer's transaction, its header named through a folder
// of the tree and back.
// Refused: platform/db/Transaction.h is the platform's own
#include "platform/com/../db/Transaction.h"
#include "platform/db/Connection.h"

void planted(corvane::db::Connection& cn) { corvane::db::Transaction transaction(cn); }
