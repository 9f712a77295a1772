/*
 * Serves two layers of a standard's effect items: which items the standard uses, and the value
 * list of one item. An item's values live in a table named by its definition row, along with its
 * code and name columns and an optional condition. The value members read that row first and check
 * the names before building SQL with them. Each save walks the request's child elements, runs one
 * statement per element through executeOne and answers by calling the matching get member, so the
 * reply shows the stored state. GetNextCode hands out two-digit codes per item.
 */
#include "settings/StandEffects.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RowXml.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "settings/StandReplies.h"

namespace corvane::stand {

namespace {

using db::quoteLiteral;

constexpr std::array kValueConstraints = {
    ConstraintMessage{"IX_KX_EISet_Stand", "Z7.Corvane.0372"},
};

// Codes are written with two digits, so 99 is the last one GetNextCode can hand out.
constexpr int kLastCode = 99;

// Where an item's values live, read from its definition row.
struct ItemDefinition {
  std::string table;
  // Column of the value's code, answered as strCode.
  std::string codeField;
  std::string nameField;
  // Condition text from the definition row, used as it stands in the read filter.
  std::string where;
  // Whether values are kept per standard in a GUIDStand column; a Null blnStand counts as true.
  bool perStandard = true;
};

// Accepts only identifier-like text: letters, digits and underscores, not starting with a digit.
// 'Tbl_1' passes; 'dbo.Tbl', '1st' and '' fail.
bool isPlainName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// The item number as the statements use it: a whole number written without leading zeros. Any
// other text names no item.
std::string itemNumber(const std::string& text) {
  // At most nine digits keeps the number inside a 32-bit long for stol. '007' becomes '7', while
  // '', '-1', '1.0' and '1e2' are refused.
  const bool digitsOnly =
      !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digitsOnly) raiseMessage("Z7.Corvane.0058");
  return std::to_string(std::stol(text));
}

// Reads the definition with `tsql`; a missing row, or one that names no plain table or column,
// leaves the item undefined.
ItemDefinition readDefinition(FuncCall& call, const std::string& tsql) {
  const db::Recordset rs = sql::open(call.connection, tsql);
  // A missing definition row raises the same message as a bad name.
  if (rs.eof()) raiseMessage("Z7.Corvane.0058");
  const Variant perStandard = rs.field("blnStand").value();
  ItemDefinition definition{NullToStr(rs.field("strTable").value()), NullToStr(rs.field("strCodeField").value()),
                            NullToStr(rs.field("strNameField").value()), NullToStr(rs.field("strWhere").value()),
                            perStandard.isNull() || CBool(perStandard)};
  // Only the three names are checked; the condition is not a single name.
  for (const std::string* name : {&definition.table, &definition.codeField, &definition.nameField}) {
    if (!isPlainName(*name)) raiseMessage("Z7.Corvane.0058");
  }
  return definition;
}

std::string definitionColumns() {
  // The trailing space lets the caller append a Join or a Where.
  return "Select strTable,strCodeField,strNameField,strWhere,blnStand From KX_EffectItem_Default_Base ";
}

// The read filter: the definition's condition, and the standard where values are kept per
// standard (alone when the condition is empty, so the statement stays whole).
std::string valueFilter(const ItemDefinition& definition, const std::string& guid) {
  // Example: the condition 'iState=1' on a per-standard table gives 'iState=1 And GUIDStand = '
  // plus the quoted GUID. An empty condition on a shared table gives no filter and no Where.
  if (!definition.perStandard) return definition.where;
  const std::string standard = "GUIDStand = " + quoteLiteral(guid);
  return definition.where.empty() ? standard : definition.where + " And " + standard;
}

std::string valueListSql(const ItemDefinition& definition, const std::string& guid) {
  const std::string filter = valueFilter(definition, guid);
  // Code and name are aliased strCode and strName, so the reply has the same attributes whatever
  // the item's table.
  std::string sql = "Select " + definition.codeField + " As strCode," + definition.nameField;
  if (filter.empty()) {
    sql += " As strName,Cast(ts As money) As ts From " + definition.table;
  } else {
    sql += " As strName ,Cast(ts As money) As ts From " + definition.table + " Where " + filter;
  }
  return sql + " Order By " + definition.codeField;
}

std::string chosenItemsSql(const std::string& guid) {
  const std::string locale = quoteLiteral(gLocaleID);
  // The first part gives the items the standard uses, with its GUIDStand and ts. The second adds
  // every default item it does not use, with both Null, which is how chosen and free items differ.
  // Both parts take names in the request's locale.
  return std::string("SELECT intEDCode, strEDName, GUIDStand, Cast(ts As money) As ts ") + "From dbo.vwKXEffectItem " +
         "Where GUIDStand = " + quoteLiteral(guid) + " and LocaleID=" + locale + " " + "Union " +
         "SELECT KX_EffectItem_Default_Base.intEDCode, KX_EffectItem_Default_Lang.strEDName, NULL AS GUIDStand, NULL AS ts " +
         "From dbo.KX_EffectItem_Default_Base join KX_EffectItem_Default_Lang on KX_EffectItem_Default_Base.intEDCode=KX_EffectItem_Default_Lang.intEDCode " +
         "Where KX_EffectItem_Default_Lang.LocaleID=" + locale + " and KX_EffectItem_Default_Base.intEDCode Not In " +
         "(SELECT intEDCode From dbo.vwKXEffectItem " + "Where GUIDStand = " + quoteLiteral(guid) + ") " +
         "ORDER BY intEDCode";
}

// The id of a chosen item: its text up to the first comma.
std::string chosenItem(XmlNode choice) {
  const std::string id = FuncInput(choice).optionalAttribute("id");
  // Example: '3,Grade' gives '3'; an id without a comma is kept whole.
  return id.substr(0, id.find(','));
}

bool getEffect(FuncCall& call) {
  const std::string guid = FuncInput(call.func).firstAt("in").optionalAttribute("GUID");
  db::Recordset rs = sql::open(call.connection, chosenItemsSql(guid));
  // An empty answer means no item has a name in the locale.
  if (rs.eof()) raiseMessage("Z7.Corvane.0055");
  replyRows(call.reply, "Rows", rs);
  return true;
}

bool saveEffect(FuncCall& call) {
  const FuncInput input = FuncInput(call.func).firstAt("in");
  const std::string guid = input.optionalAttribute("GUID");
  // The choice of items cannot change once amount rows exist for the standard.
  if (sql::exists(call.connection, "Select Top 1 GUID From KX_StandSet Where GUIDStand = " + quoteLiteral(guid))) {
    raiseMessage("Z7.Corvane.0056");
  }
  // The save replaces the whole choice: every current item is deleted and each sent element is
  // inserted again.
  sql::execute(call.connection, "Delete KX_EffectItem Where GUIDStand = " + quoteLiteral(guid));
  for (const XmlNode choice : input.elements("*")) {
    executeOne(call,
               "Insert Into KX_EffectItem (GUIDStand,intEDCode) Values (" + quoteLiteral(guid) + "," +
                   quoteLiteral(chosenItem(choice)) + ")",
               "Z7.Corvane.0046");
  }
  return GetEffect(call);
}

bool getEffectValue(FuncCall& call) {
  const FuncInput input = FuncInput(call.func).firstAt("in");
  const std::string guid = input.optionalAttribute("GUID");
  // The item is validated before it goes unquoted into the definition query.
  const std::string item = itemNumber(input.optionalAttribute("strItem"));
  // Reads the definition joined to its locale names, so an item with no name in this locale is
  // undefined here, although saving reads it without that join.
  const ItemDefinition definition = readDefinition(
      call,
      definitionColumns() +
          "Join KX_EffectItem_Default_Lang on  KX_EffectItem_Default_Base.intEDCode=KX_EffectItem_Default_Lang.intEDCode Where LocaleID=" +
          quoteLiteral(gLocaleID) + " and KX_EffectItem_Default_Base.intEDCode = " + item);
  loadRows(call, valueListSql(definition, guid));
  return true;
}

// Refuses deleting a value that amount rows, persons or places still hold.
void checkValueUnused(FuncCall& call, const std::string& item, const std::string& code) {
  const std::string literal = quoteLiteral(code);
  // Amount rows keep item n's code in strFieldn, so item 3's code is looked up in strField3.
  if (sql::exists(call.connection, "Select Top 1 * From KX_StandSet Where strField" + item + " = " + literal)) {
    raiseMessage("Z7.Corvane.0059");
  }
  // Items 1 and 2 are also held by persons and by positions through strGradeID.
  if (item == "1" && sql::exists(call.connection, "Select Top 1 * From KX_PersonCtrl Where strGradeID = " + literal)) {
    raiseMessage("Z7.Corvane.0060");
  }
  if (item == "2" && sql::exists(call.connection, "Select Top 1 * From KX_Position Where strGradeID = " + literal)) {
    raiseMessage("Z7.Corvane.0061");
  }
}

void insertValue(FuncCall& call, const ItemDefinition& definition, const std::string& item, const std::string& guid,
                 const FuncInput& row) {
  // The code is always the item's next one; an insert ignores any strCode sent.
  const std::string code = GetNextCode(call.connection, definition.table, definition.codeField, item);
  std::string sql =
      "Insert Into " + definition.table + " (" + definition.codeField + "," + definition.nameField + ",intEICode";
  // GUIDStand is written only for per-standard tables, both in the column list and in the values.
  sql += definition.perStandard ? ",GUIDStand) Values (" : ") Values (";
  sql += quoteLiteral(code) + "," + quoteLiteral(row.optionalAttribute("strName")) + "," + item;
  sql += definition.perStandard ? "," + quoteLiteral(guid) + ")" : ")";
  executeOne(call, sql, "Z7.Corvane.0046");
}

void updateValue(FuncCall& call, const ItemDefinition& definition, const std::string& item, const std::string& guid,
                 const FuncInput& row) {
  // An update may change the code itself. The row is found by its version and item, and for
  // per-standard tables by the standard too.
  std::string sql = "Update " + definition.table + " Set " + definition.codeField + " = " +
                    quoteLiteral(row.optionalAttribute("strCode")) + "," + definition.nameField + " = " +
                    quoteLiteral(row.optionalAttribute("strName")) + " " + "Where " +
                    rowVersion(row.node()).condition() + " And " + "intEICode = " + item;
  if (definition.perStandard) sql += " And GUIDStand = " + quoteLiteral(guid);
  executeOne(call, sql, "Z7.Corvane.0047");
}

void deleteValue(FuncCall& call, const ItemDefinition& definition, const std::string& item, const std::string& guid,
                 const FuncInput& row) {
  const std::string code = row.optionalAttribute("strCode");
  // The refusal comes before the delete, and the delete still needs the sent ts to match.
  checkValueUnused(call, item, code);
  std::string sql = "Delete " + definition.table + " " + "Where ";
  if (definition.perStandard) sql += "GUIDStand = " + quoteLiteral(guid) + " And ";
  sql += definition.codeField + " = " + quoteLiteral(code) + " And " + "intEICode = " + item + " And " +
         rowVersion(row.node()).condition();
  executeOne(call, sql, "Z7.Corvane.0047");
}

bool saveEffectValue(FuncCall& call) {
  const FuncInput input = FuncInput(call.func).firstAt("in");
  const std::string guid = input.optionalAttribute("GUID");
  const std::string item = itemNumber(input.optionalAttribute("strItem"));
  const ItemDefinition definition = readDefinition(call, definitionColumns() + "Where intEDCode = " + item);
  for (const XmlNode node : input.elements("*")) {
    const FuncInput row(node);
    switch (rowOperation(node)) {
      case RowOperation::Insert: insertValue(call, definition, item, guid, row); break;
      case RowOperation::Update: updateValue(call, definition, item, guid, row); break;
      case RowOperation::Delete: deleteValue(call, definition, item, guid, row); break;
    }
  }
  // The reply reads the same input again, so it shows the item's values after the save.
  return GetEffectValue(call);
}

}  // namespace

bool GetEffect(FuncCall& call) { return readMember(call, getEffect); }
// Choosing items passes no constraint messages, unlike saving values.
bool SaveEffect(FuncCall& call) { return editMember(call, saveEffect); }
bool GetEffectValue(FuncCall& call) { return readMember(call, getEffectValue); }
bool SaveEffectValue(FuncCall& call) { return editMember(call, saveEffectValue, kValueConstraints); }

std::string GetNextCode(db::Connection& connection, std::string_view table, std::string_view codeField,
                        std::string_view item) {
  // The highest code is taken over every row of the item in the table, whatever the standard.
  const db::Recordset rs =
      sql::open(connection, "Select max(cast(" + std::string(codeField) + " as int)) As code From " +
                                std::string(table) + " Where intEICode = " + std::string(item));
  if (rs.eof()) return "01";
  std::string largest = NullToStr(rs.field("Code").value());
  // A Null maximum (no rows yet) or a non-numeric one counts as 0, so the first code is '01'.
  if (!IsNumeric(Variant(largest))) largest = "0";
  const double next = CDbl(Variant(largest)) + 1;
  if (next > kLastCode) raiseMessage("Z7.Corvane.0057");
  char code[32];
  // '%02.0f' pads to two digits: a maximum of 7 gives '08' and one of 12 gives '13'; a maximum of
  // 99 was refused above.
  std::snprintf(code, sizeof code, "%02.0f", next);
  return code;
}

}  // namespace corvane::stand
