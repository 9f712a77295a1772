// Planted in business code: a pooled connection leased by hand.
// Refused: platform/db/ConnectionPool.h is the platform's own
#include "platform/db/ConnectionPool.h"

auto planted() { return corvane::db::ConnectionPool::shared().acquire("Data Source=."); }
