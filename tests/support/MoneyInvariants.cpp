#include "support/MoneyInvariants.h"

#include <algorithm>
#include <cstdint>

namespace corvane {

namespace {

std::string shown(const std::optional<Currency>& amount) { return amount ? amount->toString() : "Null"; }

bool wholeCents(Currency amount) { return amount.scaled() % 100 == 0; }

std::string voucherLabel(const std::string& number, const std::string& guid) { return number + " " + guid; }

// The sum of `amounts`, Null counting 0.
Currency sumOf(const std::vector<std::optional<Currency>>& amounts) {
  Currency total;
  for (const std::optional<Currency>& amount : amounts) total = total + amount.value_or(Currency());
  return total;
}

// Whether the claim carries the rate of an approved loan of its claimant in its currency, which it
// may carry whatever the account's rate for its date.
bool carriesLoanRate(const MoneyState& state, const Claim& claim) {
  return std::any_of(state.loans.begin(), state.loans.end(), [&](const Loan& loan) {
    return !loan.auditor.empty() && loan.person == claim.person && loan.currency == claim.currency &&
           loan.rate == claim.rate;
  });
}

}  // namespace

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
  return violations_;
}

void MoneyInvariants::checkBills(const MoneyState& state) {
  std::set<std::string> billed;
  for (const BankBill& bill : state.bills) {
    billed.insert(bill.payRow);
    const Loan* loan = nullptr;
    const Claim* claim = nullptr;
    const LoanLine* loanLine = state.loanLine(bill.payRow, &loan);
    const ClaimLine* claimLine = loanLine ? nullptr : state.claimLine(bill.payRow, &claim);
    const std::string label = "the bill of payment row " + bill.payRow;
    if (!loanLine && !claimLine) {
      fail(label + " belongs to no loan line or claim line");
      continue;
    }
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
    if (payId.empty()) fail(label + " is for a line not marked sent");
    if (!facts.amount || *facts.amount <= Currency()) fail(label + " is for a line of no amount above zero");
    if (bill.amount != facts.amount) {
      fail(label + " asks " + shown(bill.amount) + ", its line reads " + shown(facts.amount));
    }
    if (bill.noteNo != facts.billId) fail(label + " has bill number " + bill.noteNo + ", its line " + facts.billId);
    if (bill.receiverAccount != facts.receiverAccount) {
      fail(label + " pays account " + bill.receiverAccount + ", its line names " + facts.receiverAccount);
    }
    const auto payAccount = state.bankAccounts.find(facts.payBank);
    if (payAccount == state.bankAccounts.end() || bill.payAccount != payAccount->second) {
      fail(label + " pays from " + bill.payAccount + ", its line's bank is " + facts.payBank);
    }
    if (facts.amount && bill.homeAmount != state.homeAmount(*facts.amount, currency, rate, 2)) {
      fail(label + " has the home amount " + shown(bill.homeAmount) + " for " + facts.amount->toString() + " " +
           currency + " at " + rate);
    }
    if ((bill.state == 1) != netOk)
      fail(label + " is in state " + std::to_string(bill.state) + ", its line's blnNetOK differs");
    const auto [known, made] = billFacts_.emplace(bill.payRow, facts);
    if (!made && !(known->second == facts)) {
      fail(label + " was made from a line of " + known->second.voucher + " (" + known->second.kind + ", style " +
           known->second.style + ", " + shown(known->second.amount) + ", account " + known->second.receiverAccount +
           ", bill number " + known->second.billId + "); the line is now of " + facts.voucher + " (" + facts.kind +
           ", style " + facts.style + ", " + shown(facts.amount) + ", account " + facts.receiverAccount +
           ", bill number " + facts.billId + ")");
    }
  }
  std::erase_if(billFacts_, [&](const auto& entry) { return !billed.contains(entry.first); });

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

void MoneyInvariants::checkApprovedAmounts(const MoneyState& state) {
  std::set<std::string> approved;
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
    if (loan.auditor.empty() || savedApproved) continue;
    std::string amounts = loan.money.toString() + " in lines";
    for (const LoanLine& line : loan.lines) amounts += " " + shown(line.money);
    keep(loan.guid, "loan " + voucherLabel(loan.vouchId, loan.guid), loan.submitted, amounts);
  }
  for (const Claim& claim : state.claims) {
    if (claim.auditor.empty()) continue;
    std::string amounts = claim.money.toString() + " in lines";
    for (const ItemLine& item : claim.items) amounts += " " + item.money.toString();
    keep(claim.guid, "claim " + voucherLabel(claim.vouchId, claim.guid), claim.submitted, amounts);
  }
  std::erase_if(approvedAmounts_, [&](const auto& entry) { return !approved.contains(entry.first); });
}

void MoneyInvariants::checkClaimPayouts(const MoneyState& state) {
  for (const Claim& claim : state.claims) {
    Currency atTheBank;
    Currency receipts;
    bool anyAtTheBank = false;
    const std::string label = "claim " + voucherLabel(claim.vouchId, claim.guid);
    for (const ClaimLine& line : claim.lines) {
      if (line.receipt) receipts = receipts + line.money.value_or(Currency());
      const BankBill* bill = state.bill(line.guid);
      if (!bill) continue;
      anyAtTheBank = true;
      // The bank pays every bill it is handed: money received is never one.
      if (line.receipt) fail(label + " has a receipt at the bank");
      if (!line.receipt) atTheBank = atTheBank + bill->amount.value_or(Currency());
    }
    if (!anyAtTheBank) continue;
    if (claim.auditor.empty()) fail(label + " has lines at the bank but is not approved");
    Currency writtenOff;
    for (const WriteOff& writeOff : claim.writeOffs) writtenOff = writtenOff + writeOff.amount;
    // An income claim takes in its amount and its write-offs: it pays out what its receipts bring
    // beyond them.
    const Currency paysOut = claim.income() ? receipts - claim.money - writtenOff : claim.money - writtenOff + receipts;
    // Write-offs may pass a claim's amount while it waits for the claimant to pay the rest back; it
    // then sends nothing out.
    if (atTheBank > Currency() && atTheBank > paysOut) {
      fail(label + " has " + atTheBank.toString() + " at the bank, but pays out " + paysOut.toString() + " (amount " +
           claim.money.toString() + ", written off " + writtenOff.toString() + ", receipts " + receipts.toString() +
           ")");
    }
  }
}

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
    if (atTheBank > loan.money) {
      fail(label + " has " + atTheBank.toString() + " at the bank, more than its " + loan.money.toString());
    }
  }
}

void MoneyInvariants::checkLoanTotals(const MoneyState& state) {
  for (const Loan& loan : state.loans) {
    const std::string label = "loan " + voucherLabel(loan.vouchId, loan.guid);
    Currency linesRepaid;
    for (const LoanLine& line : loan.lines) {
      linesRepaid = linesRepaid + line.repaid;
      const Currency amount = line.lent();
      const std::string lineLabel = label + " line " + line.guid + " of " + amount.toString();
      if (line.repaid < Currency() || line.repaid > amount) fail(lineLabel + " has repaid " + line.repaid.toString());
      Currency applied;
      Currency booked;
      for (const Claim& claim : state.claims) {
        for (const WriteOff& writeOff : claim.writeOffs) {
          if (writeOff.line != line.guid) continue;
          const bool appliedHere = writeOff.used == false;
          if (appliedHere) applied = applied + writeOff.amount;
          if (appliedHere || !claim.batch.empty()) booked = booked + writeOff.amount;
        }
      }
      if (line.repaid != applied) {
        fail(lineLabel + " has repaid " + line.repaid.toString() + ", but the applied write-offs come to " +
             applied.toString());
      }
      if (booked > amount) {
        fail(lineLabel + " is written off " + booked.toString() + " by applied write-offs and posted claims");
      }
    }
    if (loan.repaid != linesRepaid) {
      fail(label + " has repaid " + loan.repaid.toString() + ", its lines " + linesRepaid.toString());
    }
  }
}

void MoneyInvariants::checkWriteOffs(const MoneyState& state) {
  for (const Claim& claim : state.claims) {
    for (const WriteOff& writeOff : claim.writeOffs) {
      const std::string label = "the write-off of " + writeOff.amount.toString() + " by claim " +
                                voucherLabel(claim.vouchId, claim.guid) + " on loan line " + writeOff.line;
      const Loan* loan = nullptr;
      if (!state.loanLine(writeOff.line, &loan)) {
        fail(label + " names no loan line");
      } else if (loan->auditor.empty() || loan->person != claim.person || loan->currency != claim.currency ||
                 loan->rate != claim.rate) {
        fail(label + " names a line of loan " + loan->vouchId + " (" + loan->person + ", " + loan->currency + " at " +
             loan->rate + (loan->auditor.empty() ? ", not approved" : "") + ") that the claim's offer does not list");
      }
    }
  }
}

void MoneyInvariants::checkAmounts(const MoneyState& state) {
  const auto cents = [&](Currency amount, const std::string& what) {
    if (!wholeCents(amount)) fail(what + " is " + amount.toString() + ", not whole cents");
  };
  const auto accountRate = [&](const std::string& currency, const std::string& rate, const DateTime& date,
                               const std::string& what) {
    const auto found = state.currencies.find(currency);
    if (found == state.currencies.end() || found->second.home) return;
    const std::string held = state.accountRate(currency, date);
    if (held.empty() || !Factor::of(Variant(rate)).within(Factor::of(Variant(held)), found->second.tolerance)) {
      fail(what + " is in " + currency + " at " + rate + ", the account's rate for " + date.toString() + " is " +
           (held.empty() ? "none" : held));
    }
  };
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
    if (!carriesLoanRate(state, claim)) accountRate(claim.currency, claim.rate, claim.date, label);
    Currency itemsTotal;
    for (const ItemLine& item : claim.items) {
      itemsTotal = itemsTotal + item.money;
      cents(item.money, label + " item line dblMoney");
      home(item.homeMoney, item.money, claim.currency, claim.rate, label + " item line");
    }
    if (!claim.items.empty() && itemsTotal != claim.money) {
      fail(label + " has the amount " + claim.money.toString() + ", its item lines " + itemsTotal.toString());
    }
    for (const ClaimLine& line : claim.lines) {
      if (line.money) cents(*line.money, label + " receipt or payment line dblMoney");
    }
    for (const WriteOff& writeOff : claim.writeOffs) cents(writeOff.amount, label + " write-off dblJE");
  }
  for (const BankBill& bill : state.bills) {
    if (bill.amount) cents(*bill.amount, "the bill of " + bill.payRow + " iAmount_f");
  }
}

void MoneyInvariants::checkLedger(const MoneyState& state) {
  // The lines of one currency of a ledger voucher ("" for the home currency's).
  struct CurrencyLines {
    Currency debit, credit, bankSide, foreignBankSide;
    std::int64_t lines = 0;
  };
  struct Batch {
    Currency debit, credit;
    std::map<std::string, CurrencyLines> currencies;
  };
  std::map<std::string, Batch> standing;
  for (const LedgerLine& line : state.ledger) {
    const std::string label = "the ledger voucher of batch " + line.batch + " line of " + line.account;
    for (const Currency amount : {line.debit, line.credit, line.foreignDebit, line.foreignCredit}) {
      if (!wholeCents(amount)) fail(label + " books " + amount.toString() + ", not whole cents");
    }
    if (line.voided) continue;
    Batch& batch = standing[line.batch];
    batch.debit = batch.debit + line.debit;
    batch.credit = batch.credit + line.credit;
    CurrencyLines& lines = batch.currencies[line.currency];
    lines.debit = lines.debit + line.debit;
    lines.credit = lines.credit + line.credit;
    ++lines.lines;
    if (line.account == bankAccount_) {
      lines.bankSide = lines.bankSide + line.credit - line.debit;
      lines.foreignBankSide = lines.foreignBankSide + line.foreignCredit - line.foreignDebit;
    }
  }
  for (const auto& [id, batch] : standing) {
    const std::string label = "the ledger voucher of batch " + id;
    if (batch.debit != batch.credit) {
      fail(label + " debits " + batch.debit.toString() + " and credits " + batch.credit.toString());
    }
    // Only the lines converted from another currency leave a rounding difference, a cent per line
    // at most; the home currency's lines balance among themselves.
    for (const auto& [currency, lines] : batch.currencies) {
      const Currency difference = lines.debit - lines.credit;
      const Currency magnitude = difference < Currency() ? -difference : difference;
      if (magnitude > Currency::fromScaled(currency.empty() ? 0 : 100 * lines.lines)) {
        fail(label + " debits " + lines.debit.toString() + " and credits " + lines.credit.toString() + " in " +
             (currency.empty() ? std::string("the home currency") : currency));
      }
    }
    std::vector<const Loan*> loans;
    std::vector<const Claim*> claims;
    for (const Loan& loan : state.loans) {
      if (loan.batch == id) loans.push_back(&loan);
    }
    for (const Claim& claim : state.claims) {
      if (claim.batch == id) claims.push_back(&claim);
    }
    if (loans.empty() && claims.empty()) {
      fail(label + " stands, but no voucher refers to it");
      continue;
    }
    // What its vouchers settle through the bank, in each of their currencies (paid out less come
    // in), and their lines at the bank. The home currency's lines carry no foreign amounts (nor a
    // currency); another currency's are booked in it too.
    std::map<std::string, Currency> bankLines;
    std::map<std::string, Currency> atTheBank;
    const auto ledgerCurrency = [&](const std::string& currency) {
      const auto rate = state.currencies.find(currency);
      return rate == state.currencies.end() || rate->second.home ? std::string() : currency;
    };
    for (const Loan* loan : loans) {
      Currency& settled = bankLines[ledgerCurrency(loan->currency)];
      for (const LoanLine& line : loan->lines) {
        const Currency amount = line.money.value_or(Currency());
        if (bankStyles_.contains(line.style)) settled = settled + amount;
        if (state.bill(line.guid)) atTheBank[line.guid] = amount;
      }
    }
    for (const Claim* claim : claims) {
      Currency& settled = bankLines[ledgerCurrency(claim->currency)];
      for (const ClaimLine& line : claim->lines) {
        const Currency amount = line.money.value_or(Currency());
        // A claim's receipts are money coming in (debits), its payments money going out (credits),
        // whichever kind the claim is.
        if (bankStyles_.contains(line.style)) settled = line.receipt ? settled - amount : settled + amount;
        if (state.bill(line.guid)) atTheBank[line.guid] = amount;
      }
      // A loan line paid in advance (a cheque) is booked by the claim that writes it off, through
      // the account it was paid from.
      for (const WriteOff& writeOff : claim->writeOffs) {
        const LoanLine* loanLine = state.loanLine(writeOff.line);
        if (loanLine && loanLine->preMoney != Currency() && bankStyles_.contains(loanLine->style)) {
          settled = settled + writeOff.amount;
        }
      }
    }
    for (const auto& [currency, settled] : bankLines) {
      const auto lines = batch.currencies.find(currency);
      const CurrencyLines none;
      const CurrencyLines& booked = lines == batch.currencies.end() ? none : lines->second;
      const Currency bankSide = currency.empty() ? booked.bankSide : booked.foreignBankSide;
      if (bankSide != settled) {
        fail(label + " books " + bankSide.toString() + " " + (currency.empty() ? "in the home currency" : currency) +
             " through the bank, its vouchers' lines settled through the bank come to " + settled.toString());
      }
    }
    const auto [posted, made] = postedAtBank_.emplace(id, atTheBank);
    if (!made && posted->second != atTheBank) {
      fail(label + " stands, but the lines its voucher has at the bank changed from " +
           std::to_string(posted->second.size()) + " to " + std::to_string(atTheBank.size()));
    }
  }
  std::erase_if(postedAtBank_, [&](const auto& entry) { return !standing.contains(entry.first); });
  const auto requireStanding = [&](const std::string& batch, const std::string& what) {
    if (!batch.empty() && !standing.contains(batch))
      fail(what + " is posted as batch " + batch + ", which does not stand");
  };
  for (const Loan& loan : state.loans) requireStanding(loan.batch, "loan " + voucherLabel(loan.vouchId, loan.guid));
  for (const Claim& claim : state.claims) {
    requireStanding(claim.batch, "claim " + voucherLabel(claim.vouchId, claim.guid));
  }
}

}  // namespace corvane
