#include "platform/tsql/ScratchNames.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/com/AsciiText.h"

namespace corvane::db {

namespace {

// A marker is kMarker, the name's index in letters (a for 0, b, ... z, ba for 26), kMarker; a
// text holding kMarker has no scratch name. A marker holds no digit, so that a marked text reads
// as its text would up to its first value (see ShapeReader::indexOf).
constexpr char kMarker = '\x03';
constexpr std::size_t kLetters = 26;
constexpr std::string_view kTempdb = "tempdb";
// Room kept per name when markers are replaced by names: a scratch name is a few tens of bytes.
constexpr std::size_t kNameRoom = 32;

// What each byte is to a plain name: a part of one (a letter, a digit or `_`), and a digit.
constexpr unsigned char kNamePart = 1;
constexpr unsigned char kDigit = 2;
constexpr std::array<unsigned char, 256> kNameBytes = [] {
  std::array<unsigned char, 256> bytes{};
  for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
    const auto c = static_cast<char>(byte);
    if (isAsciiLetter(c) || c == '_') bytes[byte] = kNamePart;
    if (isAsciiDigit(c)) bytes[byte] = kNamePart | kDigit;
  }
  return bytes;
}();

unsigned char nameByte(char c) { return kNameBytes[static_cast<unsigned char>(c)]; }
bool isNameChar(char c) { return (nameByte(c) & kNamePart) != 0; }

std::string marker(std::size_t index) {
  std::string marker(1, kMarker);
  do {
    marker.insert(marker.begin() + 1, static_cast<char>('a' + index % kLetters));
    index /= kLetters;
  } while (index > 0);
  return marker += kMarker;
}

// The index a marker's letters stand for; nullopt when they are not as marker writes them.
std::optional<std::size_t> markerIndex(std::string_view letters) {
  if (letters.empty() || (letters.size() > 1 && letters.front() == 'a')) return std::nullopt;
  std::size_t index = 0;
  for (const char letter : letters) {
    if (letter < 'a' || letter > 'z') return std::nullopt;
    index = index * kLetters + static_cast<std::size_t>(letter - 'a');
  }
  return index;
}

bool isWholeAt(std::string_view text, std::size_t at, std::size_t length) {
  return (at == 0 || !isNameChar(text[at - 1])) && (at + length >= text.size() || !isNameChar(text[at + length]));
}

// True when the dot at `dot` ends the word tempdb.
bool isTempdbDot(std::string_view text, std::size_t dot) {
  if (dot < kTempdb.size()) return false;
  const std::size_t at = dot - kTempdb.size();
  return equalsIgnoringCase(text.substr(at, kTempdb.size()), kTempdb) && isWholeAt(text, at, kTempdb.size());
}

// Where the table name after `tempdb.` starts: past a second dot, or past `dbo.`.
std::size_t tableNameAfter(std::string_view text, std::size_t dot) {
  const std::size_t at = dot + 1;
  if (at < text.size() && text[at] == '.') return at + 1;
  if (equalsIgnoringCase(text.substr(at, 4), "dbo.")) return at + 4;
  return at;
}

// The scratch name that starts at `at`, quoted between `open` and `close` or not; empty when there
// is none.
std::string_view scratchNameAt(std::string_view text, std::size_t at, char open, char close) {
  const bool quoted = at < text.size() && text[at] == open;
  const std::size_t begin = at + (quoted ? 1 : 0);
  std::size_t end = begin;
  unsigned char parts = 0;
  for (; end < text.size() && isNameChar(text[end]); ++end) parts |= nameByte(text[end]);
  if (end == begin || isAsciiDigit(text[begin])) return {};
  if (quoted && (end >= text.size() || text[end] != close)) return {};
  return (parts & kDigit) != 0 ? text.substr(begin, end - begin) : std::string_view();
}

// `text` with each place of a name of `from` replaced by the name of `to` in its place; nullopt
// when a name stands in it otherwise than whole and as written (in another case, or within a
// longer name).
std::optional<std::string> replacedWhole(std::string_view text, const std::vector<std::string>& from,
                                         const std::vector<std::string>& to) {
  const std::string lowered = toLowerAscii(text);
  std::vector<std::pair<std::size_t, std::size_t>> places;  // where, which name
  std::size_t length = text.size();
  std::string loweredName;
  for (std::size_t index = 0; index < from.size(); ++index) {
    const std::string& name = from[index];
    loweredName.assign(name);
    lowerAsciiInPlace(loweredName);
    for (std::size_t at = lowered.find(loweredName); at != std::string::npos; at = lowered.find(loweredName, at + 1)) {
      if (text.compare(at, name.size(), name) != 0 || !isWholeAt(text, at, name.size())) return std::nullopt;
      places.emplace_back(at, index);
      length = length - name.size() + to[index].size();
    }
  }
  std::sort(places.begin(), places.end());
  std::string replaced;
  replaced.reserve(length);
  std::size_t copied = 0;
  for (const auto& [at, index] : places) {
    replaced.append(text.substr(copied, at - copied)).append(to[index]);
    copied = at + from[index].size();
  }
  return replaced.append(text.substr(copied));
}

std::vector<std::string> markers(std::size_t count) {
  std::vector<std::string> markers;
  for (std::size_t index = 0; index < count; ++index) markers.push_back(marker(index));
  return markers;
}

// The renaming that puts the markers of `names` in their places, as a key writes them.
TextRename marking(const std::vector<std::string>& names) {
  return [names, to = markers(names.size())](const std::string& text) { return replacedWhole(text, names, to); };
}

// `text` with each marker replaced by the name of `names` it stands for; nullopt when a marker
// names none. A text without a marker is copied once.
std::optional<std::string> unmarkedText(std::string_view text, const std::vector<std::string>& names) {
  std::size_t at = text.find(kMarker);
  if (at == std::string_view::npos) return std::string(text);
  std::string unmarked;
  unmarked.reserve(text.size() + names.size() * kNameRoom);
  std::size_t copied = 0;
  for (; at != std::string_view::npos; at = text.find(kMarker, copied)) {
    const std::size_t end = text.find(kMarker, at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::optional<std::size_t> index = markerIndex(text.substr(at + 1, end - at - 1));
    if (!index || *index >= names.size()) return std::nullopt;
    unmarked.append(text.substr(copied, at - copied)).append(names[*index]);
    copied = end + 1;
  }
  return unmarked.append(text.substr(copied));
}

// `program` with each of its texts passed through `rename`; nullopt when `rename` refuses one, or
// when the program binds literals, which hold their own text's values.
template <typename Rename>
std::optional<Program> renamedBy(const Program& program, const Rename& rename) {
  if (!program.literals().empty()) return std::nullopt;
  bool whole = true;
  const auto put = [&](std::string& text) {
    std::optional<std::string> replaced = rename(text);
    if (replaced) text = std::move(*replaced);
    whole = whole && replaced;
  };
  std::vector<ProgramStep> steps = program.steps();
  for (ProgramStep& step : steps) {
    put(step.sql);
    for (ResultColumn& column : step.columns) {
      put(column.name);
      put(column.declaration);
    }
  }
  std::vector<ProgramVariable> variables = program.variables();
  for (ProgramVariable& variable : variables) put(variable.name);
  if (!whole) return std::nullopt;
  return Program(std::move(steps), std::move(variables), {}, program.schemasRead());
}

}  // namespace

ScratchText scratchTextOf(std::string_view tsql) {
  if (holdsMarker(tsql)) return {tsql, {}, {}};
  std::vector<std::string> names;
  for (std::size_t dot = tsql.find('.'); dot != std::string_view::npos; dot = tsql.find('.', dot + 1)) {
    if (!isTempdbDot(tsql, dot)) continue;
    const std::string_view name = scratchNameAt(tsql, tableNameAfter(tsql, dot), '[', ']');
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  }
  std::optional<std::string> marked = names.empty() ? std::nullopt : markedText(tsql, names);
  if (!marked) return {tsql, {}, {}};
  return {tsql, std::move(*marked), std::move(names)};
}

bool namesScratchTable(std::string_view sqlite) {
  for (std::size_t dot = sqlite.find('.'); dot != std::string_view::npos; dot = sqlite.find('.', dot + 1)) {
    if (isTempdbDot(sqlite, dot) && !scratchNameAt(sqlite, dot + 1, '"', '"').empty()) return true;
  }
  return false;
}

std::optional<Program> renamed(const Program& program, const std::vector<std::string>& from,
                               const std::vector<std::string>& to) {
  return renamedBy(program, [&](const std::string& text) { return replacedWhole(text, from, to); });
}

std::optional<Program> marked(const Program& program, const std::vector<std::string>& names) {
  return renamed(program, names, markers(names.size()));
}

std::optional<Program> unmarked(const Program& program, const std::vector<std::string>& names) {
  return renamedBy(program, [&](const std::string& text) { return unmarkedText(text, names); });
}

std::optional<LiteralTemplate> marked(const LiteralTemplate& shared, const std::vector<std::string>& names) {
  return shared.renamed(marking(names));
}

std::optional<LiteralTemplate> unmarked(const LiteralTemplate& shared, const std::vector<std::string>& names) {
  return shared.renamed([&](const std::string& text) { return unmarkedText(text, names); });
}

std::optional<ShapeReader> marked(const ShapeReader& reader, const std::vector<std::string>& names) {
  return reader.renamed(marking(names));
}

bool holdsMarker(std::string_view text) { return text.find(kMarker) != std::string_view::npos; }

std::optional<std::string> markedText(std::string_view text, const std::vector<std::string>& names) {
  if (names.empty()) return std::string(text);
  return replacedWhole(text, names, markers(names.size()));
}

std::string markedName(const std::string& table, const std::vector<std::string>& names) {
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (equalsIgnoringCase(table, names[index])) return marker(index);
  }
  return table;
}

const std::string& unmarkedName(const std::string& table, const std::vector<std::string>& names) {
  if (table.empty() || table.front() != kMarker) return table;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (table == marker(index)) return names[index];
  }
  return table;
}

}  // namespace corvane::db
