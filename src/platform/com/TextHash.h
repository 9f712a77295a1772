#pragma once
// A hash for the long texts that key the memos of SQL translations and prepared statements: every
// statement a request runs is looked up by its text, so the hash reads sixteen bytes a step with
// one wide multiplication rather than the standard library's eight with several. Its seed is
// drawn once per process, so that texts built from request values cannot be chosen to collide.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>

#include "platform/com/AsciiText.h"

namespace corvane {

namespace text_hash {

// Both halves of the 128-bit product, folded: every bit of either factor reaches the result.
inline std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t processSeed() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  return seed;
}

}  // namespace text_hash

inline std::size_t hashText(std::string_view text) {
  using namespace text_hash;
  constexpr std::uint64_t kOdd1 = 0x9e3779b97f4a7c15, kOdd2 = 0xc2b2ae3d27d4eb4f, kOdd3 = 0x165667b19e3779f9;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  std::uint64_t state = processSeed() ^ fold(left ^ kOdd1, kOdd2);
  for (; left > 16; at += 16, left -= 16) {
    state = fold(wordAt<std::uint64_t>(at) ^ kOdd1, wordAt<std::uint64_t>(at + 8) ^ state);
  }
  // The last 1 to 16 bytes, read as two words that may overlap.
  std::uint64_t first = 0, last = 0;
  if (left >= 8) {
    first = wordAt<std::uint64_t>(at);
    last = wordAt<std::uint64_t>(at + left - 8);
  } else if (left >= 4) {
    first = wordAt<std::uint32_t>(at);
    last = wordAt<std::uint32_t>(at + left - 4);
  } else if (left > 0) {
    const auto byte = [&](std::size_t index) { return static_cast<std::uint64_t>(at[index]); };
    first = (byte(0) << 16) | (byte(left / 2) << 8) | byte(left - 1);
  }
  return fold(first ^ kOdd3 ^ left, fold(last ^ kOdd2, state ^ kOdd1));
}

// For maps keyed by text that are also searched by a view of one.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return hashText(text); }
};

}  // namespace corvane
