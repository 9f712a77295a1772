// Planted: a pooled connection leased by hand.
auto planted() { return corvane::db::ConnectionPool::shared(); }
