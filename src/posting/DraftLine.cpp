/*
 * Builds and runs the SQL insert for one draft ledger line, along with the helpers it needs.
 * putAmounts first sets which side a line's local and foreign amounts go on. insertDraftLine then
 * turns each field into a literal, joins the literals in the order of kColumns, and executes the
 * insert. It numbers the line from the shared DraftState counter and advances that counter
 * afterwards. firstCharacters cuts the digest by UTF-8 characters, and draftLineSources recovers
 * the source voucher GUIDs a line records.
 */
#include "posting/DraftLine.h"

#include <limits>
#include <regex>

#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/tsql/SqlLiteral.h"
#include "posting/DraftState.h"
#include "posting/LedgerAccounts.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

constexpr std::size_t kDigestLength = 60;

// The values built in insertDraftLine follow this list one for one: ccus_id, ccus_name, csup_id,
// csup_name and citem_name are always written as Null, and cdefine1 to cdefine16 come whole from
// DraftLine::userDefined.
constexpr const char* kColumns =
    "strTypeCode,VouchGUID,inid,csign,cdigest,ccode,ccodename,cexch_name,nfrat,md,md_f,mc,mc_f,nd_s,nc_s,cdept_id,cdept_name,cperson_id,cperson_name,ccus_id,ccus_name,csup_id,csup_name,citem_id,citem_name,citem_class,idoc,doutbilldate,coutid,ioutperiod,coutsysname,coutsign,coutno_id,doutdate,csettle,csettlename,bDirFlag,bWH_BgFlag,cdefine1,cdefine2,cdefine3,cdefine4,cdefine5,cdefine6,cdefine7,cdefine8,cdefine9,cdefine10,cdefine11,cdefine12,cdefine13,cdefine14,cdefine15,cdefine16,cn_id";

std::string text(const std::string& value) { return db::quoteLiteral(value); }

std::string optionalText(const std::optional<std::string>& value) {
  // An absent value becomes the SQL keyword Null, not an empty quoted text.
  return value ? db::quoteLiteral(*value) : std::string("Null");
}

std::string dateValue(const Variant& value) {
  // A null or non-date value is written as Null; a date goes in as quoted text from DateToStr with
  // "-" passed as separator.
  return value.isNull() || !IsDate(value) ? std::string("Null") : text(DateToStr(value, "-"));
}

std::string amount(Currency value) { return NumStr(Variant(value)); }

std::string rateValue(const Variant& rate) {
  const std::string number = SqlNum(rate);
  // SqlNum gives "null" for a rate that is no number; it is rewritten as Null to match the other
  // absent values.
  return number == "null" ? "Null" : number;
}

}  // namespace

// Example: normalDebit true, mayChangeSide true, local -350, foreign -50 gives changesSide true,
// so debit becomes false and mc 350, mcForeign 50. With mayChangeSide false, the same amounts stay
// on the debit side as md -350, mdForeign -50.
void putAmounts(DraftLine& line, bool normalDebit, bool mayChangeSide, Currency local, Currency foreign) {
  const bool changesSide = mayChangeSide && foreign < Currency();
  line.debit = normalDebit != changesSide;
  const Currency shownLocal = changesSide ? -local : local;
  const Currency shownForeign = changesSide ? -foreign : foreign;
  line.md = line.debit ? shownLocal : Currency();
  line.mdForeign = line.debit ? shownForeign : Currency();
  line.mc = line.debit ? Currency() : shownLocal;
  line.mcForeign = line.debit ? Currency() : shownForeign;
}

void insertDraftLine(db::Connection& connection, const LoginContext& login, DraftState& state, const DraftLine& line) {
  // At the 32-bit maximum the number could not be advanced, so this raises before any SQL runs.
  if (state.nextLine == std::numeric_limits<std::int32_t>::max()) {
    raiseOverflow();
  }
  // Quantities and documents go in unquoted because they already hold SQL numbers or null. coutid
  // repeats vouchGuid. userDefined starts with its own comma, so none is added before it.
  const std::string values =
      text(line.typeCode) + "," + text(line.vouchGuid) + "," + std::to_string(state.nextLine) + "," +
      text(state.voucherType) + "," + text(firstCharacters(line.digest, kDigestLength)) + "," + text(line.accountCode) +
      "," + text(line.accountName) + "," + text(line.currency) + "," + rateValue(line.rate) + "," + amount(line.md) +
      "," + amount(line.mdForeign) + "," + amount(line.mc) + "," + amount(line.mcForeign) + "," + line.debitQuantity +
      "," + line.creditQuantity + "," + text(line.departmentId) + "," + text(line.departmentName) + "," +
      text(line.personId) + "," + text(line.personName) + ",Null,Null,Null,Null," + text(line.itemId) + ",Null," +
      text(line.itemClass) + "," + line.documents + "," + text(state.voucherDate) + "," + text(line.vouchGuid) + "," +
      std::to_string(login.LoginPeriod()) + ",'KX'," + text(state.voucherType) + "," + text(line.sourceNumber) + "," +
      dateValue(line.sourceDate) + "," + optionalText(line.settleStyle) + "," + optionalText(line.settleName) + "," +
      (line.debit ? "'1'" : "'0'") + "," + (line.budgetPassed ? "1" : "0") + line.userDefined + "," +
      optionalText(line.billNumber);
  sql::execute(connection, "Insert Into " + state.table + " (" + kColumns + ") Values (" + values + ")");
  // The counter moves only after execute returns, so a raised insert leaves the same number for
  // the next line.
  ++state.nextLine;
}

std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

std::vector<std::string> draftLineSources(const std::string& coutid, const std::string& vouchGuid) {
  // Matches a brace-enclosed run of 36 hex digits or hyphens anywhere in the text, so separators
  // and other words between GUIDs are ignored.
  static const std::regex kGuid(R"(\{[0-9A-Fa-f-]{36}\})");
  std::vector<std::string> guids;
  for (auto it = std::sregex_iterator(vouchGuid.begin(), vouchGuid.end(), kGuid); it != std::sregex_iterator(); ++it)
    guids.push_back(toUpperAscii(it->str()));
  // coutid is appended even when it already appears in the list, so a repeated source shows twice.
  if (!coutid.empty()) guids.push_back(toUpperAscii(coutid));
  return guids;
}

}  // namespace corvane
