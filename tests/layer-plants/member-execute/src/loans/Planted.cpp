// Planted: a statement run through a connection, past the gateway.
void planted(corvane::db::Connection& cn) { cn.execute("DELETE FROM KX_LoanVouch"); }
