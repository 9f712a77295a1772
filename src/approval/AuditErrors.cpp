/*
 * Names a retry-later failure by CExpense and myHandle; any other error number gets no source.
 */
#include "approval/AuditErrors.h"

namespace corvane {

std::optional<ErrorSource> voucherListRetrySource(std::int32_t number) {
  if (!isRetryLaterError(number)) return std::nullopt;
  return ErrorSource{.className = "CExpense", .procedure = "myHandle"};
}

}  // namespace corvane
