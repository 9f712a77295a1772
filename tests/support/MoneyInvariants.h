#pragma once
// What must hold of an account's money after any request, whoever sends it and in whatever
// order: checked on the rows as plain SQL reads them (MoneyState), each broken rule answered as
// one line of text.
//
// - What the bank was told stands: every bill belongs to a line marked sent (and every line marked
//   sent has one), carries the line's amount (above zero), bill number, paying bank's account and
//   receiver's account, its home amount by the currency's rule rounded to the cent as the
//   voucher's, and is confirmed exactly when the line is; while a bill exists its line keeps its
//   voucher, kind, settle style, banks, account, bill number and amount as they were when the bill
//   was made.
// - A claim's bills never come to more than it pays out, and a receipt is never one: an expense
//   claim's payments at the bank come to at most its amount less its write-offs plus its receipts,
//   an income claim's to at most its receipts less its amount and its write-offs. A loan's bills
//   never come to more than its amount. Only approved vouchers have lines at the bank; an approved
//   voucher was submitted and keeps the amount and the lines it was approved with (an
//   opening-balance loan, saved approved by its maker and never paid, aside).
// - A loan's repaid total is the sum of its lines'; a line's repaid amount is what the applied
//   write-offs of claims repaid, never below zero nor above what the line lent (its dblPreMoney
//   where it has no dblMoney, as a cheque), and no line is written off beyond what it lent by
//   applied write-offs and those of posted claims together. A write-off names
//   a line that the claim's offer lists: an approved loan of the claimant in the claim's currency
//   and rate.
// - Amounts are whole cents; a claim's (and a claim line's) home amount is its amount by the
//   currency's rule, a loan's what its lines lend (a cheque's dblPreMoney included); a voucher's
//   amount is the total of its lines' own amounts. A voucher in another currency
//   carries the account's rate for its date, within the currency's tolerance, or a claim the rate
//   of an approved loan of its claimant in its currency.
// - A ledger voucher is balanced, made from vouchers that refer to it (and a posted voucher's
//   ledger voucher exists); its lines in the home currency balance among themselves, and those of
//   another currency up to a cent per line; its bank-side lines (account `bankAccount`) book, in
//   each currency of its vouchers, the lines of those vouchers settled through the bank (and what
//   a claim wrote off of loan lines paid in advance through the bank, as by cheque), and
//   while it stands the lines its vouchers have at the bank do not change.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/MoneyState.h"

namespace corvane {

class MoneyInvariants {
 public:
  // `bankAccount`: the ledger account the posting settings give the lines settled through the
  // bank (settle styles `bankStyles`), and nothing else.
  MoneyInvariants(std::string bankAccount, std::set<std::string> bankStyles)
      : bankAccount_(std::move(bankAccount)), bankStyles_(std::move(bankStyles)) {}

  // The rules `state` breaks, one line each; empty when it keeps them all. Remembers what each new
  // bill was made from and what each new ledger voucher found at the bank, for the checks of the
  // states that follow.
  std::vector<std::string> check(const MoneyState& state);

 private:
  // What a line's bill was made from.
  struct BillFacts {
    std::string voucher, kind, style, payBank, receiverBank, receiverAccount, billId;
    std::optional<Currency> amount;
    bool operator==(const BillFacts&) const = default;
  };

  void checkBills(const MoneyState& state);
  void checkApprovedAmounts(const MoneyState& state);
  void checkClaimPayouts(const MoneyState& state);
  void checkLoanPayouts(const MoneyState& state);
  void checkLoanTotals(const MoneyState& state);
  void checkWriteOffs(const MoneyState& state);
  void checkAmounts(const MoneyState& state);
  void checkLedger(const MoneyState& state);
  void fail(std::string what) { violations_.push_back(std::move(what)); }

  std::string bankAccount_;
  std::set<std::string> bankStyles_;
  std::map<std::string, BillFacts> billFacts_;                           // by payment row
  std::map<std::string, std::string> approvedAmounts_;                   // voucher -> its amounts
  std::map<std::string, std::map<std::string, Currency>> postedAtBank_;  // batch -> line -> amount
  std::vector<std::string> violations_;
};

}  // namespace corvane
