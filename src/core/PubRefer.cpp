/*
 * The four reference services share one path: the first child of the func's `in` is read into
 * values, a list source is chosen, the host's ReferServer fills one page of rows while writing
 * back the count, page number and length it served, and the rows are wrapped as record-set XML in
 * the reply. Row rights come from GetRowAuth through referFilterGet and are put in front of the
 * client's match. User-defined fields go through the host's FieldDef service, fed by fieldSourceOf
 * and positionOf from the `source`, `rule` and `pos` attributes. Each call creates its host
 * services afresh and holds them only for that call.
 */
#include "core/PubRefer.h"

#include <optional>

#include "host/Host.h"
#include "host/LoginContext.h"
#include "host/ReferServerQuery.h"
#include "platform/com/AsciiText.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "request/PubCommon.h"
#include "request/QueryBuilders.h"
#include "request/RequestFrame.h"
#include "request/SqlGateway.h"
#include "request/SqlText.h"
#include "request/Values.h"

namespace corvane {

namespace {

// Builds one reply attribute with its leading space and its value XML-encoded in single quotes:
// attr("count", "6") gives " count='6'".
std::string attr(std::string_view name, const std::string& value) {
  return " " + std::string(name) + "='" + XmlEncode(value) + "'";
}

// A paging number of the request: its text as a whole number, 0 when it is not numeric.
long pagingNumber(const FuncInput& element, std::string_view name) {
  const Variant text(element.optionalAttribute(name));
  return IsNumeric(text) ? CLng(text) : 0;
}

// Drops every LF and CR, so a match of "cDepCode <>\n '04'\r" becomes "cDepCode <> '04'" before it
// is used or echoed.
std::string withoutLineBreaks(std::string text) {
  std::erase(text, '\n');
  std::erase(text, '\r');
  return text;
}

// Where a user-defined field's values live, as the field service takes it.
struct FieldSource {
  // The source number handed to the field service: 0 for the UserDefine table, otherwise 1 or 2 as
  // sent.
  int source = 0;
  std::string table;
  std::string field;
  // Set only for source 2, from the text before the comma of `rule`; source 1 puts that text in
  // `table` instead.
  std::string third;
};

// The field's source from the attributes `source` and `rule` (split at its first comma); nullopt
// for a source outside -1 to 2.
std::optional<FieldSource> fieldSourceOf(const FuncInput& element) {
  // `source` is read with attribute, not optionalAttribute: the tests see a missing one fail with
  // error 91 and a non-numeric one fail with 13, before any nullopt.
  const std::int32_t source = CLng(Variant(element.attribute("source")));
  // -1 and 0 both name the UserDefine table's cValue column and ignore `rule`.
  if (source == -1 || source == 0) return FieldSource{0, "UserDefine", "cValue", ""};
  if (source != 1 && source != 2) return std::nullopt;
  const std::string rule = element.attribute("rule");
  const auto comma = rule.find(',');
  // Only sources 1 and 2 reach here, so only they need a comma; a rule of "Department" alone
  // throws (the tests see error 5).
  if (comma == std::string::npos) {
    throw RuntimeError(errnum::kInvalidArgument, "The rule '" + rule + "' has no comma.");
  }
  const std::string before = rule.substr(0, comma);
  const std::string after = rule.substr(comma + 1);
  // For source 1, rule "Department,cDepCode" gives table Department and field cDepCode; for source
  // 2, "Person,cPersonCode" gives third Person, field cPersonCode and an empty table.
  if (source == 1) return FieldSource{1, before, after, ""};
  return FieldSource{2, "", after, before};
}

// `pos` is required in the same way as `source`.
int positionOf(const FuncInput& element) { return CLng(Variant(element.attribute("pos"))); }

// Links an `auth` value to the business object whose rights GetRowAuth reads, and to the opening
// of the IN condition that referFilterGet closes with ") ".
struct ReferKind {
  std::string_view auth;
  std::string_view businessObject;
  std::string_view column;
};

constexpr ReferKind kReferKinds[] = {
    {"code", "code", " ccode in ("},
    {"dsign", "dsign", " csign in ("},
    {"user", "user", " cuser_name in ("},
};

// The tests compare both texts exactly, so their differing spaces matter.
constexpr std::string_view kUnrestricted = " 1 = 1 ";
constexpr std::string_view kNothingAllowed = " 1=0 ";

// The list's SQL with the client's condition added: " where " when `sql` holds none yet (for
// "sql" lookups compared in lower case, for "user" lookups as written), else " and ".
std::string withMatch(const std::string& sql, const std::string& match, bool anyCase) {
  if (match.empty()) return sql;
  // Any " where " in the text counts, wherever it stands. For "sql" the search ignores case, so
  // "select ... WHERE cDepCode <> '01'" with match "cDepCode <> '04'" gets " and cDepCode <> '04'"
  // appended.
  const bool hasWhere = (anyCase ? toLowerAscii(sql) : sql).find(" where ") != std::string::npos;
  return sql + (hasWhere ? " and " : " where ") + match;
}

// The element these services read: the first child of the func's `in`.
FuncInput inElement(const XmlNode& func) { return pub::input(func).firstAt("in"); }

// `element` is kept so that the request's `col` and `name` can be read after a "user" or "sql"
// list has set `col`. count, current and length go to the ReferServer, which writes back the page
// it served.
struct ReferRequest {
  FuncInput element;
  std::string flag, type, name, auth, match, order;
  long count = 0, current = 0, length = 0;
};

ReferRequest readRefer(const XmlNode& func) {
  const FuncInput e = inElement(func);
  // An absent or empty `auth` becomes "0", so both mean no row rights in itemRefer.
  const std::string auth = e.optionalAttribute("auth");
  const long count = pagingNumber(e, "count");
  const long length = pagingNumber(e, "length");
  const long current = pagingNumber(e, "current");
  return ReferRequest{.element = e,
                      .flag = e.optionalAttribute("flag"),
                      .type = e.optionalAttribute("type"),
                      .name = e.optionalAttribute("name"),
                      .auth = auth.empty() ? "0" : auth,
                      .match = withoutLineBreaks(e.optionalAttribute("match")),
                      .order = e.optionalAttribute("order"),
                      .count = count,
                      .current = current,
                      .length = length};
}

}  // namespace

std::string referFilterGet(const LoginContext& login, const XmlNode& refer) {
  try {
    const std::string auth = FuncInput(refer).optionalAttribute("auth");
    // The first kind whose auth matches decides; any other auth value, the empty one included,
    // means no restriction.
    for (const ReferKind& kind : kReferKinds) {
      if (auth != kind.auth) continue;
      const std::string rights = GetRowAuth(login, std::string(kind.businessObject));
      if (rights.empty()) return std::string(kUnrestricted);
      // GetRowAuth's "1=2" means no row at all and maps to the deny-all text. Any other text goes
      // into the IN list, so rights "'02'" for "code" give " ccode in ('02') ".
      if (rights == "1=2") return std::string(kNothingAllowed);
      return std::string(kind.column) + rights + ") ";
    }
    return std::string(kUnrestricted);
  } catch (const std::exception&) {
    return std::string(kNothingAllowed);
  }
}

std::string userdefReferSql(const LoginContext& login, XmlNode refer, db::Connection& connection, std::string& head) {
  const FuncInput input = pub::input(refer);
  const std::string name = input.optionalAttribute("name");
  if (name == "fd_dwref") {
    // Setting `col` here makes itemRefer load this list's title format, since the element's `name`
    // is still "fd_dwref".
    refer.setAttribute("col", "1");
    return "Select iid,cUnitCode,cUnitName,cMark,iType,accunit_id from fd_accunit ";
  }
  // Any other name yields an empty text, which itemRefer turns into message 0336.
  if (name != "userdef") return {};
  const std::string userName = input.optionalAttribute("username");
  const std::string userValue = input.optionalAttribute("uservalue");
  // fieldSourceOf and positionOf may throw for a missing or bad attribute; only an out-of-range
  // source reaches the nullopt check.
  const std::optional<FieldSource> source = fieldSourceOf(input);
  const int pos = positionOf(input);
  if (!source) return {};
  const std::unique_ptr<FieldDef> service = login.host().fieldDef();
  if (!service->init(connection, login.UserId())) return {};
  std::string sql;
  // GetRefSQL also fills the column width, which this caller drops; the column heads go back to
  // the caller through `head`.
  std::string width;
  if (!service->GetRefSQL(source->source, pos, userName, source->table, source->field, source->third, userValue, sql,
                          head, width)) {
    return {};
  }
  return sql;
}

bool itemRefer(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "itemRefer", [&] {
    const std::unique_ptr<ReferServer> server = call.host().referServer();
    ReferRequest r = readRefer(call.func);
    // With rights in force, the match becomes "<condition> and(<match>)", with " 1=1 " standing in
    // for an empty match. For example, the clerk's code rights with match "cname <> 'x'" give "
    // ccode in ('02')  and(cname <> 'x')".
    if (r.auth != "0") {
      if (r.match.empty()) r.match = " 1=1 ";
      r.match = referFilterGet(call.login, r.element.node()) + " and(" + r.match + ")";
    }
    db::Recordset rs;
    db::Recordset format;
    std::string errorText;
    std::string head;
    if (r.type == "user" || r.type == "sql") {
      // Overrides the request's `col`: a "user" or "sql" list shows a format only when
      // userdefReferSql sets it back to "1".
      r.element.node().setAttribute("col", "0");
      std::string sql =
          r.type == "user" ? userdefReferSql(call.login, r.element.node(), call.connection, head) : r.name;
      if (sql.empty()) raiseMessageNumbered(0, "Z7.Corvane.0336");
      // "user" SQL is searched for " where " as written, so fd_dwref's list gains " where iType=1"
      // after its trailing space.
      sql = withMatch(sql, r.match, r.type == "sql");
      // Only "sql" lists take the client's order, and it goes after the match.
      if (r.type == "sql" && !r.order.empty()) sql += " order by " + r.order;
      // The reply's `name` echoes the final SQL, with the condition and order included.
      r.name = sql;
      server->GetRefStrRst(call.login, FixSqlText(sql), rs, errorText, r.length, r.current, r.count);
    } else if (r.type == "name") {
      errorText.clear();
      // Named lists report auth "0" in the reply even when row rights narrowed their match.
      r.auth = "0";
      // Names are told apart by their first seven characters in lower case. "fitemss01" passes
      // item class "01" to GetRefItemRst, which also fills `format`; its count and current
      // arguments come in the other order.
      const std::string prefix = toLowerAscii(r.name.substr(0, 7));
      if (prefix == "fitemss") {
        server->GetRefItemRst(rs, format, call.login, FixSqlText(r.name.substr(7)), r.match, errorText, r.length,
                              r.count, r.current);
      } else if (prefix == "cdefine") {
        // Every "cdefine..." name reads the "userdefine" list; the rest of the name is not passed
        // on, so only the match narrows it.
        std::string match = r.match;
        server->GetData(call.login, "userdefine", match, r.order, r.length, r.current, r.count, rs, errorText);
      } else {
        server->GetData(call.login, FixSqlText(r.name), r.match, r.order, r.length, r.current, r.count, rs, errorText);
      }
    } else {
      raiseMessageNumbered(0, "Z7.Corvane.0086");
    }

    // When the server leaves no error text, the empty-list message is used, both for a closed
    // record set and in the check below.
    if (errorText.empty()) errorText = GetResString("Z7.Corvane.0087");
    if (!rs.isOpen()) throw RuntimeError(0, errorText);
    // An empty page fails, except for the list gl_bdigest in any letter case, which may answer no
    // rows.
    if (rs.recordCount() == 0 && !equalsIgnoringCase(r.name, "gl_bdigest")) raiseMessageNumbered(0, "Z7.Corvane.0087");

    // "user" and "sql" lists have set col; a "name" list answers the col the request sent.
    if (r.element.optionalAttribute("col") == "1") {
      // A list named exactly "UserDefine" takes the "userdefineref" format, and item classes keep
      // the format GetRefItemRst filled. Any other list is looked up by the element's `name`
      // attribute, not by r.name, which for "user" and "sql" lists now holds SQL.
      if (r.name == "UserDefine") {
        format = server->GetTitleFormat(call.login, "userdefineref");
      } else if (r.name.rfind("fitemss", 0) != 0) {
        format = server->GetTitleFormat(call.login, r.element.optionalAttribute("name"));
      }
    }

    // count, current and length are the values the server wrote back; `format` carries the column
    // heads that userdefReferSql found, and is empty otherwise.
    std::string reply = std::string(kXmlDeclaration) + "<page" + attr("count", std::to_string(r.count)) +
                        attr("current", std::to_string(r.current)) + attr("length", std::to_string(r.length)) +
                        attr("type", r.type) + attr("name", r.name) + attr("match", r.match) + attr("order", r.order) +
                        attr("auth", r.auth) + attr("flag", r.flag) + attr("format", head) + "><data>" +
                        db::saveAsXmlText(rs) + "</data>";
    // <mode> appears only when some step opened a format record set.
    if (format.isOpen()) reply += "<mode>" + db::saveAsXmlText(format) + "</mode>";
    loadReply(call.reply, reply + "</page>");
    return true;
  });
}

bool referCheck(FuncCall& call) {
  // Answers under the member name "accGet", so its error ids read "...:accGet:n".
  return pub::kMembers.answer(call.reply, "accGet", [&] {
    const std::string text = inElement(call.func).attribute("strsql");
    // The statement must pass requireReadOnlyQuery before it is opened.
    requireReadOnlyQuery(FixSqlText(text));
    const db::Recordset rs = sql::openReadOnly(call.connection, text);
    std::string attributes;
    // Attributes come only from exactly one row; no row or several rows leave the element bare.
    // Nulls become '' through NullToStr.
    if (rs.isOpen() && rs.recordCount() == 1) {
      for (int i = 0; i < rs.fieldCount(); ++i) {
        attributes += rs.field(i).name() + "='" + XmlEncode(NullToStr(rs.field(i).value())) + "' ";
      }
    }
    loadReply(call.reply, std::string(kXmlDeclaration) + "<Rows " + attributes + " />");
    return true;
  });
}

bool userdefCheck(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "userdefCheck", [&] {
    const FuncInput field = inElement(call.func);
    const std::string name = field.optionalAttribute("name");
    const std::string value = field.optionalAttribute("value");
    // Only "1" turns build on; any other value, or none, means false.
    const bool build = field.optionalAttribute("build") == "1";
    const std::optional<FieldSource> source = fieldSourceOf(field);
    if (!source) raiseMessageNumbered(0, "Z7.Corvane.0088");
    const int pos = positionOf(field);
    const std::unique_ptr<FieldDef> service = call.host().fieldDef();
    // The field service opens on the call's own connection; a failed init raises 0338.
    if (!service->init(call.connection, call.login.UserId())) raiseMessageNumbered(0, "Z7.Corvane.0338");
    const int verdict =
        service->ValidateAr(source->source, pos, name, source->table, source->field, value, source->third, build);
    std::string reply;
    // The service's verdict picks the reply: 0 accepts, -1 refuses with 0337, -2 and 1 refuse with
    // 0089, and both refusals still answer true; any other number raises 0339. In the tests, a
    // value too long for its field gives 0337 and a value outside its list gives 0089.
    if (verdict == 0) {
      reply = "<success><id>0</id><text>" + XmlEncode(value) + "</text></success>";
    } else if (verdict == -1 || verdict == -2 || verdict == 1) {
      const std::string message = verdict == -1 ? "Z7.Corvane.0337" : "Z7.Corvane.0089";
      reply = "<error><id>1</id><text>" + XmlEncode(GetResString(message)) + "</text></error>";
    } else {
      raiseMessageNumbered(0, "Z7.Corvane.0339");
    }
    loadReply(call.reply, std::string(kXmlDeclaration) + reply);
    return true;
  });
}

bool userdefData(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "userdefData", [&] {
    const FuncInput field = inElement(call.func);
    // Paging numbers are optional, and non-numeric ones read as 0; the server writes back the page
    // it served.
    long count = pagingNumber(field, "count");
    long length = pagingNumber(field, "length");
    long current = pagingNumber(field, "current");
    // `name` and `value` are required; the tests see a missing one fail with error 91.
    const std::string name = field.attribute("name");
    const std::string value = field.attribute("value");
    // Any name that contains "cfree" (case-sensitive) is a free field, which skips source, pos and
    // rule entirely, so a bad `source` does not matter.
    const bool isFree = name.find("cfree") != std::string::npos;
    std::optional<FieldSource> source;
    int pos = 0;
    if (!isFree) {
      source = fieldSourceOf(field);
      if (!source) raiseMessageNumbered(0, "Z7.Corvane.0336");
      pos = positionOf(field);
    }
    const std::unique_ptr<ReferServer> server = call.host().referServer();
    // Both services are created, and the field service is opened, even for free fields.
    const std::unique_ptr<FieldDef> service = call.host().fieldDef();
    if (!service->init(call.connection, call.login.UserId())) raiseMessageNumbered(0, "Z7.Corvane.0340");
    std::string sql, head, width;
    if (isFree) {
      if (!service->GetFreeRefSQL(name, value, sql, head, width)) raiseMessageNumbered(0, "Z7.Corvane.0341");
    } else if (!service->GetRefSQL(source->source, pos, name, source->table, source->field, source->third, value, sql,
                                   head, width)) {
      raiseMessageNumbered(0, "Z7.Corvane.0342");
    }
    db::Recordset rs;
    std::string errorText;
    server->GetRefStrRst(call.login, FixSqlText(sql), rs, errorText, length, current, count);
    if (!rs.isOpen()) throw RuntimeError(0, errorText);
    const std::string data = db::saveAsXmlText(rs);
    // The reply is shaped like a "sql" refer page with fixed type, flag 'KX', auth '0' and empty
    // match and order. It repeats the SQL as both `name` and `sql`, and adds `head` and `width`.
    loadReply(call.reply, std::string(kXmlDeclaration) + "<page" + attr("count", std::to_string(count)) +
                              attr("current", std::to_string(current)) + attr("length", std::to_string(length)) +
                              " type='sql'" + attr("name", sql) + " match='' order='' auth='0' flag='KX'" +
                              attr("sql", sql) + attr("head", head) + attr("width", width) + "><data>" + data +
                              "</data></page>");
    return true;
  });
}

}  // namespace corvane
