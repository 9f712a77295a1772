/*
 * Small helpers for the person members' saves: reading the request's input element, turning sent
 * flags into bits, refusing unknown persons and deleting a settings row left empty after a save.
 */
#include "settings/PersonSql.h"

#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

FuncInput personInput(const FuncCall& call) {
  const std::vector<XmlNode> inputs = FuncInput(call.func).at("in").elements("*");
  if (inputs.empty()) raiseObjectMissing("The request has no input element.");
  // Only the first element is read; any further elements under in are ignored.
  return FuncInput(inputs.front());
}

std::string flagNumber(const std::string& text) {
  if (text.empty()) return "0";
  return CBool(Variant(text)) ? "1" : "0";
}

void checkPersonExists(db::Connection& connection, const std::string& personCode) {
  if (!sql::exists(connection, "select cpersonname from person where cpersoncode=" + SqlStr(Variant(personCode)))) {
    raiseMessage("Z7.Corvane.0072", personCode);
  }
}

void cleanUpPersonCtrl(db::Connection& connection, const std::string& personCode) {
  const std::string code = db::quoteLiteral(personCode);
  // The affected count is not checked, so a person with no row, or with a row still in use, passes
  // without error.
  sql::execute(
      connection,
      "IF EXISTS(SELECT TOP 1 strPersonCode FROM KX_PersonCtrl where isnull(blnday,0)=0 and isnull(blnnumber,0)=0 and isnull(blnmoney,0)=0 and strgradeid is null and strpersoncode=" +
          code + ") delete from KX_PersonCtrl where strpersoncode=" + code);
}

}  // namespace corvane
