// Planted in business code: a record set opened by hand through std::invoke, its text past the
// gateway's FixSqlText.
// Refused: incomplete type [^a-z]*(class )?corvane::db::Connection
#include <functional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

void planted(corvane::db::Connection& cn) {
  corvane::db::Recordset rs;
  std::invoke(&corvane::db::Recordset::open<corvane::db::Connection>, rs, std::string("DELETE FROM KX_LoanVouch_Sub"),
              cn, corvane::db::adOpenForwardOnly, corvane::db::adLockReadOnly);
}
