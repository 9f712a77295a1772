/*
 * Serves the pub functions that read host data for the web pages. Each public function does its
 * work inside pub::kMembers.answer under a name, and the lambda either writes the reply and
 * returns true or throws. Most build a fixed or quoted SELECT and pass it to rowsReply, which
 * wraps the recordset's row XML in <rows>. hlGet writes a single <hl> element, and selectGet runs
 * the client's own text only after requireReadOnlyQuery accepts it.
 */
#include "core/PubReference.h"

#include <vector>

#include "host/LoginContext.h"
#include "host/ReferServerQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/PubCommon.h"
#include "request/RequestFrame.h"
#include "request/RowXml.h"
#include "request/SqlGateway.h"
#include "request/SqlText.h"
#include "request/Values.h"
#include "vouchers/HomeCurrency.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// Loads "<rows>" + the rows of `tsql` + "</rows>" into the reply.
bool rowsReply(FuncCall& call, const std::string& tsql, std::string_view declaration = "") {
  db::Recordset rs = sql::open(call.connection, tsql);
  if (!rs.isOpen()) {
    // A statement that yields no open recordset becomes an error thrown out to answer, not an
    // empty <rows> reply.
    throw RuntimeError(errnum::kDbStatement, "The statement returns no rows.");
  }
  loadReply(call.reply, std::string(declaration) + "<rows>" + RsToRowXml(rs) + "</rows>");
  return true;
}

}  // namespace

bool accGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "accGet", [&] {
    return rowsReply(
        call,
        "SELECT csysid,cname,ctype,cvalue,cdefault FROM AccInformation where csysid IN ('AA','GL','KX') OR cName IN ('dNBFirstDate','dNBStartDate','dNBStartDatePeriod','dBMFirstDate','dBMNatureDate','dBMPeriodDate')");
  });
}

bool accGet2(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "accGet2", [&] {
    return rowsReply(call, "SELECT cSysID,cID,cName,cType,cValue,cDefault FROM AccInformation where csysid IN ('AA')");
  });
}

bool authGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "authGet", [&] {
    // The first user element names the user, even when empty; without one, the login's user.
    const std::vector<XmlNode> users = pub::input(call.func).at("in").elements("user");
    // Both uses of the user go through quoteLiteral, so an apostrophe in the input stays inside
    // the literal. An empty <user/> names the empty user and yields no rows.
    const std::string user = quoteLiteral(users.empty() ? call.login.UserId() : users.front().text());
    return rowsReply(
        call, "SELECT lower(cauth_id) as name FROM UA_HoldAuth WHERE cAcc_Id=" + quoteLiteral(call.login.AccountId()) +
                  " AND iYear=" + SqlNum(call.login.LoginYear()) + " AND (iIsUser=1 AND cUser_Id = " + user +
                  " OR iIsUser=0 AND cUser_Id IN (SELECT cGroup_Id FROM UA_Role WHERE cUser_Id= " + user + "))");
  });
}

bool currencyGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "currencyGet", [&] {
    return rowsReply(call, "select cexch_name,cexch_code,bcal,idec,nerror,iotherused FROM foreigncurrency");
  });
}

bool hlGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "currencyGet", [&] {
    const FuncInput in = pub::input(call.func).at("in");
    const std::string currency = in.text("exchname");
    const std::string dateText = in.text("curdate");
    std::string rate;
    // An unknown currency skips accountRate and leaves rate empty, so the reply is <hl></hl>.
    if (sql::exists(call.connection, "select * from foreigncurrency where cexch_name=" + quoteLiteral(currency))) {
      // An empty curdate means the login date. Text that CDate cannot read throws, which the tests
      // see as error 13.
      const DateTime date = dateText.empty() ? call.login.LoginDate() : CDate(Variant(dateText));
      rate = accountRate(call.connection, call.login, currency, date);
    }
    loadReply(call.reply, std::string(kXmlDeclaration) + "<hl>" + XmlEncode(rate) + "</hl>");
    return true;
  });
}

bool selectGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "selectGet", [&] {
    const std::string tsql = pub::input(call.func).at("in").text("sql");
    // The check runs on the text after FixSqlText, and a refusal throws before anything is sent to
    // the connection.
    requireReadOnlyQuery(FixSqlText(tsql));
    db::Recordset rs = sql::openReadOnly(call.connection, tsql);
    loadReply(call.reply, std::string(kXmlDeclaration) + "<rows>" + RsToRowXml(rs) + "</rows>");
    return true;
  });
}

}  // namespace corvane
