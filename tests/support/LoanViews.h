#pragma once
// What the loan views show of what is open on loans, asked for as a client asks, through the
// request classes and as the administrator: the alert list and the aging report by borrower of
// every loan ("loanalertdata", "loanagedata"), the limits' count of what borrowers owe
// ("CheckLoanXY") and offers of loan lines to write off ("GetLoanInfo"). MoneyInvariants compares
// them with what is open on each loan.

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/CaseAccount.h"
#include "support/MoneyInvariants.h"

namespace corvane {

class LoanViews {
 public:
  // `date` is the login date; the limits read only borrowers whose amount limit is switched on.
  LoanViews(const CaseAccount& account, DateTime date) : account_(account), date_(date) {}

  // The alert list and the aging report of every loan, the limits of `borrowers` and the offers of
  // `offers` (borrower, currency, rate), in one request per class. What a view answers that cannot
  // be read is added to `unreadable`.
  LoanViewFigures read(const std::set<std::string>& borrowers,
                       const std::set<std::tuple<std::string, std::string, std::string>>& offers,
                       std::vector<std::string>& unreadable) const;

 private:
  const CaseAccount& account_;
  DateTime date_;
};

}  // namespace corvane
