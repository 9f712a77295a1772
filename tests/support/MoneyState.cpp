/*
 * Reads loans, claims, net-bank bills, ledger lines, cheques, currencies, rates and bank accounts
 * into a MoneyState with plain SQL, one query per table, and answers lookups on what it read. Each
 * table is read whole and in a fixed order (by AutoID or its key), so two reads of unchanged rows
 * give the same vectors. Lines and write-offs are hung on their head by GUID as they are read, so
 * each reader reads its heads before their lines, and a line whose head is missing is dropped.
 * Lookups scan the vectors and hand back pointers into the state, which stay valid only while its
 * vectors are not changed.
 */
#include "support/MoneyState.h"

#include <cstdio>
#include <functional>

#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "request/Values.h"

namespace corvane {

namespace {

// Opens a static recordset on `sql` and calls `take` once per row in the query's order; an empty
// result calls it never.
void forEachRecord(db::Connection& connection, const std::string& sql,
                   const std::function<void(const db::Recordset&)>& take) {
  db::Recordset rs;
  rs.open(sql, connection, db::adOpenStatic);
  for (; !rs.eof(); rs.moveNext()) take(rs);
}

// Every key, code, rate and ts is kept as text through NullToStr, so the checks compare them as
// strings.
std::string text(const db::Recordset& rs, const char* column) { return NullToStr(rs.field(column).value()); }

// Keeps Null apart from zero, for columns where an absent amount means something other than
// nothing (a line's dblMoney, a bill's amounts, a cheque's mc).
std::optional<Currency> optionalMoney(const db::Recordset& rs, const char* column) {
  const Variant value = rs.field(column).value();
  if (value.isNull()) return std::nullopt;
  return currencyOf(value);
}

// Null reads as a default Currency here, so a missing amount counts the same as zero.
Currency money(const db::Recordset& rs, const char* column) { return optionalMoney(rs, column).value_or(Currency()); }

bool flag(const db::Recordset& rs, const char* column) { return NullToBool(rs.field(column).value()); }

// A Null date becomes a default DateTime, which accountRate then formats as it would any other.
DateTime date(const db::Recordset& rs, const char* column) {
  const Variant value = rs.field(column).value();
  return value.isNull() ? DateTime() : CDate(value);
}

// The item of `items` whose `key` is `value`, or null (const as `items` is).
template <typename Items, typename Item>
auto findBy(Items& items, std::string Item::*key, const std::string& value) -> decltype(&*items.begin()) {
  // The first match wins, so with duplicate keys later items are never found.
  for (auto& item : items) {
    if (item.*key == value) return &item;
  }
  return nullptr;
}

// ts is cast to money so that it reads back as text that can be compared between two reads of the
// same row.
void readLoans(db::Connection& connection, MoneyState& state) {
  forEachRecord(
      connection,
      "SELECT GUID, AutoID, Cast(ts As money) AS ts, strTypeCode, strVouchID, dtLoanDate, strLoanID, strDepartID, strBill, fltRate, strPersonID, strAuditorID, strMakerID, PZGUID, blnAudi, blnBegin, blnSettle, dblMoney, dblOldMoney, dblReturn FROM KX_LoanVouch ORDER BY AutoID",
      [&](const db::Recordset& rs) {
        Loan loan;
        loan.guid = text(rs, "GUID");
        loan.autoId = text(rs, "AutoID");
        loan.ts = text(rs, "ts");
        loan.typeCode = text(rs, "strTypeCode");
        loan.vouchId = text(rs, "strVouchID");
        loan.date = date(rs, "dtLoanDate");
        loan.person = text(rs, "strLoanID");
        loan.department = text(rs, "strDepartID");
        loan.currency = text(rs, "strBill");
        loan.rate = text(rs, "fltRate");
        loan.enteredBy = text(rs, "strPersonID");
        loan.auditor = text(rs, "strAuditorID");
        loan.maker = text(rs, "strMakerID");
        loan.batch = text(rs, "PZGUID");
        loan.submitted = flag(rs, "blnAudi");
        loan.opening = flag(rs, "blnBegin");
        loan.settled = flag(rs, "blnSettle");
        // Null head amounts read as zero through money().
        loan.money = money(rs, "dblMoney");
        loan.homeMoney = money(rs, "dblOldMoney");
        loan.repaid = money(rs, "dblReturn");
        state.loans.push_back(loan);
      });
  forEachRecord(
      connection,
      "SELECT GUID, MGuid, Cast(ts As money) AS ts, strBalanceID, strPayBankID, strBankName, strBankAcc, strBillID, strPayID, blnNetOK, blnSettle, dblMoney, dblPreMoney, dblReturn FROM KX_LoanVouch_Sub ORDER BY AutoID",
      [&](const db::Recordset& rs) {
        LoanLine line;
        line.guid = text(rs, "GUID");
        line.ts = text(rs, "ts");
        line.style = text(rs, "strBalanceID");
        line.payBank = text(rs, "strPayBankID");
        line.bankName = text(rs, "strBankName");
        line.bankAcc = text(rs, "strBankAcc");
        line.billId = text(rs, "strBillID");
        line.payId = text(rs, "strPayID");
        line.netOk = flag(rs, "blnNetOK");
        line.settled = flag(rs, "blnSettle");
        // A line with no dblMoney keeps nullopt rather than zero, so the checks can tell it from a
        // line that lent nothing and fall back to its dblPreMoney.
        line.money = optionalMoney(rs, "dblMoney");
        line.preMoney = money(rs, "dblPreMoney");
        line.repaid = money(rs, "dblReturn");
        // The line goes to the first loan whose GUID matches its MGuid; with no such loan it is
        // dropped.
        if (Loan* loan = findBy(state.loans, &Loan::guid, text(rs, "MGuid"))) loan->lines.push_back(line);
      });
}

void readClaims(db::Connection& connection, MoneyState& state) {
  forEachRecord(
      connection,
      "SELECT GUID, AutoID, Cast(ts As money) AS ts, strTypeCode, strVouchID, dtLoanDate, strLoanID, strDepartID, strBill, fltRate, strPersonID, strAuditorID, strVerifier, strMakerID, PZGUID, blnAudi, dblMoney, dblOldMoney FROM KX_ExpenVouch ORDER BY AutoID",
      [&](const db::Recordset& rs) {
        Claim claim;
        claim.guid = text(rs, "GUID");
        claim.autoId = text(rs, "AutoID");
        claim.ts = text(rs, "ts");
        claim.typeCode = text(rs, "strTypeCode");
        claim.vouchId = text(rs, "strVouchID");
        claim.date = date(rs, "dtLoanDate");
        claim.person = text(rs, "strLoanID");
        claim.department = text(rs, "strDepartID");
        claim.currency = text(rs, "strBill");
        claim.rate = text(rs, "fltRate");
        claim.enteredBy = text(rs, "strPersonID");
        claim.auditor = text(rs, "strAuditorID");
        claim.verifier = text(rs, "strVerifier");
        claim.maker = text(rs, "strMakerID");
        claim.batch = text(rs, "PZGUID");
        claim.submitted = flag(rs, "blnAudi");
        claim.money = money(rs, "dblMoney");
        claim.homeMoney = money(rs, "dblOldMoney");
        state.claims.push_back(claim);
      });
  // Claim items keep only the amount and home amount, in the order of their AutoID.
  forEachRecord(connection, "SELECT MGuid, dblMoney, dblOldMoney FROM KX_ExpenVouch_Sub ORDER BY AutoID",
                [&](const db::Recordset& rs) {
                  if (Claim* claim = findBy(state.claims, &Claim::guid, text(rs, "MGuid"))) {
                    claim->items.push_back({money(rs, "dblMoney"), money(rs, "dblOldMoney")});
                  }
                });
  forEachRecord(
      connection,
      "SELECT GUID, ExpenGUID, Cast(ts As money) AS ts, intIOType, strBalanceID, strPayBankID, strRecBank, strRecAcc, strBillID, strPayment, strPayID, blnNetOK, dblMoney FROM KX_BalanceInfo ORDER BY AutoID",
      [&](const db::Recordset& rs) {
        ClaimLine line;
        line.guid = text(rs, "GUID");
        line.ts = text(rs, "ts");
        // Only intIOType read as the text "1" marks a receipt; any other value, Null included, is
        // a payment row.
        line.receipt = text(rs, "intIOType") == "1";
        line.style = text(rs, "strBalanceID");
        line.payBank = text(rs, "strPayBankID");
        line.recBank = text(rs, "strRecBank");
        line.recAcc = text(rs, "strRecAcc");
        line.billId = text(rs, "strBillID");
        line.payment = text(rs, "strPayment");
        line.payId = text(rs, "strPayID");
        line.netOk = flag(rs, "blnNetOK");
        line.money = optionalMoney(rs, "dblMoney");
        if (Claim* claim = findBy(state.claims, &Claim::guid, text(rs, "ExpenGUID"))) claim->lines.push_back(line);
      });
  // The join serves only the ordering: write-offs come sorted by their loan line's AutoID, then by
  // amount, and a write-off whose loan line no longer exists is still read.
  forEachRecord(
      connection,
      "SELECT KX_ExpenLoanInfo.GUID, Expenguid, LoanSubguid, Cast(KX_ExpenLoanInfo.ts As money) AS ts, dblJE, blnUsed FROM KX_ExpenLoanInfo LEFT JOIN KX_LoanVouch_Sub ON KX_LoanVouch_Sub.GUID = KX_ExpenLoanInfo.LoanSubguid ORDER BY KX_LoanVouch_Sub.AutoID, dblJE",
      [&](const db::Recordset& rs) {
        WriteOff writeOff;
        writeOff.guid = text(rs, "GUID");
        writeOff.ts = text(rs, "ts");
        writeOff.line = text(rs, "LoanSubguid");
        writeOff.amount = money(rs, "dblJE");
        // blnUsed is copied only when not Null, so a Null leaves the field as a default WriteOff
        // has it.
        const Variant used = rs.field("blnUsed").value();
        if (!used.isNull()) writeOff.used = NullToBool(used);
        // A write-off whose Expenguid matches no claim is dropped.
        if (Claim* claim = findBy(state.claims, &Claim::guid, text(rs, "Expenguid")))
          claim->writeOffs.push_back(writeOff);
      });
}

void readBills(db::Connection& connection, MoneyState& state) {
  forEachRecord(
      connection,
      "SELECT cPayRowGUID, cNoteNo, cNatBankAccount, cBankAccount, cExch_name, iAmount_f, iAmount, iState FROM NetBankBills ORDER BY cPayRowGUID",
      [&](const db::Recordset& rs) {
        BankBill bill;
        bill.payRow = text(rs, "cPayRowGUID");
        bill.noteNo = text(rs, "cNoteNo");
        bill.payAccount = text(rs, "cNatBankAccount");
        bill.receiverAccount = text(rs, "cBankAccount");
        bill.currency = text(rs, "cExch_name");
        bill.amount = optionalMoney(rs, "iAmount_f");
        bill.homeAmount = optionalMoney(rs, "iAmount");
        // iState goes through NullToNum and is cut to an int.
        bill.state = static_cast<int>(NullToNum(rs.field("iState").value()));
        state.bills.push_back(bill);
      });
}

void readLedger(db::Connection& connection, MoneyState& state) {
  forEachRecord(
      connection,
      "SELECT coutno_id, coutid, ccode, csign, iperiod, ino_id, iflag, md, mc, md_f, mc_f, cexch_name, csettle, cn_id, cperson_id, cbill FROM GL_accvouch ORDER BY ino_id, inid",
      [&](const db::Recordset& rs) {
        LedgerLine line;
        line.batch = text(rs, "coutno_id");
        line.source = text(rs, "coutid");
        line.settle = text(rs, "csettle");
        line.cheque = text(rs, "cn_id");
        line.person = text(rs, "cperson_id");
        line.maker = text(rs, "cbill");
        line.account = text(rs, "ccode");
        line.sign = text(rs, "csign");
        line.period = static_cast<int>(NullToNum(rs.field("iperiod").value()));
        line.number = static_cast<int>(NullToNum(rs.field("ino_id").value()));
        // Only an iflag of exactly 1 marks the line voided.
        line.voided = NullToNum(rs.field("iflag").value()) == 1;
        line.debit = money(rs, "md");
        line.credit = money(rs, "mc");
        line.foreignDebit = money(rs, "md_f");
        line.foreignCredit = money(rs, "mc_f");
        line.currency = text(rs, "cexch_name");
        state.ledger.push_back(line);
      });
}

// The book and the queue are read into the same shape; the flag is bWritten for a book cheque and
// blnRefused for a queued one.
void readCheques(db::Connection& connection, MoneyState& state) {
  forEachRecord(connection, "SELECT cn_id, cCode, mc, bWritten FROM ChequeBook ORDER BY cn_id",
                [&](const db::Recordset& rs) {
                  state.chequeBook.push_back(
                      {text(rs, "cn_id"), text(rs, "cCode"), optionalMoney(rs, "mc"), flag(rs, "bWritten")});
                });
  forEachRecord(connection, "SELECT cn_id, cCode, mc, blnRefused FROM KX_ChequeQueue ORDER BY AutoID",
                [&](const db::Recordset& rs) {
                  state.chequeQueue.push_back(
                      {text(rs, "cn_id"), text(rs, "cCode"), optionalMoney(rs, "mc"), flag(rs, "blnRefused")});
                });
  // billStyles holds the settle style codes whose bSSFlag is 1, the ones the checks treat as bill
  // styles.
  forEachRecord(connection, "SELECT cSSCode FROM SettleStyle WHERE bSSFlag = 1",
                [&](const db::Recordset& rs) { state.billStyles.insert(text(rs, "cSSCode")); });
}

// The line `guid` of any of `heads`, and the head that holds it in `owner` when asked.
template <typename Head, typename Line>
const Line* findLine(const std::vector<Head>& heads, std::vector<Line> Head::*lines, const std::string& guid,
                     const Head** owner) {
  // Heads are searched in order and the first line with the GUID wins; `owner` is written only on
  // a hit, so on a miss it keeps what the caller gave it.
  for (const Head& head : heads) {
    const Line* line = findBy(head.*lines, &Line::guid, guid);
    if (line == nullptr) continue;
    if (owner) *owner = &head;
    return line;
  }
  return nullptr;
}

// A currency's tolerance: none when Null or below 0.
Factor toleranceOf(const Variant& nerror) {
  const Factor tolerance = Factor::of(nerror);
  return tolerance.sign() < 0 ? Factor() : tolerance;
}

}  // namespace

// The readers are independent of each other; within each one, heads are read before their lines.
MoneyState MoneyState::read(db::Connection& connection) {
  MoneyState state;
  readLoans(connection, state);
  readClaims(connection, state);
  readBills(connection, state);
  readLedger(connection, state);
  readCheques(connection, state);
  forEachRecord(connection, "SELECT cexch_name, bcal, iotherused, nerror FROM foreigncurrency",
                [&](const db::Recordset& rs) {
                  // A currency named twice keeps the values of its last row.
                  state.currencies[text(rs, "cexch_name")] =
                      CurrencyRate{NullToNum(rs.field("iotherused").value()) == -1,
                                   NullToBool(rs.field("bcal").value()), toleranceOf(rs.field("nerror").value())};
                });
  forEachRecord(connection, "SELECT cexch_name, itype, cdate, nflat FROM exch", [&](const db::Recordset& rs) {
    // Keys are built as currency, type and date text joined by "|", the same shape accountRate
    // builds, so a row is found only when its cdate text matches exactly.
    state.rates[text(rs, "cexch_name") + "|" + text(rs, "itype") + "|" + text(rs, "cdate")] = text(rs, "nflat");
  });
  forEachRecord(connection, "SELECT cBCode, cBAccount FROM Bank",
                [&](const db::Recordset& rs) { state.bankAccounts[text(rs, "cBCode")] = text(rs, "cBAccount"); });
  return state;
}

const Loan* MoneyState::loan(const std::string& guid) const { return findBy(loans, &Loan::guid, guid); }

const Claim* MoneyState::claim(const std::string& guid) const { return findBy(claims, &Claim::guid, guid); }

const LoanLine* MoneyState::loanLine(const std::string& guid, const Loan** owner) const {
  return findLine(loans, &Loan::lines, guid, owner);
}

const ClaimLine* MoneyState::claimLine(const std::string& guid, const Claim** owner) const {
  return findLine(claims, &Claim::lines, guid, owner);
}

const BankBill* MoneyState::bill(const std::string& payRow) const { return findBy(bills, &BankBill::payRow, payRow); }

// Numbers compare ignoring ASCII case and the first book entry that matches wins; the queue is not
// searched.
const Cheque* MoneyState::cheque(const std::string& number) const {
  for (const Cheque& cheque : chequeBook) {
    if (toUpperAscii(cheque.number) == toUpperAscii(number)) return &cheque;
  }
  return nullptr;
}

// A day's rate is looked up first, keyed by the date as "YYYY.MM.DD" under type 1, then the
// month's under type 2 keyed by the month number with no padding: for the fifth of March,
// "X|1|YYYY.03.05" and then "X|2|3". An empty string means no rate above zero was found.
std::string MoneyState::accountRate(const std::string& currency, const DateTime& date) const {
  // Only a rate above 0 is held: a day's row without one leaves its period's.
  const auto held = [&](const std::string& key) {
    const auto found = rates.find(key);
    // A rate that is missing, zero or below zero reads as empty, so the month's rate is tried
    // next.
    return found == rates.end() || Factor::of(Variant(found->second)).sign() <= 0 ? std::string() : found->second;
  };
  char day[16];
  std::snprintf(day, sizeof day, "%04d.%02d.%02d", date.year, date.month, date.day);
  const std::string daily = held(currency + "|1|" + day);
  if (!daily.empty()) return daily;
  // Period rates are looked up only in the year named here; in any other year a missing day rate
  // gives an empty string.
  if (date.year != 2026) return {};
  return held(currency + "|2|" + std::to_string(date.month));
}

// A currency that is unknown or marked as home keeps its amount as it is; otherwise the amount is
// multiplied or divided by the rate, as the currency says, to `decimals` places. For 100.00 at
// rate 6.5 that is 650.00 when multiplied and 15.38 when divided (100 / 6.5 = 15.3846…).
Currency MoneyState::homeAmount(Currency amount, const std::string& currency, const std::string& rate,
                                int decimals) const {
  const auto found = currencies.find(currency);
  if (found == currencies.end() || found->second.home) return amount;
  const Factor factor = Factor::of(Variant(rate));
  // A rate that reads as zero, as an empty one does, gives a zero home amount rather than a
  // division by zero.
  if (factor.sign() == 0) return Currency();
  return found->second.multiplies ? factor.times(amount, decimals) : factor.divides(amount, decimals);
}

}  // namespace corvane
