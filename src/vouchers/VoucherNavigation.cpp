/*
 * Serves the voucher form's navigation and GUID lookup over the head tables as VoucherRights
 * narrows them. Navigation reads the rights source and the submit-on-save option together and
 * turns them into a filter through the kind's filter function. It then asks one aggregate query
 * for the target AutoID, falling back to the last voucher in entry, and answers the descending id
 * list before reading the current voucher's display template and card. The lookup searches the
 * loan head table before the claim head table. Both run inside voucherMembers(...).answer, which
 * turns a raised error into the member's error reply; apart from the reply, they change only the
 * CurrentVoucher fields.
 */
#include "vouchers/VoucherNavigation.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RequestText.h"
#include "request/RequestTransaction.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRights.h"

namespace corvane {

namespace {

// Raised where a query text was never formed, as opening a command without text does.
constexpr std::int32_t kNoCommandText = static_cast<std::int32_t>(0x80040E0C);

// The rights (VoucherRights) narrow the source; the filters keep the vouchers in entry.
std::string loanFilter(const FuncCall& call, const std::string& submitFlag) {
  // When `in/begin` is a whole number other than "0", only opening-balance loans are browsed, and
  // only those with a line neither returned nor settled. Otherwise, for "0" or no `in/begin`,
  // ordinary loans in entry are browsed, matching the submit flag and with no auditor. A
  // non-numeric `in/begin` raises a type mismatch.
  const FuncInput input(call.func);
  if (const std::optional<std::string> begin = input.findText("in/begin")) {
    const std::optional<std::string> number = wholeNumberText(*begin);
    if (!number) raiseTypeMismatch();
    if (*number != "0") {
      return "blnBegin = 1 And GUID in (SELECT DISTINCT MGuid From KX_LoanVouch_Sub WHERE (dblReturn = 0) AND (blnSettle = 0))";
    }
  }
  return "blnBegin = 0 And blnAudi = " + submitFlag + " And IsNull(strAuditorID,'') = ''";
}

// Claims have no opening-balance case, so `call` is unused and only the entry state and the submit
// flag filter.
std::string claimFilter(const FuncCall& /*call*/, const std::string& submitFlag) {
  return "blnAudi = " + submitFlag + " And IsNull(strAuditorID,'') = ''";
}

// The AutoID the query answers, or nothing for Null or no row.
std::optional<std::string> autoIdOf(const std::string& sql, db::Connection& connection) {
  const db::Recordset rs = sql::open(connection, sql);
  // A min or max over no matching rows still gives one row holding Null, so the Null check is what
  // catches "no voucher"; eof covers an empty result.
  if (rs.eof() || rs.field(0).value().isNull()) return std::nullopt;
  return CStr(rs.field(0).value());
}

std::string targetQuery(const NavigationKind& kind, const std::string& director, const std::optional<std::string>& id,
                        const std::string& source, const std::string& filter) {
  const std::string from = " From " + source + " Where ";
  // "0" ignores any `in/strAutoID` and takes the lowest AutoID in entry.
  if (director == "0") return "Select min(AutoID) as AutoID" + from + filter;
  // Directors "1" to "3" refer to `in/strAutoID`, and so does "-3" for a kind that serves the
  // named voucher (the claims).
  const bool referenced =
      director == "1" || director == "2" || director == "3" || (director == "-3" && kind.servesNamedVoucher);
  if (referenced && id) {
    if (director == "1") return "Select max(AutoID) as AutoID" + from + filter + " And AutoID < " + *id;
    if (director == "2") return "Select min(AutoID) as AutoID" + from + filter + " And AutoID > " + *id;
    if (director == "3") return "Select min(AutoID) as AutoID" + from + filter + " And AutoID = " + *id;
    // Only "-3" reaches here. It has no entry filter, so the voucher shows whatever its state, but
    // only within the rights source; outside it, the max is Null.
    return "Select max(AutoID) as AutoID" + from + "AutoID = " + *id;
  }
  // A referring director without an id falls back to the last voucher in entry, as "-1" does; for
  // example, Director "2" with no `in/strAutoID` gives the max.
  if (referenced || director == "-1") return "Select max(AutoID) as AutoID" + from + filter;
  // Any other director, such as "5" or "-3" for loans, raises here, and the answer wrapper turns
  // that into the error reply.
  throw RuntimeError(kNoCommandText, "Command text was not set for the command object.");
}

void makeCurrent(const NavigationKind& kind, CurrentVoucher& current, const std::string& autoId) {
  // Loans keep a voucher made current earlier in the request; the navigation's target then changes
  // only the list, not the current voucher.
  if (kind.keepsCurrentVoucher && !current.AutoID.empty()) return;
  current.AutoID = autoId;
}

void readShowModel(const NavigationKind& kind, db::Connection& connection, const std::string& source,
                   CurrentVoucher& current) {
  const std::string table(kind.headTable);
  // The left join keeps the row when the voucher's operation type is missing; strShowModel then
  // reads as empty.
  const db::Recordset rs =
      sql::open(connection, "SELECT strTypeCode,strShowModel FROM " + source + " Left JOIN KX_OperationType ON " +
                                table + ".strTypeCode = KX_OperationType.strCode Where AutoID = " + current.AutoID);
  // With no row, strShowModel and the card stay as they were; for claims the card was cleared at
  // the start of navigate.
  if (rs.eof()) return;
  current.strShowModel = NullToStr(rs.field(1).value());
  if (current.strCardNum) *current.strCardNum = CardNumber(NullToStr(rs.field(0).value()));
}

// What the navigation's queries are made of: the head table as the user's rights narrow it, and
// the filter of the vouchers in entry (with the option that tells whether a save submits).
struct NavigationBasis {
  std::string source;
  std::string filter;
};

// The rights (their version, the grants when it moved, the operation types they allow) and the
// option are read together.
NavigationBasis readBasis(const NavigationKind& kind, FuncCall& call) {
  auto [source, flag] = readTogether(call.connection, [&] {
    return std::pair(VoucherRights(call.login, kind.headTable).source(call.connection),
                     std::string(submitsOnSave(call.connection) ? "1" : "0"));
  });
  // The option reaches the filter as the text "1" or "0", which is spliced into the SQL.
  return {std::move(source), kind.filter(call, flag)};
}

bool navigate(const NavigationKind& kind, FuncCall& call, CurrentVoucher& current) {
  // For claims, both are cleared first, so a navigation that finds no voucher leaves none current
  // and no card. Loans keep AutoID so that makeCurrent's rule can apply.
  if (current.strCardNum) {
    current.AutoID.clear();
    current.strCardNum->clear();
  }
  const auto [source, filter] = readBasis(kind, call);
  const std::string director = FuncInput(call.func).text("in/Director");
  const std::string requested = FuncInput(call.func).optionalText("in/strAutoID");
  const std::optional<std::string> id = wholeNumberText(requested);
  // An empty strAutoID is allowed and gives no id, while one such as "12a" raises 0201.
  if (!requested.empty() && !id) raiseMessage("Z7.Corvane.0201");

  const std::string from = " From " + source + " Where " + filter;
  // A target that does not qualify falls back to the last voucher in entry. For example, Director
  // "2" from the last id finds nothing above it, so the last voucher is answered again.
  std::optional<std::string> target = autoIdOf(targetQuery(kind, director, id, source, filter), call.connection);
  if (!target) target = autoIdOf("Select max(AutoID) as AutoID" + from, call.connection);
  std::string rows;
  // The list is read only when some voucher is in entry; otherwise the reply is "<Rows/>".
  if (target) {
    makeCurrent(kind, current, *target);
    // The ids of the list as the record set's XML persistence writes them, rows named `row`.
    const std::string list = "Select " + std::string(kind.listColumns) + from + " Order By AutoID Desc";
    rows = db::saveRowsAsXmlText(sql::open(call.connection, list), "row");
  }
  // This uses current.AutoID, which for loans may be the voucher kept from earlier in the request
  // rather than the target.
  if (!current.AutoID.empty()) readShowModel(kind, call.connection, source, current);
  call.reply.loadWrittenXML(rows.empty() ? "<Rows/>" : "<Rows>" + rows + "</Rows>");
  return true;
}

struct FoundVoucher {
  std::string strTypeCode;
  std::string autoId;
};

// The voucher of the head table with the GUID, when it lies within the user's rights.
std::optional<FoundVoucher> voucherByGuid(const FuncCall& call, std::string_view table, const std::string& guid) {
  // The GUID is quoted as a literal, and the rights-narrowed source makes a voucher outside the
  // user's rights not found.
  const db::Recordset rs = sql::open(call.connection, "Select strTypeCode ,AutoID From " +
                                                          VoucherRights(call.login, table).source(call.connection) +
                                                          " Where GUID = " + db::quoteLiteral(guid));
  if (rs.eof()) return std::nullopt;
  return FoundVoucher{NullToStr(rs.field(0).value()), CStr(rs.field(1).value())};
}

bool lookUp(FuncCall& call, CurrentVoucher& current) {
  const std::string guid = FuncInput(call.func).text("in/GUID");
  std::optional<FoundVoucher> found = voucherByGuid(call, kLoanKind.headTable, guid);
  // Both claim kinds share the head table KX_ExpenVouch, so the expense kind's table finds income
  // claims too.
  if (!found) found = voucherByGuid(call, kExpenseClaimKind.headTable, guid);
  if (!found) raiseMessage("Z7.Corvane.0257");
  current.AutoID = found->autoId;
  // Only the claim class passes a card pointer, and it gets the card from the type code.
  if (current.strCardNum) *current.strCardNum = CardNumber(found->strTypeCode);

  const db::Recordset rs = sql::open(call.connection, "Select strShowModel From KX_OperationType Where strCode = " +
                                                          db::quoteLiteral(found->strTypeCode));
  // When this raises, current.AutoID and the card have already been set.
  if (rs.eof()) raiseMessage("Z7.Corvane.0258");
  current.strShowModel = NullToStr(rs.field(0).value());
  loadReply(call.reply, "<Rows><row AutoID='" + current.AutoID + "' /></Rows>");
  return true;
}

}  // namespace

// Loans keep a current voucher, do not serve Director "-3", and list AutoID alone.
const NavigationKind kLoanNavigation{"CLoan", "GetVouchListID", "GetVouchByGUID", "KX_LoanVouch", "AutoID", true,
                                     false,   loanFilter};
// Claims replace the current voucher, serve Director "-3", and list AutoID with strTypeCode.
const NavigationKind kClaimNavigation{
    "CExpense", "GetVoucherListID", "GetVouchByGUID", "KX_ExpenVouch", "AutoID,strTypeCode", false, true, claimFilter};

bool navigateVouchers(const NavigationKind& kind, FuncCall& call, CurrentVoucher& current) {
  return voucherMembers(kind.className).answer(call.reply, kind.listMember, [&] {
    return navigate(kind, call, current);
  });
}

bool lookUpVoucher(const NavigationKind& kind, FuncCall& call, CurrentVoucher& current) {
  return voucherMembers(kind.className).answer(call.reply, kind.lookupMember, [&] { return lookUp(call, current); });
}

}  // namespace corvane
