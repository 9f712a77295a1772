// Planted: a transaction begun by hand, past the request layer's guard.
void planted(corvane::db::Connection& cn) { corvane::db::Transaction transaction(cn); }
