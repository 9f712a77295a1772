#pragma once
// The rows a form sends for a new voucher of the demo account, one head and one line of each kind,
// which the save tests change where a case needs.

#include <string>

#include "support/VoucherTestAccount.h"

namespace corvane {

// A new petty-cash loan of department 0301.
inline Attributes newLoanHead() {
  return {{"GUID", ""},
          {"strTypeCode", "301"},
          {"strVouchID", "JK2026010009"},
          {"dtLoanDate", "2026-01-20T00:00:00"},
          {"strDepartID", "0301"},
          {"strLoanID", "0006"},
          {"strBill", "人民币"},
          {"fltRate", "1"},
          {"dblMoney", "1000"},
          {"dblOldMoney", "1000"},
          {"strUsed", "客户拜访借款"},
          {"strPersonID", "周建国"}};
}

// A loan line paid in cash.
inline Attributes loanCashLine(const std::string& amount = "1000") {
  return {{"strBalanceID", "1"}, {"dblMoney", amount}};
}

// A new office-supplies claim of department 04.
inline Attributes newClaimHead() {
  return {{"GUID", ""},
          {"strTypeCode", "202"},
          {"strVouchID", "BX2026010009"},
          {"dtLoanDate", "2026-01-20T00:00:00"},
          {"strDepartID", "04"},
          {"strLoanID", "0010"},
          {"strBill", "人民币"},
          {"fltRate", "1"},
          {"dblMoney", "999"},
          {"dblOldMoney", "999"},
          {"strUsed", "办公用品"},
          {"strPersonID", "周建国"}};
}

// A claim line of office supplies.
inline Attributes claimOfficeLine(const std::string& amount = "100") {
  return {{"strIOItem", "202"}, {"dblMoney", amount}};
}

}  // namespace corvane
