#include "approval/LoanCheques.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Locale.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "request/Messages.h"
#include "request/RequestTransaction.h"
#include "request/RowXml.h"
#include "support/CaseAccount.h"

namespace corvane {
namespace {

constexpr const char* kLoan = "{3A6F0C21-5B1E-4C8A-9D01-000000000001}";  // JK2026010001, 人民币

struct ChequeCase {
  const char* name;
  std::vector<const char*> setup;
  const char* loan;
  std::vector<const char*> messages;  // ids, each with the voucher number
  const char* book;                   // cn_id|cCode|mc of the book's rows, in number order
  const char* failure = nullptr;      // the description of the database error that ends the approval
};

// The loan's second line (bank 01) paid by cheque ('2' is the bill settle style) with a prepaid
// amount; the payment setting of bank 01 in 人民币 covers it.
constexpr const char* kChequeLine =
    "UPDATE KX_LoanVouch_Sub SET strBalanceID = '2', dblPreMoney = 1234.567 WHERE strBillID = 'ZZ0106001'";
constexpr const char* kSecondChequeLine =
    "UPDATE KX_LoanVouch_Sub SET strBalanceID = '2', dblPreMoney = 10, strBillID = NULL, strPayBankID = '01' WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' AND strBalanceID = '1'";

// clang-format off
const ChequeCase kCases[] = {
    {"no bill-settled line", {}, "{3A6F0C21-5B1E-4C8A-9D01-000000000002}", {}, ""},
    {"a bill-settled line without prepaid amount", {"UPDATE KX_LoanVouch_Sub SET strBalanceID = '2'"}, kLoan, {}, ""},
    {"registered, the amount rounded to cents", {kChequeLine}, kLoan, {}, "ZZ0106001|1002|1234.57;"},
    // Half cents round away from zero; in binary 1.005 times 100 falls just below 100.5 and lost
    // the cent.
    {"a half cent rounds away from zero: 1.005",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET dblPreMoney = 1.005 WHERE strBillID = 'ZZ0106001'"}, kLoan, {},
     "ZZ0106001|1002|1.01;"},
    {"a half cent rounds away from zero: 2.675",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET dblPreMoney = 2.675 WHERE strBillID = 'ZZ0106001'"}, kLoan, {},
     "ZZ0106001|1002|2.68;"},
    {"a half cent rounds away from zero: 1234.565",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET dblPreMoney = 1234.565 WHERE strBillID = 'ZZ0106001'"}, kLoan, {},
     "ZZ0106001|1002|1234.57;"},
    {"a refund's half cent rounds away from zero",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET dblPreMoney = -1.005 WHERE strBillID = 'ZZ0106001'"}, kLoan, {},
     "ZZ0106001|1002|-1.01;"},
    {"a line without cheque number is reported, the other registered", {kChequeLine, kSecondChequeLine}, kLoan,
     {"Z7.Corvane.0182"}, "ZZ0106001|1002|1234.57;"},
    {"no payment setting", {kChequeLine, "DELETE FROM KX_PzSet_OP"}, kLoan, {"Z7.Corvane.0183"}, ""},
    // A number stored with blanks around it (before saves trimmed them) is registered trimmed; one of
    // blanks alone is no number; one that cannot be a cheque number ends the approval.
    {"a number stored with blanks is registered trimmed",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET strBillID = '\t ZZ0106001 ' WHERE strBillID = 'ZZ0106001'"},
     kLoan, {}, "ZZ0106001|1002|1234.57;"},
    {"a number of blanks alone is none",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET strBillID = '  ' WHERE strBillID = 'ZZ0106001'"}, kLoan,
     {"Z7.Corvane.0182"}, ""},
    {"a full-width number ends the approval",
     {kChequeLine, "UPDATE KX_LoanVouch_Sub SET strBillID = 'ZZ０１' WHERE strBillID = 'ZZ0106001'"}, kLoan, {}, "",
     "支票号ZZ０１含有全角字符，请用半角字母和数字填写。"},
    // A settings table that cannot be read is no missing setting: recording the cheques ends with
    // the database's error, and the approval with them.
    {"the payment settings cannot be read", {kChequeLine, "DROP TABLE KX_PzSet_OP"}, kLoan, {}, "",
     "Invalid object name 'KX_PzSet_OP'."},
};
// clang-format on

std::string bookRows(db::Connection& connection) {
  db::Recordset rs;
  rs.open("Select cn_id, cCode, mc From ChequeBook Order By cn_id", connection);
  std::string rows;
  for (; !rs.eof(); rs.moveNext()) {
    rows += CStr(rs.field(0).value()) + "|" + CStr(rs.field(1).value()) + "|" + CStr(rs.field(2).value()) + ";";
  }
  return rows;
}

// The cheques recorded in the approval's transaction, then registered after its commit; the
// approval's transaction is rolled back when recording them fails.
std::string approveAndRegister(LoginContext& login, db::Connection& connection, const std::string& loan) {
  LoanCheques cheques;
  {
    RequestTransaction approval(connection);
    cheques = queueLoanCheques(login, connection, loan);
    approval.commit();
  }
  return RegisterLoanCheques(login, connection, cheques);
}

TEST(RegisterLoanCheques, RegistersTheBillSettledLinesAndReportsTheOthers) {
  const std::string previousLocale = gLocaleID;
  gLocaleID = "zh-CN";
  for (const ChequeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CaseAccount account;
    for (const char* sql : c.setup) account.execute(sql);
    const auto login = account.logIn();
    db::Connection connection;
    connection.open(account.connectString());
    std::string expected;
    for (const char* id : c.messages) expected += GetResString(id, "", "JK2026010001");
    if (c.failure != nullptr) {
      try {
        approveAndRegister(*login, connection, c.loan);
        ADD_FAILURE() << "recording the cheques did not fail";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.description(), c.failure);
      }
    } else {
      EXPECT_EQ(approveAndRegister(*login, connection, c.loan), expected);
    }
    EXPECT_EQ(bookRows(connection), c.book);
    // Each cheque is registered and gone from the queue, or was never queued.
    EXPECT_EQ(account.scalar("Select Count(*) From KX_ChequeQueue"), "0");
  }
  gLocaleID = previousLocale;
}

}  // namespace
}  // namespace corvane
