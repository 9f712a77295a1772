/*
 * Serves and saves the voucher posting rules kept in KX_PzSet_IO and KX_PzSet_OP, plus the 'KX'
 * posting options kept in AccInformation. Requests reach the members by name through kFuncTable.
 * Each Get runs one query and answers its rows. Each save gives saveRows a statement builder for
 * each row, its table's map from constraint to message, and a read-back that answers the fresh
 * rows through the matching Get. Directions of receipt and payment are stored as zh-CN text and
 * turned back into the user's locale on read. SaveHB writes each option and then answers GetHB.
 */
#include "settings/CPzSet.h"

#include <array>
#include <optional>
#include <string>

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

namespace corvane {

namespace {

// The three saves are marked to run in the frame's transaction; the tests expect a failing row to
// leave its table exactly as it was before the save.
constexpr FuncEntry<CPzSet> kFuncTable[] = {
    {.name = "getiokm", .member = &CPzSet::GetIOKM},
    {.name = "saveiokm", .member = &CPzSet::SaveIOKM, .inFrameTransaction = true},
    {.name = "getopkm", .member = &CPzSet::GetOPKM},
    {.name = "saveopkm", .member = &CPzSet::SaveOPKM, .inFrameTransaction = true},
    {.name = "gethb", .member = &CPzSet::GetHB},
    {.name = "savehb", .member = &CPzSet::SaveHB, .inFrameTransaction = true},
};

// Maps the unique index named in a constraint failure to the message id whose text is reported; a
// duplicate rule for the same type, item and currency is expected to yield Z7.Corvane.0075.
constexpr std::array kIncomeConstraints = {
    ConstraintMessage{"IX_KX_PzSet_IO", "Z7.Corvane.0075"},
};
constexpr std::array kPaymentConstraints = {
    ConstraintMessage{"IX_KX_PzSet_OP", "Z7.Corvane.0076"},
};

// Directions are stored in the zh-CN texts of these messages, whatever the user's locale.
constexpr const char* kReceipt = "Z7.Corvane.0185";
constexpr const char* kPayment = "Z7.Corvane.0186";
constexpr const char* kStoredLocale = "zh-CN";

// A column whose missing attribute means Null and whose empty value stays empty text.
std::string textOrNull(const FuncInput& row, const char* name) {
  const std::optional<std::string> value = row.findAttribute(name);
  return value ? db::quoteLiteral(*value) : "Null";
}

// A column whose missing attribute or empty value means Null.
std::string literalOrNull(const FuncInput& row, const char* name) {
  const std::optional<std::string> value = row.findAttribute(name);
  return value ? SqlStr(Variant(*value)) : "Null";
}

// A missing attribute goes through optionalAttribute, so unlike textOrNull this never yields Null;
// a GUID carrying a quote matches no row instead of widening the Where clause, as a test checks.
std::string quoted(const FuncInput& row, const char* name) { return db::quoteLiteral(row.optionalAttribute(name)); }

// The row version condition is built from the node; e.g. G1 read at ts 1001 updates, while ts 999
// matches no row and the save fails with Z7.Corvane.0047.
std::string rowKey(const FuncInput& row) {
  return "Where " + rowVersion(row.node()).condition() + " And " + "GUID = " + quoted(row, "GUID");
}

std::string deleteStatement(const char* table, const FuncInput& row) {
  return std::string("Delete ") + table + " " + "Where GUID = " + quoted(row, "GUID") + " And " +
         rowVersion(row.node()).condition();
}

// Picks one statement for each request row by its row operation (P='1', '2', '3' in the tests) and
// pairs it with a message id. Insert and update differ on an empty strIOItemCode: insert uses
// literalOrNull, so '' becomes Null, and update uses textOrNull, so '' stays empty text. A missing
// value is Null in both.
RowStatement incomeStatement(FuncCall&, XmlNode node) {
  const FuncInput row(node);
  switch (rowOperation(node)) {
    case RowOperation::Insert:
      return {std::string("Insert Into KX_PzSet_IO ") +
                  "(strOperatType,strIOItemCode,strCurrency,strSubject,blnModiDire) Values " + "(" +
                  SqlStr(Variant(row.optionalAttribute("strOperatType"))) + "," + literalOrNull(row, "strIOItemCode") +
                  "," + literalOrNull(row, "strCurrency") + "," + SqlStr(Variant(row.optionalAttribute("strCode"))) +
                  "," + SqlStr(Variant(row.optionalAttribute("blnModiDire"))) + ")",
              "Z7.Corvane.0046"};
    case RowOperation::Update:
      return {std::string("Update KX_PzSet_IO Set ") + "strOperatType = " + quoted(row, "strOperatType") + "," +
                  "strIOItemCode = " + textOrNull(row, "strIOItemCode") + "," + "strCurrency = " +
                  literalOrNull(row, "strCurrency") + "," + "strSubject = " + quoted(row, "strCode") + "," +
                  "blnModiDire = " + quoted(row, "blnModiDire") + " " + rowKey(row),
              "Z7.Corvane.0047"};
    case RowOperation::Delete: return {deleteStatement("KX_PzSet_IO", row), "Z7.Corvane.0047"};
  }
  // An operation outside the three cases (P='4' in the tests) falls out of the switch and raises
  // Z7.Corvane.0048.
  raiseMessage("Z7.Corvane.0048");
}

// The request names the direction in its locale's text; anything but "payment" is a receipt.
std::string storedDirection(const FuncInput& row) {
  // Compared with the payment text in the user's locale, so a sent 'Payment' that differs from
  // that text is stored as a receipt.
  const bool payment = row.optionalAttribute("strOperatType") == GetResString(kPayment);
  return GetResString(payment ? kPayment : kReceipt, kStoredLocale);
}

// Same pattern as incomeStatement, but strOperatType is always rewritten through storedDirection,
// and both strBalanceType and strBankID use textOrNull, so empty text survives both insert and
// update.
RowStatement paymentStatement(FuncCall&, XmlNode node) {
  const FuncInput row(node);
  switch (rowOperation(node)) {
    case RowOperation::Insert:
      return {std::string("Insert Into KX_PzSet_OP ") +
                  "(strOperatType,strBalanceType,strBankID,strCurrency,strSubject) Values " + "(" +
                  db::quoteLiteral(storedDirection(row)) + "," + textOrNull(row, "strBalanceType") + "," +
                  textOrNull(row, "strBankID") + "," + literalOrNull(row, "strCurrency") + "," +
                  quoted(row, "strCode") + ")",
              "Z7.Corvane.0046"};
    case RowOperation::Update:
      return {std::string("Update KX_PzSet_OP Set ") + "strOperatType = " + db::quoteLiteral(storedDirection(row)) +
                  "," + "strBalanceType = " + textOrNull(row, "strBalanceType") + "," + "strBankID = " +
                  textOrNull(row, "strBankID") + "," + "strCurrency = " + literalOrNull(row, "strCurrency") + "," +
                  "strSubject = " + quoted(row, "strCode") + " " + rowKey(row),
              "Z7.Corvane.0047"};
    case RowOperation::Delete: return {deleteStatement("KX_PzSet_OP", row), "Z7.Corvane.0047"};
  }
  raiseMessage("Z7.Corvane.0048");
}

constexpr MemberAnswers kMembers{.className = "CPzSet"};

// Answers the rows of a query as `Rows`; a failure becomes the read's error reply.
bool serveRows(FuncCall& call, const std::string& tsql) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    db::Recordset rs = sql::open(call.connection, tsql);
    replyRows(call.reply, "Rows", rs);
  });
}

// Only KX rows whose cID starts with 2 can match, so a module option, an unknown name or any other
// row affects zero rows and raises Z7.Corvane.0077; name and value are both quoted, so a value
// containing a quote is stored as sent.
void savePostingOption(db::Connection& connection, std::string_view name, std::string_view value) {
  const long affected =
      sql::execute(connection, "Update AccInformation Set cValue = " + db::quoteLiteral(value) +
                                   " Where cName = " + db::quoteLiteral(name) + " And cSysID = 'KX' And cID Like '2%'");
  if (affected != 1) raiseMessage("Z7.Corvane.0077");
}

}  // namespace

const FrameSettings CPzSet::kFrame{.className = "CPzSet", .rightCode = "KX0108"};
const std::span<const FuncEntry<CPzSet>> CPzSet::kFuncs{kFuncTable};

bool CPzSet::GetIOKM(FuncCall& call) {
  return serveRows(
      call,
      "SELECT GUID, strOperatType, strOperatName, strIOItemCode, strIOItemName , strCurrency, strCode, strCodeName, blnModiDire, Cast(ts As money) As ts From dbo.vwKXIOKM ORDER BY strOperatType, strIOItemCode");
}

bool CPzSet::SaveIOKM(FuncCall& call) {
  return saveRows(call, {.className = "CPzSet",
                         .procedure = "recordEdit",
                         .constraints = kIncomeConstraints,
                         .statementFor = incomeStatement,
                         .readBack = [this](FuncCall& again) { return GetIOKM(again); }});
}

bool CPzSet::GetOPKM(FuncCall& call) {
  // Mirrors storedDirection: the stored zh-CN payment text becomes the locale's payment text, and
  // every other stored value becomes the locale's receipt text.
  return serveRows(
      call,
      "SELECT GUID, case strOperatType when " + db::quoteLiteral(GetResString(kPayment, kStoredLocale)) + " then " +
          db::quoteLiteral(GetResString(kPayment)) + " else " + db::quoteLiteral(GetResString(kReceipt)) +
          " end as strOperatType, strBalanceType, strBalanceName, strBankID , cBName, cBAccount, strCurrency, strCode, strCodeName, Cast(ts As money) As ts From dbo.vwKXOPKM ORDER BY strOperatType, strBalanceType, strBankID");
}

bool CPzSet::SaveOPKM(FuncCall& call) {
  return saveRows(call, {.className = "CPzSet",
                         .procedure = "recordEdit",
                         .constraints = kPaymentConstraints,
                         .statementFor = paymentStatement,
                         .readBack = [this](FuncCall& again) { return GetOPKM(again); }});
}

bool CPzSet::GetHB(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    db::Recordset rs = sql::open(
        call.connection,
        "SELECT cName As strName, cValue As strValue From dbo.AccInformation WHERE (cSysID = 'KX') AND (cID LIKE '2%') Order By cID");
    // With no option rows the head text is empty, so the reply stays empty and the call still
    // succeeds, as PostingOptionsWithoutRowsAnswerNothing expects.
    const std::string head = RsToHeadXml(rs);
    if (!head.empty()) loadReply(call.reply, head);
    return true;
  });
}

bool CPzSet::SaveHB(FuncCall& call) {
  return kMembers.answer(call.reply, "recordEdit", [&] {
    // Only the attributes of the first 'in' child count as options. Each is saved in turn, and a
    // failing one raises before the read-back. With no attributes, nothing is written and the
    // current options are answered.
    const FuncInput options = FuncInput(call.func).firstAt("in");
    for (const auto& [name, value] : options.attributes()) savePostingOption(call.connection, name, value);
    return GetHB(call);
  });
}

}  // namespace corvane
