#pragma once
// The queries of the five voucher lists, each built from its func element into a PagedQuery
// (reports/PagedList.h). Every request value reaches the SQL through BuildWhereFromXml, the item
// table's checked class code or an apostrophe literal; every list reads the user's vouchers
// only (GetAuthSource). Each builder raises RuntimeError for a request it cannot serve; database
// errors reach the caller.

#include <string>

#include "reports/PagedList.h"

namespace corvane {

class LoginContext;
class XmlNode;
namespace db {
class Connection;
}

// The WHERE text of the condition rows that the func sends in its `in/cond` (BuildWhereFromXml);
// "1=1" without them.
std::string conditionWhere(const XmlNode& func);

enum class ApprovalListKind { Loan, Claim };

// "listloandata" (loans) and "listrepaydata" (income and expense claims): the vouchers to
// approve, filtered by the request's `auditcond`: 0 submitted and not approved, 1 approved by
// the user, other values every submitted voucher; the flow's refusals are left out. The user is
// the logged-in one; an administrator may name another with `Auditor`. A non-numeric
// `auditcondition` raises RuntimeError 13.
PagedQuery approvalListQuery(ApprovalListKind kind, LoginContext& login, db::Connection& connection,
                             const XmlNode& func);

// "loanalertdata" of the reports: every loan of the user's rights that the condition rows select,
// with what it lent (`dblmoney`) and what is outstanding on it (`dbllack`), as LoanLineAmounts.h
// counts them (a cheque's amount too), paged by AutoID.
PagedQuery loanAlertQuery(LoginContext& login, db::Connection& connection, const XmlNode& func);

// "listpzdata": the ledger vouchers of the login year that the user sees (every one, or for a user
// whose data rights restrict him those with a source within them), one row per ledger voucher and
// source voucher, with Null source columns for a source outside his rights or the kinds the
// `strtypecode` row chooses; paged by their composite text key.
PagedQuery ledgerListQuery(LoginContext& login, db::Connection& connection, const XmlNode& func);

// "listnetpaydata": the lines of the user's vouchers whose total is above 0 (claims: verified) and
// whose paying and receiving banks are filled, whatever their approval and payment state (payment
// checks both), loan lines or claim lines by the `strtypeclasscode` condition row (RuntimeError 91
// without it).
PagedQuery payableLineListQuery(LoginContext& login, db::Connection& connection, const XmlNode& func);

// "listmakepzdata": the approved vouchers none of whose lines waits for the bank, paged by GUID,
// each with the code of every ledger voucher of its batch.
PagedQuery postableVoucherListQuery(LoginContext& login, db::Connection& connection, const XmlNode& func);

}  // namespace corvane
