#include "vouchers/LedgerRights.h"

#include "platform/tsql/SqlLiteral.h"
#include "request/QueryBuilders.h"
#include "request/SqlGateway.h"

namespace corvane {

namespace {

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

// The condition that the ledger voucher of `lines` has a source and that every source is a voucher
// within the user's rights; empty when no right restricts the user. A line's source is looked up
// by the heads' GUID column, so that the column's case-blind comparison holds, and each line is
// tested on its own, so that a list tests a ledger row by the few lines of its voucher.
std::string withinRights(const LoginContext& ologin, const LedgerLines& lines) {
  const std::string named = "IsNull(voucherLine.coutid,'') <> ''";
  std::string namedOutside = named;
  std::string carried;
  std::string carriedOutside;
  bool restricted = false;
  for (const char* table : kHeadTables) {
    const std::string within = GetAuthSource(ologin, table, true);
    restricted = restricted || within != table;
    const std::string carrier = std::string("Exists (Select 1 From ") + table +
                                " As carrier Where carrier.PZGUID = voucherLine.coutno_id And carrier.PZGUID <> ''";
    namedOutside += " And Not Exists (Select 1 From " + within + " Where " + table + ".GUID = voucherLine.coutid)";
    carried += " Or " + carrier + ")";
    carriedOutside +=
        " Or " + carrier + " And Not Exists (Select 1 From " + within + " Where " + table + ".GUID = carrier.GUID))";
  }
  if (!restricted) return "";
  const std::string voucherLines = "Select 1 From " + lines.from + " Where (" + lines.where + ") And ";
  return "(Exists (" + voucherLines + "(" + named + carried + ")) And Not Exists (" + voucherLines + "((" +
         namedOutside + ")" + carriedOutside + ")))";
}

bool outsideRights(const LoginContext& ologin, db::Connection& CN, const LedgerLines& lines) {
  const std::string within = withinRights(ologin, lines);
  return !within.empty() && !sql::exists(CN, "Select 1 As found Where " + within);
}

}  // namespace

bool LedgerVoucherOutsideRights(const LoginContext& ologin, db::Connection& CN, const std::string& lineCondition) {
  return outsideRights(ologin, CN, postedLines(lineCondition));
}

bool NewLedgerVoucherOutsideRights(const LoginContext& ologin, db::Connection& CN, const std::set<std::string>& guids,
                                   const std::set<std::string>& batches) {
  return outsideRights(ologin, CN, linesToBe(guids, batches));
}

std::string LedgerRowWithinRights(const LoginContext& ologin) {
  return withinRights(ologin, postedLines("voucherLine.iperiod = GL_accvouch.iperiod And voucherLine.csign = "
                                          "GL_accvouch.csign And voucherLine.ino_id = GL_accvouch.ino_id"));
}

}  // namespace corvane
