// Planted in business code: a record set opened by hand on the request's connection, its text
// past the gateway's FixSqlText.
// Refused: incomplete type [^a-z]*(class )?corvane::db::Connection
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

void planted(corvane::db::Connection& cn) {
  corvane::db::Recordset rs;
  rs.open("DELETE FROM KX_LoanVouch_Sub", cn);
}
