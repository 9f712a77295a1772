/*
 * Checks that the text is an optional sign followed only by digits, then parses the digits into 64
 * bits with from_chars and writes the value back in its shortest form.
 */
#include "request/RequestText.h"

#include <charconv>
#include <cstdint>

namespace corvane {

std::optional<std::string> wholeNumberText(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // The sign comes back only for a nonzero value, so "-007" gives "-7", "+5" gives "5" and "-0"
  // gives "0".
  return (text.front() == '-' && value != 0 ? "-" : "") + std::to_string(value);
}

}  // namespace corvane
