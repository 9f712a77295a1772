#include "request/RowXml.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/db/Field.h"
#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"
#include "request/Values.h"

namespace corvane {

namespace {

// A text column holding the empty date of the host is shown as empty.
constexpr std::string_view kEmptyDateText = "1900-01-01";

[[noreturn]] void raiseUnreadable() {
  throw RuntimeError(errnum::kInvalidArgument, "The reply is not well-formed XML.");
}

bool shownEmpty(const db::Field& field, std::string_view value) {
  return field.type() == db::adVarChar && value == kEmptyDateText;
}

std::string textValue(const db::Field& field) {
  std::string value = NullToStr(field.value());
  if (shownEmpty(field, value)) value.clear();
  return value;
}

std::string attributeValue(const db::Field& field) { return XmlEncode(textValue(field)); }

// The value as loadXML reads it back from an attribute: each line end (CR LF as one) and tab a
// blank.
std::string valueAsRead(const db::Field& field) {
  std::string value = textValue(field);
  if (value.find('\0') != std::string::npos) raiseUnreadable();
  std::size_t kept = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    const bool blank = c == '\t' || c == '\n' || c == '\r';
    if (c == '\r' && at + 1 < value.size() && value[at + 1] == '\n') ++at;
    value[kept++] = blank ? ' ' : c;
  }
  value.resize(kept);
  return value;
}

// True when loadXML reads `text` back from an attribute as it is written: it holds none of the line
// ends and tabs read as blanks, nor a NUL, which is not read (strcspn stops at the first of them,
// or at the NUL that ends the text).
bool readsAsWritten(const std::string& text) { return std::strcspn(text.c_str(), "\t\n\r") == text.size(); }

// Appends the field's value as loadXML reads it back. A text that it reads as written, the
// common case, goes in as it is held, without a copy.
void appendValueAsRead(XmlMarkup& markup, std::string_view name, const db::Field& field) {
  const Variant& value = field.value();
  if (value.isNull()) return markup.appendAttribute(name, {});
  if (value.type() == VarType::String) {
    const std::string& text = value.asString();
    if (readsAsWritten(text)) {
      return markup.appendAttribute(name, shownEmpty(field, text) ? std::string_view() : std::string_view(text));
    }
  }
  markup.appendAttribute(name, valueAsRead(field));
}

// The attribute names of the rows, each checked as loadXML checks it.
std::vector<std::string_view> rowAttributeNames(const db::Recordset& rs) {
  std::vector<std::string_view> names;
  for (int i = 0; i < rs.fieldCount(); ++i) {
    const std::string& name = rs.field(i).name();
    if (!xmlname::isXmlName(name) || std::find(names.begin(), names.end(), name) != names.end()) raiseUnreadable();
    names.push_back(name);
  }
  return names;
}

bool hasRecords(db::Recordset& rs) {
  if (!rs.isOpen() || rs.recordCount() == 0) return false;
  rs.moveFirst();
  return !rs.eof();
}

}  // namespace

std::string RsToRowXml(db::Recordset& rs) {
  std::string lines;
  if (!hasRecords(rs)) return lines;
  for (; !rs.eof(); rs.moveNext()) {
    lines += "<row";
    for (int i = 0; i < rs.fieldCount(); ++i) {
      const db::Field& field = rs.field(i);
      lines += ' ';
      lines += field.name();
      lines += "='";
      lines += attributeValue(field);
      lines += '\'';
    }
    lines += "/>\r\n";
  }
  return lines;
}

void replyRows(XmlDocument& reply, std::string_view element, db::Recordset& rs) {
  XmlMarkup markup;
  markup.append("<");
  markup.append(element);
  if (!hasRecords(rs)) {
    markup.append("/>");
    return reply.loadWrittenXML(markup.take());
  }
  const std::vector<std::string_view> names = rowAttributeNames(rs);
  markup.append(">");
  for (; !rs.eof(); rs.moveNext()) {
    markup.append("<row");
    for (int i = 0; i < rs.fieldCount(); ++i) appendValueAsRead(markup, names[i], rs.field(i));
    markup.append("/>");
  }
  markup.append("</");
  markup.append(element);
  markup.append(">");
  reply.loadWrittenXML(markup.take());
}

std::string RsToHeadXml(db::Recordset& rs) {
  if (!hasRecords(rs)) return {};
  std::string head = "<head";
  for (; !rs.eof(); rs.moveNext()) {
    head += ' ';
    head += NullToStr(rs.field("strName").value());
    head += "='";
    head += attributeValue(rs.field("strValue"));
    head += '\'';
  }
  head += "/>\r\n";
  return head;
}

}  // namespace corvane
