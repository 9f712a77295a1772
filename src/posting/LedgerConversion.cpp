#include "posting/LedgerConversion.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "posting/DraftLine.h"
#include "posting/DraftMoneyCheck.h"
#include "posting/PostingMembers.h"
#include "posting/VoucherPayments.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RequestTransaction.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ChequeNumbers.h"
#include "vouchers/ChequeQueue.h"
#include "vouchers/LedgerRights.h"
#include "vouchers/LoanLineAmounts.h"
#include "vouchers/OPSubjectLookup.h"

namespace corvane {

namespace {

// The net bank's code for this module's payment rows, and the module it records.
constexpr int kBankSource = 4;
constexpr const char* kModule = "KX";
// The mark of a voucher claimed by a request that is making its ledger voucher.
constexpr const char* kClaimMark = "\t";

// One source voucher of the request.
struct SourceVoucher {
  std::string guid;
  std::string ts;
  bool isLoan;
};

std::string textOf(const Variant& value) { return value.isNull() || value.isEmpty() ? std::string() : CStr(value); }

// The vouchers of //daily, each once, in request order.
std::vector<SourceVoucher> requestSources(const XmlNode& funcNode) {
  std::vector<SourceVoucher> sources;
  std::set<std::string> seen;
  for (const XmlNode& node : FuncInput(funcNode).elements("//daily/*")) {
    const FuncInput row(node);
    const std::string guid = row.optionalAttribute("guid");
    if (!seen.insert(toUpperAscii(guid)).second) continue;
    sources.push_back({guid, row.optionalAttribute("ts"), row.optionalAttribute("strtypecode").rfind('3', 0) == 0});
  }
  return sources;
}

// The source GUIDs of a draft line (draftLineSources).
std::vector<std::string> lineSources(const db::Recordset& line) {
  return draftLineSources(textOf(line.field("coutid").value()), textOf(line.field("VouchGUID").value()));
}

// The source GUIDs the draft's lines name.
std::set<std::string> draftSources(db::Connection& connection, const std::string& draftTable) {
  std::set<std::string> guids;
  for (db::Recordset rs = sql::openReadOnly(connection, "Select coutid, VouchGUID From " + draftTable); !rs.eof();
       rs.moveNext()) {
    for (std::string& guid : lineSources(rs)) guids.insert(std::move(guid));
  }
  return guids;
}

// Whether `source` is a loan that lends nothing at the loan (each of its lines lent by cheque or
// carried as dblPreMoney): it books no line with an amount, so the preview shows none of its lines
// and a draft saved from the preview names it nowhere, though the request does.
bool booksNoAmount(db::Connection& connection, const SourceVoucher& source) {
  if (!source.isLoan) return false;
  const std::vector<VoucherPayment> lines = paymentsOf(connection, source.guid, '3');
  return !lines.empty() &&
         std::none_of(lines.begin(), lines.end(), [](const VoucherPayment& line) { return line.movesMoney(); });
}

// The draft's sources must be the request's (a loan the request names that books no amount may
// have no line in it), and the vouchers it names must lie within the user's data rights (else it
// is answered as naming a voucher that does not exist, before anything is read of them).
std::set<std::string> requireSources(const LoginContext& login, db::Connection& connection, const PostingDraft& draft,
                                     const std::vector<SourceVoucher>& sources) {
  const std::set<std::string> inDraft = draftSources(connection, draft.draftTable);
  std::set<std::string> named;
  for (const SourceVoucher& source : sources) named.insert(toUpperAscii(source.guid));
  if (named.empty() || !std::includes(named.begin(), named.end(), inDraft.begin(), inDraft.end()))
    raiseMessage("Z7.Corvane.0681");
  if (newLedgerVoucherOutsideRights(login, connection, named, {draft.batchId})) raiseMessage("Z7.Corvane.0167");
  for (const SourceVoucher& source : sources) {
    if (!inDraft.contains(toUpperAscii(source.guid)) && !booksNoAmount(connection, source))
      raiseMessage("Z7.Corvane.0681");
  }
  return inDraft;
}

void importVoucher(LoginContext& login, db::Connection& connection, const PostingDraft& draft) {
  const std::unique_ptr<VoucherImporter> importer = login.host().voucherImporter(connection);
  if (!importer->InitLogin(login)) raiseBusiness(importer->LastErrorText());
  importer->TableName(draft.draftTable);
  if (!importer->Run()) throw RuntimeError(importer->LastErrorNumber(), importer->LastErrorText());
  const db::Recordset rs = sql::openReadOnly(
      connection, "Select Count(*) From GL_accvouch Where coutno_id = " + db::quoteLiteral(draft.batchId) +
                      " And IsNull(iflag,0) <> 1");
  if (CLng(rs.field(0).value()) == 0) raiseMessage("Z7.Corvane.0681");
}

const char* headTable(const SourceVoucher& source) { return source.isLoan ? "KX_LoanVouch" : "KX_ExpenVouch"; }

// The state a source must be in: unclaimed as the client read it, or claimed by this request.
std::string postableCondition(const SourceVoucher& source, const PostingDraft& draft) {
  const bool claimedHere = draft.claimedGuids.count(source.guid) > 0;
  std::string condition;
  if (claimedHere) {
    condition = "strMakerID = " + db::quoteLiteral(kClaimMark);
  } else {
    const std::optional<RowVersion> version = RowVersion::parse(source.ts);
    if (!version) raiseMessage("Z7.Corvane.0167");
    condition = version->condition() + " And IsNull(strMakerID,'') = ''";
  }
  condition += " And IsNull(strAuditorID,'') <> ''";
  if (!source.isLoan) condition += " And IsNull(strVerifier,'') <> ''";
  return condition;
}

void refusePendingPayment(db::Connection& connection, const SourceVoucher& source) {
  const std::string pending =
      source.isLoan
          ? "select guid from KX_LoanVouch_sub where isnull(strpayid,'')<>'' and isnull(blnnetok,0)<>1 and mguid="
          : "select guid from KX_Balanceinfo where isnull(strpayid,'')<>'' and isnull(blnnetok,0)<>1 and expenguid=";
  if (!sql::openReadOnly(connection, pending + db::quoteLiteral(source.guid)).eof())
    raiseMessage(source.isLoan ? "Z7.Corvane.0294" : "Z7.Corvane.0295");
}

void linkSource(LoginContext& login, db::Connection& connection, const SourceVoucher& source,
                const PostingDraft& draft) {
  const std::string table = headTable(source);
  const std::string key = " Where GUID = " + db::quoteLiteral(source.guid) + " And ";
  if (sql::openReadOnly(connection, "select top 1 Guid from " + table + key + postableCondition(source, draft)).eof())
    raiseMessage("Z7.Corvane.0167");
  refusePendingPayment(connection, source);
  const long linked = sql::execute(connection, "Update " + table + " Set PZGUID = " + db::quoteLiteral(draft.batchId) +
                                                   ", strMakerID = " + db::quoteLiteral(login.UserName()) + key +
                                                   postableCondition(source, draft));
  if (linked != 1) raiseMessage("Z7.Corvane.0167");
}

// Every payment row of the batch's sources that was paid through the net bank.
void recordBankLinks(db::Connection& connection, const PostingDraft& draft, BankPay& bank) {
  const std::string batch = db::quoteLiteral(draft.batchId);
  db::Recordset rs = sql::openReadOnly(
      connection,
      "select kx_loanvouch_sub.guid, isnull(kx_loanvouch_sub.strPayID,'') as strPayID from kx_loanvouch join kx_loanvouch_sub on kx_loanvouch_sub.mguid=kx_loanvouch.guid where kx_loanvouch.pzguid = " +
          batch +
          " union select KX_BalanceInfo.guid, isnull(KX_BalanceInfo.strPayID,'') as strPayID from kx_expenvouch join KX_BalanceInfo on KX_BalanceInfo.expenguid=kx_expenvouch.guid where kx_expenvouch.pzguid = " +
          batch);
  for (; !rs.eof(); rs.moveNext()) {
    if (textOf(rs.field(1).value()).empty()) continue;
    std::string errorText;
    if (!bank.WritePZID(kBankSource, connection, textOf(rs.field(0).value()), kModule, errorText))
      raiseBusiness(errorText);
  }
}

void releaseClaims(db::Connection& connection, const PostingDraft& draft) {
  for (const std::string& guid : draft.claimedGuids) {
    for (const char* table : {"KX_LoanVouch", "KX_ExpenVouch"}) {
      try {
        sql::execute(connection, std::string("Update ") + table + " Set strMakerID = Null Where GUID = " +
                                     db::quoteLiteral(guid) + " And strMakerID = " + db::quoteLiteral(kClaimMark));
      } catch (const RuntimeError&) {
        // A claim that cannot be released now stays until the maker's claims are cleared.
      }
    }
  }
}

// The claimant of a claim, or the borrower of a loan, by code and name.
struct Holder {
  std::string code, name;
};

Holder holderOf(db::Connection& connection, const std::string& head, const std::string& guid) {
  const db::Recordset rs = sql::openReadOnly(
      connection,
      "select h.strLoanID, person.cPersonName from " + head +
          " h left join Person on h.strLoanID = person.cPersonCode where h.GUID = " + db::quoteLiteral(guid));
  return rs.eof() ? Holder{} : Holder{textOf(rs.field(0).value()), textOf(rs.field(1).value())};
}

// A cheque started for a loan (its line prepaid by a bill settle style with that number) is
// completed only by the same cheque: of a claim that writes the loan off, within the user's data
// rights, for the same person, account and amount. Raises "Z7.Corvane.0790" for any other cheque
// of that number.
void refuseLoanChequeOfAnother(const LoginContext& login, db::Connection& connection, const std::string& claim,
                               const std::string& claimant, const QueuedCheque& cheque) {
  db::Recordset loans = sql::openReadOnly(
      connection,
      "select l.GUID, l.strLoanID, l.strTypeCode, l.strbill, s.strBalanceID, s.strPayBankID, s.dblPreMoney, (select count(*) from KX_ExpenLoanInfo w join KX_LoanVouch_Sub ws on w.LoanSubguid = ws.GUID where w.Expenguid = " +
          db::quoteLiteral(claim) + " and ws.MGuid = l.GUID) as writtenOff, (select count(*) from " +
          GetAuthSource(login, "KX_LoanVouch", true) +
          " where KX_LoanVouch.GUID = l.GUID) as visible from KX_LoanVouch_Sub s join KX_LoanVouch l on s.MGuid = l.GUID join settlestyle on settlestyle.cSSCode = s.strBalanceID and settlestyle.bSSFlag = 1 where s.strBillID = " +
          db::quoteLiteral(cheque.chequeNumber) + " and IsNull(s.dblPreMoney, 0) <> 0");
  if (loans.eof()) return;
  for (; !loans.eof(); loans.moveNext()) {
    const auto text = [&](const char* column) { return textOf(loans.field(column).value()); };
    const bool same =
        CLng(loans.field("writtenOff").value()) > 0 && CLng(loans.field("visible").value()) > 0 &&
        text("strLoanID") == claimant && rounded(currencyOf(loans.field("dblPreMoney").value()), 2) == cheque.amount &&
        GetPzSetSubject(connection, text("strTypeCode"), text("strBalanceID"), text("strPayBankID"), text("strbill")) ==
            cheque.accountCode;
    if (same) return;
  }
  raiseMessage("Z7.Corvane.0790", cheque.chequeNumber);
}

// The loan line a write-off paid in advance by cheque completes, once the write-offs have repaid
// all it lent: the amount and the borrower its cheque was started with. Nothing while some of it is
// still open.
struct StartedCheque {
  Currency amount;
  Holder borrower;
};

std::optional<StartedCheque> completedLoanCheque(db::Connection& connection, const std::string& loanLine) {
  const db::Recordset rs = sql::openReadOnly(
      connection, "select l.GUID, s.dblPreMoney, " + openOnLineSql("s") +
                      " as stillOpen from KX_LoanVouch_Sub s join KX_LoanVouch l on s.MGuid = l.GUID where s.GUID = " +
                      db::quoteLiteral(loanLine));
  if (rs.eof() || currencyOf(rs.field("stillOpen").value()) > Currency()) return std::nullopt;
  return StartedCheque{rounded(currencyOf(rs.field("dblPreMoney").value()), 2),
                       holderOf(connection, "KX_LoanVouch", textOf(rs.field("GUID").value()))};
}

// Records the cheques the ledger voucher pays by, each once, its number normalised: a claim's own
// cheque (the receipt or payment rows its line books: their number, settle style, amount and the
// claimant); and the started cheque of a loan line paid in advance that the claim's write-off
// books, once the line is repaid in full (its amount and borrower). Each with its line's account,
// date, summary and department. One cheque number is one cheque: a claim's cheque that would
// complete a loan's started cheque as another (refuseLoanChequeOfAnother), or any cheque whose
// number the book or the queue holds for another cheque (refuseAnotherChequeOfNumber), refuses the
// conversion, so that every cheque line the ledger voucher books is the book's cheque.
void queueCheques(const LoginContext& login, db::Connection& connection, const PostingDraft& draft,
                  const std::vector<MoneyLine>& money) {
  std::set<std::string> queued;  // cheque numbers
  for (const MoneyLine& line : money) {
    const auto cheque = std::find_if(line.payments.begin(), line.payments.end(),
                                     [](const VoucherPayment& payment) { return payment.cheque; });
    if (cheque == line.payments.end()) continue;
    const std::string chequeNumber = normalisedChequeNumber(cheque->billNumber);
    if (!queued.insert(toUpperAscii(chequeNumber)).second) continue;
    const db::Recordset booked =
        sql::openReadOnly(connection, "select ccode, dbill_date, cdigest, cdept_name from " + draft.draftTable +
                                          " where inid = " + std::to_string(line.inid));
    const Variant& date = booked.field("dbill_date").value();
    QueuedCheque queuedCheque{.source = draft.batchId,
                              .accountCode = textOf(booked.field("ccode").value()),
                              .chequeNumber = chequeNumber,
                              .settleStyle = cheque->settleStyle,
                              .amount = {},
                              .billDate = IsDate(date) ? CDate(date) : DateTime{},
                              .remark = textOf(booked.field("cdigest").value()),
                              .department = textOf(booked.field("cdept_name").value()),
                              .person = "",
                              .payee = "",
                              .writer = login.UserName()};
    if (cheque->origin == VoucherPayment::Origin::PrepaidWriteOff) {
      const std::optional<StartedCheque> started = completedLoanCheque(connection, cheque->row);
      if (!started) continue;
      queuedCheque.amount = started->amount;
      queuedCheque.person = started->borrower.name;
    } else {
      for (const VoucherPayment& payment : line.payments) queuedCheque.amount = queuedCheque.amount + payment.foreign;
      const Holder claimant = holderOf(connection, "KX_ExpenVouch", cheque->voucher);
      queuedCheque.person = claimant.name;
      refuseLoanChequeOfAnother(login, connection, cheque->voucher, claimant.code, queuedCheque);
    }
    refuseAnotherChequeOfNumber(connection, queuedCheque);
    queueCheque(connection, queuedCheque);
  }
}

// Registers the cheques the conversion of `draft` queued, then those left waiting
// (registerQueuedCheques). Answers the refusals and the book's remarks on the cheques it
// registered (the cheque is registered already), each followed by CR LF.
std::string registerCheques(LoginContext& login, db::Connection& connection, const PostingDraft& draft) {
  std::string notices;
  for (const ChequeRegistration& registration :
       registerQueuedCheques(login, connection, queuedCheques(connection, draft.batchId))) {
    if (registration.outcome != ChequeOutcome::Registered || !registration.notice.empty())
      notices += registration.notice + "\r\n";
  }
  return notices;
}

void convert(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, const PostingDraft& draft) {
  const std::vector<SourceVoucher> sources = requestSources(funcNode);
  const std::unique_ptr<BankPay> bank = login.host().bankPay();
  RequestTransaction transaction(connection);
  const std::set<std::string> guids = requireSources(login, connection, draft, sources);
  importVoucher(login, connection, draft);
  for (const SourceVoucher& source : sources) linkSource(login, connection, source, draft);
  const std::vector<MoneyLine> money = requireDraftBooksVoucherMoney(connection, draft.draftTable, guids);
  recordBankLinks(connection, draft, *bank);
  queueCheques(login, connection, draft, money);
  transaction.commit();
}

}  // namespace

bool convertDraft(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, XmlDocument& document,
                  const PostingDraft& draft) {
  return kPostingMembers.answer(document, "recordGet", [&] {
    try {
      convert(login, connection, funcNode, draft);
    } catch (...) {
      releaseClaims(connection, draft);
      throw;
    }
  });
}

void registerDraftCheques(LoginContext& login, db::Connection& connection, const PostingDraft& draft,
                          XmlDocument& document) {
  std::string refusals;
  try {
    refusals = registerCheques(login, connection, draft);
  } catch (const RuntimeError& error) {
    refusals = error.description() + "\r\n";
  }
  if (!refusals.empty())
    loadReply(document, std::string(kXmlDeclaration) +
                            "<message><id>Corvane:CExpend:SaveVouch:ExpenStandard</id>"
                            "<text>" +
                            escapeXml(refusals) + "</text></message>");
}

bool ConvertPZ(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, XmlDocument& document,
               const PostingDraft& draft) {
  if (!convertDraft(login, connection, funcNode, document, draft)) return false;
  registerDraftCheques(login, connection, draft, document);
  return true;
}

}  // namespace corvane
