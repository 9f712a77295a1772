/*
 * Puts T-SQL's conversions, arithmetic, date and text functions, an exact SUM, catalog lookups and
 * case-blind collations on a SQLite connection, under the names that translated statements call.
 * Each function body runs inside guarded, so that a thrown SqlFailure becomes the statement's
 * error with SQL Server's wording and a result code that SqliteErrors maps to an error number.
 * Numbers pass through Number for arithmetic and through Decimal, an exact digit text, for
 * rounding to a scale; dates pass through DateTime. OBJECT_ID reads the sqlite_master of main,
 * vqsystem or tempdb and packs rowid and database index into one id, which OBJECTPROPERTY unpacks.
 * A statement naming these functions can be prepared on a connection only after
 * registerTsqlFunctions has run on it.
 */
#include "platform/tsql/SqlFunctions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/DecimalText.h"
#include "platform/com/Variant.h"
#include "platform/tsql/SqliteErrors.h"

namespace corvane::db {

namespace {

// SQL Server's texts for the failures these functions report; SqliteErrors gives them their
// error numbers.
constexpr const char* kDivideByZero = "Divide by zero error encountered.";
constexpr const char* kDateConversion = "Conversion failed when converting datetime from character string.";

// A failure inside a function: the statement fails with this text and result code (an overflow
// or a failed conversion has its own, which SqliteErrors reads for the error number).
struct SqlFailure {
  std::string text;
  // Left as SQLITE_ERROR for failures such as divide by zero; conversions and overflows pass
  // kConversionResult or kOverflowResult.
  int code = SQLITE_ERROR;
};

// The code is set after the text, because sqlite3_result_error itself sets SQLITE_ERROR.
void resultFailure(sqlite3_context* context, const SqlFailure& failure) {
  sqlite3_result_error(context, failure.text.c_str(), -1);
  sqlite3_result_error_code(context, failure.code);
}

std::string_view textOf(sqlite3_value* value) {
  // sqlite3_value_text renders numbers as text, and the byte count is read after it so that it
  // measures that text; a null pointer (a NULL value) gives an empty view.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but one
// character.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  // Stops at the lead byte of character count + 1. For "aéb" and count 2, i ends at 3 and the
  // answer is "aé", so a multi-byte character is never cut.
  for (std::size_t seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return std::string(text.substr(0, i));
}

// Runs a function body; a failure becomes the statement's error.
template <typename Body>
void guarded(sqlite3_context* context, Body body) {
  try {
    body();
  } catch (const SqlFailure& failure) {
    resultFailure(context, failure);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

// ---- numbers

// The shortest decimal text that reads back as value, without exponent.
std::string doubleText(double value) {
  // Without a precision, to_chars gives the shortest text that reads back; 400 bytes hold any
  // finite double in fixed notation.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

// A value held as an exact decimal text, sign apart: digits before and after the point.
struct Decimal {
  bool negative = false;
  std::string whole;     // no leading zeros; empty for 0
  std::string fraction;  // as many digits as the scale

  std::string text() const {
    // A negative zero prints unsigned: "-0.00" comes out as "0.00".
    std::string out = negative && !(whole.empty() && fraction.find_first_not_of('0') == std::string::npos) ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
  }
};

// Does not validate: callers pass text already accepted by isDecimalText, or to_chars output.
// "-007.50" gives negative, whole "7", fraction "50"; "000" gives an empty whole.
Decimal parseDecimal(std::string_view text) {
  Decimal d;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    d.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const auto point = text.find('.');
  d.whole = std::string(text.substr(0, point));
  if (point != std::string_view::npos) d.fraction = std::string(text.substr(point + 1));
  // The min keeps erase in range when the whole part is all zeros (find gives npos), which empties
  // it.
  d.whole.erase(0, std::min(d.whole.find_first_not_of('0'), d.whole.size()));
  return d;
}

// Rounds half away from zero to `scale` decimals.
Decimal roundDecimal(Decimal d, int scale) {
  const auto digits = static_cast<std::size_t>(scale);
  // Short fractions are padded: "1.5" at scale 3 becomes "1.500".
  if (d.fraction.size() <= digits) {
    d.fraction.append(digits - d.fraction.size(), '0');
    return d;
  }
  // Only the first dropped digit decides, and the sign is held apart, so halves round away from
  // zero. 2.345 at scale 2 keeps "34", sees '5', and the carry gives 2.35.
  const bool up = d.fraction[digits] >= '5';
  d.fraction.resize(digits);
  if (!up) return d;
  std::string all = d.whole + d.fraction;
  int i = static_cast<int>(all.size()) - 1;
  // The carry runs through whole and fraction together, turning trailing 9s into 0s.
  for (; i >= 0 && all[static_cast<std::size_t>(i)] == '9'; --i) all[static_cast<std::size_t>(i)] = '0';
  // A carry past every digit adds a leading 1: 9.96 at scale 1 becomes "99", then "00", then
  // "100", splitting into whole "10" and fraction "0".
  if (i < 0) {
    all.insert(all.begin(), '1');
  } else {
    ++all[static_cast<std::size_t>(i)];
  }
  // The last `digits` characters are the new fraction; with scale 0 the fraction is empty and
  // everything is whole.
  d.whole = all.substr(0, all.size() - digits);
  d.fraction = all.substr(all.size() - digits);
  d.whole.erase(0, std::min(d.whole.find_first_not_of('0'), d.whole.size()));
  return d;
}

// Where a number came from, for the wording of SQL Server's messages.
const char* sourceTypeName(sqlite3_value* value) {
  // Gives the source type named in the overflow message: an integer reads as int, a real as
  // numeric, anything else as varchar.
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return "int";
    case SQLITE_FLOAT: return "numeric";
    default: return "varchar";
  }
}

// The value as an exact decimal text; nullopt for text that is not a number.
std::optional<Decimal> decimalOf(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    // Integers are exact. Reals go through their shortest text, so 0.1 gives "0.1" and not its
    // binary expansion. NaN and infinities give nullopt.
    case SQLITE_INTEGER: return parseDecimal(std::to_string(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(value);
      if (!std::isfinite(d)) return std::nullopt;
      return parseDecimal(doubleText(d));
    }
    default: {
      // Text is trimmed of blanks and must be decimal text; otherwise the caller raises its own
      // conversion message.
      const auto text = trimBlanks(textOf(value));
      if (!isDecimalText(text)) return std::nullopt;
      return parseDecimal(text);
    }
  }
}

// A rounded decimal as the SQLite value it is stored as: an integer when whole, else a real.
void resultDecimal(sqlite3_context* context, const Decimal& d) {
  // Up to 18 whole digits always fit an int64, so stoll cannot overflow here. 12.0000 is stored as
  // integer 12; 1.2500, or a whole number of 19 or more digits, becomes a double read from the
  // text.
  const bool whole = d.fraction.find_first_not_of('0') == std::string::npos;
  if (whole && d.whole.size() <= 18) {
    const std::int64_t magnitude = d.whole.empty() ? 0 : std::stoll(d.whole);
    sqlite3_result_int64(context, d.negative ? -magnitude : magnitude);
  } else {
    sqlite3_result_double(context, std::strtod(d.text().c_str(), nullptr));
  }
}

// A number for arithmetic and comparisons, converted from text as SQL Server converts a
// varchar that meets a number; '' reads as 0.
struct Number {
  // The defaults are integer 0, which is what blank text reads as.
  bool isInteger = true;
  std::int64_t integer = 0;
  double real = 0;

  double asDouble() const { return isInteger ? static_cast<double>(integer) : real; }
};

Number numberOf(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return {true, sqlite3_value_int64(value), 0};
    case SQLITE_FLOAT: return {false, 0, sqlite3_value_double(value)};
    default: {
      const auto text = trimBlanks(textOf(value));
      // Blank text, or text of only blanks, is integer 0.
      if (text.empty()) return {};
      if (isDecimalText(text)) {
        // Without a point the text is tried as an exact int64; the '+' is skipped because
        // from_chars refuses it. Text out of int64 range falls through to strtod as a real.
        if (text.find('.') == std::string_view::npos) {
          std::int64_t integer = 0;
          const auto begin = text.data() + (text[0] == '+' ? 1 : 0);
          const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), integer);
          if (ec == std::errc() && end == text.data() + text.size()) return {true, integer, 0};
        }
        return {false, 0, std::strtod(std::string(text).c_str(), nullptr)};
      }
      // The message quotes the value untrimmed, as it was given.
      throw SqlFailure{
          "Conversion failed when converting the varchar value '" + std::string(textOf(value)) + "' to data type int.",
          kConversionResult};
    }
  }
}

void resultNumber(sqlite3_context* context, const Number& n) {
  if (n.isInteger) {
    sqlite3_result_int64(context, n.integer);
  } else {
    sqlite3_result_double(context, n.real);
  }
}

// Functions that call this answer NULL when any argument is NULL.
bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

// ---- dates

std::optional<DateTime> dateOf(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      // A number counts days from 1900-01-01, as SQL Server reads it.
      return DateTime::fromSerial(sqlite3_value_double(value) + 2);
    default: {
      const auto text = trimBlanks(textOf(value));
      // Blank text reads as 1900-01-01; text that DateTime::parse cannot read gives nullopt.
      if (text.empty()) return DateTime{1900, 1, 1};
      return DateTime::parse(text);
    }
  }
}

DateTime requireDate(sqlite3_value* value) {
  const auto date = dateOf(value);
  if (!date) throw SqlFailure{kDateConversion, kConversionResult};
  return *date;
}

std::string shortDateText(const DateTime& date) {  // style 0: "Aug  2 2005  2:30PM"
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Hours 0 and 12 both show as 12: 14:30 gives " 2:30PM" and 00:05 gives "12:05AM".
  const int hour12 = date.hour % 12 == 0 ? 12 : date.hour % 12;
  std::array<char, 32> buffer{};
  // %2d pads the day and the hour with a blank, which produces the double blanks in "Aug  2 2005
  // 2:30PM".
  std::snprintf(buffer.data(), buffer.size(), "%s %2d %d %2d:%02d%s", kMonths[static_cast<std::size_t>(date.month - 1)],
                date.day, date.year, hour12, date.minute, date.hour < 12 ? "AM" : "PM");
  return buffer.data();
}

// ---- the functions

void tsqlNumber(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    resultNumber(context, numberOf(argv[0]));
  });
}

void tsqlInt(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // The type is taken before conversion. Text such as '1.5' is refused, while the real 1.5
    // truncates to 1. Text that is not a number is refused inside numberOf, and blank text is 0.
    const bool isText = sqlite3_value_type(argv[0]) == SQLITE_TEXT || sqlite3_value_type(argv[0]) == SQLITE_BLOB;
    const Number n = numberOf(argv[0]);
    if (isText && !n.isInteger) {
      throw SqlFailure{"Conversion failed when converting the varchar value '" + std::string(textOf(argv[0])) +
                           "' to data type int.",
                       kConversionResult};
    }
    // The range is checked on the truncated value: 2147483647.9 passes as 2147483647, 2147483648
    // overflows, and -2.7 becomes -2.
    const double truncated = n.isInteger ? static_cast<double>(n.integer) : std::trunc(n.real);
    if (truncated < std::numeric_limits<std::int32_t>::min() || truncated > std::numeric_limits<std::int32_t>::max()) {
      throw SqlFailure{"Arithmetic overflow error converting expression to data type int.", kOverflowResult};
    }
    // An integer that passed the range check is returned unchanged.
    sqlite3_result_int64(context, n.isInteger ? n.integer : static_cast<std::int64_t>(truncated));
  });
}

void tsqlFloat(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // Non-numeric text gets the float message here, before numberOf would raise its int message.
    // Blank text passes and reads as 0.0.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !trimBlanks(textOf(argv[0])).empty() &&
        !isDecimalText(trimBlanks(textOf(argv[0])))) {
      throw SqlFailure{"Error converting data type varchar to float.", kConversionResult};
    }
    sqlite3_result_double(context, numberOf(argv[0]).asDouble());
  });
}

// tsql_decimal(value, precision, scale)
void tsqlDecimal(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // The precision and scale arrive as arguments of the call.
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    const auto d = decimalOf(argv[0]);
    if (!d) throw SqlFailure{"Error converting data type varchar to numeric.", kConversionResult};
    const Decimal rounded = roundDecimal(*d, scale);
    // The check is made after rounding, on whole digits against precision - scale. decimal(5,2) of
    // 1234.5 has 4 whole digits against 3 allowed and overflows; 999.995 rounds to 1000.00 and
    // overflows too.
    if (static_cast<int>(rounded.whole.size()) > precision - scale) {
      throw SqlFailure{
          std::string("Arithmetic overflow error converting ") + sourceTypeName(argv[0]) + " to data type numeric.",
          kOverflowResult};
    }
    resultDecimal(context, rounded);
  });
}

void tsqlMoney(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // Blank text is 0 money, though decimalOf would refuse it.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && trimBlanks(textOf(argv[0])).empty()) {
      return sqlite3_result_int64(context, 0);
    }
    const auto d = decimalOf(argv[0]);
    if (!d) {
      throw SqlFailure{"Cannot convert a char value to money. The char value has incorrect syntax.", kConversionResult};
    }
    // Money keeps four decimals and, by this check, at most 15 whole digits.
    const Decimal rounded = roundDecimal(*d, 4);
    if (rounded.whole.size() > 15) {
      throw SqlFailure{"Arithmetic overflow error converting expression to data type money.", kOverflowResult};
    }
    resultDecimal(context, rounded);
  });
}

void tsqlDatetime(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // The date is stored as DateTime's SQL text, and SQLITE_TRANSIENT copies it before the local
    // string goes away.
    const std::string stored = requireDate(argv[0]).toSqlString();
    sqlite3_result_text(context, stored.c_str(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
  });
}

// tsql_datediff(from, to): the day boundaries crossed from `from` to `to`.
void tsqlDateDiff(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // The result is to's day number minus from's, so a `to` earlier than `from` gives a negative
    // count.
    sqlite3_result_int64(context, requireDate(argv[1]).dayNumber() - requireDate(argv[0]).dayNumber());
  });
}

// How a source value reads as text (the translator passes it from the source's type).
enum class TextSource { Stored = 0, Date = 1, Scaled = 2, Guid = 3, Whole = 4 };

std::string valueText(sqlite3_value* value, TextSource source, int style, int scale) {
  const int type = sqlite3_value_type(value);
  switch (source) {
    case TextSource::Date:
      // Only text that parses as a date is reformatted: style 120 gives the stored SQL form, and
      // any other style gives the style-0 form. Numbers and unreadable text fall through to plain
      // text.
      if (const auto date = dateOf(value); date && type == SQLITE_TEXT) {
        return style == 120 ? date->toSqlString() : shortDateText(*date);
      }
      break;
    case TextSource::Scaled:
      // A number is rounded to the scale, so 2.5 at scale 2 gives "2.50"; a value that is not a
      // number falls through.
      if (const auto d = decimalOf(value)) return roundDecimal(*d, scale).text();
      break;
    case TextSource::Guid: {
      std::string_view text = trimBlanks(textOf(value));
      // A braced 38-character GUID, such as NEWID's, loses its braces; any other text is only
      // trimmed. Either way it is upper-cased.
      if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
      return toUpperAscii(text);
    }
    default: break;
  }
  // Reals read as their shortest text, with no exponent; everything else reads as SQLite's text of
  // the value.
  if (type == SQLITE_FLOAT) return doubleText(sqlite3_value_double(value));
  return std::string(textOf(value));
}

// tsql_varchar(value, length, style, source, scale); length 0 is varchar(max).
void tsqlVarchar(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // Length 0 means no limit, so the check below is skipped.
    const auto length = static_cast<std::size_t>(sqlite3_value_int(argv[1]));
    const auto source = static_cast<TextSource>(sqlite3_value_int(argv[3]));
    const int type = sqlite3_value_type(argv[0]);
    std::string text = valueText(argv[0], source, sqlite3_value_int(argv[2]), sqlite3_value_int(argv[4]));
    // Lengths are counted in characters, not bytes.
    if (length > 0 && characterCount(text) > length) {
      const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
      // An integer from a Whole or Stored source becomes "*": varchar(2) of 123 gives "*". A real,
      // or a Scaled source, raises overflow instead; other text, including dates and GUIDs, is cut
      // to `length` characters.
      if (number && type == SQLITE_INTEGER && (source == TextSource::Whole || source == TextSource::Stored)) {
        text = "*";  // SQL Server marks a whole number too long for the text so
      } else if (number || source == TextSource::Scaled) {
        throw SqlFailure{"Arithmetic overflow error converting numeric to data type varchar.", kOverflowResult};
      } else {
        text = firstCharacters(text, length);
      }
    }
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  });
}

// a + b: texts join, numbers add; a text that meets a number is converted to a number.
void tsqlAdd(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // Only two texts join. A text meeting a number converts: '1' + 2 gives 3, while 'a' + 2 raises
    // the conversion error.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
      const std::string joined = std::string(textOf(argv[0])) + std::string(textOf(argv[1]));
      return sqlite3_result_text(context, joined.c_str(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
    }
    const Number a = numberOf(argv[0]);
    const Number b = numberOf(argv[1]);
    std::int64_t sum = 0;
    // An int64 overflow falls back to a double: 9223372036854775807 + 1 gives about 9.22e18.
    if (a.isInteger && b.isInteger && !__builtin_add_overflow(a.integer, b.integer, &sum)) {
      return sqlite3_result_int64(context, sum);
    }
    sqlite3_result_double(context, a.asDouble() + b.asDouble());
  });
}

// tsql_divide(a, b, exact): whole numbers divide as whole numbers unless `exact` says an
// operand is a decimal; division by zero is an error.
void tsqlDivide(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    // A NULL operand gives NULL; the `exact` flag does not count here.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL || argc < 3) {
      return sqlite3_result_null(context);
    }
    const Number a = numberOf(argv[0]);
    const Number b = numberOf(argv[1]);
    // Comparing as a double catches both 0 and 0.0. Divide by zero keeps the default SQLITE_ERROR
    // code.
    if (b.asDouble() == 0.0) throw SqlFailure{kDivideByZero};
    // Integer division truncates toward zero: 7 / 2 gives 3 and -7 / 2 gives -3.
    if (a.isInteger && b.isInteger && sqlite3_value_int(argv[2]) == 0) {
      // This is the one int64 quotient that cannot be represented.
      if (a.integer == std::numeric_limits<std::int64_t>::min() && b.integer == -1) {
        throw SqlFailure{"Arithmetic overflow error converting expression to data type bigint.", kOverflowResult};
      }
      return sqlite3_result_int64(context, a.integer / b.integer);
    }
    sqlite3_result_double(context, a.asDouble() / b.asDouble());
  });
}

void tsqlModulo(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const Number a = numberOf(argv[0]);
    const Number b = numberOf(argv[1]);
    if (b.asDouble() == 0.0) throw SqlFailure{kDivideByZero};
    if (a.isInteger && b.isInteger) {
      // A remainder by -1 is always 0, and answering it directly avoids computing INT64_MIN % -1.
      // Otherwise the sign follows the dividend: -7 % 3 gives -1.
      return sqlite3_result_int64(context, b.integer == -1 ? 0 : a.integer % b.integer);
    }
    sqlite3_result_double(context, std::fmod(a.asDouble(), b.asDouble()));
  });
}

// LEN: characters without the trailing blanks.
void len(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    // Only trailing spaces are dropped, not tabs. A number is measured by its text, so 123 has
    // length 3.
    std::string_view text = textOf(argv[0]);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    sqlite3_result_int64(context, static_cast<std::int64_t>(characterCount(text)));
  });
}

// LTRIM of one argument in place of SQLite's own, with its answer (NULL stays NULL, any other value
// is read as text and loses its leading spaces) but without its search of a set of characters:
// the approval lists call it on every voucher they count.
void ltrim(sqlite3_context* context, int, sqlite3_value** argv) {
  // Returning without setting a result makes the answer NULL.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (text == nullptr) return;
  int length = sqlite3_value_bytes(argv[0]);
  while (length > 0 && *text == ' ') {
    ++text;
    --length;
  }
  // The pointer lies inside the argument's own text, so SQLITE_TRANSIENT makes SQLite copy it.
  sqlite3_result_text(context, text, length, SQLITE_TRANSIENT);
}

// NEWID: a random GUID as braced upper-case text, 38 characters.
void newid(sqlite3_context* context, int, sqlite3_value**) {
  const std::array<unsigned char, 16> bytes = randomGuidBytes();
  std::string text = "{";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of hex digits, 36 characters
    // plus the two braces.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  text += '}';
  sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// ---- catalog stand-ins

constexpr std::array<std::string_view, 3> kCatalogDatabaseNames = {"main", "vqsystem", "tempdb"};

// A name part without its brackets.
std::string unbracketed(std::string_view part) {
  // Only a part that is wholly bracketed loses its brackets; "[a]b" is kept as it is.
  if (part.size() >= 2 && part.front() == '[' && part.back() == ']') part = part.substr(1, part.size() - 2);
  return std::string(part);
}

// Runs a one-value query of this connection with one parameter; nullopt when it answers no row
// or fails.
template <typename Bind>
std::optional<std::int64_t> queryNumber(sqlite3* db, const std::string& sql, Bind bind) {
  sqlite3_stmt* statement = nullptr;
  // On a failed prepare the statement is finalized, which is harmless when it is null. Failure, an
  // error while stepping, and no row all give nullopt.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return std::nullopt;
  }
  bind(statement);
  std::optional<std::int64_t> result;
  // Only the first column of the first row is read.
  if (sqlite3_step(statement) == SQLITE_ROW) result = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return result;
}

std::string masterTable(std::size_t databaseIndex) {
  // The database name is quoted, as in "tempdb".sqlite_master.
  return "\"" + std::string(kCatalogDatabaseNames[databaseIndex]) + "\".sqlite_master";
}

// OBJECT_ID('tempdb..x'), OBJECT_ID('dbo.x'), OBJECT_ID('x'): the id of a table or view, NULL
// when there is none.
void tsqlObjectId(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const std::string_view text = trimBlanks(textOf(argv[0]));
    std::vector<std::string> parts;
    // Splits at every dot: 'tempdb..x' gives ["tempdb", "", "x"], 'dbo.x' gives ["dbo", "x"], and
    // 'x' gives ["x"].
    for (std::size_t start = 0;;) {
      const auto dot = text.find('.', start);
      parts.push_back(unbracketed(text.substr(start, dot == std::string_view::npos ? dot : dot - start)));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    // A database is read only from a three-part name; the schema part (dbo, or empty) is ignored,
    // and shorter names look in main.
    const std::string database = parts.size() >= 3 ? parts[parts.size() - 3] : "main";
    const int index = catalogDatabaseIndex(database);
    // An unknown database, or a name of four or more parts, gives NULL.
    if (index < 0 || parts.size() > 3) return sqlite3_result_null(context);
    const auto rowid = queryNumber(
        sqlite3_context_db_handle(context),
        "SELECT rowid FROM " + masterTable(static_cast<std::size_t>(index)) +
            " WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
        [&](sqlite3_stmt* statement) { sqlite3_bind_text(statement, 1, parts.back().c_str(), -1, SQLITE_TRANSIENT); });
    if (!rowid) return sqlite3_result_null(context);
    // The id packs the rowid with the database index, so that tsqlIsUserTable recovers the index
    // with % kCatalogDatabases and the rowid with /. Rowid r in tempdb (index 2) gives r *
    // kCatalogDatabases + 2.
    sqlite3_result_int64(context, *rowid * kCatalogDatabases + index);
  });
}

// OBJECTPROPERTY(id, 'IsUserTable'): 1 for a table, 0 for a view, NULL for no object.
void tsqlIsUserTable(sqlite3_context* context, int argc, sqlite3_value** argv) {
  guarded(context, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(context);
    const std::int64_t id = sqlite3_value_int64(argv[0]);
    const auto index = static_cast<std::size_t>(id % kCatalogDatabases);
    // A negative id, or a remainder past the three known databases, gives NULL.
    if (id < 0 || index >= kCatalogDatabaseNames.size()) return sqlite3_result_null(context);
    const auto isTable = queryNumber(
        sqlite3_context_db_handle(context), "SELECT type = 'table' FROM " + masterTable(index) + " WHERE rowid = ?1",
        [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, id / kCatalogDatabases); });
    if (!isTable) return sqlite3_result_null(context);
    sqlite3_result_int64(context, *isTable);
  });
}

// ---- SUM, exact for amounts

// Sums whole numbers exactly; amounts with at most four decimals are summed as counts of
// ten-thousandths, so 0.1 + 0.2 - 0.3 is 0 as in SQL Server's money and decimal types. Other
// values fall back to floating point.
// SQLite hands the state over zero-filled, so every member starts as zero or false.
struct ExactSum {
  // Rises by one for each stepped value and falls by one for each removed value; NULLs are not
  // counted. A count of zero makes the sum NULL.
  std::int64_t count;
  bool hasFraction;
  bool wholeOverflow;
  bool inexact;
  std::int64_t whole;
  // Kept only while inexact is false; after that, the value is no longer updated.
  std::int64_t scaled;  // in ten-thousandths
  double approximate;
};

constexpr double kScale = 10000.0;

void addScaled(ExactSum& sum, std::int64_t tenThousandths) {
  // The first overflow marks the sum inexact, and scaled is left untouched from then on.
  if (!sum.inexact && __builtin_add_overflow(sum.scaled, tenThousandths, &sum.scaled)) sum.inexact = true;
}

void addToSum(ExactSum& sum, sqlite3_value* value, int sign) {
  // sqlite3_value_numeric_type applies numeric affinity, so the text '12' counts as integer 12 and
  // non-numeric text is refused.
  const int type = sqlite3_value_numeric_type(value);
  if (type == SQLITE_NULL) return;
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    throw SqlFailure{"Operand data type varchar is invalid for sum operator."};
  }
  sum.count += sign;
  if (type == SQLITE_INTEGER) {
    const std::int64_t v = sqlite3_value_int64(value) * sign;
    // The whole-number total goes on even after an overflow, but wholeOverflow makes sumValue
    // raise an error when no fraction ever came.
    if (__builtin_add_overflow(sum.whole, v, &sum.whole)) sum.wholeOverflow = true;
    sum.approximate += static_cast<double>(v);
    std::int64_t scaled = 0;
    // An integer too large to scale makes only the fractional path inexact; the integer-only total
    // is unaffected.
    if (__builtin_mul_overflow(v, std::int64_t{10000}, &scaled)) {
      sum.inexact = true;
    } else {
      addScaled(sum, scaled);
    }
    return;
  }
  const double v = sqlite3_value_double(value) * sign;
  sum.hasFraction = true;
  sum.approximate += v;
  const double scaled = v * kScale;
  // Below 9e15 the scaled value is held exactly as a double. The round trip proves that four
  // decimals suffice: 0.1 gives 1000, and 1000 / 10000 equals 0.1. 0.00005 gives 1, but 0.0001
  // differs from it, so the sum becomes inexact.
  if (std::fabs(scaled) < 9e15) {
    const auto rounded = static_cast<std::int64_t>(std::llround(scaled));
    if (static_cast<double>(rounded) / kScale == v) return addScaled(sum, rounded);
  }
  sum.inexact = true;
}

void sumStep(sqlite3_context* context, int, sqlite3_value** argv) {
  guarded(context, [&] {
    // The first call allocates the zero-filled state; a null pointer means memory ran out.
    auto* sum = static_cast<ExactSum*>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    if (!sum) return sqlite3_result_error_nomem(context);
    addToSum(*sum, argv[0], 1);
  });
}

void sumInverse(sqlite3_context* context, int, sqlite3_value** argv) {
  guarded(context, [&] {
    auto* sum = static_cast<ExactSum*>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    if (!sum) return sqlite3_result_error_nomem(context);
    addToSum(*sum, argv[0], -1);
  });
}

void sumValue(sqlite3_context* context) {
  // A size of 0 allocates nothing, so with no rows stepped the pointer is null and SUM answers
  // NULL.
  auto* sum = static_cast<ExactSum*>(sqlite3_aggregate_context(context, 0));
  if (!sum || sum->count == 0) return sqlite3_result_null(context);
  // Integers only: the exact int64 total, or SQL Server's bigint overflow error.
  if (!sum->hasFraction) {
    if (sum->wholeOverflow) {
      return resultFailure(context,
                           {"Arithmetic overflow error converting expression to data type bigint.", kOverflowResult});
    }
    return sqlite3_result_int64(context, sum->whole);
  }
  // All fractions were exact in ten-thousandths: 0.1 + 0.2 - 0.3 gives 1000 + 2000 - 3000 = 0,
  // which returns 0.0.
  if (!sum->inexact) return sqlite3_result_double(context, static_cast<double>(sum->scaled) / kScale);
  sqlite3_result_double(context, sum->approximate);
}

// ---- collation

// SQLite's NOCASE, put in place of its own on every connection: the same order in fewer
// instructions where texts agree, as the keys of an index walk do on every row. Chinese_PRC_CI_AS,
// as the temp-table DDL names it, compares the same way.
int compareIgnoringCase(void*, int leftLength, const void* left, int rightLength, const void* right) {
  return compareNoCase(std::string_view(static_cast<const char*>(left), static_cast<std::size_t>(leftLength)),
                       std::string_view(static_cast<const char*>(right), static_cast<std::size_t>(rightLength)));
}
// Both names get the same comparator; registering NOCASE replaces SQLite's built-in collation of
// that name on the connection.
constexpr std::array kCaseBlindCollations = {"NOCASE", "Chinese_PRC_CI_AS"};

struct ScalarFunction {
  const char* name;
  int arguments;
  void (*function)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

// The argument counts fix each function's arity. newid, tsql_object_id and tsql_is_user_table are
// left non-deterministic, since their answers change with randomness or with the schema between
// calls.
constexpr std::array<ScalarFunction, 16> kScalarFunctions = {{
    {"tsql_number", 1, tsqlNumber, true},
    {"tsql_int", 1, tsqlInt, true},
    {"tsql_float", 1, tsqlFloat, true},
    {"tsql_decimal", 3, tsqlDecimal, true},
    {"tsql_money", 1, tsqlMoney, true},
    {"tsql_datetime", 1, tsqlDatetime, true},
    {"tsql_datediff", 2, tsqlDateDiff, true},
    {"tsql_varchar", 5, tsqlVarchar, true},
    {"tsql_add", 2, tsqlAdd, true},
    {"tsql_divide", 3, tsqlDivide, true},
    {"tsql_modulo", 2, tsqlModulo, true},
    {"len", 1, len, true},
    {"ltrim", 1, ltrim, true},
    {"newid", 0, newid, false},
    {"tsql_object_id", 1, tsqlObjectId, false},
    {"tsql_is_user_table", 1, tsqlIsUserTable, false},
}};

}  // namespace

// The match ignores case, and the position found is the index packed into object ids; -1 means an
// unknown database.
int catalogDatabaseIndex(std::string_view database) {
  for (std::size_t i = 0; i < kCatalogDatabaseNames.size(); ++i) {
    if (equalsIgnoringCase(database, kCatalogDatabaseNames[i])) return static_cast<int>(i);
  }
  return -1;
}

std::array<unsigned char, 16> randomGuidBytes() {
  std::array<unsigned char, 16> bytes{};
  sqlite3_randomness(static_cast<int>(bytes.size()), bytes.data());
  // Sets the high nibble of byte 6 to 4 and the top two bits of byte 8 to 10.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
  return bytes;
}

void registerTsqlFunctions(sqlite3* db) {
  for (const auto& f : kScalarFunctions) {
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr, f.function, nullptr, nullptr, nullptr);
  }
  // Replaces the built-in one-argument sum. sumValue serves as both the current value and the
  // final value, and sumInverse removes the rows that leave a sliding window frame.
  sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sumStep, sumValue, sumValue,
                                 sumInverse, nullptr);
  for (const char* name : kCaseBlindCollations) {
    sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, compareIgnoringCase, nullptr);
  }
}

}  // namespace corvane::db
