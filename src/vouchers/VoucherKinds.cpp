/*
 * Looks up the kVoucherKinds table by a type code's first character or by card, and picks a
 * claim's kind.
 */
#include "vouchers/VoucherKinds.h"

namespace corvane {

const VoucherKind* findVoucherKind(std::string_view strTypeCode) {
  if (strTypeCode.empty()) return nullptr;
  for (const VoucherKind& kind : kVoucherKinds) {
    // Only the first character counts, so "3A" finds the loan kind.
    if (kind.typeCode == strTypeCode.front()) return &kind;
  }
  return nullptr;
}

const VoucherKind* findVoucherKindOfCard(std::string_view card) {
  for (const VoucherKind& kind : kVoucherKinds) {
    if (kind.card == card) return &kind;
  }
  return nullptr;
}

const VoucherKind& claimKindOf(std::string_view strTypeCode) {
  return strTypeCode.starts_with('1') ? kIncomeClaimKind : kExpenseClaimKind;
}

}  // namespace corvane
