#include "vouchers/LedgerRights.h"

#include <optional>

#include "host/LoginContext.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/QueryBuilders.h"
#include "request/SqlGateway.h"

namespace corvane {

namespace {

// The tables of the vouchers a ledger voucher is made from.
constexpr const char* kHeadTables[] = {"KX_LoanVouch", "KX_ExpenVouch"};

// The lines of one ledger voucher, as SQL: a FROM item named `voucherLine` whose rows name a source
// voucher's GUID in coutid (Null or empty for none) and a batch id in coutno_id, and the
// condition that picks the voucher's rows from it.
struct LedgerLines {
  std::string from;
  std::string where;
};

LedgerLines postedLines(const std::string& lineCondition) {
  return {"GL_accvouch As voucherLine", "voucherLine.coutsysname = 'kx' And (" + lineCondition + ")"};
}

LedgerLines linesToBe(const std::set<std::string>& guids, const std::set<std::string>& batches) {
  std::string rows;
  const auto add = [&rows](const std::string& source, const std::string& batch) {
    rows += (rows.empty() ? "Select " : " Union All Select ") + source + " As coutid, " + batch + " As coutno_id";
  };
  for (const std::string& guid : guids) {
    if (!guid.empty()) add(db::quoteLiteral(guid), "Null");
  }
  for (const std::string& batch : batches) {
    if (!batch.empty()) add("Null", db::quoteLiteral(batch));
  }
  if (rows.empty()) return {"(Select Null As coutid, Null As coutno_id) As voucherLine", "1 = 2"};
  return {"(" + rows + ") As voucherLine", "1 = 1"};
}

// The tests of one line of a ledger voucher, a row named `voucherLine`, against the user's data
// rights. A line's source is looked up by the heads' GUID column, so that the column's case-blind
// comparison holds.
struct LineTests {
  std::string sourced;         // it names a voucher, or a voucher carries its batch
  std::string namedOutside;    // it names a voucher that is not within the rights or does not exist
  std::string carriedOutside;  // a voucher outside the rights carries its batch
};

// The tests, or nothing when no right restricts the user.
std::optional<LineTests> lineTests(const LoginContext& login) {
  if (getAuthCondition(login).empty()) return std::nullopt;
  const std::string named = "IsNull(voucherLine.coutid,'') <> ''";
  LineTests tests{named, "(" + named, ""};
  for (const std::string table : kHeadTables) {
    const std::string within = GetAuthSource(login, table, true);
    const std::string carrier = "Exists (Select 1 From " + table +
                                " As carrier Where carrier.PZGUID = voucherLine.coutno_id And carrier.PZGUID <> ''";
    tests.sourced += " Or " + carrier + ")";
    tests.namedOutside +=
        " And Not Exists (Select 1 From " + within + " Where " + table + ".GUID = voucherLine.coutid)";
    tests.carriedOutside +=
        " Or " + carrier + " And Not Exists (Select 1 From " + within + " Where " + table + ".GUID = carrier.GUID))";
  }
  tests.namedOutside += ")";
  return tests;
}

// The condition that the ledger voucher of `lines` has a source and that every source is a voucher
// within the user's rights; empty when no right restricts the user. Each line is tested on its own,
// so that a row's test reads the few lines of its voucher.
std::string withinRights(const LoginContext& login, const LedgerLines& lines) {
  const std::optional<LineTests> tests = lineTests(login);
  if (!tests) return "";
  const std::string voucherLines = "Select 1 From " + lines.from + " Where (" + lines.where + ") And ";
  return "(Exists (" + voucherLines + "(" + tests->sourced + ")) And Not Exists (" + voucherLines + "(" +
         tests->namedOutside + tests->carriedOutside + ")))";
}

bool outsideRights(const LoginContext& login, db::Connection& connection, const LedgerLines& lines) {
  const std::string within = withinRights(login, lines);
  return !within.empty() && !sql::exists(connection, "Select 1 As found Where " + within);
}

}  // namespace

bool ledgerVoucherOutsideRights(const LoginContext& login, db::Connection& connection,
                                const std::string& lineCondition) {
  return outsideRights(login, connection, postedLines(lineCondition));
}

bool newLedgerVoucherOutsideRights(const LoginContext& login, db::Connection& connection,
                                   const std::set<std::string>& guids, const std::set<std::string>& batches) {
  return outsideRights(login, connection, linesToBe(guids, batches));
}

std::string ledgerListRowSeen(const LoginContext& login) {
  if (getAuthCondition(login).empty()) return "";
  // A line's source is seen when the line names it or when it carries the line's batch: a line
  // merged from several sources names only one of them.
  std::string sourceSeen;
  for (const std::string table : kHeadTables) {
    const std::string existsWithin = "Exists (Select 1 From " + GetAuthSource(login, table, true) + " Where ";
    sourceSeen += (sourceSeen.empty() ? "" : " Or ") + existsWithin + table + ".GUID = seenLine.coutid) Or " +
                  existsWithin + table + ".PZGUID = seenLine.coutno_id And " + table + ".PZGUID <> '')";
  }
  // The ledger vouchers seen are found once, in one pass over the module's lines of the year that
  // tests each source and batch of a ledger voucher once.
  const std::string grouped =
      "ledgerLine.iperiod, ledgerLine.csign, ledgerLine.ino_id, ledgerLine.coutid, ledgerLine.coutno_id";
  const std::string voucherSources =
      "Select " + grouped +
      " From GL_accvouch As ledgerLine Where (ledgerLine.coutsysname = 'kx' And ledgerLine.ioutyear = " +
      db::quoteLiteral(login.LoginYear()) + ") Group By " + grouped;
  const std::string seenVouchers = "Select Distinct seenLine.iperiod, seenLine.csign, seenLine.ino_id From (" +
                                   voucherSources + ") As seenLine Where (" + sourceSeen + ")";
  return "Exists (Select 1 From (" + seenVouchers +
         ") As seenVoucher Where (seenVoucher.iperiod = GL_accvouch.iperiod And seenVoucher.csign = GL_accvouch.csign And seenVoucher.ino_id = GL_accvouch.ino_id))";
}

}  // namespace corvane
