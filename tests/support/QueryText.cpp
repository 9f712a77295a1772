/*
 * Two helpers read a recordset from the connection and turn its values into text with CStr: one
 * folds every record into a single text, the other returns only the first value.
 */
#include "support/QueryText.h"

#include "platform/com/Variant.h"
#include "platform/db/Recordset.h"

namespace corvane {

std::string queryRowsText(db::Connection& connection, const std::string& query) {
  db::Recordset rs;
  rs.openReadOnly(query, connection);
  std::string text;
  for (; !rs.eof(); rs.moveNext()) {
    for (int i = 0; i < rs.fieldCount(); ++i) {
      const Variant& v = rs.field(i).value();
      // A record holding 1, Null and x gives "1|-|x" before its ";".
      text += (i == 0 ? "" : "|") + (v.isNull() ? std::string("-") : CStr(v));
    }
    text += ";";
  }
  return text;
}

std::string queryScalar(db::Connection& connection, const std::string& query) {
  db::Recordset rs;
  rs.open(query, connection);
  return rs.eof() || rs.field(0).value().isNull() ? std::string() : CStr(rs.field(0).value());
}

}  // namespace corvane
