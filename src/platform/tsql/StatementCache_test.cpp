#include "platform/tsql/StatementCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace corvane::db {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { sqlite3_open(":memory:", &db); }
  void TearDown() override {
    cache.clear();
    sqlite3_close(db);
  }

  // Runs `sql` through the cache; answers the statement it ran.
  sqlite3_stmt* run(const std::string& sql) {
    StatementLease lease = StatementCache::lease(&cache, db, sql);
    sqlite3_step(lease.get());
    return lease.get();
  }

  sqlite3* db = nullptr;
  StatementCache cache;
};

TEST_F(StatementCacheTest, AStatementRunAgainOutlastsTextsRunOnce) {
  const sqlite3_stmt* reused = run("SELECT 1");
  EXPECT_EQ(run("SELECT 1"), reused);
  for (int value = 0; value < 1000; ++value) run("SELECT " + std::to_string(value + 2));
  EXPECT_EQ(run("SELECT 1"), reused);
}

TEST_F(StatementCacheTest, ATextLentTwiceAtOnceRunsOnAStatementOfItsOwn) {
  StatementLease first = StatementCache::lease(&cache, db, "SELECT 1");
  StatementLease second = StatementCache::lease(&cache, db, "SELECT 1");
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(sqlite3_step(first.get()), SQLITE_ROW);
  EXPECT_EQ(sqlite3_step(second.get()), SQLITE_ROW);
}

// A lent statement stays the cache's while it runs: making room for others never finalizes it,
// and the next lease of its text takes it again.
TEST_F(StatementCacheTest, ALentStatementOutlastsTheRoomMadeWhileItRuns) {
  sqlite3_stmt* lent = nullptr;
  {
    StatementLease lease = StatementCache::lease(&cache, db, "SELECT 1 UNION ALL SELECT 2");
    lent = lease.get();
    EXPECT_EQ(sqlite3_step(lease.get()), SQLITE_ROW);
    for (int value = 0; value < 1000; ++value) run("SELECT " + std::to_string(value + 3));
    EXPECT_EQ(sqlite3_step(lease.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(lease.get(), 0), 2);
  }
  EXPECT_EQ(run("SELECT 1 UNION ALL SELECT 2"), lent);
}

// A statement for one use is prepared for it alone, beside the one kept for its text, and is
// finalized when its lease ends.
TEST_F(StatementCacheTest, AStatementForOneUseIsFinalizedWhenItsLeaseEnds) {
  const sqlite3_stmt* kept = run("SELECT 1 AS v");
  {
    const StatementLease once = StatementCache::lease(&cache, db, "SELECT 1 AS v", StatementCache::Use::once);
    EXPECT_NE(once.get(), kept);
  }
  int prepared = 0;
  for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement != nullptr;
       statement = sqlite3_next_stmt(db, statement)) {
    ++prepared;
  }
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(run("SELECT 1 AS v"), kept);
}

}  // namespace
}  // namespace corvane::db
