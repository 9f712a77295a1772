#pragma once
// The whole numbers that alone may stand unquoted in SQL.

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The whole number that `text` holds (optional sign, digits, nothing else), written without
// leading zeros; nullopt for any other text, the empty one included, and for numbers beyond 64
// bits. Only such a text may stand unquoted in SQL.
std::optional<std::string> wholeNumberText(std::string_view text);

}  // namespace corvane
