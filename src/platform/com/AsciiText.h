#pragma once
// Case-insensitive comparison of names (tables, columns, keys, locales): ASCII letters fold,
// everything else compares as it is. The blanks that separate words in SQL and in values. And
// the character classes of the C locale, tested directly rather than through the library.

#include <algorithm>
#include <string>
#include <string_view>

namespace corvane {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string toLowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = toLowerAscii(c);
  return lowered;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

// SQLite's NOCASE order, negative, zero or positive as SQLite's own comparison answers: ASCII
// letters fold, other bytes compare unsigned, a NUL in `a` ends the comparison, and where the
// common length agrees the shorter text comes first.
inline int compareNoCase(std::string_view a, std::string_view b) {
  const auto folded = [](char c) { return static_cast<int>(static_cast<unsigned char>(toLowerAscii(c))); };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t at = 0; at < common; ++at) {
    if (a[at] == '\0') return -folded(b[at]);
    if (const int difference = folded(a[at]) - folded(b[at]); difference != 0) return difference;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// A space, tab or line end.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace corvane
