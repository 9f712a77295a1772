#include "platform/db/Transaction.h"

#include <exception>
#include <string_view>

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

namespace {
// Savepoints of one connection are scopes, so that one name serves them all: the innermost
// savepoint of the name is always the one released or rolled back.
constexpr std::string_view kSavepointName = "corvane_work";
}  // namespace

Savepoint::Savepoint(Connection& connection) : connection_(connection) {
  connection.beginSavepoint(kSavepointName);
  open_ = true;
}

Savepoint::~Savepoint() {
  if (!open_ || !connection_.inTransaction()) return;
  try {
    connection_.rollbackToSavepoint(kSavepointName);
  } catch (const std::exception&) {
    // The error that left the scope is the one to report; the transaction's owner rolls back.
  }
}

void Savepoint::release() {
  if (!open_) return;
  connection_.releaseSavepoint(kSavepointName);
  open_ = false;
}

void Savepoint::rollback() {
  if (!open_) return;
  open_ = false;
  connection_.rollbackToSavepoint(kSavepointName);
}

}  // namespace corvane::db
