/*
 * Answers the requests of the CRPItem frame on a tree of items stored flat in KX_IOItem, where
 * each item's parent follows from its code and the account's strIOLevel rule. Two fixed roots,
 * codes "1" and "2", are never read from the table: treeGet and outputGet build them first,
 * labelled with the income and expense texts, and hang the stored rows under them. recordNew,
 * recordEdit and recordDel check the parent, the code and the item's use in other tables before
 * writing. They keep the parent's blnEnd flag in step with whether it has children, and answer
 * through recordGet or a success element. Every member runs its work inside kMembers.answer.
 */
#include "settings/CRPItem.h"

#include <array>
#include <optional>
#include <string>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RowVersion.h"
#include "request/RowXml.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "settings/CodeRules.h"

namespace corvane {

namespace {

constexpr MemberAnswers kMembers{.className = "CRPItem"};
constexpr const char* kIncomeText = "Z7.Corvane.Web.0200";
constexpr const char* kExpenseText = "Z7.Corvane.Web.0202";

// Maps request names to members; only the three that write are flagged inFrameTransaction.
constexpr FuncEntry<CRPItem> kFuncTable[] = {
    {.name = "treeget", .member = &CRPItem::treeGet},
    {.name = "new", .member = &CRPItem::recordNew, .inFrameTransaction = true},
    {.name = "edit", .member = &CRPItem::recordEdit, .inFrameTransaction = true},
    {.name = "del", .member = &CRPItem::recordDel, .inFrameTransaction = true},
    {.name = "get", .member = &CRPItem::recordGet},
    {.name = "outputget", .member = &CRPItem::outputGet},
};

constexpr std::array kNewConstraints = {ConstraintMessage{"IX_KX_IOItem", "Z7.Corvane.0012"}};
constexpr std::array kEditConstraints = {ConstraintMessage{"IX_KX_IOItem", "Z7.Corvane.0014"}};
constexpr std::array kDelConstraints = {ConstraintMessage{"FK_KX_Expense_KX_IOItem", "Z7.Corvane.0020"}};

// A query finding a row when the item (quoted at its end) is used, and the message then raised.
struct UseCheck {
  const char* query;
  const char* messageId;
};

// These run on the parent before a child is added, so an item referenced in any of these three
// tables cannot gain children.
constexpr std::array kParentUseChecks = {
    UseCheck{"Select Top 1 strIOItem From KX_ExpenVouch_sub Where strIOItem = ", "Z7.Corvane.0008"},
    UseCheck{"select top 1 strIOItemCode from KX_PzSet_IO Where strIOItemCode = ", "Z7.Corvane.0009"},
    UseCheck{"SELECT top 1 strIOItemCode FROM KX_Expense Where strIOItemCode = ", "Z7.Corvane.0010"},
};

// The same three lookups as the parent checks, run on the item being deleted, each with its own
// message.
constexpr std::array kDeleteUseChecks = {
    UseCheck{"Select Top 1 strIOItem From KX_ExpenVouch_sub Where strIOItem = ", "Z7.Corvane.0016"},
    UseCheck{"select top 1 strIOItemCode from KX_PzSet_IO Where strIOItemCode = ", "Z7.Corvane.0017"},
    UseCheck{"SELECT top 1 strIOItemCode FROM KX_Expense Where strIOItemCode = ", "Z7.Corvane.0018"},
};

// Raises the message of the first check whose query finds a row, so a later check runs only while
// every earlier one has found nothing.
void refuseWhenUsed(db::Connection& connection, const std::string& code, std::span<const UseCheck> checks) {
  for (const UseCheck& check : checks) {
    if (sql::exists(connection, check.query + db::quoteLiteral(code))) raiseMessage(check.messageId);
  }
}

// These are the fixed roots built by buildTreeRoots and rootListRow; they need no stored row.
bool isRoot(const std::string& code) { return code == "1" || code == "2"; }

long itemCount(db::Connection& connection, const std::string& code) {
  return sql::count(connection, "select count(*) from KX_IOItem where strcode=" + db::quoteLiteral(code));
}

// A parent other than a fixed root must match exactly one stored code, so both a missing code and
// a duplicate raise.
void requireStoredParent(db::Connection& connection, const std::string& upCode) {
  if (!isRoot(upCode) && itemCount(connection, upCode) != 1) raiseMessageNumbered(0, "Z7.Corvane.0006");
}

// The operation type of a new or edited item: required and not empty.
std::string requiredTypeCode(const FuncInput& row) {
  const std::string typeCode = SqlStr(row.optionalAttribute("strtypecode"));
  if (typeCode == "null") raiseMessage("Z7.Corvane.0011");
  return typeCode;
}

// Reads the code rule from the account setting strIOLevel, a text of per-level digit counts such
// as "122". An empty setting raises before any reply is built.
std::string itemRule(db::Connection& connection) {
  const std::string rule = NullToStr(GetAccInfo("strIOLevel", connection));
  if (rule.empty()) raiseMessageNumbered(0, "Z7.Corvane.0003");
  return rule;
}

// Creates the document's list element with fixed layout attributes and the two roots in order, id
// "1" then "2", each named "(id)" followed by the income or expense text.
void buildTreeRoots(XmlDocument& reply) {
  XmlNode list = reply.createDocumentElement("list");
  for (const auto& [name, value] : {std::pair{"x", "5"}, {"y", "30"}, {"w", "150"}, {"h", "200"}, {"f", "14"}}) {
    list.setAttribute(name, value);
  }
  for (const auto& [id, textId] : {std::pair{"1", kIncomeText}, {"2", kExpenseText}}) {
    XmlNode root = list.appendElement("row");
    root.setAttribute("id", id);
    root.setAttribute("name", std::string("(") + id + ")" + GetResString(textId));
  }
}

// A list row for a fixed root carries only the kind text and the code, with every other column
// empty, so it has the same seven columns in the same order as listRow.
TreeOrderList::Row rootListRow(const char* code, const char* textId) {
  return {{"strkind", GetResString(textId)},
          {"strcode", code},
          {"strname", ""},
          {"strtypecode", ""},
          {"strtypename", ""},
          {"blnend", ""},
          {"strupcode", ""}};
}

// strkind is the income text when a code starts with 1 and the expense text otherwise. Rows come
// by code length, then by code descending, so parents are placed before their children. Because
// each row is inserted right behind its parent, descending siblings end up ascending: 203, 202 and
// 201 placed behind 2 give 2 201 202 203.
std::string listQuery() {
  return "select (case left(KX_IOItem.strcode,1) when 1 then " + db::quoteLiteral(GetResString(kIncomeText)) +
         " else " + db::quoteLiteral(GetResString(kExpenseText)) +
         " end) as strkind,KX_IOItem.strcode as strcode,KX_IOItem.strname as strname,KX_IOItem.strtypecode as strtypecode,KX_OperationType.strname as strtypename,(case KX_IOItem.blnend when 1 then " +
         db::quoteLiteral(GetResString("Z7.Corvane.0022")) + " else " +
         db::quoteLiteral(GetResString("Z7.Corvane.0023")) +
         " end) as blnend,KX_IOItem.strupcode as strupcode from KX_IOItem left join KX_OperationType on KX_IOItem.strtypecode= KX_OperationType.strcode order by len(KX_IOItem.strcode),KX_IOItem.strcode desc";
}

// Copies the seven columns in listQuery's order, with Null turned into empty text.
TreeOrderList::Row listRow(const db::Recordset& rs) {
  TreeOrderList::Row row;
  for (const char* name : {"strkind", "strcode", "strname", "strtypecode", "strtypename", "blnend", "strupcode"}) {
    row.emplace_back(name, NullToStr(rs.field(name).value()));
  }
  return row;
}

}  // namespace

const FrameSettings CRPItem::kFrame{.className = "CRPItem", .rightCode = "KX0103"};
const std::span<const FuncEntry<CRPItem>> CRPItem::kFuncs{kFuncTable};

bool CRPItem::treeGet(FuncCall& call) {
  return kMembers.answer(call.reply, "treeGet", [&] {
    // The rule is read before the reply is cleared, so a missing rule raises before this member
    // changes the reply.
    const std::string rule = itemRule(call.connection);
    call.reply.clear();
    buildTreeRoots(call.reply);
    TreeReply tree(call.reply.documentElement(), rule);
    // Ordering by length places every parent before its children, and a row whose parent is found
    // nowhere is left out because placeUnderParent's answer is ignored. Level-1 codes equal the
    // root ids, and the root is remembered first, so with rule "122" both a stored "2" and "201"
    // hang under root 2.
    db::Recordset rs = sql::open(call.connection, "select strcode,strname from KX_IOItem order by len(strcode)");
    for (; !rs.eof(); rs.moveNext()) {
      tree.placeUnderParent(NullToStr(rs.field(0).value()), NullToStr(rs.field(1).value()));
    }
    return true;
  });
}

bool CRPItem::recordNew(FuncCall& call) {
  return kMembers.answer(
      call.reply, "recordNew",
      [&] {
        // Only the first in element of the request is read.
        const FuncInput row = FuncInput(call.func).firstAt("in");
        const std::string code = row.attribute("strcode");
        const std::string upCode = row.attribute("strupcode");
        // The refusals run in order: the parent must exist, the code must be new, the parent must
        // be unused elsewhere, and then the type is required. Nothing is written until all of them
        // pass.
        requireStoredParent(call.connection, upCode);
        if (itemCount(call.connection, code) != 0) raiseMessage("Z7.Corvane.0007");
        refuseWhenUsed(call.connection, upCode, kParentUseChecks);
        const std::string typeCode = requiredTypeCode(row);
        // The new row starts as a leaf (blnend 1). typeCode is spliced in as it is, unlike the
        // other values wrapped in SqlStr here.
        sql::execute(call.connection, "insert into KX_IOItem(strcode,strname,strtypecode,strupcode,blnend)values(" +
                                          SqlStr(code) + "," + SqlStr(row.optionalAttribute("strname")) + "," +
                                          typeCode + "," + SqlStr(upCode) + ",1)");
        // The parent now has a child, so it is no longer a leaf.
        sql::execute(call.connection, "Update KX_IOItem Set blnEnd = 0 Where strCode = " + SqlStr(upCode));
        // Answers with the stored row, read back through the same request's strcode.
        return recordGet(call);
      },
      namingConstraints(kNewConstraints));
}

bool CRPItem::recordEdit(FuncCall& call) {
  return kMembers.answer(
      call.reply, "recordEdit",
      [&] {
        const FuncInput row = FuncInput(call.func).firstAt("in");
        const std::string code = row.attribute("strcode");
        // strupcode is checked but not written: the update changes only strname and strtypecode.
        requireStoredParent(call.connection, row.attribute("strupcode"));
        // The edited code must match exactly one stored row.
        if (itemCount(call.connection, code) != 1) raiseMessageNumbered(0, "Z7.Corvane.0013");
        const std::string typeCode = requiredTypeCode(row);
        // A stale row version (or a ts that is no number) changes nothing; the answer then shows the
        // row as stored.
        const std::optional<RowVersion> version = RowVersion::parseNumber(row.optionalAttribute("ts"));
        if (version) {
          sql::execute(call.connection, "update KX_IOItem set strname=" + SqlStr(row.optionalAttribute("strname")) +
                                            ",strtypecode=" + typeCode + " where strcode=" + SqlStr(code) + " And " +
                                            version->condition());
        }
        return recordGet(call);
      },
      namingConstraints(kEditConstraints));
}

bool CRPItem::recordDel(FuncCall& call) {
  return kMembers.answer(
      call.reply, "recordDel",
      [&] {
        const FuncInput row = FuncInput(call.func).firstAt("in");
        const std::string code = row.attribute("strcode");
        // An item that still has children is refused first, and only then is its use in the other
        // tables checked.
        if (sql::count(call.connection, "select count(*) from KX_IOItem where strUpCode = " + db::quoteLiteral(code)) !=
            0) {
          raiseMessage("Z7.Corvane.0015");
        }
        refuseWhenUsed(call.connection, code, kDeleteUseChecks);
        const std::optional<RowVersion> version = RowVersion::parseNumber(row.optionalAttribute("ts"));
        // A ts that is missing or not a number deletes nothing and, like a stale version, raises
        // because the count is not 1.
        const long deleted = version
                                 ? sql::execute(call.connection, "delete from KX_IOItem where strcode=" + SqlStr(code) +
                                                                     " And " + version->condition())
                                 : 0;
        if (deleted != 1) raiseMessage("Z7.Corvane.0019");
        // After the delete, the parent becomes a leaf again only when no row names it as strupcode
        // any more. The parent's code is taken from the request, not from the deleted row.
        const std::string upCode = db::quoteLiteral(row.optionalAttribute("strupcode"));
        sql::execute(call.connection, "Update KX_IOItem Set blnEnd = 1 Where strCode = " + upCode +
                                          " And (Select Count(*) From KX_IOItem Where strUpCode = " + upCode + ") = 0");
        loadReply(call.reply, "<success/>");
        return true;
      },
      namingConstraints(kDelConstraints));
}

// This is also the answer of recordNew and recordEdit. ts is cast to money so the row version goes
// out as a number, which edit and delete read back from the ts attribute with
// RowVersion::parseNumber.
bool CRPItem::recordGet(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string code = FuncInput(call.func).firstAt("in").attribute("strcode");
    db::Recordset rs = sql::open(
        call.connection,
        "select KX_IOItem.strcode as strcode,KX_IOItem.strname as strname,KX_IOItem.strtypecode as strtypecode,KX_OperationType.strname as strtypename,KX_IOItem.strupcode as strupcode,cast(KX_IOItem.ts As money) as ts from KX_IOItem left join KX_OperationType on KX_OperationType.strcode=KX_IOItem.strtypecode where KX_IOItem.strcode=" +
            SqlStr(code));
    // Zero rows or more than one row both raise, so an unknown code never answers with an empty
    // row.
    if (rs.recordCount() != 1) raiseMessageNumbered(0, "Z7.Corvane.0021");
    loadReply(call.reply, RsToRowXml(rs));
    return true;
  });
}

bool CRPItem::outputGet(FuncCall& call) {
  return kMembers.answer(call.reply, "outputGet", [&] {
    // The expense root is appended before income, so the output lists expense items first even
    // though income codes start with 1.
    TreeOrderList list(itemRule(call.connection));
    list.append(rootListRow("2", kExpenseText));
    list.append(rootListRow("1", kIncomeText));
    db::Recordset rs = sql::open(call.connection, listQuery());
    // A row whose parent is not in the list is dropped, because placeBehindParent's answer is
    // ignored.
    for (; !rs.eof(); rs.moveNext()) list.placeBehindParent(listRow(rs));
    // The reply is cleared only after every row has been read; the rows element is then written in
    // list order.
    call.reply.clear();
    list.writeTo(call.reply.createDocumentElement("rows"));
    return true;
  });
}

}  // namespace corvane
