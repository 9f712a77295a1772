#include "platform/db/Transaction.h"

#include <exception>

namespace corvane::db {

Transaction::Transaction(Connection& connection, TransactionMode mode) : connection_(&connection), owned_(false) {
  connection.beginTrans(mode);
  owned_ = true;
}

Transaction Transaction::joinOrBegin(Connection& connection, TransactionMode mode) {
  if (connection.inTransaction()) return Transaction(connection, false);
  return Transaction(connection, mode);
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_), owned_(other.owned_) {
  other.owned_ = false;
}

Transaction::~Transaction() {
  if (!owned_ || !connection_->inTransaction()) return;
  try {
    connection_->rollbackTrans();
  } catch (const std::exception&) {
    // The error that left the scope is the one to report; closing the connection rolls back.
  }
}

void Transaction::commit() {
  if (!owned_) return;
  connection_->commitTrans();
  owned_ = false;
}

void Transaction::rollback() {
  if (!owned_) return;
  owned_ = false;
  if (connection_->inTransaction()) connection_->rollbackTrans();
}

Savepoint::Savepoint(Connection& connection) : connection_(connection) {
  connection.beginSavepoint();
  open_ = true;
}

Savepoint::~Savepoint() {
  if (!open_ || !connection_.inTransaction()) return;
  try {
    connection_.rollbackToSavepoint();
  } catch (const std::exception&) {
    // The error that left the scope is the one to report; the transaction's owner rolls back.
  }
}

void Savepoint::release() {
  if (!open_) return;
  connection_.releaseSavepoint();
  open_ = false;
}

void Savepoint::rollback() {
  if (!open_) return;
  open_ = false;
  connection_.rollbackToSavepoint();
}

}  // namespace corvane::db
