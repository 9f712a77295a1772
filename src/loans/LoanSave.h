#pragma once
// The loan save on the shared voucher save pipeline: besides the common steps, the borrower's
// hard loan limits (held against the loan's amount in the home currency as the save derives it
// from its lines), the state guards of a stored loan, the opening-balance flag, and the lines by
// settlement style with the head's total and whether every line is a bill. A line's amounts may
// be 0 but not negative (0751). A stored loan with a line at the net bank, sent or confirmed, is
// not changed (0753), opening-balance loans included. The approval flow and the submission are
// handed in, so that the save can be run against any flow component.

#include "vouchers/VoucherSavePipeline.h"

namespace corvane {

class CLoan;
struct FuncCall;

// "savevouch": checks and stores the voucher of `in/xml` (head row and lines) inside the
// request's transaction, numbers a new one, submits it when the module submits on save, and hands
// the stored voucher to the request's "getVouchListID" func. True when the voucher was stored;
// false after a failure, with the save's error reply (or the numbering's own reply) in
// `call.reply`.
bool saveLoanVoucherWith(FuncCall& call, const VoucherSaveServices& services);

// "savevouch" with the host's approval flow and the class's submission (InitAudit).
bool saveLoanVoucher(CLoan& loan, FuncCall& call);

}  // namespace corvane
