#include "claims/BalanceLines.h"

#include <optional>
#include <string>
#include <vector>

#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/Amounts.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RowVersion.h"
#include "request/RowXml.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ChequeNumbers.h"
#include "vouchers/ClaimSettlement.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

using namespace voucher;

constexpr const char* kClassName = "CExpense";

// A text attribute as an SQL literal; a missing one is Null.
std::string textOrNull(const FuncInput& row, std::string_view name) {
  const std::optional<std::string> text = row.findAttribute(name);
  return text ? SqlStr(Variant(*text)) : "Null";
}

// 1 receipt when the text is the receipt's display text, 2 payment for any other.
std::string lineKind(const FuncInput& row) {
  const std::string shown = row.optionalAttribute("intIOType");
  if (shown.empty()) raiseMessage("Z7.Corvane.0291");
  return shown == GetResString("Z7.Corvane.0185") ? "1" : "2";
}

// What a row of the request stores in a line; `row` names it in refusals.
struct LineValues {
  std::string kind;
  std::optional<Currency> amount;  // Null when the row gives none
  AmountRow row;
  std::optional<std::string> billNumber;  // normalised; Null when the row gives none

  std::string amountLiteral() const { return amount ? amount->toString() : "Null"; }
  std::string billNumberLiteral() const { return billNumber ? SqlStr(Variant(*billNumber)) : "Null"; }
};

// The row's bill number as a line stores it (normalisedChequeNumber); none when it gives none.
std::optional<std::string> billNumberOf(const FuncInput& row) {
  const std::optional<std::string> text = row.findAttribute("strBillID");
  if (!text) return std::nullopt;
  return normalisedChequeNumber(*text);
}

// A line's amount is a plain amount ("Z7.Corvane.0730") and not below zero ("Z7.Corvane.0751"). A
// new line without one (its attribute missing or empty) stores Null, as does an updated line whose
// attribute is empty; an updated line must carry the attribute. A line of no amount moves nothing:
// the net bank sends none.
LineValues lineValues(const FuncInput& row, const std::string& kind, std::size_t position, bool inserted) {
  const AmountRow at = AmountRow::row(position);
  const std::string text = inserted ? row.optionalAttribute("dblMoney") : row.attribute("dblMoney");
  if (text.empty()) return {kind, std::nullopt, at, billNumberOf(row)};
  return {kind, requireNonNegativeAmount(text, "dblMoney", at), at, billNumberOf(row)};
}

// "And Cast(ts As money) = <ts>" of a row; a text that is no row version matches no line.
std::string versionCondition(const FuncInput& row) {
  return " And " + requireRowVersion(row.attribute("ts"), "Z7.Corvane.0112").condition();
}

// The line a row names, as the client read it, among the lines of the claim saved: a line of
// another claim answers as one that does not exist, so that no line moves between claims.
std::string lineCondition(const FuncInput& row, const std::string& claim) {
  return "GUID = " + SqlStr(Variant(row.attribute("GUID"))) + versionCondition(row) +
         " And ExpenGUID = " + db::quoteLiteral(claim);
}

std::string insertStatement(const FuncInput& row, const LineValues& values, const std::string& claim) {
  const std::string balance = SqlStr(Variant(row.attribute("strBalanceID")));
  return "Insert Into KX_BalanceInfo (ExpenGUID,intIOType,strBalanceID,dblMoney,strBillID,strPayBankID,strPayment,strRecBank,strRecAcc) Values (" +
         db::quoteLiteral(claim) + "," + values.kind + "," + balance + "," + values.amountLiteral() + "," +
         values.billNumberLiteral() + "," + textOrNull(row, "strPayBankID") + "," + textOrNull(row, "strPayment") +
         "," + textOrNull(row, "strBankName") + "," + textOrNull(row, "strBankAcc") + ")";
}

// The text fields besides the bill number that a line's bank bill is made from: the row attribute
// that sets each, and its column.
struct BillField {
  const char* attribute;
  const char* column;
};
constexpr BillField kBillTextFields[] = {{"strBalanceID", "strBalanceID"},
                                         {"strPayBankID", "strPayBankID"},
                                         {"strBankName", "strRecBank"},
                                         {"strBankAcc", "strRecAcc"}};

// A line sent to the net bank (confirmed or not) keeps what its bank bill was made from: its
// claim, kind, amount, settle style, banks, account and bill number. Raises "Z7.Corvane.0740"
// naming the first field the row would change; its free text may change. A line not sent, or not
// found, is left to the update.
void keepSentLine(db::Connection& connection, const FuncInput& row, const LineValues& values,
                  const std::string& condition) {
  const db::Recordset sent = sql::open(
      connection,
      "Select intIOType,dblMoney,strBalanceID,strPayBankID,strRecBank,strRecAcc,strBillID From KX_BalanceInfo Where " +
          condition + " And isnull(strPayID,'')<>''");
  if (sent.eof()) return;
  const auto refuse = [&](const char* field) { raiseMessage("Z7.Corvane.0740", field, values.row.label()); };
  if (NullToStr(sent.field("intIOType").value()) != values.kind) refuse("intIOType");
  const Variant amount = sent.field("dblMoney").value();
  if (amount.isNull() || !values.amount || currencyOf(amount) != *values.amount) refuse("dblMoney");
  for (const BillField& field : kBillTextFields) {
    if (NullToStr(sent.field(field.column).value()) != row.optionalAttribute(field.attribute)) refuse(field.attribute);
  }
  if (NullToStr(sent.field("strBillID").value()) != values.billNumber.value_or("")) refuse("strBillID");
}

std::string updateStatement(db::Connection& connection, const FuncInput& row, const LineValues& values,
                            const std::string& claim) {
  const std::string balance = SqlStr(Variant(row.attribute("strBalanceID")));
  const std::string condition = lineCondition(row, claim);
  keepSentLine(connection, row, values, condition);
  return "Update KX_BalanceInfo Set ExpenGUID = " + db::quoteLiteral(claim) + ",intIOType = " + values.kind +
         ",strBalanceID = " + balance + ",dblMoney = " + values.amountLiteral() +
         ",strBillID = " + values.billNumberLiteral() + ",strPayBankID = " + textOrNull(row, "strPayBankID") +
         ",strPayment = " + textOrNull(row, "strPayment") + ",strRecBank = " + textOrNull(row, "strBankName") +
         ",strRecAcc = " + textOrNull(row, "strBankAcc") + " Where " + condition;
}

// A line sent to the net bank stays ("Z7.Corvane.0380", whichever claim within the user's data
// rights it belongs to); others go when their row version still holds.
std::string deleteStatement(FuncCall& call, const FuncInput& row, const std::string& claim) {
  const std::string condition = lineCondition(row, claim);
  const db::Recordset sent =
      sql::open(call.connection, "select top 1 ExpenGUID from KX_BalanceInfo where Guid=" +
                                     SqlStr(Variant(row.optionalAttribute("GUID"))) + " and isnull(strPayID,'')<>''");
  if (!sent.eof() && VoucherRights(call.login, kExpenseClaimKind.headTable)
                         .containsGuid(call.connection, NullToStr(sent.field("ExpenGUID").value()))) {
    raiseMessage("Z7.Corvane.0380");
  }
  return "Delete KX_BalanceInfo Where " + condition;
}

// The statement of the row at `position` (counted from 1); empty for an unchanged row.
std::string rowStatement(FuncCall& call, const FuncInput& row, std::size_t position, const std::string& claim) {
  const std::string kind = lineKind(row);
  const std::string action = row.attribute("P");
  if (action == "1") return insertStatement(row, lineValues(row, kind, position, true), claim);
  if (action == "2") return updateStatement(call.connection, row, lineValues(row, kind, position, false), claim);
  if (action == "3") return deleteStatement(call, row, claim);
  if (action == "0") return {};
  raiseMessage("Z7.Corvane.0292");
}

// Whether a row that stores a line sends an amount that lineValues refuses: a text that is no
// plain amount, or one below zero (an empty amount is stored Null).
bool refusesARowAmount(const std::vector<XmlNode>& rows) {
  for (const XmlNode& node : rows) {
    const FuncInput row(node);
    const std::string action = row.optionalAttribute("P");
    const std::string text = row.optionalAttribute("dblMoney");
    const std::optional<Currency> amount = plainAmount(text);
    if ((action == "1" || action == "2") && !text.empty() && !(amount && *amount >= Currency())) return true;
  }
  return false;
}

void saveRows(FuncCall& call, const std::vector<XmlNode>& rows, const std::string& claim) {
  std::size_t position = 0;
  for (const XmlNode& row : rows) {
    const std::string statement = rowStatement(call, FuncInput(row), ++position, claim);
    if (statement.empty()) continue;
    if (sql::execute(call.connection, statement) != 1) raiseMessage("Z7.Corvane.0112");
  }
}

// Refuses a claim that no longer has the row version the client read ("Z7.Corvane.0293").
void requireClaimVersion(db::Connection& connection, const std::string& claim, const std::string& ts) {
  const RowVersion version = requireRowVersion(ts, "Z7.Corvane.0293");
  const db::Recordset rs =
      sql::open(connection, "Select strTypeCode ,dblMoney From KX_ExpenVouch Where GUID = " + db::quoteLiteral(claim) +
                                " and " + version.condition());
  if (rs.eof()) raiseMessage("Z7.Corvane.0293");
}

bool saveExpenInfo(FuncCall& call) {
  const FuncInput in = FuncInput(call.func).at("in");
  const std::string claim = in.optionalAttribute("GUID");
  if (claim.empty()) raiseMessage("Z7.Corvane.0290");
  const std::string ts = in.attribute("ts");
  // The rows are the children of the first element in `in`; none when it has none.
  const std::vector<XmlNode> rows = in.elements("*[1]/*");
  // A claim outside the user's data rights answers as one that does not exist.
  const VoucherRights claims(call.login, kExpenseClaimKind.headTable);
  if (!claims.containsGuid(call.connection, claim)) raiseMessage("Z7.Corvane.0293");
  // A claim changed since its client read it answers so (0293) before any amount of its rows is refused.
  if (refusesARowAmount(rows)) requireClaimVersion(call.connection, claim, ts);
  saveRows(call, rows, claim);
  refusePostedClaim(call.connection, claim, "Z7.Corvane.0376");
  requireClaimVersion(call.connection, claim, ts);
  refuseOverpayment(call, claim, "SaveLoanInfo", LinesCounted::All);
  settleClaim(call, claim);
  // The version is handed last, so that a save that fails hands the partner nothing.
  if (!GetExpenInfo(call)) return false;
  handClaimVersionTo(call, claim, "SaveLoanInfo");
  return true;
}

std::string listSql(const std::string& claim) {
  return "SELECT KX_BalanceInfo.GUID, (Case When KX_BalanceInfo.intIOType = 1 Then " +
         db::quoteLiteral(GetResString("Z7.Corvane.0185")) + " Else " +
         db::quoteLiteral(GetResString("Z7.Corvane.0186")) +
         " End ) As intIOType, KX_BalanceInfo.strBalanceID,bank.cBName As strPayBankName,bank.cBAccount As strPayBankAcc ,KX_BalanceInfo.dblMoney, KX_BalanceInfo.strBillID, KX_BalanceInfo.strPayBankID, KX_BalanceInfo.strPayment, KX_BalanceInfo.strRecBank AS strBankName, KX_BalanceInfo.strRecAcc AS strBankAcc, Cast(KX_BalanceInfo.ts As money) As ts, KX_BalanceInfo.strPayID, SettleStyle.cSSName AS strBalance FROM KX_BalanceInfo LEFT OUTER JOIN SettleStyle ON KX_BalanceInfo.strBalanceID = SettleStyle.cSSCode Left Outer Join Bank On Bank.cBCode = KX_BalanceInfo.strPayBankID Where KX_BalanceInfo.ExpenGUID = " +
         db::quoteLiteral(claim) + " Order By KX_BalanceInfo.AutoID";
}

bool getExpenInfo(FuncCall& call) {
  const std::optional<std::string> named = FuncInput(call.func).findAttribute("GUID");
  const std::string claim = named ? *named : GetAttrValue(call.func, "GUID", "in");
  if (claim.empty()) raiseMessage("Z7.Corvane.0289");
  // A claim outside the user's data rights shows as one that does not exist: no lines.
  if (!VoucherRights(call.login, kExpenseClaimKind.headTable).containsGuid(call.connection, claim)) {
    loadReply(call.reply, "<Rows></Rows>");
    return true;
  }
  db::Recordset rs = sql::open(call.connection, listSql(claim));
  replyRows(call.reply, "Rows", rs);
  return true;
}

// Whether the request holds a func `name` of the claim `claim` along `axis` ("preceding" or
// "following") from this func.
bool claimFuncAlong(const FuncCall& call, const char* axis, std::string_view name, const std::string& claim) {
  const std::string funcs = std::string(axis) + "::func[@name='" + std::string(name) + "']";
  for (const XmlNode& func : FuncInput(call.func).elements(funcs)) {
    if (equalsIgnoringCase(GetAttrValue(func, "GUID", "in"), claim)) return true;
  }
  return false;
}

}  // namespace

void refuseOverpayment(FuncCall& call, const std::string& claim, std::string_view partner, LinesCounted alone) {
  if (claimFuncAlong(call, "following", partner, claim)) {
    // Should the partner fail, or fail before its check, the request still commits nothing
    // unchecked: the check runs again on what the request leaves.
    call.checkBeforeCommit([claim, alone](FuncCall& late) { refuseClaimOverpayment(late, claim, alone); });
    return;
  }
  const bool partnerSaved = claimFuncAlong(call, "preceding", partner, claim);
  refuseClaimOverpayment(call, claim, partnerSaved ? LinesCounted::All : alone);
}

void settleClaim(FuncCall& call, const std::string& claim) {
  const bool settled = amountSettlementRefusal(call.connection, claim).empty();
  const std::string approved = "Case When isnull(strAuditorID,'')<>'' Then ";
  const std::string verifier = approved + (settled ? db::quoteLiteral(call.login.UserName()) : "strVerifier") + " End";
  sql::execute(call.connection, "Update KX_ExpenVouch Set strVerifier=" + verifier + ",blnSettle = " +
                                    (settled ? "1" : "0") + " Where GUID = " + db::quoteLiteral(claim));
}

void refusePostedClaim(db::Connection& connection, const std::string& claim, const char* message) {
  const db::Recordset rs =
      sql::open(connection, "Select top 1 isnull(strMakerID,'') as strMakerID from KX_ExpenVouch where guid=" +
                                db::quoteLiteral(claim));
  if (!rs.eof() && !NullToStr(rs.field("strMakerID").value()).empty()) raiseMessage(message);
}

void handClaimVersionTo(FuncCall& call, const std::string& claim, std::string_view partner) {
  const db::Recordset rs = sql::open(
      call.connection, "select Cast(ts As Money)as ts from KX_ExpenVouch where GUID=" + db::quoteLiteral(claim));
  const std::string version = rs.eof() ? std::string() : NullToStr(rs.field("ts").value());
  for (const XmlNode& func : FuncInput(call.func).elements("//func[@name='" + std::string(partner) + "']")) {
    if (!equalsIgnoringCase(GetAttrValue(func, "GUID", "in"), claim)) continue;
    // Raises when the partner's `in` carries no version to replace.
    const FuncInput in = FuncInput(func).at("in");
    in.attribute("ts");
    in.node().setAttribute("ts", version);
  }
}

bool GetExpenInfo(FuncCall& call) {
  return voucherMembers(kClassName).answer(call.reply, "GetExpenInfo", [&] { return getExpenInfo(call); });
}

bool SaveExpenInfo(FuncCall& call) {
  return voucherMembers(kClassName).answer(call.reply, "SaveExpenInfo", [&] { return saveExpenInfo(call); });
}

}  // namespace corvane
