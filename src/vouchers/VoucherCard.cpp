/*
 * Holds what loan and claim voucher funcs share: mapping an operation type to its card through the
 * voucher-kind table, reading the submit-on-save option, and turning a failure into reply text.
 * voucherFailureText and dispatcherFailureText both replace the retry-later database errors with
 * one message, and the dispatcher variant also escapes it.
 */
#include "vouchers/VoucherCard.h"

#include <array>
#include <cstdint>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherKinds.h"

namespace corvane {

namespace {

constexpr std::array kRetryLaterErrors = {db::kErrMultipleStep, errnum::kDbUnspecified, errnum::kDbTimeout,
                                          db::kErrTransactionExists};

}  // namespace

std::string CardNumber(std::string_view strTypeCode) {
  const VoucherKind* kind = findVoucherKind(strTypeCode);
  // A code that findVoucherKind does not recognise gets the loan card.
  return std::string(kind ? kind->card : kLoanKind.card);
}

bool submitsOnSave(db::Connection& connection) {
  const db::Recordset rs =
      sql::open(connection, "select cvalue from accinformation where csysid = 'kx' and cid = '105'");
  if (rs.eof()) raiseMessage("Z7.Corvane.0210");
  // Any text other than "true" in some letter case reads as false.
  return equalsIgnoringCase(NullToStr(rs.field(0).value()), "true");
}

bool isRetryLaterError(std::int32_t number) {
  for (const std::int32_t retry : kRetryLaterErrors) {
    if (number == retry) return true;
  }
  return false;
}

std::string voucherFailureText(const RuntimeError& error) {
  // The retry check uses only the error number, so the description is dropped for those four
  // errors.
  return isRetryLaterError(error.number()) ? GetResString("Z7.Corvane.0159") : error.description();
}

std::string dispatcherFailureText(std::int32_t number, const std::string& description) {
  return XmlEncode(voucherFailureText(RuntimeError(number, description)));
}

}  // namespace corvane
