/*
 * Checks request amount texts in two steps: the text must be a decimal whose digits stop at the
 * cent, then its value, held as ten-thousandths, must lie strictly between -10^13 and 10^13.
 * plainAmount answers nothing when either step fails. The require functions instead raise a
 * catalogue message naming the field, the row's label and the text, and the positive and
 * non-negative forms add a sign check once requireAmount succeeds.
 */
#include "request/Amounts.h"

#include "platform/com/DecimalText.h"
#include "platform/com/RuntimeError.h"
#include "request/Messages.h"

namespace corvane {

namespace {

// Whether the digits after the point name nothing finer than a cent ("1.50", "1.5000").
bool wholeCents(std::string_view text) {
  const std::size_t point = text.find('.');
  // No point, or at most two digits after it, cannot name anything finer than a cent: "1.5" has
  // its point at 1 and size 3, not above 4.
  if (point == std::string_view::npos || text.size() <= point + 3) return true;
  // Every digit from the third decimal on must be 0, so "1.5000" passes and "0.005" fails on its
  // 5.
  return text.substr(point + 3).find_first_not_of('0') == std::string_view::npos;
}

bool plainDecimal(std::string_view text) { return isDecimalText(text) && wholeCents(text); }

// Amounts of at most 15 significant digits with cents: below 10^13 in size.
constexpr Currency kFirstUnkept = Currency::fromScaled(10'000'000'000'000 * 10'000LL);

// The bound is strict on both sides, so exactly 10^13 or -10^13 is refused.
bool kept(Currency amount) { return amount < kFirstUnkept && -kFirstUnkept < amount; }

// The amount of a plain decimal text; nothing beyond what the money columns keep.
std::optional<Currency> keptAmount(std::string_view text) {
  std::optional<Currency> amount;
  try {
    // A text that Currency::parse raises on is treated as out of range, the same as one that
    // kept() refuses.
    amount = Currency::parse(text);
  } catch (const RuntimeError&) {
    return std::nullopt;  // beyond the range of amounts
  }
  return amount && kept(*amount) ? amount : std::nullopt;
}

}  // namespace

std::optional<Currency> plainAmount(std::string_view text) {
  return plainDecimal(text) ? keptAmount(text) : std::nullopt;
}

Currency requireAmount(std::string_view text, std::string_view field, const AmountRow& row) {
  if (!plainDecimal(text)) raiseMessage("Z7.Corvane.0730", std::string(field), row.label(), std::string(text));
  const std::optional<Currency> amount = keptAmount(text);
  if (!amount) raiseMessage("Z7.Corvane.0772", std::string(field), row.label(), std::string(text));
  return *amount;
}

Currency requireKeptAmount(Currency amount, std::string_view field, const AmountRow& row) {
  if (!kept(amount)) raiseMessage("Z7.Corvane.0772", std::string(field), row.label(), amount.toString());
  return amount;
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
