#include "platform/com/Variant.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"

namespace corvane {

namespace {

// A decimal number as written: sign, integer digits, fraction digits and a decimal exponent.
struct DecimalText {
  bool negative = false;
  // Both digit runs are views into the scanned text, so that text must outlive the DecimalText;
  // either run may be empty, but scanDecimal never returns both empty.
  std::string_view integerDigits;
  std::string_view fractionDigits;
  int exponent = 0;
  std::size_t length = 0;  // characters the number takes, from the start of the text
};

// Exponents beyond this give overflow or zero for every value a Double or Currency can hold; the
// cap keeps the exact Currency arithmetic bounded.
constexpr int kExponentCap = 100000;

// Reads `[sign] digits [. digits] [e [sign] digits]` at the start of `text` (at least one digit
// before the exponent). An `e` without digits after it is not part of the number.
std::optional<DecimalText> scanDecimal(std::string_view text) {
  DecimalText number;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t integerStart = pos;
  while (pos < text.size() && isAsciiDigit(text[pos])) ++pos;
  number.integerDigits = text.substr(integerStart, pos - integerStart);
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t fractionStart = ++pos;
    while (pos < text.size() && isAsciiDigit(text[pos])) ++pos;
    number.fractionDigits = text.substr(fractionStart, pos - fractionStart);
  }
  // A sign with no digits, a lone '.' or an empty text has neither run and gives nullopt, so "-",
  // "." and "" are not numbers.
  if (number.integerDigits.empty() && number.fractionDigits.empty()) return std::nullopt;
  // The length is fixed before the exponent is tried, so an 'e' without digits stays outside the
  // number: "1e" and "1e+" have length 1, which Val reads as 1 and parseWholeDecimal refuses.
  number.length = pos;

  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t expPos = pos + 1;
    bool expNegative = false;
    if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
      expNegative = text[expPos] == '-';
      ++expPos;
    }
    if (expPos < text.size() && isAsciiDigit(text[expPos])) {
      int exponent = 0;
      for (; expPos < text.size() && isAsciiDigit(text[expPos]); ++expPos) {
        // Digits stop counting once the exponent reaches the cap, so it ends below ten times the
        // cap and cannot overflow an int: "1e99999999" stops at 999999.
        if (exponent < kExponentCap) exponent = exponent * 10 + (text[expPos] - '0');
      }
      number.exponent = expNegative ? -exponent : exponent;
      number.length = expPos;
    }
  }
  return number;
}

// The whole text, blanks around allowed, is one decimal number.
std::optional<DecimalText> parseWholeDecimal(std::string_view text) {
  // Blanks on both sides are dropped before scanning; anything else left over makes the length
  // fall short, so "12abc" scans a length of 2 against a size of 5 and is refused.
  text = trimBlanks(text);
  auto number = scanDecimal(text);
  if (!number || number->length != text.size()) return std::nullopt;
  return number;
}

// An empty run has no non-zero digit, so it counts as zero.
bool hasNonZeroDigit(std::string_view digits) { return digits.find_first_not_of('0') != std::string_view::npos; }

// A whole number of at most this many digits is a double exactly, and so is every step of
// reading it digit by digit.
constexpr std::size_t kExactWholeDigits = 15;

// The double nearest to the number; overflow (6) beyond the Double range, zero below it.
double toDouble(const DecimalText& number) {
  // The fast path takes whole texts of up to 15 digits with no exponent, such as
  // "999999999999999"; "5." qualifies too, since its fraction run is empty.
  if (number.fractionDigits.empty() && number.exponent == 0 && number.integerDigits.size() <= kExactWholeDigits) {
    double value = 0;
    for (const char digit : number.integerDigits) value = value * 10 + (digit - '0');
    // For "-0" this gives negative zero, so the sign survives CDbl.
    return number.negative ? -value : value;
  }
  // The text is rebuilt without the sign and with both runs filled, as "I.Fe<exponent>": "-.25"
  // becomes "0.25e0" and its sign is applied at the end, since from_chars reads no leading '+'.
  std::string text;
  text.reserve(number.integerDigits.size() + number.fractionDigits.size() + 16);
  text.append(number.integerDigits.empty() ? "0" : number.integerDigits);
  text.append(".").append(number.fractionDigits.empty() ? "0" : number.fractionDigits);
  text.append("e").append(std::to_string(number.exponent));
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // On result_out_of_range from_chars leaves value at 0. The magnitude is positive exactly when
  // the first significant digit stands before the decimal point: "1e400" gives 1 - 0 + 400 = 401
  // and overflows, while "1e-400" gives -399 and reads as zero.
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range either way: decide by where the first significant digit sits.
    const std::string digits = std::string(number.integerDigits) + std::string(number.fractionDigits);
    const auto first = digits.find_first_not_of('0');
    const long long magnitude =
        static_cast<long long>(number.integerDigits.size()) - static_cast<long long>(first) + number.exponent;
    if (magnitude > 0) raiseOverflow();
    value = 0;
  }
  return number.negative ? -value : value;
}

constexpr std::uint64_t kCurrencyMagnitudeLimit = std::uint64_t{1} << 63;  // |INT64_MIN|

// Appends one decimal digit to a magnitude; false when it passes `limit`.
bool appendDigit(std::uint64_t& magnitude, int digit, std::uint64_t limit) {
  if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / 10) return false;
  magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit);
  return true;
}

// The number in ten-thousandths, rounded half to even at the fourth decimal, exactly.
Currency toCurrency(const DecimalText& number) {
  // The runs are joined, and `kept` counts the digits at or above the fourth decimal place.
  // "12.345" joins to "12345" and keeps 2 + 0 + 4 = 6 digits; the missing sixth reads as 0, giving
  // 123450. "1.23456e2" keeps 1 + 2 + 4 = 7 and gives 1234560.
  const std::string digits = std::string(number.integerDigits) + std::string(number.fractionDigits);
  // An all-zero number returns at once, sparing "0e999999" a loop over about a million zero
  // digits.
  if (!hasNonZeroDigit(digits)) return Currency{};
  // Negative values may reach 2^63, the magnitude of INT64_MIN, while positive ones stop at 2^63 -
  // 1.
  const std::uint64_t limit = number.negative ? kCurrencyMagnitudeLimit : kCurrencyMagnitudeLimit - 1;
  // The first `kept` digits make the count of ten-thousandths; the next one decides rounding.
  const long long kept = static_cast<long long>(number.integerDigits.size()) + number.exponent + 4;
  const long long size = static_cast<long long>(digits.size());
  std::uint64_t magnitude = 0;
  // Each digit is checked against the limit before it is added, so "1e20" raises overflow within
  // its first twenty digits instead of wrapping.
  for (long long i = 0; i < kept; ++i) {
    const int digit = i < size ? digits[static_cast<std::size_t>(i)] - '0' : 0;
    if (!appendDigit(magnitude, digit, limit)) raiseOverflow();
  }
  // A negative `kept` means the first digit lies below the fifth decimal place, so the value is
  // under 0.00001 and rounds to zero without a rounding step.
  if (kept >= 0 && kept < size) {
    const char first = digits[static_cast<std::size_t>(kept)];
    const bool restNonZero = hasNonZeroDigit(std::string_view(digits).substr(static_cast<std::size_t>(kept) + 1));
    // Half to even on the digit after the kept ones. "0.00015" keeps "00001", sees a lone '5' on
    // an odd magnitude and rounds up to 2. "0.00005" stays at 0, and "0.000050001" rounds up to 1
    // because the rest is not zero.
    if (first > '5' || (first == '5' && (restNonZero || magnitude % 2 == 1))) {
      // Rounding up from the limit would pass it: "922337203685477.58075" reaches 2^63 - 1 with an
      // odd magnitude and a trailing '5', and raises overflow.
      if (magnitude == limit) raiseOverflow();
      ++magnitude;
    }
  }
  // Negating in unsigned arithmetic lets a magnitude of 2^63 become INT64_MIN without a signed
  // overflow.
  if (number.negative) return Currency::fromScaled(static_cast<std::int64_t>(std::uint64_t{0} - magnitude));
  return Currency::fromScaled(static_cast<std::int64_t>(magnitude));
}

// The shortest decimal text that reads back to `value`, as significant digits and the decimal
// exponent of the first digit; at most `maxDigits` significant digits (rounded when longer).
struct SignificantDigits {
  std::string digits;
  int exponent = 0;  // value = 0.d1d2... * 10^(exponent + 1)
};

// The fewest digits of any text that reads back to `value`: no correctly rounded text of fewer
// does, so the search below starts there.
int fewestDigits(double value) {
  // Scientific to_chars with no precision writes the shortest text that reads back, and the digits
  // before its 'e' are counted: 0.1 writes "1e-01" and gives 1, while 1.0 / 3 gives 16.
  std::array<char, 64> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  int digits = 0;
  for (const char* c = buffer.data(); c != written.ptr && *c != 'e'; ++c) digits += isAsciiDigit(*c) ? 1 : 0;
  return digits;
}

SignificantDigits shortestDigits(double value, int maxDigits) {
  std::array<char, 64> buffer{};
  // When the shortest text has more than maxDigits digits, the loop starts and ends at maxDigits
  // and takes the rounded text: 1.0 / 3 at 15 yields fifteen 3s and exponent -1.
  for (int precision = std::min(fewestDigits(value), maxDigits); precision <= maxDigits; ++precision) {
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific, precision - 1);
    double readBack = 0;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    std::from_chars(text.data(), text.data() + text.size(), readBack);
    if (readBack == value || precision == maxDigits) {
      const auto ePos = text.find('e');
      SignificantDigits result;
      for (const char c : text.substr(0, ePos)) {
        if (isAsciiDigit(c)) result.digits.push_back(c);
      }
      while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
      // The exponent written by to_chars carries a sign; a '+' is skipped because from_chars does
      // not read one.
      std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(), result.exponent);
      return result;
    }
  }
  return {};
}

// Writes at most 15 significant digits and picks the layout by the exponent of the first digit. An
// exponent of 15 or more gives E notation with at least two exponent digits ("1E+15", "1.5E+16").
// A negative one gives leading zeros ("0.00001"). Otherwise the digits are written plain, with
// zeros filled in for whole numbers ("100").
std::string doubleToString(double value) {
  if (value == 0) return "0";  // negative zero included
  const SignificantDigits sig = shortestDigits(std::fabs(value), 15);
  std::string text = value < 0 ? "-" : "";
  const int digitCount = static_cast<int>(sig.digits.size());
  // The exponent is taken after rounding, so 999999999999999.9, rounded to fifteen digits, has
  // exponent 15 and prints as "1E+15".
  if (sig.exponent >= 15) {
    text += sig.digits.substr(0, 1);
    if (digitCount > 1) text += "." + sig.digits.substr(1);
    const std::string exponent = std::to_string(sig.exponent);
    return text + "E+" + (exponent.size() < 2 ? "0" : "") + exponent;
  }
  if (sig.exponent < 0) {
    return text + "0." + std::string(static_cast<std::size_t>(-sig.exponent - 1), '0') + sig.digits;
  }
  const auto integerLength = static_cast<std::size_t>(sig.exponent + 1);
  if (sig.digits.size() <= integerLength) {
    return text + sig.digits + std::string(integerLength - sig.digits.size(), '0');
  }
  // 12.5 has the digits "125" and exponent 1, so "12" goes before the point and "5" after it.
  return text + sig.digits.substr(0, integerLength) + "." + sig.digits.substr(integerLength);
}

// Whole number nearest to `value`, ties to even; overflow (6) outside [low, high].
std::int64_t roundToRange(double value, double low, double high) {
  // nearbyint follows the current rounding mode, which by default sends ties to even: 2.5 gives 2
  // and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The negated test also fails a NaN; 2147483647.5 rounds to 2147483648 and is refused against
  // the Long bounds.
  if (!(rounded >= low && rounded <= high)) raiseOverflow();
  return static_cast<std::int64_t>(rounded);
}

// Currency rounded to a whole number, ties to even.
std::int64_t roundCurrency(Currency money) {
  // Integer division truncates toward zero, so the remainder keeps the sign of `scaled`, and twice
  // its size against 10000 finds the ties: 25000 (2.5) stays 2, 35000 goes to 4, -35000 to -4 and
  // 25001 to 3.
  const std::int64_t scaled = money.scaled();
  std::int64_t whole = scaled / 10000;
  const std::int64_t remainder = scaled % 10000;  // same sign as scaled
  const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice > 10000 || (twice == 10000 && whole % 2 != 0)) whole += scaled < 0 ? -1 : 1;
  return whole;
}

// Currency, Integer and Long round in integers without a double; every other kind goes through
// CDbl and raises as CDbl does, for Null and unreadable text included.
std::int64_t roundedWhole(const Variant& value, double low, double high) {
  std::int64_t whole = 0;
  switch (value.type()) {
    case VarType::Currency: whole = roundCurrency(value.asCurrency()); break;
    case VarType::Integer:
    case VarType::Long: whole = value.asLong(); break;
    default: return roundToRange(CDbl(value), low, high);
  }
  // A rounded Currency can reach about 9.2e14, so it is checked here against the caller's bounds,
  // as is a Long: CInt of Long -32769 raises overflow.
  if (whole < low || whole > high) raiseOverflow();
  return whole;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March so that a leap day ends the year. 400-year eras of 146097 days
  // keep the year within an era non-negative. 719468 moves the origin from 0000-03-01 to
  // 1970-01-01, so daysFromCivil(1970, 1, 1) is zero.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
  int year;
  int month;
  int day;
};

// Reverses daysFromCivil with the same March-based eras, so a date turned into days and back comes
// out unchanged.
CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const auto month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const auto year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
  return {static_cast<int>(year), month, day};
}

// Serial day 0; 1900-01-01 is serial 2 and 2005-08-02 is serial 38566.
const std::int64_t kSerialEpoch = daysFromCivil(1899, 12, 30);
constexpr int kSecondsPerDay = 86400;
// parse checks only the lower bound, its four-digit year field keeping it under 10000, while
// fromSerial checks both.
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12 before it indexes the table; DateTime::parse tests it first.
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Reads 1 to `maxDigits` digits at `pos`, advancing it.
std::optional<int> readField(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
  // Reading stops after maxDigits, and a digit still following refuses the field, so "20050" is no
  // four-digit year and "008" no two-digit month.
  const std::size_t start = pos;
  int value = 0;
  while (pos < text.size() && isAsciiDigit(text[pos]) && pos - start < maxDigits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start || (pos < text.size() && isAsciiDigit(text[pos]))) return std::nullopt;
  return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// h:mm[:ss[.fff]] at `pos` up to the end of the text; fractions of a second are dropped.
bool readTime(std::string_view text, std::size_t pos, DateTime& date) {
  // Fraction digits after the seconds are read, at most nine, which always fit an int, and dropped
  // without rounding: "23:59:59.997" keeps second 59.
  const auto hour = readField(text, pos, 2);
  if (!hour || !expect(text, pos, ':')) return false;
  const auto minute = readField(text, pos, 2);
  if (!minute) return false;
  // Seconds default to 0, so "9:05" is 9:05:00.
  std::optional<int> second = 0;
  if (expect(text, pos, ':')) {
    second = readField(text, pos, 2);
    if (!second) return false;
    if (expect(text, pos, '.')) {
      if (!readField(text, pos, 9)) return false;
    }
  }
  // The rest of the text must be the time alone; hour 24, minute 60 and second 60 are refused.
  if (pos != text.size() || *hour > 23 || *minute > 59 || *second > 59) return false;
  date.hour = *hour;
  date.minute = *minute;
  date.second = *second;
  return true;
}

// `value` as "%0*d" writes it: zeros after the sign, up to `width` characters in all.
void appendZeroPadded(std::string& text, int value, std::size_t width) {
  // The width counts the sign: -5 at width 4 is written "-005".
  std::array<char, 16> digits{};
  std::string_view number(digits.data(),
                          std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr - digits.data());
  if (value < 0) {
    text += '-';
    number.remove_prefix(1);
    width -= width > 0 ? 1 : 0;
  }
  if (number.size() < width) text.append(width - number.size(), '0');
  text += number;
}

// `value` after a zero when it is under 10 (05, 14).
void appendTwoDigits(std::string& text, int value) {
  // The zero is written here and width 0 adds none, so 5 becomes "05" and 14 stays "14".
  if (value < 10) text += '0';
  appendZeroPadded(text, value, 0);
}

// 2005-08-02, then `between`, then 14:30:05.
std::string paddedDateTime(const DateTime& date, char between) {
  std::string text;
  text.reserve(sizeof "2005-08-02T14:30:05");
  appendZeroPadded(text, date.year, 4);
  text += '-';
  appendZeroPadded(text, date.month, 2);
  text += '-';
  appendZeroPadded(text, date.day, 2);
  text += between;
  appendTwoDigits(text, date.hour);
  text += ':';
  appendTwoDigits(text, date.minute);
  text += ':';
  appendTwoDigits(text, date.second);
  return text;
}

}  // namespace

// ---- Currency ----

Currency Currency::fromDouble(double value) {
  // Infinity and NaN raise overflow before any text is written.
  if (!std::isfinite(value)) raiseOverflow();
  // The shortest decimal text of the double is what the user wrote; rounding it, not the binary
  // value, keeps 2.675 at 2.675 and 0.00015 rounding to 0.0002.
  std::array<char, 64> buffer{};
  // Without a format, to_chars writes the shortest text that reads back, fixed or scientific, and
  // scanDecimal reads either: 1e16 arrives as "1e+16", keeps 21 digits and overflows, and 1.00005
  // arrives exactly halfway and rounds to the even 10000.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const auto number =
      scanDecimal(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
  return toCurrency(*number);
}

std::optional<Currency> Currency::parse(std::string_view text) {
  // Unlike fromDouble, the text is rounded as written with no double in between, and any trailing
  // characters make it nullopt.
  const auto number = parseWholeDecimal(text);
  if (!number) return std::nullopt;
  return toCurrency(*number);
}

// The magnitude is taken in unsigned arithmetic so INT64_MIN prints; the fraction loses trailing
// zeros and is padded back to its place count: 123450 prints "12.345" and 1 prints "0.0001".
std::string Currency::toString() const {
  const bool negative = scaled_ < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(scaled_) : static_cast<std::uint64_t>(scaled_);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction == 0) return text;
  int places = 4;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --places;
  }
  std::string digits = std::to_string(fraction);
  return text + "." + std::string(static_cast<std::size_t>(places) - digits.size(), '0') + digits;
}

Currency Currency::operator+(Currency other) const {
  std::int64_t sum = 0;
  // The builtin reports when the int64 sum wraps, and that becomes overflow rather than a wrapped
  // Currency.
  if (__builtin_add_overflow(scaled_, other.scaled_, &sum)) raiseOverflow();
  return fromScaled(sum);
}

Currency Currency::operator-(Currency other) const {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(scaled_, other.scaled_, &difference)) raiseOverflow();
  return fromScaled(difference);
}

Currency Currency::operator-() const {
  // INT64_MIN has no positive counterpart in int64.
  if (scaled_ == std::numeric_limits<std::int64_t>::min()) raiseOverflow();
  return fromScaled(-scaled_);
}

// ---- DateTime ----

std::optional<DateTime> DateTime::parse(std::string_view text) {
  // Reads a year, month and day of 1 to 4, 2 and 2 digits, joined by '-' or '/' with the same
  // separator twice. An optional ' ' or 'T' and a time may follow. "2005-8/2" and "2005.8.2" are
  // refused.
  text = trimBlanks(text);
  std::size_t pos = 0;
  DateTime date;
  const auto year = readField(text, pos, 4);
  if (!year || pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) return std::nullopt;
  const char separator = text[pos++];
  const auto month = readField(text, pos, 2);
  if (!month || !expect(text, pos, separator)) return std::nullopt;
  const auto day = readField(text, pos, 2);
  if (!day) return std::nullopt;
  // The month is tested before daysInMonth indexes with it; the day must exist in that month and
  // year, so "2005-2-29" fails and "2000-2-29" passes.
  if (*year < kMinYear || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
    return std::nullopt;
  }
  date.year = *year;
  date.month = *month;
  date.day = *day;
  // A text with a date alone stands for midnight.
  date.hour = date.minute = date.second = 0;
  if (pos == text.size()) return date;
  if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
  if (!readTime(text, pos + 1, date)) return std::nullopt;
  return date;
}

// The time of day is ignored, so 1899-12-29 14:00 is day -1.
std::int64_t DateTime::dayNumber() const {
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kSerialEpoch;
}

// Before the epoch the whole part counts days back and the time is subtracted, so 1899-12-29 06:00
// is -1 - 0.25 = -1.25. On the epoch day itself days is 0 and the fraction is added, so 12:00
// gives 0.5.
double DateTime::serial() const {
  const auto days = static_cast<double>(dayNumber());
  const double fraction = (hour * 3600 + minute * 60 + second) / static_cast<double>(kSecondsPerDay);
  // Before the epoch the whole part counts the days back and the fraction still adds the time.
  return days < 0 ? days - fraction : days + fraction;
}

// The whole part is truncated toward zero, and the size of the fraction becomes seconds rounded to
// the nearest: 38566.604224537 gives 52205 seconds, 14:30:05.
DateTime DateTime::fromSerial(double serial) {
  if (!std::isfinite(serial)) raiseOverflow();
  double whole = std::trunc(serial);
  auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * kSecondsPerDay));
  // A fraction that rounds to a full day carries into the day count: 38566.99999999 becomes
  // 2005-08-03 at midnight.
  if (seconds == kSecondsPerDay) {
    seconds = 0;
    whole += serial < 0 ? -1 : 1;
  }
  const double firstDay = static_cast<double>(daysFromCivil(kMinYear, 1, 1) - kSerialEpoch);
  const double lastDay = static_cast<double>(daysFromCivil(kMaxYear, 12, 31) - kSerialEpoch);
  // The range is tested on the double before any cast, so 1e300 raises overflow; serials run from
  // -657434 (100-01-01) to 2958465 (9999-12-31).
  if (whole < firstDay || whole > lastDay) raiseOverflow();
  const CivilDate civil = civilFromDays(static_cast<std::int64_t>(whole) + kSerialEpoch);
  DateTime date;
  date.year = civil.year;
  date.month = civil.month;
  date.day = civil.day;
  date.hour = static_cast<int>(seconds / 3600);
  date.minute = static_cast<int>(seconds / 60 % 60);
  date.second = static_cast<int>(seconds % 60);
  return date;
}

// Year, month, day and hour are unpadded while minutes and seconds take two digits, as "2005-8-2
// 9:05:00", a form parse reads back.
std::string DateTime::toString() const {
  std::string text = std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
  if (!hasTime()) return text;
  text += ' ';
  appendZeroPadded(text, hour, 0);
  text += ':';
  appendTwoDigits(text, minute);
  text += ':';
  appendTwoDigits(text, second);
  return text;
}

// Zero-padded with a four-digit year, as "0100-01-01T00:00:00"; toSqlString differs only by a
// space in place of the 'T'.
std::string DateTime::toIsoString() const { return paddedDateTime(*this, 'T'); }

std::string DateTime::toSqlString() const { return paddedDateTime(*this, ' '); }

// ---- Variant ----

Variant Variant::null() {
  Variant value;
  value.value_ = NullTag{};
  return value;
}

Variant Variant::boolean(bool flag) {
  Variant value;
  value.value_ = flag;
  return value;
}

Variant Variant::integer(std::int16_t number) {
  Variant value;
  value.value_ = IntegerValue{number};
  return value;
}

Variant Variant::longValue(std::int32_t number) {
  Variant value;
  value.value_ = number;
  return value;
}

Variant Variant::dbl(double number) {
  // Non-finite doubles are refused here, so a Double made by this factory is finite.
  if (!std::isfinite(number)) raiseOverflow();
  Variant value;
  value.value_ = number;
  return value;
}

// The kinds are the alternatives of value_ in the order of VarType, so the index converts
// directly.
VarType Variant::type() const { return static_cast<VarType>(value_.index()); }

// The accessors convert nothing: each returns its own kind and raises type mismatch otherwise,
// except asLong, which also takes an Integer.
bool Variant::asBoolean() const {
  if (const auto* flag = std::get_if<bool>(&value_)) return *flag;
  raiseTypeMismatch();
}

std::int32_t Variant::asLong() const {
  if (const auto* number = std::get_if<IntegerValue>(&value_)) return number->value;
  if (const auto* number = std::get_if<std::int32_t>(&value_)) return *number;
  raiseTypeMismatch();
}

double Variant::asDouble() const {
  if (const auto* number = std::get_if<double>(&value_)) return *number;
  raiseTypeMismatch();
}

Currency Variant::asCurrency() const {
  if (const auto* money = std::get_if<Currency>(&value_)) return *money;
  raiseTypeMismatch();
}

DateTime Variant::asDate() const {
  if (const auto* date = std::get_if<DateTime>(&value_)) return *date;
  raiseTypeMismatch();
}

const std::string& Variant::asString() const {
  if (const auto* text = std::get_if<std::string>(&value_)) return *text;
  raiseTypeMismatch();
}

// ---- Conversions ----

bool IsNumeric(const Variant& value) {
  // Boolean counts as numeric and Date and Empty do not; text counts when the whole of it, blanks
  // aside, is one decimal number, so "1e400" is numeric even though CDbl overflows on it.
  switch (value.type()) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency: return true;
    case VarType::String: return parseWholeDecimal(value.asString()).has_value();
    default: return false;
  }
}

// Only a Date or a text parse accepts; a Double that CDate would take is not a date here.
bool IsDate(const Variant& value) {
  switch (value.type()) {
    case VarType::Date: return true;
    case VarType::String: return DateTime::parse(value.asString()).has_value();
    default: return false;
  }
}

std::string CStr(const Variant& value) {
  // Empty becomes "" and Null raises type mismatch. A Double takes at most 15 significant digits,
  // and Currency and Date use their own toString forms.
  switch (value.type()) {
    case VarType::Empty: return {};
    case VarType::Null: raiseTypeMismatch();
    case VarType::Boolean: return value.asBoolean() ? "True" : "False";
    case VarType::Integer:
    case VarType::Long: return std::to_string(value.asLong());
    case VarType::Double: return doubleToString(value.asDouble());
    case VarType::Currency: return value.asCurrency().toString();
    case VarType::Date: return value.asDate().toString();
    case VarType::String: return value.asString();
  }
  raiseTypeMismatch();
}

double CDbl(const Variant& value) {
  switch (value.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: raiseTypeMismatch();
    case VarType::Boolean: return value.asBoolean() ? -1 : 0;
    case VarType::Integer:
    case VarType::Long: return value.asLong();
    case VarType::Double: return value.asDouble();
    case VarType::Currency: return value.asCurrency().toDouble();
    case VarType::Date: return value.asDate().serial();
    case VarType::String: {
      const auto number = parseWholeDecimal(value.asString());
      if (!number) raiseTypeMismatch();
      return toDouble(*number);
    }
  }
  raiseTypeMismatch();
}

// roundedWhole has already checked the Long range, so the narrowing cast keeps the value.
std::int32_t CLng(const Variant& value) {
  return static_cast<std::int32_t>(
      roundedWhole(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int16_t CInt(const Variant& value) {
  return static_cast<std::int16_t>(
      roundedWhole(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

Currency CCur(const Variant& value) {
  // Text is read by Currency::parse with no double in between, so "0.00015" gives exactly 2
  // ten-thousandths. A Long times 10000 stays within int64. Other kinds pass through CDbl and
  // fromDouble, so True is -10000, a Date gives its serial times 10000, and Null raises in CDbl.
  switch (value.type()) {
    case VarType::Currency: return value.asCurrency();
    case VarType::Integer:
    case VarType::Long: return Currency::fromScaled(std::int64_t{value.asLong()} * 10000);
    case VarType::String: {
      const auto money = Currency::parse(value.asString());
      if (!money) raiseTypeMismatch();
      return *money;
    }
    default: return Currency::fromDouble(CDbl(value));
  }
}

bool CBool(const Variant& value) {
  // A value that is not text is true when its number is non-zero, so negative zero is false. Text
  // tries "true" and "false" in any case first; a number is then judged by its digits alone, so
  // "0e5" is false and "1e400" true without overflow.
  if (value.type() != VarType::String) return CDbl(value) != 0;
  const std::string_view text = trimBlanks(value.asString());
  if (equalsIgnoringCase(text, "true")) return true;
  if (equalsIgnoringCase(text, "false")) return false;
  const auto number = parseWholeDecimal(text);
  if (!number) raiseTypeMismatch();
  return hasNonZeroDigit(number->integerDigits) || hasNonZeroDigit(number->fractionDigits);
}

DateTime CDate(const Variant& value) {
  // Dates pass unchanged and text must be a date text, so "38566" is refused; other kinds become a
  // serial through CDbl and are range-checked by fromSerial.
  switch (value.type()) {
    case VarType::Date: return value.asDate();
    case VarType::String: {
      const auto date = DateTime::parse(value.asString());
      if (!date) raiseTypeMismatch();
      return *date;
    }
    default: return DateTime::fromSerial(CDbl(value));
  }
}

double Val(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  const auto number = scanDecimal(text);
  return number ? toDouble(*number) : 0;
}

}  // namespace corvane
