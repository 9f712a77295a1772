#pragma once
// One text from its pieces, with room made for it once: for texts built on every request, where a
// chain of + grows the text piece by piece.

#include <initializer_list>
#include <string>
#include <string_view>

namespace corvane {

inline std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace corvane
