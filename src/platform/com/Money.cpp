/*
 * Implements exact money arithmetic by holding a Currency as a count of 10^-4 units and working on
 * those counts as __int128 integers. Every result is rounded by divideRounded and turned back into
 * a Currency by fromUnits, which raises overflow outside the int64 range. Factor keeps a mantissa
 * and a decimal scale read from text, and times and divides combine it with an amount's scaled
 * count before rounding to the asked decimals. The texts of amounts are built digit by digit from
 * a count of cents.
 */
#include "platform/com/Money.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"

namespace corvane {

namespace {

constexpr int kCurrencyDecimals = 4;
// Bounds both the significant digits a Factor keeps and its scale.
constexpr int kMaxDigits = 18;

__int128 tenTo(int power) {
  __int128 result = 1;
  for (int i = 0; i < power; ++i) result *= 10;
  return result;
}

// numerator / denominator (denominator > 0) rounded to a whole number.
__int128 divideRounded(__int128 numerator, __int128 denominator, Rounding rounding) {
  // C++ division truncates towards zero, so a negative quotient is already rounded up and Up adds
  // one only for a positive numerator. Half away doubles the remainder: 7/2 gives 4, -7/2 gives
  // -4.
  __int128 quotient = numerator / denominator;
  const __int128 remainder = numerator % denominator;
  if (remainder == 0) return quotient;
  if (rounding == Rounding::Up) return numerator > 0 ? quotient + 1 : quotient;
  const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
  if (twice >= denominator) quotient += numerator < 0 ? -1 : 1;
  return quotient;
}

// A count of 10^-decimals units as Currency; overflow (6) beyond its range.
Currency fromUnits(__int128 units, int decimals) {
  // For example, 25 units at 2 decimals become 2500 scaled, that is 0.25.
  const __int128 scaled = units * tenTo(kCurrencyDecimals - decimals);
  if (scaled > std::numeric_limits<std::int64_t>::max() || scaled < std::numeric_limits<std::int64_t>::min()) {
    raiseOverflow();
  }
  return Currency::fromScaled(static_cast<std::int64_t>(scaled));
}

}  // namespace

Currency currencyOf(const Variant& value) {
  // CCur may raise overflow for a number beyond Currency, such as "1e30".
  if (!IsNumeric(value)) return Currency();
  return CCur(value);
}

Currency rounded(Currency amount, int decimals, Rounding rounding) {
  // 2.675 is 26750 scaled; divided by 100 it gives 267.5, rounded to 268 cents, back as 2.68.
  return fromUnits(divideRounded(amount.scaled(), tenTo(kCurrencyDecimals - decimals), rounding), decimals);
}

std::string twoDecimals(Currency amount) {
  const __int128 cents = divideRounded(amount.scaled(), 100, Rounding::HalfAwayFromZero);
  const __int128 magnitude = cents < 0 ? -cents : cents;
  const std::string digits = std::to_string(static_cast<unsigned long long>(magnitude / 100));
  const auto fraction = static_cast<unsigned>(magnitude % 100);
  // -1.005 gives -101 cents and a magnitude of 101, written as "-1" plus ".01" with the fraction
  // padded to two digits.
  return (cents < 0 ? "-" : "") + digits + "." + (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

std::string groupedTwoDecimals(Currency amount) {
  std::string text = twoDecimals(amount);
  const std::size_t start = text.front() == '-' ? 1 : 0;
  // Commas go in from the point leftwards, so earlier inserts never move the positions still to
  // come: "1234567.13" gets one at 4, then at 1. The sign is skipped, so "-999.50" gets none.
  for (std::size_t at = text.find('.'); at > start + 3;) {
    at -= 3;
    text.insert(at, ",");
  }
  return text;
}

std::optional<Factor> Factor::parse(std::string_view text) {
  text = trimEnds(text, isAsciiSpace);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string digits;  // significant digits, the point left out
  int scale = 0;
  bool point = false;
  bool anyDigit = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      anyDigit = true;
      // Leading zeros are dropped but still count after the point: "0.05" keeps digits "5" at
      // scale 2, while "100" keeps all three digits.
      if (digits.empty() && c == '0') {
        if (point) ++scale;
        continue;
      }
      digits += c;
      if (point) ++scale;
    } else {
      // The first other character ends the digits and must start an exponent.
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  int exponent = 0;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    std::string_view rest = text.substr(i + 1);
    bool negativeExponent = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      negativeExponent = rest.front() == '-';
      rest.remove_prefix(1);
    }
    // An exponent takes at most four digits; "1e" and "1e+" read as nothing.
    if (rest.empty() || rest.size() > 4) return std::nullopt;
    for (const char c : rest) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      exponent = exponent * 10 + (c - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  // "100e-2" has digits "100" and scale 0 - (-2) = 2, which is exactly 1.
  scale -= exponent;
  if (digits.empty()) return Factor(0, 0);
  // Whole digits beyond the limit overflow; fraction digits beyond it are rounded away.
  if (static_cast<int>(digits.size()) - scale > kMaxDigits) raiseOverflow();
  __int128 mantissa = 0;
  const int kept = std::min<int>(static_cast<int>(digits.size()), kMaxDigits);
  for (int d = 0; d < kept; ++d) mantissa = mantissa * 10 + (digits[d] - '0');
  // The first dropped digit rounds the magnitude before the sign is applied, which makes the
  // rounding half away from zero; scale then falls by the count of digits dropped.
  if (kept < static_cast<int>(digits.size()) && digits[kept] >= '5') ++mantissa;
  scale -= static_cast<int>(digits.size()) - kept;
  // "5e3" has digits "5" at scale -3 and becomes mantissa 5000 at scale 0.
  if (scale < 0) {
    mantissa *= tenTo(-scale);
    scale = 0;
  }
  // Fractions finer than any amount can carry add nothing but size.
  while (scale > kMaxDigits) {
    mantissa = divideRounded(mantissa, 10, Rounding::HalfAwayFromZero);
    --scale;
  }
  return Factor(negative ? -mantissa : mantissa, scale);
}

Factor Factor::of(const Variant& value) {
  if (!IsNumeric(value)) return Factor(0, 0);
  const std::optional<Factor> factor = parse(CStr(value));
  return factor ? *factor : Factor(0, 0);
}

Factor Factor::whole(std::int64_t value) { return Factor(value, 0); }

// "1.00" holds mantissa 100 at scale 2, equal to 10^2.
bool Factor::isOne() const { return mantissa_ == tenTo(scale_); }

Factor Factor::percent() const { return Factor(mantissa_, scale_ + 2); }

bool Factor::within(const Factor& other, const Factor& tolerance) const {
  // At the finest of their scales (at most 20) each holds at most 38 digits, below the limit of
  // __int128; their difference is taken only where it cannot overflow.
  const int scale = std::max({scale_, other.scale_, tolerance.scale_});
  const auto at = [scale](const Factor& factor) { return factor.mantissa_ * tenTo(scale - factor.scale_); };
  const auto size = [](__int128 value) { return value < 0 ? -value : value; };
  const __int128 mine = at(*this), theirs = at(other), allowed = size(at(tolerance));
  // With opposite signs the distance is the sum of the sizes: for -7.18 against 7.18 at tolerance
  // 14.36 this gives 718 <= 1436 - 718.
  if ((mine < 0) != (theirs < 0)) return size(mine) <= allowed - size(theirs);
  return size(mine - theirs) <= allowed;
}

Currency Factor::times(Currency amount, int decimals, Rounding rounding) const {
  // amount * factor = scaled * mantissa / 10^(4 + scale); in units of 10^-decimals.
  const __int128 product = static_cast<__int128>(amount.scaled()) * mantissa_;
  // For 100 × 1.15 at 2 decimals, 1,000,000 × 115 divided by 10^4 is 11,500 cents, which is 115.
  return fromUnits(divideRounded(product, tenTo(kCurrencyDecimals + scale_ - decimals), rounding), decimals);
}

Currency Factor::divides(Currency amount, int decimals, Rounding rounding) const {
  // amount / factor = scaled * 10^scale / (mantissa * 10^4); in units of 10^-decimals.
  const int power = scale_ + decimals - kCurrencyDecimals;
  __int128 numerator = amount.scaled();
  __int128 denominator = mantissa_;
  // For 100 / 3 at 2 decimals the power is -2, so the denominator becomes 300 and 1,000,000 / 300
  // rounds to 3333 cents, which is 33.33. A positive power grows the numerator only after the
  // limit check.
  if (power >= 0) {
    const __int128 limit = std::numeric_limits<__int128>::max() / tenTo(power);
    if (numerator > limit || numerator < -limit) raiseOverflow();
    numerator *= tenTo(power);
  } else {
    denominator *= tenTo(-power);
  }
  // A negative mantissa moves its sign to the numerator, because divideRounded needs a positive
  // denominator.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return fromUnits(divideRounded(numerator, denominator, rounding), decimals);
}

}  // namespace corvane
