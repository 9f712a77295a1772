#include "platform/tsql/TsqlCatalog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::db {
namespace {

constexpr std::size_t kTemp = 1;

std::string tempVersion(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA temp.schema_version", -1, &statement, nullptr);
  sqlite3_step(statement);
  std::string version = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return version;
}

// The temp database's schema version, once read, stays current while nothing is written to temp: the
// memo answers it outside any transaction or request, not while a write to temp is under way, and
// again after that write is rolled back; a committed write, even of work undone, ends it.
TEST(CatalogMemo, TheTempVersionStaysCurrentUntilTempIsWritten) {
  struct Step {
    const char* sql;      // run first (nullptr: nothing)
    bool readVersion;     // then the version is read and told to the memo
    const char* current;  // what the memo answers then (nullptr: nothing, it must be read)
    bool holdsNoTempObjects;
  };
  const std::vector<Step> steps = {
      {nullptr, false, nullptr, true},  // temp never opened: nothing in it
      {nullptr, true, "0", true},
      {"CREATE TABLE main.t (a int)", false, "0", true},
      {"CREATE TEMP TABLE x (a int)", false, nullptr, false},
      {nullptr, true, "1", false},
      {"INSERT INTO x VALUES (1)", false, nullptr, false},
      {"DROP TABLE x", true, "2", false},                            // empty again, but only a reading can tell
      {"BEGIN; CREATE TEMP TABLE y (a int)", true, nullptr, false},  // written, not committed
      {"ROLLBACK", false, "2", false},
      {"BEGIN; SAVEPOINT s; CREATE TEMP VIEW v AS SELECT 1", true, nullptr, false},
      {"ROLLBACK TO s; RELEASE s; COMMIT", false, nullptr, false},  // a commit moves it, undone or not
      {nullptr, true, "2", false},
      {"CREATE TEMP TRIGGER tr AFTER INSERT ON main.t BEGIN SELECT 1; END", false, nullptr, false},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  CatalogMemo memo;
  for (const Step& step : steps) {
    const std::string name = step.sql ? step.sql : "(nothing)";
    if (step.sql) {
      ASSERT_EQ(sqlite3_exec(db, step.sql, nullptr, nullptr, nullptr), SQLITE_OK) << name;
    }
    if (step.readVersion) memo.versionRead(db, kTemp, tempVersion(db));
    const std::string* current = memo.currentVersion(db, kTemp);
    EXPECT_EQ(current ? std::optional(*current) : std::nullopt,
              step.current ? std::optional<std::string>(step.current) : std::nullopt)
        << name;
    EXPECT_EQ(memo.holdsNoTempObjects(db), step.holdsNoTempObjects) << name;
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace corvane::db
