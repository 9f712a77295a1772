/*
 * Embedded cheque components that register cheques in the account's ChequeBook table. The database
 * object leases a pooled connection, the common object keeps the session and a pointer to that
 * database, and the book reaches its SQL through common().database().connection(). So setZzSys,
 * InitPubs2 and openDatabase must come before any examination. ZPControl parses one element into
 * cheque_ and classifies it into zpcheck_. StartZPDJ inserts the examined cheque as unwritten, and
 * UpdateZPDJ marks it written. Both turn database failures into zpmsg_.
 */
#include "host/ChequeBook.h"

#include <optional>
#include <string_view>

#include "host/Host.h"
#include "host/LoginContext.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// An empty field is stored as SQL null. For example, remark "" becomes null and "x" becomes 'x'.
std::string quotedOrNull(std::string_view text) { return text.empty() ? "null" : quoteLiteral(text); }

// The account's connection is leased from the process's pool for the registration and given back
// at its close, so that a registration never pays the opening of the account.
class EmbeddedChequeDatabase final : public ChequeDatabase {
 public:
  void openDatabase(const std::string& connectString) override {
    // A second open raises instead of dropping the connection already leased.
    if (connection_) throw RuntimeError(db::kErrObjectOpen, "The cheque database is already open.");
    connection_ = db::ConnectionPool::shared().acquire(connectString);
  }
  // Replacing the lease with an empty one gives the connection back to the pool.
  void oclose() override { connection_ = db::PooledConnection(); }
  db::Connection& connection() override {
    if (!connection_) throw RuntimeError(db::kErrObjectClosed, "The cheque database is not open.");
    return *connection_;
  }

 private:
  db::PooledConnection connection_;
};

class EmbeddedChequeCommon final : public ChequeCommon {
 public:
  void InitPubs2(const std::string& module, const std::string& hostContext, ChequeDatabase& database,
                 const std::string& accountId, const std::string& loginYear, const std::string& userName,
                 const DateTime& loginDate, const std::string& pubsInitText) override {
    // The session values are stored by value. The database is kept only by pointer, so the caller
    // keeps it alive for the registration.
    session_ = {module, hostContext, accountId, loginYear, userName, loginDate, pubsInitText};
    database_ = &database;
  }
  const ChequeSession& session() const override { return session_; }
  ChequeDatabase& database() override {
    if (database_ == nullptr) {
      // Reached when InitPubs2 has not run.
      raiseObjectMissing("The cheque session has no database.");
    }
    return *database_;
  }

 private:
  ChequeSession session_;
  ChequeDatabase* database_ = nullptr;
};

// One cheque as the element gives it.
struct Cheque {
  std::string account;
  std::string number;
  std::string settleStyle;
  Currency amount;
  DateTime billDate;
  std::string remark;
  std::string department;
  std::string person;
  std::string payee;
};

// Raises kInvalidArgument when the text does not parse or its root is not "book". The mc and
// bill_date attributes are converted with CCur and CDate.
Cheque readChequeElement(const std::string& element) {
  XmlDocument document;
  if (!document.loadXML(element) || document.documentElement().name() != "book") {
    throw RuntimeError(errnum::kInvalidArgument, "The cheque element cannot be read.");
  }
  const XmlNode book = document.documentElement();
  return Cheque{book.attribute("cCode"),
                book.attribute("cn_id"),
                book.attribute("csettle"),
                CCur(Variant(book.attribute("mc"))),
                CDate(Variant(book.attribute("bill_date"))),
                book.attribute("cremark"),
                book.attribute("cdept"),
                book.attribute("cperson"),
                book.attribute("cget")};
}

class EmbeddedChequeBook final : public ChequeBook {
 public:
  void setZzLogin(LoginContext& login) override { login_ = &login; }
  void setZzSys(ChequeCommon& common) override { common_ = &common; }

  // Once the element is read the answer is always true. An unreadable element raises instead.
  // zpmsg_ is cleared before examine, so only a closed-period refusal leaves a message.
  bool ZPControl(std::string& chequeElement) override {
    cheque_ = readChequeElement(chequeElement);
    zpmsg_.clear();
    zpcheck_ = examine(*cheque_);
    return true;
  }
  int zpcheck() const override { return zpcheck_; }
  std::string zpmsg() const override { return zpmsg_; }

  // Both options are ignored. The row starts with bWritten 0, and cSysID and cWriter are first set
  // by UpdateZPDJ.
  void StartZPDJ(bool /*option1*/, bool /*option2*/) override {
    const Cheque& cheque = examinedCheque();
    reportFailure([&] {
      connection().execute(
          "insert into ChequeBook (cn_id, cCode, csettle, mc, bill_date, cremark, cdept, cperson, cget, bWritten) values (" +
          quoteLiteral(cheque.number) + ", " + quoteLiteral(cheque.account) + ", " + quoteLiteral(cheque.settleStyle) +
          ", " + amountText(cheque) + ", " + quoteLiteral(cheque.billDate.toSqlString()) + ", " +
          quotedOrNull(cheque.remark) + ", " + quotedOrNull(cheque.department) + ", " + quotedOrNull(cheque.person) +
          ", " + quotedOrNull(cheque.payee) + ", 0)");
    });
  }

  void UpdateZPDJ() override {
    const Cheque& cheque = examinedCheque();
    const ChequeSession& session = common().session();
    reportFailure([&] {
      // When no unwritten row has this number, the check answers false and the update runs against
      // whatever row has the number, if any.
      if (startedAsAnother(cheque)) {
        zpmsg_ = messages()->GetText("Z7.Corvane.0791", locale());
        return;
      }
      connection().execute(
          "update ChequeBook set csettle = " + quoteLiteral(cheque.settleStyle) + ", mc = " + amountText(cheque) +
          ", bill_date = " + quoteLiteral(cheque.billDate.toSqlString()) +
          ", cremark = " + quotedOrNull(cheque.remark) + ", cdept = " + quotedOrNull(cheque.department) +
          ", cperson = " + quotedOrNull(cheque.person) + ", cget = " + quotedOrNull(cheque.payee) +
          ", bWritten = 1, cSysID = " + quoteLiteral(session.module) + ", cWriter = " + quoteLiteral(session.userName) +
          " where cn_id = " + quoteLiteral(cheque.number));
    });
  }

 private:
  // The closed-period test comes first, so a cheque dated in the closed part answers 1 even when
  // the book holds it. Otherwise: no row gives 2, a row on another account gives 1, a written row
  // gives 3, and an unwritten row gives 4.
  int examine(const Cheque& cheque) {
    if (isClosed(cheque.billDate)) {
      zpmsg_ = messages()->GetText("z7.gl.checque.00014", locale());
      return 1;
    }
    db::Recordset rs;
    rs.open("select cCode, bWritten from ChequeBook where cn_id = " + quoteLiteral(cheque.number), connection());
    if (rs.eof()) return 2;
    if (CStr(rs.field("cCode").value()) != cheque.account) return 1;
    return CBool(rs.field("bWritten").value()) ? 3 : 4;
  }

  // A started cheque is written only as itself: the same account, amount and person.
  bool startedAsAnother(const Cheque& cheque) {
    db::Recordset rs;
    rs.open("select cCode, mc, cperson from ChequeBook where bWritten = 0 and cn_id = " + quoteLiteral(cheque.number),
            connection());
    if (rs.eof()) return false;
    const auto text = [&](const char* column) {
      const Variant& value = rs.field(column).value();
      return value.isNull() ? std::string() : CStr(value);
    };
    const Variant& amount = rs.field("mc").value();
    return text("cCode") != cheque.account || amount.isNull() || CCur(amount) != cheque.amount ||
           text("cperson") != cheque.person;
  }

  // Only the first ChequeBookClosing row is read. With no row or a null date nothing is closed.
  // Day numbers ignore the time of day, so a bill dated on the closing day itself is closed.
  bool isClosed(const DateTime& billDate) {
    db::Recordset rs;
    rs.open("select dClosedThrough from ChequeBookClosing", connection());
    if (rs.eof() || rs.field("dClosedThrough").value().isNull()) return false;
    return billDate.dayNumber() <= CDate(rs.field("dClosedThrough").value()).dayNumber();
  }

  // The amount goes into the SQL unquoted, as the Variant's text.
  static std::string amountText(const Cheque& cheque) { return CStr(Variant(cheque.amount)); }

  template <class Write>
  void reportFailure(const Write& write) {
    zpmsg_.clear();
    try {
      write();
    } catch (const RuntimeError& error) {
      zpmsg_ = error.description();
    }
  }

  const Cheque& examinedCheque() const {
    if (!cheque_) raiseObjectMissing("No cheque has been examined.");
    return *cheque_;
  }
  ChequeCommon& common() const {
    if (common_ == nullptr) raiseObjectMissing("zzSys is not set.");
    return *common_;
  }
  db::Connection& connection() const { return common().database().connection(); }
  // Before setZzLogin the locale is "".
  std::string locale() const { return login_ == nullptr ? "" : login_->LocaleId(); }
  // The catalogue of the login object's host; the embedded one before setZzLogin.
  std::unique_ptr<MessageTextSource> messages() const {
    return (login_ == nullptr ? EmbeddedHost::instance() : login_->host()).messageCatalog()->Messages();
  }

  // Borrowed pointers; the caller keeps the login object and the common object alive while the
  // book is used.
  LoginContext* login_ = nullptr;
  ChequeCommon* common_ = nullptr;
  std::optional<Cheque> cheque_;
  int zpcheck_ = 0;
  std::string zpmsg_;
};

}  // namespace

// Each call of a factory creates a new, independent object, so registrations share no state
// through them.
ChequeComponents embeddedChequeComponents() {
  return {[] { return std::make_unique<EmbeddedChequeDatabase>(); },
          [] { return std::make_unique<EmbeddedChequeCommon>(); },
          [] { return std::make_unique<EmbeddedChequeBook>(); }};
}

}  // namespace corvane
