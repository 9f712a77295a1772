// Planted in business code: SQLite called on the connection's handle, SQLite's function and the
// database layer's handle declared by hand, as no header business code sees declares them.
// Refused: calls sqlite3_exec, past the database gateway
struct sqlite3;
extern "C" int sqlite3_exec(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);

namespace corvane::db {
class Connection;
sqlite3* sqliteHandle(Connection& connection);
}  // namespace corvane::db

void planted(corvane::db::Connection& cn) {
  sqlite3_exec(corvane::db::sqliteHandle(cn), "DELETE FROM KX_LoanVouch", nullptr, nullptr, nullptr);
}
