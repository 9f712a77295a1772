/*
 * Balances one voucher's draft lines currency by currency. balanceVoucherLines collects the
 * distinct currencies and hands each one to balanceCurrency. balanceCurrency totals the foreign
 * and home sides, calls refuse (which always throws) when the totals cannot be reconciled, or
 * passes a small home-currency difference to takeDifference for one line.
 */
#include "posting/VoucherBalance.h"

#include <set>

#include "platform/com/Money.h"
#include "request/Messages.h"

namespace corvane {

namespace {

[[noreturn]] void refuse(const std::string& voucherNumber, Currency debit, Currency credit,
                         const std::string& currency) {
  raiseMessage("Z7.Corvane.0662", voucherNumber, twoDecimals(debit) + " " + currency,
               twoDecimals(credit) + " " + currency);
}

// Takes `difference` (debits less credits) on `line`, if it keeps its sign.
bool takeDifference(DraftLine& line, Currency difference) {
  // For example, a surplus of debits of 0.01 lowers a debit line's md from 0.22 to 0.21 and raises
  // a credit line's mc from 0.50 to 0.51.
  Currency& amount = line.debit ? line.md : line.mc;
  const Currency taken = line.debit ? amount - difference : amount + difference;
  // A line is skipped when its new amount would be zero or would change sign, for example md 0.01
  // less 0.01. The caller then tries an earlier line.
  if (taken == Currency() || (taken < Currency()) != (amount < Currency())) return false;
  amount = taken;
  return true;
}

void balanceCurrency(std::vector<DraftLine>& lines, const std::string& currency, bool home,
                     const std::string& voucherNumber, const std::string& homeCurrency) {
  Currency foreignDebit, foreignCredit, debit, credit;
  std::int64_t count = 0;
  for (const DraftLine& line : lines) {
    if (line.currency != currency) continue;
    foreignDebit = foreignDebit + line.mdForeign;
    foreignCredit = foreignCredit + line.mcForeign;
    debit = debit + line.md;
    credit = credit + line.mc;
    ++count;
  }
  // Foreign totals must match to the last unit. The home-currency cent allowance never applies to
  // them.
  if (foreignDebit != foreignCredit) refuse(voucherNumber, foreignDebit, foreignCredit, currency);
  const Currency difference = debit - credit;
  if (difference == Currency()) return;
  const Currency magnitude = difference < Currency() ? -difference : difference;
  // The allowance is one cent for each line of the currency, so four lines allow up to 0.04. The
  // home currency itself allows no difference at all.
  if (home || magnitude > Currency::fromScaled(100 * count)) refuse(voucherNumber, debit, credit, homeCurrency);
  // Walks backwards from the last line, so the latest eligible line takes the difference. Lines
  // that move money are never touched.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->currency == currency && !line->movesMoney && takeDifference(*line, difference)) return;
  }
  // Reached only when no eligible line can take the difference.
  refuse(voucherNumber, debit, credit, homeCurrency);
}

}  // namespace

void balanceVoucherLines(std::vector<DraftLine>& lines, const std::string& homeCurrency,
                         const std::string& voucherNumber) {
  std::set<std::string> currencies;
  for (const DraftLine& line : lines) currencies.insert(line.currency);
  for (const std::string& currency : currencies) {
    balanceCurrency(lines, currency, currency == homeCurrency, voucherNumber, homeCurrency);
  }
}

}  // namespace corvane
