#include "platform/db/Connection.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/AccountFiles.h"
#include "platform/db/AccountUpgrade.h"
#include "platform/db/ClientQueryGuard.h"
#include "platform/db/ConnectionHandle.h"
#include "platform/db/DbFaultHook.h"
#include "platform/db/ScratchTables.h"
#include "platform/db/WalRoomVfs.h"
#include "platform/tsql/SqlFunctions.h"
#include "platform/tsql/SqliteErrors.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/StatementCache.h"
#include "platform/tsql/TsqlCatalog.h"
#include "platform/tsql/TsqlLexer.h"
#include "platform/tsql/TsqlTranslator.h"

namespace corvane::db {

namespace {

// SQLite counts every allocation under one process-wide mutex unless told not to before its first
// use; connections serving requests on several threads would then queue on that mutex.
[[maybe_unused]] const bool kAllocationsUncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// A statement with an IN list, a UNION or a sort makes small temporary b-trees as it runs, and
// SQLite gives each a bulk of 20 cache pages at once (some 86 KiB) unless told not to: the
// allocator hands that back to the system when the b-tree closes and faults it in again at the
// next. Without the bulk, a page cache takes the pages it fills, one at a time.
[[maybe_unused]] const bool kNoBulkPageCache = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;

// A savepoint keeps the former content of every page it changes, to undo them: SQLite keeps it in
// memory up to a limit (64 KiB unless told otherwise) and beyond it in a temporary file that it
// makes, writes and deletes again for each savepoint. A writing func of the loan and claim classes
// runs in a savepoint and changes more than that (a voucher's head, lines and their indexes): under
// this limit, its pages stay in memory.
constexpr int kSavepointPagesInMemory = 1 << 20;
[[maybe_unused]] const bool kSavepointsInMemory =
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kSavepointPagesInMemory) == SQLITE_OK;

bool isQuote(char c) { return c == '\'' || c == '"'; }

// Reads a quoted value starting at its opening quote, a run of text at a time; a doubled quote
// stands for one, and a quote left open runs to the end.
std::string readQuoted(std::string_view text, std::size_t& pos) {
  const char quote = text[pos++];
  std::string value;
  while (pos < text.size()) {
    const std::size_t close = std::min(text.find(quote, pos), text.size());
    value.append(text.substr(pos, close - pos));
    pos = close + 1;
    if (pos >= text.size() || text[pos] != quote) break;  // closed, or left open
    value += quote;
    ++pos;
  }
  pos = std::min(pos, text.size());
  return value;
}

// Reads one value starting at `pos` (after the '=') and leaves `pos` after its ';'.
std::string readValue(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  // The SQL rewriting puts an N before every apostrophe-quoted text, values here included.
  if (pos + 1 < text.size() && (text[pos] == 'N' || text[pos] == 'n') && isQuote(text[pos + 1])) ++pos;
  const bool quoted = pos < text.size() && isQuote(text[pos]);
  std::string value = quoted ? readQuoted(text, pos) : std::string();
  const std::size_t semicolon = text.find(';', pos);
  const std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
  if (!quoted) value = trimBlanks(text.substr(pos, end - pos));
  pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
  return value;
}

struct HandleCloser {
  void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using OwnedHandle = std::unique_ptr<sqlite3, HandleCloser>;

// Runs one statement to its end, its rows (if any) dropped; kept in `statements` when given, as
// the statements that begin and end every transaction are.
void runStatement(sqlite3* handle, const std::string& sql, StatementCache* statements = nullptr) {
  const StatementLease statement = StatementCache::lease(statements, handle, sql);
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) raiseSqliteError(handle, rc, sql);
}

// A table of the file `schema` whose write lock a transaction can take, if there is one.
std::optional<std::string> firstTable(sqlite3* handle, StatementCache* statements, const char* schema) {
  const StatementLease statement =
      StatementCache::lease(statements, handle,
                            std::string("SELECT name FROM ") + schema +
                                ".sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' LIMIT 1");
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  return columnText(statement.get(), 0);
}

// The account's files, as the connection attaches them.
constexpr const char* kAccountSchemas[] = {"main", kSystemSchema, kTempSchema};

void attach(sqlite3* handle, const std::filesystem::path& file, const char* schema) {
  const std::string sql = std::string("ATTACH DATABASE ?1 AS ") + schema;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) raiseSqliteError(handle, rc, sql);
  sqlite3_bind_text(statement, 1, file.c_str(), -1, SQLITE_TRANSIENT);
  rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) raiseSqliteError(handle, rc, sql);
}

// Sets the journal mode of one attached file, unless it is read-only; raises when the file
// keeps another mode.
void useJournalMode(sqlite3* handle, const char* schema, const char* mode) {
  if (sqlite3_db_readonly(handle, schema) == 1) return;
  const std::string sql = std::string("PRAGMA ") + schema + ".journal_mode=" + mode;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) raiseSqliteError(handle, rc, sql);
  rc = sqlite3_step(statement);
  const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  const bool switched = rc == SQLITE_ROW && answer != nullptr && equalsIgnoringCase(answer, mode);
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW) raiseSqliteError(handle, rc, sql);
  if (!switched) {
    throw RuntimeError(errnum::kDbUnspecified, std::string("The account database '") + schema +
                                                   "' cannot change its journal while other "
                                                   "connections use it.");
  }
}

void requireFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw RuntimeError(errnum::kDbUnspecified, "The account database '" + file.string() + "' does not exist.");
  }
}

}  // namespace

std::optional<std::string> connectionStringValue(std::string_view connectionString, std::string_view key) {
  std::size_t pos = 0;
  while (pos < connectionString.size()) {
    while (pos < connectionString.size() && (isBlank(connectionString[pos]) || connectionString[pos] == ';')) {
      ++pos;
    }
    const std::size_t equals = connectionString.find('=', pos);
    if (equals == std::string_view::npos) break;
    const std::string_view name = trimBlanks(connectionString.substr(pos, equals - pos));
    pos = equals + 1;
    std::string value = readValue(connectionString, pos);
    if (equalsIgnoringCase(name, key)) return value;
  }
  return std::nullopt;
}

Connection::Connection()
    : statements_(std::make_unique<StatementCache>()),
      guardedStatements_(std::make_unique<StatementCache>()),
      catalog_(std::make_unique<CatalogMemo>()) {}

Connection::~Connection() { close(); }

void Connection::setConnectionTimeout(int seconds) {
  if (seconds < 0) throw RuntimeError(kErrInvalidArgument, "The connection timeout cannot be negative.");
  connectionTimeout_ = seconds;
}

void Connection::setCommandTimeout(int seconds) {
  if (seconds < 0) throw RuntimeError(kErrInvalidArgument, "The command timeout cannot be negative.");
  commandTimeout_ = seconds;
  if (handle_ != nullptr) applyBusyTimeout(seconds);
}

void Connection::applyBusyTimeout(int seconds) const {
  // 0 means "wait as long as it takes", as the record-set library reads it.
  const int milliseconds = seconds == 0 || seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
  sqlite3_busy_timeout(handle_, milliseconds);
}

void Connection::open(std::string_view connectionString) {
  if (handle_ != nullptr) {
    throw RuntimeError(kErrObjectOpen, "Operation is not allowed when the object is open.");
  }
  faultPoint(DbCall::Open);
  const std::optional<std::string> folder = connectionStringValue(connectionString, "Data Source");
  if (!folder || folder->empty()) {
    throw RuntimeError(errnum::kDbUnspecified, "The connection string names no Data Source.");
  }
  const AccountFiles files{*folder};
  // The three files are made together with the account. tempdb is not made here when it is
  // missing: it carries the catalogue that temp-table checks read, and a file made anew beside
  // the log files of one deleted while in use would take their pages for its own.
  for (const std::filesystem::path& file : {files.company(), files.system(), files.tempdb()}) requireFile(file);

  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(files.company().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, walRoomVfsName());
  OwnedHandle handle(raw);
  if (rc != SQLITE_OK) {
    throw RuntimeError(errnum::kDbUnspecified, "Cannot open the account database '" + files.company().string() +
                                                   "': " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  handle_ = handle.get();
  try {
    applyBusyTimeout(connectionTimeout_);
    attach(handle_, files.system(), kSystemSchema);
    attach(handle_, files.tempdb(), kTempSchema);
    // All three files log ahead, so that readers and one writer run side by side: a long query
    // does not block a save, and the login object records taken rights in the system database
    // on its own connection while a request reads. A commit is then atomic per file, not across
    // them: so a transaction writes one file at most (commitTrans refuses one that wrote more),
    // and the writes that must stand or fall together are in one file, the company database's
    // in a writing transaction, scratch tables in a scratch transaction of their own.
    // A read-only file keeps the journal it has: it cannot change it, and readers need none.
    for (const char* schema : kAccountSchemas) useJournalMode(handle_, schema, "WAL");
    // The system database records taken rights, tempdb holds scratch tables: neither needs a
    // commit that waits for the disk. In WAL a commit without the sync is still atomic and a
    // crash of the process loses none of it; only a crash of the machine can undo the last
    // commits (a right taken or released shortly before). The company database keeps its
    // durable commits.
    for (const char* schema : {kSystemSchema, kTempSchema}) {
      runStatement(handle_, std::string("PRAGMA ") + schema + ".synchronous=NORMAL");
    }
    // References are enforced by the schema's triggers, with the texts the business code reads.
    runStatement(handle_, "PRAGMA foreign_keys=OFF");
    registerTsqlFunctions(handle_);
    installClientQueryAuthorizer(handle_, &clientQueryGuards_);
    upgradeAccount(handle_, files.company().string());
    applyBusyTimeout(commandTimeout_);
  } catch (...) {
    handle_ = nullptr;
    throw;
  }
  handle.release();
  sweepStaleScratchTables(*this);
}

void Connection::close() {
  if (handle_ == nullptr) return;
  statements_->clear();
  guardedStatements_->clear();
  if (inTransaction()) catalog_->transactionEnded(handle_, false);  // closing rolls it back
  *catalog_ = CatalogMemo();                                        // the next open may be another account's
  companyLockTable_.reset();
  scratchLockTable_.reset();
  logsGivenRoom_ = false;
  sqlite3_close_v2(handle_);  // an open transaction is rolled back
  handle_ = nullptr;
}

sqlite3* Connection::openHandle() const {
  if (handle_ == nullptr) {
    throw RuntimeError(kErrObjectClosed, "Operation is not allowed when the object is closed.");
  }
  return handle_;
}

sqlite3* sqliteHandle(Connection& connection) { return connection.openHandle(); }

QueryReadScope::QueryReadScope(Connection& connection)
    : handle_(sqliteHandle(connection)),
      statements_(&statementCache(connection)),
      open_(!connection.inTransaction() && !statements_->suspended()) {
  if (open_) runStatement(handle_, "BEGIN DEFERRED", statements_);
}

QueryReadScope::~QueryReadScope() {
  if (!open_) return;
  try {
    runStatement(handle_, "ROLLBACK", statements_);
  } catch (const std::exception&) {
    // it wrote nothing; SQLite ends the transaction itself when it cannot roll back
  }
}

void QueryReadScope::end() {
  if (!open_) return;
  open_ = false;
  runStatement(handle_, "COMMIT", statements_);
}

RequestSchemaScope::RequestSchemaScope(Connection& connection) : catalog_(catalogMemo(connection)) {
  catalog_.requestBegun();
}

RequestSchemaScope::~RequestSchemaScope() { catalog_.requestEnded(); }

StatementCache& statementCache(Connection& connection) { return *connection.statements_; }

StatementCache& guardedStatementCache(Connection& connection) { return *connection.guardedStatements_; }

CatalogMemo& catalogMemo(Connection& connection) { return *connection.catalog_; }

int& clientQueryGuards(Connection& connection) { return connection.clientQueryGuards_; }

void giveLogsRoom(Connection& connection) {
  if (connection.logsGivenRoom_) return;
  giveLogsRoom(sqliteHandle(connection));
  connection.logsGivenRoom_ = true;
}

bool Connection::inTransaction() const { return handle_ != nullptr && sqlite3_get_autocommit(handle_) == 0; }

void Connection::beginTrans(TransactionMode mode) {
  sqlite3* handle = openHandle();
  if (inTransaction()) {
    throw RuntimeError(kErrTransactionExists, "Only one transaction can be active on this session.");
  }
  faultPoint(DbCall::BeginTrans);
  catalog_->transactionBegun();
  transactionMode_ = mode;
  switch (mode) {
    case TransactionMode::Read: return runStatement(handle, "BEGIN DEFERRED", statements_.get());
    case TransactionMode::Write: return beginWriting(handle, "main", companyLockTable_);
    case TransactionMode::Scratch: return beginWriting(handle, kTempSchema, scratchLockTable_);
  }
}

// The write lock of the file the transaction writes (`schema`) is taken at the begin, so that a
// second writer waits here (up to the command timeout) instead of failing half-way through its
// work. The other files are locked only when the transaction writes them, which its commit then
// refuses: the login object records taken rights in the system database on its own connection
// while a request's transaction is open. The lock is taken by deleting no row of a table of the
// file, the first one found, kept for the next transactions; when deleting from it fails, the
// table is looked up again, and a table dropped since gives way to the one found now. A file
// without tables is locked by the transaction's first write to it.
void Connection::beginWriting(sqlite3* handle, const char* schema, std::optional<std::string>& lockTable) {
  if (!lockTable) lockTable = firstTable(handle, statements_.get(), schema);
  runStatement(handle, "BEGIN DEFERRED", statements_.get());
  if (!lockTable) return;
  try {
    runStatement(handle, std::string("DELETE FROM ") + schema + ".\"" + *lockTable + "\" WHERE 0",
                 statements_.get());  // the lock, no rows
  } catch (...) {
    runStatement(handle, "ROLLBACK", statements_.get());
    const std::string tried = *std::exchange(lockTable, firstTable(handle, statements_.get(), schema));
    if (lockTable == tried) throw;
    beginWriting(handle, schema, lockTable);
  }
}

// Raises, before anything is committed, when the transaction wrote (or locked for writing) more
// than one of the account's files, or a scratch transaction another file than tempdb.
void Connection::refuseWritesBeyondItsFile(sqlite3* handle) const {
  std::string written;
  int files = 0;
  for (const char* schema : kAccountSchemas) {
    if (sqlite3_txn_state(handle, schema) != SQLITE_TXN_WRITE) continue;
    written += std::string(files++ == 0 ? "" : ", ") + schema;
  }
  const bool scratchBeyondTempdb = transactionMode_ == TransactionMode::Scratch && files == 1 && written != kTempSchema;
  if (files <= 1 && !scratchBeyondTempdb) return;
  throw RuntimeError(errnum::kDbUnspecified,
                     "A transaction may write one of the account's files only (a scratch transaction tempdb "
                     "alone); this one wrote " +
                         written + ".");
}

void Connection::commitTrans() {
  sqlite3* handle = openHandle();
  requireTransaction();
  faultPoint(transactionMode_ == TransactionMode::Scratch ? DbCall::CommitScratch : DbCall::CommitTrans);
  refuseWritesBeyondItsFile(handle);
  try {
    runStatement(handle, "COMMIT", statements_.get());
  } catch (...) {
    catalog_->transactionEnded(handle, false);  // SQLite may have rolled it back
    throw;
  }
  catalog_->transactionEnded(handle, true);
}

void Connection::rollbackTrans() {
  sqlite3* handle = openHandle();
  requireTransaction();
  catalog_->transactionEnded(handle, false);
  runStatement(handle, "ROLLBACK", statements_.get());
}

void Connection::requireTransaction() const {
  if (!inTransaction()) throw RuntimeError(kErrNoTransaction, "No transaction is active.");
}

// Savepoints are scopes, so that one name serves them all: the innermost savepoint of the name is
// the one released or rolled back.
void Connection::beginSavepoint() {
  sqlite3* handle = openHandle();
  requireTransaction();
  faultPoint(DbCall::Savepoint);
  runStatement(handle, "SAVEPOINT corvane_work", statements_.get());
}

void Connection::releaseSavepoint() {
  sqlite3* handle = openHandle();
  requireTransaction();
  faultPoint(DbCall::Savepoint);
  runStatement(handle, "RELEASE SAVEPOINT corvane_work", statements_.get());
}

void Connection::rollbackToSavepoint() {
  sqlite3* handle = openHandle();
  requireTransaction();
  // The work undone may have made or dropped tables: the schema versions read since stand no more.
  catalog_->savepointRollingBack(handle);
  runStatement(handle, "ROLLBACK TO SAVEPOINT corvane_work", statements_.get());
  runStatement(handle, "RELEASE SAVEPOINT corvane_work", statements_.get());
}

long Connection::execute(const std::string& tsql) {
  sqlite3* handle = openHandle();
  faultPoint(DbCall::Execute);
  const auto program = TsqlTranslator::shared().translate(handle, tsql, statements_.get(), *catalog_);
  return program->run(handle, RowsHandler(), statements_.get());  // rows of a SELECT in the text are dropped
}

long long Connection::changesMade() const { return sqlite3_total_changes64(openHandle()); }

}  // namespace corvane::db
