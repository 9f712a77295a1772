#include "approval/AuditErrors.h"

#include "platform/com/RuntimeError.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "vouchers/VoucherCard.h"

namespace corvane {

std::string VoucherListErrorReply(std::int32_t number, const std::string& description) {
  return IsRetryLaterError(number) ? ErrorReply("CExpense", "myHandle", number, GetResString("Z7.Corvane.0159"))
                                   : ErrorReply("CLoan", "recordGet", number, description);
}

std::string AuditErrorReply(std::string_view procedure, std::int32_t number, const std::string& description) {
  return ErrorReply("CAudit", procedure, number,
                    IsRetryLaterError(number) ? GetResString("Z7.Corvane.0159") : description);
}

}  // namespace corvane
