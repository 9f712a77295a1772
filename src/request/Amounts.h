#pragma once
// Amounts as a request sends them. An amount is a plain decimal number (an optional sign, digits,
// an optional point with more digits: no blanks, exponent, thousands separator or other digits)
// of whole cents, so that the bank, the ledger and the limits all read the same value.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace corvane {

// The amount that `text` holds, or nothing when it is no plain decimal number of whole cents (or
// lies beyond the range of amounts).
std::optional<Currency> plainAmount(std::string_view text);

// The amount that `text` holds. Raises "Z7.Corvane.0730" naming the field, the row and the text
// when it is no plain decimal number of whole cents; `row` is a row's label (rowLabel, or the
// name of the part of the voucher that holds the field).
Currency requireAmount(std::string_view text, std::string_view field, std::string_view row);

// As requireAmount, and the amount must be above zero: money that moves ("Z7.Corvane.0731").
Currency requirePositiveAmount(std::string_view text, std::string_view field, std::string_view row);

// As requireAmount, and the amount must not be below zero ("Z7.Corvane.0751").
Currency requireNonNegativeAmount(std::string_view text, std::string_view field, std::string_view row);

// "row n" in the request's language, rows counted from 1.
std::string rowLabel(std::size_t n);

// "the head" in the request's language: the label of a voucher head's fields.
std::string headLabel();

}  // namespace corvane
