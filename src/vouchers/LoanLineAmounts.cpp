/*
 * Builds SQL for what loan lines and whole loans lent and still have open, plus a C++ mirror of
 * the line rule. The loan expressions nest the line expression, so all of them share its
 * dblPreMoney fallback.
 */
#include "vouchers/LoanLineAmounts.h"

namespace corvane {

std::string lentOnLineSql(std::string_view table) {
  const std::string money = std::string(table) + ".dblMoney";
  const std::string preMoney = std::string(table) + ".dblPreMoney";
  return "(case when isnull(" + money + ",0)=0 and isnull(" + preMoney + ",0)<>0 then " + preMoney + " else " + money +
         " end)";
}

Currency lentOnLine(const std::optional<Currency>& money, const std::optional<Currency>& preMoney) {
  const Currency own = money.value_or(Currency());
  const Currency prepaid = preMoney.value_or(Currency());
  // Example: a Null money with a preMoney of 300 gives 300, and a money of 0 with a Null preMoney
  // gives 0.
  return own == Currency() && prepaid != Currency() ? prepaid : own;
}

std::string openOnLineSql(std::string_view table) {
  return "(isnull(" + lentOnLineSql(table) + ",0)-isnull(" + std::string(table) + ".dblReturn,0))";
}

std::string lentOnLoanSql(std::string_view head) {
  const std::string loan(head);
  // Sum over no lines is Null, so the outer isnull falls back to the head's dblMoney only for a
  // loan that has no lines.
  return "isnull((Select Sum(isnull(" + lentOnLineSql() +
         ",0)) From KX_LoanVouch_Sub Where KX_LoanVouch_Sub.MGuid = " + loan + ".GUID),isnull(" + loan +
         ".dblMoney,0))";
}

std::string openOnLoanSql(std::string_view head) {
  return "(" + lentOnLoanSql(head) + "-isnull(" + std::string(head) + ".dblReturn,0))";
}

}  // namespace corvane
