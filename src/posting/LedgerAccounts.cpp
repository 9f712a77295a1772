/*
 * Looks up the ledger accounts of draft ledger lines in the posting settings, and writes
 * source-voucher values as SQL text. Each lookup quotes its inputs with db::quoteLiteral and reads
 * through sql::openReadOnly on the caller's connection. The user-defined field writer and its
 * all-Null fallback share kUserDefinedFields, so both give the same number of values. GetOPSubject
 * takes its code from GetPzSetSubject and only adds the name.
 */
#include "posting/LedgerAccounts.h"

#include <exception>

#include "platform/com/AsciiText.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/OPSubjectLookup.h"

namespace corvane {

namespace {

// The select list and the Null fallback both loop to this count, so a row read and a row missing
// give the same number of values.
constexpr int kUserDefinedFields = 16;

std::string accountName(db::Connection& connection, const std::string& code) {
  const db::Recordset rs =
      sql::openReadOnly(connection, "Select ccode_name From code Where ccode = " + db::quoteLiteral(code));
  return rs.eof() ? std::string() : NullToStr(rs.field(0).value());
}

// Integer, Double and Currency fields go through SqlNum and are then quoted. Booleans go through
// SqlBool and are quoted. Every other type becomes an SqlStr literal.
std::string userDefinedValue(const db::Field& field) {
  const Variant& value = field.value();
  if (value.isNull()) return ",Null";
  switch (field.type()) {
    case db::adInteger:
    case db::adDouble:
    case db::adCurrency: return ",'" + SqlNum(value) + "'";
    case db::adBoolean: return ",'" + SqlBool(value) + "'";
    default: return "," + SqlStr(value);
  }
}

std::string sixteenNulls() {
  std::string values;
  for (int i = 0; i < kUserDefinedFields; ++i) values += ",Null";
  return values;
}

}  // namespace

LedgerAccount GetIOSubject(db::Connection& connection, const std::string& operationType, const std::string& item,
                           const std::string& currency) {
  const std::string select =
      "Select strSubject,ccode_name,blnModiDire From KX_PzSet_IO Left Join code On code.ccode = KX_PzSet_IO.strSubject Where strOperatType = " +
      db::quoteLiteral(operationType) + " And Isnull(strCurrency ,'') = " + db::quoteLiteral(currency);
  // The item's own setting first, then any of the operation type and currency.
  const std::string queries[] = {
      select + " And IsNull(strIOItemCode ,'') = " + db::quoteLiteral(item) + " Order By KX_PzSet_IO.strIOItemCode",
      select + " Order By KX_PzSet_IO.strIOItemCode",
  };
  // The item-specific query runs first, and the first non-empty result wins. A setting without the
  // item is used only when none names it.
  for (const std::string& query : queries) {
    const db::Recordset rs = sql::openReadOnly(connection, query);
    if (rs.eof()) continue;
    return LedgerAccount{NullToStr(rs.field("strSubject").value()), NullToStr(rs.field("ccode_name").value()),
                         NullToBool(rs.field("blnModiDire").value())};
  }
  return {};
}

LedgerAccount GetOPSubject(db::Connection& connection, const std::string& kind, const std::string& balanceType,
                           const std::string& bank, const std::string& currency) {
  LedgerAccount account;
  account.code = GetPzSetSubject(connection, kind, balanceType, bank, currency);
  // The name lookup is skipped when no setting matched, so both fields stay empty.
  if (!account.code.empty()) account.name = accountName(connection, account.code);
  return account;
}

int GetSubjectSide(db::Connection& connection, const std::string& code) {
  const std::string views[] = {"vwKXIOKM", "vwKXOPKM"};
  // The item-side view is searched before the payment-side one, and the loop returns at the first
  // hit. An account found in both therefore reports 0.
  for (int side = 0; side < 2; ++side) {
    if (!sql::openReadOnly(connection, "select * from " + views[side] + " where strcode=" + db::quoteLiteral(code))
             .eof())
      return side;
  }
  return -1;
}

std::string GetCDefineValues(const std::string& table, const std::string& guid, db::Connection& connection) {
  const std::string head = toLowerAscii(table);
  // Any other table gets sixteen Nulls without a query. The lowered name is also the one the
  // select uses.
  if (head != "kx_expenvouch" && head != "kx_loanvouch") return sixteenNulls();
  try {
    std::string columns;
    for (int i = 1; i <= kUserDefinedFields; ++i) columns += (i > 1 ? ",cdefine" : "cdefine") + std::to_string(i);
    const db::Recordset rs =
        sql::openReadOnly(connection, "select " + columns + " from " + head + " where guid=" + db::quoteLiteral(guid));
    if (rs.eof()) return sixteenNulls();
    std::string values;
    for (int i = 0; i < kUserDefinedFields; ++i) values += userDefinedValue(rs.field(i));
    return values;
  } catch (const std::exception&) {
    return sixteenNulls();
  }
}

std::string NumStr(const Variant& value) {
  if (value.isNull() || !IsNumeric(value)) return "0";
  if (value.type() == VarType::Currency) return value.asCurrency().toString();
  // Other values are reread from their text. For example, " -3 " passes IsNumeric, Val reads -3,
  // and it comes back as "-3".
  return CStr(Variant::dbl(Val(CStr(value))));
}

}  // namespace corvane
