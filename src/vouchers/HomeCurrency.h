#pragma once
// How a voucher's amounts convert into the home currency, by its currency's row in
// foreigncurrency: iotherused -1 marks the home currency, whose amounts stay as they are and
// whose only rate is 1; bcal 1 multiplies by the voucher's rate; any other currency is divided by
// it. An amount in the home currency is rounded to the cent. The save derives a voucher's home
// amount (dblOldMoney) by this rule, and the bank bill of a payment row follows it too, so that
// limits, budgets, the approval flow and the bank read one amount.

#include <optional>
#include <string>

#include "platform/com/Money.h"
#include "platform/com/Variant.h"

namespace corvane {

namespace db {
class Connection;
}

struct CurrencyRule {
  bool home = false;        // iotherused -1
  bool multiplies = false;  // bcal 1

  // `amount` in the home currency at `rate`, rounded to the cent; the rate of a currency that
  // is not the home currency must not be 0. Overflow (6) beyond the range of amounts.
  Currency homeAmount(Currency amount, const Factor& rate) const;
};

// The rule of the currency named `strBill`; nothing when no currency has that name.
std::optional<CurrencyRule> readCurrencyRule(db::Connection& CN, const std::string& strBill);

}  // namespace corvane
