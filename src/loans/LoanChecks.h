#pragma once
// The loan form's checks: the borrower's loan-limit warnings, the write-off view of a voucher's
// lines and the guard that tells the form whether a voucher may still change. Each answers true, or false after loading
// its error reply into `call.reply`
// ("Corvane:CLoan:<procedure>:<number>"). A loan outside the user's data rights answers as one
// that does not exist; a borrower outside them is refused (0721).

namespace corvane {

struct FuncCall;

// "CheckLoanXY": one warning row per loan limit the borrower of the head row under `in` would
// break, and whether any of them is a hard limit. The voucher's amount in the home currency is the
// row's dblOldMoney, or its dblMoney at its rate (when the row carries strBill, fltRate and a
// readable dblMoney) where that is more: its head's dblMoney leaves out its cheques, which its
// dblOldMoney counts. What the borrower owes counts what his loans' lines lent, cheques included
// (LoanLineAmounts.h). Writes nothing.
bool CheckLoanXY(FuncCall& call);

// "GetHXInfo": the lines of the voucher `in/*/@GUID`, each followed by the claims' write-offs of it.
bool GetHXInfo(FuncCall& call);

// "CheckModify": "<Rows />" when the voucher named by the text of `in` may change: with `in/@flag`
// "0" while it is not submitted, otherwise while no claim has written off one of its lines.
bool CheckModify(FuncCall& call);

}  // namespace corvane
