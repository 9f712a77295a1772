#pragma once
// The receipt and payment lines of a claim: listing and saving them. A save settles the claim by
// its lines (ClaimSettlement.h) and, while it is approved, verifies it; one that leaves them not
// matching takes the settled flag back. A claim, or a line of one, outside the user's data rights
// answers as one that does not exist.

#include <string>
#include <string_view>

#include "vouchers/ClaimPayout.h"

namespace corvane {

struct FuncCall;
namespace db {
class Connection;
}

// "GetExpenInfo": the lines of the claim named by the func's `GUID` (else by its `in`'s), as
// "<Rows><row .../></Rows>" in entry order, the kind shown as its message text.
bool GetExpenInfo(FuncCall& call);

// "SaveExpenInfo": inserts, updates and deletes the rows under `in`'s first child (attribute `P`
// 1, 2, 3; 0 unchanged), each checked against its row version; then refuses a posted claim, one
// changed since it was read, and lines that pay out more than the claim settles (ClaimPayout.h),
// settles the claim (settleClaim), answers the refreshed list and,
// once nothing can fail, hands the claim's new row version to a "SaveLoanInfo" func of the same
// request.
// A row's `dblMoney` is a plain amount not below zero ("Z7.Corvane.0730", "0751", naming the row by
// its place); an inserted row without one, or a row whose `dblMoney` is empty, stores Null (an
// updated row must carry the attribute). Updates and deletes reach only the claim's own lines: a
// line of another claim answers as one that does not exist ("Z7.Corvane.0112"). A line sent to the
// net bank cannot be deleted ("Z7.Corvane.0380", also when another claim within the user's data
// rights holds it) and keeps every field its bank bill was made from ("Z7.Corvane.0740" names the
// field): only its free text `strPayment` may change, until its payment is withdrawn.
bool SaveExpenInfo(FuncCall& call);

// Sets the claim's settled flag by whether its lines settle its amount (amountSettlementRefusal of
// ClaimSettlement.h), and verifies a settled claim while it is approved (its verifier the saving
// user). A claim whose lines no longer settle it keeps its verifier, so that the net bank and
// ledger-voucher making answer why they refuse it (and a bill at the bank can be withdrawn); a claim
// that is not approved has none.
void settleClaim(FuncCall& call, const std::string& claim);

// Raises `message` when the claim is posted or being posted (`strMakerID` not empty); a claim that
// does not exist passes.
void refusePostedClaim(db::Connection& connection, const std::string& claim, const char* message);

// Writes the claim's current row version into the `ts` of the `in` of every func of the request
// named `partner` that saves the same claim, so that a later one passes its version check (and the
// client reads the version back from either); a partner saving another claim keeps the version
// its client read. That `in` must carry a `ts` already; a request without such a func is left
// alone.
void handClaimVersionTo(FuncCall& call, const std::string& claim, std::string_view partner);

// Refuses the claim's lines when the counted ones move more than the claim settles
// (refuseClaimOverpayment), once its lines and write-offs are final for the request: a `partner`
// save of the same claim later in the request checks in its place, and the check, counting as
// `alone` says, is run again before the request commits, so that a request whose partner save
// failed is refused whole. After a partner save earlier in the request every line counts;
// otherwise `alone` says which.
void refuseOverpayment(FuncCall& call, const std::string& claim, std::string_view partner, LinesCounted alone);

}  // namespace corvane
