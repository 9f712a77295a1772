#pragma once
// What a source voucher paid or received, as its ledger voucher must book it: each receipt or
// payment row of a claim, each line of a loan, and each write-off by a claim of a loan line paid
// in advance (the claim's ledger voucher books it on the account that line was paid from, by cash,
// transfer or cheque). Each is one line of the ledger voucher on a money account, in the voucher's
// currency, for its own amount converted at the voucher's rate to the cent (the amount a bank bill
// of the row was made for), on the side its direction says; a cheque's line carries its number.
// The line builders write these lines from here, and every draft is checked against it
// (DraftMoneyCheck.h), so that both read one record.

#include <string>
#include <vector>

#include "platform/com/Money.h"
#include "platform/com/Variant.h"
#include "posting/LedgerAccounts.h"

namespace corvane {

namespace db {
class Connection;
}

struct VoucherPayment {
  enum class Origin {
    ClaimRow,         // a claim's receipt (debit) or payment (credit) row
    LoanLine,         // a loan line, paid out (credit)
    PrepaidWriteOff,  // a claim's write-off of a loan line paid in advance (credit; debit when negative)
  };
  Origin origin = Origin::ClaimRow;
  std::string voucher;        // the source voucher's GUID, in upper case (the claim's for a write-off)
  std::string voucherNumber;  // its number
  std::string row;            // the row's GUID (the loan line's for a write-off), in upper case
  LedgerAccount account;      // the payment-side account the posting settings give it
  std::string currency;       // the currency of the amount (the loan's for a write-off)
  Variant rate;               // the rate it is converted at (the loan's for a write-off)
  Currency foreign;           // in its currency, on its side
  Currency home;              // converted and rounded to the cent, on its side
  bool debit = false;
  std::string settleStyle, settleName;
  std::string billNumber;  // as stored: a cheque's number, a transfer's reference, or empty
  // A claim's row or write-off of a bill settle style with a number: one cheque of the cheque book,
  // whose line carries its number. (A loan's cheque is started at its approval; its line has none.)
  bool cheque = false;

  bool movesMoney() const { return foreign != Currency() || home != Currency(); }
};

// What the voucher `guid` of kind `kind` ('1' income claim, '2' expense claim, '3' loan) paid or
// received, in the order its rows were entered: a claim's rows, then its write-offs of lines paid
// in advance; a loan's lines. Rows whose currency the account does not know are left out, as the
// ledger lines of such a voucher are. A rate of 0 for a currency that divides by it refuses
// (9000, "Z7.Corvane.0660" naming the voucher). Database errors reach the caller.
std::vector<VoucherPayment> paymentsOf(db::Connection& connection, const std::string& guid, char kind);

}  // namespace corvane
