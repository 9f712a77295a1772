/*
 * Serves the claim form's request funcs. A table maps each func name to a member, and FramedClass
 * dispatches every func of a request through it under the settings in kFrame. The members pass the
 * claim's configuration and this object's AutoID, strShowModel and strCardNum to shared voucher
 * helpers, which read and update them. Those fields carry from one func to the next within a
 * request, so a lookup or navigation placed earlier decides the card a later template or numbering
 * func is served for.
 */
#include "claims/CExpense.h"

#include <array>
#include <cstdint>

#include "claims/BalanceLines.h"
#include "claims/ExpenseSave.h"
#include "claims/ExpenseStandardCheck.h"
#include "claims/ExpenseWriteOffs.h"
#include "platform/com/RuntimeError.h"
#include "request/FuncInput.h"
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

// Each entry binds a request func name to a member. The five entries marked inFrameTransaction are
// the writing funcs, and the first of them in a request opens the transaction that kFrame keeps to
// the request's end.
constexpr FuncEntry<CExpense> kFuncTable[] = {
    {.name = "getVouchListID", .member = &CExpense::GetVouchListID},
    {.name = "getVouchByGUID", .member = &CExpense::GetVouchByGUID},
    {.name = "vchgetloanheaddata", .member = &CExpense::GetVoucherHead},
    {.name = "vchgetloanbodydata", .member = &CExpense::GetVoucherBody},
    {.name = "getOperList", .member = &CExpense::GetOperList},
    {.name = "vchmoduleget", .member = &CExpense::VchModuleGet},
    {.name = "vchnoformatget", .member = &CExpense::VchNoFormatGet},
    {.name = "delvouch", .member = &CExpense::DelVouch, .inFrameTransaction = true},
    {.name = "savevouch", .member = &CExpense::SaveVouch, .inFrameTransaction = true},
    {.name = "submitaudit", .member = &CExpense::SubmitAudit, .inFrameTransaction = true},
    {.name = "GetStand", .member = &CExpense::GetStand},
    {.name = "GetLoanInfo", .member = &CExpense::GetLoanInfo},
    // An exception to the rule: saves the write-offs without the module lock check, also while
    // the module is locked.
    {.name = "SaveLoanInfo", .member = &CExpense::SaveLoanInfo, .inFrameTransaction = true, .checksLock = false},
    {.name = "GetExpenInfo", .member = &CExpense::GetExpenInfo},
    {.name = "SaveExpenInfo", .member = &CExpense::SaveExpenInfo, .inFrameTransaction = true},
};

}  // namespace

const FrameSettings CExpense::kFrame{
    .className = "CExpense",
    .handlerName = "myHandle",
    .rightScope = RightScope::PerRequest,
    .rightCode = "KX020301",
    .connectionTimeout = 60,
    .transaction = TransactionScope::FromFirstWritingFunc,
    .undoFailedWritingFuncs = true,
    .errorText = dispatcherFailureText,
    .writingFuncsCheckLock = true,
};
const std::span<const FuncEntry<CExpense>> CExpense::kFuncs = kFuncTable;

// Only AutoID is reset, so no func starts from the previous request's claim. strShowModel and
// strCardNum keep whatever an earlier request left on the same object.
void CExpense::myHandle(LoginContext* login, XmlDocument& document) {
  AutoID.clear();
  FramedClass<CExpense>::myHandle(login, document);
}

bool CExpense::GetVoucherHead(FuncCall& call) { return readVoucherHead(kClaimReads, call, AutoID, &strCardNum); }

bool CExpense::GetVoucherBody(FuncCall& call) { return readVoucherBody(kClaimReads, call, AutoID); }

bool CExpense::GetOperList(FuncCall& call) {
  return readOperList(kClaimReads, call, !AutoID.empty(), &strCardNum, strShowModel);
}

// Rewrites the func's own input before serveTemplate reads it. After a lookup of the claim with
// template 21 and card KX02, the input <id/><type>KX03</type> is served as id 21 with card KX02.
// With no current claim, the sent KX03 stays.
bool CExpense::VchModuleGet(FuncCall& call) {
  const FuncInput input(call.func);
  XmlNode id = input.element("in/id");
  XmlNode type = input.element("in/type");
  if (id.text().empty()) id.setText(strShowModel);
  if (!AutoID.empty() || type.text().empty()) type.setText(strCardNum);
  return serveTemplate(call);
}

// Keys on strCardNum rather than AutoID, so after a loan's lookup the format is that of KX01 even
// when the request sends KX03.
bool CExpense::VchNoFormatGet(FuncCall& call) {
  if (!strCardNum.empty()) FuncInput(call.func).element("in/type").setText(strCardNum);
  return serveNumberFormat(call);
}

// CurrentVoucher ties the helper to this object's fields, so the navigation's target becomes the
// current claim, with its template and card.
bool CExpense::GetVouchListID(FuncCall& call) {
  CurrentVoucher current{AutoID, strShowModel, &strCardNum};
  return navigateVouchers(kClaimNavigation, call, current);
}

bool CExpense::GetVouchByGUID(FuncCall& call) {
  CurrentVoucher current{AutoID, strShowModel, &strCardNum};
  return lookUpVoucher(kClaimNavigation, call, current);
}

bool CExpense::DelVouch(FuncCall& call) {
  CurrentVoucher current{AutoID, strShowModel, &strCardNum};
  return deleteVoucher(kClaimDeletion, call, &current);
}

bool CExpense::SubmitAudit(FuncCall& call) {
  // The callback captures this, so the helper's head row goes to InitAudit together with the login
  // and connection the helper hands over.
  return submitVoucher(kClaimSubmission, call,
                       [this](LoginContext& login, db::Connection& connection, const XmlNode& row) {
                         return InitAudit(login, connection, row);
                       });
}

bool CExpense::InitAudit(LoginContext& login, db::Connection& connection, const XmlNode& node) {
  return submitVoucherToFlow(login, connection, node);
}

bool CExpense::SaveVouch(FuncCall& call) { return saveExpenseVoucher(*this, call); }
// The corvane:: qualifier is required because, inside the class, the unqualified name finds this
// member first and the call would recurse.
bool CExpense::GetStand(FuncCall& call) { return corvane::GetStand(call); }
bool CExpense::GetLoanInfo(FuncCall& call) { return corvane::GetLoanInfo(call); }
bool CExpense::SaveLoanInfo(FuncCall& call) { return corvane::SaveLoanInfo(call); }
bool CExpense::GetExpenInfo(FuncCall& call) { return corvane::GetExpenInfo(call); }
bool CExpense::SaveExpenInfo(FuncCall& call) { return corvane::SaveExpenInfo(call); }

}  // namespace corvane
