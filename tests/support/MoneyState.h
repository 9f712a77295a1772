#pragma once
// The money of an account as plain SQL reads it: loans and their lines, claims with their receipt
// and payment lines and loan write-offs, the net bank's bills, the ledger vouchers made from them
// and the cheques of the cheque book and its queue. The random requests of MoneyInvariants_test are drawn from it, and
// the invariants that must hold after every request are checked against it.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/Money.h"
#include "platform/com/Variant.h"

namespace corvane {

namespace db {
class Connection;
}

struct LoanLine {
  std::string guid, ts, style, payBank, bankName, bankAcc, billId, payId;
  std::optional<Currency> money;  // Null for a line settled by a bill (a cheque)
  Currency preMoney, repaid;
  bool netOk = false;
  bool settled = false;  // blnSettle

  // What the line lent: its dblPreMoney where it carries no dblMoney of its own (a cheque, or a line
  // of dblPreMoney alone), else its dblMoney.
  Currency lent() const {
    const Currency own = money.value_or(Currency());
    return own == Currency() ? preMoney : own;
  }
};

struct Loan {
  std::string guid, autoId, ts, typeCode, vouchId, person, department, currency, rate, enteredBy, auditor, maker, batch;
  DateTime date;
  bool submitted = false;
  bool opening = false;  // an opening-balance loan, saved approved
  bool settled = false;  // blnSettle
  Currency money, homeMoney, repaid;
  std::vector<LoanLine> lines;
};

struct ClaimLine {
  std::string guid, ts, style, payBank, recBank, recAcc, billId, payment, payId;
  bool receipt = false;  // intIOType 1; any other kind pays out
  std::optional<Currency> money;
  bool netOk = false;
};

struct ItemLine {
  Currency money, homeMoney;
};

struct WriteOff {
  std::string guid, ts, line;  // `line`: the loan line written off
  Currency amount;
  std::optional<bool> used;  // Null while recorded on a claim that was not approved
};

struct Claim {
  std::string guid, autoId, ts, typeCode, vouchId, person, department, currency, rate, enteredBy, auditor, verifier,
      maker, batch;
  DateTime date;
  bool submitted = false;
  Currency money, homeMoney;
  std::vector<ItemLine> items;
  std::vector<ClaimLine> lines;
  std::vector<WriteOff> writeOffs;

  bool income() const { return typeCode.rfind('1', 0) == 0; }
};

struct BankBill {
  std::string payRow, noteNo, payAccount, receiverAccount, currency;
  std::optional<Currency> amount, homeAmount;
  int state = 0;  // 0 waiting, 1 confirmed, 2 rejected
};

struct LedgerLine {
  std::string batch, account, sign;
  std::string source;          // coutid: the source voucher's GUID (of a merged line, its last one)
  std::string settle, cheque;  // csettle and cn_id
  std::string person;          // cperson_id
  std::string maker;           // cbill
  int period = 0, number = 0;
  bool voided = false;
  Currency debit, credit;                // in the home currency
  Currency foreignDebit, foreignCredit;  // in the voucher's currency, when it is another
  std::string currency;                  // the voucher's currency when it is another; empty for the home one
};

// A cheque of the cheque book (ChequeBook), by its number (cn_id, compared ignoring case).
struct Cheque {
  std::string number, account;
  std::optional<Currency> amount;
  bool written = false;  // bWritten: 0 while a loan's cheque is only started
};

// A cheque recorded for the book and not yet handed to it (KX_ChequeQueue).
struct WaitingCheque {
  std::string number, account;
  std::optional<Currency> amount;
  bool refused = false;
};

// How a currency turns its amounts into the home currency, and how far a voucher's rate may lie
// from the account's.
struct CurrencyRate {
  bool home = false;
  bool multiplies = false;
  Factor tolerance;
};

struct MoneyState {
  std::vector<Loan> loans;    // by AutoID
  std::vector<Claim> claims;  // by AutoID
  std::vector<BankBill> bills;
  std::vector<LedgerLine> ledger;
  std::map<std::string, CurrencyRate> currencies;
  std::map<std::string, std::string> rates;         // the account's (exch) by "currency|itype|cdate"
  std::map<std::string, std::string> bankAccounts;  // the paying banks' accounts by bank code
  std::vector<Cheque> chequeBook;
  std::vector<WaitingCheque> chequeQueue;
  std::set<std::string> billStyles;  // the settle styles that settle by a bill (a cheque): bSSFlag 1

  static MoneyState read(db::Connection& connection);

  const Loan* loan(const std::string& guid) const;
  const Claim* claim(const std::string& guid) const;
  // The loan line or claim line `guid`, with the voucher it belongs to.
  const LoanLine* loanLine(const std::string& guid, const Loan** owner = nullptr) const;
  const ClaimLine* claimLine(const std::string& guid, const Claim** owner = nullptr) const;
  const BankBill* bill(const std::string& payRow) const;
  // The cheque of the book numbered `number` (ignoring case), or null.
  const Cheque* cheque(const std::string& number) const;

  // The account's rate of `currency` for `date`: the day's, else its period's (the demo account's
  // periods are the months of 2026); empty when it holds none. Only a rate above 0 is held.
  std::string accountRate(const std::string& currency, const DateTime& date) const;

  // `amount` of a voucher in `currency` at `rate`, in the home currency: as it is for the home
  // currency, else multiplied by the rate or divided by it as the currency says; exact when
  // `decimals` is 4, else rounded half away from zero.
  Currency homeAmount(Currency amount, const std::string& currency, const std::string& rate, int decimals) const;
};

}  // namespace corvane
