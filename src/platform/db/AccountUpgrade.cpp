#include "platform/db/AccountUpgrade.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/db/EmbeddedSchema.h"

namespace corvane::db {

namespace {

// A file of the schema that an account made before may lack, whose objects are made in the
// database `schema` of the connection. The statements of a whole file stand or fall together.
struct Script {
  std::string_view folder;
  std::string_view name;
  const char* schema;
  bool whole;
};

constexpr Script kScaleIndexes{"company", "910_scale_indexes.sql", "main", false};
constexpr Script kRightsVersion{"company", "920_rights_version.sql", "main", true};
constexpr Script kUsersVersion{"system", "040_rights_version.sql", "vqsystem", true};
constexpr Script kChequeQueue{"company", "930_cheque_queue.sql", "main", true};
constexpr std::array kScripts = {&kScaleIndexes, &kRightsVersion, &kUsersVersion, &kChequeQueue};

std::string_view scriptText(const Script& wanted) {
  for (const SchemaScript& script : embeddedSchema()) {
    if (script.folder == wanted.folder && script.name == wanted.name) return script.text;
  }
  return {};
}

bool run(sqlite3* handle, const std::string& sql) {
  return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The statements of the file (read line by line until one is complete).
std::vector<std::string> statementsOf(const Script& script) {
  std::string_view text = scriptText(script);
  std::vector<std::string> statements;
  std::string statement;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    statement.append(text.substr(0, end)).append(1, '\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (sqlite3_complete(statement.c_str()) == 0) continue;
    statements.push_back(std::move(statement));
    statement.clear();
  }
  return statements;
}

// What a statement of the files does to one object, read from its opening words: it makes the
// object while it is missing (a table's first row goes in with the table, a column is added to a
// table that lacks it), or drops it while it is there.
struct Effect {
  std::string_view type;
  std::size_t name;  // where the object's name (a column's table) starts in the statement
  std::size_t nameLength;
  bool makes;
  std::string column;  // the column an "ALTER TABLE t ADD COLUMN c" adds
};

// Where the statement's first word starts, past the blank and comment lines before it.
std::size_t firstWord(const std::string& statement) {
  std::size_t at = statement.find_first_not_of(" \n");
  while (at != std::string::npos && statement.compare(at, 2, "--") == 0) {
    at = statement.find_first_not_of(" \n", statement.find('\n', at));
  }
  return at;
}

std::optional<Effect> effectOf(const std::string& statement) {
  struct Opening {
    std::string_view words;
    std::string_view type;
    bool makes;
  };
  // clang-format off
  static constexpr std::array kOpenings = {
      Opening{"CREATE INDEX IF NOT EXISTS ", "index", true},
      Opening{"DROP INDEX IF EXISTS ", "index", false},
      Opening{"CREATE TABLE IF NOT EXISTS ", "table", true},
      Opening{"INSERT INTO ", "table", true},
      Opening{"CREATE TRIGGER IF NOT EXISTS ", "trigger", true},
      Opening{"ALTER TABLE ", "column", true},
  };
  // clang-format on
  const std::size_t start = firstWord(statement);
  if (start == std::string::npos) return std::nullopt;
  for (const Opening& opening : kOpenings) {
    if (statement.compare(start, opening.words.size(), opening.words) != 0) continue;
    const std::size_t name = start + opening.words.size();
    const std::size_t end = statement.find_first_of(" (;\n", name);
    Effect effect{opening.type, name, end - name, opening.makes, {}};
    if (opening.type == "column") {
      constexpr std::string_view kAdd = " ADD COLUMN ";
      if (statement.compare(end, kAdd.size(), kAdd) != 0) return std::nullopt;
      const std::size_t column = end + kAdd.size();
      effect.column = statement.substr(column, statement.find_first_of(" ;\n", column) - column);
    }
    return effect;
  }
  return std::nullopt;
}

std::string objectKey(std::string_view type, std::string_view name) {
  return toLowerAscii(std::string(type) + ' ' + std::string(name));
}

// The tables, indexes and triggers of the database `schema` on `handle`, by objectKey.
std::set<std::string> objectsOf(sqlite3* handle, const char* schema) {
  std::set<std::string> objects;
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(handle, ("SELECT type, name FROM " + std::string(schema) + ".sqlite_master").c_str(), -1, &query,
                     nullptr);
  while (sqlite3_step(query) == SQLITE_ROW) {
    objects.insert(objectKey(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(query, 1))));
  }
  sqlite3_finalize(query);
  return objects;
}

// Whether the table `table` of the database `schema` has the column `column` (false when the
// table is missing).
bool hasColumn(sqlite3* handle, const char* schema, const std::string& table, const std::string& column) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(handle, "SELECT 1 FROM pragma_table_info(?1, ?2) WHERE name = ?3 COLLATE NOCASE", -1, &query,
                     nullptr);
  sqlite3_bind_text(query, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(query, 2, schema, -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(query, 3, column.c_str(), -1, SQLITE_TRANSIENT);
  const bool found = sqlite3_step(query) == SQLITE_ROW;
  sqlite3_finalize(query);
  return found;
}

// The statements of `script` that have work to do on the account, their objects named in the
// script's database.
std::vector<std::string> neededStatements(sqlite3* handle, const Script& script) {
  const std::set<std::string> objects = objectsOf(handle, script.schema);
  std::vector<std::string> needed;
  for (std::string& statement : statementsOf(script)) {
    const std::optional<Effect> effect = effectOf(statement);
    if (!effect) continue;
    const std::string name = statement.substr(effect->name, effect->nameLength);
    const bool exists = effect->type == "column" ? hasColumn(handle, script.schema, name, effect->column)
                                                 : objects.contains(objectKey(effect->type, name));
    if (exists == effect->makes) continue;
    if (std::string_view(script.schema) != "main") statement.insert(effect->name, std::string(script.schema) + ".");
    needed.push_back(std::move(statement));
  }
  return needed;
}

struct Work {
  const Script* script;
  std::vector<std::string> statements;
};

// Runs the statements of one file: each on its own, or all of them or none.
void apply(sqlite3* handle, const Work& work) {
  if (!work.script->whole) {
    for (const std::string& statement : work.statements) run(handle, statement);
    return;
  }
  run(handle, "SAVEPOINT upgrade");
  const bool made = std::ranges::all_of(work.statements, [handle](const std::string& s) { return run(handle, s); });
  if (!made) run(handle, "ROLLBACK TO upgrade");
  run(handle, "RELEASE upgrade");
}

// Does the work of every file in one immediate transaction that waits for no other writer. True
// when nothing is to do, the company file is read-only or the transaction is committed.
bool upgrade(sqlite3* handle) {
  if (sqlite3_db_readonly(handle, "main") == 1) return true;
  std::vector<Work> work;
  for (const Script* script : kScripts) {
    if (sqlite3_db_readonly(handle, script->schema) == 1) continue;
    std::vector<std::string> statements = neededStatements(handle, *script);
    if (!statements.empty()) work.push_back({script, std::move(statements)});
  }
  if (work.empty()) return true;
  sqlite3_busy_timeout(handle, 0);
  if (!run(handle, "BEGIN IMMEDIATE")) return false;
  for (const Work& each : work) apply(handle, each);
  if (run(handle, "COMMIT")) return true;
  run(handle, "ROLLBACK");
  return false;
}

}  // namespace

void upgradeAccount(sqlite3* handle, const std::string& companyFile) {
  static std::mutex mutex;
  static std::set<std::string> done;
  const std::lock_guard lock(mutex);
  if (done.contains(companyFile)) return;
  if (upgrade(handle)) done.insert(companyFile);
}

bool keepsRightsVersions(sqlite3* handle) {
  return neededStatements(handle, kRightsVersion).empty() && neededStatements(handle, kUsersVersion).empty();
}

}  // namespace corvane::db
