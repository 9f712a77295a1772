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
//   of an approved loan of its claimant in its currency, as the loans stand when the claim is first
//   seen with that rate and date (the loan may be settled, un-approved or deleted later).
// - A ledger voucher is made from vouchers that refer to it (and a posted voucher's ledger voucher
//   exists), and while it stands the lines its vouchers have at the bank do not change. It books
//   what its vouchers paid and received: each line on a money account (the account a settle style
//   pays from, `PostingAccounts::money`) books one payment or receipt of its vouchers (a loan's
//   line, a claim's receipt or payment row, a claim's write-off of a loan line paid in advance, on
//   the account that line was paid from), on the side its direction says, in the voucher's
//   currency and its home amount: for a row at the net bank exactly what its bill says (iAmount_f,
//   iAmount). Where the vouchers' lines may have been merged, a line may book the sum of several of
//   one account, side and currency; each payment and receipt is booked once, and a cheque (a bill
//   settle style with a number) is a line of its own, which carries its number. The lines balance
//   per currency, in the voucher's currency and in the home currency exactly, the cent of
//   converting them taken on the voucher's own lines: per source voucher, or where lines may have
//   been merged (the ledger keeps of a merged line only its last voucher), per ledger voucher.
// - Each cheque line of a standing ledger voucher is one cheque of the cheque book (its number,
//   ignoring case) on the line's account: a claim's own cheque written, for exactly what the line
//   books; a loan's cheque, started when the loan was approved, for what the loan line lent, and
//   the lines that book it together no more than that. A cheque that a killed request left waiting
//   for the book, not refused, counts as the book's.
// - Nobody has received more than the expenses of their claims plus what is still open on their
//   loans, per person and currency, in that currency. What a person received is the money paid out
//   to them less what came back: the lines of their approved loans that paid at the loan (their
//   dblMoney; a line paid in advance, a cheque or an amount carried as dblPreMoney, pays when a
//   claim writes it off), and of their claims the payment rows that the bank was asked to pay (a
//   bill not rejected) or a standing ledger voucher books, less the receipt rows such a voucher
//   books, plus the write-offs it books of lines paid in advance. The claims that count are the
//   approved ones and those whose write-offs are applied to loans. Their expenses are an expense
//   claim's amount, less an income claim's; what is open on a loan is what its lines lent less what
//   was repaid on them (LoanLineAmounts.h); and a claim that is still to take money in, by its
//   receipt rows or because it writes off more than it spends, counts what has not come yet: the
//   larger of its receipts and its write-offs less its expenses, less the receipts booked.
// - The ledger's loan account (`PostingAccounts::loan`) holds, per borrower and currency, what is
//   open on the lines of their posted loans that paid at the loan (a line paid in advance never
//   reaches it: its write-offs book the money account it is paid from), as far as posted claims
//   repaid it: what those lines lent less what was repaid on them, plus what claims not posted
//   repaid, less what posted claims wrote off of loans not posted; in the loan's currency and in
//   the home currency, each line and write-off converted at the loan's rate as its voucher books it.
// - What is open on each loan (lent less repaid) is what the loan views show (checkLoanViews): the
//   alert list and the aging report of every loan; the limits of the loans not settled, and the
//   offers of the lines not settled (a line written off in full, or marked used, is settled with
//   whatever it did not repay).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/MoneyState.h"

namespace corvane {

// The ledger accounts the posting settings give: the money account each settle style pays from
// and receives on, and the loan account the loans book their lines on.
struct PostingAccounts {
  std::map<std::string, std::string> money;  // by settle style
  std::string loan;
};

// What the loan views show of what is open on loans (support/LoanViews.h), each where it was read.
struct LoanViewFigures {
  // "loanalertdata" of every loan: what is outstanding (dbllack) on each, by GUID.
  std::optional<std::map<std::string, Currency>> alerted;
  // "loanagedata" grouped by borrower, over every loan: what each borrower has outstanding (a
  // borrower with nothing outstanding has no row).
  std::optional<std::map<std::string, Currency>> aged;
  // "CheckLoanXY": what each borrower asked for owes on his unsettled loans, in the home currency,
  // to the cent.
  std::map<std::string, Currency> owed;
  // "GetLoanInfo": the offers asked for, by borrower, currency and rate, and what each line they
  // list shows left open (dblRetLeave), by GUID.
  std::set<std::tuple<std::string, std::string, std::string>> offers;
  std::map<std::string, Currency> offered;
};

class MoneyInvariants {
 public:
  explicit MoneyInvariants(PostingAccounts accounts);

  // The rules `state` breaks, one line each; empty when it keeps them all. Remembers what each new
  // bill was made from and what each new ledger voucher found at the bank, for the checks of the
  // states that follow.
  std::vector<std::string> check(const MoneyState& state);

  // The lines of the ledger voucher of `batch` may book merged lines of its vouchers (a merged
  // draft, or an edited one): they balance together rather than voucher by voucher.
  void allowMergedLines(const std::string& batch) { mergedBatches_.insert(batch); }

  // Where `views` show something other than what is open on a loan (lent less repaid), one line
  // each: a loan's outstanding amount in the alert list, a borrower's in the aging report, a
  // borrower's loans not settled in the limits (in the home currency, each at its own rate), a line
  // an offer lists with another amount, or a line not settled that it leaves out.
  std::vector<std::string> checkLoanViews(const MoneyState& state, const LoanViewFigures& views);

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
  void checkLedgerMoney(const MoneyState& state, const std::string& batch);
  void checkLedgerBalance(const MoneyState& state, const std::string& batch);
  void checkCheques(const MoneyState& state);
  void checkReceived(const MoneyState& state);
  void checkLoanAccount(const MoneyState& state);
  void fail(std::string what) { violations_.push_back(std::move(what)); }

  PostingAccounts accounts_;
  std::set<std::string> moneyAccounts_;
  std::set<std::string> mergedBatches_;
  std::map<std::string, BillFacts> billFacts_;                           // by payment row
  std::map<std::string, std::string> approvedAmounts_;                   // voucher -> its amounts
  std::map<std::string, std::string> claimRates_;                        // claim -> the rate and date it was seen with
  std::map<std::string, std::map<std::string, Currency>> postedAtBank_;  // batch -> line -> amount
  std::vector<std::string> violations_;
};

}  // namespace corvane
