/*
 * Lends prepared statements and takes them back. lease hands out a kept statement marked lent, or
 * prepares a new one. The lease's finish then decides the statement's fate by where it came from:
 * a kept one is only marked free again. A new one is finalized when there is no cache, when it
 * served one use or when the cache is suspended, and otherwise is kept under its text. Described
 * columns are keyed by statement address and are dropped whenever the cache finalizes that
 * statement.
 */
#include "platform/tsql/StatementCache.h"

#include "platform/tsql/SqliteErrors.h"

namespace corvane::db {

namespace {
// Statements kept per connection.
constexpr std::size_t kKeptStatements = 256;
}  // namespace

StatementLease::~StatementLease() { finish(); }

// Clearing statement_ first makes a second finish, or the destructor after one, return SQLITE_OK
// and do nothing.
int StatementLease::finish() {
  if (statement_ == nullptr) return SQLITE_OK;
  sqlite3_stmt* statement = statement_;
  statement_ = nullptr;
  // sqlite3_reset answers the error of the statement's last step, which finish passes on.
  // Resetting also releases the locks the run held.
  const int rc = sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (kept_ != nullptr) {
    kept_->lent = false;
  } else if (cache_ == nullptr) {
    sqlite3_finalize(statement);
  } else if (once_ || cache_->suspended()) {
    cache_->finalize(statement);  // forgets what the cache learned of it
  } else {
    cache_->keep(std::move(sql_), statement);
  }
  return rc;
}

StatementLease StatementCache::lease(StatementCache* cache, sqlite3* db, const std::string& sql, Use use) {
  if (cache != nullptr && !cache->suspended() && use == Use::again) {
    // A text whose kept statement is lent falls through and is prepared again. When that lease
    // ends, keep finds the text taken and finalizes the copy.
    if (const auto kept = cache->statements_.find(sql); kept != cache->statements_.end() && !kept->second.lent) {
      kept->second.lent = true;
      ++kept->second.reuses;
      return StatementLease(cache, kept->second);
    }
  }
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    raiseSqliteError(db, rc, sql);
  }
  const bool once = use == Use::once;
  // A statement for one use carries no text, since it is never kept.
  return StatementLease(cache, once ? std::string() : sql, statement, once);
}

void StatementCache::keep(std::string sql, sqlite3_stmt* statement) {
  if (statements_.size() >= kKeptStatements) makeRoom();
  const auto [slot, added] = statements_.try_emplace(std::move(sql), KeptStatement{statement});
  if (!added) finalize(statement);  // the same text was lent twice at once
}

template <typename Drop>
void StatementCache::dropKept(Drop drop) {
  std::erase_if(statements_, [&](const auto& entry) {
    if (entry.second.lent || !drop(entry.second)) return false;
    finalize(entry.second.statement);
    return true;
  });
}

void StatementCache::makeRoom() {
  dropKept([](const KeptStatement& kept) { return kept.reuses == 0; });
  // With the limit of 256: if 128 or more statements remain after the never-reused ones go, every
  // statement not lent is finalized. Lent statements survive both steps.
  if (statements_.size() >= kKeptStatements / 2) clear();
}

void StatementCache::clear() {
  dropKept([](const KeptStatement&) { return true; });
}

void StatementCache::finalize(sqlite3_stmt* statement) {
  described_.erase(statement);  // the address may be a new statement's next
  sqlite3_finalize(statement);
}

namespace {
int preparations(sqlite3_stmt* statement) { return sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0); }
}  // namespace

StatementCache::Columns StatementCache::describedColumns(sqlite3_stmt* statement, const std::string& versions) const {
  const auto found = described_.find(statement);
  if (found == described_.end() || found->second.versions != versions ||
      found->second.prepared != preparations(statement)) {
    return nullptr;
  }
  return found->second.columns;
}

void StatementCache::keepDescribedColumns(sqlite3_stmt* statement, const std::string& versions, Columns columns) {
  if (suspended() || versions.empty() || versions.find('?') != std::string::npos) return;
  // Storing the reprepare count now lets describedColumns reject the entry once SQLite has
  // prepared the statement again.
  described_[statement] = Described{versions, preparations(statement), std::move(columns)};
}

}  // namespace corvane::db
