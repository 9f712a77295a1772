#pragma once
// The check every draft ledger voucher passes before it is shown, kept or converted, whoever made
// it (makepz and its preview, or the client that edited a preview): it books what its source
// vouchers paid and received (VoucherPayments.h), and balances.
//
// - Every line that moves money (one on a money account: an account the payment-side posting
//   settings give, or one that keeps a settle style; or one that carries a cheque settle style
//   with a number) books exactly what some of its vouchers paid or received: one payment or
//   receipt, or the sum of several of the same account, side and currency that the draft merged,
//   in the home currency and in the voucher's own, on the account the settings give, on the side
//   its direction says, with a settle style (where it keeps one) of what it books. A cheque is a
//   line of its own number, settle style and account.
// - Every payment and receipt of the vouchers is booked so, once.
// - Every line names its vouchers (coutid, and VouchGUID for a merged line), all of them the
//   draft's; the lines of each voucher (of the vouchers a merged line joins, together) balance per
//   currency, in the voucher's currency and in the home currency, exactly.
// What an accountant edits otherwise stays free: the accounts and amounts of lines that move no
// money, their split, auxiliaries and texts.

#include <set>
#include <string>
#include <vector>

#include "posting/VoucherPayments.h"

namespace corvane {

namespace db {
class Connection;
}

// A line of the draft that moves money, and what it books.
struct MoneyLine {
  long inid = 0;
  std::vector<VoucherPayment> payments;
};

// Checks the draft `draftTable`, made from the vouchers `sources` (GUIDs, any case), and answers
// its lines that move money. Refusals (9000): "Z7.Corvane.0681" for a line that names no voucher
// of the draft; "Z7.Corvane.0793" naming the account, the amount and the voucher of a line that
// moves money no payment of its vouchers made; "Z7.Corvane.0792" naming the voucher and the
// amount of a payment or receipt the draft does not book as it was made; "Z7.Corvane.0662"
// naming a voucher whose lines do not balance. Database errors reach the caller.
std::vector<MoneyLine> requireDraftBooksVoucherMoney(db::Connection& connection, const std::string& draftTable,
                                                     const std::set<std::string>& sources);

}  // namespace corvane
