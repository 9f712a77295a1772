#include "platform/db/AccountIndexes.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/EmbeddedSchema.h"

namespace corvane::db {

namespace {

constexpr std::string_view kScaleIndexes = "910_scale_indexes.sql";

std::string_view scaleIndexScript() {
  for (const SchemaScript& script : embeddedSchema()) {
    if (script.folder == "company" && script.name == kScaleIndexes) return script.text;
  }
  return {};
}

bool run(sqlite3* handle, const std::string& sql) {
  return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The statements of the file (read line by line until one is complete).
std::vector<std::string> scaleIndexStatements() {
  std::string_view script = scaleIndexScript();
  std::vector<std::string> statements;
  std::string statement;
  while (!script.empty()) {
    const std::size_t end = script.find('\n');
    statement.append(script.substr(0, end)).append(1, '\n');
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (sqlite3_complete(statement.c_str()) == 0) continue;
    statements.push_back(std::move(statement));
    statement.clear();
  }
  return statements;
}

bool indexExists(sqlite3* handle, const std::string& name) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(handle, "SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND name = ?1", -1, &query,
                     nullptr);
  sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  const bool found = sqlite3_step(query) == SQLITE_ROW;
  sqlite3_finalize(query);
  return found;
}

// The index name that follows `marker` in `statement`; empty when the marker is not there.
std::string indexAfter(const std::string& statement, std::string_view marker) {
  const std::size_t start = statement.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t from = start + marker.size();
  return statement.substr(from, statement.find_first_of(" ;\n", from) - from);
}

// Whether `statement` has work to do on the account: "CREATE INDEX IF NOT EXISTS name ..." while
// the index is missing, "DROP INDEX IF EXISTS name" while it is there.
bool needed(sqlite3* handle, const std::string& statement) {
  const std::string made = indexAfter(statement, "CREATE INDEX IF NOT EXISTS ");
  if (!made.empty()) return !indexExists(handle, made);
  const std::string dropped = indexAfter(statement, "DROP INDEX IF EXISTS ");
  return !dropped.empty() && indexExists(handle, dropped);
}

// Makes the missing indexes and drops the replaced ones in one immediate transaction that waits
// for no other writer; an index that fails, as one over a missing table does, is left out. True
// when nothing is to do, the file is read-only or the transaction is committed.
bool addIndexes(sqlite3* handle) {
  if (sqlite3_db_readonly(handle, "main") == 1) return true;
  std::vector<std::string> work = scaleIndexStatements();
  std::erase_if(work, [handle](const std::string& statement) { return !needed(handle, statement); });
  if (work.empty()) return true;
  sqlite3_busy_timeout(handle, 0);
  if (!run(handle, "BEGIN IMMEDIATE")) return false;
  for (const std::string& statement : work) run(handle, statement);
  if (run(handle, "COMMIT")) return true;
  run(handle, "ROLLBACK");
  return false;
}

}  // namespace

void addMissingScaleIndexes(sqlite3* handle, const std::string& companyFile) {
  static std::mutex mutex;
  static std::set<std::string> done;
  const std::lock_guard lock(mutex);
  if (done.contains(companyFile)) return;
  if (addIndexes(handle)) done.insert(companyFile);
}

}  // namespace corvane::db
