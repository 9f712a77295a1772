#include "request/Amounts.h"

#include "platform/com/DecimalText.h"
#include "platform/com/RuntimeError.h"
#include "request/Messages.h"

namespace corvane {

namespace {

// Whether the digits after the point name nothing finer than a cent ("1.50", "1.5000").
bool wholeCents(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() <= point + 3) return true;
  return text.substr(point + 3).find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

std::optional<Currency> plainAmount(std::string_view text) {
  if (!isDecimalText(text) || !wholeCents(text)) return std::nullopt;
  try {
    return Currency::parse(text);
  } catch (const RuntimeError&) {
    return std::nullopt;  // beyond the range of amounts
  }
}

Currency requireAmount(std::string_view text, std::string_view field, const AmountRow& row) {
  const std::optional<Currency> amount = plainAmount(text);
  if (!amount) raiseMessage("Z7.Corvane.0730", std::string(field), row.label(), std::string(text));
  return *amount;
}

Currency requirePositiveAmount(std::string_view text, std::string_view field, const AmountRow& row) {
  const Currency amount = requireAmount(text, field, row);
  if (amount <= Currency()) raiseMessage("Z7.Corvane.0731", std::string(field), row.label(), std::string(text));
  return amount;
}

Currency requireNonNegativeAmount(std::string_view text, std::string_view field, const AmountRow& row) {
  const Currency amount = requireAmount(text, field, row);
  if (amount < Currency()) raiseMessage("Z7.Corvane.0751", std::string(field), row.label(), std::string(text));
  return amount;
}

std::string AmountRow::label() const {
  return n_ == 0 ? GetResString("Z7.Corvane.0750") : GetResString("Z7.Corvane.0732", "", std::to_string(n_));
}

}  // namespace corvane
