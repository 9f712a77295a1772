/*
 * Keeps cheques in KX_ChequeQueue, recorded in the caller's transaction, and hands each one to
 * RegisterCheque later. RegisterCheque gets a ChequeBookWrite whose two callbacks run on the
 * cheque database's own connection. The first checks that the record is still queued and
 * unflagged, and the second deletes it, so the book's write and the record's removal commit or
 * roll back together. What a record is afterwards gives the outcome: gone means registered,
 * flagged means refused, and untouched means waiting. registerQueuedCheques handles a request's
 * own numbers and then, only if none of them had to wait, the numbers left by others;
 * registerLeftCheques stops at the first that waits.
 */
#include "vouchers/ChequeQueue.h"

#include <exception>
#include <optional>

#include "platform/com/Money.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/Messages.h"
#include "request/RequestTransaction.h"
#include "request/SqlGateway.h"
#include "request/Values.h"
#include "vouchers/Cheques.h"

namespace corvane {

namespace {

// A queued cheque as its record holds it.
struct QueueRecord {
  QueuedCheque cheque;
  // Set once the book refused the cheque; a flagged record is never handed to the book again.
  bool refused = false;
  std::string notice;
};

// Begins with a space so it can follow a table name directly, and further conditions can be
// appended with " And ...".
std::string keyOf(long number) { return " Where AutoID = " + std::to_string(number); }

// A Null column reads as an empty string.
std::string text(const db::Recordset& rs, const char* name) { return NullToStr(rs.field(name).value()); }

// Answers nullopt when no record has that number, which is how a registered cheque looks, since
// its record is deleted in the registration's commit.
std::optional<QueueRecord> readRecord(db::Connection& connection, long number) {
  const db::Recordset rs = sql::openReadOnly(
      connection,
      "Select strSource, blnNoWrite, cCode, cn_id, csettle, mc, bill_date, cremark, cdept, cperson, cget, strWriter, blnRefused, strNotice From KX_ChequeQueue" +
          keyOf(number));
  if (rs.eof()) return std::nullopt;
  // A bill_date that is not a date, such as Null, gives a default DateTime.
  const Variant& billDate = rs.field("bill_date").value();
  return QueueRecord{.cheque = {.source = text(rs, "strSource"),
                                .noWrite = NullToBool(rs.field("blnNoWrite").value()),
                                .accountCode = text(rs, "cCode"),
                                .chequeNumber = text(rs, "cn_id"),
                                .settleStyle = text(rs, "csettle"),
                                .amount = currencyOf(rs.field("mc").value()),
                                .billDate = IsDate(billDate) ? CDate(billDate) : DateTime{},
                                .remark = text(rs, "cremark"),
                                .department = text(rs, "cdept"),
                                .person = text(rs, "cperson"),
                                .payee = text(rs, "cget"),
                                .writer = text(rs, "strWriter")},
                     .refused = NullToBool(rs.field("blnRefused").value()),
                     .notice = text(rs, "strNotice")};
}

// How a record that is no longer waiting was left by the request that took it: registered (gone)
// or refused (flagged, with its reason).
ChequeOutcome settledOutcome(const std::optional<QueueRecord>& record, std::string& notice) {
  // A missing record was deleted together with the book's write, so the cheque counts as
  // registered; a present one here is flagged, and its stored reason becomes the notice.
  if (!record) return ChequeOutcome::Registered;
  notice = record->notice;
  return ChequeOutcome::Refused;
}

void flagRefused(db::Connection& connection, long number, const std::string& notice) {
  // The "blnRefused = 0" guard keeps the reason of a request that flagged the record first.
  sql::execute(connection, "Update KX_ChequeQueue Set blnRefused = 1, strNotice = " + db::quoteLiteral(notice) +
                               keyOf(number) + " And blnRefused = 0");
}

// `condition` is raw SQL placed after Where. Ordering by AutoID gives the order in which the
// cheques were recorded.
std::vector<long> numbersOf(db::Connection& connection, const std::string& condition) {
  std::vector<long> numbers;
  for (db::Recordset rs =
           sql::openReadOnly(connection, "Select AutoID From KX_ChequeQueue Where " + condition + " Order By AutoID");
       !rs.eof(); rs.moveNext()) {
    numbers.push_back(CLng(rs.field(0).value()));
  }
  return numbers;
}

}  // namespace

long queueCheque(db::Connection& connection, const QueuedCheque& cheque) {
  // The insert and the read of Max(AutoID) run inside one transaction, so the number is read after
  // the row is in.
  RequestTransaction transaction(connection);
  sql::execute(
      connection,
      "Insert Into KX_ChequeQueue (strSource, blnNoWrite, cCode, cn_id, csettle, mc, bill_date, cremark, cdept, cperson, cget, strWriter, blnRefused, strNotice) Values (" +
          db::quoteLiteral(cheque.source) + ", " + (cheque.noWrite ? "1" : "0") + ", " +
          db::quoteLiteral(cheque.accountCode) + ", " + db::quoteLiteral(cheque.chequeNumber) + ", " +
          db::quoteLiteral(cheque.settleStyle) + ", " + CStr(Variant(cheque.amount)) + ", " +
          db::quoteLiteral(cheque.billDate.toSqlString()) + ", " + db::quoteLiteral(cheque.remark) + ", " +
          db::quoteLiteral(cheque.department) + ", " + db::quoteLiteral(cheque.person) + ", " +
          db::quoteLiteral(cheque.payee) + ", " + db::quoteLiteral(cheque.writer) + ", 0, Null)");
  // The highest AutoID is answered as the new record's number.
  const long number = sql::count(connection, "Select Max(AutoID) From KX_ChequeQueue");
  transaction.commit();
  return number;
}

void refuseAnotherChequeOfNumber(db::Connection& connection, const QueuedCheque& cheque) {
  const std::string number = db::quoteLiteral(cheque.chequeNumber);
  // Rows holding the number come from two places: the book, and unflagged queue records. A flagged
  // record never blocks the number.
  for (db::Recordset rs = sql::openReadOnly(
           connection,
           "Select cCode, mc, cperson From ChequeBook Where cn_id = " + number +
               " Union All Select cCode, mc, cperson From KX_ChequeQueue Where blnRefused = 0 And cn_id = " + number);
       !rs.eof(); rs.moveNext()) {
    const Variant& amount = rs.field("mc").value();
    // A row is the same cheque only when account, amount and person all match. A Null amount
    // counts as another cheque: a started book row with mc Null makes "ZP0001" raise.
    const bool same = text(rs, "cCode") == cheque.accountCode && !amount.isNull() &&
                      currencyOf(amount) == cheque.amount && text(rs, "cperson") == cheque.person;
    if (!same) raiseMessage("Z7.Corvane.0795", cheque.chequeNumber);
  }
}

std::vector<long> queuedCheques(db::Connection& connection, const std::string& source) {
  return numbersOf(connection, "strSource = " + db::quoteLiteral(source));
}

ChequeOutcome registerQueuedCheque(LoginContext& login, db::Connection& connection, long number, std::string& notice) {
  // The notice is cleared first, so nothing from an earlier call survives an early return.
  notice.clear();
  try {
    const std::optional<QueueRecord> record = readRecord(connection, number);
    // Nothing is handed to the book for a record that is gone or already flagged.
    if (!record || record->refused) return settledOutcome(record, notice);
    // Whether the record was still queued once the cheque database's transaction had begun, and
    // whether the book then answered: a failure between the two is the book's refusal.
    bool stillQueued = false;
    bool bookAnswered = false;
    const ChequeBookWrite write{
        [&](db::Connection& book) {
          // This runs on the cheque database's connection after its transaction began, so another
          // request's deletion or flag is seen here, and the callback's false makes RegisterCheque
          // return true without touching the book.
          stillQueued = sql::exists(book, "Select AutoID From KX_ChequeQueue" + keyOf(number) + " And blnRefused = 0");
          return stillQueued;
        },
        [&](db::Connection& book) {
          bookAnswered = true;
          // The deletion runs only after the book finished, and commits in the same transaction as
          // the book's write.
          sql::execute(book, "Delete From KX_ChequeQueue" + keyOf(number));
        },
        record->cheque.writer};
    const QueuedCheque& cheque = record->cheque;
    const bool registered = RegisterCheque(login, cheque.noWrite, cheque.accountCode, cheque.chequeNumber,
                                           cheque.settleStyle, cheque.amount, cheque.billDate, cheque.remark,
                                           cheque.department, cheque.person, cheque.payee, notice, &write);
    // A registration that found the record no longer queued did nothing itself, so the record is
    // read again to report how the other request left it.
    if (!stillQueued && registered) return settledOutcome(readRecord(connection, number), notice);
    if (registered) return ChequeOutcome::Registered;
    // The record was still queued but the deleting callback never ran, so the failure came from
    // the book or from the number itself, and the record is flagged with the notice. A failure
    // before the check, such as a database that will not open, leaves stillQueued false and so
    // falls to Waiting.
    if (stillQueued && !bookAnswered) {
      flagRefused(connection, number, notice);
      return ChequeOutcome::Refused;
    }
    // Here the book answered but the commit or a later step failed; the rolled-back record stays
    // unflagged.
    return ChequeOutcome::Waiting;
  } catch (const RuntimeError& error) {
    // Failures reading the queue itself also leave the cheque waiting, with the error as notice.
    notice = error.description();
  } catch (const std::exception& error) {
    notice = error.what();
  }
  return ChequeOutcome::Waiting;
}

std::vector<ChequeRegistration> registerQueuedCheques(LoginContext& login, db::Connection& connection,
                                                      const std::vector<long>& numbers) {
  std::vector<ChequeRegistration> registrations;
  bool waits = false;
  for (const long number : numbers) {
    // Each number gets its entry before registering, so the notice is written straight into the
    // answer.
    ChequeRegistration& registration = registrations.emplace_back();
    registration.outcome = registerQueuedCheque(login, connection, number, registration.notice);
    // Once one cheque waits, the cheque database is taken as unreachable and the leftover pass is
    // skipped.
    waits = waits || registration.outcome == ChequeOutcome::Waiting;
  }
  // The cheque database keeps the others waiting as well.
  if (!waits) registerLeftCheques(login, connection);
  return registrations;
}

void registerLeftCheques(LoginContext& login, db::Connection& connection) {
  try {
    // Flagged records are skipped; only unflagged ones are tried, oldest first.
    for (const long number : numbersOf(connection, "blnRefused = 0")) {
      std::string notice;
      // The first wait stops the pass, so an unreachable database is opened once per pass, not
      // once per cheque.
      if (registerQueuedCheque(login, connection, number, notice) == ChequeOutcome::Waiting) return;
    }
  } catch (const std::exception&) {
    // What waits is left to a later request.
  }
}

}  // namespace corvane
