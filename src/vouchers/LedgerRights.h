#pragma once
// The user's data rights on the ledger vouchers that posting makes from loans and claims: one rule
// for every func that reads, saves, converts or voids them. A ledger voucher lies within the
// rights only when every one of its sources does: each voucher that one of its lines names
// (coutid; in a draft also the merged sources of VouchGUID) and each voucher that carries one of
// its batch ids in PZGUID. The rights on a source are the row rights by which the lists, approval,
// payment and posting choose the vouchers a user may see (GetAuthSource of KX_LoanVouch and
// KX_ExpenVouch). For a user whom they restrict, a source that a line names and that no longer
// exists lies outside them, and so does a ledger voucher without any source; a user whom they do
// not restrict (the administrator) sees every ledger voucher. A func answers a ledger voucher
// outside them as one that does not exist.
//
// The ledger list shows more: every ledger voucher of which the user may see a source, with the
// columns of its other sources left Null.

#include <set>
#include <string>

namespace corvane {

class LoginContext;
namespace db {
class Connection;
}

// Whether the ledger voucher made here whose GL_accvouch rows (those tagged 'kx')
// `lineCondition` selects lies outside the user's data rights. The condition names those rows
// `voucherLine`; its unqualified columns are theirs. Database errors reach the caller.
bool ledgerVoucherOutsideRights(const LoginContext& login, db::Connection& connection,
                                const std::string& lineCondition);

// Whether a ledger voucher about to be made from the vouchers `guids` under the batch ids
// `batches` (which vouchers may carry already) would lie outside the user's data rights. Database
// errors reach the caller.
bool newLedgerVoucherOutsideRights(const LoginContext& login, db::Connection& connection,
                                   const std::set<std::string>& guids, const std::set<std::string>& batches);

// A condition on a row of GL_accvouch of the login year (the table, or a derived table so named,
// with its columns iperiod, csign and ino_id) that holds when the ledger list shows its ledger
// voucher to the user: a line tagged 'kx' of the login year and of its type word, period and
// number names (coutid) a voucher within his data rights, or has a batch id (coutno_id) that such a
// voucher carries. The empty text when no right restricts the user. Never raises.
std::string ledgerListRowSeen(const LoginContext& login);

}  // namespace corvane
