#pragma once
// For the database layer and the translator only: the statements a connection has prepared,
// kept for the next text that translates to the same SQLite text. SQLite prepares a kept
// statement again by itself when the schema it read has changed. A statement is lent out while
// it runs and comes back reset, its parameters cleared, so that it holds no lock and no value of
// the run before.

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/PlatformOnly.h"
#include "platform/com/TextHash.h"
#include "platform/tsql/ColumnInfo.h"

namespace corvane::db {

class StatementCache;

// A statement the cache keeps: lent out while it runs, kept in place in between.
struct KeptStatement {
  sqlite3_stmt* statement = nullptr;
  int reuses = 0;  // how often the cache lent it again
  bool lent = false;
};

// A prepared statement lent by the cache (or prepared for this use alone, when the cache is
// suspended or already lent the same text); reset and given back when the lease ends.
class StatementLease {
 public:
  // A statement of the cache's.
  StatementLease(StatementCache* cache, KeptStatement& kept)
      : cache_(cache), statement_(kept.statement), kept_(&kept) {}
  // One prepared for this lease: the cache keeps it when the lease ends, unless null or suspended,
  // or unless it was prepared for one use.
  StatementLease(StatementCache* cache, std::string sql, sqlite3_stmt* statement, bool once)
      : cache_(cache), statement_(statement), sql_(std::move(sql)), once_(once) {}
  ~StatementLease();
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;

  sqlite3_stmt* get() const { return statement_; }
  // Ends the run: resets the statement and answers SQLite's code of its last step (SQLITE_OK
  // when it ran without error); the lease then holds nothing.
  int finish();

 private:
  StatementCache* cache_;
  sqlite3_stmt* statement_;
  KeptStatement* kept_ = nullptr;  // the cache's entry it came from
  std::string sql_;                // a statement prepared for this lease to keep: its text
  bool once_ = false;              // prepared for one use: finalized when the lease ends
};

class StatementCache {
 public:
  StatementCache() = default;
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // How long a leased statement serves: again (kept when its lease ends), or for this use alone.
  enum class Use { again, once };

  // The statement of `sql` on `db`, prepared when none is kept; raises as raiseSqliteError.
  // A null cache, or a use once, prepares a statement of its own, finalized when the lease ends.
  static StatementLease lease(StatementCache* cache, sqlite3* db, const std::string& sql, Use use = Use::again);

  // Finalizes every kept statement that is not lent (all of them before the connection closes).
  void clear();

  // The result columns a record set described for `statement` under the schema `versions` (see
  // TsqlTranslator), while the cache keeps the statement, SQLite has not prepared it again and
  // the versions are the same; null otherwise. Versions that could not be read keep nothing.
  // The record sets read from the statement share them.
  using Columns = std::shared_ptr<const std::vector<FieldInfo>>;
  Columns describedColumns(sqlite3_stmt* statement, const std::string& versions) const;
  void keepDescribedColumns(sqlite3_stmt* statement, const std::string& versions, Columns columns);

  // While suspended (nested counts), statements are neither taken from nor kept in the cache:
  // a query a client sends is prepared under its own authorizer.
  void suspend() { ++suspended_; }
  void resume() { --suspended_; }
  bool suspended() const { return suspended_ > 0; }

 private:
  friend class StatementLease;
  struct Described {
    std::string versions;
    int prepared = 0;  // SQLite's count of the statement's preparations again
    Columns columns;
  };

  void keep(std::string sql, sqlite3_stmt* statement);
  // Makes room when the cache is full: the statements never lent again go first (most texts
  // that carry a value are run once), then every one; never one that is lent.
  void makeRoom();
  // Finalizes the kept statements that `drop` names and that are not lent.
  template <typename Drop>
  void dropKept(Drop drop);
  void finalize(sqlite3_stmt* statement);

  std::unordered_map<std::string, KeptStatement, TextHash, std::equal_to<>> statements_;
  std::unordered_map<sqlite3_stmt*, Described> described_;  // of kept and lent statements
  int suspended_ = 0;
};

// Suspends a cache for as long as it lives.
class StatementCacheSuspension {
 public:
  explicit StatementCacheSuspension(StatementCache& cache) : cache_(cache) { cache_.suspend(); }
  ~StatementCacheSuspension() { cache_.resume(); }
  StatementCacheSuspension(const StatementCacheSuspension&) = delete;
  StatementCacheSuspension& operator=(const StatementCacheSuspension&) = delete;

 private:
  StatementCache& cache_;
};

}  // namespace corvane::db
