#pragma once
// Each source voucher's ledger lines balance on their own, currency by currency, before they meet
// the lines of other vouchers in one draft: in the voucher's currency exactly, and in the home
// currency once the cent that converting its lines one by one can leave is taken up by a line of
// the same voucher and currency that books no money (its expense, its income or its loan), never
// by a line that pays or receives money (that one books what the bank or the cheque paid).

#include <string>
#include <vector>

#include "posting/DraftLine.h"

namespace corvane {

// Balances `lines`, all of the voucher numbered `voucherNumber`, per currency (line.currency;
// `homeCurrency` names the home one, whose lines are not converted). For each currency the
// amounts in that currency (mdForeign, mcForeign) must balance exactly, and so must the home
// amounts of the home currency's lines. Another currency's home amounts may differ by at most a
// cent per line of that currency: the difference is taken on the last line of the currency that
// moves no money and keeps its sign after taking it (a debit line's md lowered by a surplus of
// debits and raised by a surplus of credits, a credit line's mc the other way). Anything else, or
// a difference that no such line can take, refuses the voucher: 9000, "Z7.Corvane.0662" naming
// the voucher and the totals that do not balance.
void balanceVoucherLines(std::vector<DraftLine>& lines, const std::string& homeCurrency,
                         const std::string& voucherNumber);

}  // namespace corvane
