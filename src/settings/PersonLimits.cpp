/*
 * Reads and saves one person's three loan limits (a day count, a loan count and an amount), kept
 * as one row of KX_PersonCtrl with a switch, a value and a control-type code per limit. getPerson
 * selects that row, turning the stored codes into the locale's texts, and answers it as Rows XML;
 * when the request asks to show it, the reply also carries the person's current use of each limit.
 * savePerson checks the person, then builds an insert when the request carries no ts or a
 * version-checked update when it does. It requires exactly one affected row, deletes a row left
 * empty and answers through getPerson. The kLimits table drives every statement, and the request's
 * child elements are matched to it by position.
 */
#include "settings/PersonLimits.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "settings/CPerson.h"
#include "settings/PersonSql.h"

namespace corvane {

namespace {

constexpr MemberAnswers kMembers{.className = "CPerson"};

// The columns and range of one limit. A limit without range (maxWhole 0) is an amount.
struct LimitColumns {
  // Bit column that switches the limit on; a Null counts as off both in the reply and in the
  // clean-up.
  const char* flag;
  const char* value;
  // Column of the control-type code, '0' or '1', which the client sees as the prompt or the strict
  // text.
  const char* type;
  const char* labelMessage;
  // Highest whole number accepted; the lowest is always 1.
  int maxWhole;
  // Raised when a whole value falls outside 1 to maxWhole; it is null for the amount, which
  // checkedWhole is never called for.
  const char* rangeMessage;
};

// The order fixes the meaning: index 0 is days, 1 the loan count and 2 the amount. This holds for
// the request's child elements, the reply rows and the currentUse array alike.
constexpr std::array<LimitColumns, 3> kLimits = {{
    {"blnDay", "intDay", "strDayCtrType", "Z7.Corvane.0121", 999, "Z7.Corvane.0123"},
    {"blnNumber", "intNumber", "strNumCtrType", "Z7.Corvane.Web.0785", 99, "Z7.Corvane.0124"},
    {"blnMoney", "intMoney", "strMonCtrType", "Z7.Corvane.Web.0786", 0, nullptr},
}};

// limitsSelect turns code '0' into this text and controlTypeCode turns it back, so a row that is
// read and saved unchanged keeps its codes.
constexpr const char* kPromptMessage = "Z7.Corvane.0028";
// Shown for code '1'; on save it needs no test, since every text other than the prompt is stored
// as '1'.
constexpr const char* kStrictMessage = "Z7.Corvane.0230";

// The stored code of a control-type text: "0" for the prompt text of the request's locale, "1"
// for any other text.
std::string controlTypeCode(const std::string& text) { return text == GetResString(kPromptMessage) ? "0" : "1"; }

// A day or count limit as the whole number it rounds to, within 1 to maxWhole.
std::string checkedWhole(const LimitColumns& limit, const std::string& number) {
  // Worked example for the day limit: '2.6' becomes 3 and is kept, while '0' or '1000' raises the
  // range message.
  const std::int32_t whole = CLng(Variant(number));
  if (whole < 1 || whole > limit.maxWhole) raiseMessage(limit.rangeMessage);
  return std::to_string(whole);
}

// An amount rounded to two decimals (half away from zero), as a plain number.
std::string roundedAmount(const std::string& number) {
  const std::int64_t scaled = CCur(Variant(number)).scaled();
  // CCur keeps four decimals as an integer scaled by 10000, so rounding to cents is dividing by
  // 100 after adding 50 to the magnitude. '12.345' gives 123450, and (123450+50)/100 = 1235 is
  // stored as 12.35. '-12.345' gives -12.35, because the sign is put back after the absolute value
  // is rounded.
  const std::int64_t cents = (std::llabs(scaled) + 50) / 100 * (scaled < 0 ? -1 : 1);
  return Currency::fromScaled(cents * 100).toString();
}

std::vector<XmlNode> limitNodes(const FuncInput& input) {
  // Every child element of the input counts, in document order. Fewer than three is refused and
  // any after the third is dropped, since the statements index them 0 to 2.
  std::vector<XmlNode> nodes = input.elements("*");
  if (nodes.size() < kLimits.size()) {
    raiseObjectMissing("The request does not give all three limits.");
  }
  nodes.resize(kLimits.size());
  return nodes;
}

std::string limitsReply(db::Recordset* row, const std::array<std::string, 3>* currentUse) {
  // Without a row the reply has the shape of an unset person: an empty ts, every flag '0' and no
  // values. The client can fill it and save with no ts, which inserts.
  std::string text = "<Rows ts='" + (row ? XmlEncode(NullToStr(row->field("ts").value())) : "") + "'>";
  for (std::size_t i = 0; i < kLimits.size(); ++i) {
    const LimitColumns& limit = kLimits[i];
    const bool on = row && NullToBool(row->field(limit.flag).value());
    text += "<row blnCtrl='" + (row ? XmlEncode(NullToStr(row->field(limit.flag).value())) : "0") + "' strCtrl='" +
            XmlEncode(GetResString(limit.labelMessage)) + "'  dblMoney='" +
            (row ? XmlEncode(NullToStr(row->field(limit.value).value())) : "") + "'";
    if (currentUse) text += " dblMoney1='" + XmlEncode((*currentUse)[i]) + "'";
    // The control-type text is sent only for a switched-on limit, even when the row still holds
    // one.
    text += " strCtrlType='" + (on ? XmlEncode(NullToStr(row->field(limit.type).value())) : "") + "' />";
  }
  return text + "</Rows>";
}

// A number read as text; "0" when there is no row or the value is Null.
std::string scalarText(db::Connection& connection, const std::string& tsql) {
  const std::string value = sql::text(connection, tsql);
  // An aggregate over no unsettled loans is Null, and here it must read as 0 rather than as empty.
  return value.empty() ? "0" : value;
}

// The current use of the three limits: the age in days of the oldest unsettled loan at the login
// date, the number of unsettled loans and their open amount in the local currency.
std::array<std::string, 3> currentUse(FuncCall& call, const std::string& personCode) {
  // Shared by all three queries: only unsettled loans whose strLoanID is this person's code count.
  const std::string where = " WHERE (blnSettle = 0) And (strLoanID = " + db::quoteLiteral(personCode) + ")";
  DateTime loginDay = call.login.LoginDate();
  // Clearing the time leaves the date literal naming the login day alone; each loan date's age is
  // counted against it.
  loginDay.hour = loginDay.minute = loginDay.second = 0;
  // The third query takes what is still open (dblmoney minus dblreturn). Unless iotherused is -1,
  // it converts that by the currency rate: multiplied when bcal is 1, divided otherwise, with a
  // rate of 1 when no currency row joins. Example: 100 open at rate 6.5 gives 650 with bcal 1 and
  // about 15.38 with bcal 0.
  return {
      scalarText(call.connection, "SELECT MAX(DATEDIFF([day], dtLoanDate, '" + loginDay.toSqlString() +
                                      "')) AS A FROM KX_LoanVouch" + where),
      scalarText(call.connection, "SELECT COUNT(*) AS A FROM KX_LoanVouch" + where),
      scalarText(
          call.connection,
          "select isnull(sum(case isnull(iotherused,0) when -1 then isnull(dblmoney,0)-isnull(dblreturn,0) else (case isnull(bcal,0) when 1 then (isnull(dblmoney,0)-isnull(dblreturn,0))*isnull(fltrate,1) else (isnull(dblmoney,0)-isnull(dblreturn,0))/isnull(fltrate,1) end) end),0)as a from kx_loanvouch left join foreigncurrency on kx_loanvouch.strbill=foreigncurrency.cexch_name" +
              where),
  };
}

std::string limitsSelect(const std::string& personCode) {
  const std::string t0 = db::quoteLiteral(GetResString(kPromptMessage));
  const std::string t1 = db::quoteLiteral(GetResString(kStrictMessage));
  // Any stored code other than '1', Null included, reads as the prompt text. ts is cast to money
  // so it travels as a number and comes back as the request's ts, which the update statement
  // parses.
  return "SELECT blnDay, intDay, (case strDayCtrType when '0' then " + t0 + " when '1' then  " + t1 + " else " + t0 +
         " end) as strDayCtrType, blnNumber, intNumber, case strNumCtrType when '0' then " + t0 + " when '1' then  " +
         t1 + " else " + t0 + " end as strNumCtrType, blnMoney, intMoney, case strMonCtrType when '0' then " + t0 +
         " when '1' then  " + t1 + " else " + t0 +
         " end as strMonCtrType, Cast(ts As money) As ts FROM KX_PersonCtrl WHERE (strPersonCode = " +
         db::quoteLiteral(personCode) + ")";
}

}  // namespace

// Used when the person has no row yet. A switch or a value is written only when its attribute is
// sent, while the control type is always written, as '0' when absent.
std::string limitsInsertStatement(const std::string& personCode, std::span<const XmlNode> limits) {
  std::string columns = "Insert Into KX_PersonCtrl (strPersonCode ";
  std::string values = " Values (" + db::quoteLiteral(personCode);
  for (std::size_t i = 0; i < kLimits.size(); ++i) {
    const LimitColumns& limit = kLimits[i];
    const FuncInput node(limits[i]);
    if (const auto flag = node.findAttribute("blnCtrl")) {
      columns += std::string(",") + limit.flag;
      values += "," + flagNumber(*flag);
    }
    if (const auto money = node.findAttribute("dblMoney")) {
      std::string number = SqlNum(Variant(*money));
      // A value that SqlNum writes as null stays Null without the range check. Otherwise day and
      // count values pass through checkedWhole, and the amount goes in as SqlNum wrote it.
      if (limit.maxWhole > 0 && number != "null") number = checkedWhole(limit, number);
      columns += std::string(",") + limit.value;
      values += "," + number;
    }
    const auto type = node.findAttribute("strCtrlType");
    columns += std::string(",") + limit.type;
    values += ",'" + (type ? controlTypeCode(*type) : "0") + "'";
  }
  return columns + ")" + values + ")";
}

std::string limitsUpdateStatement(const std::string& personCode, std::span<const XmlNode> limits,
                                  const std::string& ts) {
  const std::optional<RowVersion> version = RowVersion::parseSigned(ts);
  // A ts that is no row version gets the same message as a save that affects no row.
  if (!version) raiseMessage("Z7.Corvane.0112");
  std::string assignments;
  for (std::size_t i = 0; i < kLimits.size(); ++i) {
    const LimitColumns& limit = kLimits[i];
    const FuncInput node(limits[i]);
    const std::string flag = node.optionalAttribute("blnCtrl");
    // An empty flag, '0' or the locale's text of that message switches the limit off: its value
    // becomes Null and its control type keeps what is stored.
    if (flag.empty() || flag == "0" || flag == GetResString("Z7.Corvane.0023")) {
      assignments += std::string(limit.flag) + " = 0," + limit.value + " = Null,";
      continue;
    }
    const std::string number = SqlNum(Variant(node.optionalAttribute("dblMoney")));
    // A switched-on limit needs its value: '12.345' as an amount becomes 12.35, and '1000' as days
    // raises the range message.
    const std::string value = limit.maxWhole > 0 ? checkedWhole(limit, number) : roundedAmount(number);
    const auto type = node.findAttribute("strCtrlType");
    assignments += std::string(limit.flag) + " = " + flagNumber(flag) + "," + limit.value + " = " + value + "," +
                   limit.type + " = '" + (type ? controlTypeCode(*type) : "0") + "',";
  }
  // Each of the three limits adds at least one assignment ending in a comma, so the last comma
  // always exists and is removed here.
  assignments.pop_back();
  // The version condition makes the update touch no row when the row changed after it was read;
  // savePerson then refuses the save.
  return "Update KX_PersonCtrl Set " + assignments + " Where strPersonCode = " + db::quoteLiteral(personCode) +
         " And " + version->condition();
}

bool CPerson::getPerson(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const FuncInput input = personInput(call);
    const std::string personCode = input.optionalAttribute("strPersonCode");
    if (personCode.empty()) raiseMessage("Z7.Corvane.0120");
    // The presence of Show, whatever its value, asks for the current use and requires a stored
    // row.
    const bool show = input.findAttribute("Show").has_value();
    db::Recordset rs = sql::open(call.connection, limitsSelect(personCode));
    if (rs.eof()) {
      if (show) raiseMessage("Z7.Corvane.0122");
      loadReply(call.reply, limitsReply(nullptr, nullptr));
      return true;
    }
    if (!show) {
      loadReply(call.reply, limitsReply(&rs, nullptr));
      return true;
    }
    const std::array<std::string, 3> use = currentUse(call, personCode);
    loadReply(call.reply, limitsReply(&rs, &use));
    return true;
  });
}

bool CPerson::savePerson(FuncCall& call) {
  return kMembers.answer(call.reply, "recordEdit", [&] {
    const FuncInput input = personInput(call);
    const std::string personCode = input.optionalAttribute("strPersonCode");
    // Checked before anything is written; an unknown person raises with the code.
    checkPersonExists(call.connection, personCode);
    const std::string ts = input.optionalAttribute("ts");
    const std::vector<XmlNode> limits = limitNodes(input);
    // No ts means no row was read, so the row is inserted; a ts means it exists and is updated
    // under its version.
    const std::string statement =
        ts.empty() ? limitsInsertStatement(personCode, limits) : limitsUpdateStatement(personCode, limits, ts);
    // An insert affects one row, while an update with a stale ts affects none; any count other
    // than one is refused with the same message.
    if (sql::execute(call.connection, statement) != 1) raiseMessage("Z7.Corvane.0112");
    // Runs after every save, so switching all three limits off deletes the row unless it still
    // holds a grade.
    cleanUpPersonCtrl(call.connection, personCode);
    // The reply is the saved state, read again from the same input; a Show attribute in the save
    // request also brings the current use.
    return getPerson(call);
  });
}

}  // namespace corvane
