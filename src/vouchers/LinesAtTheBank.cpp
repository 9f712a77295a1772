/*
 * Checks whether any line of the loan has a non-empty strPayID or a blnNetOK of 1; a single such
 * row makes the answer true.
 */
#include "vouchers/LinesAtTheBank.h"

#include <string>

#include "platform/db/Connection.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"

namespace corvane {

bool loanHasLinesAtTheBank(db::Connection& connection, std::string_view loanGuid) {
  return sql::exists(connection, "Select Top 1 GUID From KX_LoanVouch_Sub Where MGuid = " + db::quoteLiteral(loanGuid) +
                                     " And (IsNull(strPayID,'') <> '' Or blnNetOK = 1)");
}

}  // namespace corvane
