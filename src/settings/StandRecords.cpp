/*
 * Reads and saves expense standards (KX_Expense rows) and the departments each standard covers
 * (KX_ExpenseDepart). A standard save hands each request row to saveRows, which takes its insert,
 * update or delete statement from standStatement, turns the constraint names in kStandConstraints
 * into messages and answers with GetStand's list. A department save deletes all of the standard's
 * departments, adds back each listed one through addDepartment, and answers with GetDepart's list.
 * Control types are stored in fixed Chinese words and shown in the request's locale on reads.
 */
#include "settings/StandRecords.h"

#include <array>

#include "platform/com/RuntimeError.h"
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

// Violations of these constraints answer the paired message instead of the database's text; the
// tests show the texts for departments left, effect values left and a duplicate name, while an
// unlisted constraint such as the item foreign key keeps the database's own text.
constexpr std::array kStandConstraints = {
    ConstraintMessage{"FK_KX_ExpenseDepart_KX_Expense", "Z7.Corvane.0069"},
    ConstraintMessage{"FK_KX_EISet_Stand_KX_Expense", "Z7.Corvane.0070"},
    ConstraintMessage{"IX_KX_Expense", "Z7.Corvane.0071"},
};

// The stored control types do not depend on the user's locale.
constexpr const char* kPromptStored = "提示";
constexpr const char* kStrictStored = "严格控制";

// Only text equal to the locale's word for message 0028 is stored as prompt; anything else, an
// empty value included, is stored as strict. In a zh-CN request '提示' gives 提示, while 'Prompt'
// gives 严格控制.
std::string storedControlType(const FuncInput& row) {
  return row.optionalAttribute("strControlType") == GetResString("Z7.Corvane.0028") ? kPromptStored : kStrictStored;
}

// A row to insert or update names all three values; an empty one is accepted.
void checkStandValues(const FuncInput& row) {
  if (!row.findAttribute("strStandName")) raiseMessage("Z7.Corvane.0065");
  if (!row.findAttribute("strIOCode")) raiseMessage("Z7.Corvane.0066");
  if (!row.findAttribute("strControlType")) raiseMessage("Z7.Corvane.0067");
}

// Refuses moving a standard to an item when another standard of that item has one of its
// departments.
void checkDepartmentsFree(FuncCall& call, const FuncInput& row) {
  // Runs before the update, so it compares the departments the standard has now with those of the
  // other standards of the item the row asks for; keeping the same item checks that item's other
  // standards too.
  const std::string guid = quoteLiteral(row.optionalAttribute("GUID"));
  const std::string item = quoteLiteral(row.optionalAttribute("strIOCode"));
  const bool taken = sql::exists(
      call.connection, "Select strDepartID From KX_ExpenseDepart Where GuidMain = " + guid +
                           " And strDepartID In (Select KX_ExpenseDepart.strDepartID From KX_ExpenseDepart " +
                           "Inner Join KX_Expense On KX_Expense.GUID = KX_ExpenseDepart.GuidMain " +
                           "Where KX_Expense.GUID <> " + guid + " And KX_Expense.strIOItemCode = " + item + ")");
  if (!taken) return;
  const std::string itemName = sql::text(call.connection, "Select strName From KX_IOItem Where strCode = " + item);
  raiseMessage("Z7.Corvane.0068", itemName, row.optionalAttribute("strStandName"));
}

RowStatement insertStand(const FuncInput& row) {
  checkStandValues(row);
  return {"Insert Into KX_Expense (strStandName,strIOItemCode,strControlType) Values (" +
              quoteLiteral(row.optionalAttribute("strStandName")) + "," +
              quoteLiteral(row.optionalAttribute("strIOCode")) + "," + quoteLiteral(storedControlType(row)) + ")",
          "Z7.Corvane.0046"};
}

RowStatement updateStand(FuncCall& call, const FuncInput& row) {
  checkStandValues(row);
  checkDepartmentsFree(call, row);
  // The row-version condition makes a row whose ts is stale, or not a number, match nothing, so no
  // row changes; the tests answer that with the 0047 text.
  return {"Update KX_Expense Set strStandName = " + quoteLiteral(row.optionalAttribute("strStandName")) +
              ",strIOItemCode = " + quoteLiteral(row.optionalAttribute("strIOCode")) +
              ",strControlType = " + quoteLiteral(storedControlType(row)) + " Where " +
              rowVersion(row.node()).condition() + " And GUID = " + quoteLiteral(row.optionalAttribute("GUID")),
          "Z7.Corvane.0047"};
}

RowStatement deleteStand(const FuncInput& row) {
  return {"Delete KX_Expense Where GUID = " + quoteLiteral(row.optionalAttribute("GUID")) + " And " +
              rowVersion(row.node()).condition(),
          "Z7.Corvane.0047"};
}

RowStatement standStatement(FuncCall& call, XmlNode row) {
  const FuncInput values(row);
  // In the tests P='1', '2' and '3' pick insert, update and delete; a value outside the three
  // cases reaches the raise below.
  switch (rowOperation(row)) {
    case RowOperation::Insert: return insertStand(values);
    case RowOperation::Update: return updateStand(call, values);
    case RowOperation::Delete: return deleteStand(values);
  }
  raiseMessage("Z7.Corvane.0048");
}

bool getStand(FuncCall& call) {
  // The Case turns the stored word back into the request's locale: the zh-CN text of 0028 becomes
  // the locale's 0028 text, anything else its 0230 text. The inner join leaves out a standard
  // whose item is not in KX_IOItem.
  loadRows(
      call,
      "Select KX_Expense.GUID As GUID,Cast(KX_Expense.ts As money) As ts,KX_Expense.strStandName As strStandName,KX_Expense.strIOItemCode As strIOCode,Case KX_Expense.strControlType When " +
          quoteLiteral(GetResString("Z7.Corvane.0028", "zh-CN")) + " Then " +
          quoteLiteral(GetResString("Z7.Corvane.0028")) + " Else " + quoteLiteral(GetResString("Z7.Corvane.0230")) +
          " End As strControlType," + "KX_IOItem.strName As strIOName From KX_Expense Inner Join KX_IOItem " +
          "On KX_Expense.strIOItemCode = KX_IOItem.strCode Order By KX_Expense.strStandName");
  return true;
}

bool getDepart(FuncCall& call) {
  const std::string guid = quoteLiteral(FuncInput(call.func).firstAt("in").optionalAttribute("GUID"));
  // The first part lists the standard's own departments with its GUID; the second adds the leaf
  // departments (bDepEnd = 1) it lacks with a NULL GUID, leaves held by other standards included.
  // With neither, 0055 is raised.
  db::Recordset rs =
      sql::open(call.connection, "Select cDepCode,cDepName,GUID From vwKXExpenDepart Where GUID = " + guid +
                                     " Union Select cDepCode,cDepName,NULL As GUID From Department Where bDepEnd = 1 " +
                                     "And cDepCode Not In (Select cDepCode From vwKXExpenDepart Where GUID = " + guid +
                                     ") Order By cDepCode");
  if (rs.eof()) raiseMessage("Z7.Corvane.0055");
  replyRows(call.reply, "Rows", rs);
  return true;
}

// Adds one department to the standard `guid`, refusing an unknown department and one that
// another standard of the same item has.
void addDepartment(FuncCall& call, const std::string& guid, const std::string& department) {
  const std::string code = quoteLiteral(department);
  const db::Recordset rs = sql::open(call.connection, "Select cDepName From Department Where cDepCode = " + code);
  if (rs.eof()) raiseMessage("Z7.Corvane.0073", department);
  const std::string name = NullToStr(rs.field(0).value());
  // Only standards of the same item conflict: the subquery reads the item of `guid`, so a
  // department of a standard of another item is accepted.
  if (sql::exists(call.connection,
                  "Select KX_ExpenseDepart.strDepartID From KX_ExpenseDepart Inner Join KX_Expense " +
                      std::string("On KX_Expense.GUID = KX_ExpenseDepart.GuidMain ") +
                      "Where KX_ExpenseDepart.strDepartID = " + code + " And KX_Expense.GUID <> " + guid +
                      " And KX_Expense.strIOItemCode = (Select strIOItemCode From KX_Expense Where GUID = " + guid +
                      ")")) {
    raiseMessage("Z7.Corvane.0074", name);
  }
  // A department listed twice fails here on the primary key of KX_ExpenseDepart.
  executeOne(call, "Insert Into KX_ExpenseDepart (GuidMain,strDepartID) Values (" + guid + "," + code + ")",
             "Z7.Corvane.0373");
}

bool saveDepart(FuncCall& call) {
  const FuncInput input = FuncInput(call.func).firstAt("in");
  const std::string guid = quoteLiteral(input.optionalAttribute("GUID"));
  // Deleting first lets the list replace the old set; the tests show a later refusal leaves the
  // old departments in place.
  sql::execute(call.connection, "Delete KX_ExpenseDepart Where GuidMain = " + guid);
  // Every child element of the `in` row counts as a department, by its id attribute.
  for (const XmlNode department : input.elements("*")) {
    addDepartment(call, guid, FuncInput(department).optionalAttribute("id"));
  }
  return GetDepart(call);
}

}  // namespace

bool GetStand(FuncCall& call) { return readMember(call, getStand); }

bool SaveStand(FuncCall& call) {
  return saveRows(call, {.className = "CStand",
                         .procedure = "recordEdit",
                         .constraints = kStandConstraints,
                         .statementFor = standStatement,
                         .readBack = GetStand});
}

bool GetDepart(FuncCall& call) { return readMember(call, getDepart); }
bool SaveDepart(FuncCall& call) { return editMember(call, saveDepart); }

}  // namespace corvane::stand
