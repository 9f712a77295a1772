/*
 * Takes and removes the voiding lock rows in gl_mvocontrol. lockKey builds one Where clause from
 * system, type word and number, and both the existence check and the delete use it, so they match
 * the same row. LockPZ checks for a lock first and inserts only when there is none, inside the
 * caller's transaction. UnLockPZ deletes the row and turns any runtime error into false.
 */
#include "posting/LedgerVoucherLock.h"

#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"

namespace corvane {

namespace {

// The voucher type word is compared as a national literal: type words are often Chinese.
std::string lockKey(const std::string& SysID, const std::string& outSign, const std::string& iVouchNo) {
  return " Where coutsysname = " + db::quoteLiteral(SysID) + " And coutsign = N" + db::quoteLiteral(outSign) +
         " And coutno_id = " + db::quoteLiteral(iVouchNo);
}

bool lockExists(db::Connection& connection, const std::string& key) {
  const db::Recordset rs = sql::openReadOnly(connection, "Select Count(*) From gl_mvocontrol" + key);
  // Count(*) always returns exactly one row, so field 0 is read without an eof check. Any count
  // above zero means the voucher is already locked.
  return CLng(rs.field(0).value()) > 0;
}

}  // namespace

bool LockPZ(const LoginContext& login, db::Connection& connection, const std::string& SysID, const std::string& outSign,
            const std::string& iVouchNo, std::string& strErr) {
  if (lockExists(connection, lockKey(SysID, outSign, iVouchNo))) {
    strErr = GetResString("Z7.Corvane.0025");
    // raiseBusiness throws, so the insert below is never reached when a lock exists.
    raiseBusiness(strErr);
  }
  sql::execute(connection,
               "Insert Into gl_mvocontrol (coutsysname, coutsign, coutno_id, cauth, cuser, cmachine) Values (" +
                   db::quoteLiteral(SysID) + ", N" + db::quoteLiteral(outSign) + ", " + db::quoteLiteral(iVouchNo) +
                   ", N'作废凭证', " + db::quoteLiteral(login.UserName()) + ", " +
                   db::quoteLiteral(login.MachineName()) + ")");
  return true;
}

bool UnLockPZ(db::Connection& connection, const std::string& SysID, const std::string& outSign,
              const std::string& iVouchNo) {
  try {
    // The answer is true only when the delete affected at least one row.
    return sql::execute(connection, "Delete From gl_mvocontrol" + lockKey(SysID, outSign, iVouchNo)) > 0;
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace corvane
