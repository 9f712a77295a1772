#pragma once
// What a ledger voucher must keep of the money its sources paid through the net bank or by cheque:
// an edited draft may change accounts, auxiliaries, texts and the split of the other lines, but
// each such payment stays a line of its own amount.

#include <string>

namespace corvane {

namespace db {
class Connection;
}

// Refuses the draft `draftTable` unless every payment of its sources (the vouchers its lines name
// in coutid and VouchGUID) that was sent to the net bank (a loan line or a claim's receipt or
// payment row with strPayID), or that a claim pays by cheque (a receipt or payment row with a bill
// number and a bill settle style), is booked on a line of that source and side for exactly its
// amount (in the local currency, converted and rounded to the cent as the voucher's, and in the
// voucher's own currency when that is another one), a cheque's line with its bill number; or, for
// lines the draft merged, on one line of those sources and side for exactly the sum of all of them
// left (two or more). A line books one payment, or one such sum. Refusal: 9000, "Z7.Corvane.0792" naming the voucher
// and the payment's amount. Database errors reach the caller.
void requireBilledAmountsKept(db::Connection& connection, const std::string& draftTable);

}  // namespace corvane
