#pragma once
// Conversion of a draft ledger voucher into a general-ledger voucher: the host's importer writes
// the voucher from the draft table, the source vouchers get their back-links (PZGUID = batch id,
// strMakerID = the converting user), the net bank learns which paid rows now belong to a ledger
// voucher and the cheques of bill-settled claim lines are queued, all in one commit; then the
// cheques are registered.

#include <set>
#include <string>

namespace corvane {

class LoginContext;
class XmlDocument;
class XmlNode;
namespace db {
class Connection;
}

// What the voucher maker hands the conversion from its working state.
struct PostingDraft {
  std::string draftTable;  // "tempdb.." + the draft table's name
  std::string batchId;     // the lines' coutno_id, the sources' PZGUID to be
  // GUIDs of the vouchers this request claimed (strMakerID = TAB) and committed before converting.
  // They pass the source check by that claim instead of the row version, and are released
  // (strMakerID back to Null) when the conversion fails.
  std::set<std::string> claimedGuids;
};

// Converts the draft of `draft` into a ledger voucher through the importer and the net bank of the
// login object's host. The source vouchers are the children of
// //daily (attributes strtypecode: first character "3" a loan, else a claim; guid; ts, the row
// version the client read) in the request document of `funcNode`; all of them belong to the
// voucher, whatever //in/@con says.
//
// In one transaction on `connection` (the caller's, when it has one open: the caller then commits it),
// ended only when everything passed: the importer writes the
// voucher; the sources named in the draft (coutid and the GUIDs in VouchGUID) must be exactly the
// sources of //daily, else "Z7.Corvane.0681"; the voucher must lie within the user's data rights
// (newLedgerVoucherOutsideRights), and each source must be approved (a claim also settled,
// strVerifier), unposted and unclaimed with the row version the client read (or claimed by this
// request), else "Z7.Corvane.0167"; none may have a payment row
// at the net bank not yet confirmed ("Z7.Corvane.0294" loan, "Z7.Corvane.0295" claim); the back-
// links are written; the lines must book what the sources paid and received
// (requireDraftBooksVoucherMoney); every paid payment row of the batch is recorded by the net bank
// (a refusal ends the conversion with the bank's text); the cheques the lines book are queued for
// the cheque book (ChequeQueue), in the converting user's name, each once, its number normalised
// (normalisedChequeNumber, whose refusals end the conversion), with its line's account, date,
// summary and department: a claim's own cheque (its number, settle style, amount and claimant),
// and the started cheque of a loan line paid in advance that a claim's write-off books, for the
// loan's amount and borrower, once the claims have repaid all the line lent. One cheque number is
// one cheque: the conversion is refused ("Z7.Corvane.0790") for a claim's cheque whose number a
// loan's line prepaid by a bill settle style carries (its started cheque) unless the claim writes
// that loan off, the loan lies within the user's data rights and the cheque is of the loan's
// borrower, account and amount; and ("Z7.Corvane.0795") for a cheque whose number the cheque book,
// or a cheque waiting in the queue, holds for another account, amount or person
// (refuseAnotherChequeOfNumber). A loan's own bill lines are left alone: their cheques were
// registered at the loan's approval.
//
// Any failure rolls everything back (the importer's voucher included, so a voucher is never
// posted twice or without its back-links), releases the request's claims, writes the error reply
// "Corvane:CLoan:recordGet:<number>" (the importer's own number for its refusal, 9000 for the
// other refusals, the database's for its errors) and answers false; a transaction it opened is
// not left open, nor a cheque queued. Registers no cheque.
bool convertDraft(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, XmlDocument& document,
                  const PostingDraft& draft);

// Registers the cheques the conversion of a draft queued, once it is committed and no transaction
// is open on `connection` (the cheque book writes on a connection of its own, which would wait for this
// one's write lock), then those other requests left waiting (registerLeftCheques). The book's
// refusals, its remarks on the cheques it registered ("Z7.Corvane.0041": the same cheque is
// registered already), and any failure of the book or the database, become the warning reply
// "Corvane:CExpend:SaveVouch:ExpenStandard" (each text followed by CR LF); otherwise the reply
// stays as it is. Never raises.
void registerDraftCheques(LoginContext& login, db::Connection& connection, const PostingDraft& draft,
                          XmlDocument& document);

// With no transaction open on `connection`: convertDraft in its own transaction, then, after its commit,
// registerDraftCheques. Answers convertDraft's answer; cheque refusals never change it.
bool ConvertPZ(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, XmlDocument& document,
               const PostingDraft& draft);

}  // namespace corvane
