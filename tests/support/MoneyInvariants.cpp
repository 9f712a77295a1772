/*
 * Checks a money state against a set of rules and returns one message per breach. check() clears
 * violations_ and runs each check in turn, every one adding its messages through fail().
 * billFacts_, approvedAmounts_, claimRates_ and postedAtBank_ outlive a call, so each check also
 * compares the state with what it recorded on earlier calls, and each of these maps except
 * claimRates_ drops the entries whose bill, approval or batch is gone. Batches listed in
 * mergedBatches_ are compared by totals per account instead of line by line. checkLoanViews is a
 * separate entry point that compares figures the loan views report with what is open on each loan.
 */
#include "support/MoneyInvariants.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"

namespace corvane {

namespace {

// Absent amounts print as "Null" in messages, so a missing amount and a zero amount read
// differently.
std::string shown(const std::optional<Currency>& amount) { return amount ? amount->toString() : "Null"; }

// Example: a scaled value of 12300 passes and 12345 fails.
bool wholeCents(Currency amount) { return amount.scaled() % 100 == 0; }

// Voucher number and GUID side by side, so a message names a voucher even when two vouchers share
// a number.
std::string voucherLabel(const std::string& number, const std::string& guid) { return number + " " + guid; }

// The sum of `amounts`, Null counting 0.
Currency sumOf(const std::vector<std::optional<Currency>>& amounts) {
  // A default Currency serves as zero in this sum and in every comparison in this file.
  Currency total;
  // Example: 5, Null and 3 sum to 8.
  for (const std::optional<Currency>& amount : amounts) total = total + amount.value_or(Currency());
  return total;
}

// Whether the claim carries the rate of an approved loan of its claimant in its currency, which it
// may carry whatever the account's rate for its date.
bool carriesLoanRate(const MoneyState& state, const Claim& claim) {
  // Only approved loans (auditor set) count, and person, currency and rate must all match exactly.
  return std::any_of(state.loans.begin(), state.loans.end(), [&](const Loan& loan) {
    return !loan.auditor.empty() && loan.person == claim.person && loan.currency == claim.currency &&
           loan.rate == claim.rate;
  });
}

}  // namespace

// Keeps only the account names of the style-to-account map, so checkLedgerMoney can tell a
// money-account line by its account alone.
MoneyInvariants::MoneyInvariants(PostingAccounts accounts) : accounts_(std::move(accounts)) {
  for (const auto& [style, account] : accounts_.money) moneyAccounts_.insert(account);
}

// The result holds only this call's messages. The persistent maps are updated as a side effect, so
// calling check twice on the same state can report fewer breaches the second time, never more.
std::vector<std::string> MoneyInvariants::check(const MoneyState& state) {
  violations_.clear();
  checkBills(state);
  checkApprovedAmounts(state);
  checkClaimPayouts(state);
  checkLoanPayouts(state);
  checkLoanTotals(state);
  checkWriteOffs(state);
  checkAmounts(state);
  checkLedger(state);
  checkReceived(state);
  return violations_;
}

// Each bank bill must belong to a loan line or claim line whose fields it repeats. The line's
// facts are recorded per payment row, so editing a line after its bill exists is reported on every
// later call while the bill stands.
void MoneyInvariants::checkBills(const MoneyState& state) {
  // Payment rows that have a bill in this state. Used below to prune billFacts_ and to find lines
  // marked sent without a bill.
  std::set<std::string> billed;
  for (const BankBill& bill : state.bills) {
    billed.insert(bill.payRow);
    const Loan* loan = nullptr;
    const Claim* claim = nullptr;
    // Loan lines are searched first. A claim line is looked up only when no loan line matches, so
    // a row found in both is treated as a loan line.
    const LoanLine* loanLine = state.loanLine(bill.payRow, &loan);
    const ClaimLine* claimLine = loanLine ? nullptr : state.claimLine(bill.payRow, &claim);
    const std::string label = "the bill of payment row " + bill.payRow;
    if (!loanLine && !claimLine) {
      fail(label + " belongs to no loan line or claim line");
      continue;
    }
    // Loan lines name the receiver through bankName/bankAcc, claim lines through recBank/recAcc.
    // The kind is "loan", or "receipt" or "payment" from the claim line's receipt flag.
    const BillFacts facts =
        loanLine
            ? BillFacts{loan->guid,        "loan",           loanLine->style, loanLine->payBank, loanLine->bankName,
                        loanLine->bankAcc, loanLine->billId, loanLine->money}
            : BillFacts{claim->guid,        claimLine->receipt ? "receipt" : "payment",
                        claimLine->style,   claimLine->payBank,
                        claimLine->recBank, claimLine->recAcc,
                        claimLine->billId,  claimLine->money};
    const std::string& payId = loanLine ? loanLine->payId : claimLine->payId;
    const bool netOk = loanLine ? loanLine->netOk : claimLine->netOk;
    const std::string& currency = loanLine ? loan->currency : claim->currency;
    const std::string& rate = loanLine ? loan->rate : claim->rate;
    // An empty payId means the line was never marked sent, yet it already has a bill.
    if (payId.empty()) fail(label + " is for a line not marked sent");
    // A Null amount fails here as well as a zero or negative one.
    if (!facts.amount || *facts.amount <= Currency()) fail(label + " is for a line of no amount above zero");
    // Optionals are compared, so a Null bill amount matches only a Null line amount.
    if (bill.amount != facts.amount) {
      fail(label + " asks " + shown(bill.amount) + ", its line reads " + shown(facts.amount));
    }
    if (bill.noteNo != facts.billId) fail(label + " has bill number " + bill.noteNo + ", its line " + facts.billId);
    if (bill.receiverAccount != facts.receiverAccount) {
      fail(label + " pays account " + bill.receiverAccount + ", its line names " + facts.receiverAccount);
    }
    // A pay bank with no entry in bankAccounts fails the same way as a bill that pays from the
    // wrong account.
    const auto payAccount = state.bankAccounts.find(facts.payBank);
    if (payAccount == state.bankAccounts.end() || bill.payAccount != payAccount->second) {
      fail(label + " pays from " + bill.payAccount + ", its line's bank is " + facts.payBank);
    }
    // Skipped when the line has no amount, since there is nothing to convert; the expected value
    // comes from homeAmount with the voucher's currency and rate.
    if (facts.amount && bill.homeAmount != state.homeAmount(*facts.amount, currency, rate, 2)) {
      fail(label + " has the home amount " + shown(bill.homeAmount) + " for " + facts.amount->toString() + " " +
           currency + " at " + rate);
    }
    // A bill in state 1 must sit on a line whose netOk is set, and any other state on a line whose
    // netOk is clear.
    if ((bill.state == 1) != netOk)
      fail(label + " is in state " + std::to_string(bill.state) + ", its line's blnNetOK differs");
    // emplace keeps the facts seen first for this row, so later calls compare against the line as
    // it was when its bill first appeared, not as of the previous call.
    const auto [known, made] = billFacts_.emplace(bill.payRow, facts);
    if (!made && !(known->second == facts)) {
      fail(label + " was made from a line of " + known->second.voucher + " (" + known->second.kind + ", style " +
           known->second.style + ", " + shown(known->second.amount) + ", account " + known->second.receiverAccount +
           ", bill number " + known->second.billId + "); the line is now of " + facts.voucher + " (" + facts.kind +
           ", style " + facts.style + ", " + shown(facts.amount) + ", account " + facts.receiverAccount +
           ", bill number " + facts.billId + ")");
    }
  }
  // Rows whose bill has gone are forgotten, so a new bill on the same row starts from a fresh
  // record.
  std::erase_if(billFacts_, [&](const auto& entry) { return !billed.contains(entry.first); });

  // The reverse direction: every loan or claim line with a payId needs a bill on its GUID.
  for (const Loan& loan : state.loans) {
    for (const LoanLine& line : loan.lines) {
      if (!line.payId.empty() && !billed.contains(line.guid)) {
        fail("loan line " + line.guid + " of " + loan.vouchId + " is marked sent without a bill");
      }
    }
  }
  for (const Claim& claim : state.claims) {
    for (const ClaimLine& line : claim.lines) {
      if (!line.payId.empty() && !billed.contains(line.guid)) {
        fail("claim line " + line.guid + " of " + claim.vouchId + " is marked sent without a bill");
      }
    }
  }
}

// Records a text of each approved voucher's total and line amounts the first time it is seen
// approved, and reports any later change while it stays approved.
void MoneyInvariants::checkApprovedAmounts(const MoneyState& state) {
  std::set<std::string> approved;
  // Every approved voucher must also be submitted. The first amounts text recorded under a GUID is
  // the one later calls compare against.
  const auto keep = [&](const std::string& guid, const std::string& label, bool submitted, const std::string& amounts) {
    if (!submitted) fail(label + " is approved, but was never submitted");
    approved.insert(guid);
    const auto [known, made] = approvedAmounts_.emplace(guid, amounts);
    if (!made && known->second != amounts) {
      fail(label + " was approved with " + known->second + " and now reads " + amounts);
    }
  };
  for (const Loan& loan : state.loans) {
    // An opening-balance loan is saved approved by its maker, who stays its maker when it is saved
    // again as an ordinary loan: it is never paid nor posted, and may change while nothing is
    // written off.
    const bool savedApproved = loan.opening || (!loan.maker.empty() && loan.batch.empty());
    // Loans that are not approved, or that were saved approved, are never recorded, and the
    // pruning below drops any earlier record of them.
    if (loan.auditor.empty() || savedApproved) continue;
    // The text holds the total and each line's amount in order, Null for a missing one, so
    // changing the total, any line amount or the number of lines changes it.
    std::string amounts = loan.money.toString() + " in lines";
    for (const LoanLine& line : loan.lines) amounts += " " + shown(line.money);
    keep(loan.guid, "loan " + voucherLabel(loan.vouchId, loan.guid), loan.submitted, amounts);
  }
  for (const Claim& claim : state.claims) {
    // Claims are tracked through their item lines, not their payment lines.
    if (claim.auditor.empty()) continue;
    std::string amounts = claim.money.toString() + " in lines";
    for (const ItemLine& item : claim.items) amounts += " " + item.money.toString();
    keep(claim.guid, "claim " + voucherLabel(claim.vouchId, claim.guid), claim.submitted, amounts);
  }
  // An approval that is withdrawn drops its record, so re-approving with new amounts sets a fresh
  // baseline instead of failing.
  std::erase_if(approvedAmounts_, [&](const auto& entry) { return !approved.contains(entry.first); });
}

// A claim with lines at the bank must be approved and must not send more to the bank than it pays
// out.
void MoneyInvariants::checkClaimPayouts(const MoneyState& state) {
  for (const Claim& claim : state.claims) {
    Currency atTheBank;
    Currency receipts;
    bool anyAtTheBank = false;
    const std::string label = "claim " + voucherLabel(claim.vouchId, claim.guid);
    for (const ClaimLine& line : claim.lines) {
      // Receipts count whether or not they are at the bank.
      if (line.receipt) receipts = receipts + line.money.value_or(Currency());
      const BankBill* bill = state.bill(line.guid);
      // Only lines that have a bill count toward what is at the bank.
      if (!bill) continue;
      anyAtTheBank = true;
      // The bank pays every bill it is handed: money received is never one.
      if (line.receipt) fail(label + " has a receipt at the bank");
      // The bill's amount is summed, not the line's, with a Null bill amount counting 0.
      if (!line.receipt) atTheBank = atTheBank + bill->amount.value_or(Currency());
    }
    // Claims with nothing at the bank are not checked at all, approved or not.
    if (!anyAtTheBank) continue;
    if (claim.auditor.empty()) fail(label + " has lines at the bank but is not approved");
    Currency writtenOff;
    // Write-offs count in full here, whether or not they were applied.
    for (const WriteOff& writeOff : claim.writeOffs) writtenOff = writtenOff + writeOff.amount;
    // An income claim takes in its amount and its write-offs: it pays out what its receipts bring
    // beyond them.
    const Currency paysOut = claim.income() ? receipts - claim.money - writtenOff : claim.money - writtenOff + receipts;
    // Write-offs may pass a claim's amount while it waits for the claimant to pay the rest back; it
    // then sends nothing out.
    if (atTheBank > Currency() && atTheBank > paysOut) {
      // Examples: an expense claim of 300 with 100 written off and no receipts pays out 200, so
      // bills of 250 fail. An income claim with receipts of 500, amount 300 and 50 written off
      // pays out 150. Zero at the bank never fails, even when paysOut is negative.
      fail(label + " has " + atTheBank.toString() + " at the bank, but pays out " + paysOut.toString() + " (amount " +
           claim.money.toString() + ", written off " + writtenOff.toString() + ", receipts " + receipts.toString() +
           ")");
    }
  }
}

// A loan with lines at the bank must be approved, and its bills together must not pass the loan's
// amount.
void MoneyInvariants::checkLoanPayouts(const MoneyState& state) {
  for (const Loan& loan : state.loans) {
    Currency atTheBank;
    bool anyAtTheBank = false;
    for (const LoanLine& line : loan.lines) {
      if (const BankBill* bill = state.bill(line.guid)) {
        anyAtTheBank = true;
        atTheBank = atTheBank + bill->amount.value_or(Currency());
      }
    }
    if (!anyAtTheBank) continue;
    const std::string label = "loan " + voucherLabel(loan.vouchId, loan.guid);
    if (loan.auditor.empty()) fail(label + " has lines at the bank but is not approved");
    // Example: a loan of 1000 with bills of 600 and 500 fails at 1100.
    if (atTheBank > loan.money) {
      fail(label + " has " + atTheBank.toString() + " at the bank, more than its " + loan.money.toString());
    }
  }
}

// For each loan line, repaid must lie between zero and what the line lent, and must equal its
// applied write-offs. Write-offs that are applied or sit on posted claims must not pass what the
// line lent, and the loan's repaid must equal the sum of its lines.
void MoneyInvariants::checkLoanTotals(const MoneyState& state) {
  for (const Loan& loan : state.loans) {
    const std::string label = "loan " + voucherLabel(loan.vouchId, loan.guid);
    Currency linesRepaid;
    for (const LoanLine& line : loan.lines) {
      linesRepaid = linesRepaid + line.repaid;
      const Currency amount = line.lent();
      const std::string lineLabel = label + " line " + line.guid + " of " + amount.toString();
      // lent() is the bound here, not money, so a line paid in advance can be repaid up to its
      // preMoney.
      if (line.repaid < Currency() || line.repaid > amount) fail(lineLabel + " has repaid " + line.repaid.toString());
      Currency applied;
      Currency booked;
      for (const Claim& claim : state.claims) {
        for (const WriteOff& writeOff : claim.writeOffs) {
          if (writeOff.line != line.guid) continue;
          // Comparing the optional with false holds only when used has a value and that value is
          // false; an empty or true used is not applied here.
          const bool appliedHere = writeOff.used == false;
          if (appliedHere) applied = applied + writeOff.amount;
          // A write-off on a posted claim (non-empty batch) is booked even when not applied here.
          if (appliedHere || !claim.batch.empty()) booked = booked + writeOff.amount;
        }
      }
      if (line.repaid != applied) {
        fail(lineLabel + " has repaid " + line.repaid.toString() + ", but the applied write-offs come to " +
             applied.toString());
      }
      // Example: a line lent 100, with 60 applied and a further 50 on a posted claim, is booked
      // 110 and fails.
      if (booked > amount) {
        fail(lineLabel + " is written off " + booked.toString() + " by applied write-offs and posted claims");
      }
    }
    // Checked even when a line already failed above, so a mismatch between the loan and its lines
    // is reported on its own.
    if (loan.repaid != linesRepaid) {
      fail(label + " has repaid " + loan.repaid.toString() + ", its lines " + linesRepaid.toString());
    }
  }
}

// Each write-off must name an existing line of an approved loan with the claim's person, currency
// and rate, the same keys under which offers are listed.
void MoneyInvariants::checkWriteOffs(const MoneyState& state) {
  for (const Claim& claim : state.claims) {
    for (const WriteOff& writeOff : claim.writeOffs) {
      const std::string label = "the write-off of " + writeOff.amount.toString() + " by claim " +
                                voucherLabel(claim.vouchId, claim.guid) + " on loan line " + writeOff.line;
      const Loan* loan = nullptr;
      if (!state.loanLine(writeOff.line, &loan)) {
        // A write-off whose line cannot be found gets this message and nothing else.
        fail(label + " names no loan line");
      } else if (loan->auditor.empty() || loan->person != claim.person || loan->currency != claim.currency ||
                 loan->rate != claim.rate) {
        fail(label + " names a line of loan " + loan->vouchId + " (" + loan->person + ", " + loan->currency + " at " +
             loan->rate + (loan->auditor.empty() ? ", not approved" : "") + ") that the claim's offer does not list");
      }
    }
  }
}

// Amounts must be whole cents. Home amounts must equal homeAmount of their foreign amounts, and
// rates must lie within the currency's tolerance of the account's rate on the voucher date.
void MoneyInvariants::checkAmounts(const MoneyState& state) {
  // Reports any amount that wholeCents rejects, named by the caller's label.
  const auto cents = [&](Currency amount, const std::string& what) {
    if (!wholeCents(amount)) fail(what + " is " + amount.toString() + ", not whole cents");
  };
  // Checks a rate against the account's rate for the date, within the currency's tolerance.
  const auto accountRate = [&](const std::string& currency, const std::string& rate, const DateTime& date,
                               const std::string& what) {
    const auto found = state.currencies.find(currency);
    // An unknown currency is not reported here, and the home currency needs no rate check.
    if (found == state.currencies.end() || found->second.home) return;
    // An empty held rate means the account has no rate for that date, which fails even when any
    // rate would do.
    const std::string held = state.accountRate(currency, date);
    if (held.empty() || !Factor::of(Variant(rate)).within(Factor::of(Variant(held)), found->second.tolerance)) {
      fail(what + " is in " + currency + " at " + rate + ", the account's rate for " + date.toString() + " is " +
           (held.empty() ? "none" : held));
    }
  };
  // Compares a stored home amount with homeAmount recomputed from the foreign amount, currency and
  // rate.
  const auto home = [&](Currency home, Currency amount, const std::string& currency, const std::string& rate,
                        const std::string& what) {
    const Currency expected = state.homeAmount(amount, currency, rate, 2);
    if (home != expected) {
      fail(what + " is " + home.toString() + " in the home currency, for " + amount.toString() + " " + currency +
           " at " + rate + " (" + expected.toString() + ")");
    }
  };
  for (const Loan& loan : state.loans) {
    const std::string label = "loan " + voucherLabel(loan.vouchId, loan.guid);
    cents(loan.money, label + " dblMoney");
    cents(loan.homeMoney, label + " dblOldMoney");
    // What a loan is worth is what its lines lend, a cheque's dblPreMoney included.
    Currency lent = loan.lines.empty() ? loan.money : Currency();
    for (const LoanLine& line : loan.lines) lent = lent + line.lent();
    home(loan.homeMoney, lent, loan.currency, loan.rate, label);
    accountRate(loan.currency, loan.rate, loan.date, label);
    // Line amounts are collected as optionals so Null lines can be told apart from zero lines
    // below.
    std::vector<std::optional<Currency>> lineAmounts;
    for (const LoanLine& line : loan.lines) {
      lineAmounts.push_back(line.money);
      if (line.money) cents(*line.money, label + " line dblMoney");
      cents(line.preMoney, label + " line dblPreMoney");
    }
    const bool everyLineHasAmount =
        std::all_of(lineAmounts.begin(), lineAmounts.end(), [](const auto& amount) { return amount.has_value(); });
    const Currency linesTotal = sumOf(lineAmounts);
    if (!loan.lines.empty() && (linesTotal > loan.money || (everyLineHasAmount && linesTotal != loan.money))) {
      fail(label + " has the amount " + loan.money.toString() + ", its lines " + linesTotal.toString());
    }
  }
  for (const Claim& claim : state.claims) {
    const std::string label = "claim " + voucherLabel(claim.vouchId, claim.guid);
    cents(claim.money, label + " dblMoney");
    cents(claim.homeMoney, label + " dblOldMoney");
    home(claim.homeMoney, claim.money, claim.currency, claim.rate, label);
    // Key used to detect a change in the claim's currency, rate or date since the last call.
    const std::string rateAndDate = claim.currency + " " + claim.rate + " " + claim.date.toString();
    const auto seen = claimRates_.find(claim.guid);
    // The account rate is checked only when the claim is new or its key changed, and only when no
    // approved loan of the claimant carries that rate. A later change in the account's rates never
    // flags an unchanged claim.
    if ((seen == claimRates_.end() || seen->second != rateAndDate) && !carriesLoanRate(state, claim)) {
      accountRate(claim.currency, claim.rate, claim.date, label);
    }
    // Recorded even when the rate failed, so the same failure is not repeated unless the claim
    // changes again.
    claimRates_[claim.guid] = rateAndDate;
    Currency itemsTotal;
    for (const ItemLine& item : claim.items) {
      itemsTotal = itemsTotal + item.money;
      cents(item.money, label + " item line dblMoney");
      home(item.homeMoney, item.money, claim.currency, claim.rate, label + " item line");
    }
    // A claim without item lines is not compared with its items.
    if (!claim.items.empty() && itemsTotal != claim.money) {
      fail(label + " has the amount " + claim.money.toString() + ", its item lines " + itemsTotal.toString());
    }
    for (const ClaimLine& line : claim.lines) {
      if (line.money) cents(*line.money, label + " receipt or payment line dblMoney");
    }
    for (const WriteOff& writeOff : claim.writeOffs) cents(writeOff.amount, label + " write-off dblJE");
  }
  // A Null bill amount is skipped here; checkBills already fails it.
  for (const BankBill& bill : state.bills) {
    if (bill.amount) cents(*bill.amount, "the bill of " + bill.payRow + " iAmount_f");
  }
}

namespace {

// A cheque number as it is compared: the blanks around it (ASCII and ideographic) taken off, in
// upper case.
std::string chequeKey(const std::string& number) {
  // The loop repeats until a pass removes nothing, so ASCII blanks and ideographic spaces mixed in
  // any order are all trimmed. Example: an ASCII blank, an ideographic space and another blank
  // before "ab" take two passes and leave "AB".
  std::string_view text = number;
  // Matched as its UTF-8 bytes, so only UTF-8 text has it trimmed.
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1), trimmed = true;
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1), trimmed = true;
    if (text.starts_with(kIdeographicSpace)) text.remove_prefix(kIdeographicSpace.size()), trimmed = true;
    if (text.ends_with(kIdeographicSpace)) text.remove_suffix(kIdeographicSpace.size()), trimmed = true;
  }
  // Upper-casing only ASCII letters makes numbers that differ in ASCII case share one key.
  return toUpperAscii(text);
}

// The currency a ledger line of a voucher in `currency` carries: empty for the home currency.
std::optional<std::string> ledgerCurrency(const MoneyState& state, const std::string& currency) {
  // An unknown currency gives nullopt, and callers then skip the voucher entirely.
  const auto found = state.currencies.find(currency);
  if (found == state.currencies.end()) return std::nullopt;
  // Empty for the home currency, the same way ledger lines carry it.
  return found->second.home ? std::string() : currency;
}

// What a source voucher paid or received, as its ledger voucher must book it on a money account.
struct Payment {
  std::string voucher;  // the source voucher's GUID, in upper case
  std::string label;
  // Empty when the line's style maps to no money account.
  std::string account;
  // True for a receipt, false for money paid out; the sign of the amount can flip it in add.
  bool debit = false;
  std::string currency;  // as the ledger line carries it: empty for the home currency
  // foreign stays zero for the home currency, matching ledger lines that book only home columns.
  Currency foreign, home;
  std::string cheque;  // a cheque's number (chequeKey); empty for any other payment
};

// A standing ledger line as what it books: its side, amounts and cheque number.
struct BookedLine {
  // Points into state.ledger, so it is valid only while that state lives.
  const LedgerLine* line;
  bool debit;
  // Taken from the debit columns on a debit line and from the credit columns otherwise.
  Currency foreign, home;
  std::string cheque;  // chequeKey of its number where it carries a bill settle style
};

// Only the home amount is shown when currency is empty, that is, for the home currency.
std::string amountsText(Currency foreign, Currency home, const std::string& currency) {
  return currency.empty() ? home.toString() + " in the home currency"
                          : foreign.toString() + " " + currency + " (" + home.toString() + " in the home currency)";
}

// Builds the payments a ledger voucher must book for the vouchers posted in one batch, in the
// order they are added.
class PaymentList {
 public:
  // Keeps references only, so it must not outlive the state or the accounts it was built from.
  PaymentList(const MoneyState& state, const PostingAccounts& accounts) : state_(state), accounts_(accounts) {}

  // A row or line of `voucher` that pays (or, `debit`, receives) `amount` in `currency` at `rate`;
  // `payRow` names its bill at the net bank, whose amounts it books.
  void add(const std::string& voucher, const std::string& label, const std::string& style, bool debit, Currency amount,
           const std::string& currency, const std::string& rate, const std::string& payRow, const std::string& billId) {
    const std::optional<std::string> booked = ledgerCurrency(state_, currency);
    if (!booked) return;  // a currency the account does not know: its voucher books no lines
    // The bill's amounts replace both the converted amount and the home amount, so a line with a
    // bill must be booked as the bank was asked.
    Currency home = state_.homeAmount(amount, currency, rate, 2);
    if (const BankBill* bill = payRow.empty() ? nullptr : state_.bill(payRow)) {
      amount = bill->amount.value_or(Currency());
      home = bill->homeAmount.value_or(Currency());
    }
    // A negative amount is booked on the other side. Example: a credit of -50 becomes a debit of
    // 50, with its home amount negated too.
    if (amount < Currency()) {
      debit = !debit;
      amount = -amount;
      home = -home;
    }
    // Payments of zero in both amounts expect no ledger line.
    if (amount == Currency() && home == Currency()) return;
    const auto account = accounts_.money.find(style);
    // Upper-casing the voucher matches books(), which upper-cases the ledger line's source. A
    // cheque key is expected only for a bill-settle style with a bill number.
    payments.push_back({toUpperAscii(voucher), label, account == accounts_.money.end() ? "" : account->second, debit,
                        *booked, booked->empty() ? Currency() : amount, home,
                        state_.billStyles.contains(style) && !billId.empty() ? chequeKey(billId) : ""});
  }

  // Each loan line pays out (credit) through its own bill row, with no bill number, so it never
  // expects a cheque key.
  void addLoan(const Loan& loan) {
    for (const LoanLine& line : loan.lines) {
      add(loan.guid, "loan " + loan.vouchId + " line " + line.guid, line.style, false, line.money.value_or(Currency()),
          loan.currency, loan.rate, line.guid, "");
    }
  }

  // Receipt lines are debits and payment lines credits, each carrying its own bill row and bill
  // number.
  void addClaim(const Claim& claim) {
    for (const ClaimLine& line : claim.lines) {
      add(claim.guid, "claim " + claim.vouchId + (line.receipt ? " receipt " : " payment ") + line.guid, line.style,
          line.receipt, line.money.value_or(Currency()), claim.currency, claim.rate, line.guid, line.billId);
    }
    // Only write-offs of lines paid in advance (preMoney not zero) book the money account. They go
    // on the loan line's style, currency and rate with no bill, and others are left to
    // checkLoanAccount.
    for (const WriteOff& writeOff : claim.writeOffs) {
      const Loan* loan = nullptr;
      const LoanLine* line = state_.loanLine(writeOff.line, &loan);
      if (!line || line->preMoney == Currency()) continue;
      add(claim.guid, "claim " + claim.vouchId + " write-off of loan " + loan->vouchId + " line " + line->guid,
          line->style, false, writeOff.amount, loan->currency, loan->rate, "", line->billId);
    }
  }

  // Filled by addLoan and addClaim, then read and matched by checkLedgerMoney.
  std::vector<Payment> payments;

 private:
  const MoneyState& state_;
  const PostingAccounts& accounts_;
};

// Every field must match exactly. Only the source voucher is compared regardless of ASCII case.
bool books(const BookedLine& line, const Payment& payment) {
  return toUpperAscii(line.line->source) == payment.voucher && line.line->account == payment.account &&
         line.debit == payment.debit && line.line->currency == payment.currency && line.foreign == payment.foreign &&
         line.home == payment.home && line.cheque == payment.cheque;
}

}  // namespace

// Covers every standing batch: a voucher must refer to it, its money lines must book its vouchers'
// payments, it must balance, and its lines at the bank must stay as first seen. Then cheques and
// the loan account are checked over the whole ledger.
void MoneyInvariants::checkLedger(const MoneyState& state) {
  std::set<std::string> standing;
  for (const LedgerLine& line : state.ledger) {
    const std::string label = "the ledger voucher of batch " + line.batch + " line of " + line.account;
    // Checked on every line, voided ones included.
    for (const Currency amount : {line.debit, line.credit, line.foreignDebit, line.foreignCredit}) {
      if (!wholeCents(amount)) fail(label + " books " + amount.toString() + ", not whole cents");
    }
    // A batch stands while at least one of its lines is not voided.
    if (!line.voided) standing.insert(line.batch);
  }
  for (const std::string& id : standing) {
    const std::string label = "the ledger voucher of batch " + id;
    // Line GUIDs of the batch's vouchers that have a bill, mapped to each line's amount.
    std::map<std::string, Currency> atTheBank;
    bool referred = false;
    for (const Loan& loan : state.loans) {
      if (loan.batch != id) continue;
      referred = true;
      for (const LoanLine& line : loan.lines) {
        if (state.bill(line.guid)) atTheBank[line.guid] = line.money.value_or(Currency());
      }
    }
    for (const Claim& claim : state.claims) {
      if (claim.batch != id) continue;
      referred = true;
      for (const ClaimLine& line : claim.lines) {
        if (state.bill(line.guid)) atTheBank[line.guid] = line.money.value_or(Currency());
      }
    }
    // A standing batch that no voucher refers to gets this message only, and none of the checks
    // below.
    if (!referred) {
      fail(label + " stands, but no voucher refers to it");
      continue;
    }
    checkLedgerMoney(state, id);
    checkLedgerBalance(state, id);
    // The first call records the batch's lines at the bank. A later change in which lines are
    // there or in their amounts fails, though the message gives only the counts.
    const auto [posted, made] = postedAtBank_.emplace(id, atTheBank);
    if (!made && posted->second != atTheBank) {
      fail(label + " stands, but the lines its voucher has at the bank changed from " +
           std::to_string(posted->second.size()) + " to " + std::to_string(atTheBank.size()));
    }
  }
  // Both pruned after the loop, so a batch that is voided and later stands again starts afresh.
  std::erase_if(postedAtBank_, [&](const auto& entry) { return !standing.contains(entry.first); });
  std::erase_if(mergedBatches_, [&](const std::string& batch) { return !standing.contains(batch); });
  // A voucher's batch must stand, so a batch with all its lines voided fails every voucher that
  // still names it.
  const auto requireStanding = [&](const std::string& batch, const std::string& what) {
    if (!batch.empty() && !standing.contains(batch))
      fail(what + " is posted as batch " + batch + ", which does not stand");
  };
  for (const Loan& loan : state.loans) requireStanding(loan.batch, "loan " + voucherLabel(loan.vouchId, loan.guid));
  for (const Claim& claim : state.claims) {
    requireStanding(claim.batch, "claim " + voucherLabel(claim.vouchId, claim.guid));
  }
  // Run once after the batch loop, over all ledger lines, not per batch.
  checkCheques(state);
  checkLoanAccount(state);
}

// Matches the batch's money-account and cheque lines one by one with the payments PaymentList
// expects from the vouchers posted in it.
void MoneyInvariants::checkLedgerMoney(const MoneyState& state, const std::string& batch) {
  const std::string label = "the ledger voucher of batch " + batch;
  PaymentList expected(state, accounts_);
  for (const Loan& loan : state.loans) {
    if (loan.batch == batch) expected.addLoan(loan);
  }
  for (const Claim& claim : state.claims) {
    if (claim.batch == batch) expected.addClaim(claim);
  }
  std::vector<BookedLine> lines;
  for (const LedgerLine& line : state.ledger) {
    // A cheque line counts even when its account is no money account.
    const bool cheque = state.billStyles.contains(line.settle) && !line.cheque.empty();
    if (line.batch != batch || line.voided || !(moneyAccounts_.contains(line.account) || cheque)) continue;
    // A line is a debit when either debit column is not zero. Lines with all four columns zero are
    // skipped.
    const bool debit = line.debit != Currency() || line.foreignDebit != Currency();
    if (!debit && line.credit == Currency() && line.foreignCredit == Currency()) continue;
    lines.push_back({&line, debit, debit ? line.foreignDebit : line.foreignCredit, debit ? line.debit : line.credit,
                     cheque ? chequeKey(line.cheque) : ""});
  }
  // Each line books one payment of its own voucher, as makepz writes it.
  std::vector<bool> booked(expected.payments.size());
  // Greedy matching: each line takes the first payment it equals that no earlier line took.
  // Example: two payments of 50 need two lines of 50; one line of 100 matches neither.
  std::vector<const BookedLine*> unmatched;
  for (const BookedLine& line : lines) {
    bool found = false;
    for (std::size_t i = 0; i < expected.payments.size() && !found; ++i) {
      found = !booked[i] && books(line, expected.payments[i]);
      if (found) booked[i] = true;
    }
    if (!found) unmatched.push_back(&line);
  }
  const auto lineText = [&](const BookedLine& line) {
    return label + " books " + amountsText(line.foreign, line.home, line.line->currency) + " on " + line.line->account +
           (line.debit ? " (debit)" : " (credit)") + (line.cheque.empty() ? "" : " by cheque " + line.cheque) +
           " for voucher " + line.line->source;
  };
  // Unmerged batches need an exact one-to-one match: every leftover line and every leftover
  // payment fails.
  if (!mergedBatches_.contains(batch)) {
    for (const BookedLine* line : unmatched) fail(lineText(*line) + ", which none of its payments or receipts made");
    for (std::size_t i = 0; i < booked.size(); ++i) {
      const Payment& payment = expected.payments[i];
      if (!booked[i]) {
        fail(label + " does not book " + payment.label + " of " +
             amountsText(payment.foreign, payment.home, payment.currency) + " on " + payment.account);
      }
    }
    return;
  }
  // Merged lines: what is left books, per account, side and currency, what is left of the
  // payments; a cheque is never merged.
  using Bucket = std::tuple<std::string, bool, std::string>;
  // Example: unmatched payments of 30 and 20 credited on one account, against one merged line
  // crediting 50, leave a difference of 50 - 30 - 20 = 0 and pass.
  std::map<Bucket, std::pair<Currency, Currency>> left;  // lines less payments: foreign, home
  for (const BookedLine* line : unmatched) {
    // An unmatched cheque line fails but still counts in its bucket, so the totals check runs as
    // well.
    if (!line->cheque.empty()) fail(lineText(*line) + ", which is no cheque of its vouchers");
    auto& [foreign, home] = left[{line->line->account, line->debit, line->line->currency}];
    foreign = foreign + line->foreign;
    home = home + line->home;
  }
  for (std::size_t i = 0; i < booked.size(); ++i) {
    const Payment& payment = expected.payments[i];
    if (booked[i]) continue;
    // A cheque payment must have matched its own line even in a merged batch; it also counts in
    // its bucket below.
    if (!payment.cheque.empty())
      fail(label + " does not book the cheque of " + payment.label + " on a line of its own");
    auto& [foreign, home] = left[{payment.account, payment.debit, payment.currency}];
    foreign = foreign - payment.foreign;
    home = home - payment.home;
  }
  // Any bucket not at zero in either amount fails, whether lines or payments are the larger.
  for (const auto& [bucket, difference] : left) {
    const auto& [account, debit, currency] = bucket;
    if (difference.first != Currency() || difference.second != Currency()) {
      fail(label + " books on " + account + (debit ? " (debit)" : " (credit)") + " " +
           amountsText(difference.first, difference.second, currency) +
           " more than its vouchers' payments and receipts of that account, side and currency");
    }
  }
}

// Debits must equal credits in both home and foreign columns, per currency. For an unmerged batch
// this holds for each source voucher and currency as well.
void MoneyInvariants::checkLedgerBalance(const MoneyState& state, const std::string& batch) {
  struct Totals {
    Currency debit, credit, foreignDebit, foreignCredit;
  };
  // By currency, and by source voucher and currency.
  std::map<std::string, Totals> whole;
  std::map<std::pair<std::string, std::string>, Totals> bySource;
  for (const LedgerLine& line : state.ledger) {
    if (line.batch != batch || line.voided) continue;
    // Each line is added to both maps at once; the source is upper-cased so its case does not
    // split a voucher.
    for (Totals* totals : {&whole[line.currency], &bySource[{toUpperAscii(line.source), line.currency}]}) {
      totals->debit = totals->debit + line.debit;
      totals->credit = totals->credit + line.credit;
      totals->foreignDebit = totals->foreignDebit + line.foreignDebit;
      totals->foreignCredit = totals->foreignCredit + line.foreignCredit;
    }
  }
  const auto balance = [&](const Totals& totals, const std::string& currency, const std::string& what) {
    // Home and foreign columns are checked separately, so either being off fails.
    if (totals.debit != totals.credit || totals.foreignDebit != totals.foreignCredit) {
      fail(what + " debits " + amountsText(totals.foreignDebit, totals.debit, currency) + " and credits " +
           amountsText(totals.foreignCredit, totals.credit, currency) +
           (currency.empty() ? " in the home currency" : " in " + currency));
    }
  };
  const std::string label = "the ledger voucher of batch " + batch;
  if (mergedBatches_.contains(batch)) {
    // Example: voucher A debits 100 and credits 80, voucher B debits 80 and credits 100. The whole
    // balances, so only a merged batch passes.
    for (const auto& [currency, totals] : whole) balance(totals, currency, label);
    return;
  }
  for (const auto& [key, totals] : bySource) balance(totals, key.second, label + " for voucher " + key.first);
}

// Groups standing cheque lines by chequeKey. Each number must be in the cheque book or the waiting
// queue, booked on the book's account, and be either a claim's own cheque or one started by a loan
// line paid in advance.
void MoneyInvariants::checkCheques(const MoneyState& state) {
  std::map<std::string, std::vector<const LedgerLine*>> byNumber;
  for (const LedgerLine& line : state.ledger) {
    // Lines moving no money are ignored, like zero lines in checkLedgerMoney.
    const bool moves = line.debit != Currency() || line.credit != Currency() || line.foreignDebit != Currency() ||
                       line.foreignCredit != Currency();
    if (!line.voided && moves && state.billStyles.contains(line.settle) && !line.cheque.empty()) {
      byNumber[chequeKey(line.cheque)].push_back(&line);
    }
  }
  // The debit column is taken when not zero, else the credit column. The amount is the home one
  // for a home-currency line and the foreign one otherwise.
  const auto amountOf = [](const LedgerLine& line) {
    const Currency home = line.debit != Currency() ? line.debit : line.credit;
    const Currency foreign = line.foreignDebit != Currency() ? line.foreignDebit : line.foreignCredit;
    return line.currency.empty() ? home : foreign;
  };
  for (const auto& [number, lines] : byNumber) {
    // The message names the first line's batch, though the lines of one number may come from
    // several batches.
    const std::string label =
        "cheque " + number + " (booked by the ledger voucher of batch " + lines.front()->batch + ")";
    // The book's cheque, or one a killed request left waiting for it.
    std::optional<Cheque> cheque;
    // The cheque book wins. Waiting entries are used only when it holds nothing under the number,
    // and the first matching one is taken; a refused entry fails but is still used below.
    if (const Cheque* held = state.cheque(number)) cheque = *held;
    for (const WaitingCheque& waiting : state.chequeQueue) {
      if (cheque || chequeKey(waiting.number) != number) continue;
      if (waiting.refused) fail(label + " was refused by the cheque book");
      cheque = Cheque{waiting.number, waiting.account, waiting.amount, true};
    }
    if (!cheque) {
      fail(label + " is no cheque of the cheque book");
      continue;
    }
    Currency booked;
    for (const LedgerLine* line : lines) {
      booked = booked + amountOf(*line);
      // Accounts are compared regardless of ASCII case.
      if (toUpperAscii(line->account) != toUpperAscii(cheque->account)) {
        fail(label + " is booked on " + line->account + ", the book holds it on " + cheque->account);
      }
    }
    // A claim's own cheque: one of its rows carries the number.
    bool own = false;
    for (const LedgerLine* line : lines) {
      const Claim* claim = state.claim(line->source);
      // A source that is not a claim yields no rows.
      for (const ClaimLine& row : claim ? claim->lines : std::vector<ClaimLine>{}) {
        own = own || (state.billStyles.contains(row.style) && chequeKey(row.billId) == number);
      }
    }
    // A claim's own cheque must be booked by exactly one line, written in the book, and for the
    // book's amount.
    if (own) {
      if (lines.size() != 1) fail(label + " is booked by " + std::to_string(lines.size()) + " lines");
      if (!cheque->written) fail(label + " is booked, but the book holds it only started");
      if (cheque->amount != booked) {
        fail(label + " is booked for " + booked.toString() + ", the book holds it for " + shown(cheque->amount));
      }
      continue;
    }
    // A loan's cheque, started for what its line lent.
    const LoanLine* started = nullptr;
    // If several loan lines carry the number, the last one found is used.
    for (const Loan& loan : state.loans) {
      for (const LoanLine& line : loan.lines) {
        if (state.billStyles.contains(line.style) && chequeKey(line.billId) == number && line.preMoney != Currency())
          started = &line;
      }
    }
    if (!started) {
      fail(label + " is carried by no row of its claims nor by a loan line paid in advance");
    } else if (cheque->amount != rounded(started->preMoney, 2) || booked > started->preMoney) {
      fail(label + " of loan line " + started->guid + ", which lent " + started->preMoney.toString() +
           ", is booked for " + booked.toString() + ", the book holds it for " + shown(cheque->amount));
    }
  }
}

namespace {

// What is open on a loan: what its lines lent less what was repaid on them.
Currency openOn(const Loan& loan) {
  // Example: lines lent 100 with 40 repaid and lent 50 with none repaid leave 110 open.
  Currency open;
  for (const LoanLine& line : loan.lines) open = open + line.lent() - line.repaid;
  return open;
}

// A loan is approved once it has an auditor.
bool approved(const Loan& loan) { return !loan.auditor.empty(); }

// A claim counts once approved, or while write-offs it applied stand.
bool counts(const Claim& claim) {
  // A write-off whose used holds a value counts, whether it is true or false.
  return !claim.auditor.empty() || std::any_of(claim.writeOffs.begin(), claim.writeOffs.end(),
                                               [](const WriteOff& writeOff) { return writeOff.used.has_value(); });
}

// Negative amounts become zero.
Currency positive(Currency amount) { return amount < Currency() ? Currency() : amount; }

}  // namespace

// Per person and currency, what loans and claims handed out must not pass the claims' expenses,
// what is open on approved loans and what claims are still to take in.
void MoneyInvariants::checkReceived(const MoneyState& state) {
  struct Account {
    Currency fromLoans, fromClaims, expenses, open, toComeBack;
  };
  std::map<std::pair<std::string, std::string>, Account> people;  // by person and currency
  for (const Loan& loan : state.loans) {
    if (!approved(loan)) continue;
    Account& account = people[{loan.person, loan.currency}];
    // Line money is summed here, not lent(), so a cheque's preMoney does not count as received on
    // the loan.
    for (const LoanLine& line : loan.lines) account.fromLoans = account.fromLoans + line.money.value_or(Currency());
    account.open = account.open + openOn(loan);
  }
  for (const Claim& claim : state.claims) {
    if (!counts(claim)) continue;
    Account& account = people[{claim.person, claim.currency}];
    const bool posted = !claim.batch.empty();
    Currency paid, received, receipts, writtenOff, prepaid;
    for (const ClaimLine& line : claim.lines) {
      const Currency money = line.money.value_or(Currency());
      if (line.receipt) {
        receipts = receipts + money;
        // Receipts count as received only once the claim is posted, but all of them set how much
        // is still to come back.
        if (posted) received = received + money;
        continue;
      }
      const BankBill* bill = state.bill(line.guid);
      // A payment line counts as paid once its claim is posted, or while it has a bill in any
      // state other than 2.
      if (posted || (bill && bill->state != 2)) paid = paid + money;
    }
    for (const WriteOff& writeOff : claim.writeOffs) {
      writtenOff = writtenOff + writeOff.amount;
      const LoanLine* line = state.loanLine(writeOff.line);
      // Write-offs of lines paid in advance, on posted claims, hand money out through the claim
      // and add to what it paid.
      if (posted && line && line->preMoney != Currency()) prepaid = prepaid + writeOff.amount;
    }
    // An income claim takes money in, so its amount lowers the expenses.
    const Currency expenses = claim.income() ? -claim.money : claim.money;
    account.fromClaims = account.fromClaims + paid - received + prepaid;
    account.expenses = account.expenses + expenses;
    // Write-offs beyond the claim's expenses must come back from the claimant.
    const Currency owedIn = writtenOff - expenses;
    // The larger of the receipts and owedIn, less what was received, never below zero. Example:
    // expenses 100, written off 150, no receipts: owedIn is 50 and 50 is still to come back.
    account.toComeBack = account.toComeBack + positive((receipts > owedIn ? receipts : owedIn) - received);
  }
  for (const auto& [key, account] : people) {
    const Currency received = account.fromLoans + account.fromClaims;
    // Example: loans paid 500 and claims paid 200, against expenses of 300, 350 open and nothing
    // to come back: 700 passes at 650 + 50 only if something else adds 50, so it fails here.
    if (received > account.expenses + account.open + account.toComeBack) {
      fail("person " + key.first + " has received " + received.toString() + " " + key.second + " (" +
           account.fromLoans.toString() + " on loans, " + account.fromClaims.toString() +
           " on claims), more than the expenses of their claims (" + account.expenses.toString() +
           "), what is open on their loans (" + account.open.toString() +
           ") and what their claims are still to take in (" + account.toComeBack.toString() + ") come to");
    }
  }
}

// For each borrower and ledger currency, the ledger's loan account must hold what their posted
// loans lent at the loan, less what applied write-offs repaid through posted claims.
void MoneyInvariants::checkLoanAccount(const MoneyState& state) {
  // A batch counts as posted only if it has a line that is not voided.
  const auto posted = [&](const std::string& batch) {
    return !batch.empty() && std::any_of(state.ledger.begin(), state.ledger.end(),
                                         [&](const LedgerLine& line) { return line.batch == batch && !line.voided; });
  };
  struct Amounts {
    Currency foreign, home;
    // Adds the foreign amount and its home amount, converted at the loan's currency and rate.
    void add(Currency amount, const MoneyState& state, const Loan& loan) {
      foreign = foreign + amount;
      home = home + state.homeAmount(amount, loan.currency, loan.rate, 2);
    }
  };
  // By borrower and the currency the ledger lines carry.
  std::map<std::pair<std::string, std::string>, Amounts> expected, booked;
  std::set<std::string> postedClaims;
  for (const Claim& claim : state.claims) {
    if (posted(claim.batch)) postedClaims.insert(claim.guid);
  }
  for (const Loan& loan : state.loans) {
    // Loans in an unknown currency are left out entirely.
    const std::optional<std::string> currency = ledgerCurrency(state, loan.currency);
    if (!currency) continue;
    const bool loanPosted = posted(loan.batch);
    // Keyed by the currency the ledger carries, empty for the home currency, so it lines up with
    // the loan account's ledger lines.
    Amounts& open = expected[{loan.person, *currency}];
    for (const LoanLine& line : loan.lines) {
      if (line.preMoney != Currency()) continue;  // paid in advance: its write-offs book the money account
      // Only a posted loan puts its lines on the loan account.
      if (loanPosted) open.add(line.money.value_or(Currency()), state, loan);
      for (const Claim& claim : state.claims) {
        for (const WriteOff& writeOff : claim.writeOffs) {
          if (writeOff.line != line.guid) continue;
          const bool claimPosted = postedClaims.contains(claim.guid);
          const bool applied = writeOff.used.has_value();
          // Repaid on a posted loan, as far as posted claims repaid it; a posted claim's write-off of
          // a loan not posted stands on its own.
          if ((loanPosted && applied) || (!loanPosted && claimPosted)) open.add(-writeOff.amount, state, loan);
          // A posted loan's applied write-off on an unposted claim is taken off above and added
          // back here, netting zero. Example: a posted line of 100 with 30 applied by a posted
          // claim expects 70; by an unposted claim, 100. For an unposted loan, a posted claim's 30
          // expects -30.
          if (loanPosted && applied && !claimPosted) open.add(writeOff.amount, state, loan);
        }
      }
    }
  }
  // Debit minus credit per borrower and currency, in both foreign and home columns.
  for (const LedgerLine& line : state.ledger) {
    if (line.voided || line.account != accounts_.loan) continue;
    Amounts& held = booked[{line.person, line.currency}];
    held.foreign = held.foreign + line.foreignDebit - line.foreignCredit;
    held.home = held.home + line.debit - line.credit;
  }
  // Adds a zero expectation for every borrower the ledger books but no loan expects, so those are
  // checked too.
  for (const auto& [key, amounts] : booked) expected.try_emplace(key);
  for (const auto& [key, open] : expected) {
    // operator[] inserts a zero entry for borrowers the ledger never books.
    const Amounts& held = booked[key];
    const std::string& currency = key.second;
    // The foreign amount is compared only for foreign currencies; home-currency lines carry home
    // amounts only.
    if (held.home != open.home || (!currency.empty() && held.foreign != open.foreign)) {
      fail("the ledger's loan account " + accounts_.loan + " holds " + amountsText(held.foreign, held.home, currency) +
           " for " + key.first +
           ", what is open on the lines of their posted loans that paid at the loan, as far as "
           "posted claims repaid it, is " +
           amountsText(open.foreign, open.home, currency));
    }
  }
}

// Clears violations_ itself and shares no state with check(), so it can be called on its own.
std::vector<std::string> MoneyInvariants::checkLoanViews(const MoneyState& state, const LoanViewFigures& views) {
  violations_.clear();
  std::map<std::string, Currency> byBorrower, owedByBorrower;
  for (const Loan& loan : state.loans) {
    const Currency open = openOn(loan);
    const std::string label = "loan " + voucherLabel(loan.vouchId, loan.guid) + " has " + open.toString() + " open";
    // Without an alert list the comparison is skipped. With one, every loan, approved or not, must
    // be listed with its open amount.
    if (views.alerted) {
      const auto alerted = views.alerted->find(loan.guid);
      if (alerted == views.alerted->end()) {
        fail(label + ", the alert list does not list it");
      } else if (alerted->second != open) {
        fail(label + ", the alert list shows " + alerted->second.toString() + " outstanding");
      }
    }
    // Sums every loan of the borrower, settled or not, for the aging report.
    byBorrower[loan.person] = byBorrower[loan.person] + open;
    // The limits count the loans not settled, the offers their lines not settled.
    if (!loan.settled) {
      // Converted with precision 4 and summed, then rounded to 2 when compared, so rounding each
      // loan does not drift the total.
      owedByBorrower[loan.person] = owedByBorrower[loan.person] + state.homeAmount(open, loan.currency, loan.rate, 4);
    }
    // Lines are compared only for approved loans whose borrower, currency and rate were asked for
    // in the offers.
    if (!approved(loan) || !views.offers.contains({loan.person, loan.currency, loan.rate})) continue;
    for (const LoanLine& line : loan.lines) {
      const Currency lineOpen = line.lent() - line.repaid;
      const auto offered = views.offered.find(line.guid);
      // An unsettled line must be offered, and an offered line, settled or not, must show what is
      // open on it.
      if (offered == views.offered.end() && !line.settled) {
        fail(label + ", its line " + line.guid + " " + lineOpen.toString() + ", which the offer does not list");
      } else if (offered != views.offered.end() && offered->second != lineOpen) {
        fail(label + ", its line " + line.guid + " " + lineOpen.toString() + ", the offer shows " +
             offered->second.toString() + " left");
      }
    }
  }
  if (views.aged) {
    for (const auto& [person, open] : byBorrower) {
      const auto aged = views.aged->find(person);
      // A borrower the report omits counts as zero, so a borrower with nothing open may be left
      // out.
      const Currency shownAged = aged == views.aged->end() ? Currency() : aged->second;
      if (shownAged != open) {
        fail("the loans of " + person + " have " + open.toString() + " open, the aging report shows " +
             shownAged.toString());
      }
    }
  }
  // Only borrowers the limits report are checked; one with no unsettled loan is expected to owe
  // zero.
  for (const auto& [person, owed] : views.owed) {
    const Currency open = rounded(owedByBorrower[person], 2);
    if (owed != open) {
      fail("the unsettled loans of " + person + " have " + open.toString() +
           " open in the home currency, the limits count " + owed.toString());
    }
  }
  return violations_;
}

}  // namespace corvane
