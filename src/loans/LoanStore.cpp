/*
 * Saves a loan voucher by giving the shared voucher save flow (saveVoucherWith) the steps that are
 * specific to loans. LoanSaveSteps reads blnBegin from the head element, checks and totals each
 * line's amounts, applies the borrower's hard limits, and refuses to change a stored voucher that
 * has been approved, written off or billed at the bank. It then inserts one KX_LoanVouch_Sub row
 * per line and updates the head's totals. Its steps share state: blnBegin_ picks the
 * opening-balance behaviour, and storeLines indexes lineAmounts_, which voucherAmount fills for
 * the same request.
 */
#include "loans/LoanStore.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/LoginContext.h"
#include "loans/LoanLimits.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Amounts.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RequestText.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/LinesAtTheBank.h"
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
    .constraints = kLoanConstraints,
};

// A line's amounts as the request sends them, checked: neither may be negative.
struct LineAmounts {
  Currency money;                    // 0 when not given
  std::optional<Currency> preMoney;  // the second amount, when given
};

// The hard limits of the borrower.
void checkLoanLimits(FuncCall& call, const VoucherSaveRequest& request) {
  // The borrower is the head row's strLoanID attribute.
  const std::string borrower = request.row.attribute("strLoanID");
  const std::optional<PersonLoanLimits> limits = readLoanLimits(call.connection, borrower);
  // With no limits on record, or none of them hard, the open loans are never read.
  if (!limits || !(limits->days.hard() || limits->count.hard() || limits->amount.hard())) return;
  const OpenLoans open = readOpenLoans(call.connection, call.login, borrower, request.guid);
  // The loan's age comes from the voucher's dtLoanDate together with the borrower's open loans,
  // and is checked against the day limit.
  if (limits->days.hard() &&
      limitValue(limits->days) <
          loanAgeInDays(voucherAgeInDays(call.login, request.row.attribute("dtLoanDate")), open)) {
    raiseMessage("Z7.Corvane.0231", NullToStr(limits->days.value), NullToStr(open.oldestDays));
  }
  // The + 1 counts this loan. For example, a limit of 3 with 3 open loans gives 3 < 4, which is
  // raised, and the message shows 3.
  if (limits->count.hard() && limitValue(limits->count) < wholeNumber(open.count + 1)) {
    raiseMessage("Z7.Corvane.0232", NullToStr(limits->count.value), std::to_string(open.count));
  }
  // The limit covers what is owed plus this voucher's home amount. For example, a limit of 1000
  // with 800 owed and 300 requested gives 1000 < 1100, which is raised.
  if (limits->amount.hard() && limitValue(limits->amount) < open.owed + request.homeAmount) {
    raiseMessage("Z7.Corvane.0234", NullToStr(limits->amount.value), twoDecimals(open.owed));
  }
}

// n is the 1-based row number used in error labels. An amount that is not given leaves money at a
// default Currency and preMoney empty.
LineAmounts readLineAmounts(const XmlNode& line, std::size_t n) {
  LineAmounts amounts;
  if (given(line, "dblMoney"))
    amounts.money = requireNonNegativeAmount(line.attribute("dblMoney"), "dblMoney", rowLabel(n));
  if (given(line, "dblPreMoney")) {
    amounts.preMoney = requireNonNegativeAmount(line.attribute("dblPreMoney"), "dblPreMoney", rowLabel(n));
  }
  return amounts;
}

// Checks one line against its settlement style and bank, then builds its INSERT with the fixed
// columns first and the define columns after them, in matching order.
std::string lineStatement(FuncCall& call, const VoucherSaveRequest& request, const XmlNode& line,
                          const LineAmounts& amounts) {
  if (!present(line, "strBalanceID")) raiseMessage("Z7.Corvane.0249");
  const db::Recordset style = requireRecord(call,
                                            "SELECT bSSEnd, bSSFlag From dbo.SettleStyle WHERE (cSSCode = " +
                                                db::quoteLiteral(line.attribute("strBalanceID")) + ")",
                                            "Z7.Corvane.0250");
  // A null bSSEnd passes, and only an explicit false is rejected.
  const Variant leaf = style.field("bSSEnd").value();
  if (!leaf.isNull() && !CBool(leaf)) raiseMessage("Z7.Corvane.0251");
  const bool billSettlement = flagSet(style.field("bSSFlag").value());
  // Each line needs a nonzero money or some preMoney. A preMoney given as 0 passes here, but it is
  // stored as Null below.
  if (amounts.money == Currency() && !amounts.preMoney) raiseMessage("Z7.Corvane.0252");
  if (billSettlement && !given(line, "strBillID")) raiseMessage("Z7.Corvane.0253");
  // The pay bank is looked up only when given, and must exist in dbo.Bank.
  if (given(line, "strPayBankID")) {
    requireRecord(
        call, "SELECT cBCode From dbo.Bank WHERE (cBCode = " + db::quoteLiteral(line.attribute("strPayBankID")) + ")",
        "Z7.Corvane.0254");
  }
  // Money is stored as Null for a bill-settlement style or when dblMoney was not given.
  const bool noMoney = billSettlement || !given(line, "dblMoney");
  const bool noPreMoney = !amounts.preMoney || *amounts.preMoney == Currency();
  const Assignments columns{{"MGuid", db::quoteLiteral(request.guid)},
                            {"strBalanceID", textValue(line, "strBalanceID")},
                            {"dblMoney", noMoney ? "Null" : amounts.money.toString()},
                            {"dblPreMoney", noPreMoney ? "Null" : amounts.preMoney->toString()},
                            {"strBillID", textValue(line, "strBillID")},
                            {"strPayBankID", textValue(line, "strPayBankID")},
                            {"strBankName", textValue(line, "strBankName")},
                            {"strBankAcc", textValue(line, "strBankAcc")}};
  const Assignments defines = defineColumns(line, 22, 37);
  return "Insert Into KX_LoanVouch_Sub (" + names(columns) + "," + names(defines) + ") Values (" + values(columns) +
         "," + values(defines) + ")";
}

class LoanSaveSteps : public VoucherSaveSteps {
 public:
  LoanSaveSteps() : VoucherSaveSteps(kLoanSaveRules) {}

  const VoucherKind& kindOf(const XmlNode& /*row*/) const override { return kLoanKind; }

  // The head element's blnBegin, when given, must be a whole number.
  void readHeadElement(const XmlNode& head) override {
    // When blnBegin is absent, blnBegin_ keeps its current value, which starts at 0.
    const std::optional<std::string> begin = head.findAttribute("blnBegin");
    if (!begin) return;
    const std::optional<std::string> whole = wholeNumberText(*begin);
    // The text is limited to nine characters, so the value fits a long before std::stol converts
    // it.
    if (!whole || whole->size() > 9) raiseTypeMismatch();
    blnBegin_ = std::stol(*whole);
  }

  // The lines' amounts, neither below zero; the loan's amount is their total.
  Currency voucherAmount(const VoucherSaveRequest& request) override {
    // Clearing first keeps lineAmounts_ index-aligned with the body's children when the object is
    // reused.
    lineAmounts_.clear();
    Currency total;
    const std::vector<XmlNode> lines = request.body.children();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lineAmounts_.push_back(readLineAmounts(lines[i], i + 1));
      // Only money is totalled and preMoney is ignored. For example, a line with money 100 and a
      // line with only preMoney 50 give a total of 100.
      total = total + lineAmounts_.back().money;
    }
    return total;
  }

  // An opening-balance loan is never limited.
  void checkRequest(FuncCall& call, const VoucherSaveRequest& request) override {
    if (!openingBalance()) checkLoanLimits(call, request);
  }

  // The stored head must exist, and a voucher whose intBudPass is "1" is refused. A null or true
  // blnBegin is treated as an opening balance, which is refused once any write-off references one
  // of its lines. For other vouchers, a submit-on-save is refused when an auditor is recorded, and
  // a plain save is refused when blnAudi is set. The bank check then applies to every voucher.
  void guardStored(FuncCall& call, const VoucherSaveRequest& request) override {
    const std::string guid = db::quoteLiteral(request.guid);
    const db::Recordset stored =
        requireRecord(call, "Select intBudPass,blnAudi,strAuditorID,blnBegin From KX_LoanVouch Where GUID = " + guid,
                      "Z7.Corvane.0243");
    if (NullToStr(stored.field("intBudPass").value()) == "1") raiseMessage("Z7.Corvane.0244");
    const Variant begin = stored.field("blnBegin").value();
    if (begin.isNull() || CBool(begin)) {
      // An opening-balance loan is approved at once: only its write-offs and payments keep it.
      if (sql::exists(call.connection,
                      "Select Top 1 * From KX_ExpenLoanInfo Where LoanSubguid In (Select GUID From "
                      "KX_LoanVouch_Sub Where MGUID = " +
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

  // blnBegin is written as it was read, 0 when absent. storeTotals sets blnAllBill again from the
  // total.
  Assignments stateColumns() const override { return {{"blnAllBill", "1"}, {"blnBegin", std::to_string(blnBegin_)}}; }

  void storeLines(FuncCall& call, const VoucherSaveRequest& request) override {
    const std::vector<XmlNode> lines = request.body.children();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Each insert must affect exactly one row. The index in the message is 0-based, unlike
      // rowLabel's i + 1.
      if (sql::execute(call.connection, lineStatement(call, request, lines[i], lineAmounts_[i])) != 1) {
        raiseMessage("Z7.Corvane.0255", std::to_string(i));
      }
    }
    // The totals are written only after every line has been inserted.
    storeTotals(call, request);
  }

  // Opening-balance loans are approved at once and never go to the approval flow.
  bool submittedOnSave() const override { return !openingBalance(); }

 private:
  // Only 1 marks an opening balance, so any other whole number is an ordinary loan.
  bool openingBalance() const { return blnBegin_ == 1; }

  // The head's total and bill flag (set while no line carries an amount of its own); an
  // opening-balance loan is approved by the saving user.
  void storeTotals(FuncCall& call, const VoucherSaveRequest& request) const {
    // blnAllBill becomes 1 exactly when the total is zero. For example, when no line gives
    // dblMoney, the total is 0, so blnAllBill is 1.
    const std::string amounts =
        "dblMoney = " + request.amount.toString() + ", blnAllBill = " + (request.amount == Currency() ? "1" : "0");
    const std::string user = db::quoteLiteral(call.login.UserName());
    // An opening-balance loan is marked approved, with the saving user recorded as both auditor
    // and maker.
    sql::execute(call.connection, (openingBalance() ? "Update KX_LoanVouch Set blnAudi = 1,strAuditorID = " + user +
                                                          ",strMakerID = " + user + "," + amounts
                                                    : "Update KX_LoanVouch Set " + amounts) +
                                      " Where GUID = " + db::quoteLiteral(request.guid));
  }

  long blnBegin_ = 0;
  std::vector<LineAmounts> lineAmounts_;  // of the request's lines, in order
};

}  // namespace

// A fresh LoanSaveSteps per call keeps blnBegin_ and lineAmounts_ from carrying over between
// saves.
bool saveLoanVoucherWith(FuncCall& call, const VoucherSaveServices& services) {
  LoanSaveSteps steps;
  return saveVoucherWith(steps, call, services);
}

}  // namespace corvane
