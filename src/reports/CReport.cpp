#include "reports/CReport.h"

#include <array>
#include <functional>
#include <string>

#include "host/Host.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "reports/ListQueries.h"
#include "reports/LoanAgeReport.h"
#include "reports/PagedList.h"
#include "reports/TypeCollectReport.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/Values.h"

namespace corvane {

namespace {

constexpr MemberAnswers kMembers{.className = "CReport"};

std::string reportFailReply(std::string_view funcName) {
  return "<error><id>Corvane:CReport:myHandle:" + XmlEncode(std::string(funcName)) + "</id><text>" +
         GetResString("Z7.Corvane.0002") + "</text></error>";
}

constexpr FuncEntry<CReport> kFuncTable[] = {
    {.name = "loanalertdata", .member = &CReport::LoanAlertData, .right = "KX0401"},
    {.name = "ageget", .member = &CReport::AgeGet, .right = "KX0402"},
    {.name = "ageset", .member = &CReport::AgeSet, .right = "KX0402"},
    {.name = "loanagedata", .member = &CReport::LoanAgeData, .right = "KX0402"},
    {.name = "typecollectdata", .member = &CReport::typeCollectData, .right = "KX0404"},
};

}  // namespace

const FrameSettings CReport::kFrame{.className = "CReport",
                                    .rightScope = RightScope::PerFunc,
                                    .rightCode = {},
                                    .connectionTimeout = 60,
                                    .transaction = TransactionScope::OwnedByMembers,
                                    .failReply = reportFailReply,
                                    .numberInErrorId = false};
const std::span<const FuncEntry<CReport>> CReport::kFuncs{kFuncTable};

bool CReport::LoanAlertData(FuncCall& call) {
  return kMembers.answer(call.reply, "LoanAlertData", "Z7.Corvane.0127", [&] {
    const PageRequest page = readPageRequest(call.func);
    answerPage(call.connection, page, loanAlertQuery(call.login, call.connection, call.func),
               "Corvane:CReport:LoanAlertData", call.reply);
    return true;
  });
}

bool CReport::AgeGet(FuncCall& call) {
  return kMembers.answer(call.reply, "AgeGet", "Z7.Corvane.0128", [&] {
    // The interval kind is checked, but the component keeps one set of intervals per module.
    if (const XmlNode kind = call.func.selectSingleNode("in/agetype")) CInt(Variant(kind.text()));
    const std::string intervals = call.host().aging(call.connection)->getAge(call.login, "KX");
    // A document that does not parse leaves the func without answer.
    call.reply.loadXML(std::string(kXmlDeclaration) + intervals);
    return true;
  });
}

bool CReport::AgeSet(FuncCall& call) {
  return kMembers.answer(call.reply, "AgeSet", "Z7.Corvane.0129", [&] {
    const XmlNode age = FuncInput(call.func).element("in/age");
    const XmlNode intervals = age.firstChild();
    if (!call.host().aging(call.connection)->SaveAge(call.login, intervals ? intervals.xml() : std::string())) {
      raiseMessage("Z7.Corvane.0129");
    }
    loadReply(call.reply, "<success/>");
    return true;
  });
}

bool CReport::LoanAgeData(FuncCall& call) {
  if (!AgeSet(call)) {
    loadReply(call.reply, ErrorReply(kMembers.className, "LoanAgeData", 0, GetResString("Z7.Corvane.0137")));
    return false;
  }
  return kMembers.answer(call.reply, "LoanAgeData", "Z7.Corvane.0137", [&] {
    loadReply(call.reply, loanAgeReply(call.login, call.connection, call.func));
    return true;
  });
}

bool CReport::typeCollectData(FuncCall& call) {
  return kMembers.answer(call.reply, "typeCollectData", "Z7.Corvane.0147", [&] {
    loadReply(call.reply, typeCollectReply(call.login, call.connection, call.func));
    return true;
  });
}

}  // namespace corvane
