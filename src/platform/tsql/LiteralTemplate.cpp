#include "platform/tsql/LiteralTemplate.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "platform/com/AsciiText.h"
#include "platform/com/DecimalText.h"
#include "platform/com/Variant.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TsqlLexer.h"

namespace corvane::db {

namespace {

// A value's placeholder stands in its token's place in a shape's tokens with placeholders:
// kPlaceholder, then the value's index in three digits; a text's is filled with kTextFill up to the
// length of the value it stands for, which may give a column's declared length. A shape's key
// writes a text's value as its length then kPlaceholder, a number as kPlaceholder, `#`, its form
// and kPlaceholder. shapeOf shapes no text that holds either byte, so that a placeholder is never
// taken for a text's own bytes.
constexpr char kPlaceholder = '\x01';
constexpr char kTextFill = '\x02';
constexpr std::string_view kPlaceholderBytes = "\x01\x02";
constexpr std::size_t kPlaceholderHead = 4;
constexpr std::size_t kMostLiterals = 1000;
constexpr std::size_t kMostDigits = 18;  // a whole number that always fits 64 bits
constexpr std::size_t kShortestPlainText = 4;

// The placeholder of value `literal`, filled up to `length` (a number's: 0, not filled).
std::string placeholderOf(std::size_t literal, std::size_t length) {
  std::string placeholder = kPlaceholder + std::to_string(kMostLiterals + literal).substr(1);
  if (length > placeholder.size()) placeholder.append(length - placeholder.size(), kTextFill);
  return placeholder;
}

// True when `text` holds one of `bytes`: one memchr pass over the text per byte, as
// find_first_of looks each byte of the text up anew.
bool holdsAny(std::string_view text, std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [text](char byte) { return text.find(byte) != std::string_view::npos; });
}

// A text literal's value is plain as the top of LiteralTemplate.h says.
bool isPlainText(const std::string& value) {
  return value.size() >= kShortestPlainText && !isBlank(value.front()) && !isBlank(value.back()) &&
         value.find('[') == std::string::npos && !holdsPlaceholderBytes(value) && !isDecimalText(value) &&
         !DateTime::parse(value) && !equalsIgnoringCase(value, "IsUserTable");
}

// A token of a text being shaped: its span and the text around it.
class ShapedToken {
 public:
  ShapedToken(std::string_view text, const TsqlSpan& span) : text_(text), span_(span) {}
  TsqlToken::Kind kind() const { return span_.kind; }
  std::string_view raw() const { return text_.substr(span_.offset, span_.end - span_.offset); }
  bool isSymbol(char symbol) const {
    return kind() == TsqlToken::Kind::Symbol && span_.end == span_.offset + 1 && text_[span_.offset] == symbol;
  }
  bool isWord(std::string_view word) const {
    return kind() == TsqlToken::Kind::Name && equalsIgnoringCase(raw(), word);
  }

 private:
  std::string_view text_;
  TsqlSpan span_;
};

// "=", "<>", "!=", "<", ">", "<=", ">=", "!<" or "!>": every symbol the lexer reads that starts
// with one of "=<>!".
bool isComparison(const ShapedToken& token) {
  return token.kind() == TsqlToken::Kind::Symbol &&
         std::string_view("=<>!").find(token.raw().front()) != std::string_view::npos;
}

// A number of digits with at most one point; its form in the shape ("i" whole, "d4.1" for
// 1500.5), empty when it is not plain in any place.
std::string numberForm(std::string_view text) {
  const auto digitOrPoint = [](char c) { return isAsciiDigit(c) || c == '.'; };
  if (text.empty() || text.size() > kMostDigits || !std::all_of(text.begin(), text.end(), digitOrPoint)) return {};
  const auto point = text.find('.');
  if (point == std::string_view::npos) return "i";
  if (text.find('.', point + 1) != std::string_view::npos) return {};
  return "d" + std::to_string(point) + "." + std::to_string(text.size() - point - 1);
}

// Where a number is a value: right after a comparison, or an item of a VALUES list.
class ValuePlaces {
 public:
  bool isValue(const ShapedToken& before, const ShapedToken& token, const ShapedToken& after) const {
    if (isComparison(before)) return true;
    return depth_ == 1 && (before.isSymbol('(') || before.isSymbol(',')) &&
           (after.isSymbol(',') || after.isSymbol(')')) && token.kind() == TsqlToken::Kind::Number;
  }
  // Follows the VALUES lists: open from the word VALUES through its rows.
  void pass(const ShapedToken& token) {
    if (token.isWord("VALUES")) {
      inValues_ = true;
      depth_ = 0;
    } else if (!inValues_) {
      return;
    } else if (token.isSymbol('(')) {
      ++depth_;
    } else if (token.isSymbol(')')) {
      --depth_;
    } else if (depth_ == 0 && !token.isSymbol(',')) {
      inValues_ = false;
    }
  }

 private:
  bool inValues_ = false;
  int depth_ = 0;
};

bool changesRows(const ProgramStep& step) {
  if (step.kind != ProgramStep::Kind::Execute || !step.countsChanges) return false;
  const std::string verb = leadingWord(step.sql);
  return verb == "insert" || verb == "update" || verb == "delete";
}

// A query whose rows' columns are all named by the text: SQLite's names of its columns, which
// spell an expression as written, are never read.
bool isQueryOfNamedColumns(const ProgramStep& step) {
  if (leadingWord(step.sql) != "select") return false;
  const auto named = [](const ResultColumn& column) { return !column.name.empty(); };
  return step.kind != ProgramStep::Kind::Execute ||
         (!step.columns.empty() && std::all_of(step.columns.begin(), step.columns.end(), named));
}

bool isLikePattern(std::string_view sqlBefore) {
  constexpr std::string_view kLike = " LIKE ";
  return sqlBefore.size() >= kLike.size() &&
         equalsIgnoringCase(sqlBefore.substr(sqlBefore.size() - kLike.size()), kLike);
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
char charAt(const std::string& text, std::size_t at) { return at < text.size() ? text[at] : '\0'; }

// The literal whose placeholder starts at `at` in a statement of the placeholders' translation, and
// how it came out; nullopt when the placeholder stands anywhere but alone (inside another literal
// or name, or in a doubled apostrophe), which makes the shape's literals part of the translation.
std::optional<std::pair<std::size_t, bool>> placeholderAt(const std::string& sql, std::size_t at,
                                                          const LiteralShape& shape, std::size_t& end) {
  const bool quoted = at >= 1 && sql[at - 1] == '\'';
  if (at + kPlaceholderHead > sql.size()) return std::nullopt;
  std::size_t literal = 0;
  for (std::size_t digit = at + 1; digit < at + kPlaceholderHead; ++digit) {
    if (!isAsciiDigit(sql[digit])) return std::nullopt;
    literal = literal * 10 + static_cast<std::size_t>(sql[digit] - '0');
  }
  if (literal >= shape.values.size()) return std::nullopt;
  const bool number = shape.numbers[literal];
  end = at + (number ? kPlaceholderHead : shape.values[literal].value.size());
  if (sql.compare(at, end - at, placeholderOf(literal, end - at)) != 0) return std::nullopt;
  if (!number && !quoted) return std::nullopt;
  if (!quoted && ((at > 0 && isWordChar(sql[at - 1])) || isWordChar(charAt(sql, end)))) return std::nullopt;
  if (quoted && (charAt(sql, end) != '\'' || charAt(sql, end + 1) == '\'' || (at >= 2 && sql[at - 2] == '\''))) {
    return std::nullopt;
  }
  if (quoted) ++end;
  return std::make_pair(literal, quoted);
}

std::size_t nextPlaceholder(const std::string& sql, std::size_t from) { return sql.find(kPlaceholder, from); }

bool hasPlaceholder(const std::string& text) { return nextPlaceholder(text, 0) != std::string::npos; }

bool hasPlaceholder(const ProgramStep& step) {
  return std::any_of(step.columns.begin(), step.columns.end(), [](const ResultColumn& column) {
    return hasPlaceholder(column.name) || hasPlaceholder(column.declaration);
  });
}

// Bound, literal i reads as parameter i after the variables, a number written as text as
// parameter i after the variables and the literals. A whole number is bound as an integer;
// another is bound as its text and cast, which reads it with SQLite's own reading of a literal,
// to the same value; the unary plus takes away the cast's affinity, so that it compares as the
// literal would.
std::string parameterOf(std::size_t literal, bool asText, const LiteralShape& shape, const Program& translated) {
  const std::size_t before = translated.variables().size();
  if (asText) {
    // a number written into a text column is read as its text
    const std::size_t numberAsText = shape.numbers[literal] ? shape.values.size() : 0;
    return "?" + std::to_string(before + literal + numberAsText + 1);
  }
  const std::string parameter = "?" + std::to_string(before + literal + 1);
  return shape.values[literal].isInteger ? parameter : "+CAST(" + parameter + " AS REAL)";
}

}  // namespace

std::optional<LiteralShape> shapeOf(std::string_view tsql) {
  if (holdsPlaceholderBytes(tsql)) return std::nullopt;
  std::vector<TsqlSpan> spans;
  try {
    spans = tokenSpans(tsql);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  LiteralShape shape;
  shape.key.reserve(tsql.size());
  std::size_t copied = 0;
  ValuePlaces places;
  for (std::size_t index = 0; index + 1 < spans.size() && shape.values.size() < kMostLiterals; ++index) {
    const TsqlSpan& span = spans[index];
    const ShapedToken token(tsql, span);
    // a text's value is never longer than what stands between its quotes
    if (span.kind == TsqlToken::Kind::String && span.end - span.offset >= kShortestPlainText + 2) {
      if (std::string text = tokenText(tsql, span); isPlainText(text)) {
        const std::size_t open = tsql.find('\'', span.offset);  // after an N prefix
        const std::string_view head = tsql.substr(copied, open + 1 - copied);
        shape.key.append(head).append(std::to_string(text.size())).append(1, kPlaceholder);
        shape.values.push_back({std::move(text), false});
        shape.numbers.push_back(false);
        shape.places.emplace_back(open + 1, span.end - 1);
        copied = span.end - 1;  // the closing apostrophe
      }
    } else if (span.kind == TsqlToken::Kind::Number && index > 0) {
      const std::string form = numberForm(token.raw());
      if (!form.empty() &&
          places.isValue(ShapedToken(tsql, spans[index - 1]), token, ShapedToken(tsql, spans[index + 1]))) {
        const std::string_view head = tsql.substr(copied, span.offset - copied);
        shape.key.append(head).append(1, kPlaceholder).append(1, '#').append(form).append(1, kPlaceholder);
        shape.values.push_back({std::string(token.raw()), form == "i"});
        shape.numbers.push_back(true);
        shape.places.emplace_back(span.offset, span.end);
        copied = span.end;
      }
    }
    places.pass(token);
  }
  if (shape.values.empty()) return std::nullopt;
  shape.key.append(tsql.substr(copied));
  return shape;
}

bool holdsPlaceholderBytes(std::string_view tsql) { return holdsAny(tsql, kPlaceholderBytes); }

std::vector<TsqlToken> tokensWithPlaceholders(std::string_view tsql, const LiteralShape& shape) {
  std::vector<TsqlToken> tokens = tokenizeTsql(tsql);
  std::size_t literal = 0;
  for (TsqlToken& token : tokens) {
    if (literal == shape.places.size()) break;
    const std::size_t place = shape.places[literal].first;
    if (place < token.offset || place >= token.end) continue;
    token.text = placeholderOf(literal, shape.numbers[literal] ? 0 : shape.values[literal].value.size());
    ++literal;
  }
  return tokens;
}

namespace {

bool isDigitOrPoint(char c) { return isAsciiDigit(c) || c == '.'; }

// False, leaving `text` as it was, when `rename` refuses it.
bool renameInPlace(std::string& text, const TextRename& rename) {
  std::optional<std::string> replaced = rename(text);
  if (replaced) text = std::move(*replaced);
  return replaced.has_value();
}

// The value of the text literal whose content starts at `from`, each doubled apostrophe read as
// one, as the lexer reads it; `close` receives where its closing apostrophe stands.
std::optional<std::string> textValueFrom(std::string_view tsql, std::size_t from, std::size_t& close) {
  std::string value;
  for (std::size_t at = tsql.find('\'', from); at != std::string_view::npos; at = tsql.find('\'', from)) {
    if (at + 1 < tsql.size() && tsql[at + 1] == '\'') {
      value.append(tsql.substr(from, at + 1 - from));
      from = at + 2;
      continue;
    }
    close = at;
    return value.append(tsql.substr(from, at - from));
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShapeReader> ShapeReader::of(std::string_view tsql, const LiteralShape& shape) {
  if (holdsPlaceholderBytes(tsql) || shape.values.size() >= kMostLiterals) return std::nullopt;
  ShapeReader reader;
  reader.key_ = shape.key;
  std::size_t copied = 0;
  for (std::size_t literal = 0; literal < shape.values.size(); ++literal) {
    const auto [begin, end] = shape.places[literal];
    reader.pieces_.emplace_back(tsql.substr(copied, begin - copied));
    const std::string& value = shape.values[literal].value;
    reader.slots_.push_back(shape.numbers[literal] ? Slot{true, 0, numberForm(value)} : Slot{false, value.size(), {}});
    copied = end;
  }
  reader.pieces_.emplace_back(tsql.substr(copied));
  return reader;
}

std::string_view ShapeReader::indexOf(std::string_view tsql) {
  const auto first = std::find_if(tsql.begin(), tsql.end(), [](char c) { return c == '\'' || isAsciiDigit(c); });
  return tsql.substr(0, static_cast<std::size_t>(first - tsql.begin()));
}

// The text around the values is the reader's own, which holds no placeholder's bytes; a text value
// that holds them is not plain, as shapeOf would not shape its text.
std::optional<std::vector<ProgramLiteral>> ShapeReader::valuesOf(std::string_view tsql) const {
  std::vector<ProgramLiteral> values;
  values.reserve(slots_.size());
  std::size_t at = 0;
  for (std::size_t literal = 0; literal < slots_.size(); ++literal) {
    const std::string& piece = pieces_[literal];
    if (tsql.substr(at, piece.size()) != piece) return std::nullopt;
    at += piece.size();
    const Slot& slot = slots_[literal];
    if (slot.number) {
      const std::size_t end =
          std::find_if_not(tsql.begin() + static_cast<std::ptrdiff_t>(at), tsql.end(), isDigitOrPoint) - tsql.begin();
      const std::string_view number = tsql.substr(at, end - at);
      if (numberForm(number) != slot.form) return std::nullopt;
      values.push_back({std::string(number), slot.form == "i"});
      at = end;
    } else {
      // the piece before ends with the opening apostrophe, the one after starts with the closing
      std::size_t close = 0;
      std::optional<std::string> text = textValueFrom(tsql, at, close);
      if (!text || text->size() != slot.length || !isPlainText(*text)) return std::nullopt;
      values.push_back({std::move(*text), false});
      at = close;
    }
  }
  if (tsql.substr(at) != pieces_.back()) return std::nullopt;
  return values;
}

std::optional<ShapeReader> ShapeReader::renamed(const TextRename& rename) const {
  ShapeReader result = *this;
  if (!renameInPlace(result.key_, rename)) return std::nullopt;
  for (std::string& piece : result.pieces_) {
    if (!renameInPlace(piece, rename)) return std::nullopt;
  }
  return result;
}

std::optional<LiteralTemplate> LiteralTemplate::fromPlaceholders(const Program& translated, const LiteralShape& shape) {
  LiteralTemplate result;
  for (const ProgramStep& step : translated.steps()) {
    if (hasPlaceholder(step)) return std::nullopt;
    const bool bindsAll = changesRows(step);
    const bool bindsTexts = !bindsAll && isQueryOfNamedColumns(step);
    Step kept{step, {}, {}, 0};
    kept.step.sql.clear();
    const std::string& sql = step.sql;
    std::size_t from = 0;
    for (std::size_t at = nextPlaceholder(sql, 0); at != std::string::npos; at = nextPlaceholder(sql, from)) {
      std::size_t end = 0;
      const auto placeholder = placeholderAt(sql, at, shape, end);
      if (!placeholder) return std::nullopt;
      const auto [literal, quoted] = *placeholder;
      kept.pieces.push_back(sql.substr(from, at - (quoted ? 1 : 0) - from));
      const bool bound =
          bindsAll || (bindsTexts && quoted && !shape.numbers[literal] && !isLikePattern(kept.pieces.back()));
      kept.slots.push_back({literal, quoted, bound ? parameterOf(literal, quoted, shape, translated) : std::string()});
      from = end;
    }
    kept.pieces.push_back(sql.substr(from));
    for (const std::string& piece : kept.pieces) kept.piecesLength += piece.size();
    result.steps_.push_back(std::move(kept));
  }
  for (const ProgramVariable& variable : translated.variables()) {
    if (hasPlaceholder(variable.name)) return std::nullopt;
  }
  result.variables_ = translated.variables();
  result.schemasRead_ = translated.schemasRead();
  result.shareBoundProgram();
  return result;
}

std::optional<LiteralTemplate> LiteralTemplate::renamed(const TextRename& rename) const {
  LiteralTemplate result = *this;
  for (Step& step : result.steps_) {
    step.piecesLength = 0;
    for (std::string& piece : step.pieces) {
      if (!renameInPlace(piece, rename)) return std::nullopt;
      step.piecesLength += piece.size();
    }
    for (ResultColumn& column : step.step.columns) {
      if (!renameInPlace(column.name, rename) || !renameInPlace(column.declaration, rename)) return std::nullopt;
    }
  }
  for (ProgramVariable& variable : result.variables_) {
    if (!renameInPlace(variable.name, rename)) return std::nullopt;
  }
  // a template renamed serves texts of scratch names, whose values are written in (see render)
  result.bound_ = nullptr;
  return result;
}

void LiteralTemplate::shareBoundProgram() {
  bound_ = nullptr;
  std::size_t literals = 0;
  for (const Step& step : steps_) {
    for (const Slot& slot : step.slots) {
      if (slot.parameter.empty()) return;
      literals = std::max(literals, slot.literal + 1);
    }
  }
  if (literals == 0) return;
  bound_ = std::make_shared<const Program>(render(std::vector<ProgramLiteral>(literals), true));
}

Program LiteralTemplate::render(const std::vector<ProgramLiteral>& values) const { return render(values, true); }

Program LiteralTemplate::renderWrittenIn(const std::vector<ProgramLiteral>& values) const {
  return render(values, false);
}

Program LiteralTemplate::render(const std::vector<ProgramLiteral>& values, bool bind) const {
  if (bind && bound_) return bound_->withLiterals(values);
  std::vector<ProgramStep> steps;
  steps.reserve(steps_.size());
  bool binds = false;
  for (const Step& kept : steps_) {
    ProgramStep step = kept.step;
    std::size_t length = kept.piecesLength;
    for (const Slot& slot : kept.slots) length += values[slot.literal].value.size() + slot.parameter.size() + 2;
    step.sql.reserve(length);
    step.sql = kept.pieces.front();
    for (std::size_t gap = 0; gap < kept.slots.size(); ++gap) {
      const Slot& slot = kept.slots[gap];
      const std::string& value = values[slot.literal].value;
      if (bind && !slot.parameter.empty()) {
        binds = true;
        step.sql += slot.parameter;
      } else if (slot.asText) {
        step.sql += quoteLiteral(value);
      } else {
        step.sql += value;  // a number as SQLite reads it written
      }
      step.sql += kept.pieces[gap + 1];
    }
    steps.push_back(std::move(step));
  }
  if (!binds) return Program(std::move(steps), variables_, {}, schemasRead_);
  return Program(std::move(steps), variables_, values, schemasRead_);
}

}  // namespace corvane::db
