#pragma once
// Writing a claimant's loans off against a claim: the loan lines a claim may write off, the
// write-offs it holds, and saving them. On an approved claim the save also settles the loan
// lines and loans; on any claim it settles the claim by its lines (settleClaim of BalanceLines.h). A claim, or
// a loan line, outside the user's data rights answers as one that does not exist.

#include <string>

namespace corvane {

struct FuncCall;
namespace db {
class Connection;
}

// Whether the offer of GetLoanInfo to the claimant `strLoanID` in the currency `strBill` at the
// rate `fltRate` (an SQL number) holds a line with something open on it (LoanLineAmounts.h): a
// claim in that currency at that rate has a loan to write off.
bool offersOpenLoanLine(db::Connection& connection, const std::string& strLoanID, const std::string& strBill,
                        const std::string& fltRate);

// "GetLoanInfo": with `in`'s `strLoanID` the claimant's approved loan lines in the claim's
// currency and rate that are open or written off by this claim (`GUID`), whoever entered the
// loans; with `GUID` alone the claim's write-offs of loans within the user's data rights.
// "<Rows><row .../></Rows>". What a row shows left open on a line counts what the line lent, a
// cheque's amount too (LoanLineAmounts.h).
bool GetLoanInfo(FuncCall& call);

// "SaveLoanInfo": replaces the claim's write-offs by the rows under `in`'s first child (none when
// `del` is "1") after checking the row versions of the claim, the loan lines and the write-offs,
// under the right "KX020302" (claim not approved) or "KX020305" (approved), which it takes and
// releases itself. Before it changes anything it refuses a posted claim or one being posted
// ("Z7.Corvane.0760"), an amount `dblRetValue` that is no plain amount or below zero
// ("Z7.Corvane.0730", "0731"; an empty or zero one skips the row; a line marked used takes any,
// as it writes nothing off), a loan line that the claim's offer would not list, read from the
// stored claim's claimant, currency and rate ("Z7.Corvane.0286", as a line that does not exist).
// Once the claim's own earlier write-offs are taken back, an approved claim may neither write off
// in full ("Z7.Corvane.0287") nor mark used ("Z7.Corvane.0288") a line that other claims have
// written off, nor repay on a line more than is open on it ("Z7.Corvane.0379"). No claim marks used
// (mode "1") a line that was not lent by cheque ("Z7.Corvane.0800": a line lent in cash or through
// the bank is settled by a full or partial write-off, which the claim's payout and ledger voucher
// count); any other write-off of more than its line has open is refused ("Z7.Corvane.0741"). Every loan it touches
// keeps its repaid total (`dblReturn`) equal to the sum of its lines'. Refuses write-offs that
// leave the claim paying out less than its lines sent to the net bank (ClaimPayout.h). Answers as
// GetLoanInfo for the same func and then, once nothing can fail, hands the claim's new row version
// to a "SaveExpenInfo" func of the same request.
bool SaveLoanInfo(FuncCall& call);

}  // namespace corvane
