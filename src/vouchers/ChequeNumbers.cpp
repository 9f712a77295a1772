#include "vouchers/ChequeNumbers.h"

#include "request/Messages.h"

namespace corvane {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// The length of the blank `text` begins with (from its end when `atEnd`), 0 when it begins with none.
std::size_t blankAt(std::string_view text, bool atEnd) {
  if (text.empty()) return 0;
  const char c = atEnd ? text.back() : text.front();
  if (c == ' ' || c == '\t') return 1;
  const bool ideographic = atEnd ? text.ends_with(kIdeographicSpace) : text.starts_with(kIdeographicSpace);
  return ideographic ? kIdeographicSpace.size() : 0;
}

// A typed number without the blanks around it: spaces, tabs and ideographic spaces. A line end
// stays, to be refused with the other control characters.
std::string_view withoutTypedBlanks(std::string_view text) {
  for (std::size_t n = blankAt(text, false); n != 0; n = blankAt(text, false)) text.remove_prefix(n);
  for (std::size_t n = blankAt(text, true); n != 0; n = blankAt(text, true)) text.remove_suffix(n);
  return text;
}

// C0 controls and DEL, and the C1 controls U+0080 to U+009F (encoded C2 80 to C2 9F).
bool holdsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// U+FF01 to U+FF3F are encoded EF BC 81 to EF BC BF, U+FF40 to U+FF5E EF BD 80 to EF BD 9E.
bool holdsFullWidthCharacter(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) != 0xEF) continue;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    const auto third = static_cast<unsigned char>(text[i + 2]);
    if ((second == 0xBC && third >= 0x81 && third <= 0xBF) || (second == 0xBD && third >= 0x80 && third <= 0x9E))
      return true;
  }
  return false;
}

}  // namespace

std::string normalisedChequeNumber(std::string_view text) {
  const std::string number(withoutTypedBlanks(text));
  if (holdsControlCharacter(number)) raiseMessage("Z7.Corvane.0796");
  if (holdsFullWidthCharacter(number)) raiseMessage("Z7.Corvane.0797", number);
  return number;
}

}  // namespace corvane
