/*
 * Saves the lines of an edited preview as a new draft and converts it. `SaveTempPZData` runs
 * `saveLines` as the "recordGet" member, and only when that succeeds hands the draft to
 * `ConvertPZ`. `saveLines` opens a scratch transaction and creates the table first. It then reads
 * the empty table's columns so values can be typed, and checks the voucher date against module
 * start, closed periods and the login year. After checking data rights over all lines, it checks
 * and writes each line in turn before committing. `draft` is set only after the commit.
 */
#include "posting/EditedDraftSave.h"

#include <optional>
#include <set>
#include <vector>

#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "posting/DraftLine.h"
#include "posting/DraftSql.h"
#include "posting/PostingMembers.h"
#include "request/Amounts.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestTransaction.h"
#include "request/SqlGateway.h"
#include "vouchers/LedgerRights.h"

namespace corvane {

namespace {

// Null and Empty variants both read as "", so the checks below treat a missing value like an empty
// one.
std::string textOf(const Variant& value) { return value.isNull() || value.isEmpty() ? std::string() : CStr(value); }

// Rebuilding from year, month and day drops any time part, so "2026-3-15 10:00" checks and is
// written as 2026-03-15. An unparsable date such as "2026-2-30" raises 0314.
DateTime checkedVoucherDate(const FuncInput& in) {
  const std::optional<DateTime> date = DateTime::parse(in.optionalAttribute("dbill_date"));
  if (!date) raiseMessage("Z7.Corvane.0314");
  return DateTime{date->year, date->month, date->day};
}

// The start date sits in AccInformation. A missing row raises 0315 and a value that is not a date
// raises 0317. Comparison is by day number, so with start 2026-01-01 the date 2025-12-31 raises
// 0316 with the start's text.
void refuseBeforeModuleStart(db::Connection& connection, const DateTime& date) {
  const db::Recordset rs =
      sql::openReadOnly(connection, "SELECT CVALUE FROM AccInformation  WHERE CSYSID='KX' AND CNAME='dKXPeriodDate'");
  if (rs.eof()) raiseMessage("Z7.Corvane.0315");
  const Variant start = rs.field(0).value();
  if (!IsDate(start)) raiseMessage("Z7.Corvane.0317");
  if (date.dayNumber() < CDate(start).dayNumber()) raiseMessage("Z7.Corvane.0316", textOf(start));
}

// With no closed period, max() yields NULL, which is not numeric, so nothing is refused. With
// period 3 closed, any date whose period is 3 or earlier raises 0318.
void refuseClosedPeriod(const LoginContext& login, db::Connection& connection, const DateTime& date) {
  const db::Recordset rs = sql::openReadOnly(connection, "select max(iperiod) as iperiod from gl_mend where bflag=1");
  const Variant closed = rs.field(0).value();
  if (!IsNumeric(closed)) return;
  if (GetPeriodOfDate(login, connection, date) <= CLng(closed)) raiseMessage("Z7.Corvane.0318");
}

// The year runs from period 1's dBegin to period 12's dEnd for the login's account and year. If
// either period row is missing, that bound is not checked.
void refuseOutsideLoginYear(const LoginContext& login, db::Connection& connection, const DateTime& date) {
  const std::string periods =
      "select dBegin, dEnd from vqsystem..ua_period where cacc_id=" + db::quoteLiteral(login.AccountId()) +
      " and iyear=" + db::quoteLiteral(login.LoginYear()) + " and iid=";
  const db::Recordset first = sql::openReadOnly(connection, periods + "1");
  if (!first.eof() && date.dayNumber() < CDate(first.field("dBegin").value()).dayNumber())
    raiseMessage("Z7.Corvane.0319");
  const db::Recordset last = sql::openReadOnly(connection, periods + "12");
  if (!last.eof() && date.dayNumber() > CDate(last.field("dEnd").value()).dayNumber()) raiseMessage("Z7.Corvane.0319");
}

// Accounts with be=1 keep a line's csettle/csettlename; `writeLine` writes null for every other
// account.
std::set<std::string> accountsKeepingSettleStyle(db::Connection& connection) {
  std::set<std::string> accounts;
  for (db::Recordset rs = sql::openReadOnly(connection, "select ccode from code where be=1"); !rs.eof(); rs.moveNext())
    accounts.insert(textOf(rs.field(0).value()));
  return accounts;
}

// What the lines have been checked for, so that each batch and claim is checked once.
struct CheckedSources {
  // Batch ids already looked up in both source tables' pzguid.
  std::set<std::string> batches;
  // Claim GUIDs (coutid) already checked for a verifier.
  std::set<std::string> claims;
};

// Lines whose ledger voucher would lie outside the user's data rights (a source they name, or one
// that carries their batch, outside them or missing) are answered as naming a voucher that does
// not exist, before any check speaks of those vouchers or of a ledger voucher of that batch.
void refuseSourcesOutsideRights(const LoginContext& login, db::Connection& connection,
                                const std::vector<XmlNode>& lines) {
  // Sources from every line and every batch are gathered first, so a single rights check covers
  // the whole voucher before any per-line check can reveal a batch or a claim.
  std::set<std::string> guids;
  std::set<std::string> batches;
  for (const XmlNode& node : lines) {
    const FuncInput line(node);
    for (std::string& guid : draftLineSources(line.optionalAttribute("coutid"), line.optionalAttribute("VouchGUID")))
      guids.insert(std::move(guid));
    batches.insert(line.optionalAttribute("coutno_id"));
  }
  if (newLedgerVoucherOutsideRights(login, connection, guids, batches)) raiseMessage("Z7.Corvane.0167");
}

void checkLineSource(db::Connection& connection, const FuncInput& line, CheckedSources& checked) {
  // A strTypeCode starting with '3' (such as "301") marks a loan line; anything else, such as
  // "201", is a claim line.
  const bool isLoan = line.optionalAttribute("strTypeCode").rfind('3', 0) == 0;
  const std::string table = isLoan ? "KX_LoanVouch" : "KX_ExpenVouch";
  const std::string batch = line.optionalAttribute("coutno_id");
  // Each batch is queried only the first time it is seen. Any loan or claim whose pzguid already
  // equals it raises 0320, for loan and claim lines alike.
  if (checked.batches.insert(batch).second &&
      !sql::openReadOnly(connection,
                         "select guid from KX_LoanVouch where pzguid=" + db::quoteLiteral(batch) +
                             " union select guid from KX_ExpenVouch where pzguid=" + db::quoteLiteral(batch))
           .eof())
    raiseMessage("Z7.Corvane.0320");
  const std::string claim = line.optionalAttribute("coutid");
  // Loan lines skip the settlement check. A claim GUID seen on an earlier line is not queried
  // again.
  if (isLoan || !checked.claims.insert(claim).second) return;
  const db::Recordset rs =
      sql::openReadOnly(connection, "select strVerifier from " + table + " where guid=" + db::quoteLiteral(claim));
  // A missing claim, or one with an empty strVerifier, gets the same 0167 reply as a voucher that
  // does not exist.
  if (rs.eof() || textOf(rs.field(0).value()).empty()) raiseMessage("Z7.Corvane.0167");
}

// The ADO numeric types whose values `columnValue` writes as bare numbers.
bool isNumberType(db::DataType type) {
  switch (type) {
    case db::adSmallInt:
    case db::adInteger:
    case db::adSingle:
    case db::adDouble:
    case db::adCurrency:
    case db::adTinyInt:
    case db::adUnsignedTinyInt:
    case db::adBigInt:
    case db::adNumeric: return true;
    default: return false;
  }
}

// A line's value as SQL for a column of `field`'s type; a value of another type is refused.
std::string columnValue(const db::Field& field, const std::string& text) {
  // Every refusal names the column's own spelling and the text sent.
  const auto refuse = [&] { raiseMessage("Z7.Corvane.0682", field.name(), text); };
  if (isNumberType(field.type())) {
    // Any number must first parse as a Currency. Float columns are then written from the text as a
    // double, so nfrat='1' gives 1. Other numeric columns use the Currency's own text.
    const std::optional<Currency> number = Currency::parse(text);
    if (!number) refuse();
    return field.type() == db::adDouble || field.type() == db::adSingle ? CStr(Variant::dbl(CDbl(Variant(text))))
                                                                        : number->toString();
  }
  if (field.type() == db::adBoolean) {
    try {
      // Anything CBool accepts becomes 1 or 0, so "True" gives 1. Text such as "1 or 1=1" makes
      // CBool throw, and the refusal raises 0682.
      return CBool(Variant(text)) ? "1" : "0";
    } catch (const RuntimeError&) {
      refuse();
    }
  }
  if (field.type() == db::adDBTimeStamp) {
    const std::optional<DateTime> date = DateTime::parse(text);
    if (!date) refuse();
    // Dates are reformatted from the parsed value, not copied from the text, before quoting.
    return db::quoteLiteral(date->toSqlString());
  }
  // Every other type goes through `quoteLiteral`, which is how a digest like O'Brien's trip is
  // stored as written.
  return db::quoteLiteral(text);
}

// The columns a line does not take from the client: the voucher date (the request's), the maker
// (the user who saves it, as of every voucher) and the cashier's signature (no draft has one).
bool serverColumn(const std::string& lower) { return lower == "dbill_date" || lower == "cbill" || lower == "ccashier"; }

// The four amount columns, which are checked as voucher amounts rather than by their SQL type.
bool amountColumn(const std::string& lower) {
  return lower == "md" || lower == "mc" || lower == "md_f" || lower == "mc_f";
}

// What one edited line writes: the line's columns and their values.
struct EditedLine {
  std::string names, values;
  // Each call leaves a trailing comma on both lists; `writeLine` strips them once, after the last
  // add.
  void add(const std::string& name, const std::string& value) {
    names += name + ",";
    values += value + ",";
  }
};

// Writes one edited line, the `number`th; answers its batch id. Its amounts are amounts as a
// voucher's are: whole cents, less than 10^13 in size.
std::string writeLine(db::Connection& connection, const LoginContext& login, const std::string& table,
                      const db::Recordset& columns, const XmlNode& line, std::size_t number,
                      const DateTime& voucherDate, const std::set<std::string>& settleAccounts) {
  const FuncInput sent(line);
  // Decides from the line's own account whether its settle columns are kept.
  const bool keepsSettleStyle = settleAccounts.count(sent.optionalAttribute("ccode")) > 0;
  EditedLine edited;
  for (const auto& [name, view] : sent.attributes()) {
    const std::string text(view);
    // Empty attributes and attributes naming no column of the table, such as "unknowncolumn", are
    // skipped. The field's spelling, not the attribute's, is written.
    if (text.empty() || !FieldExists(columns, name)) continue;
    const db::Field& field = columns.field(name);
    const std::string lower = toLowerAscii(field.name());
    // dbill_date, cbill and ccashier from the client are dropped. The first two are added below
    // from the request and the user; ccashier is never written.
    if (serverColumn(lower)) continue;
    if (lower == "csettle" || lower == "csettlename")
      edited.add(field.name(), keepsSettleStyle ? db::quoteLiteral(text) : std::string("null"));
    else if (amountColumn(lower))
      edited.add(field.name(), requireAmount(text, field.name(), AmountRow::row(number)).toString());
    else
      edited.add(field.name(), columnValue(field, text));
  }
  // Checked before cbill and dbill_date are added, so a line whose attributes name no writable
  // column raises 0321 instead of being saved with only server values.
  if (edited.names.empty()) raiseMessage("Z7.Corvane.0321");
  edited.add("cbill", db::quoteLiteral(login.UserName()));
  edited.add("dbill_date", db::quoteLiteral(voucherDate.toSqlString()));
  // Removes the trailing commas left by the last `add`.
  edited.names.pop_back();
  edited.values.pop_back();
  sql::execute(connection, "Insert Into " + table + " (" + edited.names + ") Values (" + edited.values + ")");
  // The caller keeps the last non-empty batch id it sees.
  return sent.optionalAttribute("coutno_id");
}

void saveLines(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, PostingDraft& draft,
               const DraftTableCreator& createDraftTable) {
  // Opened before the table is created, so the table and every line written are undone together on
  // any raise.
  ScratchTransaction transaction(connection);
  // The table is made before any date check, so a missing table raises 0371 whatever the request
  // holds.
  const std::string table = createDraftTable(connection, login);
  if (table.empty()) raiseMessage("Z7.Corvane.0371");
  // The empty select serves only as the column list that gives `writeLine` each column's name and
  // type.
  const db::Recordset columns = sql::openReadOnly(connection, "Select * From " + table + " where 1= 2");
  const FuncInput input(funcNode);
  // The date comes from //in, never from a line; lines' own dbill_date attributes are dropped in
  // `writeLine`.
  const DateTime date = checkedVoucherDate(input.at("//in"));
  refuseBeforeModuleStart(connection, date);
  refuseClosedPeriod(login, connection, date);
  refuseOutsideLoginYear(login, connection, date);
  const std::set<std::string> settleAccounts = accountsKeepingSettleStyle(connection);
  const std::vector<XmlNode> lines = input.elements("//Rows/*");
  refuseSourcesOutsideRights(login, connection, lines);
  CheckedSources checked;
  std::string batch;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Checks happen line by line, just before each write, so a refusal on a later line rolls back
    // the earlier lines too.
    checkLineSource(connection, FuncInput(lines[i]), checked);
    const std::string lineBatch = writeLine(connection, login, table, columns, lines[i], i + 1, date, settleAccounts);
    if (!lineBatch.empty()) batch = lineBatch;
  }
  transaction.commit();
  // Assigned only after the commit, so a refused save leaves `draft` as the caller had it. The
  // claims stay empty because a saved edit claims nothing.
  draft = PostingDraft{table, batch, {}};
}

}  // namespace

bool SaveTempPZData(LoginContext& login, db::Connection& connection, const XmlNode& funcNode, XmlDocument& document,
                    PostingDraft& draft, const DraftTableCreator& createDraftTable) {
  // Any raise inside becomes the member's error reply and a false answer.
  const bool saved = kPostingMembers.answer(document, "recordGet", [&] {
    saveLines(login, connection, funcNode, draft, createDraftTable);
    return true;
  });
  // `ConvertPZ` runs only after a successful save, on the draft that was just filled in.
  return saved && ConvertPZ(login, connection, funcNode, document, draft);
}

}  // namespace corvane
