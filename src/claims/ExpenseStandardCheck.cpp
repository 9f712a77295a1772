#include "claims/ExpenseStandardCheck.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/com/Locale.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/HomeCurrency.h"
#include "vouchers/VoucherCard.h"

namespace corvane {

namespace {

constexpr const char* kNoStandard = "没找到报消标准";

// A prompting standard stores the zh-CN word of message 0028; any other word is strict.
bool isStrict(const Variant& controlType) {
  return !controlType.isNull() && NullToStr(controlType) != GetResString("Z7.Corvane.0028", "zh-CN");
}

bool usesEffectItem(db::Connection& connection, const std::string& guid, int code) {
  return sql::exists(connection, "select intEDCode from KX_EffectItem where intEDCode=" + std::to_string(code) +
                                     " And GUIDStand=" + db::quoteLiteral(guid));
}

// An effect item that selects a standard's amount rows by a value of the line: the rows hold in
// strField<code> the value's grade, or the value itself for an item without grades. Each refusal
// names the standard.
struct EffectItem {
  int code;
  std::string StandardCheckLine::*value;
  const char* valueMissing;  // the line has no value
  const char* gradeQuery;    // reads the value's grade, its literal appended; null: no grades
  const char* gradeMissing;  // no record holds the value
  const char* gradeEmpty;    // the value's grade is blank
};

// clang-format off
constexpr EffectItem kEffectItems[] = {
    {1, &StandardCheckLine::strLoanID, "Z7.Corvane.0029",
     "select strGradeID from KX_PersonCtrl where strpersoncode=", "Z7.Corvane.0030", "Z7.Corvane.0031"},
    {2, &StandardCheckLine::strEZero, "Z7.Corvane.0032",
     "select strGradeID from KX_Position where strPositionCode=", "Z7.Corvane.0033", "Z7.Corvane.0034"},
    {3, &StandardCheckLine::strJTTools, "Z7.Corvane.0035", nullptr, nullptr, nullptr},
};
// clang-format on

// What the item's field of the amount rows must hold for the line.
std::string effectValue(db::Connection& connection, const EffectItem& item, const StandardCheckLine& line,
                        const std::string& standardName) {
  const std::string& value = line.*item.value;
  if (value.empty()) raiseMessage(item.valueMissing, standardName);
  if (!item.gradeQuery) return value;
  const db::Recordset rs = sql::open(connection, item.gradeQuery + db::quoteLiteral(value));
  if (rs.eof()) raiseMessage(item.gradeMissing, standardName);
  const std::string grade = NullToStr(rs.field("strGradeID").value());
  if (grade.empty()) raiseMessage(item.gradeEmpty, standardName);
  return grade;
}

struct Standard {
  std::string name;
  Currency total;  // per-unit amount times the quantity
  Factor rate;     // share of the excess still allowed, percent
};

// The condition on the standard's amount rows for the line's effect-item values; sets `banded`
// when the standard has amount bands.
std::string amountRowCondition(db::Connection& connection, const StandardCheckLine& line, const std::string& guid,
                               const std::string& name, bool& banded) {
  std::string condition = "KX_StandSet.GUIDStand=" + db::quoteLiteral(guid);
  for (const EffectItem& item : kEffectItems) {
    if (!usesEffectItem(connection, guid, item.code)) continue;
    condition += " and KX_StandSet.strField" + std::to_string(item.code) + "=" +
                 db::quoteLiteral(effectValue(connection, item, line, name));
  }
  banded = usesEffectItem(connection, guid, 4);
  if (banded && line.dblVouch == Currency()) raiseMessage("Z7.Corvane.0036", name);
  return condition;
}

// The amount row of the line: with amount bands the lowest band whose limit is not below the
// voucher amount per unit. The limits have at most four decimals, so the amount per unit rounded
// up to four decimals compares with them exactly.
void readAmountRow(db::Connection& connection, const StandardCheckLine& line, const std::string& condition, bool banded,
                   Standard& standard) {
  const std::string sql =
      banded
          ? "select top 1 dblMoney,dblRate from KX_StandSet left join(SELECT * From KX_EISet_Stand WHERE intEICode=4)B ON(KX_StandSet.GUIDStand=B.GUIDStand AND KX_StandSet.strField4=B.strEICode) where " +
                condition + " and Cast(B.strEIName as decimal(20,2))>=" +
                line.dblNumber.divides(line.dblVouch, 4, Rounding::Up).toString() +
                " order by Cast(B.strEIName as decimal(20,2))"
          : "select dblMoney,dblRate from KX_StandSet where " + condition;
  const db::Recordset rs = sql::open(connection, sql);
  if (rs.eof()) raiseMessage("Z7.Corvane.0037", standard.name);
  standard.total = line.dblNumber.times(currencyOf(rs.field("dblMoney").value()), 4);
  standard.rate = Factor::of(rs.field("dblRate").value());
}

// `amount` in the home currency to the cent by the claim's currency; an unknown currency leaves
// it unconverted.
Currency homeCurrencyCents(db::Connection& connection, const StandardCheckLine& line, Currency amount) {
  const std::optional<CurrencyRule> rule = readCurrencyRule(connection, line.strBill);
  return rule ? rule->homeAmount(amount, line.fltRate) : rounded(amount, 2);
}

Currency allowedAmount(Currency money, Currency vouch, const Standard& standard) {
  if (money <= Currency()) return Currency();
  if (money <= standard.total) return money;
  if (vouch > standard.total && vouch != Currency()) {
    return rounded(standard.total + standard.rate.percent().times(vouch - standard.total, 4), 2);
  }
  return rounded(standard.total, 2);
}

void applyStandard(db::Connection& connection, StandardCheckLine line, StandardCheckResult& result) {
  const db::Recordset found = sql::open(
      connection,
      "select GUID,strStandName,strControlType from KX_Expense right join KX_ExpenseDepart on KX_Expense.guid=KX_ExpenseDepart.guidmain where KX_Expense.strIOItemCode=" +
          db::quoteLiteral(line.strIOItem) + " and KX_ExpenseDepart.strdepartid=" + db::quoteLiteral(line.strDepartID));
  if (found.eof()) return;  // no standard: the result still says none was found
  result.standardGuid = NullToStr(found.field("GUID").value());
  Standard standard;
  standard.name = NullToStr(found.field("strStandName").value());
  result.strict = isStrict(found.field("strControlType").value());
  bool banded = false;
  const std::string condition = amountRowCondition(connection, line, result.standardGuid, standard.name, banded);
  readAmountRow(connection, line, condition, banded, standard);
  result.message.clear();
  if (!line.strBill.empty() && line.fltRate.sign() != 0) {
    line.dblMoney = homeCurrencyCents(connection, line, line.dblMoney);
    if (line.dblVouch != Currency()) line.dblVouch = homeCurrencyCents(connection, line, line.dblVouch);
  }
  line.dblMoney = rounded(line.dblMoney, 2);
  line.dblVouch = rounded(line.dblVouch, 2);
  result.allowed = allowedAmount(line.dblMoney, line.dblVouch, standard);
  if (result.allowed < line.dblMoney) {
    raiseMessage("Z7.Corvane.0038", groupedTwoDecimals(line.dblMoney), standard.name,
                 groupedTwoDecimals(line.dblMoney - result.allowed));
  }
}

// The claimant's grade as the form's standards read it: the code itself when the claimant has
// no person settings.
std::string formGrade(db::Connection& connection, const std::string& claimant) {
  if (claimant.empty()) return "";
  const db::Recordset rs =
      sql::open(connection, "Select strGradeID From KX_PersonCtrl Where strPersonCode = " + db::quoteLiteral(claimant));
  return rs.eof() ? claimant : NullToStr(rs.field("strGradeID").value());
}

struct FormLine {
  FuncInput input;
  std::string department;
  std::string grade;
};

// The condition of the line's effect-item values on the amount rows, highest item first; nothing
// when the standard has no effect items or the line lacks a value one of them needs.
std::optional<std::string> formCondition(db::Connection& connection, const FormLine& line) {
  const std::string item = line.input.optionalAttribute("strIOItem");
  db::Recordset items = sql::open(
      connection,
      "SELECT DISTINCT KX_EffectItem_Default_Lang.strEDName , KX_EffectItem_Default_Base.intEDCode FROM KX_EffectItem_Default_Base Join KX_EffectItem_Default_Lang on KX_EffectItem_Default_Base.intEDCode=KX_EffectItem_Default_Lang.intEDCode RIGHT OUTER JOIN KX_ExpenseDepart RIGHT OUTER JOIN KX_Expense ON KX_ExpenseDepart.GuidMain = KX_Expense.GUID LEFT OUTER JOIN KX_EffectItem ON KX_Expense.GUID = KX_EffectItem.GUIDStand ON KX_EffectItem_Default_Base.intEDCode = KX_EffectItem.intEDCode WHERE (KX_EffectItem_Default_Lang.LocaleID=" +
          db::quoteLiteral(gLocaleID) + ") and (KX_Expense.strIOItemCode = " + db::quoteLiteral(item) +
          ") AND (KX_ExpenseDepart.strDepartID = " + db::quoteLiteral(line.department) +
          ") Order By KX_EffectItem_Default_Base.intEDCode Desc");
  std::string condition;
  for (; !items.eof(); items.moveNext()) {
    const std::string code = NullToStr(items.field("intEDCode").value());
    const std::string vouch = line.input.optionalAttribute("dblVouch");
    const std::string tool = line.input.optionalAttribute("strjttools");
    const std::string place = line.input.optionalAttribute("strezero");
    if (code == "4") {
      if (!IsNumeric(Variant(vouch))) return std::nullopt;  // only a number reaches the SQL text
      condition += "And Cast(KX_EISet_Stand.strEIName as money) >= " + SqlNum(Variant(vouch)) + " ";
    } else if (code == "3") {
      if (tool.empty()) return std::nullopt;
      condition += "And KX_StandSet.strField3 = " + db::quoteLiteral(tool) + " ";
    } else if (code == "2") {
      if (place.empty()) return std::nullopt;
      condition += "And KX_StandSet.strField2 = (SELECT strGradeID From kx_position WHERE strPositionCode = " +
                   db::quoteLiteral(place) + ") ";
    } else if (code == "1") {
      if (line.grade.empty()) return std::nullopt;
      condition += "And KX_StandSet.strField1 = " + db::quoteLiteral(line.grade) + " ";
    }
  }
  if (condition.empty()) return std::nullopt;
  return condition;
}

// The answer row of one form line, or nothing.
std::string formAnswer(db::Connection& connection, const FormLine& line) {
  const std::optional<std::string> condition = formCondition(connection, line);
  if (!condition) return "";
  const db::Recordset rs = sql::open(
      connection,
      "SELECT Top 1 case dbo.KX_Expense.strControlType when " +
          db::quoteLiteral(GetResString("Z7.Corvane.0028", "zh-CN")) + " then " +
          db::quoteLiteral(GetResString("Z7.Corvane.0028")) + " else " +
          db::quoteLiteral(GetResString("Z7.Corvane.0230")) +
          " end as strControlType, KX_StandSet.dblMoney, KX_StandSet.dblRate FROM KX_ExpenseDepart INNER JOIN KX_Expense ON KX_ExpenseDepart.GuidMain = KX_Expense.GUID INNER JOIN KX_StandSet ON KX_Expense.GUID = KX_StandSet.GUIDStand LEFT OUTER JOIN KX_EISet_Stand ON KX_StandSet.strField4 = KX_EISet_Stand.strEICode AND KX_Expense.GUID = KX_EISet_Stand.GUIDStand Where KX_Expense.strIOItemCode = " +
          db::quoteLiteral(line.input.optionalAttribute("strIOItem")) + " And KX_ExpenseDepart.strDepartID = " +
          db::quoteLiteral(line.department) + " " + *condition + "Order By Cast(KX_EISet_Stand.strEIName As money) ");
  if (rs.eof()) return "";
  return "<row id='" + XmlEncode(line.input.optionalAttribute("row")) + "' strControlType='" +
         XmlEncode(NullToStr(rs.field("strControlType").value())) + "' dblMoney='" +
         XmlEncode(NullToStr(rs.field("dblMoney").value())) + "' dblRate='" +
         XmlEncode(NullToStr(rs.field("dblRate").value())) + "' />";
}

}  // namespace

StandardCheckResult CheckExpenseStand(db::Connection& connection, const StandardCheckLine& line) {
  StandardCheckResult result;
  result.message = kNoStandard;
  if (line.dblVouch < Currency() || line.dblMoney < Currency() || line.dblNumber.sign() < 0) return result;
  if (line.strIOItem.empty() && line.strDepartID.empty()) return result;
  StandardCheckLine checked = line;
  if (checked.dblNumber.sign() == 0) checked.dblNumber = Factor::whole(1);
  try {
    applyStandard(connection, checked, result);
  } catch (const RuntimeError& error) {
    result.message = error.description();
  }
  return result;
}

bool HasAmountBand(db::Connection& connection, const std::string& item, const std::string& department) {
  if (item.empty()) return false;
  return sql::exists(
      connection,
      "SELECT KX_EffectItem.intEDCode FROM KX_Expense INNER JOIN KX_ExpenseDepart ON KX_Expense.GUID = KX_ExpenseDepart.GuidMain LEFT OUTER JOIN KX_EffectItem ON KX_Expense.GUID = KX_EffectItem.GUIDStand WHERE (KX_EffectItem.intEDCode = 4) AND (KX_ExpenseDepart.strDepartID = " +
          db::quoteLiteral(department) + ") AND (KX_Expense.strIOItemCode = " + db::quoteLiteral(item) + ")");
}

bool GetStand(FuncCall& call) {
  return voucherMembers("CExpense").answer(call.reply, "GetStand", [&] {
    const std::vector<XmlNode> lines = FuncInput(call.func).at("in/Rows").elements("*");
    std::string answers;
    if (!lines.empty()) {
      // The first line carries the claim's department and claimant.
      const FuncInput first(lines.front());
      const std::string department = first.optionalAttribute("strDepartID");
      const std::string grade = formGrade(call.connection, first.optionalAttribute("strLoanID"));
      for (const XmlNode& line : lines) {
        answers += formAnswer(call.connection, FormLine{FuncInput(line), department, grade});
      }
    }
    loadReply(call.reply, "<Rows>" + answers + "</Rows>");
    return true;
  });
}

}  // namespace corvane
