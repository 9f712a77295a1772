/*
 * Routes the public funcs, those asked outside any voucher or setting class, to shared service
 * functions. kFuncTable maps each func name to a member, and the frame looks names up in it
 * exactly as written. kFrame asks for no right, gives the connection 60 seconds, leaves
 * transactions to the members and answers failures through pub::kMembers. Most members forward the
 * call whole. The template-list, print-format and fixed-data members wrap a service in
 * pub::kMembers.answer, so that a failure becomes an error reply under the member's procedure
 * name. Four members serve the loan and claim voucher reads without a current voucher.
 */
#include "core/CPubMsg.h"

#include <array>
#include <string>

#include "core/PubAccount.h"
#include "core/PubColumns.h"
#include "core/PubRefer.h"
#include "core/PubReference.h"
#include "request/PubCommon.h"
#include "vouchers/Templates.h"
#include "vouchers/VoucherNumbers.h"
#include "vouchers/VoucherReads.h"

namespace corvane {

namespace {

// Names must be sent exactly as listed: "vchgetExpenbodydata" keeps its capital E, and the tests
// show that a lower-case spelling or a member's own name matches nothing and appends no answer.
constexpr FuncEntry<CPubMsg> kFuncTable[] = {
    {.name = "edittimeget", .member = &CPubMsg::editTimeGet},
    {.name = "ztinfoget", .member = &CPubMsg::ztInfoGet},
    {.name = "menuget", .member = &CPubMsg::menuGet},
    {.name = "ztget", .member = &CPubMsg::ztGet},
    {.name = "accget", .member = &CPubMsg::accGet},
    {.name = "accget2", .member = &CPubMsg::accGet2},
    {.name = "authget", .member = &CPubMsg::authGet},
    {.name = "currencyget", .member = &CPubMsg::currencyGet},
    {.name = "hlget", .member = &CPubMsg::hlGet},
    {.name = "selectget", .member = &CPubMsg::selectGet},
    {.name = "refer", .member = &CPubMsg::itemRefer},
    {.name = "userdefcheck", .member = &CPubMsg::userdefCheck},
    {.name = "userdefdata", .member = &CPubMsg::userdefData},
    {.name = "refercheck", .member = &CPubMsg::referCheck},
    {.name = "rptcolumnget", .member = &CPubMsg::RptColumnGet},
    {.name = "rptcolumnset", .member = &CPubMsg::RptColumnSet},
    {.name = "vchmoduleget", .member = &CPubMsg::VchModuleGet},
    {.name = "vchmodulelistget", .member = &CPubMsg::VchModuleListGet},
    {.name = "vchnoformatget", .member = &CPubMsg::VchNoFormatGet},
    {.name = "vchnoget", .member = &CPubMsg::VchNoGet},
    {.name = "vchprintdataget", .member = &CPubMsg::VchPrintDataGet},
    {.name = "vchprintdataset", .member = &CPubMsg::VchPrintDataSet},
    {.name = "vchfixeddataget", .member = &CPubMsg::VchFixedDataGet},
    {.name = "vchlogoget", .member = &CPubMsg::VchLogoGet},
    {.name = "vchgetloanheaddata", .member = &CPubMsg::loanHeadData},
    {.name = "vchgetloanbodydata", .member = &CPubMsg::loanBodyData},
    {.name = "vchgetexpenheaddata", .member = &CPubMsg::expenseHeadData},
    {.name = "vchgetExpenbodydata", .member = &CPubMsg::expenseBodyData},
    {.name = "addlock", .member = &CPubMsg::addLock},
};

}  // namespace

// The "pubHandle" handler name is the procedure that a request without a login object is answered
// under.
const FrameSettings CPubMsg::kFrame{
    .className = pub::kClassName,
    .handlerName = "pubHandle",
    .rightScope = RightScope::None,
    .rightCode = "",
    .connectionTimeout = 60,
    .transaction = TransactionScope::OwnedByMembers,
    .failureAnswers = &pub::kMembers,
};
// Binds the table above as the list the frame dispatches through.
const std::span<const FuncEntry<CPubMsg>> CPubMsg::kFuncs = kFuncTable;

// Passes the login's client folder rather than the login itself.
bool CPubMsg::editTimeGet(FuncCall& call) {
  return corvane::editTimeGet(call.func, call.reply, clientFolderOf(call.login));
}

// The embedded login object's connection look-up does not depend on who is logged in, so the
// request's own object answers as a new one would.
bool CPubMsg::ztInfoGet(FuncCall& call) { return corvane::ztInfoGet(call.func, call.reply, call.login); }

// These members forward the whole call. Their error procedure names are whatever the shared
// functions use; the tests show refercheck answering under "accGet".
bool CPubMsg::menuGet(FuncCall& call) { return corvane::menuGet(call); }
bool CPubMsg::ztGet(FuncCall& call) { return corvane::ztGet(call); }
bool CPubMsg::accGet(FuncCall& call) { return corvane::accGet(call); }
bool CPubMsg::accGet2(FuncCall& call) { return corvane::accGet2(call); }
bool CPubMsg::authGet(FuncCall& call) { return corvane::authGet(call); }
bool CPubMsg::currencyGet(FuncCall& call) { return corvane::currencyGet(call); }
bool CPubMsg::hlGet(FuncCall& call) { return corvane::hlGet(call); }
bool CPubMsg::selectGet(FuncCall& call) { return corvane::selectGet(call); }
bool CPubMsg::itemRefer(FuncCall& call) { return corvane::itemRefer(call); }
bool CPubMsg::userdefCheck(FuncCall& call) { return corvane::userdefCheck(call); }
bool CPubMsg::userdefData(FuncCall& call) { return corvane::userdefData(call); }
bool CPubMsg::referCheck(FuncCall& call) { return corvane::referCheck(call); }
bool CPubMsg::RptColumnGet(FuncCall& call) { return corvane::RptColumnGet(call); }
bool CPubMsg::RptColumnSet(FuncCall& call) { return corvane::RptColumnSet(call); }
bool CPubMsg::addLock(FuncCall& call) { return corvane::addLock(call); }

// The voucher classes and the voucher save answer through serveTemplate too.
bool CPubMsg::VchModuleGet(FuncCall& call) { return serveTemplate(call); }

// The procedure name and the message id given here are what a failure inside answerTemplateList is
// answered under.
bool CPubMsg::VchModuleListGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchModuleListGet", "Z7.Corvane.0092", [&] { answerTemplateList(call); });
}

// serveNumberFormat builds its own error reply, so no wrapper is needed here.
bool CPubMsg::VchNoFormatGet(FuncCall& call) { return serveNumberFormat(call); }

// Reads the card type, the draw flag and the voucher head from the func's in element.
bool CPubMsg::VchNoGet(FuncCall& call) { return serveVoucherNumber(call); }

// A key with no stored format fails here with number 0.
bool CPubMsg::VchPrintDataGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchPrintDataGet", "Z7.Corvane.0097", [&] { answerPrintFormat(call); });
}

// Stores the print format under its key, replacing one already there; the write stands at once,
// since no transaction is held.
bool CPubMsg::VchPrintDataSet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchPrintDataSet", "Z7.Corvane.0098", [&] { storePrintFormat(call); });
}

// Answers one fixed-data record set per template id.
bool CPubMsg::VchFixedDataGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchFixedDataGet", "Z7.Corvane.0096", [&] { answerFixedData(call); });
}

// The logo's failures carry the fixed-data id, as the web pages expect.
bool CPubMsg::VchLogoGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchFixedDataGet", "Z7.Corvane.0096", [&] { answerLogo(call); });
}

// No voucher passes from one func to the next: each read names its own voucher.
bool CPubMsg::loanHeadData(FuncCall& call) { return readVoucherHead(kLoanReads, call, "", nullptr); }

// The tests show the loan reads answering their failures under the loan class's own ids, such as
// "Corvane:CLoan:GetVoucherBody:91", not under CPubMsg's.
bool CPubMsg::loanBodyData(FuncCall& call) { return readVoucherBody(kLoanReads, call, ""); }

// The claim reads use kClaimReads in the same way the loan reads use kLoanReads.
bool CPubMsg::expenseHeadData(FuncCall& call) { return readVoucherHead(kClaimReads, call, "", nullptr); }

bool CPubMsg::expenseBodyData(FuncCall& call) { return readVoucherBody(kClaimReads, call, ""); }

}  // namespace corvane
