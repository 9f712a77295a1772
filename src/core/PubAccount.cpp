/*
 * Implements the login-related public services, each run inside pub::kMembers.answer under its
 * procedure name. That call turns any exception thrown in the lambda into the error reply.
 * "edittimeget" resolves a folder text to the client package, refuses paths outside the client
 * folder, and answers the file's local change date. "ztinfoget" resolves the system database
 * through the login object and checks the user's password. It then lists the account-years held by
 * the user or the user's groups, with their periods. "menuget" and "ztget" build their replies
 * from the logged-in context, plus either the host's menu or the account's master data and period
 * bounds.
 */
#include "core/PubAccount.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/PubCommon.h"
#include "request/QueryBuilders.h"
#include "request/RequestFrame.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

namespace fs = std::filesystem;
using db::quoteLiteral;

// Error number for a missing package file; the tests expect it as "editTimeGet:53".
constexpr int kErrFileNotFound = 53;
// Passed to sql::connect for the login check's own connection to the system database.
constexpr int kLoginCheckTimeout = 60;

// Builds one attribute with a leading space so attributes can be chained after a tag name, e.g.
// attr("id", "001") gives " id='001'"; the value is XML-encoded, the name is not.
std::string attr(std::string_view name, const std::string& value) {
  return " " + std::string(name) + "='" + XmlEncode(value) + "'";
}

// --- edittimeget ---------------------------------------------------------------------------

bool isInside(const fs::path& path, const fs::path& folder) {
  // Walks the components of both paths in step; true only when every folder component matched and
  // the path still has at least one more, so /i/client/x is inside /i/client but /i/client itself
  // is not.
  const auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end() && pathAt != path.end();
}

fs::path packageFile(const std::string& folderText, const fs::path& clientFolder) {
  std::string folder = folderText;
  // Back slashes become slashes so a Windows-style folder text names the same path as the plain
  // one.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const fs::path file = fs::path(folder) / "client" / "data2.cab";
  // A relative or empty folder fails is_absolute. weakly_canonical resolves ".." and any symlinks
  // among existing components before the containment test, so "client/../elsewhere" or a link out
  // of the client folder is refused with kInvalidArgument (5 in the tests).
  if (!file.is_absolute() || !isInside(fs::weakly_canonical(file), fs::weakly_canonical(clientFolder))) {
    throw RuntimeError(errnum::kInvalidArgument,
                       "The folder " + folderText + " lies outside the installation's client folder.");
  }
  // Checked only after containment, so a folder inside the client folder without the package gives
  // 53 rather than 5; a directory named data2.cab also counts as missing.
  if (!fs::is_regular_file(file)) {
    throw RuntimeError(kErrFileNotFound, "File not found: " + file.string());
  }
  return file;
}

std::string lastChangeDate(const fs::path& file) {
  // The file's change time is converted from the file clock to the system clock, then to time_t,
  // for localtime_r.
  const auto changed = std::chrono::file_clock::to_sys(fs::last_write_time(file));
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::system_clock::duration>(changed));
  // The date is taken in the server's local time zone; tm_year counts from 1900 and tm_mon from 0,
  // so August 2005 arrives as 105 and 7 and becomes 2005 and 8.
  std::tm local{};
  localtime_r(&seconds, &local);
  DateTime date;
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  return DateToStr(Variant(date), "-");
}

// --- ztinfoget -----------------------------------------------------------------------------

std::string resolvedSystemConnection(LoginContext& lookup) {
  // The look-up key is the fixed key text plus the login object's suffix; ResolveConnectString
  // rewrites it in place into the connect string.
  std::string key = std::string(LoginContext::kConnectKeyText) + lookup.ConnectKeySuffix();
  lookup.ResolveConnectString(key);
  // The look-up is ended before the result is checked, so it is ended on failure too.
  lookup.EndConnectLookup();
  // A failed look-up is recognised only by "failed" in any case inside the resolved text, e.g.
  // "Lookup FAILED", and raises message 0335.
  if (toLowerAscii(key).find("failed") != std::string::npos) raiseMessageNumbered(0, "Z7.Corvane.0335");
  return key;
}

// The user's name, after the password typed matches the stored one (both trimmed, any case).
std::string checkedUserName(db::Connection& cn, const std::string& uid, const std::string& pwd,
                            const PasswordCodec& codec) {
  const db::Recordset user =
      sql::open(cn, "SELECT cUser_Name,cPassword FROM UA_User WHERE cUser_ID=" + quoteLiteral(uid));
  // An unknown user raises the same message, 0084, as a wrong password, so the reply does not tell
  // the two apart.
  if (user.eof()) raiseMessageNumbered(0, "Z7.Corvane.0084");
  const Variant& stored = user.field("cPassword").value();
  // A NULL stored password is handed to the codec as an empty text.
  if (!codec.matches(stored.isNull() ? std::string() : CStr(stored), pwd)) {
    raiseMessageNumbered(0, "Z7.Corvane.0084");
  }
  return NullToStr(user.field("cUser_Name").value());
}

// Returns the user's distinct group ids, each quoted and joined by commas (e.g. "'KXCLERK'"), or
// an empty text when the user has no role; accountQuery then uses its form without the IN list.
std::string groupList(db::Connection& cn, const std::string& uid) {
  db::Recordset groups = sql::open(cn, "select distinct cgroup_id from ua_role where cUser_id=" + quoteLiteral(uid));
  std::string list;
  for (; !groups.eof(); groups.moveNext()) {
    if (!list.empty()) list += ',';
    list += quoteLiteral(NullToStr(groups.field(0).value()));
  }
  return list;
}

// Unions the rights joined through ua_auth with the rights whose cauth_id is 'ADMIN', which match
// whatever ua_auth holds. UNION drops duplicate rows. The ordering by account and year is what
// accountYears relies on to group rows.
std::string accountQuery(const std::string& uid, const std::string& groups) {
  const std::string head =
      "(select distinct ua_holdauth.cacc_id,UA_Account.cAcc_Name,UA_HoldAuth.iYear,UA_Period.iID,UA_Period.dBegin,UA_Period.dEnd ";
  const std::string join =
      " INNER JOIN UA_Period ON UA_HoldAuth.cAcc_ID=UA_Period.cAcc_ID AND UA_HoldAuth.iYear=UA_Period.iYear) INNER JOIN UA_Account ON UA_HoldAuth.cAcc_id=UA_Account.cAcc_id ";
  const std::string user = quoteLiteral(uid);
  // Without groups, only rights held by the user personally (iIsuser=1) count.
  if (groups.empty()) {
    return head + " from ((ua_holdauth inner join ua_auth ON (ua_holdauth.cauth_id=ua_auth.cauth_id)) " + join +
           " where (ua_holdauth.cUser_id=" + user + " and iIsuser=1))" + " union " + head +
           " from ((ua_holdauth inner join ua_auth ON (ua_holdauth.cauth_id='ADMIN')) " + join +
           " where (ua_holdauth.cUser_id=" + user + " and iIsuser=1)) " +
           " order by ua_holdauth.cacc_id,ua_holdauth.iyear";
  }
  // With groups, rights held by any listed group (iIsuser=0) count as well as the user's own.
  const std::string where = " where ((ua_holdauth.cUser_id=" + user + " and iIsuser=1) " +
                            " or (ua_holdauth.cUser_id in (" + groups + ") and iIsuser=0)))";
  return head + " from ((ua_holdauth inner join ua_auth on (ua_holdauth.cauth_id=ua_auth.cauth_id)) " + join + where +
         " union " + head + " from ((ua_holdauth inner join ua_auth on (ua_holdauth.cauth_id='ADMIN')) " + join +
         where + " order by ua_holdauth.cacc_id,ua_holdauth.iyear";
}

// A date column in the server's text form of a date (2005-1-31).
std::string dateText(const Variant& value) {
  // Only a string that parses as a date is reformatted; every other value, NULL included, goes
  // through NullToStr unchanged.
  if (value.type() != VarType::String || !IsDate(value)) return NullToStr(value);
  return CStr(Variant(CDate(value)));
}

// Pads to at least two digits: period 1 gives "01", 12 stays "12".
std::string twoDigits(const Variant& value) {
  const std::string digits = std::to_string(CLng(value));
  return digits.size() < 2 ? "0" + digits : digits;
}

// Opens a <zt> each time the account or year changes and closes the previous one, adding one
// <period> per row. The rows must arrive sorted by account and year. The last <zt> is left open
// and closed by ztInfoGet.
std::string accountYears(db::Recordset& rows) {
  std::string text;
  std::string account;
  std::string year;
  bool open = false;
  for (; !rows.eof(); rows.moveNext()) {
    const std::string rowAccount = NullToStr(rows.field("cacc_id").value());
    const std::string rowYear = NullToStr(rows.field("iYear").value());
    // open is false only before the first row, so the first row always starts a <zt>.
    if (!open || rowAccount != account || rowYear != year) {
      if (open) text += "</zt>";
      account = rowAccount;
      year = rowYear;
      open = true;
      text += "<zt" + attr("id", account) + attr("name", NullToStr(rows.field("cAcc_Name").value())) +
              attr("year", year) + ">";
    }
    text += "<period" + attr("id", twoDigits(rows.field("iID").value())) +
            attr("dbegin", dateText(rows.field("dBegin").value())) +
            attr("dend", dateText(rows.field("dEnd").value())) + "/>";
  }
  return text;
}

// --- menuget and ztget ---------------------------------------------------------------------

std::string flag(bool value) { return value ? "1" : "0"; }

// After trimming spaces, "true" in any case or "1" is true; anything else, empty included, is
// false.
bool isTrueText(const std::string& text) {
  const std::string_view value = trimSpaces(text);
  return equalsIgnoringCase(value, "true") || value == "1";
}

// The attributes every account-context reply starts with.
std::string contextAttributes(const LoginContext& login) {
  return attr("caccname", login.AccountName()) + attr("cacc_id", login.AccountId()) +
         attr("ciyear", login.LoginYear()) + attr("cuserid", login.UserId()) + attr("cusername", login.UserName()) +
         attr("curdate", CStr(Variant(login.LoginDate()))) + attr("isadmin", flag(login.IsAdmin())) +
         attr("isgroup", flag(login.IsGroupUser()));
}

// The account's master data, named as the query names them.
constexpr std::string_view kAccountColumns[] = {"ccurcode",   "ccurname",   "cunitname", "cunitabbre",
                                                "cunitaddr",  "cunitzap",   "cunittel",  "cunitfax",
                                                "cunitemail", "cunittaxno", "iyear",     "imonth"};

// The select list is built from kAccountColumns, so field i of the result carries the name
// kAccountColumns[i]; both must stay in the same order.
std::string accountAttributes(db::Connection& cn, const std::string& accountId) {
  std::string columns;
  for (const std::string_view column : kAccountColumns) {
    if (!columns.empty()) columns += ',';
    columns += column;
  }
  const db::Recordset rs =
      sql::open(cn, "select " + columns + " from vqsystem..ua_account where cAcc_Id=" + quoteLiteral(accountId));
  std::string text;
  // When the account has no row, no master-data attributes are added and the reply still succeeds.
  if (rs.eof()) return text;
  for (int i = 0; i < rs.fieldCount(); ++i) {
    text += attr(kAccountColumns[i], NullToStr(rs.field(i).value()));
  }
  return text;
}

// The first day of the login year's first period ("dbegin") or the last day of its last ("dend").
// The account id is a text ("001") and is compared as one: unquoted it would be read as a number.
std::string periodBound(db::Connection& cn, const LoginContext& login, std::string_view column,
                        std::string_view direction) {
  // Style 120 with varchar(10) yields yyyy-mm-dd; ordering by iid ascending or descending picks
  // the first or last period, and the column name doubles as the attribute name.
  const db::Recordset rs =
      sql::open(cn, "select top 1 convert(varchar(10)," + std::string(column) +
                        ",120) from Vqsystem..UA_Period where cacc_id=" + quoteLiteral(login.AccountId()) +
                        " and iyear=" + SqlNum(login.LoginYear()) + " order by iid" + std::string(direction));
  // A year without periods yields no attribute at all.
  return rs.eof() ? std::string() : attr(column, NullToStr(rs.field(0).value()));
}

}  // namespace

std::filesystem::path clientFolderOf(const LoginContext& login) {
  // A connect string without "Data Source" gives an empty path here.
  const std::string account = db::connectionStringValue(login.ConnectString(), "Data Source").value_or("");
  return fs::absolute(fs::path(account)).parent_path() / "client";
}

bool editTimeGet(XmlNode node, XmlDocument& document, const std::filesystem::path& clientFolder) {
  return pub::kMembers.answer(document, "editTimeGet", [&] {
    const fs::path file = packageFile(pub::input(node).text("in"), clientFolder);
    loadReply(document, std::string(kXmlDeclaration) + "<edittime>" + lastChangeDate(file) + "</edittime>");
    return true;
  });
}

bool ztInfoGet(XmlNode node, XmlDocument& document, LoginContext& lookup) {
  return pub::kMembers.answer(document, "ztInfoGet", [&] {
    // The system connection is resolved before the input is read, so a failed look-up gives 0335
    // whatever the input holds.
    const std::string connectString = resolvedSystemConnection(lookup);
    const FuncInput in = pub::input(node).at("in");
    const std::string uid = in.text("uid");
    // Only the password is trimmed here; the user id is used as typed.
    const std::string pwd(trimSpaces(in.text("pwd")));
    in.element("sys");

    const auto connection = sql::connect(connectString, kLoginCheckTimeout);
    db::Connection& cn = *connection;
    // Switches to vqsystem so the unqualified UA_ tables in the following queries resolve there.
    sql::execute(cn, "use vqsystem");

    // The password is checked before any account query runs, so a refused user never gets an
    // account list.
    const std::string userName = checkedUserName(cn, uid, pwd, *lookup.host().passwordCodec());
    db::Recordset rows = sql::open(cn, accountQuery(uid, groupList(cn, uid)));
    // A valid user without any account-year is refused with 0085.
    if (rows.eof()) raiseMessageNumbered(0, "Z7.Corvane.0085");
    // The final "</zt>" closes the last account-year that accountYears leaves open.
    loadReply(document, std::string(kXmlDeclaration) + "<info><user" + attr("id", uid) + attr("name", userName) +
                            "/><zts>" + accountYears(rows) + "</zt></zts></info>");
    return true;
  });
}

bool menuGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "menuGet", [&] {
    const LoginContext& login = call.login;
    // Any exception from the host's navigator or its menu call becomes the error reply; the tests
    // expect 429 for a class that is not registered.
    const std::string menu =
        call.host()
            .navigator(call.connection)
            ->LoadMenu1(true, "KX", login.AccountId(), login.LoginYear(), login.UserId(), login.hostContextName());
    const bool alert = isTrueText(GetAccInfo("blnAutoAlert", call.connection, "KX"));
    loadReply(call.reply, std::string(kXmlDeclaration) + "<menu" + contextAttributes(login) +
                              attr("isalert", flag(alert)) + ">" + menu + "</menu>");
    return true;
  });
}

bool ztGet(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "ztGet", [&] {
    const LoginContext& login = call.login;
    // Attribute order is context, master data, then dbegin and dend.
    loadReply(call.reply, std::string(kXmlDeclaration) + "<ztinfo" + contextAttributes(login) +
                              accountAttributes(call.connection, login.AccountId()) +
                              periodBound(call.connection, login, "dbegin", "") +
                              periodBound(call.connection, login, "dend", " desc") + "/>");
    return true;
  });
}

// Writes no reply; the tests expect an empty one.
bool addLock(FuncCall&) { return true; }

}  // namespace corvane
