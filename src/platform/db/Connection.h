#pragma once
// A connection to one account: the company database as main, the host's system database
// attached as `vqsystem` and the account's shared `tempdb` attached under that name. Statements
// are T-SQL texts; the layer translates them before they run.
//
// Failures raise RuntimeError with the record-set library's numbers: a database that stays busy
// past the timeout 0x80040E31, statement errors as the translator maps them, misuse of the
// object (closed, already open, no transaction) with the library's own numbers.
//
// Business code (every layer above src/request) does not see this class: under this header's
// name it finds ConnectionBasics.h (CMakeLists.txt, business view), the connection by name alone,
// and reaches the database through the gateway (request/SqlGateway.h) and its transactions
// through the request layer's guards (request/RequestTransaction.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/PlatformOnly.h"
#include "platform/db/ConnectionBasics.h"

struct sqlite3;

namespace corvane::db {

class CatalogMemo;
class StatementCache;

class Connection {
 public:
  Connection();
  ~Connection();  // rolls back a transaction that is still open
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Seconds that open may wait for a locked account file; 15 unless set.
  void setConnectionTimeout(int seconds);
  int connectionTimeout() const { return connectionTimeout_; }
  // Seconds a statement waits for a database that another connection holds before failing with
  // 0x80040E31; 0 waits without bound; 30 unless set. Takes effect at once.
  void setCommandTimeout(int seconds);
  int commandTimeout() const { return commandTimeout_; }

  // `connectionString` is a "key=value;" list, keys in any case; "Data Source" names the account
  // folder. A value may be quoted as '..', N'..' or "..", a doubled quote standing for one.
  // Raises 0x80004005 when the folder holds no account (any of its three files missing),
  // 0x800A0E79 when already open. Brings an account made before up to date (upgradeAccount)
  // and sweeps the account's stale tempdb tables (sweepStaleScratchTables) once open.
  void open(std::string_view connectionString);
  bool isOpen() const { return handle_ != nullptr; }
  void close();

  // One transaction at a time over all three files. A writing transaction takes the company
  // database's write lock at once, a scratch one tempdb's, so that two writers of a file queue
  // instead of dead-locking. A second begin raises 0x8004D013; commit or rollback without a
  // transaction raise 0x8004D00E.
  // SQLite commits each file on its own (main first): a transaction that wrote two files could
  // stand in one and fail in the other, on a full disk. So a transaction writes one file at
  // most: the company database (a writing one), tempdb (a scratch one) or, in a reading one, any
  // one. commitTrans raises 0x80004005 before committing one that wrote more, or a scratch one
  // that wrote another file than tempdb, and leaves it open for the caller's rollback.
  // Prefer db::Transaction, which rolls back a transaction left without a commit.
  void beginTrans(TransactionMode mode = TransactionMode::Write);
  void commitTrans();
  void rollbackTrans();
  bool inTransaction() const;

  // Savepoints inside the open transaction, so that the work after one can be undone while the
  // transaction goes on; release and rollback end the innermost one begun. Releasing keeps its
  // work in the transaction; rolling back undoes it and ends the savepoint too. Each raises
  // 0x8004D00E when no transaction is open, also when a failure of the database ended the
  // transaction, and its savepoints with it.
  // Prefer db::Savepoint, which rolls back a savepoint left without a release.
  void beginSavepoint();
  void releaseSavepoint();
  void rollbackToSavepoint();

  // Runs a T-SQL text (one statement or a batch); answers the records that its insert, update
  // and delete statements affected themselves (rows written by triggers do not count).
  long execute(const std::string& tsql);

  // The rows the connection's statements have inserted, updated and deleted since it opened,
  // triggers' included: what was read on it stands, as far as its own writes go, while the count
  // stays.
  long long changesMade() const;

 private:
  friend sqlite3* sqliteHandle(Connection& connection);
  friend StatementCache& statementCache(Connection& connection);
  friend StatementCache& guardedStatementCache(Connection& connection);
  friend CatalogMemo& catalogMemo(Connection& connection);
  friend int& clientQueryGuards(Connection& connection);
  friend void giveLogsRoom(Connection& connection);

  sqlite3* openHandle() const;      // the handle, or 0x800A0E78 when closed
  void requireTransaction() const;  // raises 0x8004D00E outside a transaction
  void applyBusyTimeout(int seconds) const;
  void beginWriting(sqlite3* handle, const char* schema, std::optional<std::string>& lockTable);
  void refuseWritesBeyondItsFile(sqlite3* handle) const;

  sqlite3* handle_ = nullptr;
  std::unique_ptr<StatementCache> statements_;         // finalized before the handle closes
  std::unique_ptr<StatementCache> guardedStatements_;  // client queries' (see guardedStatementCache)
  std::unique_ptr<CatalogMemo> catalog_;               // the columns its translations read
  int clientQueryGuards_ = 0;                          // the authorizer's: client queries being run
  bool logsGivenRoom_ = false;                         // see giveLogsRoom
  // The tables whose write lock a writing and a scratch transaction take, once looked up and found.
  std::optional<std::string> companyLockTable_;
  std::optional<std::string> scratchLockTable_;
  TransactionMode transactionMode_ = TransactionMode::Write;  // of the open transaction
  int connectionTimeout_ = kDefaultConnectionTimeout;
  int commandTimeout_ = kDefaultCommandTimeout;
};

// Marks the connection as held by one request for as long as it lives: the schema version of
// each of its databases is then read once, by the first translation that needs it, instead of by
// every translation (see CatalogMemo).
class RequestSchemaScope {
 public:
  explicit RequestSchemaScope(Connection& connection);
  ~RequestSchemaScope();
  RequestSchemaScope(const RequestSchemaScope&) = delete;
  RequestSchemaScope& operator=(const RequestSchemaScope&) = delete;

 private:
  CatalogMemo& catalog_;
};

}  // namespace corvane::db
