/*
 * Finds the ledger account for a payment by querying KX_PzSet_OP under ever looser conditions
 * until one returns a row. Each request value is quoted before it joins a condition. The direction
 * word comes from the message resources in zh-CN, whatever the request's locale.
 */
#include "vouchers/OPSubjectLookup.h"

#include <optional>

#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// Answers nullopt only when the condition selects no row. A matching row ends the search even when
// its strSubject is Null, giving its NullToStr text.
std::optional<std::string> firstSubject(db::Connection& connection, const std::string& operationType,
                                        const std::string& condition) {
  const db::Recordset rs = sql::openReadOnly(
      connection,
      "SELECT KX_PzSet_OP.strSubject, code.ccode_name FROM KX_PzSet_OP LEFT OUTER JOIN code ON KX_PzSet_OP.strSubject = code.ccode Where KX_PzSet_OP.strOperatType = " +
          db::quoteLiteral(operationType) + " And " + condition);
  if (rs.eof()) return std::nullopt;
  return NullToStr(rs.field(0).value());
}

}  // namespace

std::string GetPzSetSubject(db::Connection& connection, const std::string& selector, const std::string& balanceType,
                            const std::string& bank, const std::string& currency) {
  // The settings store the direction as its zh-CN word.
  const std::string operationType = GetResString(selector == "1" ? "Z7.Corvane.0185" : "Z7.Corvane.0186", "zh-CN");
  const std::string balance = db::quoteLiteral(balanceType);
  const std::string bankLiteral = db::quoteLiteral(bank);
  const std::string money = db::quoteLiteral(currency);
  // Only the first step treats Null columns as empty, so a setting without a bank or currency
  // matches empty request values. The later steps need those columns set. Example: balance type
  // "21" with currency 美元 fails the first three steps and matches the fourth through Like '21%'.
  const std::string steps[] = {
      "Isnull(KX_PzSet_OP.strBalanceType ,'') = " + balance + " And Isnull(KX_PzSet_OP.strBankID ,'') = " +
          bankLiteral + " And Isnull(KX_PzSet_OP.strCurrency ,'') = " + money,
      "KX_PzSet_OP.strBalanceType = " + balance + " And KX_PzSet_OP.strCurrency = " + money,
      "KX_PzSet_OP.strBankID = " + bankLiteral + " And KX_PzSet_OP.strCurrency = " + money,
      "KX_PzSet_OP.strBalanceType Like " + db::quoteLiteral(balanceType + "%") +
          " And KX_PzSet_OP.strCurrency = " + money,
  };
  for (const std::string& condition : steps) {
    if (std::optional<std::string> subject = firstSubject(connection, operationType, condition)) return *subject;
  }
  // Reached only after all four steps found no row.
  return {};
}

}  // namespace corvane
