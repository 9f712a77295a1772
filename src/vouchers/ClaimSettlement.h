#pragma once
// Whether a claim is settled by its receipt and payment lines (KX_BalanceInfo) and its loan
// write-offs (KX_ExpenLoanInfo): the one rule by which the saves of lines and write-offs settle a
// claim, and which the net bank and ledger-voucher making ask of a claim again before they take it.
// - An expense claim pays out its amount less its write-offs: its payments less its receipts come
//   to exactly that.
// - An income claim takes in its amount plus its write-offs: its receipts less its payments come
//   to exactly that.
// Lines count by their direction, as the ledger books them: a receipt (intIOType 1) takes in, every
// other line pays out. Amounts count exactly to the cent; a Null amount counts 0, the claim's too.
// A write-off that marks a loan line used writes nothing off: only a line lent by cheque may be
// marked so, an advance that the claim's own cheque pays, and the claim is paid or posted only once
// a payment row of it by cheque carries that cheque's number and amount, drawn on the same bank
// (which completes the cheque started for the loan).

#include <string>
#include <string_view>

namespace corvane {

struct FuncCall;
namespace db {
class Connection;
}

// The SQL condition that the loan line `line` (the line table or its alias) was lent by cheque: its
// settle style settles by a bill (SettleStyle.bSSFlag 1) and it carries the cheque's number.
std::string lentByChequeSql(std::string_view line = "KX_LoanVouch_Sub");

// The settle rule: why the lines of the claim `claim` do not settle its amount, as message
// "Z7.Corvane.0801" (an expense claim) or "0802" (an income claim) in the request's locale, naming
// the claim by its number, with what its lines move and what it settles. Empty when they settle
// it, or when no such claim exists. Reads on `connection`; database errors reach the caller.
std::string amountSettlementRefusal(db::Connection& connection, const std::string& claim);

// What the net bank and ledger-voucher making ask of a claim: amountSettlementRefusal's refusal,
// else "Z7.Corvane.0806" for write-offs recorded while the claim was not approved and not applied
// to the loans since (the save of the write-offs on the approved claim applies them), else
// "Z7.Corvane.0803" for a line lent by cheque that the claim marks used while no payment row
// of it by cheque carries that cheque's number and amount from the same paying bank, or
// "Z7.Corvane.0804" for a line marked
// used that was not lent by cheque (as older releases let a claim mark any line). Empty when the
// claim is settled, or does not exist.
std::string claimSettlementRefusal(db::Connection& connection, const std::string& claim);

// Raises claimSettlementRefusal's refusal (9000) when the claim is not settled by its lines.
void requireSettledClaim(db::Connection& connection, const std::string& claim);

// What the net bank asks of the claim `claim` before its row `row` is sent: the row pays out
// ("Z7.Corvane.0805" refuses a receipt: the bank pays every bill it is handed), the claim is settled
// (requireSettledClaim) and its rows at the bank, this one among them, move no more than it settles
// (refuseClaimOverpayment of ClaimPayout.h).
void requirePayableClaimRow(FuncCall& call, const std::string& claim, const std::string& row);

}  // namespace corvane
