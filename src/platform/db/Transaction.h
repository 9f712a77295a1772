#pragma once
// A transaction as a scope: begun when the object is made, rolled back when the object goes
// without a commit (an exception, an early return), so that nothing is committed after a failure.
// A savepoint as a scope within it: the work after it undone when the object goes without a
// release, while the transaction goes on.

#include "platform/com/PlatformOnly.h"
#include "platform/db/Connection.h"

namespace corvane::db {

class Transaction {
 public:
  // Begins a transaction on `connection` (see Connection::beginTrans for the modes and errors).
  explicit Transaction(Connection& connection, TransactionMode mode = TransactionMode::Write);
  // A scope that joins the transaction already open on `connection`, if there is one: commit
  // and rollback then leave it to its owner. Otherwise as the constructor.
  static Transaction joinOrBegin(Connection& connection, TransactionMode mode = TransactionMode::Write);
  // Rolls back unless committed or rolled back; never raises.
  ~Transaction();
  Transaction(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;

  // Ends the transaction; a failed commit leaves it to the destructor to roll back.
  void commit();
  void rollback();

 private:
  Transaction(Connection& connection, bool owned) : connection_(&connection), owned_(owned) {}

  Connection* connection_;
  bool owned_;  // false once ended, and for a joined transaction
};

// A savepoint of the transaction open on a connection, for as long as the object lives: release()
// keeps the work done since in the transaction, leaving the scope otherwise undoes it. Savepoints
// of one connection end in the reverse order of their making, as scopes do.
class Savepoint {
 public:
  // Raises 0x8004D00E when no transaction is open (see Connection::beginSavepoint).
  explicit Savepoint(Connection& connection);
  // Rolls back unless released or rolled back; never raises.
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  // Ends the savepoint, keeping its work; a failed release leaves it to the destructor to roll
  // back. Raises 0x8004D00E when a failure of the database ended the transaction, the
  // savepoint's work with it.
  void release();
  // Ends the savepoint, undoing its work; the transaction goes on. Raises as release() does.
  void rollback();

 private:
  Connection& connection_;
  bool open_ = false;
};

}  // namespace corvane::db
