/*
 * Turns a loan's prepaid, bill-settled lines into queued cheques and later registers them.
 * queueLoanCheques maps each selected line, in AutoID order, to a LoanChequeLine that carries
 * either a refusal message or a queue number. RegisterLoanCheques sends the queue numbers of
 * message-free lines to registerQueuedCheques. It then merges the returned notices with the stored
 * messages in that same line order.
 */
#include "approval/LoanCheques.h"

#include <exception>

#include "host/LoginContext.h"
#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/ChequeNumbers.h"
#include "vouchers/ChequeQueue.h"
#include "vouchers/OPSubjectLookup.h"

namespace corvane {

namespace {

std::string chequeLinesSql(const std::string& loanGuid) {
  return "Select kx_loanvouch_sub.strBillID, kx_loanvouch_sub.strBalanceID, kx_loanvouch_sub.strPayBankID, kx_loanvouch_sub.dblPreMoney, kx_loanvouch.strTypeCode, kx_loanvouch.strVouchID, kx_loanvouch.strbill, kx_loanvouch.strUsed, department.cDepName, person.cPersonName From kx_loanvouch_sub Inner Join kx_loanvouch On kx_loanvouch_sub.MGuid = kx_loanvouch.GUID Left Join settlestyle On kx_loanvouch_sub.strBalanceID = settlestyle.csscode Left Join department On kx_loanvouch.strDepartID = department.cDepCode Left Join person On kx_loanvouch.strLoanID = person.cPersonCode where kx_loanvouch_sub.MGuid = " +
         db::quoteLiteral(loanGuid) +
         " and IsNull(kx_loanvouch_sub.dblpremoney, 0) <> 0 and isnull(settlestyle.bssflag,0)=1 Order By kx_loanvouch_sub.AutoID";
}

std::string text(const db::Recordset& rs, const char* name) { return NullToStr(rs.field(name).value()); }

LoanChequeLine queueLine(LoginContext& login, db::Connection& connection, const std::string& loanGuid,
                         const db::Recordset& line) {
  const std::string voucher = text(line, "strVouchID");
  const std::string chequeNumber = normalisedChequeNumber(text(line, "strBillID"));
  // A number that normalises to empty, such as one of blanks only, becomes message 0182 and is
  // never queued.
  if (chequeNumber.empty()) return {voucher, GetResString("Z7.Corvane.0182", "", voucher)};
  const std::string account = GetPzSetSubject(connection, text(line, "strTypeCode"), text(line, "strBalanceID"),
                                              text(line, "strPayBankID"), text(line, "strbill"));
  if (account.empty()) return {voucher, GetResString("Z7.Corvane.0183", "", voucher)};
  const QueuedCheque cheque{.source = loanGuid,
                            .noWrite = true,
                            .accountCode = account,
                            .chequeNumber = chequeNumber,
                            .settleStyle = text(line, "strBalanceID"),
                            .amount = rounded(currencyOf(line.field("dblPreMoney").value()), 2),
                            .billDate = login.LoginDate(),
                            .remark = text(line, "strUsed"),
                            .department = text(line, "cDepName"),
                            .person = text(line, "cPersonName"),
                            .payee = "",
                            .writer = login.UserName()};
  // The message stays empty and `queued` holds the number queueCheque returns.
  return {voucher, "", queueCheque(connection, cheque)};
}

// The messages of the lines not registered: theirs, or 0181 with the book's notice.
std::string messagesOf(const LoanCheques& cheques, const std::vector<ChequeRegistration>& registrations) {
  std::string messages;
  // The iterator advances only for lines without a message, so the k-th such line pairs with the
  // k-th registration. This needs registrations in the order of `queued`, at least one per such
  // line. Lines [A with 0182, B, C] and registrations [no notice, notice n] give 0182 for A plus
  // 0181 for C with n.
  auto registration = registrations.begin();
  for (const LoanChequeLine& line : cheques) {
    if (!line.message.empty()) {
      messages += line.message;
    } else if (const std::string& notice = (registration++)->notice; !notice.empty()) {
      messages += GetResString("Z7.Corvane.0181", "", line.voucher, notice);
    }
  }
  return messages;
}

}  // namespace

LoanCheques queueLoanCheques(LoginContext& login, db::Connection& connection, const std::string& loanGuid) {
  LoanCheques cheques;
  for (db::Recordset lines = sql::openReadOnly(connection, chequeLinesSql(loanGuid)); !lines.eof(); lines.moveNext()) {
    cheques.push_back(queueLine(login, connection, loanGuid, lines));
  }
  return cheques;
}

std::string RegisterLoanCheques(LoginContext& login, db::Connection& connection, const LoanCheques& cheques) {
  std::vector<long> queued;
  for (const LoanChequeLine& line : cheques) {
    // Lines carrying a message were never queued, so only the others are passed on for
    // registration.
    if (line.message.empty()) queued.push_back(line.queued);
  }
  const std::vector<ChequeRegistration> registrations = registerQueuedCheques(login, connection, queued);
  try {
    return messagesOf(cheques, registrations);
  } catch (const RuntimeError& error) {
    if (error.description().empty()) return GetResString("Z7.Corvane.0184", "", std::to_string(error.number()));
    return GetResString("Z7.Corvane.0365", "", error.description());
  } catch (const std::exception& error) {
    return GetResString("Z7.Corvane.0365", "", error.what());
  }
}

}  // namespace corvane
