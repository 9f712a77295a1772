#include "platform/tsql/SqlFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/AsciiText.h"
#include "support/TsqlTestDatabase.h"

namespace corvane::db {
namespace {

TEST(SqlFunctions, MakesBracedUpperCaseGuids) {
  const TsqlTestDatabase database;
  const std::string first = database.plainRows("select newid()");
  EXPECT_TRUE(
      std::regex_match(first, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
      << first;
  EXPECT_NE(database.plainRows("select newid()"), first);
}

TEST(SqlFunctions, WorksOnCharactersNotBytes) {
  const TsqlTestDatabase database;
  EXPECT_EQ(database.plainRows("select len('提示 '), tsql_varchar('严格控制', 2, 0, 0, 0)"), "2|严格");
}

TEST(SqlFunctions, SumsExactlyAsAWindowFunctionToo) {
  const TsqlTestDatabase database;
  EXPECT_EQ(
      database.plainRows(
          "select grp, sum(amount) over (order by rowid rows between 1 preceding and current row) from Amounts where grp = 1"),
      "1|0.1;1|0.3;1|-0.1");
  EXPECT_EQ(database.plainRows("select sum(x) from (select 9007199254740993 as x union all select 1)"),
            "9007199254740994");
}

TEST(SqlFunctions, ComparesChinesePrcCiAsWithoutCase) {
  const TsqlTestDatabase database;
  EXPECT_EQ(
      database.plainRows(
          "select 'abc' = 'ABC' collate Chinese_PRC_CI_AS, 'abc' < 'ABD' collate Chinese_PRC_CI_AS, 'ab' = 'abc' collate Chinese_PRC_CI_AS"),
      "1|1|0");
}

// A connection in memory that keeps SQLite's own functions and collations, to compare ours with.
using OwnConnection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
OwnConnection sqliteOwn() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  return {db, sqlite3_close};
}

// How the connection orders `a` and `b` under `collation`: -1, 0 or 1.
int orderUnder(sqlite3* db, const char* collation, std::string_view a, std::string_view b) {
  const std::string sql =
      std::string("select (?1 collate ") + collation + ") < ?2, (?1 collate " + collation + ") = ?2";
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
  sqlite3_step(statement);
  const int order = sqlite3_column_int(statement, 0) != 0 ? -1 : (sqlite3_column_int(statement, 1) != 0 ? 0 : 1);
  sqlite3_finalize(statement);
  return order;
}

int sign(int value) { return (value > 0) - (value < 0); }

// Texts of up to 20 bytes drawn from letters next to the folded ones, both cases, digits, NUL and
// bytes above ASCII, often sharing a start, so that every part of a comparison is reached.
std::vector<std::pair<std::string, std::string>> drawnPairs(std::size_t count) {
  static constexpr std::string_view kBytes("aAbBzZ@[`{09\0\x01\x7f\x80\xe6\xff", 18);
  std::mt19937 draw(20261212);
  const auto text = [&](std::size_t length) {
    std::string drawn;
    for (std::size_t at = 0; at < length; ++at) drawn += kBytes[draw() % kBytes.size()];
    return drawn;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t each = 0; each < count; ++each) {
    const std::string start = text(draw() % 12);
    pairs.emplace_back(start + text(draw() % 9), start + text(draw() % 9));
  }
  return pairs;
}

// The case-blind order the connections use (SQLite's NOCASE put in place of its own, and
// Chinese_PRC_CI_AS) and the one the row rights sort by is SQLite's own NOCASE, read on a
// connection that keeps it: at the letters next to A and Z, bytes above ASCII, prefixes, NULs
// inside a text and texts longer than eight bytes.
TEST(SqlFunctions, OrdersCaseBlindTextsAsSqliteOwnNoCaseDoes) {
  const TsqlTestDatabase database;
  const OwnConnection own = sqliteOwn();
  using namespace std::string_literals;
  // clang-format off
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"abc", "ABC"}, {"abc", "ABD"}, {"ab", "abc"}, {"", "a"}, {"@", "`"}, {"[", "a"}, {"Z", "_"}, {"z", "{"},
      {"李晓燕", "李晓"}, {"\xe6", "\xc6"}, {"0301", "02"}, {"P2601", "p2601 "},
      {"a\0x"s, "A\0y"s}, {"a\0"s, "a"}, {"\0b"s, "\0a"s}, {"a\0b"s, "a\x01" "b"s}, {"a\0x"s, "a\0"s},
      {"\0"s, "\x01"}, {"abcdefgh\0ij"s, "abcdefgh\0IK"s}, {"0123456789abcdefZ", "0123456789ABCDEFz!"},
      {"abcde", "abcdE"}, {"ab\0de"s, "ab\0dF"s}, {"abcdefghi", "abcdefghI"}, {"abcdefghij", "abcdefgHij"},
      {"abcdefg\0ij"s, "abcdefg\0iJ"s}, {"abcdefghijklmnop", "abcdefghijklmnoq"}, {"a\0cdefghijk"s, "a\0cdefghijz"s},
  };
  // clang-format on
  const auto drawn = drawnPairs(3000);
  pairs.insert(pairs.end(), drawn.begin(), drawn.end());
  for (const auto& [a, b] : pairs) {
    for (const auto& [left, right] : {std::pair(a, b), std::pair(b, a)}) {
      const int expected = orderUnder(own.get(), "NOCASE", left, right);
      EXPECT_EQ(orderUnder(database.db(), "NOCASE", left, right), expected) << left << " / " << right;
      EXPECT_EQ(orderUnder(database.db(), "Chinese_PRC_CI_AS", left, right), expected) << left << " / " << right;
      EXPECT_EQ(sign(compareNoCase(left, right)), expected) << left << " / " << right;
    }
  }
}

// What `sql` answers on the connection, each value after its type ("3:a|5:|" for 'a' and NULL).
std::string typedRows(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  std::string rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      rows += std::to_string(sqlite3_column_type(statement, column)) + ":" +
              (text != nullptr ? std::string(text, bytes) : std::string()) + "|";
    }
  }
  sqlite3_finalize(statement);
  return rows;
}

// LTRIM of one argument, put in place of SQLite's own, answers as SQLite's own does: NULL, texts
// with and without leading spaces (tabs and wide spaces stay), numbers and blobs read as text.
TEST(SqlFunctions, LtrimAnswersAsSqliteOwnDoes) {
  const TsqlTestDatabase database;
  const OwnConnection own = sqliteOwn();
  const std::string sql =
      "select ltrim(v), typeof(ltrim(v)) from (select null as v union all select '' union all select '   ' union all select '  a b ' union all select ' \tx' union all select '\xe3\x80\x80李' union all select 5 union all select -2.5 union all select x'20204100' union all select ' {A1-B2}')";
  const std::string expected = typedRows(own.get(), sql);
  EXPECT_NE(expected.find("3:a b |"), std::string::npos) << expected;
  EXPECT_EQ(typedRows(database.db(), sql), expected);
}

}  // namespace
}  // namespace corvane::db
