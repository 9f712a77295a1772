/*
 * Answers the five list requests of CQuery. Each member hands serveList a builder for its query
 * and its own failure message id. serveList reads the page request, builds the query under
 * readTogether, and answers one page under the name "Corvane:CQuery:" followed by the member name.
 * kFuncTable binds the request names to the members and their right codes, and kFrame sets how the
 * frame runs them.
 */
#include "reports/CQuery.h"

#include <array>
#include <functional>
#include <string>

#include "platform/com/RuntimeError.h"
#include "reports/ListQueries.h"
#include "reports/PagedList.h"
#include "request/ErrorReply.h"
#include "request/RequestTransaction.h"

namespace corvane {

namespace {

constexpr MemberAnswers kMembers{.className = "CQuery"};

// Serves one page of the list that `build` makes; a run-time error becomes the member's error
// reply, with the list's failure text when the error has none. What the query is built of (the
// user's rights, their version, and the item classes) is read together.
bool serveList(FuncCall& call, std::string_view member, const char* failureMessageId,
               const std::function<PagedQuery()>& build) {
  return kMembers.answer(call.reply, member, failureMessageId, [&] {
    const PageRequest page = readPageRequest(call.func);
    // The page request is read before the builder runs, and the builder is only ever called
    // through readTogether.
    answerPage(call.connection, page, readTogether(call.connection, build), "Corvane:CQuery:" + std::string(member),
               call.reply);
  });
}

// Rights are checked per entry (kFrame's RightScope::PerFunc); the last two entries set no right
// code.
constexpr FuncEntry<CQuery> kFuncTable[] = {
    {.name = "listloandata", .member = &CQuery::ListLoanData, .right = "KX0301"},
    {.name = "listrepaydata", .member = &CQuery::ListRepayData, .right = "KX0302"},
    {.name = "listpzdata", .member = &CQuery::ListPZData, .right = "KX0303"},
    {.name = "listnetpaydata", .member = &CQuery::ListNetpayData},
    {.name = "listmakepzdata", .member = &CQuery::ListMakePZData},
};

}  // namespace

// The frame-wide right code stays empty because the rights come from each func entry.
const FrameSettings CQuery::kFrame{.className = "CQuery",
                                   .rightScope = RightScope::PerFunc,
                                   .rightCode = {},
                                   .connectionTimeout = 60,
                                   .transaction = TransactionScope::None,
                                   .failureAnswers = &kMembers,
                                   .numberInErrorId = false};
const std::span<const FuncEntry<CQuery>> CQuery::kFuncs{kFuncTable};

// The builder lambdas capture call by reference, which holds because serveList runs them before it
// returns.
bool CQuery::ListLoanData(FuncCall& call) {
  return serveList(call, "ListLoanData", "Z7.Corvane.0324",
                   [&] { return approvalListQuery(ApprovalListKind::Loan, call.login, call.connection, call.func); });
}

// Builds the same approval list as ListLoanData, of kind Claim instead of Loan.
bool CQuery::ListRepayData(FuncCall& call) {
  return serveList(call, "ListRepayData", "Z7.Corvane.0325",
                   [&] { return approvalListQuery(ApprovalListKind::Claim, call.login, call.connection, call.func); });
}

bool CQuery::ListPZData(FuncCall& call) {
  return serveList(call, "ListPZData", "Z7.Corvane.0326",
                   [&] { return ledgerListQuery(call.login, call.connection, call.func); });
}

bool CQuery::ListNetpayData(FuncCall& call) {
  return serveList(call, "ListNetpayData", "Z7.Corvane.0327",
                   [&] { return payableLineListQuery(call.login, call.connection, call.func); });
}

bool CQuery::ListMakePZData(FuncCall& call) {
  return serveList(call, "ListMakePZData", "Z7.Corvane.0328",
                   [&] { return postableVoucherListQuery(call.login, call.connection, call.func); });
}

}  // namespace corvane
