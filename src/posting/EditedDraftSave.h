#pragma once
// Saving an edited draft ledger voucher: the lines the user saw in the preview and edited are
// checked, written into a new draft table, and that draft is converted into a ledger voucher.

#include <functional>
#include <string>

#include "posting/LedgerConversion.h"

namespace corvane {

class LoginContext;
class XmlDocument;
class XmlNode;
namespace db {
class Connection;
}

// Creates an empty draft table on the connection and answers "tempdb.." + its name, or "" when
// it could not be made (the voucher maker's CreatePZTbl).
using DraftTableCreator = std::function<std::string(db::Connection&, const LoginContext&)>;

// The func "SaveTempPZData". Reads //in/@dbill_date (the voucher date), //in/@csign and the lines
// of //Rows (one child per line, its attributes named after the draft's columns) from the request
// document of `funcNode`.
//
// In one scratch transaction (tempdb's alone): a new draft table (none: "Z7.Corvane.0371"); the
// date must be a date (0314), not before the module's start date dKXPeriodDate (missing 0315, before it 0316 naming
// it, not a date 0317), after the last closed ledger period (0318) and inside the login year
// (0319); the lines' ledger voucher must lie within the user's data rights
// (newLedgerVoucherOutsideRights over the vouchers they name, coutid and the GUIDs in VouchGUID,
// and their batches), else they answer as naming a voucher that does not exist (0167); a line's
// batch (coutno_id) must not be posted already, by a loan or a claim (0320) and a claim line's
// voucher must be settled (0167). Each line is written with the attributes that name a draft
// column and are not empty, every value as a literal or a checked number, boolean or date by the
// column's type (any other value: "Z7.Corvane.0682" naming the column); its voucher date is the
// checked date; its maker (cbill) the user who saves it, whatever the line says, and no cashier's
// signature; its amounts (md, mc, md_f, mc_f) amounts as a voucher's (whole cents: 0730; less than
// 10^13 in size: 0772); its settle style only on an account that keeps one (code.be 1), else Null;
// a line with no such attribute: 0321. Any failure rolls back and answers false with the error
// reply "Corvane:CLoan:recordGet:<number>".
//
// Once committed, `draft` names the new table and the lines' batch id (no claims), and the
// answer is that of ConvertPZ over it, which checks the sources again and that the lines book
// what the sources paid and received and balance (DraftMoneyCheck.h) inside its own transaction of
// the company database, and registers the voucher's cheques after its commit.
bool SaveTempPZData(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, XmlDocument& document,
                    PostingDraft& draft, const DraftTableCreator& createDraftTable);

}  // namespace corvane
