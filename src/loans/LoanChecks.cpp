#include "loans/LoanChecks.h"

#include <algorithm>
#include <optional>
#include <string>

#include "loans/LoanLimits.h"
#include "loans/LoanWriteOffs.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "request/Amounts.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/Values.h"
#include "vouchers/HomeCurrency.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"

namespace corvane {

namespace {

constexpr MemberAnswers kMembers = voucherMembers("CLoan");

std::string warning(const char* id, const std::string& limit, const std::string& actual) {
  return "<row>" + XmlEncode(GetResString(id, "", limit, actual)) + "</row>";
}

// The voucher's amount in the home currency, as the save counts what its lines lend. The head's
// dblMoney totals only the lines' own dblMoney: a cheque, or a line carrying its amount only in
// dblPreMoney, shows in the amount the row declares alone. So the warnings count the larger of the
// declared amount and the head's dblMoney at its currency's rate (where the row carries them
// readably): a loan is worth at least what its own amounts say, and a declared amount below that
// hides nothing. The warnings are only advice: an amount the save would refuse does not keep them
// from the form.
Currency homeAmountOf(FuncCall& call, const FuncInput& row) {
  const Currency declared = currencyOf(Variant(row.optionalAttribute("dblOldMoney")));
  const std::string strBill = row.optionalAttribute("strBill");
  const std::optional<CurrencyRule> currency =
      strBill.empty() ? std::nullopt : readCurrencyRule(call.connection, strBill);
  const Factor rate = Factor::of(Variant(row.optionalAttribute("fltRate")));
  const std::optional<Currency> amount = plainAmount(row.optionalAttribute("dblMoney"));
  if (!currency || rate.sign() <= 0 || !amount) return declared;
  return std::max(declared, currency->homeAmount(*amount, rate));
}

// The warnings of the limits the voucher `row` would break, and whether one of them is hard.
std::string limitWarnings(FuncCall& call, const FuncInput& row, const PersonLoanLimits& limits) {
  const long days = voucherAgeInDays(call.login, row.optionalAttribute("dtDate"));
  const OpenLoans open =
      readOpenLoans(call.connection, call.login, row.optionalAttribute("strPersonCode"), row.optionalAttribute("GUID"));
  std::string rows;
  bool hard = false;
  const auto broken = [&](const LoanLimit& limit, const std::string& line) {
    rows += line;
    hard = hard || limit.controlType == "1";
  };
  if (limits.days.on) {
    const Currency limit = limitValue(limits.days);
    const Currency longest = loanAgeInDays(days, open);
    if (longest > limit) {
      broken(limits.days, warning("Z7.Corvane.0264", NullToStr(limits.days.value), CStr(Variant(longest))));
    }
  }
  if (limits.count.on && wholeNumber(open.count + 1) > limitValue(limits.count)) {
    broken(limits.count, warning("Z7.Corvane.0265", NullToStr(limits.count.value), std::to_string(open.count + 1)));
  }
  if (limits.amount.on) {
    const Currency owed = open.owed + homeAmountOf(call, row);
    const Currency limit = limitValue(limits.amount);
    if (owed > limit) broken(limits.amount, warning("Z7.Corvane.0267", twoDecimals(limit), twoDecimals(owed)));
  }
  return "<Rows CtrlType='" + std::string(hard ? "1" : "0") + "'>" + rows + "</Rows>";
}

}  // namespace

bool CheckLoanXY(FuncCall& call) {
  return kMembers.answer(call.reply, "CheckLoanXY", [&] {
    const FuncInput row = FuncInput(call.func).firstAt("in");
    const std::string person = row.optionalAttribute("strPersonCode");
    requirePersonWithinRights(call.login, call.connection, person);
    const std::optional<PersonLoanLimits> limits = readLoanLimits(call.connection, person);
    if (limits) loadReply(call.reply, limitWarnings(call, row, *limits));
    return true;
  });
}

bool GetHXInfo(FuncCall& call) {
  return kMembers.answer(call.reply, "GetHXInfo", [&] {
    const FuncInput row = FuncInput(call.func).firstAt("in");
    const std::optional<std::string> guid = row.findAttribute("GUID");
    if (!guid) raiseMessage("Z7.Corvane.0263");
    // A loan outside the user's data rights shows as one that does not exist: no lines.
    const bool visible = VoucherRights(call.login, kLoanKind.headTable).containsGuid(call.connection, *guid);
    loadReply(call.reply, visible ? writeOffRows(call.connection, *guid) : "<Rows></Rows>");
    return true;
  });
}

bool CheckModify(FuncCall& call) {
  return kMembers.answer(call.reply, "CheckModify", [&] {
    const FuncInput func(call.func);
    const std::string guid = func.text("in");
    const std::string flag = func.at("in").attribute("flag");
    if (guid.empty()) raiseMessage("Z7.Corvane.0268");
    // A loan outside the user's data rights answers as one that does not exist.
    const bool visible = VoucherRights(call.login, kLoanKind.headTable).containsGuid(call.connection, guid);
    if (flag != "0") {
      if (visible) refuseWrittenOffVoucher(call.connection, guid);
    } else {
      if (!visible) raiseMessage("Z7.Corvane.0180");
      refuseSubmittedVoucher(call.connection, guid);
    }
    loadReply(call.reply, "<Rows />");
    return true;
  });
}

}  // namespace corvane
