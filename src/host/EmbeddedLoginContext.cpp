/*
 * Logs a user into one account folder and answers the login's questions from that account's system
 * database. logIn builds the object, records the system database's file identity, checks the
 * password, and then reads the account, period, group membership and ADMIN right. All of this runs
 * over one pooled connection kept for the login's life. Rights go through statementsOf, which
 * writes each right's SQL once per code and year, and then on to TakenRights, which is handed the
 * key, the connection and an insert or delete statement. held_ lists the keys this login took, for
 * release and for the destructor.
 */
#include "host/EmbeddedLoginContext.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "host/Host.h"
#include "host/TakenRights.h"
#include "platform/com/AsciiText.h"
#include "platform/com/JoinedText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/AccountFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// Takes the system clock floored to whole days, which is the UTC calendar day. It is the default
// login date and the day a right's row is stamped with.
DateTime today() {
  const auto now = std::chrono::system_clock::now();
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(now)};
  DateTime result;
  result.year = static_cast<int>(date.year());
  result.month = static_cast<int>(static_cast<unsigned>(date.month()));
  result.day = static_cast<int>(static_cast<unsigned>(date.day()));
  return result;
}

// The device and inode of the account's system database, which holds the taken rights.
std::string systemFileIdentity(const std::filesystem::path& account) {
  struct stat status {};
  // When the file cannot be stat'ed, the folder path stands as the identity, so a key can still be
  // formed.
  if (::stat(db::AccountFiles{account}.system().c_str(), &status) != 0) return account.string();
  // Device and inode name the file itself, and stat follows links, so two paths to one database
  // give one identity.
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

bool isChinese(const std::string& locale) { return locale.size() >= 2 && toLowerAscii(locale[0]) == 'z'; }

}  // namespace

std::unique_ptr<EmbeddedLoginContext> EmbeddedLoginContext::logIn(const LoginOptions& options) {
  // Uses new rather than make_unique because the constructor is private.
  std::unique_ptr<EmbeddedLoginContext> login(new EmbeddedLoginContext(options));
  // The identity must be set before readAccount, because its ADMIN check builds a TakenRights key
  // from systemFiles_. The password is checked before any account data is read.
  login->systemFiles_ = systemFileIdentity(options.account);
  login->checkPassword(options.password);
  login->readAccount(options.year);
  return login;
}

EmbeddedLoginContext::EmbeddedLoginContext(const LoginOptions& options)
    : account_(options.account),
      locale_(options.locale),
      userId_(options.user),
      loginDate_(options.date.value_or(today())),
      host_(options.host != nullptr ? options.host : &EmbeddedHost::instance()) {}

Host& EmbeddedLoginContext::host() const { return *host_; }

EmbeddedLoginContext::~EmbeddedLoginContext() {
  // Only the keys still in held_ are passed to forget. No DELETE runs here, so the UA_Task rows
  // this login took stay behind.
  for (const TakenRights::Key& key : held_) TakenRights::shared().forget(key);
}

std::string EmbeddedLoginContext::ConnectString() const { return "Data Source=" + quoteLiteral(account_.string()); }

// Inside a request the connection reads each schema version once, as the request's own
// connection does; a version read for one request never stands for the next.
db::Connection& EmbeddedLoginContext::systemConnection() {
  // Acquired on first use and kept; every query of the login goes through this one connection.
  if (!connection_) connection_ = db::ConnectionPool::shared().acquire(ConnectString());
  if (const std::uint64_t request = db::servedRequest(); request != schemaReadsFor_) {
    // When the served request changes, the old scope ends first. Request 0 means no request is
    // being served, so no scope is opened for it.
    requestSchemaReads_.reset();
    if (request != 0) requestSchemaReads_.emplace(*connection_);
    schemaReadsFor_ = request;
  }
  return *connection_;
}

void EmbeddedLoginContext::checkPassword(const std::string& password) {
  db::Recordset user;
  user.open("SELECT cUser_Name,cPassword FROM vqsystem..UA_User WHERE cUser_ID=" + quoteLiteral(userId_),
            systemConnection());
  // Unknown user and wrong password give the same text, so the answer does not reveal which one
  // failed.
  const char* const refusal = isChinese(locale_) ? "用户名或口令错误。" : "Wrong user or password.";
  if (user.eof()) raiseBusiness(refusal);
  const Variant& stored = user.field("cPassword").value();
  // A NULL stored password is matched as an empty string.
  if (!host().passwordCodec()->matches(stored.isNull() ? std::string() : CStr(stored), password)) {
    raiseBusiness(refusal);
  }
  userName_ = CStr(user.field("cUser_Name").value());
}

void EmbeddedLoginContext::readAccount(std::optional<std::int16_t> year) {
  db::Connection& connection = systemConnection();
  db::Recordset account;
  // Only the first row by cAcc_ID is read.
  account.open("SELECT cAcc_ID,cAcc_Name,iYear FROM vqsystem..UA_Account Order By cAcc_ID", connection);
  if (account.eof()) raiseBusiness("The folder holds no account: " + account_.string());
  accountId_ = CStr(account.field("cAcc_ID").value());
  accountName_ = CStr(account.field("cAcc_Name").value());
  // An explicit year wins over the account's iYear.
  year_ = year.value_or(CInt(account.field("iYear").value()));

  db::Recordset period;
  period.open("SELECT iID FROM vqsystem..UA_Period WHERE cAcc_ID=" + quoteLiteral(accountId_) +
                  " AND iYear=" + std::to_string(year_) + " AND dBegin<=" + quoteLiteral(loginDate_.toSqlString()) +
                  " AND dEnd>=" + quoteLiteral(loginDate_.toSqlString()),
              connection);
  // Without a period covering the login date, period_ keeps its default of 1. A row with iID 3
  // whose dBegin and dEnd enclose 2026-03-15 gives 3.
  if (!period.eof()) period_ = CInt(period.field("iID").value());

  db::Recordset groups;
  groups.open("SELECT Count(*) AS n FROM vqsystem..UA_Role WHERE cUser_id=" + quoteLiteral(userId_), connection);
  // Any UA_Role row for the user makes it a group user.
  isGroupUser_ = CLng(groups.field("n").value()) > 0;
  // ADMIN goes through the same count, where the IN list becomes ('ADMIN','ADMIN').
  isAdmin_ = holdsRight("ADMIN", year_);
}

EmbeddedLoginContext::RightStatements& EmbeddedLoginContext::statementsOf(const std::string& code, std::int16_t year) {
  // try_emplace builds the statements only the first time a code and year are asked for; later
  // calls reuse them.
  const auto [kept, added] = rightStatements_.try_emplace({code, year});
  RightStatements& statements = kept->second;
  if (added) {
    const std::string user = quoteLiteral(userId_);
    const std::string right = quoteLiteral(code);
    const std::string account = quoteLiteral(accountId_);
    const std::string yearText = std::to_string(year);
    statements.key = TakenRights::keyOf(systemFiles_, code, year, userId_);
    // Counts grants of the right or of ADMIN, either to the user itself (iIsUser=1) or to a group
    // the user belongs to through UA_Role (iIsUser=0).
    statements.holdCount =
        joined({"SELECT Count(*) AS n FROM vqsystem..UA_HoldAuth WHERE cAcc_ID=", account, " AND iYear=", yearText,
                " AND cAuth_ID IN (", right, ",'ADMIN') AND ((cUser_ID=", user,
                " AND iIsUser=1) OR (iIsUser=0 AND EXISTS (SELECT * FROM vqsystem..UA_Role r WHERE r.cUser_id=", user,
                " AND r.cgroup_id=UA_HoldAuth.cUser_ID)))"});
    statements.deleteRows = joined({"DELETE FROM vqsystem..UA_Task WHERE cAuth_ID=", right, " AND cAcc_ID=", account,
                                    " AND iYear=", yearText, " AND cUser_ID=", user});
  }
  return statements;
}

const std::string& EmbeddedLoginContext::insertRowOf(RightStatements& statements, const std::string& code,
                                                     std::int16_t year) const {
  const DateTime day = today();
  // Rebuilt when the day has changed since it was written, so dTakenAt is the day of this take and
  // not of the first one.
  if (statements.insertRow.empty() || statements.insertDay != day) {
    statements.insertDay = day;
    statements.insertRow = joined({"INSERT INTO vqsystem..UA_Task (cAuth_ID,cAcc_ID,iYear,cUser_ID,dTakenAt) VALUES (",
                                   quoteLiteral(code), ",", quoteLiteral(accountId_), ",", std::to_string(year), ",",
                                   quoteLiteral(userId_), ",", quoteLiteral(day.toSqlString()), ")"});
  }
  return statements.insertRow;
}

// A right is held by the user itself, by one of its groups, or through the right ADMIN.
bool EmbeddedLoginContext::holdsRight(const std::string& code, std::int16_t year) {
  db::Recordset held;
  // The count runs at every call, so a grant changed while the login lives counts from the next
  // check.
  held.open(statementsOf(code, year).holdCount, systemConnection());
  return CLng(held.field("n").value()) > 0;
}

bool EmbeddedLoginContext::takeRight(const std::string& code, std::int16_t year) {
  // A right that is not granted is refused before TakenRights is touched.
  if (!holdsRight(code, year)) return false;
  RightStatements& statements = statementsOf(code, year);
  TakenRights::shared().take(statements.key, systemConnection(), insertRowOf(statements, code, year));
  // Adds one entry per successful take, so taking twice adds two entries and each release removes
  // one.
  held_.push_back(statements.key);
  return true;
}

bool EmbeddedLoginContext::releaseRight(const std::string& code, std::int16_t year) {
  const RightStatements& statements = statementsOf(code, year);
  auto holding = TakenRights::Holding::Unknown;
  // The holding is Counted when this login took the key and still lists it, otherwise Unknown.
  // Either way, TakenRights's answer becomes the result.
  if (const auto held = std::find(held_.begin(), held_.end(), statements.key); held != held_.end()) {
    held_.erase(held);
    holding = TakenRights::Holding::Counted;
  }
  return TakenRights::shared().release(statements.key, systemConnection(), statements.deleteRows, holding);
}

std::string EmbeddedLoginContext::refusalText(const std::string& code) const {
  return isChinese(locale_) ? "用户 " + userId_ + " 没有功能权限 " + code + "。"
                            : "The user " + userId_ + " does not hold the right " + code + ".";
}

void EmbeddedLoginContext::RequestTask(const std::string& code, bool take, std::int16_t year, bool& ok) {
  ok = take ? takeRight(code, year) : releaseRight(code, year);
  if (ok) return;
  // Only failures set the text; a success leaves an earlier text in place until ResetTaskState
  // clears it.
  lastErrorText_ =
      take ? refusalText(code)
           : (isChinese(locale_) ? "功能权限 " + code + " 未被占用。" : "The right " + code + " was not taken.");
}

void EmbeddedLoginContext::QueryLock(std::int32_t kind, const std::string& module, std::int16_t year, bool& locked,
                                     Variant& second) {
  db::Recordset lock;
  lock.open("SELECT bLocked FROM vqsystem..UA_ModuleLock WHERE iKind=" + std::to_string(kind) +
                " AND cSub_ID=" + quoteLiteral(module) + " AND iYear=" + std::to_string(year),
            systemConnection());
  // No lock row reads as unlocked.
  locked = !lock.eof() && CBool(lock.field("bLocked").value());
  // The second answer is always an empty Variant.
  second = Variant();
}

std::string EmbeddedLoginContext::MachineName() const { return "localhost"; }
std::string EmbeddedLoginContext::hostContextName() const { return "corvane"; }
std::string EmbeddedLoginContext::ConnectKeySuffix() const { return userId_; }

void EmbeddedLoginContext::ResolveConnectString(std::string& key) {
  // The expected key is the fixed connect-key text followed by the user id. Any other key is
  // answered with the failure text instead of a connection string.
  const std::string expected = std::string(kConnectKeyText) + ConnectKeySuffix();
  key = key == expected ? ConnectString() : "Connection lookup failed.";
}

}  // namespace corvane
