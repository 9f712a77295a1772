#include "vouchers/HomeCurrency.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// A stored number as a whole number; Null and anything that is no number count 0.
long wholeOrZero(const Variant& value) { return IsNumeric(value) ? CLng(value) : 0; }

}  // namespace

Currency CurrencyRule::homeAmount(Currency amount, const Factor& rate) const {
  if (home) return rounded(amount, 2);
  return multiplies ? rate.times(amount, 2) : rate.divides(amount, 2);
}

std::optional<CurrencyRule> readCurrencyRule(db::Connection& CN, const std::string& strBill) {
  const db::Recordset rs =
      sql::open(CN, "select iotherused,bcal from foreigncurrency where cexch_name=" + db::quoteLiteral(strBill));
  if (rs.eof()) return std::nullopt;
  return CurrencyRule{wholeOrZero(rs.field("iotherused").value()) == -1, NullToBool(rs.field("bcal").value())};
}

}  // namespace corvane
