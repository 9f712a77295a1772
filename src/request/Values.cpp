/*
 * Turns Variants into plain values and into SQL literal text for statements, and reads attributes
 * from XML nodes. The Sql* forms give the text "null" for Null or empty input. They put text
 * through db::quoteLiteral and let a number through only when isPlainNumber accepts its CStr text.
 * The NullTo* forms give "", 0 or false instead. GetAttrValue reads through FuncInput, optionally
 * from the first element an XPath selects.
 */
#include "request/Values.h"

#include <string_view>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/FuncInput.h"

namespace corvane {

namespace {

bool isNullOrEmptyText(const Variant& v) { return v.isNull() || CStr(v).empty(); }

// The forms of a number that SQL reads as one: blanks or tabs around, a sign, digits with an
// optional point (or a point and digits), an optional exponent.
bool isPlainNumber(std::string_view text) {
  std::size_t at = 0;
  const auto skip = [&](bool (*accepts)(char)) {
    const std::size_t from = at;
    while (at < text.size() && accepts(text[at])) ++at;
    return at - from;
  };
  const auto accept = [&](std::string_view bytes) {
    const bool found = at < text.size() && bytes.find(text[at]) != std::string_view::npos;
    if (found) ++at;
    return found;
  };
  const auto blankOrTab = [](char c) { return c == ' ' || c == '\t'; };
  skip(blankOrTab);
  accept("+-");
  const std::size_t whole = skip(isAsciiDigit);
  const std::size_t fraction = accept(".") ? skip(isAsciiDigit) : 0;
  // A lone sign or a lone point has no digits on either side, so it is not a number.
  if (whole == 0 && fraction == 0) return false;
  if (accept("eE")) {
    accept("+-");
    if (skip(isAsciiDigit) == 0) return false;
  }
  skip(blankOrTab);
  return at == text.size();
}

}  // namespace

// A value that CStr cannot turn into text gives "" instead of raising.
std::string NullToStr(const Variant& v) {
  if (v.isNull()) return {};
  try {
    return CStr(v);
  } catch (const RuntimeError&) {
    return {};
  }
}

// A String is checked directly, so an empty one is "null". Any other non-Null value is quoted from
// its CStr text.
std::string SqlStr(const Variant& v) {
  if (v.type() == VarType::String) return v.asString().empty() ? "null" : db::quoteLiteral(v.asString());
  return isNullOrEmptyText(v) ? "null" : db::quoteLiteral(CStr(v));
}

double NullToNum(const Variant& v) { return IsNumeric(v) ? Val(CStr(v)) : 0.0; }

// A value that IsNumeric accepts but whose CStr text is not a plain number gives "null", so it
// never goes into the statement as it stands.
std::string SqlNum(const Variant& v) {
  if (!IsNumeric(v)) return "null";
  std::string text = CStr(v);
  return isPlainNumber(text) ? text : "null";
}

// CBool's errors reach the caller here, while SqlBool turns them into "0".
bool NullToBool(const Variant& v) { return isNullOrEmptyText(v) ? false : CBool(v); }

std::string SqlBool(const Variant& v) {
  if (isNullOrEmptyText(v)) return "null";
  try {
    return CBool(v) ? "1" : "0";
  } catch (const RuntimeError&) {
    return "0";
  }
}

// Parts are not zero-padded: 2 August 2005 with "-" gives "2005-8-2".
std::string DateToStr(const Variant& v, const std::string& sep) {
  const DateTime date = CDate(v);
  return std::to_string(date.year) + sep + std::to_string(date.month) + sep + std::to_string(date.day);
}

std::string XmlEncode(const std::string& s) { return escapeXml(s); }

// A null node raises; an xpath that is blank after trimming reads the node's own attribute.
// Otherwise the attribute comes from the first selected element, and "" is returned when nothing
// is selected.
std::string GetAttrValue(const XmlNode& node, const std::string& attrName, const std::string& xpath) {
  if (node.isNull()) raiseObjectMissing("Object variable not set");
  const FuncInput input(node);
  if (trimSpaces(xpath).empty()) return input.optionalAttribute(attrName);
  const std::vector<XmlNode> selected = input.elements(xpath);
  return selected.empty() ? std::string() : FuncInput(selected.front()).optionalAttribute(attrName);
}

std::string GetAttrValue(const XmlDocument& document, const std::string& attrName, const std::string& xpath) {
  return GetAttrValue(document.documentElement(), attrName, xpath);
}

}  // namespace corvane
