// Planted: a savepoint begun by hand, past the request frame.
void planted(corvane::db::Connection& cn) { cn.beginSavepoint(); }
