#include "platform/tsql/TsqlCatalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/com/AsciiText.h"
#include "platform/tsql/SqliteStatement.h"

namespace corvane::db {

std::string quoteSqliteName(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string TsqlCatalog::key(const std::string& schema, const std::string& table) {
  return toLowerAscii(schema) + "." + toLowerAscii(table);
}

namespace {

// SQLite keeps a connection's own temp database at index 1, after main.
constexpr std::size_t kTempDatabase = 1;

// A connection's temp database as its data version shows it: never opened (it holds nothing
// then), or opened, with its data version while no write to it is under way (a write may yet be
// undone).
struct TempData {
  bool opened = false;
  std::optional<unsigned> settledVersion;
};

TempData tempDataOf(sqlite3* db) {
  unsigned version = 0;
  if (sqlite3_file_control(db, "temp", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return {};
  if (sqlite3_txn_state(db, "temp") == SQLITE_TXN_WRITE) return {true, std::nullopt};
  return {true, version};
}

}  // namespace

// The generation of one database's schema in this process: a number that names the database,
// whether it is a file, and how often a change of its schema was undone.
struct SchemaGeneration {
  SchemaGeneration(std::uint64_t database, bool file) : database(database), file(file) {}
  const std::uint64_t database;
  const bool file;
  std::atomic<std::uint64_t> undone{0};
};

namespace {

std::shared_ptr<SchemaGeneration> newGeneration(bool file) {
  static std::atomic<std::uint64_t> next{1};
  return std::make_shared<SchemaGeneration>(next.fetch_add(1, std::memory_order_relaxed), file);
}

// The database file at `path`, by its device and inode, shared by the connections of the process
// that have it open; null when there is no such file (a database in memory, a temp database). A
// file is named anew once none has it open: a file made later may be given the inode of one
// deleted, and is another database.
std::shared_ptr<SchemaGeneration> fileGeneration(const char* path) {
  struct stat file {};
  if (path == nullptr || *path == '\0' || ::stat(path, &file) != 0) return nullptr;
  static std::mutex mutex;
  static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<SchemaGeneration>> files;
  const std::lock_guard lock(mutex);
  std::weak_ptr<SchemaGeneration>& known = files[{file.st_dev, file.st_ino}];
  std::shared_ptr<SchemaGeneration> generation = known.lock();
  if (!generation) {
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    generation = newGeneration(true);
    files[{file.st_dev, file.st_ino}] = generation;
  }
  return generation;
}

}  // namespace

SchemaGeneration& CatalogMemo::generationOf(sqlite3* db, std::size_t index) {
  if (index >= generations_.size()) generations_.resize(index + 1);
  std::shared_ptr<SchemaGeneration>& generation = generations_[index];
  if (!generation) {
    const char* name = sqlite3_db_name(db, static_cast<int>(index));
    generation = fileGeneration(name ? sqlite3_db_filename(db, name) : nullptr);
    if (!generation) generation = newGeneration(false);
  }
  return *generation;
}

std::string CatalogMemo::schemaKey(sqlite3* db, std::size_t index, const std::string& version) {
  const SchemaGeneration& generation = generationOf(db, index);
  if (version == "0" && !generation.file) return version;
  return version + '@' + std::to_string(generation.database) + '.' + std::to_string(generation.undone.load());
}

void CatalogMemo::schemaChanging(sqlite3* db) {
  current_.clear();
  if (sqlite3_get_autocommit(db) == 0) schemaChangedInTransaction_ = true;
}

void CatalogMemo::transactionEnded(sqlite3* db, bool committed) {
  inTransaction_ = false;
  if (!committed || !inRequest_) current_.clear();
  if (!committed) undoSchemaChanges(db);
  schemaChangedInTransaction_ = false;
}

void CatalogMemo::savepointRollingBack(sqlite3* db) {
  current_.clear();
  undoSchemaChanges(db);
}

void CatalogMemo::settle(sqlite3* db) {
  if (!schemaChangedInTransaction_ || sqlite3_get_autocommit(db) == 0) return;
  current_.clear();
  undoSchemaChanges(db);
  schemaChangedInTransaction_ = false;
}

void CatalogMemo::undoSchemaChanges(sqlite3* db) {
  if (!schemaChangedInTransaction_) return;
  const bool ended = sqlite3_get_autocommit(db) != 0;
  for (std::size_t index = 0; index < generations_.size(); ++index) {
    if (!generations_[index]) continue;
    const char* name = sqlite3_db_name(db, static_cast<int>(index));
    if (ended || name == nullptr || sqlite3_txn_state(db, name) == SQLITE_TXN_WRITE) ++generations_[index]->undone;
  }
}

const std::string* CatalogMemo::keptTempVersion(std::optional<unsigned> settledVersion) const {
  if (!tempVersion_ || settledVersion != tempVersion_->dataVersion) return nullptr;
  return &tempVersion_->version;
}

const std::string* CatalogMemo::currentVersion(sqlite3* db, std::size_t index) {
  const bool stayCurrent = versionsStayCurrent(db);
  if (stayCurrent && index < current_.size() && !current_[index].empty()) return &current_[index];
  if (index != kTempDatabase) return nullptr;
  const std::string* kept = keptTempVersion(tempDataOf(db).settledVersion);
  if (kept != nullptr && stayCurrent) keepCurrent(index, *kept);
  return kept;
}

void CatalogMemo::versionRead(sqlite3* db, std::size_t index, const std::string& version) {
  // A version read while a write to temp is under way is not kept; the one kept before is current
  // again if the write is undone.
  if (index == kTempDatabase) {
    if (const std::optional<unsigned> now = tempDataOf(db).settledVersion) tempVersion_ = TempVersion{*now, version};
  }
  if (versionsStayCurrent(db)) keepCurrent(index, version);
}

void CatalogMemo::keepCurrent(std::size_t index, const std::string& version) {
  if (index >= current_.size()) current_.resize(index + 1);
  current_[index] = version;
}

bool CatalogMemo::holdsNoTempObjects(sqlite3* db) const {
  const TempData temp = tempDataOf(db);
  if (!temp.opened) return true;
  const std::string* kept = keptTempVersion(temp.settledVersion);
  return kept != nullptr && *kept == "0";
}

void CatalogMemo::useVersions(const std::string& versions) {
  if (versions == versions_) return;
  versions_ = versions;
  tables_.clear();
}

TsqlTablePtr CatalogMemo::find(const std::string& key) const {
  const auto found = tables_.find(key);
  return found == tables_.end() ? nullptr : found->second;
}

void CatalogMemo::keep(const std::string& key, TsqlTablePtr table) { tables_[key] = std::move(table); }

void CatalogMemo::tableRead(const std::string& schema, const std::string& table, const TsqlTablePtr& found) {
  if (!logsReads_) return;
  const auto same = [&](const TsqlTableRead& read) {
    return equalsIgnoringCase(read.schema, schema) && equalsIgnoringCase(read.table, table);
  };
  if (std::none_of(reads_.begin(), reads_.end(), same)) reads_.push_back({schema, table, found});
}

const std::vector<TsqlColumn>& TsqlCatalog::columns(const std::string& schema, const std::string& table) {
  return lookUp(schema, table, nullptr)->columns;
}

TsqlTablePtr TsqlCatalog::lookUp(const std::string& schema, const std::string& table, const TsqlTablePtr& madeAlike) {
  const std::string name = key(schema, table);
  auto found = cache_.find(name);
  if (found == cache_.end()) {
    TsqlTablePtr known = memo_ ? memo_->find(name) : nullptr;
    if (!known) {
      known = madeAlike && madeAs(schema, table, *madeAlike) ? madeAlike
                                                             : std::make_shared<const TsqlTable>(read(schema, table));
      if (memo_) memo_->keep(name, known);
    }
    found = cache_.emplace(name, std::move(known)).first;
    if (memo_) memo_->tableRead(schema, table, found->second);
  }
  schemasRead_ |= found->second->schemasRead;
  return found->second;
}

bool TsqlCatalog::answers(const std::string& schema, const std::string& table, const TsqlTablePtr& found) {
  const TsqlTablePtr now = lookUp(schema, table, found);
  if (now == found) return true;
  if (now->columns != found->columns || now->schemasRead != found->schemasRead) return false;
  if (memo_) memo_->keep(key(schema, table), found);
  return true;
}

void TsqlCatalog::define(const std::string& schema, const std::string& table, std::vector<TsqlColumn> columns) {
  cache_[key(schema, table)] = std::make_shared<const TsqlTable>(TsqlTable{std::move(columns), 0});
}

// SQLite looks a name without its schema up in temp, then main, then the attached databases in
// their order: what it finds depends on each of those up to the one that holds the name.
SchemaSet TsqlCatalog::schemasFor(const std::string& schema, const std::string& resolved) const {
  int index = -1;
  for (int i = 0; const char* name = sqlite3_db_name(db_, i); ++i) {
    if (sqlite3_stricmp(name, resolved.c_str()) == 0) {
      index = i;
      break;
    }
  }
  if (index < 0 || index >= 63) return kEverySchema;
  if (!schema.empty()) return SchemaSet{1} << index;
  return ((SchemaSet{1} << (index + 1)) - 1) | SchemaSet{3};
}

namespace {

// The statement that made a table, from its column list on; empty when none, or when the
// table's name holds a parenthesis, which would be taken for the list's.
std::string columnListOf(const std::string& sql, const std::string& table) {
  const std::size_t list = table.find('(') == std::string::npos ? sql.find('(') : std::string::npos;
  return list == std::string::npos ? std::string() : sql.substr(list);
}

}  // namespace

TsqlTable TsqlCatalog::read(const std::string& schema, const std::string& table) const {
  TsqlTable found{{}, kEverySchema};
  const std::string database = schema.empty() ? schemaOf(table) : schema;
  if (database.empty()) return found;
  found.schemasRead = schemasFor(schema, database);
  const std::string sql = sqlOf(database, table);
  found.definition = columnListOf(sql, table);
  std::vector<TsqlColumn>& columns = found.columns;
  const StatementPtr info =
      prepare(db_, "PRAGMA " + quoteSqliteName(database) + ".table_info(" + quoteSqliteName(table) + ")");
  if (!info) return found;
  int keyColumns = 0;
  std::size_t keyIndex = 0;
  while (sqlite3_step(info.get()) == SQLITE_ROW) {
    if (sqlite3_column_int(info.get(), 5) > 0) {
      ++keyColumns;
      keyIndex = columns.size();
    }
    columns.push_back({columnText(info.get(), 1), parseDeclaredType(columnText(info.get(), 2))});
  }
  for (TsqlColumn& column : columns) {
    if (column.type.isText()) column.type.collation = collationOf(database, table, column.name);
  }
  if (keyColumns == 1 && columns[keyIndex].type.kind == TsqlType::Kind::Integer &&
      toLowerAscii(sql).find("autoincrement") != std::string::npos) {
    columns[keyIndex].identity = true;
  }
  return found;
}

// True when schema.table, named with its schema, was made by the same statement as `other`, read
// in the same schema.
bool TsqlCatalog::madeAs(const std::string& schema, const std::string& table, const TsqlTable& other) const {
  return !schema.empty() && !other.definition.empty() && other.schemasRead == schemasFor(schema, schema) &&
         columnListOf(sqlOf(schema, table), table) == other.definition;
}

// The collation a table's column is declared with, other than SQLite's binary; empty for a binary
// column and for a view's (whose collation SQLite does not tell).
std::string TsqlCatalog::collationOf(const std::string& schema, const std::string& table,
                                     const std::string& column) const {
  const char* collation = nullptr;
  if (sqlite3_table_column_metadata(db_, schema.c_str(), table.c_str(), column.c_str(), nullptr, &collation, nullptr,
                                    nullptr, nullptr) != SQLITE_OK ||
      collation == nullptr || sqlite3_stricmp(collation, "BINARY") == 0) {
    return {};
  }
  return collation;
}

// The database an unqualified name resolves to, as SQLite searches them; empty when none.
std::string TsqlCatalog::schemaOf(const std::string& table) const {
  const StatementPtr list = prepare(db_, "PRAGMA table_list(" + quoteSqliteName(table) + ")");
  return list && sqlite3_step(list.get()) == SQLITE_ROW ? columnText(list.get(), 0) : std::string();
}

// The statement that made schema.table, as SQLite keeps it; empty for a view or no table.
std::string TsqlCatalog::sqlOf(const std::string& schema, const std::string& table) const {
  const StatementPtr query = prepare(db_, "SELECT sql FROM " + quoteSqliteName(schema) +
                                              ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  if (!query) return {};
  sqlite3_bind_text(query.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(query.get()) == SQLITE_ROW ? columnText(query.get(), 0) : std::string();
}

}  // namespace corvane::db
