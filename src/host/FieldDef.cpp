/*
 * Checks and lists the values of user-defined fields for the host. fieldInfo reads UserDefField
 * for a field's caption, length and check flag. valueList names where the field's values live as a
 * one-column SELECT, which ValueList narrows by a LIKE or an equality before it is run or handed
 * back. init must come first, because every query goes through the connection it stores and any
 * query before it raises.
 */
#include "host/FieldDef.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// Every column width handed back is this one value.
constexpr long kDefaultWidth = 120;

std::string text(const Variant& value) { return value.isNull() ? std::string() : CStr(value); }

// Table and column names go into SQL unquoted, so only names of 1 to 60 letters, digits or
// underscores pass. Anything else makes valueList answer no list.
bool isPlainName(const std::string& name) {
  return !name.empty() && name.size() <= 60 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  });
}

// Characters of a UTF-8 text (bytes that do not continue a character).
long characterCount(const std::string& s) {
  // Counts the bytes that are not 10xxxxxx continuation bytes: for "中a", three bytes plus one give
  // 2.
  return static_cast<long>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Where a field's values live: a SELECT of one column, to be narrowed by " where " or " and ".
struct ValueList {
  std::string select;
  std::string column;
  bool hasWhere = false;

  std::string narrowedTo(const std::string& value) const {
    // An empty value leaves the whole list.
    if (value.empty()) return select;
    // hasWhere picks the joining word, so the condition joins a SELECT that already has its own
    // where clause.
    return select + (hasWhere ? " and " : " where ") + column + " like " + quoteLiteral("%" + value + "%");
  }
  std::string holding(const std::string& value) const {
    return select + (hasWhere ? " and " : " where ") + column + "=" + quoteLiteral(value);
  }
};

struct FieldInfo {
  std::string caption;
  long length = 0;  // 0: no limit
  bool check = true;
};

class EmbeddedFieldDef final : public FieldDef {
 public:
  // The connection is kept by pointer, so it must outlive the service.
  bool init(db::Connection& connection, const std::string& userId) override {
    if (!connection.isOpen() || userId.empty()) return false;
    connection_ = &connection;
    return true;
  }

  int ValidateAr(int source, int, const std::string& name, const std::string& table, const std::string& field,
                 const std::string& value, const std::string& third, bool build) override {
    // An empty value is accepted before any query runs.
    if (value.empty()) return 0;
    try {
      const std::optional<FieldInfo> info = fieldInfo(name);
      // Length is checked before the list is named, so an overlong value gives -1 even when its
      // source is invalid.
      if (info && info->length > 0 && characterCount(value) > info->length) return -1;
      const std::optional<ValueList> list = valueList(source, name, table, field, third);
      if (!list) return -2;
      // Source 0 follows the bCheck of a defined field and checks an undefined one; sources 1 and
      // 2 always check.
      const bool checks = source != 0 || !info || info->check;
      // With build set, a checked value is accepted without a lookup.
      if (!checks || build) return 0;
      db::Recordset rs;
      rs.open(list->holding(value), connection());
      return rs.eof() ? 1 : 0;
    } catch (const RuntimeError&) {
      // Database errors here become -2, whereas in GetRefSQL they reach the caller.
      return -2;
    }
  }

  bool GetRefSQL(int source, int, const std::string& name, const std::string& table, const std::string& field,
                 const std::string& third, const std::string& value, std::string& sql, std::string& head,
                 std::string& width) override {
    const std::optional<ValueList> list = valueList(source, name, table, field, third);
    if (!list) return false;
    const std::optional<FieldInfo> info = fieldInfo(name);
    sql = list->narrowedTo(value);
    // An undefined field is headed by its own name.
    head = info ? info->caption : name;
    width = std::to_string(kDefaultWidth);
    return true;
  }

  bool GetFreeRefSQL(const std::string& name, const std::string& value, std::string& sql, std::string& head,
                     std::string& width) override {
    const std::optional<FieldInfo> info = fieldInfo(name);
    // A free field needs a UserDefField row, and only its host list is used.
    if (!info) return false;
    sql = hostList(name).narrowedTo(value);
    head = info->caption;
    width = std::to_string(kDefaultWidth);
    return true;
  }

 private:
  db::Connection& connection() const {
    if (connection_ == nullptr) {
      // Raises rather than answering, so a missing init surfaces at the first query.
      raiseObjectMissing("The field service was not initialised.");
    }
    return *connection_;
  }

  std::optional<FieldInfo> fieldInfo(const std::string& name) const {
    db::Recordset rs;
    rs.open("SELECT cCaption, iLength, bCheck FROM UserDefField WHERE cFieldName=" + quoteLiteral(name), connection());
    if (rs.eof()) return std::nullopt;
    return FieldInfo{text(rs.field("cCaption").value()), CLng(rs.field("iLength").value()),
                     CBool(rs.field("bCheck").value())};
  }

  static ValueList hostList(const std::string& name) {
    // hasWhere is true because this SELECT already filters on cID.
    return {"select cValue as cvalue from UserDefine where cID=" + quoteLiteral(name), "cValue", true};
  }

  static std::optional<ValueList> valueList(int source, const std::string& name, const std::string& table,
                                            const std::string& field, const std::string& third) {
    if (source == 0) return hostList(name);
    // Source 1 reads from table and source 2 from third, and the field column must be a plain name
    // too.
    const std::string& from = source == 1 ? table : third;
    if ((source != 1 && source != 2) || !isPlainName(from) || !isPlainName(field)) {
      return std::nullopt;
    }
    return ValueList{"select distinct " + field + " from " + from, field, false};
  }

  db::Connection* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<FieldDef> createFieldDef() { return std::make_unique<EmbeddedFieldDef>(); }

}  // namespace corvane
