/*
 * Reads four integers and joins them, each followed by a colon, into one text such as "3:1:12:5:":
 * the rights and users version values, then the schema version of the main and vqsystem databases.
 * Any exception, missing row or non-integer column gives nullopt instead of a partial text.
 * rightsVersionKept reports keepsRightsVersions for the connection's handle, and false if that
 * throws.
 */
#include "platform/db/RightsVersion.h"

#include <array>
#include <exception>

#include "platform/db/AccountUpgrade.h"
#include "platform/db/ConnectionHandle.h"
#include "platform/tsql/StatementCache.h"

namespace corvane::db {

namespace {

// Each answers one row of whole numbers, none of them null.
constexpr std::array<const char*, 3> kVersionReads = {
    "SELECT (SELECT value FROM main.Corvane_RightsVersion), (SELECT value FROM vqsystem.Corvane_UsersVersion)",
    "PRAGMA main.schema_version",
    "PRAGMA vqsystem.schema_version",
};

}  // namespace

std::optional<std::string> rightsVersion(Connection& connection) {
  try {
    sqlite3* handle = sqliteHandle(connection);
    QueryReadScope reading(connection);
    std::string version;
    for (const char* sql : kVersionReads) {
      const StatementLease statement = StatementCache::lease(&statementCache(connection), handle, sql);
      // Any statement that returns no row ends the read with nullopt.
      if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
      for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
        // A NULL or text value fails here, so the joined text never holds a value that is not an
        // integer.
        if (sqlite3_column_type(statement.get(), column) != SQLITE_INTEGER) return std::nullopt;
        version += std::to_string(sqlite3_column_int64(statement.get(), column)) + ':';
      }
    }
    reading.end();
    return version;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool rightsVersionKept(Connection& connection) {
  try {
    return keepsRightsVersions(sqliteHandle(connection));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace corvane::db
