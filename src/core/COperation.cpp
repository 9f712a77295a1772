/*
 * Serves the operation-type setting through two funcs: "get" reads the current locale's types from
 * a view, and "edit" saves the request's rows by building one insert, update or delete statement
 * per row. Each row names its kind by localized text. kindOf turns that text into the digit that
 * is stored in intType and that leads every code of the kind. An insert draws the next free code
 * of its kind from the table itself. The save runs inside the frame's transaction, maps the listed
 * constraint names to message ids, and is handed recordGet as its read-back.
 */
#include "core/COperation.h"

#include <array>
#include <string>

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

namespace corvane {

namespace {

// The error ids of these members name the options class, as the web pages expect.
constexpr std::string_view kErrorClass = "CChoice";
// Answers recordGet's failures under kErrorClass rather than this class's own name.
constexpr MemberAnswers kMembers{.className = kErrorClass};

// Only "edit" runs inside the frame's transaction; "get" only reads.
constexpr FuncEntry<COperation> kFuncTable[] = {
    {.name = "edit", .member = &COperation::recordEdit, .inFrameTransaction = true},
    {.name = "get", .member = &COperation::recordGet},
};

// Each constraint name a failed statement may report is paired with the message id shown in its
// place; saveRows receives this list in recordEdit.
constexpr std::array kConstraints = {
    ConstraintMessage{"PK_KX_OPERATIONTYPE", "Z7.Corvane.0049"},
    ConstraintMessage{"IX_KX_OperationType", "Z7.Corvane.0050"},
    ConstraintMessage{"FK_KX_IOItem_KX_OperationType", "Z7.Corvane.0051"},
    ConstraintMessage{"FK_KX_LoanVouch_KX_OperationType", "Z7.Corvane.0052"},
    ConstraintMessage{"FK_KX_ExpenVouch_KX_OperationType", "Z7.Corvane.0053"},
    ConstraintMessage{"FK_KX_PzSet_IO_KX_OperationType", "Z7.Corvane.0054"},
};

// The request names a kind by its localized name.
struct KindText {
  // Resource id whose localized text a row's intType attribute must equal exactly.
  const char* messageId;
  // Digit written as intType and used as the first character of every code of the kind.
  char kind;
};
// Three kinds, '1' to '3', so codes stay within 101 to 399.
constexpr std::array kKindTexts = {
    KindText{"Z7.Corvane.Web.0200", '1'},
    KindText{"Z7.Corvane.0005", '2'},
    KindText{"Z7.Corvane.Web.0637", '3'},
};

// Each kind holds the codes <digit>01 to <digit>99.
constexpr int kLastSerial = 99;

// Compares the row's intType text with each kind's localized text in turn, and the first match
// wins. An absent attribute is compared as optionalAttribute returns it. A text that matches no
// kind ends in raiseMessage instead of a value.
char kindOf(const FuncInput& row) {
  const std::string text = row.optionalAttribute("intType");
  for (const KindText& entry : kKindTexts) {
    if (text == GetResString(entry.messageId)) return entry.kind;
  }
  raiseMessage("Z7.Corvane.0045");
}

// Finds the highest code that starts with the kind's digit, ordered as a number rather than as
// text, so "210" beats "29". For kind '2', first is 201. An empty table for that kind gives "201",
// and a highest code of 215 gives "216". A highest code of 299 gives 300, which is over 200 + 99
// and raises "Z7.Corvane.0387".
std::string nextCode(db::Connection& connection, char kind) {
  const db::Recordset rs =
      sql::open(connection, std::string("Select Top 1 strCode From KX_OperationType Where left(strCode,1) = '") + kind +
                                "' Order By Cast(strCode As int) Desc");
  const int first = (kind - '0') * 100 + 1;
  if (rs.eof()) return std::to_string(first);
  const std::int32_t next = CLng(rs.field(0).value()) + 1;
  if (next > first - 1 + kLastSerial) raiseMessage("Z7.Corvane.0387");
  return std::to_string(next);
}

// An absent strLink attribute is written as SQL Null. A present one, even an empty one, is quoted
// as a literal.
std::string linkValue(const FuncInput& row) {
  const std::optional<std::string> link = row.findAttribute("strLink");
  return link ? db::quoteLiteral(*link) : "Null";
}

// The code is drawn while the statement is built, so each inserted row reads the table as earlier
// statements have left it. The second member is the message id for this row's failure.
RowStatement insertStatement(db::Connection& connection, char kind, const FuncInput& row) {
  return {std::string("Insert Into KX_OperationType ") +
              "(intType,strCode,strName,strShowModel,strPrintModel,strLink) Values " + "(" + kind + "," +
              db::quoteLiteral(nextCode(connection, kind)) + "," + db::quoteLiteral(row.optionalAttribute("strName")) +
              "," + db::quoteLiteral(row.optionalAttribute("strShowID")) + "," +
              db::quoteLiteral(row.optionalAttribute("strPrintID")) + "," + linkValue(row) + ")",
          "Z7.Corvane.0046"};
}

// The code itself is not updated, so a row cannot change its code. The Where clause joins the
// row's version condition with the code, so the statement touches only the row in the version the
// request names.
RowStatement updateStatement(char kind, const FuncInput& row) {
  return {std::string("Update KX_OperationType Set ") + "intType = " + kind + "," +
              "strName = " + db::quoteLiteral(row.optionalAttribute("strName")) + "," +
              "strShowModel = " + db::quoteLiteral(row.optionalAttribute("strShowID")) + "," +
              "strPrintModel = " + db::quoteLiteral(row.optionalAttribute("strPrintID")) + "," +
              "strLink = " + linkValue(row) + " " + "Where " + rowVersion(row.node()).condition() + " And " +
              "strCode = " + db::quoteLiteral(row.optionalAttribute("strCode")),
          "Z7.Corvane.0047"};
}

// Shares the update's message id and, like it, adds the row's version condition to the code.
RowStatement deleteStatement(const FuncInput& row) {
  return {std::string("Delete KX_OperationType ") + "Where strCode = " +
              db::quoteLiteral(row.optionalAttribute("strCode")) + " And " + rowVersion(row.node()).condition(),
          "Z7.Corvane.0047"};
}

// Called by saveRows once per row node. It builds the row's statement, which saveRows runs.
RowStatement operationTypeStatement(FuncCall& call, XmlNode node) {
  const FuncInput row(node);
  // A delete whose intType text matches no kind therefore fails before its statement is built.
  const char kind = kindOf(row);  // checked for every row, deletes included
  switch (rowOperation(node)) {
    case RowOperation::Insert: return insertStatement(call.connection, kind, row);
    case RowOperation::Update: return updateStatement(kind, row);
    case RowOperation::Delete: return deleteStatement(row);
  }
  // Reached only by an operation value outside the three cases above.
  raiseMessage("Z7.Corvane.0048");
}

}  // namespace

// Requires the right code "KX0102" for every func of this class.
const FrameSettings COperation::kFrame{.className = "COperation", .rightCode = "KX0102"};
const std::span<const FuncEntry<COperation>> COperation::kFuncs{kFuncTable};

// Errors carry kErrorClass with the procedure "recordEdit". The read-back lambda captures this
// object, so recordGet answers with the same call data the save passes back.
bool COperation::recordEdit(FuncCall& call) {
  return saveRows(call, {.className = kErrorClass,
                         .procedure = "recordEdit",
                         .constraints = kConstraints,
                         .statementFor = operationTypeStatement,
                         .readBack = [this](FuncCall& again) { return recordGet(again); }});
}

// Returns every operation type of the locale in gLocaleID as a "Rows" answer. Any failure inside
// the lambda becomes kMembers' error reply, and the method then answers false.
bool COperation::recordGet(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    db::Recordset rs = sql::open(
        call.connection,
        "SELECT intType,strCode,strName,strShowID,strShowName,strPrintID ,strPrintName ,strLink,ts From vwKXOperaType Where LocaleID=" +
            db::quoteLiteral(gLocaleID));
    replyRows(call.reply, "Rows", rs);
    return true;
  });
}

}  // namespace corvane
