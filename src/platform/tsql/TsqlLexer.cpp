/*
 * Turns T-SQL text into tokens in one left-to-right pass. Lexer::run skips blanks and comments,
 * then next() picks a token's kind from its first bytes, and quoted, number or symbol move pos_
 * just past that token, giving a span of kind and offsets. tokenText later cuts a span's text out
 * of the source, unescaping literals and quoted names, and tokenizeTsql pairs each span with that
 * text. Each lexical failure throws RuntimeError kDbStatement.
 */
#include "platform/tsql/TsqlLexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <system_error>

#include "platform/com/RuntimeError.h"

namespace corvane::db {

namespace {

[[noreturn]] void raiseStatement(std::string text) { throw RuntimeError(errnum::kDbStatement, std::move(text)); }

// The most digits an exact number may have, as in decimal(38, s).
constexpr long kMaxPrecision = 38;

// Refuses a number that no T-SQL type holds: an exact number of more than 38 digits, a float
// too large or too small for a double.
void checkNumberRange(std::string_view number) {
  // Without an exponent the digits are counted with dots left out, leading zeros included: "1.5"
  // counts 2, and 39 digits raise.
  if (number.find_first_of("eE") == std::string_view::npos) {
    if (std::count_if(number.begin(), number.end(), [](char c) { return c != '.'; }) > kMaxPrecision) {
      raiseStatement("The number '" + std::string(number) +
                     "' is out of the range for numeric representation (maximum precision " +
                     std::to_string(kMaxPrecision) + ").");
    }
  } else if (double value = 0; std::from_chars(number.data(), number.data() + number.size(), value).ec ==
                               std::errc::result_out_of_range) {
    // Reached for an exponent form that from_chars finds out of range for a double, such as 1e400.
    raiseStatement("The floating point value '" + std::string(number) +
                   "' is out of the range of computer representation (8 bytes).");
  }
}

// What each byte can be, looked up once per byte of a text: white space (the C locale's: blank,
// tab, line feed, vertical tab, form feed, carriage return), the start of a name, a later part of
// one, a symbol of one byte.
enum ByteClass : unsigned char { kSpace = 1, kNameStart = 2, kNamePart = 4, kSymbol = 8 };

// Evaluated at compile time into kByteClasses, so classifying a byte is one table lookup and a
// mask. Bytes from 0x80 up start names, so each byte of a UTF-8 character reads as part of a name.
constexpr std::array<unsigned char, 256> byteClasses() {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    const bool nameStart = isAsciiLetter(byte) || c == '_' || c == '#' || c >= 0x80;
    // '@' and '$' may continue a name but not start one, so '@@rowcount' reads as a single
    // Variable.
    const bool namePart = nameStart || isAsciiDigit(byte) || c == '$' || c == '@';
    const bool symbol = c != 0 && std::string_view("(),.;+-*/%=<>&|^~").find(byte) != std::string_view::npos;
    classes[static_cast<std::size_t>(c)] = static_cast<unsigned char>(
        (space ? kSpace : 0) | (nameStart ? kNameStart : 0) | (namePart ? kNamePart : 0) | (symbol ? kSymbol : 0));
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kByteClasses = byteClasses();

bool is(ByteClass byteClass, char c) { return (kByteClasses[static_cast<unsigned char>(c)] & byteClass) != 0; }
bool isSpace(char c) { return is(kSpace, c); }
bool isNameStart(char c) { return is(kNameStart, c); }
bool isNamePart(char c) { return is(kNamePart, c); }

// The text between a literal's or quoted name's quotes, each doubled closing quote read as one.
std::string unquoted(std::string_view content, char close) {
  std::string value;
  value.reserve(content.size());
  std::size_t from = 0;
  // Each closing quote found is kept once and the byte after it, its doubled twin, is skipped. For
  // content a''b with close ' this appends "a'", resumes at 3 and appends "b", giving a'b. The min
  // keeps `from` in range when a lone close ends the content.
  for (std::size_t at = content.find(close); at != std::string_view::npos; at = content.find(close, from)) {
    value.append(content.substr(from, at + 1 - from));
    from = std::min(at + 2, content.size());
  }
  value.append(content.substr(from));
  return value;
}

char closingQuote(char open) { return open == '[' ? ']' : open; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::vector<TsqlSpan> run() {
    std::vector<TsqlSpan> spans;
    spans.reserve(text_.size() / 4 + 1);  // about as many as a statement's words and symbols
    while (skipBlanksAndComments()) {
      const std::size_t start = pos_;
      const TsqlToken::Kind kind = next();
      spans.push_back({kind, start, pos_});
    }
    // The closing End span is empty and sits at the text's size, so a reader can always peek one
    // token past the last real one.
    spans.push_back({TsqlToken::Kind::End, text_.size(), text_.size()});
    return spans;
  }

 private:
  char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  // Returns true with pos_ on a token's first byte, false at the end of the text. A line comment
  // stops before its line feed, block comments do not nest, and an unclosed one raises.
  bool skipBlanksAndComments() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (isSpace(c)) {
        ++pos_;
      } else if (c == '-' && at(pos_ + 1) == '-') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == '/' && at(pos_ + 1) == '*') {
        const auto close = text_.find("*/", pos_ + 2);
        if (close == std::string_view::npos) raiseStatement("Missing end comment mark '*/'.");
        pos_ = close + 2;
      } else {
        return true;
      }
    }
    return false;
  }

  TsqlToken::Kind next() {
    const std::size_t start = pos_;
    const char c = text_[pos_];
    // pos_ steps over the N so quoted() starts on the quote. The span still starts at the N, which
    // tokenText skips.
    if ((c == 'N' || c == 'n') && at(pos_ + 1) == '\'') {
      ++pos_;
      return quoted(TsqlToken::Kind::String);
    }
    if (c == '\'') return quoted(TsqlToken::Kind::String);
    if (c == '"' || c == '[') return quoted(TsqlToken::Kind::QuotedName);
    // A lone '@' followed by no name part raises.
    if (c == '@') {
      ++pos_;
      while (pos_ < text_.size() && isNamePart(text_[pos_])) ++pos_;
      if (pos_ == start + 1) raiseStatement("Incorrect syntax near '@'.");
      return TsqlToken::Kind::Variable;
    }
    // ".5" is a number, but a '.' before a non-digit falls through to symbol().
    if (isAsciiDigit(c) || (c == '.' && isAsciiDigit(at(pos_ + 1)))) return number(start);
    if (isNameStart(c)) {
      while (pos_ < text_.size() && isNamePart(text_[pos_])) ++pos_;
      return TsqlToken::Kind::Name;
    }
    return symbol();
  }

  // From the opening quote at pos_ past the closing one.
  TsqlToken::Kind quoted(TsqlToken::Kind kind) {
    const char open = text_[pos_];
    const char close = closingQuote(open);
    // A close followed by another close is an escape and both are skipped (at + 2). 'it''s' ends
    // at its last quote, and "]]" escapes ']' in a bracketed name.
    for (std::size_t at = text_.find(close, pos_ + 1); at != std::string_view::npos; at = text_.find(close, at + 2)) {
      if (this->at(at + 1) != close) {
        pos_ = at + 1;
        return kind;
      }
    }
    // The message shows the whole rest of the text, unescaped.
    const std::string value = unquoted(text_.substr(pos_ + 1), close);
    raiseStatement(open == '[' ? "Unclosed quotation mark after the object name '" + value + "'."
                               : "Unclosed quotation mark after the character string '" + value + "'.");
  }

  TsqlToken::Kind number(std::size_t start) {
    auto digits = [&] {
      while (isAsciiDigit(at(pos_))) ++pos_;
    };
    digits();
    if (at(pos_) == '.') {
      ++pos_;
      digits();
    }
    // The exponent is taken only when a digit, or a sign and then a digit, follows. "1e" reads as
    // Number "1" then Name "e". The += 2 steps over the 'e' and the sign or first digit.
    if ((at(pos_) == 'e' || at(pos_) == 'E') &&
        (isAsciiDigit(at(pos_ + 1)) || ((at(pos_ + 1) == '+' || at(pos_ + 1) == '-') && isAsciiDigit(at(pos_ + 2))))) {
      pos_ += 2;
      digits();
    }
    checkNumberRange(text_.substr(start, pos_ - start));
    return TsqlToken::Kind::Number;
  }

  // "<>", "!=", "<=", ">=", "!<" and "!>" read as one symbol.
  TsqlToken::Kind symbol() {
    const char c = text_[pos_];
    const char next = at(pos_ + 1);
    // '!' alone is not in kSymbol, so it raises below unless one of these pairs follows it.
    if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=') ||
        (c == '!' && (next == '=' || next == '<' || next == '>'))) {
      pos_ += 2;
      return TsqlToken::Kind::Symbol;
    }
    if (!is(kSymbol, c)) raiseStatement("Incorrect syntax near '" + std::string(1, c) + "'.");
    ++pos_;
    return TsqlToken::Kind::Symbol;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool TsqlToken::isWord(std::string_view word) const { return kind == Kind::Name && equalsIgnoringCase(text, word); }

std::string TsqlToken::describe() const { return kind == Kind::End ? "the end of the statement" : "'" + text + "'"; }

std::vector<TsqlSpan> tokenSpans(std::string_view text) { return Lexer(text).run(); }

std::string tokenText(std::string_view text, const TsqlSpan& span) {
  if (span.kind != TsqlToken::Kind::String && span.kind != TsqlToken::Kind::QuotedName) {
    return std::string(text.substr(span.offset, span.end - span.offset));
  }
  // The quote sits one past offset only for an N'..' literal. Dropping both quotes gives the
  // length end - open - 2: for N'a' at 0..4, open is 1 and the content is text.substr(2, 1).
  const std::size_t open =
      text[span.offset] == '\'' || span.kind == TsqlToken::Kind::QuotedName ? span.offset : span.offset + 1;
  return unquoted(text.substr(open + 1, span.end - open - 2), closingQuote(text[open]));
}

std::vector<TsqlToken> tokenizeTsql(std::string_view text) {
  const std::vector<TsqlSpan> spans = tokenSpans(text);
  std::vector<TsqlToken> tokens;
  tokens.reserve(spans.size());
  for (const TsqlSpan& span : spans) tokens.push_back({span.kind, tokenText(text, span), span.offset, span.end});
  return tokens;
}

}  // namespace corvane::db
