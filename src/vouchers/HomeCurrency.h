#pragma once
// How a voucher's amounts convert into the home currency, by its currency's row in
// foreigncurrency: iotherused -1 marks the home currency, whose amounts stay as they are and
// whose only rate is 1; bcal 1 multiplies by the voucher's rate; any other currency is divided by
// it. An amount in the home currency is rounded to the cent. The save derives a voucher's home
// amount (dblOldMoney) by this rule, and the bank bill of a payment row follows it too, so that
// limits, budgets, the approval flow and the bank read one amount. The rate itself is the
// account's (exch): a voucher's rate lies within its currency's tolerance (nerror) of the rate the
// account holds for the voucher's date, the one "hlget" answers too (a claim may carry instead the
// rate of a loan it writes off: VoucherSaveSteps::takesRate).

#include <optional>
#include <string>

#include "platform/com/Money.h"
#include "platform/com/Variant.h"

namespace corvane {

namespace db {
class Connection;
class Recordset;
}  // namespace db

class LoginContext;

struct CurrencyRule {
  bool home = false;        // iotherused -1
  bool multiplies = false;  // bcal 1
  Factor tolerance;         // nerror: how far a rate may lie from the account's; 0 when Null or below 0

  // `amount` in the home currency at `rate`, rounded to the cent; the rate of a currency that
  // is not the home currency must not be 0. Overflow (6) beyond the range of amounts.
  Currency homeAmount(Currency amount, const Factor& rate) const;
};

// The rule of the currency in the current record of `rs`, which reads foreigncurrency's iotherused,
// bcal and nerror (Null where no currency joined: a currency that multiplies nothing).
CurrencyRule currencyRuleOf(const db::Recordset& rs);

// The rule of the currency named `strBill`; nothing when no currency has that name.
std::optional<CurrencyRule> readCurrencyRule(db::Connection& connection, const std::string& strBill);

// The account's rate of the currency `strBill` for `date`, as the text of the stored rate; empty
// when the account holds none. With period rates (option iXchgRateStl of AA "TRUE") it is the
// rate of the date's period, else the day's rate, or without one the period's. The period is the
// one of the login year that holds the date, 0 when none does. Only a number above 0 is a rate: a
// row whose rate is Null, 0 or below holds none, and a day's such row leaves the period's rate.
std::string accountRate(db::Connection& connection, const LoginContext& login, const std::string& strBill,
                        const DateTime& date);

}  // namespace corvane
