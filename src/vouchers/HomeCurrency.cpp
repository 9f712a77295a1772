#include "vouchers/HomeCurrency.h"

#include <cstdio>

#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// A stored number as a whole number; Null and anything that is no number count 0.
long wholeOrZero(const Variant& value) { return IsNumeric(value) ? CLng(value) : 0; }

std::string dateWith(const DateTime& date, char separator) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", date.year, separator, date.month, separator, date.day);
  return text;
}

// A held rate is a number above 0: Null, 0, a negative number or anything that is no number holds
// no rate (empty).
std::string rateHeld(const Variant& nflat) { return Factor::of(nflat).sign() > 0 ? NullToStr(nflat) : std::string(); }

// The rate held by the first row of `tsql`; empty when there is none or it holds no rate.
std::string firstRate(db::Connection& connection, const std::string& tsql, std::string_view column) {
  const db::Recordset rs = sql::open(connection, tsql);
  return rs.eof() ? std::string() : rateHeld(rs.field(column).value());
}

bool keepsPeriodRates(db::Connection& connection) {
  const db::Recordset rs =
      sql::open(connection, "Select cValue From AccInformation Where cSysID='AA' and cName='iXchgRateStl'");
  return !rs.eof() && equalsIgnoringCase(NullToStr(rs.field("cValue").value()), "TRUE");
}

long periodOf(db::Connection& connection, const LoginContext& login, const DateTime& date) {
  const std::string day = quoteLiteral(dateWith(date, '-'));
  const db::Recordset rs = sql::open(
      connection, "Select iid from vqsystem..UA_period where cAcc_id=" + quoteLiteral(login.AccountId()) +
                      " and iyear=" + SqlNum(login.LoginYear()) + " and dbegin<=" + day + " and dend>=" + day);
  return rs.eof() ? 0 : CLng(rs.field("iid").value());
}

// Period rates keep the period number in cdate as text; comparing it as text never converts the
// daily rates' 'yyyy.mm.dd' texts to numbers.
std::string periodRateQuery(const std::string& currency, long period) {
  const std::string number = std::to_string(period);
  return "select * from exch where cexch_name=" + quoteLiteral(currency) + " and itype=2 and iperiod=" + number +
         " and cdate=" + quoteLiteral(number);
}

}  // namespace

Currency CurrencyRule::homeAmount(Currency amount, const Factor& rate) const {
  if (home) return rounded(amount, 2);
  return multiplies ? rate.times(amount, 2) : rate.divides(amount, 2);
}

CurrencyRule currencyRuleOf(const db::Recordset& rs) {
  const Factor tolerance = Factor::of(rs.field("nerror").value());
  return CurrencyRule{wholeOrZero(rs.field("iotherused").value()) == -1, NullToBool(rs.field("bcal").value()),
                      tolerance.sign() < 0 ? Factor() : tolerance};
}

std::optional<CurrencyRule> readCurrencyRule(db::Connection& connection, const std::string& strBill) {
  const db::Recordset rs = sql::open(
      connection, "select iotherused,bcal,nerror from foreigncurrency where cexch_name=" + quoteLiteral(strBill));
  if (rs.eof()) return std::nullopt;
  return currencyRuleOf(rs);
}

std::string accountRate(db::Connection& connection, const LoginContext& login, const std::string& strBill,
                        const DateTime& date) {
  const long period = periodOf(connection, login, date);
  if (keepsPeriodRates(connection)) {
    return firstRate(connection, periodRateQuery(strBill, period) + " order by cexch_name, itype, iperiod, cdate",
                     "nFlat");
  }
  const std::string daily = firstRate(connection,
                                      "Select nflat from exch where cexch_name=" + quoteLiteral(strBill) +
                                          " and itype=1 and iperiod=" + std::to_string(period) +
                                          " and cdate=" + quoteLiteral(dateWith(date, '.')),
                                      "nflat");
  return daily.empty() ? firstRate(connection, periodRateQuery(strBill, period), "nFlat") : daily;
}

}  // namespace corvane
