#pragma once
// The transaction around a request's writes, the frame's or a member's own. It joins the
// transaction already open on the connection, whose owner then ends it, or begins one; commit()
// ends one it began, and leaving it any other way (an exception, an early return) rolls it back.

#include <memory>
#include <utility>

#include "platform/db/ConnectionBasics.h"

namespace corvane::db {
class Transaction;
}

namespace corvane {

// Command timeouts of a transaction begun briefly: short for the begin, so that a busy account
// answers quickly, then the one the work runs under.
inline constexpr int kTransactionBeginTimeout = 5;
inline constexpr int kTransactionWorkTimeout = 20;

// How long beginning waits for an account that another connection is writing.
enum class BeginWait {
  CommandTimeout,  // the connection's command timeout, left as it is
  Briefly,         // kTransactionBeginTimeout; the connection is then left with kTransactionWorkTimeout,
                   // also when the begin failed
};

class RequestTransaction {
 public:
  explicit RequestTransaction(db::Connection& connection, BeginWait wait = BeginWait::CommandTimeout,
                              db::TransactionMode mode = db::TransactionMode::Write);
  ~RequestTransaction();
  RequestTransaction(const RequestTransaction&) = delete;
  RequestTransaction& operator=(const RequestTransaction&) = delete;

  // Commits a transaction this guard began; a joined one is left to its owner.
  void commit();

 private:
  // Held apart: business code sees the guard, never a transaction of the database layer.
  std::unique_ptr<db::Transaction> transaction_;
};

// The transaction around a request's scratch tables: it writes tempdb alone
// (db::TransactionMode::Scratch), beside the company database's transactions, so it joins none
// and begins its own (one open on the connection raises 0x8004D013). commit() ends it; leaving it
// any other way rolls it back, which takes away without a write to the disk the tables that need
// not outlive it.
class ScratchTransaction {
 public:
  explicit ScratchTransaction(db::Connection& connection);
  ~ScratchTransaction();
  ScratchTransaction(const ScratchTransaction&) = delete;
  ScratchTransaction& operator=(const ScratchTransaction&) = delete;

  void commit();

 private:
  std::unique_ptr<db::Transaction> transaction_;
};

// What `read` answers, read in one read transaction (or in the one open on the connection): its
// statements see one snapshot and take the account's locks once rather than once each.
template <class Read>
auto readTogether(db::Connection& connection, Read&& read) {
  RequestTransaction reading(connection, BeginWait::CommandTimeout, db::TransactionMode::Read);
  auto answer = std::forward<Read>(read)();
  reading.commit();
  return answer;
}

}  // namespace corvane
