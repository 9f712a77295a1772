#pragma once
// The translator's view of the schema: the declared columns of tables and views (their types, and
// the collations of tables' text columns), read with PRAGMA table_info and kept for the length of
// one translation, and across translations on one connection for as long as the schema versions
// of its databases stay the same (CatalogMemo).

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/PlatformOnly.h"
#include "platform/tsql/TsqlType.h"

namespace corvane::db {

struct TsqlColumn {
  std::string name;
  TsqlType type;
  bool identity = false;  // the table's INTEGER PRIMARY KEY AUTOINCREMENT column
  bool operator==(const TsqlColumn&) const = default;
};

// The databases of a connection whose schemas a reading depended on, one bit per database in
// SQLite's order (0 main, 1 temp, then the attached ones); every bit when it cannot be told.
using SchemaSet = std::uint64_t;
constexpr SchemaSet kEverySchema = ~SchemaSet{0};

// The columns of one table and the schemas that finding them read.
struct TsqlTable {
  std::vector<TsqlColumn> columns;
  SchemaSet schemasRead = 0;
  // The statement that made the table, from its column list on, as SQLite keeps it: a table made
  // by the same text has the same columns. Empty when not known (a view, a table a text defines).
  std::string definition{};
};
using TsqlTablePtr = std::shared_ptr<const TsqlTable>;

// A table a translation asked for: its schema as written (empty: none), its name, and what it
// found.
struct TsqlTableRead {
  std::string schema;
  std::string table;
  TsqlTablePtr found;
};

struct SchemaGeneration;

// The columns a connection's translations have read, kept while the schema versions of the
// connection's databases are those they were read under; and what the translations kept for
// every connection were read under (schemaKey).
class CatalogMemo {
 public:
  // Database `index` of db at the schema version `version`, as translations kept for every
  // connection are read under it. A version alone repeats: two accounts are at one version with
  // other tables, and a change of schema undone gives its version back to the next change, which
  // may make the same table with other columns. So the key is the version, the database and the
  // generation of the database's schema in this process, which moves when a change of its schema
  // made in a transaction is undone (see transactionBegun). A database file is known by its device
  // and inode, the same for every connection of the process while one has it open (one opened after
  // none had it is named anew: a file made later may take a deleted one's inode). A database
  // without a file (temp, one in memory) is its connection's own, but for one whose schema is empty
  // (version 0), the same everywhere. db is the connection the memo is of, for its life.
  std::string schemaKey(sqlite3* db, std::size_t index, const std::string& version);

  // Starts a translation under `versions` (see TsqlTranslator); forgets every column read under
  // other versions.
  void useVersions(const std::string& versions);
  TsqlTablePtr find(const std::string& key) const;
  void keep(const std::string& key, TsqlTablePtr table);

  // The tables the translation under way asks for, each once, from readsBegin to readsTaken: what
  // its program depends on (see TsqlTranslator).
  void readsBegin() { reads_.clear(), logsReads_ = true; }
  std::vector<TsqlTableRead> readsTaken() {
    logsReads_ = false;
    return std::exchange(reads_, {});
  }
  const std::vector<TsqlTableRead>& readsSoFar() const { return reads_; }
  void tableRead(const std::string& schema, const std::string& table, const TsqlTablePtr& found);

  // The versions the latest translated program was read under (those of the schemas it read).
  const std::string& programVersions() const { return programVersions_; }
  void setProgramVersions(std::string_view versions) { programVersions_.assign(versions); }

  // Inside a transaction of the connection, each database stays as the transaction first read it,
  // so a version read in it stays current until the transaction ends or the connection changes a
  // schema. While a request holds the connection, a version read stays current the same way until
  // the request ends: other connections make and drop only scratch tables of their own meanwhile,
  // never a table the request reads. A version read in a transaction of the request that commits
  // stays current; one read in a transaction rolled back may be of a schema the rollback took back.
  //
  // A change of schema made in a transaction is the connection's own until it commits. When the
  // transaction is rolled back, rolled back to a savepoint, ended by SQLite itself (on a disk full,
  // say) or the connection closes in it, the generation of each database it may have changed moves,
  // so that nothing kept while the change was current is taken for what is current after.
  void transactionBegun() { inTransaction_ = true, current_.clear(); }
  // Before a rollback runs, or after a commit that failed; and before the connection closes in a
  // transaction.
  void transactionEnded(sqlite3* db, bool committed);
  void savepointRollingBack(sqlite3* db);
  void requestBegun() { inRequest_ = true, current_.clear(); }
  void requestEnded() { inRequest_ = false, current_.clear(); }
  // Before a statement that makes, drops or alters a table, view, index or trigger runs on db.
  void schemaChanging(sqlite3* db);
  // Before each translation: a transaction that changed a schema and ended unseen (SQLite ends
  // one itself on some failures) is taken as rolled back.
  void settle(sqlite3* db);
  // The version of database `index` read in the transaction that db is in, or in the request;
  // null otherwise. The temp database's stays current longer: see TempVersion.
  const std::string* currentVersion(sqlite3* db, std::size_t index);
  // The version of database `index` was just read on db: it stays current while db's transaction or
  // the request lasts.
  void versionRead(sqlite3* db, std::size_t index, const std::string& version);
  // True when db holds no temp object of its own: its temp database was never opened, or its
  // schema version is still the 0 of a schema that no statement has changed.
  bool holdsNoTempObjects(sqlite3* db) const;

 private:
  // The temp database is the connection's own: only its statements change it, and each write
  // committed to it moves its data version. Its schema version, read while no write to it is
  // under way, stays current while that data version stays, across transactions and requests.
  struct TempVersion {
    unsigned dataVersion = 0;
    std::string version;
  };
  // The generation of database `index` of db, made when first asked for.
  SchemaGeneration& generationOf(sqlite3* db, std::size_t index);
  // Moves the generation of each database a change of schema in the transaction under way may
  // have changed: those it writes, or every one when it has ended.
  void undoSchemaChanges(sqlite3* db);

  // The version kept, while temp's data version is `settledVersion` (nullopt: a write under way).
  const std::string* keptTempVersion(std::optional<unsigned> settledVersion) const;
  void keepCurrent(std::size_t index, const std::string& version);
  bool versionsStayCurrent(sqlite3* db) const {
    return inRequest_ || (inTransaction_ && sqlite3_get_autocommit(db) == 0);
  }

  std::string versions_;
  std::string programVersions_;
  std::map<std::string, TsqlTablePtr> tables_;
  std::vector<std::string> current_;  // by database index; empty: not read in the transaction or request
  std::optional<TempVersion> tempVersion_;
  std::vector<TsqlTableRead> reads_;
  bool logsReads_ = false;
  bool inTransaction_ = false;
  bool inRequest_ = false;
  bool schemaChangedInTransaction_ = false;                     // by db, in the transaction under way
  std::vector<std::shared_ptr<SchemaGeneration>> generations_;  // by database index; null: not asked for
};

class TsqlCatalog {
 public:
  // `memo`, when given, holds the columns read by earlier translations under the same versions.
  explicit TsqlCatalog(sqlite3* db, CatalogMemo* memo = nullptr) : db_(db), memo_(memo) {}

  // The columns of schema.table in declaration order (schema empty: SQLite's search order over
  // main and the attached databases); empty when there is no such table or view.
  const std::vector<TsqlColumn>& columns(const std::string& schema, const std::string& table);
  // True when schema.table answers what `found` holds (its columns, found in the same schemas);
  // the memo then holds `found` for it, so that the next asking compares addresses alone. A
  // table made by the same statement as `found`'s is taken as it without reading its columns.
  bool answers(const std::string& schema, const std::string& table, const TsqlTablePtr& found);
  // The schemas the columns asked for so far depended on: the one named, or, for a name without
  // its schema, temp, main and each attached database up to the one that holds it.
  SchemaSet schemasRead() const { return schemasRead_; }
  // Makes a table that an earlier statement of the same text creates known by its columns.
  void define(const std::string& schema, const std::string& table, std::vector<TsqlColumn> columns);

 private:
  static std::string key(const std::string& schema, const std::string& table);
  // The table as this translation or the memo holds it, else `madeAlike` when schema.table was
  // made by the same statement as it, else read afresh.
  TsqlTablePtr lookUp(const std::string& schema, const std::string& table, const TsqlTablePtr& madeAlike);
  TsqlTable read(const std::string& schema, const std::string& table) const;
  std::string collationOf(const std::string& schema, const std::string& table, const std::string& column) const;
  bool madeAs(const std::string& schema, const std::string& table, const TsqlTable& other) const;
  std::string schemaOf(const std::string& table) const;
  SchemaSet schemasFor(const std::string& schema, const std::string& resolved) const;
  std::string sqlOf(const std::string& schema, const std::string& table) const;

  sqlite3* db_;
  CatalogMemo* memo_;
  std::map<std::string, TsqlTablePtr> cache_;  // this translation's, tables it defines too
  SchemaSet schemasRead_ = 0;
};

// name quoted as an SQLite identifier: "name" with inner quotes doubled.
std::string quoteSqliteName(std::string_view name);

}  // namespace corvane::db
