/*
 * Serves the voucher forms' template requests. Each answer reads its inputs from the call's func
 * node, builds SQL through the quoting helpers, and loads XML or a saved record set into the
 * reply. The template list and the template lookup both filter by the rights text from
 * templateRights, which rightsClause turns into SQL. Template data, fixed texts and the logo come
 * from the host's form-template service, while print formats are read from and written to
 * prn_format, keyed by moduleid.
 */
#include "vouchers/Templates.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/Host.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/PubCommon.h"
#include "request/QueryBuilders.h"
#include "request/RequestFrame.h"
#include "request/RowXml.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// The rights text that grants no template; rightsClause turns it into a condition that no row
// meets.
constexpr std::string_view kNoRights = "1=2";
constexpr int kLargestMode = 255;

// Example: "1=2" gives " and 1=2", "3,7" gives " and vt_id in (3,7)", and empty text adds nothing,
// so every template of the card is listed.
std::string rightsClause(const std::string& rights) {
  if (rights == kNoRights) return " and 1=2";
  if (!rights.empty()) return " and vt_id in (" + rights + ")";
  return {};
}

// The mode as a byte: the numeric value of the text (0 for no number), rounded; overflow
// outside 0 to 255.
int templateMode(const XmlNode& func) {
  // Example: "12.6" gives 13, while "-1" or "300" raise the overflow.
  const std::int32_t mode = CLng(Variant::dbl(NullToNum(Variant(FuncInput(func).optionalText("in/kind")))));
  if (mode < 0 || mode > kLargestMode) raiseOverflow();
  return mode;
}

// Reading and storing a format both use this query, so the existence check in storePrintFormat and
// the read agree on the key.
std::string printFormatSql(const std::string& key) {
  return "select top 1 * from prn_format where moduleid=" + db::quoteLiteral(key);
}

}  // namespace

std::string templateRights(LoginContext& login, const std::string& cardNumber) {
  return GetRowAuth(login, "djmb", cardNumber);
}

std::string templateListSql(const std::string& cardNumber, int mode, const std::string& rights) {
  return "Select vt_id,vt_name,vt_cardnumber From VoucherTemplates Where vt_cardnumber=" +
         db::quoteLiteral(cardNumber) + " and vt_templatemode=" + std::to_string(mode) + rightsClause(rights);
}

std::string defaultTemplateSql(const std::string& cardNumber, const std::string& rights) {
  return "Select top 1 vt_id,vt_cardnumber From VoucherTemplates Where vt_cardnumber=" + db::quoteLiteral(cardNumber) +
         " and vt_templatemode=0" + rightsClause(rights);
}

std::string allowedTemplateSql(const std::string& cardNumber, const std::string& rights,
                               const std::string& templateId) {
  // Unlike the other two statements, this one inserts the rights list without a check.
  // answerTemplate calls it only when the rights text is a list, never when it is empty or "1=2".
  return "Select vt_id,vt_name,vt_cardnumber From VoucherTemplates Where vt_cardnumber=" +
         db::quoteLiteral(cardNumber) + " and vt_id in (" + rights + ") and vt_id=" + db::quoteLiteral(templateId);
}

void answerTemplateList(FuncCall& call) {
  const int mode = templateMode(call.func);
  const std::string card = FuncInput(call.func).text("in/type");
  db::Recordset rs = sql::open(call.connection, templateListSql(card, mode, templateRights(call.login, card)));
  loadReply(call.reply, std::string(kXmlDeclaration) + "<rows>" + RsToRowXml(rs) + "</rows>");
}

void answerTemplate(FuncCall& call) {
  const std::string card = FuncInput(call.func).text("in/type");
  std::string id = FuncInput(call.func).optionalText("in/id");
  const bool test = !FuncInput(call.func).optionalText("in/test").empty();
  const std::string rights = templateRights(call.login, card);
  // With an id, rights only vet it. Empty rights let any id through unchecked, while a rights list
  // must contain the id for this card.
  if (!id.empty()) {
    if (rights == kNoRights) raiseMessageNumbered(0, "Z7.Corvane.0094");
    if (!rights.empty() && !sql::exists(call.connection, allowedTemplateSql(card, rights, id))) {
      raiseMessageNumbered(0, "Z7.Corvane.0094");
    }
  } else {
    const db::Recordset first = sql::open(call.connection, defaultTemplateSql(card, rights));
    // A test only reports whether a default template exists. It returns before any data is fetched
    // and before 0093 could be raised.
    if (test) {
      loadReply(call.reply, first.eof() ? "<Rows/>" : "<Rows>1</Rows>");
      return;
    }
    if (first.eof()) raiseMessageNumbered(0, "Z7.Corvane.0093");
    id = CStr(first.field("vt_id").value());
  }
  const db::Recordset data = call.host().formTemplate()->GetTemplateData2(call.connection, card, id);
  if (data.eof()) raiseMessageNumbered(0, "Z7.Corvane.0095");
  db::saveAsXml(data, call.reply);
}

bool serveTemplate(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchModuleGet", "Z7.Corvane.0095", [&] { answerTemplate(call); });
}

void answerFixedData(FuncCall& call) {
  const std::string id = FuncInput(call.func).text("in/id");
  const std::optional<db::Recordset> data = call.host().formTemplate()->GetFixedData(call.connection, id);
  if (!data) raiseMessageNumbered(0, "Z7.Corvane.0096");
  db::saveAsXml(*data, call.reply);
}

void answerLogo(FuncCall& call) {
  const std::string logo = call.host().formTemplate()->GetCompanyLogoImageData(call.connection);
  // The image data is XML-escaped so it can sit as text inside the logo element.
  loadReply(call.reply, "<logo>" + XmlEncode(logo) + "</logo>");
}

void answerPrintFormat(FuncCall& call) {
  const std::string key = FuncInput(call.func).text("in/key");
  const db::Recordset rs = sql::open(call.connection, printFormatSql(key));
  if (rs.eof()) raiseMessageNumbered(0, "Z7.Corvane.0097");
  // The stored format is escaped so it travels as text inside printset.
  loadReply(call.reply, std::string(kXmlDeclaration) + "<printset>" + XmlEncode(CStr(rs.field("formatxml").value())) +
                            "</printset>");
}

void storePrintFormat(FuncCall& call) {
  const std::string key = FuncInput(call.func).text("in/key");
  const std::string format = FuncInput(call.func).text("in/printset");
  // Checks for the key first, then updates its row or inserts a new one, so saving twice under one
  // key leaves a single row.
  if (sql::exists(call.connection, printFormatSql(key))) {
    sql::execute(call.connection, "update prn_format set formatxml=" + db::quoteLiteral(format) +
                                      " where moduleid=" + db::quoteLiteral(key));
  } else {
    sql::execute(call.connection, "insert into prn_format (moduleid,formatxml) values (" + db::quoteLiteral(key) + "," +
                                      db::quoteLiteral(format) + ")");
  }
  loadReply(call.reply, "<success/>");
}

}  // namespace corvane
