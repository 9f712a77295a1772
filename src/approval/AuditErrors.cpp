#include "approval/AuditErrors.h"

#include "platform/com/RuntimeError.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "vouchers/VoucherCard.h"

namespace corvane {

std::string voucherListErrorReply(std::int32_t number, const std::string& description) {
  return isRetryLaterError(number) ? ErrorReply("CExpense", "myHandle", number, GetResString("Z7.Corvane.0159"))
                                   : ErrorReply("CLoan", "recordGet", number, description);
}

std::string auditErrorReply(std::string_view procedure, std::int32_t number, const std::string& description) {
  return ErrorReply("CAudit", procedure, number,
                    isRetryLaterError(number) ? GetResString("Z7.Corvane.0159") : description);
}

}  // namespace corvane
