// Planted in business code: a connection's statement member named and called through std::invoke.
// Refused: incomplete type [^a-z]*(class )?corvane::db::Connection
#include <functional>
#include <string>

#include "platform/db/Connection.h"

void planted(corvane::db::Connection& cn) {
  std::invoke(&corvane::db::Connection::execute, cn, std::string("DELETE FROM KX_LoanVouch"));
}
