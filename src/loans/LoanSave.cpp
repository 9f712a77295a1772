#include "loans/LoanSave.h"

#include <array>
#include <optional>
#include <string>

#include "host/LoginContext.h"
#include "loans/CLoan.h"
#include "loans/LoanLimits.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Amounts.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RequestText.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ChequeNumbers.h"
#include "vouchers/LinesAtTheBank.h"
#include "vouchers/LoanLineAmounts.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

using namespace voucher;

// A database error naming the write-off table (which refers to loan lines) answers 0256.
constexpr std::array kLoanConstraints = {ConstraintMessage{"KX_ExpenLoanInfo", "Z7.Corvane.0256"}};

const VoucherSaveRules kLoanSaveRules{
    .className = "CLoan",
    .usedMissing = nullptr,
    .claimantMissing = "Z7.Corvane.0217",
    .claimantUnknown = "Z7.Corvane.0218",
    .staleRowVersion = "Z7.Corvane.0248",
    .typedNumbers = "Z7.Corvane.0237",
    .keepsExpiryDate = true,
    .lines = {.secondAmount = "dblPreMoney",
              .moneyRequired = false,
              .negativeAllowed = false,
              .headAmountWithoutLines = false},
    .constraints = kLoanConstraints,
};

// The amounts a loan line stores: no dblMoney on a bill settlement (a cheque, paid by its bill)
// nor where the line sends none, no dblPreMoney where it sends none or 0. A cheque keeps its
// amount as its dblPreMoney, for which it is registered: one that sends its amount only as
// dblMoney keeps that there, so that it lends what it sends rather than nothing.
struct StoredLoanLine {
  std::optional<Currency> money;
  std::optional<Currency> preMoney;
};

StoredLoanLine storedLoanLine(bool billSettlement, bool moneyGiven, Currency money,
                              const std::optional<Currency>& preMoney) {
  StoredLoanLine stored;
  if (!billSettlement && moneyGiven) stored.money = money;
  if (preMoney && *preMoney != Currency()) {
    stored.preMoney = preMoney;
  } else if (billSettlement && money != Currency()) {
    stored.preMoney = money;
  }
  return stored;
}

// Whether the settlement style `code` settles by a bill; an unknown style does not.
bool settlesByBill(FuncCall& call, const std::string& code) {
  const db::Recordset style = sql::open(
      call.connection, "SELECT bSSFlag From dbo.SettleStyle WHERE (cSSCode = " + db::quoteLiteral(code) + ")");
  return !style.eof() && flagSet(style.field("bSSFlag").value());
}

// The hard limits of the borrower.
void checkLoanLimits(FuncCall& call, const VoucherSaveRequest& request) {
  const FuncInput head(request.row);
  const std::string borrower = head.optionalAttribute("strLoanID");
  const std::optional<PersonLoanLimits> limits = readLoanLimits(call.connection, borrower);
  if (!limits || !(limits->days.hard() || limits->count.hard() || limits->amount.hard())) return;
  const OpenLoans open = readOpenLoans(call.connection, call.login, borrower, request.guid);
  if (limits->days.hard() &&
      limitValue(limits->days) <
          loanAgeInDays(voucherAgeInDays(call.login, head.optionalAttribute("dtLoanDate")), open)) {
    raiseMessage("Z7.Corvane.0231", NullToStr(limits->days.value), NullToStr(open.oldestDays));
  }
  if (limits->count.hard() && limitValue(limits->count) < wholeNumber(open.count + 1)) {
    raiseMessage("Z7.Corvane.0232", NullToStr(limits->count.value), std::to_string(open.count));
  }
  if (limits->amount.hard() && limitValue(limits->amount) < open.owed + request.homeAmount) {
    raiseMessage("Z7.Corvane.0234", NullToStr(limits->amount.value), twoDecimals(open.owed));
  }
}

class LoanSaveSteps : public VoucherSaveSteps {
 public:
  LoanSaveSteps() : VoucherSaveSteps(kLoanSaveRules) {}

  const VoucherKind& kindOf(const XmlNode& /*row*/) const override { return kLoanKind; }

  // The head element's blnBegin, when given, must be a whole number.
  void readHeadElement(const XmlNode& head) override {
    const std::optional<std::string> begin = FuncInput(head).findAttribute("blnBegin");
    if (!begin) return;
    const std::optional<std::string> whole = wholeNumberText(*begin);
    if (!whole || whole->size() > 9) raiseTypeMismatch();
    blnBegin_ = std::stol(*whole);
  }

  // What the lines lend, counted as the borrower's other loans count theirs once stored: a cheque
  // lends its dblPreMoney, whatever dblMoney it sends, or its dblMoney when it sends no dblPreMoney.
  Currency worth(FuncCall& call, const VoucherSaveRequest& request) override {
    Currency lent;
    for (const XmlNode& node : request.lines) {
      const FuncInput line(node);
      const std::string sent = line.optionalAttribute("dblMoney");
      const Currency money = plainAmount(sent).value_or(Currency());
      const bool billSettlement = money != Currency() && settlesByBill(call, line.optionalAttribute("strBalanceID"));
      const StoredLoanLine stored =
          storedLoanLine(billSettlement, !sent.empty(), money, plainAmount(line.optionalAttribute("dblPreMoney")));
      lent = lent + lentOnLine(stored.money, stored.preMoney);
    }
    return lent;
  }

  // An opening-balance loan is never limited.
  void checkRequest(FuncCall& call, const VoucherSaveRequest& request) override {
    if (!openingBalance()) checkLoanLimits(call, request);
  }

  void guardStored(FuncCall& call, const VoucherSaveRequest& request) override {
    const std::string guid = db::quoteLiteral(request.guid);
    const db::Recordset stored =
        requireRecord(call, "Select intBudPass,blnAudi,strAuditorID,blnBegin From KX_LoanVouch Where GUID = " + guid,
                      "Z7.Corvane.0243");
    if (NullToStr(stored.field("intBudPass").value()) == "1") raiseMessage("Z7.Corvane.0244");
    const Variant begin = stored.field("blnBegin").value();
    storedAsOpeningBalance_ = begin.isNull() || CBool(begin);
    if (storedAsOpeningBalance_) {
      // An opening-balance loan is approved at once: only its write-offs and payments keep it.
      if (sql::exists(
              call.connection,
              "Select Top 1 * From KX_ExpenLoanInfo Where LoanSubguid In (Select GUID From KX_LoanVouch_Sub Where MGUID = " +
                  guid + ")"))
        raiseMessage("Z7.Corvane.0247");
    } else if (request.submitOnSave) {
      if (!NullToStr(stored.field("strAuditorID").value()).empty()) raiseMessage("Z7.Corvane.0245");
    } else if (flagSet(stored.field("blnAudi").value())) {
      raiseMessage("Z7.Corvane.0246");
    }
    // Its lines would be replaced, and paid again, while the bank holds bills made from them.
    if (loanHasLinesAtTheBank(call.connection, request.guid)) raiseMessage("Z7.Corvane.0753");
  }

  Assignments stateColumns() const override { return {{"blnAllBill", "1"}, {"blnBegin", std::to_string(blnBegin_)}}; }

  // The failure of a line's insert names its position counted from 0.
  std::string lineNumber(std::size_t index) const override { return std::to_string(index); }

  // A line by its settlement style: a bill settlement carries its bill and no amount of its own.
  // Its amounts are read once its settlement style is known.
  std::string lineStatement(FuncCall& call, const VoucherSaveRequest& request, std::size_t index) override {
    const XmlNode& line = request.lines[index];
    const FuncInput input(line);
    const std::optional<std::string> balance = input.findAttribute("strBalanceID");
    if (!balance) raiseMessage("Z7.Corvane.0249");
    const db::Recordset style = requireRecord(
        call, "SELECT bSSEnd, bSSFlag From dbo.SettleStyle WHERE (cSSCode = " + db::quoteLiteral(*balance) + ")",
        "Z7.Corvane.0250");
    const Variant leaf = style.field("bSSEnd").value();
    if (!leaf.isNull() && !CBool(leaf)) raiseMessage("Z7.Corvane.0251");
    const bool billSettlement = flagSet(style.field("bSSFlag").value());
    const VoucherLineAmounts amounts = lineAmounts(request, index);
    if (amounts.money == Currency() && !amounts.second) raiseMessage("Z7.Corvane.0252");
    const std::string billNumber = normalisedChequeNumber(input.optionalAttribute("strBillID"));
    if (billSettlement && billNumber.empty()) raiseMessage("Z7.Corvane.0253");
    if (const std::string bank = input.optionalAttribute("strPayBankID"); !bank.empty()) {
      requireRecord(call, "SELECT cBCode From dbo.Bank WHERE (cBCode = " + db::quoteLiteral(bank) + ")",
                    "Z7.Corvane.0254");
    }
    const StoredLoanLine stored =
        storedLoanLine(billSettlement, given(line, "dblMoney"), amounts.money, amounts.second);
    Assignments columns;
    columns.reserve(24);
    columns.push_back({"MGuid", db::quoteLiteral(request.guid)});
    addTextColumns(columns, line, {"strBalanceID"});
    columns.push_back({"dblMoney", stored.money ? stored.money->toString() : "Null"});
    columns.push_back({"dblPreMoney", stored.preMoney ? stored.preMoney->toString() : "Null"});
    columns.push_back({"strBillID", billNumber.empty() ? "null" : SqlStr(Variant(billNumber))});
    addTextColumns(columns, line, {"strPayBankID", "strBankName", "strBankAcc"});
    addDefineColumns(columns, line, 22, 37);
    return insertText("KX_LoanVouch_Sub", columns);
  }

  // The head's total and bill flag (set while no line carries an amount of its own); an
  // opening-balance loan is approved by the saving user, and one saved again as an ordinary loan
  // loses that approval (as the update takes it back) and maker, so that it is approved and posted
  // as any other.
  void storeTotals(FuncCall& call, const VoucherSaveRequest& request) override {
    const std::string amounts =
        "dblMoney = " + request.amount.toString() + ", blnAllBill = " + (request.amount == Currency() ? "1" : "0");
    const std::string user = db::quoteLiteral(call.login.UserName());
    std::string marks;
    if (openingBalance()) {
      marks = "blnAudi = 1,strAuditorID = " + user + ",strMakerID = " + user + ",";
    } else if (storedAsOpeningBalance_) {
      marks = "strMakerID = Null,";
    }
    sql::execute(call.connection,
                 "Update KX_LoanVouch Set " + marks + amounts + " Where GUID = " + db::quoteLiteral(request.guid));
  }

  // Opening-balance loans are approved at once and never go to the approval flow.
  bool submittedOnSave() const override { return !openingBalance(); }

 private:
  bool openingBalance() const { return blnBegin_ == 1; }

  long blnBegin_ = 0;
  bool storedAsOpeningBalance_ = false;  // of a loan saved again
};

}  // namespace

bool saveLoanVoucherWith(FuncCall& call, const VoucherSaveServices& services) {
  LoanSaveSteps steps;
  return saveVoucherWith(steps, call, services);
}

bool saveLoanVoucher(CLoan& loan, FuncCall& call) {
  return saveLoanVoucherWith(
      call, VoucherSaveServices{[&](XmlNode headRow) { return loan.InitAudit(call.login, call.connection, headRow); }});
}

}  // namespace corvane
