/*
 * Hides the database layer's transaction behind two guards: the request guard joins the
 * transaction open on the connection or begins one, changing the timeout only when it begins one
 * briefly, while the scratch guard begins its own in scratch mode.
 */
#include "request/RequestTransaction.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace corvane {

namespace {

// Leaves the connection with the work timeout when the begin is over, whether it succeeded or not.
class WorkTimeoutAfterBegin {
 public:
  explicit WorkTimeoutAfterBegin(db::Connection& connection) : connection_(connection) {
    connection_.setCommandTimeout(kTransactionBeginTimeout);
  }
  WorkTimeoutAfterBegin(const WorkTimeoutAfterBegin&) = delete;
  WorkTimeoutAfterBegin& operator=(const WorkTimeoutAfterBegin&) = delete;
  ~WorkTimeoutAfterBegin() { connection_.setCommandTimeout(kTransactionWorkTimeout); }

 private:
  db::Connection& connection_;
};

db::Transaction joinOrBegin(db::Connection& connection, BeginWait wait, db::TransactionMode mode) {
  // Joining begins nothing, so the connection's timeout is left alone; only a begin of its own
  // under BeginWait::Briefly changes it.
  if (wait == BeginWait::CommandTimeout || connection.inTransaction())
    return db::Transaction::joinOrBegin(connection, mode);
  // Its destructor runs once the begin is over, also when the begin raises, and leaves the work
  // timeout on the connection.
  const WorkTimeoutAfterBegin timeouts(connection);
  return db::Transaction(connection, mode);
}

}  // namespace

RequestTransaction::RequestTransaction(db::Connection& connection, BeginWait wait, db::TransactionMode mode)
    : transaction_(std::make_unique<db::Transaction>(joinOrBegin(connection, wait, mode))) {}

RequestTransaction::~RequestTransaction() = default;

void RequestTransaction::commit() { transaction_->commit(); }

ScratchTransaction::ScratchTransaction(db::Connection& connection)
    : transaction_(std::make_unique<db::Transaction>(connection, db::TransactionMode::Scratch)) {}

ScratchTransaction::~ScratchTransaction() = default;

void ScratchTransaction::commit() { transaction_->commit(); }

}  // namespace corvane
