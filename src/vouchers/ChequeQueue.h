#pragma once
// The cheques waiting for the cheque book (table KX_ChequeQueue). What pays by cheque (a loan's
// approval, a ledger voucher) records its cheques in its own commit; they are registered after that
// commit, each in one transaction of the cheque book's connection together with the removal of its
// record. A request that ends on the way (killed after its commit, or while the book registers)
// thus leaves every cheque either registered and gone from the queue or waiting in it untouched,
// and a later request registers what waits, each cheque once.

#include <string>
#include <vector>

#include "platform/com/Variant.h"

namespace corvane {

class LoginContext;
namespace db {
class Connection;
}

// One cheque as the book is to be handed it (see RegisterCheque), and what caused it.
struct QueuedCheque {
  std::string source;  // the approved loan's GUID, or the ledger voucher's batch id (its sources' PZGUID)
  bool noWrite = false;
  std::string accountCode;
  std::string chequeNumber;
  std::string settleStyle;
  Currency amount;
  DateTime billDate;
  std::string remark;
  std::string department;
  std::string person;
  std::string payee;
  // The user of the request that records it: the book names them as its writer, whichever request
  // registers it. Empty: the registering request's user.
  std::string writer;
};

// Records `cheque` on `connection`, in the transaction open there, so that it stands or falls with what
// causes it. Answers its number in the queue. Raises as the database does.
long queueCheque(db::Connection& connection, const QueuedCheque& cheque);

// Raises "Z7.Corvane.0795" naming the cheque's number when the cheque book holds that number (in
// any letter case), written or started, as another cheque: drawn on another account, or for
// another amount or person; or when a cheque of that number waits in the queue as another cheque.
// The cheque's number is taken as it is: normalise it first (normalisedChequeNumber). Reads on
// `connection`, so that in the transaction open there what the request queued counts, and a
// request that queues the number later sees this one's cheque. Raises as the database does.
void refuseAnotherChequeOfNumber(db::Connection& connection, const QueuedCheque& cheque);

// The numbers of the cheques of `source` recorded and not registered, waiting or refused, in the
// order recorded. Raises as the database does.
std::vector<long> queuedCheques(db::Connection& connection, const std::string& source);

enum class ChequeOutcome {
  Registered,  // registered now or by another request since, or nothing more to do; gone from the queue
  Refused,     // the book refused it or failed on it: its record stays, flagged with the reason
  Waiting,     // the cheque database could not be reached or written: the cheque waits for a later request
};

// Registers the queued cheque `number` through RegisterCheque, in one transaction of the cheque
// database with the removal of its record (a cheque another request registered or refused
// meanwhile is answered as it left it, not registered again). `notice` is RegisterCheque's, or the
// reason of the refusal or of the wait. Call it with no transaction open on `connection` (the book writes
// on a connection of its own). Never raises.
ChequeOutcome registerQueuedCheque(LoginContext& login, db::Connection& connection, long number, std::string& notice);

// What became of one queued cheque, and registerQueuedCheque's notice.
struct ChequeRegistration {
  ChequeOutcome outcome;
  std::string notice;
};

// Registers the queued cheques `numbers` in order (registerQueuedCheque), then, unless one of them
// has to wait, the cheques other requests left waiting (registerLeftCheques). Answers one
// registration per number. Call it with no transaction open on `connection`. Never raises.
std::vector<ChequeRegistration> registerQueuedCheques(LoginContext& login, db::Connection& connection,
                                                      const std::vector<long>& numbers);

// Registers every cheque still waiting, whichever request recorded it (one killed after its commit
// or while registering, or one that found the cheque database busy), in the order recorded, and
// stops at the first that has to wait again. Nothing is reported: a refusal stays flagged in the
// queue. Call it with no transaction open on `connection`. Never raises.
void registerLeftCheques(LoginContext& login, db::Connection& connection);

}  // namespace corvane
