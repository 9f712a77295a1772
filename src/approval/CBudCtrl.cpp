/*
 * Checks a voucher's budget before its approval or cancellation, and serves two funcs that test
 * the budget settings. CheckBudCtrl wraps its arguments in a BudgetApproval, which reads the head
 * joined to its operation type and sends one budget line to the host's budget component. It then
 * writes intBudPass and the over-budget fields from the verdict, and finish writes or clears the
 * approver. Each head update must change exactly one row and is keyed on the client's row version
 * until a budget write has changed that version. CheckBud and GetPort open the same component and
 * answer through kMembers.
 */
#include "approval/CBudCtrl.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "request/PubCommon.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

constexpr char kSuccess[] = "success";

// Budget statuses answered by the budget component.
constexpr int kRefused = 0;
// Statuses 0, 1 and 3 refuse; 2 passes with a message; any other passes without one.
constexpr int kOverBudget = 1;
constexpr int kNoOpenPeriod = 3;

// Compared without regard to case; any table that is not the loan head is treated as the claim
// head.
bool isLoanTable(const std::string& table) { return equalsIgnoringCase(table, "kx_loanvouch"); }

// One call of CheckBudCtrl: its arguments, its result so far and whether the head was already
// written with the client's row version.
class BudgetApproval {
 public:
  BudgetApproval(LoginContext& login, db::Connection& connection, const std::string& guid, const std::string& ts,
                 const std::string& table, bool approving, bool workFlow)
      : login_(login),
        connection_(connection),
        guid_(guid),
        ts_(ts),
        table_(table),
        approving_(approving),
        workFlow_(workFlow) {}

  // Runs the check; `message` gets the reply text. Answers the result.
  bool run(const BudgetFactory& budget, std::string& message) {
    // Any throw answers false with the error's text as the message, so the caller does not commit.
    try {
      message = check(budget);
    } catch (const RuntimeError& error) {
      // A failure rolls the whole voucher back: a budget charge or release never stands
      // without the approver write it belongs to.
      result_ = false;
      message = error.description();
    } catch (const std::exception& error) {
      result_ = false;
      message = error.what();
    }
    return result_;
  }

 private:
  std::string check(const BudgetFactory& budget) {
    // Runs before any query; a name other than the two head tables answers the changed-voucher
    // text.
    requireKnownTable();
    // When budget control covers the other voucher kind, only the approver is written, still keyed
    // on the client's row version.
    if (!underBudgetControl()) return finish({}, true);
    const db::Recordset head =
        sql::open(connection_, "Select * From " + table_ + " left join kx_operationtype on " + table_ +
                                   ".strtypecode = kx_operationtype.strcode Where GUID = " + db::quoteLiteral(guid_));
    if (head.eof()) raiseBusiness(changedText());
    const std::string itemCode = NullToStr(head.field("strBudItemID").value());
    // Approving a voucher that has already passed, or one with no budget item, skips the
    // component; a cancel with intBudPass 1 goes on to the component.
    if ((CLng(head.field("intBudPass").value()) == 1 && approving_) || itemCode.empty()) {
      return finish({}, true);
    }
    // intBudPass 0 with intOverBud "3" refuses with 0157 before any component is made.
    if (CLng(head.field("intBudPass").value()) == 0 && CStr(head.field("intOverBud").value()) == "3") {
      raiseMessage("Z7.Corvane.0157");
    }
    // A missing factory, or a checker that cannot bind or open "KX", raises 0149.
    const std::unique_ptr<BudgetChecker> checker = budget ? budget() : nullptr;
    if (!checker || !checker->InitConnection(connection_) || !checker->OpenSystem("KX")) {
      raiseMessage("Z7.Corvane.0149");
    }
    const BudgetVoucher verdict = checker->Check(budgetVoucher(head, itemCode));
    return recordVerdict(verdict);
  }

  bool underBudgetControl() {
    const bool onLoans = budgetControlOnLoans(connection_);
    return isLoanTable(table_) ? onLoans : !onLoans;
  }

  // One line, LineNo 1, carries the head's whole dblOldMoney, and each of the three dimensions
  // goes through GetCodeInBracket. A cancel sends the amount negated.
  BudgetVoucher budgetVoucher(const db::Recordset& head, const std::string& itemCode) const {
    BudgetVoucher voucher;
    voucher.VoucherGuid = guid_;
    voucher.SystemCode = "KX";
    voucher.VoucherTypeName = isLoanTable(table_) ? "借款单" : "报销单";
    voucher.OperationType = CStr(head.field("strName").value());
    voucher.VoucherNo = CStr(head.field("strVouchID").value());
    voucher.VoucherDate = CStr(head.field("dtLoanDate").value());
    voucher.Summary = CStr(head.field("strUsed").value());
    voucher.IsCancel = !approving_;
    BudgetVoucherEntry line;
    line.LineNo = "1";
    line.Summary = voucher.Summary;
    line.BudgetItemCode = itemCode;
    line.PortCode1 = GetCodeInBracket(NullToStr(head.field("strPort1").value()));
    line.PortValue1 = GetCodeInBracket(NullToStr(head.field("strPort1Value").value()));
    line.PortCode2 = GetCodeInBracket(NullToStr(head.field("strPort2").value()));
    line.PortValue2 = GetCodeInBracket(NullToStr(head.field("strPort2Value").value()));
    line.PortCode3 = GetCodeInBracket(NullToStr(head.field("strPort3").value()));
    line.PortValue3 = GetCodeInBracket(NullToStr(head.field("strPort3Value").value()));
    const Currency amount = CCur(head.field("dblOldMoney").value());
    line.Amount = (approving_ ? amount : -amount).toString();
    line.Enabled = true;
    voucher.Entries.push_back(line);
    return voucher;
  }

  std::string recordVerdict(const BudgetVoucher& verdict) {
    const int status = verdict.Status;
    // These statuses answer true with the component's message, or 0157 when it gave none, and
    // finish never runs, so no approver is written.
    if (status == kRefused || status == kNoOpenPeriod || status == kOverBudget) {
      // A refused cancel leaves the voucher approved, and so its budget verdict as it was.
      if (approving_) {
        // Over budget also records the first line's ControlType as intOverBud and clears the three
        // strOver fields.
        const std::string overBudget = status == kOverBudget
                                           ? " ,intOverBud = " + std::to_string(verdict.Entries.at(0).ControlType) +
                                                 ",strOverPerson=Null,strOverDate=Null,strOverDesc=Null"
                                           : "";
        updateHeadOnce("Update " + table_ + " Set intBudPass = 0" + overBudget + whereClientVersion());
      }
      result_ = true;
      return verdict.Message.empty() ? GetResString("Z7.Corvane.0157") : verdict.Message;
    }
    // A pass sets intBudPass to 1 on approval and 0 on cancel. This write changes the row version,
    // so finish then keys its own write on GUID alone.
    updateHeadOnce("Update " + table_ + " Set intBudPass = " + (approving_ ? "1" : "0") + whereClientVersion());
    result_ = true;
    // Only status 2 carries its message; for example, message "X" answers "successX".
    return finish(status == 2 ? verdict.Message : std::string(), false);
  }

  // Writes or clears the approver unless the flow records the verdict only; `clientVersion`:
  // no budget update was made, so the head must still carry the client's row version.
  std::string finish(const std::string& message, bool clientVersion) {
    result_ = true;
    // In a flow the approver is left alone and the message comes back without the success prefix.
    if (workFlow_) return message;
    const std::string approver =
        approving_ ? "strAuditorID = " + db::quoteLiteral(login_.UserName()) : std::string("strAuditorID = Null");
    const std::string where = clientVersion ? whereClientVersion() : " Where GUID = " + db::quoteLiteral(guid_);
    // Every approver write also resets intOverBud to -1. A row count other than 1 means the
    // voucher changed or is gone, and it raises after result_ is set false.
    if (sql::execute(connection_, "Update " + table_ + " Set " + approver + ",intOverBud=-1" + where) != 1) {
      result_ = false;
      raiseBusiness(changedText());
    }
    if (isLoanTable(table_)) {
      // Rewrites each sub-line of the loan without changing any value.
      sql::execute(connection_, "Update " + table_ + "_Sub Set guid=guid Where MGUID = " + db::quoteLiteral(guid_));
    }
    return kSuccess + message;
  }

  void updateHeadOnce(const std::string& sql) {
    // Zero rows changed means the key or row version no longer matches.
    if (sql::execute(connection_, sql) != 1) raiseBusiness(changedText());
  }

  // The head's key and the client's row version; a text that is no row version matches no row.
  std::string whereClientVersion() const {
    const std::optional<RowVersion> version = RowVersion::parse(ts_);
    // An unparsable ts gives "1=0", so the update changes no row and raises the changed-voucher
    // text.
    return " Where GUID = " + db::quoteLiteral(guid_) + " and " + (version ? version->condition() : "1=0");
  }

  std::string changedText() const { return GetResString(approving_ ? "Z7.Corvane.0367" : "Z7.Corvane.0368"); }

  // Only the two voucher head tables are ever named here.
  void requireKnownTable() const {
    if (!equalsIgnoringCase(table_, "kx_loanvouch") && !equalsIgnoringCase(table_, "kx_expenvouch")) {
      raiseBusiness(changedText());
    }
  }

  LoginContext& login_;
  db::Connection& connection_;
  // These three are references to the caller's strings, so a BudgetApproval must not outlive the
  // CheckBudCtrl call that made it.
  const std::string& guid_;
  const std::string& ts_;
  const std::string& table_;
  const bool approving_;
  const bool workFlow_;
  bool result_ = false;
};

// The text of the first child of the func's `in`.
std::string firstInputText(const FuncCall& call) { return pub::input(call.func).firstElement("in").text(); }

// The budget component of the request's host, bound to the request's connection and opened for
// the module; the failure text when it cannot be (`reasonOf` gives it from the component, or from
// nothing when the component could not even be made or bound).
std::unique_ptr<BudgetChecker> openedBudget(FuncCall& call,
                                            const std::function<std::string(const BudgetChecker&)>& reasonOf) {
  std::unique_ptr<BudgetChecker> checker = call.host().budgetChecker();
  if (!checker || !checker->InitConnection(call.connection)) raiseMessage("Z7.Corvane.0149");
  if (!checker->OpenSystem("KX")) raiseBusiness(reasonOf(*checker));
  return checker;
}

// Its members answer as "Corvane:CLoan:recordGet:<number>".
constexpr MemberAnswers kMembers{.className = "CLoan"};

// " PortN='code' PortNName='name'" of a dimension with a code, values escaped; "" without one.
std::string portAttributes(int number, const std::string& code, const std::string& name) {
  // Example: number 2, code "A1", name "N" gives "Port2='A1' Port2Name='N' ".
  if (code.empty()) return {};
  const std::string port = "Port" + std::to_string(number);
  return port + "='" + XmlEncode(code) + "' " + port + "Name='" + XmlEncode(name) + "' ";
}

constexpr FuncEntry<CBudCtrl> kFuncTable[] = {
    {.name = "CheckBud", .member = &CBudCtrl::CheckBud},
    {.name = "GetPort", .member = &CBudCtrl::GetPort},
};

}  // namespace

const FrameSettings CBudCtrl::kFrame{
    .className = "CBudCtrl",
    .rightScope = RightScope::None,
    .rightCode = "",
    .connectionTimeout = 60,
    .transaction = TransactionScope::PerRequest,
};
const std::span<const FuncEntry<CBudCtrl>> CBudCtrl::kFuncs = kFuncTable;

bool budgetControlOnLoans(db::Connection& connection) {
  const db::Recordset option =
      sql::open(connection, "Select cvalue From AccInformation Where cSysID = 'KX' And cName = 'blnBudCtrl'");
  // No option row raises 0150 rather than assuming either voucher kind.
  if (option.eof()) raiseMessage("Z7.Corvane.0150");
  return CBool(option.field(0).value());
}

bool CBudCtrl::CheckBud(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string card = firstInputText(call);
    // CheckBud opens the component only to prove it works; the returned pointer is a temporary, so
    // the component is released at the end of this statement.
    if (card.empty()) raiseMessage("Z7.Corvane.0148");
    openedBudget(call, [](const BudgetChecker& checker) {
      const std::string reason = checker.LastErrorText();
      return reason.empty() ? GetResString("Z7.Corvane.0366") : reason;
    });
    const bool onLoans = budgetControlOnLoans(call.connection);
    // KX01 is accepted only when control is on loans, and any other card only when it is not.
    if (!onLoans && card == "KX01") raiseMessage("Z7.Corvane.0151");
    if (onLoans && card != "KX01") raiseMessage("Z7.Corvane.0152");
    loadReply(call.reply, "<Return />");
    return true;
  });
}

bool CBudCtrl::GetPort(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string itemCode = firstInputText(call);
    if (itemCode.empty()) raiseMessage("Z7.Corvane.0153");
    // A component that cannot open "KX" answers 0149 here, where CheckBud uses its last error text
    // or 0366.
    const auto checker = openedBudget(call, [](const BudgetChecker&) { return GetResString("Z7.Corvane.0149"); });
    const BudgetItem item = checker->GetItem(itemCode);
    const std::string ports = portAttributes(1, item.PortCode1, item.PortName1) +
                              portAttributes(2, item.PortCode2, item.PortName2) +
                              portAttributes(3, item.PortCode3, item.PortName3);
    loadReply(call.reply, ports.empty() ? "<Return />" : "<Return " + ports + " />");
    return true;
  });
}

// Uses the first ] and the first [. Examples: "[A1]Name" gives "A1", "A1]" gives "A1", "]x[" gives
// "", and a text without ] gives "".
std::string GetCodeInBracket(const std::string& text) {
  const auto close = text.find(']');
  if (close == std::string::npos) return {};
  const auto open = text.find('[');
  if (open == std::string::npos) return text.substr(0, close);
  if (close < open) return {};
  return text.substr(open + 1, close - open - 1);
}

bool CBudCtrl::CheckBudCtrl(LoginContext& login, db::Connection& connection, const std::string& strGUID,
                            const std::string& ts, const std::string& strTable, bool blnAudit, std::string& strBudRet,
                            bool blnWorkFlow) {
  // Cleared first, so a caller reusing the string never reads an earlier voucher's text.
  strBudRet.clear();
  BudgetApproval approval(login, connection, strGUID, ts, strTable, blnAudit, blnWorkFlow);
  return approval.run([&login] { return login.host().budgetChecker(); }, strBudRet);
}

}  // namespace corvane
