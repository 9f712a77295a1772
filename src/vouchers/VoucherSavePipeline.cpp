#include "vouchers/VoucherSavePipeline.h"

#include <optional>
#include <string>
#include <vector>

#include "host/ApprovalFlow.h"
#include "host/Host.h"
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
#include "request/SqlGateway.h"
#include "request/TempTables.h"
#include "request/Values.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherNumbers.h"
#include "vouchers/VoucherRights.h"

namespace corvane {

namespace {

using namespace voucher;

constexpr std::string_view kFlowScope = "11";
// Room for the columns a head's insert or update writes, of every kind.
constexpr std::size_t kHeadColumns = 50;

// An arithmetic overflow of the database answers message 0377; busy or broken databases answer
// message 0159; texts naming one of the kind's constraints answer the save's own messages.
std::string saveFailureText(const VoucherSaveRules& rules, const RuntimeError& error) {
  if (error.number() == errnum::kDbOverflow) return GetResString("Z7.Corvane.0377");
  return constraintText(voucherFailureText(error), rules.constraints);
}

VoucherSaveRequest readRequest(FuncCall& call, VoucherSaveSteps& steps) {
  VoucherSaveRequest request;
  request.submitOnSave = submitsOnSave(call.connection);
  const FuncInput input(call.func);
  request.head = input.element("in/xml/head");
  request.row = FuncInput(request.head).element("z:row");
  request.body = input.element("in/xml/body");
  steps.readHeadElement(request.head);
  const FuncInput row(request.row);
  request.existing = given(request.row, "GUID");
  request.guid = request.existing ? row.optionalAttribute("GUID") : GetNewGuid(call.connection);
  request.kind = &steps.kindOf(request.row);
  request.number = row.optionalAttribute("strVouchID");
  request.lines = FuncInput(request.body).elements("*");
  return request;
}

void checkDepartment(FuncCall& call, const XmlNode& row) {
  requirePresent(row, "strDepartID", "Z7.Corvane.0214");
  const std::string code = FuncInput(row).optionalAttribute("strDepartID");
  const db::Recordset department = requireRecord(
      call, "SELECT cDepCode, bDepEnd FROM Department Where cDepCode = " + db::quoteLiteral(code), "Z7.Corvane.0215");
  const Variant leaf = department.field("bDepEnd").value();
  if (!leaf.isNull() && !CBool(leaf)) raiseMessage("Z7.Corvane.0216");
}

CurrencyRule requireCurrency(FuncCall& call, const XmlNode& row) {
  requirePresent(row, "strBill", "Z7.Corvane.0221");
  const std::optional<CurrencyRule> rule =
      readCurrencyRule(call.connection, FuncInput(row).optionalAttribute("strBill"));
  if (!rule) raiseMessage("Z7.Corvane.0222");
  return *rule;
}

// Another currency's rate is the account's for the voucher's date, within the currency's
// tolerance, or one the kind takes besides (VoucherSaveSteps::takesRate): the limits, the budget
// and the bank read the amount it gives in the home currency. A refusal names the account's rate
// alone.
void requireAccountRate(FuncCall& call, VoucherSaveSteps& steps, const XmlNode& row, const CurrencyRule& currency,
                        const Factor& rate) {
  const FuncInput head(row);
  const DateTime at = CDate(Variant(removeMidnight(head.optionalAttribute("dtLoanDate"))));
  const DateTime date{at.year, at.month, at.day};
  const std::string strBill = head.optionalAttribute("strBill");
  const std::string held = accountRate(call.connection, call.login, strBill, date);
  if (!held.empty() && rate.within(Factor::of(Variant(held)), currency.tolerance)) return;
  if (steps.takesRate(call, row)) return;
  if (held.empty()) raiseMessage("Z7.Corvane.0770", strBill, date.toString());
  raiseMessage("Z7.Corvane.0771", strBill, date.toString(), head.optionalAttribute("fltRate"), held);
}

// A rate above 0; the home currency's is 1, whatever amount it would otherwise scale, and another
// currency's the account's.
Factor requireRate(FuncCall& call, VoucherSaveSteps& steps, const XmlNode& row, const CurrencyRule& currency) {
  requirePresent(row, "fltRate", "Z7.Corvane.0223");
  const FuncInput head(row);
  const Variant rate(head.optionalAttribute("fltRate"));
  if (!IsNumeric(rate)) raiseMessage("Z7.Corvane.0224");
  if (!(NullToNum(rate) > 0)) raiseMessage("Z7.Corvane.0225");
  const Factor factor = Factor::of(rate);
  if (currency.home) {
    if (!factor.isOne())
      raiseMessage("Z7.Corvane.0752", head.optionalAttribute("strBill"), head.optionalAttribute("fltRate"));
  } else {
    requireAccountRate(call, steps, row, currency, factor);
  }
  return factor;
}

// The head's values against the master data, in the order the form expects its messages; keeps
// the currency and the rate in `request`.
void checkHead(FuncCall& call, VoucherSaveRequest& request, VoucherSaveSteps& steps) {
  const VoucherSaveRules& rules = steps.rules();
  const XmlNode& row = request.row;
  const FuncInput head(row);
  requirePresent(row, "strTypeCode", "Z7.Corvane.0011");
  requirePresent(row, "strVouchID", "Z7.Corvane.0211");
  requirePresent(row, "dtLoanDate", "Z7.Corvane.0212");
  if (rules.usedMissing) requirePresent(row, "strUsed", rules.usedMissing);
  if (!IsDate(Variant(removeMidnight(head.optionalAttribute("dtLoanDate"))))) raiseMessage("Z7.Corvane.0213");
  checkDepartment(call, row);
  requirePresent(row, "strLoanID", rules.claimantMissing);
  requireRecord(call,
                "SELECT cPersonCode, cDepCode FROM Person Where cPersonCode = " +
                    db::quoteLiteral(head.optionalAttribute("strLoanID")),
                rules.claimantUnknown);
  checkItem(call, row);
  request.currency = requireCurrency(call, row);
  request.rate = requireRate(call, steps, row, request.currency);
  // The head's amount is read only where it is the voucher's (checkHeadAmounts).
  requirePresent(row, "dblMoney", "Z7.Corvane.0226");
  // The client's home amount is required as the form has always sent it, but not read.
  requirePresent(row, "dblOldMoney", "Z7.Corvane.0227");
  requirePresent(row, "strPersonID", "Z7.Corvane.0228");
  requireRecord(call,
                "SELECT cUser_Name FROM VqSystem.dbo.UA_User Where cUser_Name = " +
                    db::quoteLiteral(head.optionalAttribute("strPersonID")),
                "Z7.Corvane.0229");
}

// A line's amounts by the kind's rules; `n` counts the lines from 1.
VoucherLineAmounts readLineAmounts(const XmlNode& line, std::size_t n, const VoucherLineRules& rules) {
  const AmountRow row = AmountRow::row(n);
  const auto amount = [&](const char* field, const std::string& text) {
    return rules.negativeAllowed ? requireAmount(text, field, row) : requireNonNegativeAmount(text, field, row);
  };
  const FuncInput sent(line);
  VoucherLineAmounts amounts;
  if (rules.moneyRequired) {
    const std::optional<std::string> money = sent.findAttribute("dblMoney");
    if (!money) raiseTypeMismatch();
    amounts.money = amount("dblMoney", *money);
  } else if (given(line, "dblMoney")) {
    amounts.money = amount("dblMoney", sent.optionalAttribute("dblMoney"));
  }
  if (given(line, rules.secondAmount)) {
    amounts.second = amount(rules.secondAmount, sent.optionalAttribute(rules.secondAmount));
  }
  return amounts;
}

// Whether the voucher's amount is the head's: a kind whose head carries it, without lines.
bool amountOnTheHead(const VoucherSaveRequest& request, const VoucherLineRules& rules) {
  return request.lines.empty() && rules.headAmountWithoutLines;
}

// The voucher's amount as the request sends it, before its lines are read: the lines' total, or
// without lines the head's where the kind says so. An amount that cannot be read counts 0: the
// line or head that sends it is refused when the save reads it, so a stored voucher's amount is
// this one.
Currency amountAsSent(const VoucherSaveRequest& request, const VoucherLineRules& rules) {
  const auto sent = [](const XmlNode& row) {
    return plainAmount(FuncInput(row).optionalAttribute("dblMoney")).value_or(Currency());
  };
  if (amountOnTheHead(request, rules)) return sent(request.row);
  Currency total;
  for (const XmlNode& line : request.lines) total = total + sent(line);
  return total;
}

// Appends the data columns of the head from strTypeCode to strPersonID, in the order of the
// statements.
void addDataColumns(Assignments& columns, const VoucherSaveRequest& request, const VoucherSaveRules& rules) {
  const XmlNode& row = request.row;
  const FuncInput head(row);
  addTextColumns(columns, row, {"strTypeCode"});
  columns.push_back({"strVouchID", SqlStr(request.number)});
  addTextColumns(columns, row, {"dtLoanDate", "strDepartID", "strLoanID", "strItemClassID", "strItemID"});
  for (Column& column : budgetColumns(row)) columns.push_back(std::move(column));
  addTextColumns(columns, row, {"strBill"});
  columns.push_back({"fltRate", numberValue(row, "fltRate")});
  columns.push_back({"dblMoney", request.amount.toString()});
  columns.push_back({"dblOldMoney", request.homeAmount.toString()});
  columns.push_back({"strUsed", SqlStr(head.attribute("strUsed"))});
  if (rules.keepsExpiryDate) {
    columns.push_back({"dtExpDate", SqlStr(removeMidnight(head.optionalAttribute("dtExpDate")))});
  }
  addTextColumns(columns, row, {"strPersonID"});
}

std::string submitFlag(const VoucherSaveRequest& request) { return request.submitOnSave ? "1" : "0"; }

// The head's columns as an insert writes them, its GUID first.
std::string insertStatement(const VoucherSaveRequest& request, const VoucherSaveSteps& steps) {
  Assignments columns;
  columns.reserve(kHeadColumns);
  columns.push_back({"GUID", db::quoteLiteral(request.guid)});
  addDataColumns(columns, request, steps.rules());
  columns.push_back({"blnAudi", submitFlag(request)});
  for (Column& column : steps.stateColumns()) columns.push_back(std::move(column));
  columns.push_back({"intOverBud", "-1"});
  addDefineColumns(columns, request.row, 1, 16);
  return insertText(request.kind->headTable, columns);
}

// The update names the voucher by its GUID and the row version the client read.
std::string updateStatement(const VoucherSaveRequest& request, const VoucherSaveSteps& steps) {
  const RowVersion version = requireRowVersion(FuncInput(request.row).attribute("ts"), steps.rules().staleRowVersion);
  Assignments columns;
  columns.reserve(kHeadColumns);
  addDataColumns(columns, request, steps.rules());
  for (Column& column : steps.stateColumns()) columns.push_back(std::move(column));
  addDefineColumns(columns, request.row, 1, 16);
  // A voucher in entry that carries an approver (stored so by another program) loses it: it is
  // approved again with what this save stores.
  return "Update " + std::string(request.kind->headTable) +
         " Set intBudPass = 0 ,intOverBud = -1 ,blnaudi = " + submitFlag(request) +
         ",strOverPerson = null ,strOverDate = null ,strOverDesc = null ,strAuditorID = null, " + assignments(columns) +
         " Where GUID = " + db::quoteLiteral(request.guid) + " And " + version.condition();
}

// The head's amounts as its statement writes them, once the statement is built: the head's own
// amount, where it is the voucher's, is read here; what the save derived must be kept by the money
// columns.
void checkHeadAmounts(const VoucherSaveRequest& request, const VoucherLineRules& rules) {
  if (amountOnTheHead(request, rules)) {
    requireAmount(FuncInput(request.row).optionalAttribute("dblMoney"), "dblMoney", AmountRow::head());
  }
  requireKeptAmount(request.amount, "dblMoney", AmountRow::head());
  requireKeptAmount(request.homeAmount, "dblOldMoney", AmountRow::head());
}

// Inserts the lines, each checked, and writes the head's totals.
void storeLines(FuncCall& call, const VoucherSaveRequest& request, VoucherSaveSteps& steps) {
  for (std::size_t i = 0; i < request.lines.size(); ++i) {
    if (sql::execute(call.connection, steps.lineStatement(call, request, i)) != 1) {
      raiseMessage("Z7.Corvane.0255", steps.lineNumber(i));
    }
  }
  steps.storeTotals(call, request);
}

bool numberTaken(FuncCall& call, const VoucherKind& kind, const std::string& number) {
  std::string sql =
      "Select strVouchID From " + std::string(kind.headTable) + " Where strVouchID = " + db::quoteLiteral(number);
  if (kind.numberScope == NumberScope::SameKind) {
    sql += " And left(strTypeCode,1) = " + db::quoteLiteral(std::string(1, kind.typeCode));
  }
  return sql::exists(call.connection, sql);
}

// A numbering service on a func element of the save's own making; its answer lands in the
// save's reply document.
bool askNumbering(FuncCall& call, bool (*serve)(FuncCall&), const std::string& request) {
  XmlDocument document;
  loadReply(document, request);
  FuncCall numberingCall{call.login, call.connection, document.documentElement(), call.reply};
  return serve(numberingCall);
}

// Raises `typedNumbers` when the card's numbers are typed by hand; a format without its two
// flags is broken.
void requireDrawnNumbers(const XmlDocument& format, const char* typedNumbers) {
  const XmlNode numbering = format.selectSingleNode("//单据编号");
  if (!numbering) raiseObjectMissing();
  const std::string typedByHand = FuncInput(numbering).attribute("允许手工修改");
  FuncInput(numbering).attribute("重号自动重取");
  if (equalsTrue(typedByHand)) raiseMessage(typedNumbers);
}

// The client's number while it is free, else a drawn one: the client's and five drawn numbers
// are tried. Nothing when the numbering failed with its own reply.
std::optional<std::string> freeVoucherNumber(FuncCall& call, const VoucherSaveRequest& request,
                                             const VoucherSaveRules& rules) {
  const std::string card(request.kind->card);
  std::string number = request.number;
  for (int draws = 0; numberTaken(call, *request.kind, number);) {
    if (!askNumbering(call, serveNumberFormat, "<a><in><type>" + card + "</type></in><out/></a>")) {
      return std::nullopt;
    }
    requireDrawnNumbers(call.reply, rules.typedNumbers);
    if (!askNumbering(call, serveVoucherNumber,
                      "<a><in><type>" + card + "</type><true>true</true><voucher type='" + card + "'>" +
                          request.head.xml() + "</voucher></in></a>")) {
      return std::nullopt;
    }
    const XmlNode drawn = call.reply.selectSingleNode("//vchno");
    number = drawn ? drawn.text() : std::string();
    if (number.empty()) raiseMessage("Z7.Corvane.0108");
    if (++draws > 5) raiseMessage("Z7.Corvane.0239");
  }
  return number;
}

void checkFlowAllowsChange(FuncCall& call, const VoucherSaveRequest& request, ApprovalFlowServer& flow) {
  const std::string type(request.kind->flowBillType), scope(kFlowScope);
  if (flow.IsInFlow(call.connection, type, request.guid, scope) &&
      !flow.AllowChange(call.connection, type, request.guid, scope)) {
    std::string reason;
    flow.LastErrorText(reason);
    raiseMessage("Z7.Corvane.0196", reason);
  }
}

// The stored voucher becomes the request's: its "getVouchListID" func answers with it.
void handOver(FuncCall& call, const VoucherSaveRequest& request, VoucherSaveSteps& steps) {
  const db::Recordset stored =
      sql::open(call.connection, "Select AutoID,strTypeCode From " + std::string(request.kind->headTable) +
                                     " Where GUID = " + db::quoteLiteral(request.guid));
  if (stored.eof()) raiseMessage("Z7.Corvane.0248");
  const std::string autoId = NullToStr(stored.field("AutoID").value());
  const FuncInput requests(call.func.parent());
  const std::vector<XmlNode> listAutoIds = requests.elements("func[@name='getVouchListID']/in/strAutoID");
  if (!listAutoIds.empty()) {
    XmlNode director = requests.element("func[@name='getVouchListID']/in/Director");
    XmlNode listAutoId = listAutoIds.front();
    listAutoId.setText(autoId);
    director.setText("3");
  }
  steps.stored(call, autoId, NullToStr(stored.field("strTypeCode").value()));
}

bool saveVoucher(VoucherSaveSteps& steps, FuncCall& call, const VoucherSaveServices& services) {
  VoucherSaveRequest request = readRequest(call, steps);
  checkHead(call, request, steps);
  requireHeadWithinRights(call.login, call.connection, request.row, *request.kind);
  request.amount = amountAsSent(request, steps.rules().lines);
  request.homeAmount = request.currency.homeAmount(steps.worth(call, request), request.rate);
  steps.checkRequest(call, request);
  if (request.existing) {
    // A stored voucher outside the user's data rights answers as one that does not exist.
    if (!VoucherRights(call.login, request.kind->headTable).containsGuid(call.connection, request.guid)) {
      raiseMessage("Z7.Corvane.0243");
    }
    steps.guardStored(call, request);
  } else {
    const std::optional<std::string> number = freeVoucherNumber(call, request, steps.rules());
    if (!number) return false;
    request.number = *number;
  }
  const std::string statement = request.existing ? updateStatement(request, steps) : insertStatement(request, steps);
  checkHeadAmounts(request, steps.rules().lines);
  if (sql::execute(call.connection, statement) != 1) raiseMessage("Z7.Corvane.0248");
  if (request.existing) {
    sql::execute(call.connection,
                 "Delete " + std::string(request.kind->lineTable) + " Where MGuid = " + db::quoteLiteral(request.guid));
  }
  const std::unique_ptr<ApprovalFlowServer> flow = call.host().approvalFlow();
  flow->SetLogin(call.login);
  if (request.existing) checkFlowAllowsChange(call, request, *flow);
  storeLines(call, request, steps);
  if (request.submitOnSave && steps.submittedOnSave()) {
    // The flow learns the voucher by the number it was stored with, also after a renumbering,
    // and its amount in the home currency as the save derived it.
    request.row.setAttribute("GUID", request.guid);
    request.row.setAttribute("strVouchID", request.number);
    request.row.setAttribute("dblOldMoney", request.homeAmount.toString());
    if (!services.submit(request.row)) return false;
  }
  handOver(call, request, steps);
  return true;
}

}  // namespace

VoucherLineAmounts VoucherSaveSteps::lineAmounts(const VoucherSaveRequest& request, std::size_t index) const {
  return readLineAmounts(request.lines.at(index), index + 1, rules_.lines);
}

bool saveVoucherWith(VoucherSaveSteps& steps, FuncCall& call, const VoucherSaveServices& services) {
  return MemberAnswers{.className = steps.rules().className}.answer(
      call.reply, "SaveVouch", [&] { return saveVoucher(steps, call, services); },
      [&](const RuntimeError& error) { return saveFailureText(steps.rules(), error); });
}

}  // namespace corvane
