/*
 * Serves the person settings: a department tree and a person list, both limited by the user's row
 * rights, a person's grade, and the person's bank accounts. kFuncTable maps each requested func to
 * a member, and the saving members run inside the frame transaction. Each save first checks that
 * the person exists, then runs statements that must each touch exactly one row, and answers by
 * calling the matching get member, so the reply is the stored state. Error ids use the procedure
 * names recordGet and recordEdit rather than the member names, and the tests expect those ids.
 */
#include "settings/CPerson.h"

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/ErrorReply.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RowVersion.h"
#include "request/RowXml.h"
#include "request/SaveRows.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "settings/PersonSql.h"

namespace corvane {

namespace {

constexpr MemberAnswers kMembers{.className = "CPerson"};

// Dispatch table: the func name, the member, and for the save members whether they run inside the
// frame transaction.
constexpr FuncEntry<CPerson> kFuncTable[] = {
    {.name = "getdepart", .member = &CPerson::getDepart},
    {.name = "getperlist", .member = &CPerson::getPerList},
    {.name = "getperbas", .member = &CPerson::getPerBas},
    {.name = "saveperbas", .member = &CPerson::savePerBas, .inFrameTransaction = true},
    {.name = "getperacc", .member = &CPerson::getPerAcc},
    {.name = "saveperacc", .member = &CPerson::savePerAcc, .inFrameTransaction = true},
    {.name = "getperson", .member = &CPerson::getPerson},
    {.name = "saveperson", .member = &CPerson::savePerson, .inFrameTransaction = true},
    {.name = "outputget", .member = &CPerson::outputGet},
};

// The unique index on a person's bank accounts, which is answered with its own message.
constexpr std::array kAccountConstraints = {
    ConstraintMessage{"IX_KX_PersonAcc", "Z7.Corvane.0119"},
};

// In UTF-8 a byte of the form 10xxxxxx continues a character. For example, a three-byte character
// carries two such bytes after its lead byte.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of characters (not bytes) of a UTF-8 text.
std::size_t characterCount(const std::string& text) {
  // Only lead bytes are counted. For example, "0301" counts 4, and two three-byte characters count
  // 2.
  std::size_t count = 0;
  for (const char c : text) {
    if (!isContinuationByte(c)) ++count;
  }
  return count;
}

// The placed department whose code is the longest prefix of `code` (the code itself included),
// else the root: a department's code begins with the code of its parent.
XmlNode treeParent(const std::map<std::string, XmlNode>& placed, const std::string& code, XmlNode root) {
  // Tries the longest prefix first. For "0301" it looks up "0301", then "030", then "03", and
  // returns the first one already placed.
  for (std::size_t length = code.size(); length > 0; --length) {
    // A length whose next byte continues a character would cut that character in half, so that
    // length is skipped.
    if (length < code.size() && isContinuationByte(code[length])) continue;
    const auto found = placed.find(code.substr(0, length));
    if (found != placed.end()) return found->second;
  }
  // No placed prefix: the row goes to the top level. This also happens to a department whose
  // parent the user may not see.
  return root;
}

// A missing attribute is stored as SQL Null. A present one, even when empty, is stored as quoted
// text.
std::string gradeValue(const FuncInput& input) {
  const std::optional<std::string> grade = input.findAttribute("strGradeID");
  return grade ? db::quoteLiteral(*grade) : "Null";
}

// Without ts it inserts; with ts it updates the row of that version. failureMessage is set before
// ts is parsed, so a ts that is not a row version raises the same message as a stale one.
std::string gradeSaveStatement(const FuncInput& input, const std::string& personCode, const char*& failureMessage) {
  const std::optional<std::string> ts = input.findAttribute("ts");
  if (!ts) {
    failureMessage = "Z7.Corvane.0046";
    return "Insert Into KX_PersonCtrl (strPersonCode,strGradeID) Values (" + db::quoteLiteral(personCode) + "," +
           gradeValue(input) + ")";
  }
  failureMessage = "Z7.Corvane.0117";
  const std::optional<RowVersion> version = RowVersion::parseSigned(*ts);
  if (!version) raiseMessage(failureMessage);
  // The version condition makes a stale ts match no row, and the caller then raises the update
  // message.
  return "Update KX_PersonCtrl Set strGradeID = " + gradeValue(input) +
         " Where strPersonCode = " + db::quoteLiteral(personCode) + " And " + version->condition();
}

RowStatement accountStatement(XmlNode row, const std::string& personCode) {
  // The account row is read through FuncInput. Update and delete also match strPersonCode, so a
  // GUID of another person's account touches no row.
  const FuncInput account(row);
  const std::string person = db::quoteLiteral(personCode);
  switch (rowOperation(row)) {
    case RowOperation::Insert:
      return {"Insert Into KX_PersonAcc (strPersonCode,strBankAcc,strBank,blnDefault) Values (" + person + "," +
                  db::quoteLiteral(account.optionalAttribute("strBankAcc")) + "," +
                  db::quoteLiteral(account.optionalAttribute("strBank")) + "," +
                  flagNumber(account.optionalAttribute("blnDefault")) + ")",
              "Z7.Corvane.0046"};
    case RowOperation::Update:
      return {"Update KX_PersonAcc Set blnDefault = " + flagNumber(account.optionalAttribute("blnDefault")) +
                  ",strBankAcc = " + db::quoteLiteral(account.optionalAttribute("strBankAcc")) +
                  ",strBank = " + db::quoteLiteral(account.optionalAttribute("strBank")) + " Where " +
                  rowVersion(row).condition() + " And GUID = " + db::quoteLiteral(account.optionalAttribute("GUID")) +
                  " And strPersonCode = " + person,
              "Z7.Corvane.0047"};
    case RowOperation::Delete:
      return {"Delete KX_PersonAcc Where GUID = " + db::quoteLiteral(account.optionalAttribute("GUID")) + " And " +
                  rowVersion(row).condition() + " And strPersonCode = " + person,
              "Z7.Corvane.0047"};
  }
  // Reached for a row operation the switch does not name, after any earlier rows have already run.
  raiseMessage("Z7.Corvane.0048");
}

// An account entered twice for a person is told by its own message.
std::string accountErrorText(const RuntimeError& error) {
  return constraintText(error.description(), kAccountConstraints);
}

void checkOneDefaultAccount(db::Connection& connection, const std::string& personCode) {
  // Called after each written row: more than one default account for the person raises.
  if (sql::count(connection, "Select Count(*) From KX_PersonAcc Where strPersonCode = " + db::quoteLiteral(personCode) +
                                 " And blnDefault = 1") > 1) {
    raiseMessage("Z7.Corvane.0118");
  }
}

}  // namespace

const FrameSettings CPerson::kFrame{.className = "CPerson", .rightCode = "KX0105"};
const std::span<const FuncEntry<CPerson>> CPerson::kFuncs{kFuncTable};

bool CPerson::getDepart(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    // Empty rights mean no Where clause, so every department is shown. Otherwise the allowed list
    // is spliced into In (...).
    const std::string allowed = GetRowAuth(call.login, "department");
    db::Recordset rs =
        sql::open(call.connection, "Select cDepCode,cDepName,iDepGrade,bDepEnd From Department" +
                                       (allowed.empty() ? std::string() : " Where cDepCode In (" + allowed + ")") +
                                       " Order By cDepCode");
    // The reply starts as an empty list with layout attributes, and the rows are added to it.
    loadReply(call.reply, "<list x='10' y='50' w='200' h='380' f='14'></list>");
    const XmlNode root = call.reply.documentElement();
    // Placed rows by code. Because rows come in code order, a parent is placed ahead of the codes
    // that begin with it, and treeParent finds it.
    std::map<std::string, XmlNode> placed;
    for (; !rs.eof(); rs.moveNext()) {
      const std::string code = NullToStr(rs.field("cDepCode").value());
      XmlNode row = treeParent(placed, code, root).appendElement("row");
      row.setAttribute("id", code);
      row.setAttribute("name", "(" + code + ")" + NullToStr(rs.field("cDepName").value()));
      // The leaf attribute is set only when bDepEnd is true.
      if (NullToBool(rs.field("bDepEnd").value())) row.setAttribute("leaf", "1");
      // The row is recorded so that later codes beginning with this one nest under it.
      placed.emplace(code, row);
    }
    return true;
  });
}

bool CPerson::getPerList(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string department = personInput(call).optionalAttribute("strDepCode");
    const std::string allowed = GetRowAuth(call.login, "person");
    // Left takes the character count of the department code, so a department matches itself and
    // every code that begins with it. An empty code gives Left(...,0), which matches every person
    // with a department; a person without one yields Null and is left out.
    db::Recordset rs = sql::open(
        call.connection,
        "Select Department.cDepCode,Department.cDepName,Person.cPersonCode,Person.cPersonName From Department Right Outer Join Person On Department.cDepCode = Person.cDepCode Where " +
            (allowed.empty() ? std::string() : "Person.cPersonCode In (" + allowed + ") And ") +
            "Left(Department.cDepCode," + std::to_string(characterCount(department)) +
            ") = " + db::quoteLiteral(department) + " Order By Person.cPersonCode");
    replyRows(call.reply, "Rows", rs);
    return true;
  });
}

bool CPerson::getPerBas(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string personCode = personInput(call).optionalAttribute("strPersonCode");
    // The outer joins let a person without a KX_PersonCtrl row still answer, with empty grade and
    // ts.
    db::Recordset rs = sql::open(
        call.connection,
        "Select Person.cPersonCode As strPersonCode,KX_PersonCtrl.strGradeID,Cast(KX_PersonCtrl.ts As money) As ts,Grades.strEIName,Person.cPersonName,Department.cDepName,Person.cPersonEmail,Person.cPersonPhone From Person Left Outer Join Department On Person.cDepCode = Department.cDepCode Left Outer Join KX_PersonCtrl On KX_PersonCtrl.strPersonCode = Person.cPersonCode Left Outer Join (Select strEICode,strEIName From KX_EISet_NUStand Where intEICode = 1) Grades On Grades.strEICode = KX_PersonCtrl.strGradeID Where Person.cPersonCode = " +
            db::quoteLiteral(personCode));
    // Only a person code with no Person row raises.
    if (rs.eof()) raiseMessage("Z7.Corvane.0116");
    loadReply(call.reply, RsToRowXml(rs));
    return true;
  });
}

bool CPerson::savePerBas(FuncCall& call) {
  return kMembers.answer(call.reply, "recordEdit", [&] {
    const FuncInput input = personInput(call);
    const std::string personCode = input.optionalAttribute("strPersonCode");
    // The person is checked before anything is written.
    checkPersonExists(call.connection, personCode);
    const char* failureMessage = nullptr;
    const std::string statement = gradeSaveStatement(input, personCode, failureMessage);
    // The failure message comes from gradeSaveStatement: the insert message or the stale-version
    // message.
    if (sql::execute(call.connection, statement) != 1) raiseMessage(failureMessage);
    // Runs after the write with the same person code. The tests show that a row left with no grade
    // and no limit is removed.
    cleanUpPersonCtrl(call.connection, personCode);
    // Answers with the grade as it is stored now.
    return getPerBas(call);
  });
}

bool CPerson::getPerAcc(FuncCall& call) {
  return kMembers.answer(call.reply, "recordGet", [&] {
    const std::string personCode = personInput(call).optionalAttribute("strPersonCode");
    db::Recordset rs = sql::open(
        call.connection,
        "Select strPersonCode,strBankAcc,strBank,blnDefault,Cast(ts As money) As ts,GUID From KX_PersonAcc Where strPersonCode = " +
            db::quoteLiteral(personCode) + " Order By strBank");
    replyRows(call.reply, "Rows", rs);
    return true;
  });
}

bool CPerson::savePerAcc(FuncCall& call) {
  return kMembers.answer(
      call.reply, "recordEdit",
      [&] {
        const FuncInput input = personInput(call);
        const std::string personCode = input.optionalAttribute("strPersonCode");
        checkPersonExists(call.connection, personCode);
        // Every child element of the input is one account row, handled in document order.
        for (const XmlNode row : input.elements("*")) {
          const RowStatement statement = accountStatement(row, personCode);
          if (sql::execute(call.connection, statement.sql) != 1) raiseMessage(statement.failureMessage);
          // The check runs after each row, not once at the end, so the order of rows matters.
          // Clearing the old default and then setting the new one passes, while setting first
          // raises at the first row.
          checkOneDefaultAccount(call.connection, personCode);
        }
        return getPerAcc(call);
      },
      accountErrorText);
}

}  // namespace corvane
