/*
 * CChoice serves two functions of the module's settings. "get" answers every KX option row whose
 * id starts with 1 as one head element. "edit" checks and stores new values for ten options. An
 * edit first asks the host's budget component whether the budget system opens and reads the stored
 * option values. It then runs each OptionRule in table order: a rule either raises a message,
 * which ends the edit, or appends one UPDATE to a shared batch. Only when every rule has passed is
 * the batch executed, and the reply is the refreshed get answer.
 */
#include "settings/CChoice.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RowXml.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// answer() wraps each function body; the class name given here forms the error ids such as
// "Corvane:CChoice:recordEdit:…".
constexpr MemberAnswers kMembers{.className = "CChoice"};

// Only edit writes, so only edit runs inside the frame's transaction; each function has its own
// right code.
constexpr FuncEntry<CChoice> kFuncTable[] = {
    {.name = "edit", .member = &CChoice::recordEdit, .inFrameTransaction = true, .right = "KX010102"},
    {.name = "get", .member = &CChoice::recordGet, .right = "KX010101"},
};

// Inclusive bounds for a day count after CInt rounds it, and the most characters a code rule may
// hold.
constexpr int kFewestDays = 1;
constexpr int kMostDays = 999;
constexpr std::size_t kLongestCodeRule = 5;

// What one edit works on: the request element, the stored values by option id, whether the
// budget system is usable, and the update statements collected so far.
struct OptionEdit {
  db::Connection& connection;
  FuncInput request;
  // Option id to stored text; SQL isnull turns a Null value into empty text, so a Null and an
  // empty value compare equal.
  std::map<std::string, std::string> stored;
  bool budgetUsable;
  // UPDATE statements, each ended by CRLF, executed together once every rule has passed.
  std::string batch;
};

// id is the option's cID row, name the request attribute carrying its new value, and apply checks
// that value and may append an update.
struct OptionRule {
  const char* id;
  const char* name;
  void (*apply)(OptionEdit& edit, const OptionRule& rule);
};

// The number of characters of a UTF-8 text.
std::size_t textLength(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a text of two Chinese
  // characters, six bytes long, has length 2.
  std::size_t length = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
  }
  return length;
}

// The characters of a UTF-8 text, each as its own text.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> result;
  for (const char c : text) {
    // A continuation byte with nothing before it starts an entry of its own, so back() is never
    // called on an empty vector.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || result.empty()) {
      result.emplace_back(1, c);
    } else {
      result.back() += c;
    }
  }
  return result;
}

// Reads the same rows recordGet answers, Null values as empty text; emplace keeps the first row if
// an id repeats.
std::map<std::string, std::string> storedOptions(db::Connection& connection) {
  db::Recordset rs = sql::open(
      connection,
      "SELECT cID, isnull(cValue,'') as cValue From dbo.AccInformation WHERE (cSysID = 'KX') AND (cID LIKE '1%') ORDER BY cID");
  std::map<std::string, std::string> stored;
  for (; !rs.eof(); rs.moveNext()) {
    stored.emplace(NullToStr(rs.field("cID").value()), NullToStr(rs.field("cValue").value()));
  }
  return stored;
}

// The stored text of an option that must exist.
const std::string& storedValue(const OptionEdit& edit, const OptionRule& rule) {
  const auto found = edit.stored.find(rule.id);
  if (found == edit.stored.end()) {
    // A missing option row raises before any statement runs, so the whole edit writes nothing.
    raiseObjectMissing();
  }
  return found->second;
}

std::string requestText(const OptionEdit& edit, const OptionRule& rule) {
  return edit.request.optionalAttribute(rule.name);
}

// A Boolean option's new value as it is stored: "True" or "False".
std::string requestBoolean(const OptionEdit& edit, const OptionRule& rule) {
  // An absent or empty attribute is false, nonzero numeric text is true, and text that is no
  // Boolean raises a type mismatch from NullToBool.
  return NullToBool(Variant(requestText(edit, rule))) ? "True" : "False";
}

void addUpdate(OptionEdit& edit, const OptionRule& rule, const std::string& value) {
  // The value goes through quoteLiteral, so a code rule holding a quote is stored as sent; the id
  // comes only from kOptionRules.
  edit.batch += "Update AccInformation Set cValue = " + db::quoteLiteral(value) + " Where cSysID = 'KX' And cID = '" +
                rule.id + "'\r\n";
}

// The new Boolean value when it differs from the stored text, else nothing.
std::optional<std::string> changedBoolean(const OptionEdit& edit, const OptionRule& rule) {
  std::string value = requestBoolean(edit, rule);
  // The comparison is on text, so a stored "true" differs from "True": it counts as a change, its
  // checks run, and it is rewritten as "True".
  if (value == storedValue(edit, rule)) return std::nullopt;
  return value;
}

void editPlainBoolean(OptionEdit& edit, const OptionRule& rule) {
  if (const auto value = changedBoolean(edit, rule)) addUpdate(edit, rule, *value);
}

void editBudgetControl(OptionEdit& edit, const OptionRule& rule) {
  const auto value = changedBoolean(edit, rule);
  if (!value) return;
  if (*value == "True" && !edit.budgetUsable) raiseMessage("Z7.Corvane.0330");
  // Any loan voucher that is not an opening one refuses the change in both directions, on or off.
  if (sql::exists(edit.connection, "Select Top 1 strVouchID From KX_LoanVouch Where blnBegin = 0")) {
    raiseMessage("Z7.Corvane.0187");
  }
  addUpdate(edit, rule, *value);
}

void editBudgetEntry(OptionEdit& edit, const OptionRule& rule) {
  const auto value = changedBoolean(edit, rule);
  if (!value) return;
  if (*value == "True" && !edit.budgetUsable) raiseMessage("Z7.Corvane.0200");
  addUpdate(edit, rule, *value);
}

void editSubmitOnSave(OptionEdit& edit, const OptionRule& rule) {
  const auto value = changedBoolean(edit, rule);
  if (!value) return;
  // Only switching on is checked; an unaudited voucher in either table refuses it.
  if (*value == "True" &&
      sql::exists(
          edit.connection,
          "Select TOP 1 AutoID From KX_LoanVouch Where blnAudi = 0 Union All Select TOP 1 AutoID From KX_ExpenVouch Where blnAudi = 0")) {
    raiseMessage("Z7.Corvane.0190");
  }
  addUpdate(edit, rule, *value);
}

// A day count: numeric, and its nearest whole number from 1 to 999. The text is kept as sent.
void checkDays(const std::string& text, const char* message) {
  if (!IsNumeric(Variant(text))) raiseMessage(message);
  const int days = CInt(Variant(text));
  if (days < kFewestDays || days > kMostDays) raiseMessage(message);
}

void editExpireDays(OptionEdit& edit, const OptionRule& rule) {
  // An absent attribute stores empty text without a check, while an empty attribute fails
  // IsNumeric. The value is written even when unchanged.
  const std::optional<std::string> value = edit.request.findAttribute(rule.name);
  if (value) checkDays(*value, "Z7.Corvane.0188");
  addUpdate(edit, rule, value.value_or(""));
}

void editAlertDays(OptionEdit& edit, const OptionRule& rule) {
  // Empty and absent both store empty text; like expire days, the value is written on every edit.
  const std::string value = requestText(edit, rule);
  if (!value.empty()) checkDays(value, "Z7.Corvane.0189");
  addUpdate(edit, rule, value);
}

// With codes stored, every level of the rule adds characters and one level boundary meets the
// length of the longest code, so that the stored codes stay readable under the rule.
void checkRuleFitsCodes(db::Connection& connection, const std::string& rule, const std::string& longestCodeQuery,
                        const char* zeroLevelMessage, const char* boundaryMessage) {
  // Without any stored code every rule passes. With a longest code of 5 characters, rule "122"
  // runs the sums 1, 3, 5 and meets it, while "123" runs 1, 3, 6 and raises the boundary message.
  const db::Recordset rs = sql::open(connection, longestCodeQuery);
  if (rs.eof()) return;
  const std::size_t longest = textLength(NullToStr(rs.field(0).value()));
  std::size_t sum = 0;
  bool boundaryMet = false;
  for (const std::string& digit : characters(rule)) {
    if (digit == "0") raiseMessage(zeroLevelMessage);
    // A level that is no digit, such as the "a" of "1a", makes CInt raise a type mismatch.
    sum += static_cast<std::size_t>(CInt(Variant(digit)));
    if (sum == longest) boundaryMet = true;
  }
  // An empty rule sums to 0 and skips the boundary check.
  if (sum != 0 && !boundaryMet) raiseMessage(boundaryMessage);
}

// A stored Null rule never counts as differing.
bool differsFromStoredItemRule(db::Connection& connection, const std::string& rule) {
  const db::Recordset rs =
      sql::open(connection, "SELECT cValue FROM AccInformation Where cSysID = 'KX' And cID = '106'");
  const Variant stored = rs.field(0).value();
  return !stored.isNull() && NullToStr(stored) != rule;
}

void editItemCodeRule(OptionEdit& edit, const OptionRule& rule) {
  const std::string value = requestText(edit, rule);
  if (textLength(value) > kLongestCodeRule) raiseMessage("Z7.Corvane.0191");
  // Only the item rule must begin with 1; the place rule has no such check.
  if (!value.empty() && value.front() != '1') raiseMessage("Z7.Corvane.0192");
  checkRuleFitsCodes(edit.connection, value, "SELECT TOP 1 strCode From dbo.KX_IOItem ORDER BY LEN(strCode) DESC",
                     "Z7.Corvane.0193", "Z7.Corvane.0194");
  // While any item exists, a rule that differs from the stored one is refused even when it fits
  // the codes, and emptying the rule counts as a change. A Null stored rule never blocks.
  if (differsFromStoredItemRule(edit.connection, value) &&
      sql::exists(edit.connection, "SELECT TOP 1 * FROM KX_IOItem")) {
    raiseMessage("Z7.Corvane.0195");
  }
  // Written only when it differs from the stored text, so an empty rule sent over a Null stays
  // Null.
  if (value != storedValue(edit, rule)) addUpdate(edit, rule, value);
}

void editPlaceCodeRule(OptionEdit& edit, const OptionRule& rule) {
  const std::string value = requestText(edit, rule);
  if (textLength(value) > kLongestCodeRule) raiseMessage("Z7.Corvane.0197");
  checkRuleFitsCodes(edit.connection, value,
                     "SELECT TOP 1 strPositionCode  From dbo.KX_Position ORDER BY LEN(strPositionCode) DESC",
                     "Z7.Corvane.0198", "Z7.Corvane.0199");
  if (value != storedValue(edit, rule)) addUpdate(edit, rule, value);
}

// The options in the order they are checked and written.
constexpr std::array<OptionRule, 10> kOptionRules = {{
    {"101", "blnBudCtrl", editBudgetControl},
    {"102", "intExpireDays", editExpireDays},
    {"103", "intAlertDays", editAlertDays},
    {"104", "blnAutoAlert", editPlainBoolean},
    {"105", "blnSubmAudit", editSubmitOnSave},
    {"106", "strIOLevel", editItemCodeRule},
    {"107", "strZeroLevel", editPlaceCodeRule},
    {"108", "blnModiStand", editPlainBoolean},
    {"109", "blnModiFZHS", editPlainBoolean},
    {"110", "blnInputBud", editBudgetEntry},
}};

// True when the host's budget system can serve the module.
bool budgetUsable(const FuncCall& call) {
  // A null checker raises class-not-registered. Because of &&, OpenSystem is asked only after
  // InitConnection succeeds.
  const std::unique_ptr<BudgetChecker> checker = call.host().budgetChecker();
  if (!checker) throw RuntimeError(errnum::kClassNotRegistered, "The budget component cannot be created.");
  return checker->InitConnection(call.connection) && checker->OpenSystem("KX");
}

}  // namespace

const FrameSettings CChoice::kFrame{.className = "CChoice",
                                    .rightScope = RightScope::PerFunc,
                                    .rightCode = {},
                                    .connectionTimeout = 60,
                                    .transaction = TransactionScope::PerWritingFunc};
const std::span<const FuncEntry<CChoice>> CChoice::kFuncs{kFuncTable};

bool CChoice::recordGet(FuncCall& call) {
  // No option rows raise the message. Otherwise the rows become one head element with an attribute
  // named by each cName.
  return kMembers.answer(call.reply, "recordGet", [&] {
    db::Recordset rs = sql::open(
        call.connection,
        "SELECT cName As strName, cValue As strValue From dbo.AccInformation WHERE (cSysID = 'KX') AND (cID LIKE '1%') ORDER BY cID");
    if (rs.eof()) raiseMessage("Z7.Corvane.0055");
    loadReply(call.reply, RsToHeadXml(rs));
    return true;
  });
}

bool CChoice::recordEdit(FuncCall& call) {
  return kMembers.answer(call.reply, "recordEdit", [&] {
    // The budget is asked before anything else on every edit, so a missing component fails even an
    // edit that changes nothing.
    const bool usable = budgetUsable(call);
    // The first element under in carries the option attributes; the tests show its absence ending
    // the edit with an error.
    const FuncInput request = FuncInput(call.func).firstAt("in");
    OptionEdit edit{call.connection, request, storedOptions(call.connection), usable, {}};
    // Rules run in table order, so the first failing rule's message is the answer, and a refusal
    // stops the loop before the batch is executed.
    for (const OptionRule& rule : kOptionRules) rule.apply(edit, rule);
    if (!edit.batch.empty()) sql::execute(call.connection, edit.batch);
    // The reply is read on the same connection after the writes, so it shows the new values.
    return recordGet(call);
  });
}

}  // namespace corvane
