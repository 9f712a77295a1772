/*
 * Answers the report funcs of a request. The func table maps each request func name to a member
 * and the right it needs, and kFrame has rights checked per func while the members own any
 * transaction. Each member does its work inside kMembers.answer under its own name, which is the
 * name that shows in the error ids such as "Corvane:CReport:typeCollectData:1001". The aging funcs
 * go through the host's aging component on the call's connection, and the list and summary funcs
 * build their replies from the query helpers.
 */
#include "reports/CReport.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

namespace corvane {

namespace {

constexpr MemberAnswers kMembers{.className = "CReport"};

// ageget, ageset and loanagedata share KX0402, so a user who may age loans may also read and store
// the intervals.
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
                                    .failureAnswers = &kMembers,
                                    .numberInErrorId = false};
const std::span<const FuncEntry<CReport>> CReport::kFuncs{kFuncTable};

bool CReport::LoanAlertData(FuncCall& call) {
  return kMembers.answer(call.reply, "LoanAlertData", "Z7.Corvane.0127", [&] {
    // A request without a page element fails here, which is why such a request answers error 91.
    const PageRequest page = readPageRequest(call.func);
    // The alert query is built from the func's conditions and the login's rights, and answerPage
    // cuts the rows to the requested page under the given key.
    answerPage(call.connection, page, loanAlertQuery(call.login, call.connection, call.func),
               "Corvane:CReport:LoanAlertData", call.reply);
    return true;
  });
}

bool CReport::AgeGet(FuncCall& call) {
  return kMembers.answer(call.reply, "AgeGet", "Z7.Corvane.0128", [&] {
    // The interval kind is checked, but the component keeps one set of intervals per module.
    const FuncInput request(call.func);
    if (const std::optional<std::string> type = request.findText("in/agetype")) CInt(Variant(*type));
    // The intervals are read for module "KX" whatever agetype was sent.
    const std::string intervals = call.host().aging(call.connection)->getAge(call.login, "KX");
    // A document that does not parse leaves the func without answer.
    call.reply.loadXML(std::string(kXmlDeclaration) + intervals);
    return true;
  });
}

bool CReport::AgeSet(FuncCall& call) {
  return kMembers.answer(call.reply, "AgeSet", "Z7.Corvane.0129", [&] {
    // Only the first element under in/age is stored. With none, an empty string goes to the
    // component, which may refuse it.
    const std::vector<XmlNode> intervals = FuncInput(call.func).at("in/age").elements("*");
    if (!call.host()
             .aging(call.connection)
             ->SaveAge(call.login, intervals.empty() ? std::string() : intervals.front().xml())) {
      raiseMessage("Z7.Corvane.0129");
    }
    loadReply(call.reply, "<success/>");
    return true;
  });
}

bool CReport::LoanAgeData(FuncCall& call) {
  return kMembers.answer(call.reply, "LoanAgeData", "Z7.Corvane.0137", [&] {
    // The intervals carried by the request are stored first through AgeSet on the same call, so an
    // aging always uses what it was sent. A false result ends this func with message number 0.
    if (!AgeSet(call)) raiseMessageNumbered(0, "Z7.Corvane.0137");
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
