#pragma once
// What a loan line lent and what is still open on it, as SQL expressions over its columns. A line
// settled by a bill (a cheque) stores no dblMoney but keeps its amount as its dblPreMoney, and one
// that carries its amount only in dblPreMoney stores 0: what either lent is its dblPreMoney. Every
// other line lent its dblMoney. What is open on a line is what it lent less what claims have
// repaid on it (dblReturn). The write-offs, the offer of loan lines, the loan limits and their
// warnings, and the loan reports all count by these, and the loan save counts the loan's own lines
// by the same rule before it stores them (its home amount, which the budget and the approval flow
// read).

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Money.h"

namespace corvane {

// What the line lent: its dblPreMoney where its dblMoney is Null or 0 and its dblPreMoney is not,
// else its dblMoney (Null when that is Null). `table` names (or aliases) the line table.
std::string lentOnLineSql(std::string_view table = "KX_LoanVouch_Sub");

// What a line storing `money` and `preMoney` (Null: nothing) lent, as lentOnLineSql reads it back,
// a Null counting 0.
Currency lentOnLine(const std::optional<Currency>& money, const std::optional<Currency>& preMoney);

// What is open on the line: what it lent less its dblReturn, a Null counting 0.
std::string openOnLineSql(std::string_view table = "KX_LoanVouch_Sub");

// What the loan whose head is `head` lent: what its lines lent (its dblMoney when it has no line),
// a Null counting 0; in the loan's currency.
std::string lentOnLoanSql(std::string_view head = "KX_LoanVouch");

// What is open on the loan whose head is `head`: what it lent less its dblReturn, a Null counting
// 0; in the loan's currency.
std::string openOnLoanSql(std::string_view head = "KX_LoanVouch");

}  // namespace corvane
