#include "claims/ExpenseSave.h"

#include <array>
#include <optional>
#include <string>

#include "claims/CExpense.h"
#include "claims/ExpenseStandardCheck.h"
#include "claims/ExpenseWriteOffs.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Amounts.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RowVersion.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

using namespace voucher;

// A taken number refused by the unique index answers 0236.
constexpr std::array kClaimConstraints = {ConstraintMessage{"IX_KX_ExpenVouch", "Z7.Corvane.0236"}};

const VoucherSaveRules kClaimSaveRules{
    .className = "CExpense",
    .usedMissing = "Z7.Corvane.0275",
    .claimantMissing = "Z7.Corvane.0276",
    .claimantUnknown = "Z7.Corvane.0277",
    .staleRowVersion = "Z7.Corvane.0243",
    .typedNumbers = "Z7.Corvane.0236",
    .keepsExpiryDate = false,
    .lines = {.secondAmount = "dblVouch",
              .moneyRequired = true,
              .negativeAllowed = true,
              .headAmountWithoutLines = true},
    .constraints = kClaimConstraints,
};

// A line's item must be a leaf of the income and expense items; an empty item is not checked.
void checkLineItem(FuncCall& call, const FuncInput& line, const std::string& n) {
  const std::optional<std::string> item = line.findAttribute("strIOItem");
  if (!item) raiseMessage("Z7.Corvane.0281", n);
  if (item->empty()) return;
  const db::Recordset found =
      sql::open(call.connection, "Select blnEnd From KX_IOItem Where strCode = " + db::quoteLiteral(*item));
  if (found.eof()) raiseMessage("Z7.Corvane.0281", n);
  const Variant leaf = found.field("blnEnd").value();
  if (!leaf.isNull() && !CBool(leaf)) raiseMessage("Z7.Corvane.0280", n);
}

// A line over a strict standard stops the save; over a prompting one it adds to the warnings.
void checkLineStandard(FuncCall& call, const FuncInput& head, const FuncInput& line, const VoucherLineAmounts& amounts,
                       const std::string& n, std::string& warnings) {
  const StandardCheckLine checked{line.optionalAttribute("strIOItem"),
                                  head.optionalAttribute("strDepartID"),
                                  head.optionalAttribute("strLoanID"),
                                  line.optionalAttribute("strEZero"),
                                  line.optionalAttribute("strJTTools"),
                                  amounts.second.value_or(Currency()),
                                  amounts.money,
                                  Factor::of(Variant(line.optionalAttribute("dblNumber"))),
                                  head.optionalAttribute("strBill"),
                                  Factor::of(Variant(head.optionalAttribute("fltRate")))};
  const StandardCheckResult result = CheckExpenseStand(call.connection, checked);
  if (!result.exceeded()) return;
  const std::string finding = GetResString("Z7.Corvane.0279", "", n, result.message);
  if (result.strict) raiseBusiness(finding);
  warnings += finding;
}

// An absent attribute is Null; a present one its S or N value.
std::string lineValue(const XmlNode& line, std::string_view name, bool number) {
  if (!present(line, name)) return "Null";
  return number ? numberValue(line, name) : textValue(line, name);
}

// The line's voucher amount: Null when absent or empty (where the line's standard has no amount
// bands, which need one).
std::string voucherAmountValue(FuncCall& call, const FuncInput& head, const FuncInput& line,
                               const VoucherLineAmounts& amounts) {
  if (amounts.second) return amounts.second->toString();
  if (line.findAttribute("dblVouch") &&
      HasAmountBand(call.connection, line.optionalAttribute("strIOItem"), head.optionalAttribute("strDepartID"))) {
    raiseMessage("Z7.Corvane.0282");
  }
  return "Null";
}

class ClaimSaveSteps : public VoucherSaveSteps {
 public:
  explicit ClaimSaveSteps(CExpense& claim) : VoucherSaveSteps(kClaimSaveRules), claim_(claim) {}

  const VoucherKind& kindOf(const XmlNode& row) const override {
    return claimKindOf(FuncInput(row).optionalAttribute("strTypeCode"));
  }

  // A claim may carry the rate of a loan it can write off: one of its claimant's approved loans in
  // its currency, at exactly its rate, with something open (its rate checked when it was saved).
  // Loans are looked for only for a claimant within the user's data rights, so that the save's
  // answer tells him nothing of the loans of one outside them.
  bool takesRate(FuncCall& call, const XmlNode& row) override {
    const FuncInput head(row);
    const std::string claimant = head.optionalAttribute("strLoanID");
    return personWithinRights(call.login, call.connection, claimant) &&
           offersOpenLoanLine(call.connection, claimant, head.optionalAttribute("strBill"),
                              numberValue(row, "fltRate"));
  }

  // A stored claim changes only while it is as the client read it, in entry, and without
  // receipt, payment or write-off lines.
  void guardStored(FuncCall& call, const VoucherSaveRequest& request) override {
    const RowVersion version = requireRowVersion(FuncInput(request.row).attribute("ts"), rules().staleRowVersion);
    const std::string guid = db::quoteLiteral(request.guid);
    const db::Recordset stored =
        requireRecord(call,
                      "Select intBudPass,strAuditorID,blnaudi From KX_ExpenVouch Where GUID = " + guid + " And " +
                          version.condition(),
                      "Z7.Corvane.0243");
    if (NullToStr(stored.field("intBudPass").value()) == "1") raiseMessage("Z7.Corvane.0244");
    if (flagSet(stored.field("blnaudi").value())) raiseMessage("Z7.Corvane.0246");
    if (request.submitOnSave && !NullToStr(stored.field("strAuditorID").value()).empty()) {
      raiseMessage("Z7.Corvane.0245");
    }
    for (const char* table : {"KX_BalanceInfo", "KX_ExpenLoanInfo"}) {
      if (sql::exists(call.connection, std::string("select top 1 * from ") + table + " where ExpenGUID=" + guid)) {
        raiseMessage("Z7.Corvane.0332");
      }
    }
  }

  // Messages name a line by its number in parentheses.
  std::string lineNumber(std::size_t index) const override { return "(" + std::to_string(index + 1) + ")"; }

  // A line's item, then its amounts and its expense standard (the findings of prompting standards
  // are kept for the reply); its columns, its home amount derived from its claimed amount.
  std::string lineStatement(FuncCall& call, const VoucherSaveRequest& request, std::size_t index) override {
    const XmlNode& line = request.lines[index];
    const FuncInput head(request.row);
    const FuncInput input(line);
    const std::string n = lineNumber(index);
    checkLineItem(call, input, n);
    const VoucherLineAmounts amounts = lineAmounts(request, index);
    checkLineStandard(call, head, input, amounts, n, warnings_);
    struct LineColumn {
      const char* name;
      bool number;
    };
    static constexpr std::array kBefore = {LineColumn{"dtBDate", false},    LineColumn{"intBTime", true},
                                           LineColumn{"dtEDate", false},    LineColumn{"intETime", true},
                                           LineColumn{"strBZero", false},   LineColumn{"strEZero", false},
                                           LineColumn{"strJTTools", false}, LineColumn{"strIOItem", false}};
    static constexpr std::array kBetween = {LineColumn{"dblNumber", true}, LineColumn{"dblStand", true},
                                            LineColumn{"dblPer", true}};
    static constexpr std::array kAfter = {LineColumn{"intAppend", true}, LineColumn{"strMemo", false}};
    const auto add = [&line](Assignments& columns, const auto& list) {
      for (const LineColumn& column : list) {
        columns.push_back({column.name, lineValue(line, column.name, column.number)});
      }
    };
    Assignments columns;
    columns.reserve(33);  // the line's columns
    columns.push_back({"MGuid", db::quoteLiteral(request.guid)});
    add(columns, kBefore);
    columns.push_back({"dblVouch", voucherAmountValue(call, head, input, amounts)});
    add(columns, kBetween);
    columns.push_back({"dblMoney", amounts.money.toString()});
    const Currency homeAmount = request.currency.homeAmount(amounts.money, request.rate);
    columns.push_back(
        {"dblOldMoney", requireKeptAmount(homeAmount, "dblOldMoney", AmountRow::row(index + 1)).toString()});
    add(columns, kAfter);
    for (int n = 22; n <= 37; ++n) {
      const std::string_view name = defineName(n);
      columns.push_back({name, lineValue(line, name, isNumberDefine(n))});
    }
    return insertText("KX_ExpenVouch_Sub", columns);
  }

  // The head's total, when the claim has lines.
  void storeTotals(FuncCall& call, const VoucherSaveRequest& request) override {
    if (!request.lines.empty()) {
      sql::execute(call.connection, "Update KX_ExpenVouch Set dblMoney = " + request.amount.toString() +
                                        " Where GUID = " + db::quoteLiteral(request.guid));
    }
  }

  // The saved claim becomes the current one; the findings of prompting standards are the reply.
  void stored(FuncCall& call, const std::string& autoId, const std::string& strTypeCode) override {
    claim_.AutoID = autoId;
    claim_.strCardNum = CardNumber(strTypeCode);
    if (warnings_.empty()) return;
    loadReply(call.reply, std::string(kXmlDeclaration) +
                              "<message><id>Corvane:CExpend:SaveVouch:ExpenStandard</id><text>" + XmlEncode(warnings_) +
                              "</text></message>");
  }

 private:
  CExpense& claim_;
  std::string warnings_;
};

}  // namespace

bool saveExpenseVoucherWith(CExpense& claim, FuncCall& call, const VoucherSaveServices& services) {
  ClaimSaveSteps steps(claim);
  return saveVoucherWith(steps, call, services);
}

bool saveExpenseVoucher(CExpense& claim, FuncCall& call) {
  return saveExpenseVoucherWith(claim, call, VoucherSaveServices{[&](XmlNode headRow) {
                                  return claim.InitAudit(call.login, call.connection, headRow);
                                }});
}

}  // namespace corvane
