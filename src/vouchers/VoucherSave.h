#pragma once
// Small pieces every voucher save uses: reading the request's head and line rows, raising its
// messages, and running its statements through the SQL rewriting.

#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane::voucher {

// The row version written as `text`; the message `id` for any other text, which names no stored
// row.
inline RowVersion requireRowVersion(std::string_view text, const char* id) {
  const std::optional<RowVersion> version = RowVersion::parse(text);
  if (!version) raiseMessage(id);
  return *version;
}

inline bool present(const XmlNode& row, std::string_view name) {
  return FuncInput(row).findAttribute(name).has_value();
}
inline bool given(const XmlNode& row, std::string_view name) { return !FuncInput(row).optionalAttribute(name).empty(); }

// A stored bit read back: Null counts as not set.
inline bool flagSet(const Variant& value) { return !value.isNull() && CBool(value); }

// A date text without the time of midnight that the form adds ("2005-08-02T00:00:00").
inline std::string removeMidnight(std::string text) {
  for (std::size_t at = text.find("T00:00:00"); at != std::string::npos; at = text.find("T00:00:00")) {
    text.erase(at, 9);
  }
  return text;
}

// An item class names the table fitemss<class>; anything but letters and digits names none.
inline bool isPlainCode(const std::string& code) {
  return !code.empty() &&
         code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
}

inline bool equalsTrue(const std::string& text) { return equalsIgnoringCase(text, "true"); }

// A column a statement writes and the SQL text of its value. Names are the program's own texts.
struct Column {
  std::string_view name;
  std::string value;
};
using Assignments = std::vector<Column>;

// The seven budget columns: all Null without a budget item, else the item and the ports given,
// which come in pairs and at least one.
inline Assignments budgetColumns(const XmlNode& row) {
  static constexpr std::array kPorts = {"strPort1",      "strPort1Value", "strPort2",
                                        "strPort2Value", "strPort3",      "strPort3Value"};
  static constexpr std::array kPairMessages = {"Z7.Corvane.0240", "Z7.Corvane.0241", "Z7.Corvane.0331"};
  Assignments columns;
  columns.reserve(1 + kPorts.size());
  columns.push_back({"strBudItemID", "Null"});
  for (const char* port : kPorts) columns.push_back({port, "Null"});
  if (!given(row, "strBudItemID")) return columns;
  const FuncInput head(row);
  columns[0].value = SqlStr(head.optionalAttribute("strBudItemID"));
  int count = 0;
  for (std::size_t i = 0; i < kPorts.size(); ++i) {
    if (given(row, kPorts[i])) {
      ++count;
      columns[i + 1].value = SqlStr(head.optionalAttribute(kPorts[i]));
    }
    if (i % 2 == 1 && count % 2 == 1) raiseMessage(kPairMessages[i / 2]);
  }
  if (count == 0) raiseMessage("Z7.Corvane.0242");
  return columns;
}

// S of the attribute, Null when it is absent or empty.
inline std::string textValue(const XmlNode& row, std::string_view name) {
  std::string text = FuncInput(row).optionalAttribute(name);
  return text.empty() ? "null" : SqlStr(Variant(std::move(text)));
}
// N of the attribute: its number, Null when it is absent or no number.
inline std::string numberValue(const XmlNode& row, std::string_view name) {
  std::string text = FuncInput(row).optionalAttribute(name);
  return text.empty() ? "null" : SqlNum(Variant(std::move(text)));
}

// Appends the attributes `names` of `row` to `columns`, each as textValue writes it.
inline void addTextColumns(Assignments& columns, const XmlNode& row, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) columns.push_back({name, textValue(row, name)});
}

inline bool isNumberDefine(int n) {
  return n == 5 || n == 7 || n == 15 || n == 16 || n == 26 || n == 27 || n == 34 || n == 35;
}

// The n of an attribute named cDefine<n> as the columns are numbered (no sign, no leading zero);
// nullopt for any other name.
inline std::optional<int> defineNumber(std::string_view name) {
  constexpr std::string_view kDefine = "cDefine";
  if (!name.starts_with(kDefine)) return std::nullopt;
  const std::string_view digits = name.substr(kDefine.size());
  if (digits.empty() || !isAsciiDigit(digits[0]) || (digits[0] == '0' && digits.size() > 1)) return std::nullopt;
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// "cDefine<n>", the name of user-defined column n (1 to 37).
inline std::string_view defineName(int n) {
  static const std::array<std::string, 38> kNames = [] {
    std::array<std::string, 38> names;
    for (std::size_t i = 1; i < names.size(); ++i) names[i] = "cDefine" + std::to_string(i);
    return names;
  }();
  return kNames.at(static_cast<std::size_t>(n));
}

// Appends cDefine<first> to cDefine<last> to `columns`: numbers for the numeric ones, text for
// the others, Null for those absent or empty. The row's attributes are read once, the first of a
// name counting.
inline void addDefineColumns(Assignments& columns, const XmlNode& row, int first, int last) {
  const std::size_t from = columns.size();
  for (int n = first; n <= last; ++n) columns.push_back({defineName(n), std::string()});
  for (const auto& [name, value] : FuncInput(row).attributes()) {
    const std::optional<int> n = defineNumber(name);
    if (!n || *n < first || *n > last) continue;
    std::string& column = columns[from + static_cast<std::size_t>(*n - first)].value;
    if (column.empty()) column = value.empty() ? "null" : isNumberDefine(*n) ? SqlNum(value) : SqlStr(value);
  }
  for (std::size_t i = from; i < columns.size(); ++i) {
    if (columns[i].value.empty()) columns[i].value = "null";
  }
}

// The columns joined by commas, each as `write` appends it to `text`.
template <typename Write>
void appendJoined(std::string& text, const Assignments& columns, Write write) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += ',';
    write(text, columns[i]);
  }
}

// "Insert Into <table> (a,b) Values (1,2)" of the columns.
inline std::string insertText(std::string_view table, const Assignments& columns) {
  std::size_t size = table.size() + 32;
  for (const Column& column : columns) size += column.name.size() + column.value.size() + 2;
  std::string text;
  text.reserve(size);
  text.append("Insert Into ").append(table).append(" (");
  appendJoined(text, columns, [](std::string& out, const Column& column) { out += column.name; });
  text.append(") Values (");
  appendJoined(text, columns, [](std::string& out, const Column& column) { out += column.value; });
  text += ')';
  return text;
}

// "a = 1,b = 2" of the columns, for an update.
inline std::string assignments(const Assignments& columns) {
  std::string text;
  appendJoined(text, columns, [](std::string& out, const Column& column) {
    out.append(column.name).append(" = ").append(column.value);
  });
  return text;
}

// The first record of `sql`, or the message `id` when there is none.
inline db::Recordset requireRecord(FuncCall& call, const std::string& sql, const char* id) {
  db::Recordset rs = sql::open(call.connection, sql);
  if (rs.eof()) raiseMessage(id);
  return rs;
}

inline void requirePresent(const XmlNode& row, std::string_view name, const char* id) {
  if (!present(row, name)) raiseMessage(id);
}

// The item class and item of a head, when given, must exist.
inline void checkItem(FuncCall& call, const XmlNode& row) {
  const FuncInput head(row);
  const std::string itemClass = head.optionalAttribute("strItemClassID");
  if (itemClass.empty()) return;
  requireRecord(call, "SELECT citem_class FROM fitem Where citem_class = " + db::quoteLiteral(itemClass),
                "Z7.Corvane.0219");
  const std::string item = head.optionalAttribute("strItemID");
  if (item.empty()) return;
  if (!isPlainCode(itemClass)) raiseMessage("Z7.Corvane.0220");
  requireRecord(call,
                itemClass == "ch"
                    ? "SELECT cInvCode FROM inventory Where cInvCode = " + db::quoteLiteral(item)
                    : "SELECT cItemCode FROM fitemss" + itemClass + " Where cItemCode = " + db::quoteLiteral(item),
                "Z7.Corvane.0220");
}

}  // namespace corvane::voucher
