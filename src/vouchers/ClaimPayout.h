#pragma once
// What a claim may pay out through its receipt and payment lines (KX_BalanceInfo), so that no more
// money goes to the bank for a claim than its ledger voucher can balance. Lines count by their
// direction, as the ledger books them and the claim is settled by them (ClaimSettlement.h): a
// receipt (intIOType 1) takes in, every other line pays out.
// - an expense claim pays out its amount less its loan write-offs, with its receipts: its
//   payments may come to at most that;
// - an income claim takes in its amount plus its loan write-offs: its payments may come to at
//   most what its receipts take in beyond that.
// Receipts are never too much here: a claim they do not settle is refused by the net bank and
// ledger-voucher making. Amounts count with their signs, exactly to the cent; a Null amount counts
// 0. Payments that move nothing (or less) are never too much, even while the write-offs pass the
// claim's amount.

#include <string>

namespace corvane {

struct FuncCall;

enum class LinesCounted {
  All,        // every line of the claim, as saved
  AtTheBank,  // the payments sent to the net bank (strPayID set), and the one about to be sent
};

// Raises "Z7.Corvane.0653" for an expense claim, "Z7.Corvane.0761" for an income claim (with the
// counted payments' total and the claim's limit) when the counted payments of the claim `claim`
// exceed what it may pay out. `sending` names the line about to be sent to the
// bank (AtTheBank). A claim that does not exist is left alone. Reads on the call's connection;
// database errors reach the caller.
void refuseClaimOverpayment(FuncCall& call, const std::string& claim, LinesCounted counted,
                            const std::string& sending = "");

}  // namespace corvane
