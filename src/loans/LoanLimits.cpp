/*
 * Reads a borrower's KX_PersonCtrl row and his unsettled loans, then turns days, counts and limit
 * values into Currency so the loan checks compare each exactly. readLoanLimits and readOpenLoans
 * each run one query; the other functions only convert values.
 */
#include "loans/LoanLimits.h"

#include "host/LoginContext.h"
#include "platform/com/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/LoanLineAmounts.h"

namespace corvane {

namespace {

// A Null switch reads as off. The value stays a Variant, so a Null value survives until limitValue
// raises type mismatch on it.
LoanLimit limitOf(const db::Recordset& rs, const char* switchColumn, const char* valueColumn, const char* typeColumn) {
  return LoanLimit{NullToBool(rs.field(switchColumn).value()), rs.field(valueColumn).value(),
                   NullToStr(rs.field(typeColumn).value())};
}

}  // namespace

std::optional<PersonLoanLimits> readLoanLimits(db::Connection& connection, const std::string& personCode) {
  const db::Recordset rs = sql::open(
      connection,
      "SELECT blnDay, intDay, strDayCtrType, blnNumber, intNumber, strNumCtrType , blnMoney, intMoney, strMonCtrType FROM KX_PersonCtrl Where strPersonCode = " +
          db::quoteLiteral(personCode));
  // A borrower without a row gets no limits, and the caller then loads no warnings at all.
  if (rs.eof()) return std::nullopt;
  return PersonLoanLimits{limitOf(rs, "blnDay", "intDay", "strDayCtrType"),
                          limitOf(rs, "blnNumber", "intNumber", "strNumCtrType"),
                          limitOf(rs, "blnMoney", "intMoney", "strMonCtrType")};
}

OpenLoans readOpenLoans(db::Connection& connection, const LoginContext& login, const std::string& personCode,
                        const std::string& excludedGuid) {
  // What each loan still owes counts what its lines lent, a cheque's amount included.
  const std::string open = openOnLoanSql("kx_loanvouch");
  // A1 is Null when no loan matches and A3 falls back to 0. A loan with iotherused -1 counts as it
  // is. Otherwise bcal 1 multiplies by fltrate and any other bcal divides, a missing rate being 1.
  // For example, 800 at 7.1779 with bcal 1 gives 5742.32.
  std::string query =
      "SELECT MAX(DATEDIFF([day], dtLoanDate, " + db::quoteLiteral(DateToStr(Variant(login.LoginDate()), "-")) +
      ")) AS A1, COUNT(*) AS A2,isnull(sum(case isnull(iotherused,0) when -1 then " + open +
      " else (case isnull(bcal,0) when 1 then " + open + "*isnull(fltrate,1) else " + open +
      "/isnull(fltrate,1) end) end),0)as A3 from kx_loanvouch left join foreigncurrency on kx_loanvouch.strbill=foreigncurrency.cexch_name WHERE ";
  // The edited voucher is left out, so its stored amount is not counted on top of the amount the
  // form sends.
  if (!excludedGuid.empty()) query += "(GUID <> " + db::quoteLiteral(excludedGuid) + ") And ";
  query += "(blnSettle = 0) And (strLoanID = " + db::quoteLiteral(personCode) + ")";
  const db::Recordset rs = sql::open(connection, query);
  return OpenLoans{rs.field("A1").value(), CLng(rs.field("A2").value()), currencyOf(rs.field("A3").value())};
}

long voucherAgeInDays(const LoginContext& login, const std::string& voucherDate) {
  // Only the first ten characters are read, so a date with a time part gives the same age; a text
  // that is no date raises 13.
  const DateTime date = CDate(Variant(voucherDate.substr(0, 10)));
  return CLng(Variant::dbl(login.LoginDate().serial() - date.serial()));
}

Currency limitValue(const LoanLimit& limit) { return CCur(limit.value); }

Currency loanAgeInDays(long ownDays, const OpenLoans& open) {
  const Currency own = wholeNumber(ownDays);
  // With no open loan, only the voucher's own age is held against the limit.
  if (open.oldestDays.isNull()) return own;
  const Currency oldest = CCur(open.oldestDays);
  return oldest > own ? oldest : own;
}

// Scales by 10000, so a count of 2 compares as the Currency 2 against a limit read through CCur.
Currency wholeNumber(long value) { return Currency::fromScaled(static_cast<std::int64_t>(value) * 10000); }

}  // namespace corvane
