/*
 * Wires loan vouchers into the request frame. kFuncTable maps each request func name to a CLoan
 * member, and kFrame sets the right, the timeout and the transaction, undo and lock rules that the
 * frame applies around those members. Each member hands off to a shared voucher routine together
 * with the loan's settings (kLoanReads, kLoanNavigation, kLoanDeletion, kLoanSubmission) and,
 * where needed, the current-voucher fields AutoID and strShowModel. myHandle clears AutoID before
 * the frame dispatches, so no voucher carries over from an earlier request.
 */
#include "loans/CLoan.h"

#include <array>
#include <cstdint>

#include "loans/LoanChecks.h"
#include "loans/LoanSave.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/Values.h"
#include "vouchers/Templates.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherDeletion.h"
#include "vouchers/VoucherNavigation.h"
#include "vouchers/VoucherNumbers.h"
#include "vouchers/VoucherReads.h"
#include "vouchers/VoucherSubmission.h"

namespace corvane {

namespace {

// Entries marked inFrameTransaction run inside the frame's transaction. CheckModify is the only
// entry that sets checksLock.
constexpr FuncEntry<CLoan> kFuncTable[] = {
    {.name = "getVouchListID", .member = &CLoan::GetVouchListID},
    {.name = "getVouchByGUID", .member = &CLoan::GetVouchByGUID},
    {.name = "vchgetloanheaddata", .member = &CLoan::GetVoucherHead},
    {.name = "vchgetloanbodydata", .member = &CLoan::GetVoucherBody},
    {.name = "getOperList", .member = &CLoan::GetOperList},
    {.name = "vchmoduleget", .member = &CLoan::VchModuleGet},
    {.name = "vchnoformatget", .member = &CLoan::VchNoFormatGet},
    {.name = "delvouch", .member = &CLoan::DelVouch, .inFrameTransaction = true},
    {.name = "savevouch", .member = &CLoan::SaveVouch, .inFrameTransaction = true},
    {.name = "submitaudit", .member = &CLoan::SubmitAudit, .inFrameTransaction = true},
    {.name = "GetHXInfo", .member = &CLoan::GetHXInfo},
    {.name = "CheckLoanXY", .member = &CLoan::CheckLoanXY},
    // An exception to the rule: checks the lock, though it writes nothing.
    {.name = "CheckModify", .member = &CLoan::CheckModify, .checksLock = true},
};

}  // namespace

const FrameSettings CLoan::kFrame{
    .className = "CLoan",
    .handlerName = "myHandle",
    .rightScope = RightScope::PerRequest,
    .rightCode = "KX020101",
    .connectionTimeout = 60,
    .transaction = TransactionScope::FromFirstWritingFunc,
    .undoFailedWritingFuncs = true,
    .errorText = dispatcherFailureText,
    .writingFuncsCheckLock = true,
};
const std::span<const FuncEntry<CLoan>> CLoan::kFuncs = kFuncTable;

void CLoan::myHandle(LoginContext* login, XmlDocument& document) {
  AutoID.clear();
  FramedClass<CLoan>::myHandle(login, document);
}

bool CLoan::GetVoucherHead(FuncCall& call) { return readVoucherHead(kLoanReads, call, AutoID, nullptr); }

bool CLoan::GetVoucherBody(FuncCall& call) { return readVoucherBody(kLoanReads, call, AutoID); }

bool CLoan::GetOperList(FuncCall& call) {
  // Passes whether a current voucher exists rather than its id, together with the current
  // template.
  return readOperList(kLoanReads, call, !AutoID.empty(), nullptr, strShowModel);
}

bool CLoan::VchModuleGet(FuncCall& call) {
  XmlNode id = FuncInput(call.func).element("in/id");
  // Writes the current template into the request's own `in/id` node, so serveTemplate, which takes
  // only the call, finds it there.
  if (id.text().empty()) id.setText(strShowModel);
  return serveTemplate(call);
}

bool CLoan::VchNoFormatGet(FuncCall& call) { return serveNumberFormat(call); }

bool CLoan::GetVouchListID(FuncCall& call) {
  // navigateVouchers and lookUpVoucher reach AutoID and strShowModel through CurrentVoucher; the
  // third field stays null here, as in the head read.
  CurrentVoucher current{AutoID, strShowModel, nullptr};
  return navigateVouchers(kLoanNavigation, call, current);
}

bool CLoan::GetVouchByGUID(FuncCall& call) {
  CurrentVoucher current{AutoID, strShowModel, nullptr};
  return lookUpVoucher(kLoanNavigation, call, current);
}

bool CLoan::DelVouch(FuncCall& call) { return deleteVoucher(kLoanDeletion, call); }

bool CLoan::SubmitAudit(FuncCall& call) {
  return submitVoucher(kLoanSubmission, call,
                       [this](LoginContext& login, db::Connection& connection, const XmlNode& row) {
                         return InitAudit(login, connection, row);
                       });
}

bool CLoan::InitAudit(LoginContext& login, db::Connection& connection, const XmlNode& node) {
  return submitVoucherToFlow(login, connection, node);
}

bool CLoan::SaveVouch(FuncCall& call) { return saveLoanVoucher(*this, call); }
bool CLoan::CheckLoanXY(FuncCall& call) { return corvane::CheckLoanXY(call); }
bool CLoan::GetHXInfo(FuncCall& call) { return corvane::GetHXInfo(call); }
bool CLoan::CheckModify(FuncCall& call) { return corvane::CheckModify(call); }

}  // namespace corvane
