#pragma once
// Case-insensitive comparison of names (tables, columns, keys, locales): ASCII letters fold,
// everything else compares as it is. The blanks that separate words in SQL and in values, and
// texts trimmed of them. And the character classes of the C locale, tested directly rather than
// through the library.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace corvane {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowers `text` where it stands, for a caller that reuses its room.
inline void lowerAsciiInPlace(std::string& text) {
  for (char& c : text) c = toLowerAscii(c);
}

inline std::string toLowerAscii(std::string_view text) {
  std::string lowered(text);
  lowerAsciiInPlace(lowered);
  return lowered;
}

inline std::string toUpperAscii(std::string_view text) {
  std::string raised(text);
  for (char& c : raised) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return raised;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

// The sizeof(Word) bytes at `at` as one number, wherever they lie.
template <class Word>
Word wordAt(const unsigned char* at) {
  Word bytes = 0;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// SQLite's NOCASE order, negative, zero or positive as SQLite's own comparison answers: ASCII
// letters fold, other bytes compare unsigned, a NUL in `a` ends the comparison, and where the
// common length agrees the shorter text comes first. Where the common part agrees byte for byte,
// NULs or not, the lengths alone decide; that is tested a word at a time (the last word, or two
// halves of a short text, overlapping what came before), so that equal keys, which an index walk
// compares on every row, cost a few instructions. Bytes are folded from the first word that
// differs.
inline int compareNoCase(std::string_view a, std::string_view b) {
  const auto folded = [](unsigned char c) {
    return static_cast<int>(static_cast<unsigned char>(toLowerAscii(static_cast<char>(c))));
  };
  const auto holdsNul = [](std::uint64_t bytes) {
    return ((bytes - 0x0101010101010101) & ~bytes & 0x8080808080808080) != 0;
  };
  const auto* left = reinterpret_cast<const unsigned char*>(a.data());
  const auto* right = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t common = std::min(a.size(), b.size());
  const int byLength = static_cast<int>(a.size()) - static_cast<int>(b.size());
  std::size_t at = 0;
  if (common >= sizeof(std::uint64_t)) {
    for (; at + sizeof(std::uint64_t) <= common; at += sizeof(std::uint64_t)) {
      const auto x = wordAt<std::uint64_t>(left + at);
      if (x != wordAt<std::uint64_t>(right + at)) break;
      if (holdsNul(x)) return byLength;  // the NUL ends the comparison where all before agrees
    }
    const std::size_t last = common - sizeof(std::uint64_t);
    if (at > last && wordAt<std::uint64_t>(left + last) == wordAt<std::uint64_t>(right + last)) return byLength;
  } else if (common >= sizeof(std::uint32_t)) {
    const std::size_t last = common - sizeof(std::uint32_t);
    if (wordAt<std::uint32_t>(left) == wordAt<std::uint32_t>(right) &&
        wordAt<std::uint32_t>(left + last) == wordAt<std::uint32_t>(right + last)) {
      return byLength;
    }
  }
  for (; at < common; ++at) {
    const unsigned char x = left[at];
    const unsigned char y = right[at];
    if (x == y) {
      if (x == 0) break;  // a NUL in both ends the comparison undecided
      continue;
    }
    // A NUL against any other byte decides here too: no other byte folds to it.
    if (const int order = folded(x) - folded(y); order != 0) return order;
  }
  return byLength;
}

// A space, tab or line end.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// White space of the C locale: a blank, a vertical tab or a form feed.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `text` without the characters at either end for which `strip` answers true.
template <class Strip>
std::string_view trimEnds(std::string_view text, Strip strip) {
  while (!text.empty() && strip(text.front())) text.remove_prefix(1);
  while (!text.empty() && strip(text.back())) text.remove_suffix(1);
  return text;
}

// `text` without the blanks at either end.
inline std::string_view trimBlanks(std::string_view text) { return trimEnds(text, isBlank); }

// `text` without the spaces at either end, tabs and line ends kept: the trim of stored and typed
// values, as SQL's LTRIM and RTRIM take them off.
inline std::string_view trimSpaces(std::string_view text) {
  return trimEnds(text, [](char c) { return c == ' '; });
}

}  // namespace corvane
