#pragma once
// Amounts as a request sends them. An amount is a plain decimal number (an optional sign, digits,
// an optional point with more digits: no blanks, exponent, thousands separator or other digits)
// of whole cents, so that the bank, the ledger and the limits all read the same value, and less
// than 10^13 in size: the money columns keep amounts of at most 15 significant digits exactly, so
// a larger one would be stored other than it was sent (922337203685477.58 reads back ...477.6).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace corvane {

// The amount that `text` holds, or nothing when it is no plain decimal number of whole cents (or
// lies beyond what the money columns keep).
std::optional<Currency> plainAmount(std::string_view text);

// Where an amount stands, as a refusal names it: a row counted from 1, or a voucher's head. Its
// name is read from the message catalogue only when a refusal needs it.
class AmountRow {
 public:
  static AmountRow head() { return AmountRow(0); }
  static AmountRow row(std::size_t n) { return AmountRow(n); }

  // "row n" or "the head" in the request's language.
  std::string label() const;

 private:
  explicit AmountRow(std::size_t n) : n_(n) {}
  std::size_t n_;  // 0: the head
};

// The amount that `text` holds. Raises "Z7.Corvane.0730" naming the field, the row and the text
// when it is no plain decimal number of whole cents, "Z7.Corvane.0772" when it is one beyond what
// the money columns keep.
Currency requireAmount(std::string_view text, std::string_view field, const AmountRow& row);

// `amount`, an amount the server derived (a total, an amount in the home currency), when the money
// columns keep it; else "Z7.Corvane.0772" naming the field and the row.
Currency requireKeptAmount(Currency amount, std::string_view field, const AmountRow& row);

// As requireAmount, and the amount must be above zero: money that moves ("Z7.Corvane.0731").
Currency requirePositiveAmount(std::string_view text, std::string_view field, const AmountRow& row);

// As requireAmount, and the amount must not be below zero ("Z7.Corvane.0751").
Currency requireNonNegativeAmount(std::string_view text, std::string_view field, const AmountRow& row);

}  // namespace corvane
