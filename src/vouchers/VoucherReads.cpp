/*
 * Builds the SQL for the voucher form's head, line and operation-type reads and answers their
 * record sets as XML; loans and claims differ only in the VoucherReadKind constants. The head and
 * body reads resolve the voucher the same way through voucherId, so both see the same AutoID or
 * none. The head answer then gains strItem and NumPoint from two further lookups on that row. The
 * operation list applies the user's template rights and writes each row as an option element,
 * filling an empty show model along the way. Every read runs inside voucherMembers(...).answer,
 * which turns a raised error into the member's error reply.
 */
#include "vouchers/VoucherReads.h"

#include <functional>
#include <optional>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/RequestFrame.h"
#include "request/RequestText.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/Templates.h"
#include "vouchers/VoucherCard.h"
#include "vouchers/VoucherRights.h"

namespace corvane {

// Loans spell the locale column "Localeid" and read a missing voucher as "AutoID = 0". Their
// template join also brings in Vouchers, so the list can be ordered by DEF_ID, and a single space
// closes the first card condition.
const VoucherReadKind kLoanReads{
    "CLoan",
    "KX_LoanVouch",
    "vwKXLoanHead",
    "Localeid",
    "vwKXLoanBody",
    false,
    "dbo.KX_OperationType.strShowModel = dbo.VoucherTemplates.VT_ID Left Outer Join Vouchers On VoucherTemplates.VT_CardNumber = Vouchers.CardNumber ",
    " ",
    " Order By dbo.Vouchers.DEF_ID"};

// Claims answer a missing voucher with a false filter. Their template join ends the join text with
// no Vouchers table and no ordering, and the card condition runs straight into "And".
const VoucherReadKind kClaimReads{"CExpense",
                                  "KX_ExpenVouch",
                                  "vwKXExpenHead",
                                  "LocaleID",
                                  "vwKXExpenBody",
                                  true,
                                  "dbo.KX_OperationType.strShowModel = dbo.VoucherTemplates.VT_ID ",
                                  "",
                                  ""};

namespace {

// The three literal columns give the answered schema editprop, strItem and NumPoint even when no
// row comes back; completedHeadColumns supplies the last two for a found head.
constexpr std::string_view kHeadColumns = "*,'' as editprop,' ' As strItem,'0' As NumPoint";

std::optional<std::string> voucherId(const VoucherReadKind& kind, FuncCall& call, const std::string& currentAutoID) {
  // An AutoID attribute that is absent or empty falls back to the current voucher.
  const std::string requested = FuncInput(call.func).firstAt("in").optionalAttribute("AutoID");
  const std::optional<std::string> id = wholeNumberText(requested.empty() ? currentAutoID : requested);
  // A whole number outside the user's rights becomes no voucher, just as a non-number such as
  // "abc" already does.
  if (id && !VoucherRights(call.login, kind.headTable).containsId(call.connection, *id)) return std::nullopt;
  return id;
}

std::string headSql(const VoucherReadKind& kind, const std::optional<std::string>& id) {
  const std::string locale = db::quoteLiteral(gLocaleID);
  // Without a voucher, claims select the top row under "1 = 2", while loans fall through to
  // "AutoID = 0"; either way the schema comes back with the locale filter kept.
  if (!id && kind.emptyByFalseFilter) {
    return "Select Top 1 " + std::string(kHeadColumns) + " From " + std::string(kind.headView) + " Where 1 = 2 and " +
           std::string(kind.headLocaleColumn) + "=" + locale;
  }
  return "Select " + std::string(kHeadColumns) + " From " + std::string(kind.headView) + " Where " +
         std::string(kind.headLocaleColumn) + "=" + locale + " and AutoID = " + id.value_or("0");
}

std::string bodySql(const VoucherReadKind& kind, const std::optional<std::string>& id) {
  const std::string select = "Select *,'' as editprop From " + std::string(kind.bodyView);
  // The body follows the same split between a false filter and "AutoID = 0".
  if (!id && kind.emptyByFalseFilter) return select + " Where 1=2";
  return select + " Where AutoID = " + id.value_or("0");
}

// An item class names the table fitemss<class>; anything but letters and digits names none.
bool isPlainClassCode(const std::string& itemClass) {
  // Only ASCII letters and digits pass, because the class is spliced into a table name rather than
  // quoted.
  return itemClass.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
         std::string::npos;
}

std::string itemName(FuncCall& call, const std::string& itemClass, const std::string& item) {
  if (!isPlainClassCode(itemClass)) return {};
  // Class "ch" reads the inventory name; any other plain class reads fitemss<class>, so "00" reads
  // fitemss00. The item code is always quoted.
  const std::string sql =
      itemClass == "ch"
          ? "Select cinvname As strName From inventory Where cinvcode = " + db::quoteLiteral(item)
          : "Select citemname As strName From fitemss" + itemClass + " Where citemcode = " + db::quoteLiteral(item);
  const db::Recordset rs = sql::open(call.connection, sql);
  // With no matching item, the name is empty, and strItem is still passed as an empty column.
  return rs.eof() ? std::string() : NullToStr(rs.field("strName").value());
}

std::optional<std::string> currencyDecimals(FuncCall& call, const std::string& currency) {
  const db::Recordset rs = sql::open(
      call.connection, "SELECT idec FROM dbo.foreigncurrency WHERE (cexch_name = " + db::quoteLiteral(currency) + ")");
  // An unknown currency adds no NumPoint column text.
  if (rs.eof()) return std::nullopt;
  return CStr(rs.field("idec").value());
}

// strItem and NumPoint of the answered row, from the head's item and currency.
std::vector<db::ColumnText> completedHeadColumns(FuncCall& call, const db::Recordset& head) {
  const std::string itemClass = NullToStr(head.field("strItemClassID").value());
  const std::string item = NullToStr(head.field("strItemID").value());
  const std::string currency = NullToStr(head.field("strbill").value());
  std::vector<db::ColumnText> columns;
  // strItem needs both an item class and an item; with either empty, no lookup runs.
  if (!itemClass.empty() && !item.empty()) columns.push_back({"strItem", itemName(call, itemClass, item)});
  if (!currency.empty()) {
    if (std::optional<std::string> decimals = currencyDecimals(call, currency)) {
      columns.push_back({"NumPoint", std::move(*decimals)});
    }
  }
  return columns;
}

std::string operListSql(const VoucherReadKind& kind, const std::string& card, const std::string& rights) {
  std::string sql =
      "SELECT dbo.KX_OperationType.strCode, dbo.KX_OperationType.strName, dbo.KX_OperationType.strShowModel,dbo.KX_OperationType.strPrintModel FROM dbo.KX_OperationType LEFT OUTER JOIN dbo.VoucherTemplates VoucherTemplates_1 ON dbo.KX_OperationType.strPrintModel = VoucherTemplates_1.VT_ID LEFT OUTER JOIN dbo.VoucherTemplates ON " +
      std::string(kind.operTemplateJoin) +
      "Where IsNull(dbo.VoucherTemplates.VT_CardNumber,'') = " + db::quoteLiteral(card) +
      std::string(kind.operCardClose) + "And IsNull(VoucherTemplates_1.VT_CardNumber,'') = " + db::quoteLiteral(card);
  // A rights text of "1=2" empties the list, an empty text leaves it unrestricted, and any other
  // text is spliced in as the allowed display templates.
  if (rights == "1=2") {
    sql += " and 1=2";
  } else if (!rights.empty()) {
    sql += " and dbo.KX_OperationType.strShowModel in (" + rights + ") ";
  }
  return sql + std::string(kind.operOrder);
}

std::string optionAttributeName(const std::string& column) {
  // strCode and strName become the option's value and text attributes; every other column keeps
  // its own name.
  if (equalsIgnoringCase(column, "strCode")) return "value";
  if (equalsIgnoringCase(column, "strName")) return "text";
  return column;
}

std::string optionElement(const db::Recordset& rs, std::string& strShowModel) {
  std::string element = "<option ";
  for (int i = 0; i < rs.fieldCount(); ++i) {
    const db::Field& field = rs.field(i);
    const std::string value = CStr(field.value());
    // The first row that carries a display template fills an empty strShowModel; later rows leave
    // it as it is.
    if (equalsIgnoringCase(field.name(), "strShowModel") && strShowModel.empty()) strShowModel = value;
    element += optionAttributeName(field.name()) + "='" + XmlEncode(value) + "' ";
  }
  return element + "/>";
}

}  // namespace

bool readVoucherHead(const VoucherReadKind& kind, FuncCall& call, const std::string& currentAutoID,
                     std::string* cardNumber) {
  return voucherMembers(kind.className).answer(call.reply, "GetVoucherHead", [&] {
    const std::optional<std::string> id = voucherId(kind, call, currentAutoID);
    const db::Recordset head = sql::open(call.connection, headSql(kind, id));
    const bool found = !head.eof();
    // The card is changed only when a head row is found, so a missing voucher keeps the caller's
    // card.
    if (found && cardNumber != nullptr) {
      *cardNumber = CardNumber(NullToStr(head.field("strTypeCode").value()));
    }
    // The extra columns are computed only for a found row, because they read its item and currency
    // fields.
    db::saveAsXml(head, call.reply, found ? completedHeadColumns(call, head) : std::vector<db::ColumnText>());
  });
}

bool readVoucherBody(const VoucherReadKind& kind, FuncCall& call, const std::string& currentAutoID) {
  return voucherMembers(kind.className).answer(call.reply, "GetVoucherBody", [&] {
    const std::optional<std::string> id = voucherId(kind, call, currentAutoID);
    const db::Recordset body = sql::open(call.connection, bodySql(kind, id));
    db::saveAsXml(body, call.reply);
  });
}

bool readOperList(const VoucherReadKind& kind, FuncCall& call, bool hasCurrentVoucher, std::string* cardNumber,
                  std::string& strShowModel) {
  return voucherMembers(kind.className).answer(call.reply, "GetOperList", [&] {
    // For claims with a current voucher, its card wins over `in/type`; loans pass no card pointer
    // and always use `in/type`.
    const bool useCurrentCard = cardNumber != nullptr && hasCurrentVoucher;
    const std::string card = useCurrentCard ? *cardNumber : FuncInput(call.func).text("in/type");
    // The card taken from `in/type` is stored so that later reads in the request see it.
    if (cardNumber != nullptr && !useCurrentCard) *cardNumber = card;
    db::Recordset rs = sql::open(call.connection, operListSql(kind, card, templateRights(call.login, card)));
    std::string options;
    // Each row becomes one option, in the order operOrder gives; with no rows the reply is
    // "<rows></rows>".
    for (; !rs.eof(); rs.moveNext()) options += optionElement(rs, strShowModel);
    loadReply(call.reply, "<rows>" + options + "</rows>");
  });
}

}  // namespace corvane
