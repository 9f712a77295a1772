#pragma once
// Case-insensitive comparison of names (tables, columns, keys, locales): ASCII letters fold,
// everything else compares as it is. The blanks that separate words in SQL and in values. And
// the character classes of the C locale, tested directly rather than through the library.

#include <algorithm>
#include <cstdint>
#include <cstring>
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
// common length agrees the shorter text comes first. Eight bytes that agree as they are and hold
// no NUL agree folded too, so they are passed at once: equal keys, which an index walk compares on
// every row, cost a few instructions.
inline int compareNoCase(std::string_view a, std::string_view b) {
  const auto folded = [](unsigned char c) { return static_cast<unsigned>(c - 'A') < 26u ? c + ('a' - 'A') : c; };
  const auto holdsNul = [](std::uint64_t word) {
    return ((word - 0x0101010101010101) & ~word & 0x8080808080808080) != 0;
  };
  const auto* left = reinterpret_cast<const unsigned char*>(a.data());
  const auto* right = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= common; at += sizeof(std::uint64_t)) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, left + at, sizeof x);
    std::memcpy(&y, right + at, sizeof y);
    if (x != y || holdsNul(x)) break;
  }
  for (; at < common; ++at) {
    const unsigned char x = left[at];
    const unsigned char y = right[at];
    if (x == y) {
      if (x == 0) break;  // a NUL in both ends the comparison undecided
      continue;
    }
    // A NUL against any other byte decides here too: no other byte folds to it.
    if (const int order = static_cast<int>(folded(x)) - static_cast<int>(folded(y)); order != 0) return order;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// A space, tab or line end.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace corvane
