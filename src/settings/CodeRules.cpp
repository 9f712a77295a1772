/*
 * Reads a rule's digits to turn a level into a code length and a code length into a level, and
 * derives a code's parent by cutting the code in characters. Builds the nested tree reply and the
 * flat tree-order list. Both builders keep a map from each code to the first row placed for it,
 * and a row can be placed only after its parent's row has been remembered. Codes must therefore
 * come shortest first for children to find their parents.
 */
#include "settings/CodeRules.h"

#include <algorithm>

#include "platform/com/RuntimeError.h"

namespace corvane {

namespace {

// Reads one digit at a time, so a bad character raises only when the loop reaches it.
int digitAt(std::string_view rule, std::size_t index) {
  const char c = rule[index];
  if (c < '0' || c > '9') raiseTypeMismatch();
  return c - '0';
}

// UTF-8 continuation bytes have the form 10xxxxxx, and every other byte begins a character.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Returns the prefix holding the first count characters. It stops at the start of character number
// count, or returns the whole text when there are no more characters; for "地区01" and 2 it gives
// "地区".
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!startsCharacter(text[i])) continue;
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

std::string attributeValue(const TreeOrderList::Row& row, std::string_view name) {
  for (const auto& [key, value] : row) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace

std::size_t codeCharacterCount(std::string_view code) {
  return static_cast<std::size_t>(std::count_if(code.begin(), code.end(), startsCharacter));
}

std::int16_t GetCodeLength(std::string_view rule, std::int16_t level) {
  const auto levels = static_cast<std::int16_t>(rule.size());
  // A level of 0, a negative level or one past the end means the whole rule. With "1222", level 3
  // gives 1+2+2 = 5 and level 9 gives 7.
  const std::int16_t last = (level <= 0 || level > levels) ? levels : level;
  int length = 0;
  for (std::int16_t i = 0; i < last; ++i) length += digitAt(rule, static_cast<std::size_t>(i));
  return static_cast<std::int16_t>(length);
}

std::int16_t GetCodeLevel(std::string_view rule, std::int16_t length) {
  int sum = 0;
  for (std::size_t i = 0; i < rule.size(); ++i) {
    // Keeps a running sum of level lengths. With "1222" and length 4, the sums 1, 3 and 5 stop at
    // level 3.
    sum += digitAt(rule, i);
    if (sum >= length) return static_cast<std::int16_t>(i + 1);
  }
  return static_cast<std::int16_t>(rule.size());
}

std::string parentCode(std::string_view rule, std::string_view code) {
  // For "20101" under "1222", 5 characters is level 3 and the parent length is GetCodeLength(2) =
  // 3, giving "201". At level 1 the level passed is 0, which means the full length, so the code is
  // its own parent. An empty rule gives level 0, then length 0 and an empty parent.
  const std::int16_t level = GetCodeLevel(rule, static_cast<std::int16_t>(codeCharacterCount(code)));
  const std::int16_t parentLength = GetCodeLength(rule, static_cast<std::int16_t>(level - 1));
  return std::string(leadingCharacters(code, static_cast<std::size_t>(std::max<std::int16_t>(parentLength, 0))));
}

TreeReply::TreeReply(XmlNode list, std::string rule) : rule_(std::move(rule)) {
  // Every row already in the list, at any depth, can serve as a parent.
  for (const XmlNode& row : list.selectNodes(".//row")) remember(row);
}

bool TreeReply::placeUnderParent(const std::string& code, const std::string& name) {
  const auto parent = rowsById_.find(parentCode(rule_, code));
  if (parent == rowsById_.end()) return false;
  placeUnder(parent->second, code, name);
  return true;
}

void TreeReply::placeUnder(XmlNode parent, const std::string& code, const std::string& name) {
  XmlNode row = parent.appendElement("row");
  row.setAttribute("id", code);
  row.setAttribute("name", "(" + code + ")" + name);
  remember(row);
}

// Codes are unique, so the first row remembered for an id is also the first in document order
// (a root always precedes a stored row that repeats its id, as the stored row hangs under it).
void TreeReply::remember(XmlNode row) { rowsById_.emplace(row.attribute("id"), row); }

TreeOrderList::TreeOrderList(std::string rule) : rule_(std::move(rule)) {}

void TreeOrderList::append(Row row) {
  rows_.push_back(std::move(row));
  remember(rows_.back(), std::prev(rows_.end()));
}

bool TreeOrderList::placeBehindParent(Row row) {
  const auto parent = rowsByCode_.find(parentCode(rule_, attributeValue(row, "strcode")));
  if (parent == rowsByCode_.end()) return false;
  // Inserting into a std::list leaves the stored positions valid. Inserting right behind the
  // parent puts a later-placed sibling ahead of the earlier ones.
  const Position position = rows_.insert(std::next(parent->second), std::move(row));
  remember(*position, position);
  return true;
}

void TreeOrderList::writeTo(XmlNode rows) const {
  for (const Row& row : rows_) {
    XmlNode element = rows.appendElement("row");
    for (const auto& [name, value] : row) element.setAttribute(name, value);
  }
}

// As in the tree, the first row remembered for a code is the first in list order: a row is only
// ever inserted behind a row already remembered.
void TreeOrderList::remember(const Row& row, Position position) {
  rowsByCode_.emplace(attributeValue(row, "strcode"), position);
}

}  // namespace corvane
