#pragma once
// Text placed into an SQL statement as a literal: between apostrophes, every apostrophe in it
// doubled, so that no value can end the literal early.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::db {

inline std::string quoteLiteral(std::string_view text) {
  std::string literal;
  literal.reserve(text.size() + 2);
  literal += '\'';
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('\'', from);
    literal.append(text.substr(from, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - from));
    if (quote == std::string_view::npos) break;
    literal += '\'';  // doubled
    from = quote + 1;
  }
  literal += '\'';
  return literal;
}

// "'a','b'": each text quoted, the literals joined by commas, to stand inside IN (...).
inline std::string quoteLiterals(const std::vector<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += (list.empty() ? "" : ",") + quoteLiteral(text);
  return list;
}

}  // namespace corvane::db
