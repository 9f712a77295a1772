/*
 * Serves the place settings: a tree of place codes, reading, creating, editing and deleting one
 * place, and a flat export list. kFuncTable maps the name of each requested func to a member and
 * marks the three writing members to run in a frame transaction. Every member does its work inside
 * kMembers.answer under its own procedure name; recordNew also passes the constraint texts for its
 * insert. The writing members first check the parent or the dependents, then change KX_Position,
 * and answer by calling recordGet, so the reply is the row as it is now stored.
 */
#include "settings/CDistrict.h"

#include <array>
#include <string>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RowXml.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "settings/CodeRules.h"

namespace corvane {

namespace {

// The members' error ids name the item class, as the web pages expect.
constexpr MemberAnswers kMembers{.className = "CRPItem"};

// Dispatch table: the name is matched against the requested func, and inFrameTransaction is set
// only on new, edit and del, the members that write.
constexpr FuncEntry<CDistrict> kFuncTable[] = {
    {.name = "treeget", .member = &CDistrict::treeGet},
    {.name = "new", .member = &CDistrict::recordNew, .inFrameTransaction = true},
    {.name = "edit", .member = &CDistrict::recordEdit, .inFrameTransaction = true},
    {.name = "del", .member = &CDistrict::recordDel, .inFrameTransaction = true},
    {.name = "get", .member = &CDistrict::recordGet},
    {.name = "outputget", .member = &CDistrict::outputGet},
};

// The last match wins: a text naming the primary key is answered as a duplicate code.
constexpr std::array kNewConstraints = {
    ConstraintMessage{"IX_KX_Position", "Z7.Corvane.0081"},
    ConstraintMessage{"PK_KX_POSITION", "Z7.Corvane.0080"},
};

// The account's zero-level rule, which is handed to the tree and list builders. An account without
// one raises here, before any reply is built.
std::string placeRule(db::Connection& connection) {
  const std::string rule = NullToStr(GetAccInfo("strZeroLevel", connection));
  if (rule.empty()) raiseMessageNumbered(0, "Z7.Corvane.0078");
  return rule;
}

// The parent code as sent: empty when the attribute is missing. Empty and "0" mean the top level.
std::string upCodeOf(const FuncInput& row) { return row.optionalAttribute("strupcode"); }

// A parent code that is not the top level must match exactly one stored place. A count of zero or
// more than one raises, and the caller then writes nothing.
void requireStoredParent(db::Connection& connection, const std::string& upCode) {
  if (upCode.empty() || upCode == "0") return;
  if (sql::count(connection, "select count(*) from KX_Position where strPositionCode=" + db::quoteLiteral(upCode)) !=
      1) {
    raiseMessageNumbered(0, "Z7.Corvane.0006");
  }
}

// Creates the document element "list" with its layout attributes and one root row. The root row
// has an empty id, a resource name and open set, and treeGet hangs under it every place that finds
// no parent.
void buildTreeRoot(XmlDocument& reply) {
  XmlNode list = reply.createDocumentElement("list");
  for (const auto& [name, value] : {std::pair{"x", "5"}, {"y", "30"}, {"w", "200"}, {"h", "200"}, {"f", "14"}}) {
    list.setAttribute(name, value);
  }
  XmlNode root = list.appendElement("row");
  root.setAttribute("id", "");
  root.setAttribute("name", GetResString("Z7.Corvane.0079"));
  root.setAttribute("open", "1");
}

// Copies the five named columns of the current record, in this order, with Null read as empty
// text.
TreeOrderList::Row listRow(const db::Recordset& rs) {
  TreeOrderList::Row row;
  for (const char* name : {"strcode", "strname", "strtypecode", "strtypename", "strupcode"}) {
    row.emplace_back(name, NullToStr(rs.field(name).value()));
  }
  return row;
}

}  // namespace

const FrameSettings CDistrict::kFrame{.className = "CDistrict", .rightCode = "KX0106"};
const std::span<const FuncEntry<CDistrict>> CDistrict::kFuncs{kFuncTable};

bool CDistrict::treeGet(FuncCall& call) {
  return kMembers.answer(call.reply, "treeGet", [&] {
    // The rule is read before the reply is cleared, so an account without a rule raises before any
    // tree is built.
    const std::string rule = placeRule(call.connection);
    call.reply.clear();
    buildTreeRoot(call.reply);
    // The root row that buildTreeRoot made, used as the fallback parent.
    const XmlNode root = call.reply.documentElement().firstChild();
    TreeReply tree(call.reply.documentElement(), rule);
    db::Recordset rs =
        sql::open(call.connection, "select strPositionCode,strPositionName from KX_Position order by strPositionCode");
    // Rows arrive in code order. Each code goes under the parent that TreeReply finds for it, and
    // under the root row when it finds none.
    for (; !rs.eof(); rs.moveNext()) {
      const std::string code = NullToStr(rs.field(0).value());
      const std::string name = NullToStr(rs.field(1).value());
      if (!tree.placeUnderParent(code, name)) tree.placeUnder(root, code, name);
    }
    return true;
  });
}

bool CDistrict::recordNew(FuncCall& call) {
  return kMembers.answer(
      call.reply, "recordNew",
      [&] {
        // Only the first element under "in" is read. strcode is required, while name, type and
        // parent fall back to empty text when they are missing.
        const FuncInput row = FuncInput(call.func).firstAt("in");
        const std::string code = row.attribute("strcode");
        const std::string upCode = upCodeOf(row);
        // The parent is checked before the insert, so no place is written under a parent code that
        // is not stored.
        requireStoredParent(call.connection, upCode);
        const long inserted = sql::execute(
            call.connection, "insert into KX_Position(strPositionCode,strPositionName,strGradeID,strupcode)values(" +
                                 SqlStr(code) + "," + SqlStr(row.optionalAttribute("strname")) + "," +
                                 SqlStr(row.optionalAttribute("strtypecode")) + "," + SqlStr(upCode) + ")");
        // An insert that touches other than one row raises. A key clash fails inside the insert
        // itself and is answered through kNewConstraints.
        if (inserted != 1) raiseMessage("Z7.Corvane.0046");
        // Answers with the stored row, found by the same strcode as the input.
        return recordGet(call);
      },
      namingConstraints(kNewConstraints));
}

bool CDistrict::recordEdit(FuncCall& call) {
  return kMembers.answer(call.reply, "recordEdit", [&] {
    const FuncInput row = FuncInput(call.func).firstAt("in");
    const std::string code = row.attribute("strcode");
    // The parent sent is only checked here: the update below leaves the stored strupcode as it
    // was.
    requireStoredParent(call.connection, upCodeOf(row));
    sql::execute(call.connection, "update KX_Position set strPositionName=" + SqlStr(row.optionalAttribute("strname")) +
                                      ",strGradeID=" + SqlStr(row.optionalAttribute("strtypecode")) +
                                      " where strPositionCode=" + SqlStr(code));
    // An unmatched code updates nothing, and recordGet then finds no row and raises.
    return recordGet(call);
  });
}

bool CDistrict::recordDel(FuncCall& call) {
  return kMembers.answer(call.reply, "recordDel", [&] {
    const std::string code = FuncInput(call.func).firstAt("in").attribute("strcode");
    // A place that is still named in strbzero or strezero of any kx_expenvouch_sub line is
    // refused.
    if (sql::exists(call.connection, "select * from kx_expenvouch_sub where strbzero=" + SqlStr(code) +
                                         " or strezero=" + SqlStr(code))) {
      raiseMessage("Z7.Corvane.0082");
    }
    // The place itself and every place whose code begins with it.
    if (sql::count(call.connection, "select count(*) from KX_Position where left(strPositionCode," +
                                        std::to_string(codeCharacterCount(code)) + ")=" + db::quoteLiteral(code)) !=
        1) {
      raiseMessageNumbered(0, "Z7.Corvane.0083");
    }
    sql::execute(call.connection, "delete from KX_Position where strPositionCode=" + SqlStr(code));
    // Deletion answers with an empty success element rather than a row.
    loadReply(call.reply, "<success/>");
    return true;
  });
}

bool CDistrict::recordGet(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string code = FuncInput(call.func).firstAt("in").attribute("strcode");
    // The left join keeps a place whose grade has no entry among the intEICode 2 names, with an
    // empty strtypename. ts is cast to money so it comes out as a number.
    db::Recordset rs = sql::open(
        call.connection,
        "SELECT KX_Position.strPositionCode AS strcode,KX_Position.strPositionName AS strname, KX_Position.strGradeID AS strtypecode, KX_Position.strUpCode AS strupcode, CAST(KX_Position.ts AS money) AS ts, KX_EISet_NUStand.strEIName AS strtypename FROM KX_Position LEFT OUTER JOIN KX_EISet_NUStand ON KX_EISet_NUStand.intEICode = 2 AND KX_EISet_NUStand.strEICode = KX_Position.strGradeID WHERE KX_Position.strPositionCode = " +
            SqlStr(code));
    // No row, or more than one row, for the code raises instead of answering.
    if (rs.recordCount() != 1) raiseMessageNumbered(0, "Z7.Corvane.0021");
    loadReply(call.reply, RsToRowXml(rs));
    return true;
  });
}

bool CDistrict::outputGet(FuncCall& call) {
  return kMembers.answer(call.reply, "outputGet", [&] {
    TreeOrderList list(placeRule(call.connection));
    // Shorter codes come first, so a parent is already in the list when the codes that begin with
    // it arrive. A row whose parent is not found is appended at the end.
    db::Recordset rs = sql::open(
        call.connection,
        "select  KX_Position.strpositioncode as strcode,KX_Position.strpositionname as strname,KX_Position.strgradeid as strtypecode,KX_EISet_NUStand.strEIName as strtypename,KX_Position.strupcode as strupcode from KX_Position left join KX_EISet_NUStand on KX_EISet_NUStand.intEICode=2 and KX_EISet_NUStand.strEICode=KX_Position.strGradeID order by len(KX_Position.strpositioncode),KX_Position.strpositioncode desc");
    for (; !rs.eof(); rs.moveNext()) {
      TreeOrderList::Row row = listRow(rs);
      if (!list.placeBehindParent(row)) list.append(std::move(row));
    }
    // The reply is cleared only after every row has been placed.
    call.reply.clear();
    list.writeTo(call.reply.createDocumentElement("rows"));
    return true;
  });
}

}  // namespace corvane
