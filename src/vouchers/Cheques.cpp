/*
 * Registers one cheque in the cheque book through the components the login's host supplies. It
 * opens the cheque database, initialises the common object with the queued writer or else the
 * login's user, and hands the book an XML element for the normalised number. It then follows the
 * case the book answers: start, write, or only report. When a ChequeBookWrite is given, everything
 * runs in one transaction on the cheque database's connection, between its `before` check and its
 * `after` step, and is committed only once the book has succeeded; any raise rolls it back.
 * Failures never escape: the call answers false and leaves their description in `notice`.
 */
#include "vouchers/Cheques.h"

#include <exception>
#include <memory>
#include <optional>

#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "request/Messages.h"
#include "request/RequestTransaction.h"
#include "request/Values.h"
#include "vouchers/ChequeNumbers.h"

namespace corvane {

namespace {

// The book's answers to ZPControl.
enum ChequeCase {
  kChequeRefused = 1,
  kChequeNew = 2,
  // With case 3 nothing more is written; a notice says the cheque is already registered.
  kChequeWritten = 3,      // the book holds the cheque, registered: nothing more to do
  kChequeStartedOnly = 4,  // the book holds the cheque, started but not yet written
};

// Closes the database object on every way out; a failing close changes nothing.
class DatabaseCloser {
 public:
  // Holds a reference only; the database object stays owned by RegisterCheque's unique_ptr, which
  // is declared before the closer and so outlives it.
  explicit DatabaseCloser(ChequeDatabase& database) : database_(database) {}
  ~DatabaseCloser() {
    // A raise out of a destructor would end the program, so a failing close is swallowed.
    try {
      database_.oclose();
    } catch (...) {
      // The registration's answer stands whatever the close does.
    }
  }
  DatabaseCloser(const DatabaseCloser&) = delete;
  DatabaseCloser& operator=(const DatabaseCloser&) = delete;

 private:
  ChequeDatabase& database_;
};

// The book reports problems through zpmsg after each step; an empty message means the step
// succeeded.
void raiseUnlessEmpty(const std::string& bookMessage) {
  if (!bookMessage.empty()) raiseBusiness(bookMessage);
}

std::string chequeElement(const std::string& accountCode, const std::string& chequeNumber,
                          const std::string& settleStyle, Currency amount, const DateTime& billDate,
                          const std::string& remark, const std::string& department, const std::string& person,
                          const std::string& payee) {
  // Every text attribute is XML-encoded; amount and date are written as their Variant text.
  return "<book cCode='" + XmlEncode(accountCode) + "' cn_id='" + XmlEncode(chequeNumber) + "' csettle='" +
         XmlEncode(settleStyle) + "' mc='" + CStr(Variant(amount)) + "' bill_date='" + CStr(Variant(billDate)) +
         "' cremark='" + XmlEncode(remark) + "' cdept='" + XmlEncode(department) + "' cperson='" + XmlEncode(person) +
         "' cget='" + XmlEncode(payee) + "'/>";
}

// Follows the book's case for an examined cheque; raises 9000 where the book refuses or reports
// a problem.
void followChequeCase(ChequeBook& book, bool noWrite, std::string& notice) {
  switch (book.zpcheck()) {
    case kChequeRefused: raiseRefusal(book.zpmsg(), "Z7.Corvane.0040");
    case kChequeNew:
      // A new cheque is always started, and written only when `noWrite` is false, so a loan's
      // cheque stays started.
      book.StartZPDJ(false, false);
      raiseUnlessEmpty(book.zpmsg());
      if (!noWrite) {
        book.UpdateZPDJ();
        raiseUnlessEmpty(book.zpmsg());
      }
      return;
    case kChequeWritten: notice = GetResString("Z7.Corvane.0041"); return;
    case kChequeStartedOnly:
      // A started cheque with `noWrite` set is left as it is and only reported; otherwise it is
      // written now.
      if (noWrite) {
        notice = GetResString("Z7.Corvane.0042");
      } else {
        book.UpdateZPDJ();
        raiseUnlessEmpty(book.zpmsg());
      }
      return;
    // Any other answer from the book is taken as nothing to do.
    default: return;
  }
}

}  // namespace

bool RegisterCheque(LoginContext& login, bool noWrite, const std::string& accountCode, const std::string& chequeNumber,
                    const std::string& settleStyle, Currency amount, const DateTime& billDate,
                    const std::string& remark, const std::string& department, const std::string& person,
                    const std::string& payee, std::string& notice, const ChequeBookWrite* write) {
  notice.clear();
  try {
    // The components come from the login's host, so a host may replace the database, common object
    // or book.
    const ChequeComponents host = login.host().chequeComponents();
    const std::unique_ptr<ChequeDatabase> database = host.database();
    const DatabaseCloser closer(*database);
    database->openDatabase(login.ConnectString());
    const std::unique_ptr<ChequeCommon> common = host.common();
    // An empty queued writer falls back to the user of the login doing the registration.
    const bool writerGiven = write != nullptr && !write->writer.empty();
    common->InitPubs2("KX", login.hostContextName(), *database, login.AccountId(), login.LoginYear(),
                      writerGiven ? write->writer : login.UserName(), login.LoginDate(), login.PubsInitText());
    const std::unique_ptr<ChequeBook> book = host.book();
    book->setZzLogin(login);
    book->setZzSys(*common);

    // Ended before the database is closed: rolled back unless committed.
    std::optional<RequestTransaction> together;
    // `together` is declared after the closer, so it is destroyed first and the transaction ends
    // before the database closes.
    if (write != nullptr) {
      together.emplace(database->connection());
      // When `before` declines, the call returns true with nothing written, and the uncommitted
      // transaction is rolled back.
      if (!write->before(database->connection())) return true;
    }
    // The number is normalised inside the transaction, so a refused number fails as the book's
    // refusal would: the queue flags it.
    const std::string number = normalisedChequeNumber(chequeNumber);
    if (accountCode.empty() || number.empty() || settleStyle.empty()) {
      raiseMessage("Z7.Corvane.0040");
    }
    std::string element =
        chequeElement(accountCode, number, settleStyle, amount, billDate, remark, department, person, payee);
    // When ZPControl answers false, the case is not followed, and the call still counts as a
    // success.
    if (book->ZPControl(element)) followChequeCase(*book, noWrite, notice);
    if (write != nullptr) {
      write->after(database->connection());
      // The commit is the last step: a raise from `after` or from the commit leaves the book's
      // write rolled back.
      together->commit();
    }
    return true;
  } catch (const RuntimeError& error) {
    // Caught errors end the call with `false`, and `together` is destroyed uncommitted on the way
    // out.
    notice = error.description();
  } catch (const std::exception& error) {
    notice = error.what();
  }
  return false;
}

}  // namespace corvane
