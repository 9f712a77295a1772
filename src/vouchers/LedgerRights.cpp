#include "vouchers/LedgerRights.h"

#include <optional>
#include <utility>

#include "platform/tsql/SqlLiteral.h"
#include "request/QueryBuilders.h"
#include "request/SqlGateway.h"

namespace corvane {

namespace {

// The tables of the vouchers a ledger voucher is made from, each with the name of the column in
// which the ledger list's pass over the ledger lines keeps the state of a batch's carriers there.
struct HeadTable {
  const char* table;
  const char* carriersColumn;
};
constexpr HeadTable kHeadTables[] = {{"KX_LoanVouch", "loanCarriers"}, {"KX_ExpenVouch", "claimCarriers"}};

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
  std::string rights;          // the condition a voucher within the rights meets (getAuthCondition)
  std::string sourced;         // it names a voucher, or a voucher carries its batch
  std::string namedOutside;    // it names a voucher that is not within the rights or does not exist
  std::string carriedOutside;  // a voucher outside the rights carries its batch
};

// The tests, or nothing when no right restricts the user.
std::optional<LineTests> lineTests(const LoginContext& ologin) {
  std::string rights = getAuthCondition(ologin);
  if (rights.empty()) return std::nullopt;
  const std::string named = "IsNull(voucherLine.coutid,'') <> ''";
  LineTests tests{std::move(rights), named, "(" + named, ""};
  for (const HeadTable& head : kHeadTables) {
    const std::string within = GetAuthSource(ologin, head.table, true);
    const std::string carrier = std::string("Exists (Select 1 From ") + head.table +
                                " As carrier Where carrier.PZGUID = voucherLine.coutno_id And carrier.PZGUID <> ''";
    tests.sourced += " Or " + carrier + ")";
    tests.namedOutside += std::string(" And Not Exists (Select 1 From ") + within + " Where " + head.table +
                          ".GUID = voucherLine.coutid)";
    tests.carriedOutside += " Or " + carrier + " And Not Exists (Select 1 From " + within + " Where " + head.table +
                            ".GUID = carrier.GUID))";
  }
  tests.namedOutside += ")";
  return tests;
}

// The condition that the ledger voucher of `lines` has a source and that every source is a voucher
// within the user's rights; empty when no right restricts the user. Each line is tested on its own,
// so that a row's test reads the few lines of its voucher.
std::string withinRights(const LoginContext& ologin, const LedgerLines& lines) {
  const std::optional<LineTests> tests = lineTests(ologin);
  if (!tests) return "";
  const std::string voucherLines = "Select 1 From " + lines.from + " Where (" + lines.where + ") And ";
  return "(Exists (" + voucherLines + "(" + tests->sourced + ")) And Not Exists (" + voucherLines + "(" +
         tests->namedOutside + tests->carriedOutside + ")))";
}

// The condition on a GL_accvouch row that picks the module's lines of its ledger voucher.
constexpr const char* kSameVoucher =
    "voucherLine.iperiod = GL_accvouch.iperiod And voucherLine.csign = GL_accvouch.csign And voucherLine.ino_id = "
    "GL_accvouch.ino_id";

// For a source and a batch of the module's ledger lines (grouped as `ledgerLine`), the state of the
// vouchers of `head` that carry the batch: 2 when one lies outside the rights (`rights`, tested on
// the carrier's own columns: its GUID is unique, so it is the voucher the rights would find by it),
// else 1 when one is the lines' source, else 0; Null when none does.
std::string carriersState(const HeadTable& head, const std::string& rights) {
  return "(Select Max(Case When " + rights +
         " Then Case When carrier.GUID = ledgerLine.coutid Then 1 Else 0 End Else 2 End) From " + head.table +
         " As carrier Where (carrier.PZGUID = ledgerLine.coutno_id And carrier.PZGUID <> ''))";
}

// The ledger vouchers (iperiod, csign, ino_id) one of whose sources lies outside the user's rights
// or does not exist, found in one pass over the module's ledger lines, each source and batch of a
// voucher tested once: a batch that a voucher outside the rights carries, or a source that is not
// within them. A source that is itself a carrier of its line's batch, within the rights, needs no
// look-up of its own.
std::string vouchersOutside(const LineTests& tests) {
  std::string states;
  std::string carriedOutside;
  std::string noCarrierIsTheSource;
  for (const HeadTable& head : kHeadTables) {
    states += ", " + carriersState(head, tests.rights) + " As " + head.carriersColumn;
    carriedOutside += std::string("voucherLine.") + head.carriersColumn + " = 2 Or ";
    noCarrierIsTheSource += std::string("IsNull(voucherLine.") + head.carriersColumn + ",0) <> 1 And ";
  }
  const std::string grouped =
      "ledgerLine.iperiod, ledgerLine.csign, ledgerLine.ino_id, ledgerLine.coutid, ledgerLine.coutno_id";
  return "Select Distinct voucherLine.iperiod, voucherLine.csign, voucherLine.ino_id From (Select " + grouped + states +
         " From GL_accvouch As ledgerLine Where (ledgerLine.coutsysname = 'kx') Group By " + grouped +
         ") As voucherLine Where (" + carriedOutside + "(" + noCarrierIsTheSource + tests.namedOutside + "))";
}

bool outsideRights(const LoginContext& ologin, db::Connection& CN, const LedgerLines& lines) {
  const std::string within = withinRights(ologin, lines);
  return !within.empty() && !sql::exists(CN, "Select 1 As found Where " + within);
}

}  // namespace

bool ledgerVoucherOutsideRights(const LoginContext& ologin, db::Connection& CN, const std::string& lineCondition) {
  return outsideRights(ologin, CN, postedLines(lineCondition));
}

bool newLedgerVoucherOutsideRights(const LoginContext& ologin, db::Connection& CN, const std::set<std::string>& guids,
                                   const std::set<std::string>& batches) {
  return outsideRights(ologin, CN, linesToBe(guids, batches));
}

std::string ledgerRowWithinRights(const LoginContext& ologin) {
  return withinRights(ologin, postedLines(kSameVoucher));
}

std::string ledgerListRowWithinRights(const LoginContext& ologin) {
  const std::optional<LineTests> tests = lineTests(ologin);
  if (!tests) return "";
  // A row of the module that names a source is a line of its voucher that names one.
  const std::string sourced =
      "(GL_accvouch.coutsysname = 'kx' And GL_accvouch.csign Is Not Null And IsNull(GL_accvouch.coutid,'') <> '' Or "
      "Exists (Select 1 From GL_accvouch As voucherLine Where (voucherLine.coutsysname = 'kx' And " +
      std::string(kSameVoucher) + " And (" + tests->sourced + "))))";
  return "(" + sourced + " And Not Exists (Select 1 From (" + vouchersOutside(*tests) +
         ") As outsideVoucher Where (outsideVoucher.iperiod = GL_accvouch.iperiod And outsideVoucher.csign = "
         "GL_accvouch.csign And outsideVoucher.ino_id = GL_accvouch.ino_id)))";
}

}  // namespace corvane
