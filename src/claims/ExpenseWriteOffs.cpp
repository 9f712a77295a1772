#include "claims/ExpenseWriteOffs.h"

#include <optional>
#include <string>
#include <vector>

#include "claims/BalanceLines.h"
#include "host/LoginContext.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/Amounts.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/Rights.h"
#include "request/RowVersion.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ClaimSettlement.h"
#include "vouchers/LoanLineAmounts.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"
#include "vouchers/VoucherSave.h"

namespace corvane {

namespace {

using namespace voucher;

constexpr const char* kClassName = "CExpense";
constexpr const char* kUnapprovedRight = "KX020302";
constexpr const char* kApprovedRight = "KX020305";

// A number that goes into an SQL text as it was sent: anything but a plain number is refused.
std::string requiredNumber(const std::string& text) {
  const std::string number = SqlNum(Variant(text));
  if (number == "null") raiseTypeMismatch();
  return number;
}

// --- the list -------------------------------------------------------------------------------

// Amounts as read; Null stays absent, and any arithmetic with it gives an empty value.
using Amount = std::optional<Currency>;

Amount amount(const db::Recordset& rs, const char* column) {
  const Variant value = rs.field(column).value();
  if (value.isNull()) return std::nullopt;
  return CCur(value);
}

Amount operator-(Amount a, Amount b) {
  if (!a || !b) return std::nullopt;
  return *a - *b;
}

Amount operator+(Amount a, Amount b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

std::string text(Amount value) { return value ? CStr(Variant(*value)) : std::string(); }

// Flags come back as the digits the save reads them as.
std::string flagText(const Variant& value) {
  if (value.isNull()) return {};
  return NullToBool(value) ? "1" : "0";
}

bool isNonZero(Amount value) { return value && *value != Currency(); }

bool claimWithinRights(FuncCall& call, const std::string& guid) {
  return VoucherRights(call.login, kExpenseClaimKind.headTable).containsGuid(call.connection, guid);
}

struct LoanInfoRequest {
  std::string loanId;  // the claimant; asks for the offer
  std::string claim;   // the claim's GUID
  std::string bill;
  std::string rate;
};

LoanInfoRequest readLoanInfoRequest(const XmlNode& func) {
  const FuncInput in = FuncInput(func).at("in");
  LoanInfoRequest request{in.optionalAttribute("strLoanID"), in.optionalAttribute("GUID"), in.attribute("strBill"),
                          in.attribute("fltRate")};
  if (request.loanId.empty() && request.claim.empty()) raiseMessage("Z7.Corvane.0284");
  request.rate = requiredNumber(request.rate);
  return request;
}

// The columns of both lists, and what the line lent (dblLent), from which they show what is open.
std::string selectList() {
  return "SELECT Person.cPersonName AS strLoan, KX_LoanVouch.strLoanID, KX_LoanVouch.dtLoanDate,KX_LoanVouch.strVouchID,KX_LoanVouch_Sub.strBalanceID, SettleStyle.cSSName AS strBalance,KX_LoanVouch_Sub.dblMoney,KX_LoanVouch_Sub.dblPreMoney,KX_LoanVouch_Sub.strBillID,CAST(KX_LoanVouch_Sub.ts AS money) AS ts,KX_LoanVouch_Sub.GUID,KX_LoanVouch_Sub.blnSettle,KX_ExpenLoanInfo.GUID AS GUID1,CAST(KX_ExpenLoanInfo.ts AS money) AS ts1,KX_ExpenLoanInfo.Expenguid,KX_ExpenLoanInfo.blnUsed,KX_ExpenLoanInfo.dblJE,KX_LoanVouch_Sub.dblReturn," +
         lentOnLineSql() + " AS dblLent ";
}

constexpr const char* kNameJoins =
    "LEFT OUTER JOIN SettleStyle ON KX_LoanVouch_Sub.strBalanceID = SettleStyle.cSSCode LEFT OUTER JOIN Person ON KX_LoanVouch.strLoanID = Person.cPersonCode ";

std::string currencyCondition(const LoanInfoRequest& request) {
  return " And strBill = " + db::quoteLiteral(request.bill) + " And fltRate =" + request.rate;
}

// The tables and the condition of the lines of the claimant's approved loans in the claim's
// currency and rate, one record per write-off of a line. The claimant's loans are offered whoever
// entered them: the user's data rights do not narrow them.
std::string claimantsLines(const LoanInfoRequest& request) {
  return "FROM KX_LoanVouch_Sub Left OUTER JOIN KX_ExpenLoanInfo ON KX_LoanVouch_Sub.GUID = KX_ExpenLoanInfo.LoanSubguid LEFT OUTER JOIN KX_LoanVouch ON KX_LoanVouch.GUID = KX_LoanVouch_Sub.MGuid " +
         std::string(kNameJoins) + "WHERE (ISNULL(KX_LoanVouch.strAuditorID, '') <> '') And KX_LoanVouch.strLoanID = " +
         db::quoteLiteral(request.loanId) + currencyCondition(request);
}

// The condition that narrows those lines to the offer: open, or written off by the claim.
std::string openOrWrittenOffBy(const LoanInfoRequest& request) {
  return " And(isnull(Expenguid ,'{00000000-0000-0000-0000-000000000000}')=" + db::quoteLiteral(request.claim) +
         " Or KX_LoanVouch_Sub.blnSettle = 0)";
}

std::string offerSql(const LoanInfoRequest& request) {
  return selectList() + claimantsLines(request) + openOrWrittenOffBy(request) + " Order by dtLoanDate";
}

std::string writeOffsSql(const FuncCall& call, const LoanInfoRequest& request) {
  return selectList() +
         "FROM KX_ExpenLoanInfo INNER JOIN KX_LoanVouch_Sub ON KX_LoanVouch_Sub.GUID = KX_ExpenLoanInfo.LoanSubguid LEFT OUTER JOIN " +
         VoucherRights(call.login, kLoanKind.headTable).source(call.connection) +
         " ON KX_LoanVouch.GUID = KX_LoanVouch_Sub.MGuid " + kNameJoins +
         "WHERE (ISNULL(KX_LoanVouch.strAuditorID, '') <> '') And Expenguid = " + db::quoteLiteral(request.claim) +
         currencyCondition(request) + " Order by dtLoanDate";
}

// What a row shows of the line's amounts. The offer shows the line as it stands; the claim's list
// shows it as it stood before this claim's applied write-off, and what is left after it. What is
// left counts what the line lent (LoanLineAmounts.h), a cheque's amount too.
struct LineAmounts {
  std::string blnUsed, GUID1, ts1, dblReturn, dblLeave, dblRetValue, dblRetLeave;
};

LineAmounts offerAmounts(const db::Recordset& rs) {
  const Amount repaid = amount(rs, "dblReturn");
  const Amount open = amount(rs, "dblLent") - repaid;
  return {flagText(rs.field("blnUsed").value()),
          "",
          "",
          text(repaid),
          isNonZero(amount(rs, "dblPreMoney")) ? "0" : text(open),
          "",
          text(open)};
}

LineAmounts writeOffAmounts(const db::Recordset& rs) {
  const Amount lent = amount(rs, "dblLent");
  const Amount repaid = amount(rs, "dblReturn");
  const Amount written = amount(rs, "dblJE");
  const Variant used = rs.field("blnUsed").value();
  const bool applied = !used.isNull();
  const std::string shownUse = applied ? flagText(used) : (written && *written == Currency() ? "1" : "0");
  const Amount before = applied ? repaid - written : repaid;
  const Amount leftBefore = applied ? (lent - repaid) + written : lent - repaid;
  const Amount leftAfter = applied ? lent - repaid : (lent - repaid) - written;
  return {shownUse,
          NullToStr(rs.field("GUID1").value()),
          NullToStr(rs.field("ts1").value()),
          text(before),
          isNonZero(amount(rs, "dblPreMoney")) ? "0" : text(leftBefore),
          text(written),
          text(leftAfter)};
}

std::string attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "='" + XmlEncode(value) + "'";
}

std::string column(const db::Recordset& rs, const char* name) {
  return attribute(name, NullToStr(rs.field(name).value()));
}

std::string loanRow(const db::Recordset& rs, const LineAmounts& shown) {
  return "<row" + column(rs, "strLoan") + column(rs, "strLoanID") + column(rs, "dtLoanDate") +
         column(rs, "strVouchID") + column(rs, "strBalanceID") + column(rs, "strBalance") + column(rs, "dblMoney") +
         column(rs, "dblPreMoney") + column(rs, "strBillID") + attribute("blnUsed", shown.blnUsed) +
         column(rs, "GUID") + attribute("blnSettle", flagText(rs.field("blnSettle").value())) +
         attribute("GUID1", shown.GUID1) + column(rs, "ts") + attribute("ts1", shown.ts1) + column(rs, "Expenguid") +
         attribute("dblReturn", shown.dblReturn) + attribute("dblLeave", shown.dblLeave) +
         attribute("dblRetValue", shown.dblRetValue) + attribute("dblRetLeave", shown.dblRetLeave) + "/>";
}

bool getLoanInfo(FuncCall& call) {
  LoanInfoRequest request = readLoanInfoRequest(call.func);
  const bool offer = !request.loanId.empty();
  // A claim outside the user's data rights is read as one that does not exist: the empty GUID,
  // which no write-off names.
  if (!request.claim.empty() && !claimWithinRights(call, request.claim)) request.claim.clear();
  db::Recordset rs = sql::open(call.connection, offer ? offerSql(request) : writeOffsSql(call, request));
  std::string rows = "<Rows>";
  for (; !rs.eof(); rs.moveNext()) rows += loanRow(rs, offer ? offerAmounts(rs) : writeOffAmounts(rs));
  loadReply(call.reply, rows + "</Rows>");
  return true;
}

// --- the save -------------------------------------------------------------------------------

struct Claim {
  std::string guid;
  std::string literal;  // the GUID as an SQL literal
  bool approved = false;
  LoanInfoRequest offer;  // the offer of loan lines as the stored claim asks for it
};

// The claim with the row version `ts`, or the refusal that it changed meanwhile; a claim outside
// the user's data rights answers as one that does not exist.
Claim readClaim(FuncCall& call, const std::string& guid, const std::string& ts) {
  db::Connection& connection = call.connection;
  Claim claim{guid, db::quoteLiteral(guid), false, {}};
  const RowVersion version = requireRowVersion(ts, "Z7.Corvane.0286");
  const std::string where = " where guid=" + claim.literal + " and " + version.condition();
  if (sql::count(connection, "select Count(*)as iOld from KX_ExpenVouch" + where) != 1 ||
      !claimWithinRights(call, guid)) {
    raiseMessage("Z7.Corvane.0286");
  }
  const db::Recordset rs =
      sql::open(connection, "select strAuditorID,blnaudi,strLoanID,strBill,fltRate from KX_ExpenVouch" + where);
  if (rs.eof()) raiseMessage("Z7.Corvane.0286");
  claim.approved = !NullToStr(rs.field("strAuditorID").value()).empty();
  claim.offer = {NullToStr(rs.field("strLoanID").value()), guid, NullToStr(rs.field("strBill").value()),
                 SqlNum(rs.field("fltRate").value())};
  return claim;
}

// " or(<guid column>=<guid> and Cast(<ts column> As Money)=<ts>)": a row version that is no number
// adds nothing, so that the row counts without being found.
std::string versionTerm(const std::string& table, const std::string& guid, const std::string& ts) {
  const std::optional<RowVersion> version = RowVersion::parse(ts);
  if (!version) return {};
  return " or(" + table + ".GUID=" + db::quoteLiteral(guid) + " and " + version->condition(table + ".ts") + ")";
}

// Every loan line and every write-off that a row names must still have the row version read;
// answers how many write-offs the rows name.
int checkRowVersions(db::Connection& connection, const std::vector<XmlNode>& rows) {
  std::string lines = "1=0";
  std::string writeOffs = "1=0";
  int lineCount = 0;
  int writeOffCount = 0;
  for (const XmlNode& node : rows) {
    const FuncInput row(node);
    if (const std::string line = row.optionalAttribute("GUID"); !line.empty()) {
      lines += versionTerm("KX_LoanVouch_Sub", line, row.optionalAttribute("ts"));
      ++lineCount;
    }
    if (const std::string writeOff = row.optionalAttribute("GUID1"); !writeOff.empty()) {
      writeOffs += versionTerm("KX_ExpenLoanInfo", writeOff, row.optionalAttribute("ts1"));
      ++writeOffCount;
    }
  }
  if (sql::count(connection, "select Count(*)as iOld from KX_LoanVouch_Sub where " + lines) != lineCount ||
      sql::count(connection, "select Count(*)as iOld from KX_ExpenLoanInfo where " + writeOffs) != writeOffCount) {
    raiseMessage("Z7.Corvane.0286");
  }
  return writeOffCount;
}

std::string parentOf(const std::string& lineLiteral) {
  return "(Select MGUID From KX_LoanVouch_Sub Where GUID = " + lineLiteral + ")";
}

// The loan's repaid total as its lines make it up: the head's dblReturn is always the sum of its
// lines', whatever mode wrote them off or took them back.
std::string repaidByLines(const std::string& loan) {
  return "(Select Sum(isnull(dblReturn,0)) From KX_LoanVouch_Sub Where MGuid = " + loan + ")";
}

// Takes one applied write-off back from its loan line and loan: what the line has repaid goes
// down by it, unless the line lent nothing.
void undoLoanSettle(db::Connection& connection, Currency written, const std::string& line) {
  const std::string lineLiteral = db::quoteLiteral(line);
  const db::Recordset rs =
      sql::open(connection, "Select Isnull(" + lentOnLineSql() +
                                " ,0) As dblLent From KX_LoanVouch_Sub Where GUID = " + lineLiteral);
  if (rs.eof()) raiseMessage("Z7.Corvane.0285");
  const std::string repaid =
      currencyOf(rs.field("dblLent").value()) != Currency() ? "dblReturn - " + written.toString() : "0";
  sql::execute(connection,
               "Update KX_LoanVouch_Sub Set blnSettle = 0 ,dblReturn = " + repaid + " Where GUID = " + lineLiteral);
  const std::string loan = parentOf(lineLiteral);
  sql::execute(connection,
               "Update KX_LoanVouch Set blnSettle = 0 ,dblReturn = " + repaidByLines(loan) + " Where GUID = " + loan);
}

// Takes back what the claim's earlier write-offs did to the loans: those applied while it was
// approved, also when its approval has been cancelled since; those recorded while the claim was not
// approved did nothing.
void undoAppliedWriteOffs(db::Connection& connection, const Claim& claim, int namedWriteOffs) {
  const std::string select = "Select dblJE,LoanSubguid From KX_ExpenLoanInfo Where Expenguid = " + claim.literal;
  const db::Recordset all = sql::open(connection, select);
  if (all.recordCount() < namedWriteOffs) raiseMessage("Z7.Corvane.0286");
  std::vector<std::pair<Currency, std::string>> applied;
  for (db::Recordset rs = sql::open(connection, select + " and blnused in (1,0)"); !rs.eof(); rs.moveNext()) {
    applied.emplace_back(currencyOf(rs.field("dblJE").value()), NullToStr(rs.field("LoanSubguid").value()));
  }
  for (const auto& [written, line] : applied) undoLoanSettle(connection, written, line);
}

enum class WriteOffMode {
  Full,     // the line is closed, its repaid amount the written-off amount
  Used,     // the advance was spent on the claim (a cheque it pays): the line is closed, nothing repaid
  Partial,  // the amount is added to what the line has repaid
};

// The mode a row's `blnUsed` names, read as a number so that what is applied to the line and what
// is stored agree ("1.0" is used, as "1" is): 1 used, -1 partial repayment, anything else (an
// empty value too) full write-off. A value that is no number raises type mismatch.
WriteOffMode writeOffMode(const std::string& text) {
  if (text.empty()) return WriteOffMode::Full;
  const double mode = NullToNum(Variant(requiredNumber(text)));
  if (mode == 1) return WriteOffMode::Used;
  return mode == -1 ? WriteOffMode::Partial : WriteOffMode::Full;
}

struct WriteOff {
  std::string line;  // the loan line's GUID
  WriteOffMode mode;
  Currency amount;
  AmountRow row;         // names it in refusals
  bool offered = false;  // the claim's offer lists the line
};

// The write-off of the row at `position` (counted from 1); nothing for a write-off of no amount.
// A line marked used writes nothing off, whatever amount the row sends. Any other write-off's
// amount is a plain amount ("Z7.Corvane.0730"), never below zero ("Z7.Corvane.0731"); an empty one
// counts 0.
std::optional<WriteOff> readWriteOff(const FuncInput& row, std::size_t position) {
  WriteOff writeOff{row.optionalAttribute("GUID"), writeOffMode(row.attribute("blnUsed")), Currency(),
                    AmountRow::row(position)};
  const std::string amount = row.attribute("dblRetValue");
  if (writeOff.mode == WriteOffMode::Used) return writeOff;
  if (!amount.empty()) writeOff.amount = requireAmount(amount, "dblRetValue", writeOff.row);
  if (writeOff.amount == Currency()) return std::nullopt;
  if (writeOff.amount < Currency()) requirePositiveAmount(amount, "dblRetValue", writeOff.row);
  return writeOff;
}

// Whether the loan line is one of the claimant's approved loans in the claim's currency and rate
// (`offer`: and one that the claim's offer lists, GetLoanInfo as the stored claim asks for it).
bool amongClaimantsLines(FuncCall& call, const Claim& claim, const std::string& line, bool offer) {
  return sql::exists(call.connection, "Select KX_LoanVouch_Sub.GUID " + claimantsLines(claim.offer) +
                                          (offer ? openOrWrittenOffBy(claim.offer) : std::string()) +
                                          " And KX_LoanVouch_Sub.GUID = " + db::quoteLiteral(line));
}

// The write-offs of the rows, before anything is changed. Each names a line that the claim's
// offer lists; any other line answers as one that does not exist ("Z7.Corvane.0286"), but for a
// settled line of the claimant's that an approved claim names: the checks of its write-off tell
// why it is refused (refuseWriteOff).
std::vector<WriteOff> readWriteOffs(FuncCall& call, const Claim& claim, const std::vector<XmlNode>& rows) {
  std::vector<WriteOff> writeOffs;
  std::size_t position = 0;
  for (const XmlNode& row : rows) {
    std::optional<WriteOff> writeOff = readWriteOff(FuncInput(row), ++position);
    if (!writeOff) continue;
    writeOff->offered = amongClaimantsLines(call, claim, writeOff->line, true);
    if (!writeOff->offered && !(claim.approved && amongClaimantsLines(call, claim, writeOff->line, false))) {
      raiseMessage("Z7.Corvane.0286");
    }
    writeOffs.push_back(*writeOff);
  }
  return writeOffs;
}

Currency readAmount(db::Connection& connection, const std::string& sql) {
  const db::Recordset rs = sql::open(connection, sql);
  const Variant value = rs.eof() ? Variant::null() : rs.field("A").value();
  return value.isNull() ? Currency() : CCur(value);
}

// Whether claims other than this one (whose rows are gone by now) hold applied write-offs of the
// line, in any mode.
bool writtenOffElsewhere(db::Connection& connection, const std::string& line) {
  return sql::exists(connection, "select * from KX_ExpenLoanInfo where isnull(blnused,-1) in (0,1) and LoanSubguid=" +
                                     db::quoteLiteral(line));
}

// Whether the loan line was lent by cheque (ClaimSettlement.h).
bool lentByCheque(db::Connection& connection, const std::string& line) {
  return sql::exists(connection, "Select GUID From KX_LoanVouch_Sub Where GUID = " + db::quoteLiteral(line) + " And " +
                                     lentByChequeSql());
}

// Refuses what the write-off may not do to its line, as the claim's own earlier write-offs left it
// (taken back already). On an approved claim, a line that other claims have written off is neither
// written off in full ("Z7.Corvane.0287") nor marked used ("Z7.Corvane.0288"), and a partial
// repayment may not lift what the line has repaid above what it lent ("Z7.Corvane.0379"). Only a
// line lent by cheque is marked used, an advance that the claim's own cheque pays: any other is
// settled by a full or partial write-off, which the claim's payout and ledger voucher count
// ("Z7.Corvane.0800" names the row and those modes). Any other write-off beyond what is open on its
// line is refused ("Z7.Corvane.0741"). A line that the offer does not list answers as one that does
// not exist ("Z7.Corvane.0286").
void refuseWriteOff(db::Connection& connection, const Claim& claim, const WriteOff& writeOff) {
  if (claim.approved && writeOff.mode != WriteOffMode::Partial && writtenOffElsewhere(connection, writeOff.line)) {
    raiseMessage(writeOff.mode == WriteOffMode::Used ? "Z7.Corvane.0288" : "Z7.Corvane.0287");
  }
  if (writeOff.mode == WriteOffMode::Used && !lentByCheque(connection, writeOff.line)) {
    raiseMessage("Z7.Corvane.0800", writeOff.row.label());
  }
  if (writeOff.mode != WriteOffMode::Used) {
    const Currency open =
        readAmount(connection, "Select " + openOnLineSql() +
                                   " As A From KX_LoanVouch_Sub Where GUID = " + db::quoteLiteral(writeOff.line));
    if (writeOff.amount > open && claim.approved && writeOff.mode == WriteOffMode::Partial) {
      raiseMessage("Z7.Corvane.0379");
    }
    if (writeOff.amount > open) {
      raiseMessage("Z7.Corvane.0741", writeOff.row.label(), groupedTwoDecimals(writeOff.amount),
                   groupedTwoDecimals(open));
    }
  }
  if (!writeOff.offered) raiseMessage("Z7.Corvane.0286");
}

void insertWriteOff(db::Connection& connection, const Claim& claim, const WriteOff& writeOff) {
  const bool used = writeOff.mode == WriteOffMode::Used;
  const std::string written = used ? "0" : writeOff.amount.toString();
  const std::string flag = !claim.approved ? "Null" : (used ? "1" : "0");
  sql::execute(connection, "Insert Into KX_ExpenLoanInfo (LoanSubguid,Expenguid,dblJE,blnUsed) Values (" +
                               SqlStr(Variant(writeOff.line)) + "," + SqlStr(Variant(claim.guid)) + "," + written +
                               "," + flag + ")");
}

// Adds the repayment to the line, which is settled once it has repaid what it lent.
void repayPartly(db::Connection& connection, const std::string& lineLiteral, Currency repaid) {
  sql::execute(connection, "Update KX_LoanVouch_Sub Set dblReturn = Isnull(dblReturn,0) + " + repaid.toString() +
                               " Where GUID = " + lineLiteral);
  sql::execute(connection, "Update KX_LoanVouch_Sub Set blnSettle = (case when dblReturn = " + lentOnLineSql() +
                               " then 1 else 0 end)  Where GUID = " + lineLiteral);
}

// Settles the loan line by the write-off's mode, then the loan when none of its lines is open,
// and sets the loan's repaid total to its lines'.
void applyWriteOff(db::Connection& connection, const WriteOff& writeOff) {
  const std::string lineLiteral = db::quoteLiteral(writeOff.line);
  if (writeOff.mode == WriteOffMode::Used) {
    sql::execute(connection, "Update KX_LoanVouch_Sub Set blnSettle = 1,dblReturn = 0 Where GUID = " + lineLiteral);
  } else if (writeOff.mode == WriteOffMode::Partial) {
    repayPartly(connection, lineLiteral, writeOff.amount);
  } else {
    sql::execute(connection, "Update KX_LoanVouch_Sub Set blnSettle = 1,dblReturn = " + writeOff.amount.toString() +
                                 " Where GUID = " + lineLiteral);
  }
  const std::string loan = "(Select MGUID From KX_LoanVouch_sub Where GUID=" + lineLiteral + ")";
  sql::execute(connection, "if (Select Count(*) From KX_LoanVouch_Sub Where MGuid=" + loan + " And blnSettle=0) = 0" +
                               " update KX_LoanVouch set blnSettle=1 where Guid=" + loan +
                               "  else update KX_LoanVouch set blnSettle=0 where Guid=" + loan);
  sql::execute(connection, "Update KX_LoanVouch Set dblReturn = " + repaidByLines(loan) + " Where GUID = " + loan);
}

bool saveLoanInfo(FuncCall& call, std::string& right) {
  const FuncInput in = FuncInput(call.func).at("in");
  const std::string guid = in.optionalAttribute("GUID");
  const std::string ts = in.attribute("ts");
  const bool removeAll = in.attribute("del") == "1";
  const Claim claim = readClaim(call, guid, ts);
  right = claim.approved ? kApprovedRight : kUnapprovedRight;
  if (!ApplyTask(&call.login, right, call.reply)) return false;
  // A posted claim's write-offs are in its ledger voucher: they stay as they are.
  refusePostedClaim(call.connection, claim.guid, "Z7.Corvane.0760");

  // The rows are the children of the first element in `in`; only those named "row" carry versions.
  const std::vector<XmlNode> rows = in.elements("*[1]/*");
  const std::vector<XmlNode> named = in.elements("*[1]/row");
  const int namedWriteOffs = named.empty() ? 0 : checkRowVersions(call.connection, named);
  const std::vector<WriteOff> writeOffs = removeAll ? std::vector<WriteOff>{} : readWriteOffs(call, claim, rows);
  undoAppliedWriteOffs(call.connection, claim, namedWriteOffs);
  sql::execute(call.connection, "Delete KX_ExpenLoanInfo Where Expenguid = " + claim.literal);
  for (const WriteOff& writeOff : writeOffs) {
    // Asked before the insert, which adds this claim's own row.
    refuseWriteOff(call.connection, claim, writeOff);
    insertWriteOff(call.connection, claim, writeOff);
    if (claim.approved) applyWriteOff(call.connection, writeOff);
  }
  // Write-offs lower what the claim pays out: never below what went to the bank already. Lines
  // not sent yet may still be corrected; the net-bank payment refuses those beyond it.
  refuseOverpayment(call, claim.guid, "SaveExpenInfo", LinesCounted::AtTheBank);
  settleClaim(call, claim.guid);
  // The version is handed last, so that a save that fails hands the partner nothing.
  if (!GetLoanInfo(call)) return false;
  handClaimVersionTo(call, claim.guid, "SaveExpenInfo");
  return true;
}

}  // namespace

bool offersOpenLoanLine(db::Connection& connection, const std::string& strLoanID, const std::string& strBill,
                        const std::string& fltRate) {
  const LoanInfoRequest offer{strLoanID, "", strBill, fltRate};
  return sql::exists(connection, "Select KX_LoanVouch_Sub.GUID " + claimantsLines(offer) + openOrWrittenOffBy(offer) +
                                     " And " + openOnLineSql() + " > 0");
}

bool GetLoanInfo(FuncCall& call) {
  return voucherMembers(kClassName).answer(call.reply, "GetLoanInfo", [&] { return getLoanInfo(call); });
}

bool SaveLoanInfo(FuncCall& call) {
  std::string right;
  const bool answer =
      voucherMembers(kClassName).answer(call.reply, "SaveLoanInfo", [&] { return saveLoanInfo(call, right); });
  FreeTask(&call.login, right);
  return answer;
}

}  // namespace corvane
