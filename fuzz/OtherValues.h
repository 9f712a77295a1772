#pragma once
// Texts of a shape (see LiteralTemplate) with other values than its own, for the fuzzing targets
// of the translator: each value replaced by one of the same kind, as the shape rules may let share
// the shape (a text of the same length, a number of the same form) or not (the caller then finds
// another shape and skips it).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tsql/LiteralTemplate.h"

namespace corvane::fuzz {

// A value a text literal of `length` bytes may take instead, for each `kind` from 0.
inline std::string textCandidate(std::size_t kind, std::size_t length) {
  static const char* const kForms[] = {"2026-01-01", "2026-1-1", "01/02/2026", "2026-01-01 10:00:00", "IsUserTable"};
  switch (kind) {
    case 0: return std::string(length, 'q');
    case 1: return std::string(length, '7');
    case 2: return "[" + std::string(length - 1, 'q');
    case 3: return " " + std::string(length - 1, 'q');
    default: {
      std::vector<std::string> forms;  // the dates and names of this length
      for (const char* form : kForms) {
        if (std::string_view(form).size() == length) forms.emplace_back(form);
      }
      return kind - 4 < forms.size() ? forms[kind - 4] : std::string(length, 'x');
    }
  }
}

// A number of the form `form` ("i" whole, "d4.1" four digits, a point and one).
inline std::string numberCandidate(std::size_t kind, const std::string& form) {
  if (form == "i") return kind % 2 == 0 ? "98765" : "0";
  const auto point = form.find('.');
  const std::size_t before = std::stoul(form.substr(1, point - 1));
  const std::size_t after = std::stoul(form.substr(point + 1));
  const char digit = kind % 2 == 0 ? '9' : '0';
  return std::string(before, digit) + "." + std::string(after, digit);
}

// The text of `shape` with the values of candidate `kind`, which `values` receives. The key holds
// a text literal as its length then \x01, a number as \x01# and its form then \x01.
inline std::string otherValues(const db::LiteralShape& shape, std::size_t kind,
                               std::vector<db::ProgramLiteral>& values) {
  std::string text;
  for (std::size_t at = 0; at < shape.key.size(); ++at) {
    if (shape.key[at] != '\x01') {
      text += shape.key[at];
      continue;
    }
    if (at + 1 < shape.key.size() && shape.key[at + 1] == '#') {
      const std::size_t end = shape.key.find('\x01', at + 2);
      const std::string form = shape.key.substr(at + 2, end - at - 2);
      const std::string number = numberCandidate(kind, form);
      text += number;
      values.push_back({number, form == "i"});
      at = end;
      continue;
    }
    const std::size_t digits = text.find_last_not_of("0123456789") + 1;
    const std::string value = textCandidate(kind, std::stoul(text.substr(digits)));
    text.resize(digits);
    text += value;
    values.push_back({value, false});
  }
  return text;
}

}  // namespace corvane::fuzz
