// Fuzzing target for the T-SQL translator: translates the input as a T-SQL text and runs what
// it becomes on a small account in memory, in a transaction that is rolled back after, so that
// every input meets the same data. The database layer's own errors are expected answers; a
// crash, a hang, a leak or any other exception is a finding.
//
// When the input's plain literals can be taken out (a shared translation), the same text with
// other values of the same kinds is translated afresh too: it must read exactly as the shared
// translation written with those values, or the sharing would give it a wrong program.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OtherValues.h"
#include "platform/com/RuntimeError.h"
#include "platform/tsql/LiteralTemplate.h"
#include "platform/tsql/TsqlParser.h"
#include "support/TsqlTestDatabase.h"

namespace {

// Statements are stopped after this many SQLite virtual machine steps (counted in thousands),
// so that a cross join of every table cannot stall the run.
constexpr int kStepThousands = 10000;

int stopLongStatements(void* counter) { return ++*static_cast<int*>(counter) > kStepThousands; }

void checkSharedTranslation(sqlite3* db, std::string_view tsql) {
  using namespace corvane::db;
  const auto shape = shapeOf(tsql);
  if (!shape) return;
  std::optional<LiteralTemplate> shared;
  try {
    const Program fresh = translateTsql(db, tsql);
    shared = LiteralTemplate::fromPlaceholders(translateTsql(db, tokensWithPlaceholders(tsql, *shape)), *shape);
    if (!shared || !(shared->renderWrittenIn(shape->values) == fresh)) return;  // not shared
  } catch (const corvane::RuntimeError&) {
    return;
  }
  for (std::size_t kind = 0; kind < 6; ++kind) {
    std::vector<ProgramLiteral> values;
    const std::string other = corvane::fuzz::otherValues(*shape, kind, values);
    const auto otherShape = shapeOf(other);
    if (!otherShape || otherShape->key != shape->key) continue;  // another shape: not shared
    try {
      if (translateTsql(db, other) == shared->renderWrittenIn(values)) continue;
    } catch (const corvane::RuntimeError&) {
    }
    std::abort();  // a text of the shape reads otherwise than the shared translation says
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const corvane::db::TsqlTestDatabase database;
  const std::string_view tsql(reinterpret_cast<const char*>(data), size);
  int steps = 0;
  sqlite3_progress_handler(database.db(), 1000, stopLongStatements, &steps);
  checkSharedTranslation(database.db(), tsql);
  database.exec("BEGIN");
  try {
    corvane::db::translateTsql(database.db(), tsql).run(database.db(), {});
  } catch (const corvane::RuntimeError&) {
  }
  // A statement stopped inside the transaction may have rolled it back already.
  if (!sqlite3_get_autocommit(database.db())) database.exec("ROLLBACK");
  return 0;
}
