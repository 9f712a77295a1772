#include "platform/tsql/LiteralTemplate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/tsql/TsqlTranslator.h"
#include "support/TsqlTestDatabase.h"

namespace corvane::db {
namespace {

std::string keyOf(const char* tsql) {
  const auto shape = shapeOf(tsql);
  return shape ? shape->key : std::string("(none) ") + tsql;
}

TEST(LiteralTemplate, ShapesOnlyValuesTheTranslationDoesNotRead) {
  struct Case {
    const char* a;
    const char* b;
    bool shared;
  };
  static const Case kCases[] = {
      {"update t set a='abcd', c=N'x''yz' where b=12", "update t set a='wxyz', c=N'u''vw' where b=99999", true},
      {"select * from t where a<>'abcd' and b>=7", "select * from t where a<>'wxyz' and b>=0012", true},
      {"update t set a=N'abcd'", "update t set a='abcd'", false},
      {"select * from t where a='abcd'", "select * from t where a='abcde'", false},
      {"select * from t where d='2026-01-05'", "select * from t where d='2026-01-06'", false},
      {"select * from t where a='1234'", "select * from t where a='5678'", false},
      {"select * from t where a like '[ab]cd'", "select * from t where a like '[xy]cd'", false},
      {"select * from t where a=' abc'", "select * from t where a=' xyz'", false},
      {"select * from t where a='abc'", "select * from t where a='xyz'", false},
      {"select top 5 * from t", "select top 6 * from t", false},
      {"insert into t values (12, 1500.5), (7, 0.25)", "insert into t values (13, 2500.5), (0012, 9.75)", true},
      {"insert into t values (1500.5)", "insert into t values (1500.55)", false},
      {"insert into t values (1500.5)", "insert into t values (15000.5)", false},
      {"insert into t values (12 + 1)", "insert into t values (13 + 1)", false},
      {"select round(a, 2), substring(a, 1, 3) from t", "select round(a, 4), substring(a, 1, 5) from t", false},
      {"update t set a = 1.25 where b = 7", "update t set a = 3.75 where b = 123456", true},
      {"select * from t where b=-12", "select * from t where b=-13", false},
      {"select * from t where b=1.5", "select * from t where b=2.5", true},
      {"select * from t where b=1.5", "select * from t where b=12.5", false},
      {"select * from t where b=1e5", "select * from t where b=2e5", false},
      {"select convert(varchar(10), a, 120) from t", "select convert(varchar(12), a, 120) from t", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(keyOf(c.a) == keyOf(c.b), c.shared) << c.a << "\n" << c.b;
  }
}

// A shape's reader, made from its first text, reads another text exactly when shapeOf gives it
// that shape, and reads the same values; texts of a shape are filed under one index.
TEST(LiteralTemplate, AShapesReaderReadsTheTextsShapeOfGivesItsShape) {
  struct Case {
    const char* first;
    const char* other;
  };
  static const Case kCases[] = {
      {"update t set a='abcd', c=N'x''yz' where b=12", "update t set a='wxyz', c=N'u''vw' where b=99999"},
      {"update t set a='abcde' where b=1", "update t set a='ab''cd' where b=1"},
      {"update t set a='ab''cd' where b=1", "update t set a='a''''b' where b=1"},
      {"select * from t where a='abcd'", "select * from t where a='abcde'"},
      {"select * from t where a='abcd'", "select * from t where a='abc'"},
      {"select * from t where a='abcd'", "select * from t where a='abcd"},
      {"select * from t where a='abcd'", "select * from t where a=' bcd'"},
      {"select * from t where d='abcdefghij'", "select * from t where d='2026-01-06'"},
      {"select * from t where a='abcd'", "select * from t where a='1234'"},
      {"select * from t where a=N'abcd'", "select * from t where a='abcd'"},
      {"select * from t where a='abcd' and b=12", "select * from t where a='x7306y' and b=12"},
      {"select * from t where a='abcdef' and b=12", "select * from t where a='x7306y' and b=12"},
      {"select * from t where a='abcd' and b=12", "select * from t where a='abcd' and b=17306"},
      {"select * from t where a='abcd' and b=12",
       "select * from t where a='ab\x01"
       "d' and b=12"},
      {"select * from t where a='abcd' and b=12", "select * from t where a='abcd' and c=12"},
      {"select * from t where a='abcd' and b='wxyz'", "select * from t where a='ab'' and b=''yz'"},
      {"select top 5 * from t where a='abcd'", "select top 5 * from t where a='wxyz'"},
      {"select top 5 * from t where a='abcd'", "select top 6 * from t where a='wxyz'"},
      {"insert into t values (12, 1500.5), (7, 0.25)", "insert into t values (13, 2500.5), (0012, 9.75)"},
      {"insert into t values (1500.5)", "insert into t values (1500.55)"},
      {"insert into t values (12)", "insert into t values (12.5)"},
      {"update t set a = 1.25 where b = 7", "update t set a = 3.75 where b = 123456"},
      {"select * from t where b=1", "select * from t where b=1e5"},
      {"select * from t where b=1", "select * from t where b=1.5.5"},
      {"select * from t where b=.5", "select * from t where b=.7"},
      {"select * from t where b=1.5", "select * from t where b=12.5"},
      {"select * from t where b=12", "select * from t where b=1234567890123456789"},
  };
  for (const auto& c : kCases) {
    const std::optional<LiteralShape> first = shapeOf(c.first);
    ASSERT_TRUE(first) << c.first;
    const std::optional<ShapeReader> reader = ShapeReader::of(c.first, *first);
    ASSERT_TRUE(reader) << c.first;
    EXPECT_EQ(reader->key(), first->key) << c.first;
    const std::optional<LiteralShape> other = shapeOf(c.other);
    const bool sameShape = other && other->key == first->key;
    const std::optional<std::vector<ProgramLiteral>> values = reader->valuesOf(c.other);
    ASSERT_EQ(values.has_value(), sameShape) << c.first << "\n" << c.other;
    if (!sameShape) continue;
    EXPECT_EQ(*values, other->values) << c.other;
    EXPECT_EQ(ShapeReader::indexOf(c.first), ShapeReader::indexOf(c.other)) << c.other;
  }
}

// Whatever digits a text holds, its values are shaped and read as any other text's; only a text
// holding a byte no statement holds (the bytes placeholders are written with) is left as it stands.
TEST(LiteralTemplate, AnyDigitsAreShapedAndReadOnlyPlaceholderBytesAreNot) {
  struct Case {
    const char* tsql;
    std::size_t values;  // 0: not shaped
  };
  static const Case kCases[] = {
      {"select * from t where a='abcd' and b=7306", 2},
      {"select * from t where a='x7306y' and b=73060011", 2},
      {"select * from t where AutoID = 7306", 1},
      {"select * from tempdb..vqtmpG1A2B3C4D5E627306 where a='abcd'", 1},
      {"select * from t where a='ab\x01"
       "d' and b=12",
       0},
      {"select * from t where a='ab\x02"
       "d' and b=12",
       0},
      {"select * from t where a='ab' and b=12 and c='\x01'", 0},
  };
  for (const Case& c : kCases) {
    const std::optional<LiteralShape> shape = shapeOf(c.tsql);
    EXPECT_EQ(shape ? shape->values.size() : 0, c.values) << c.tsql;
    if (shape) {
      EXPECT_TRUE(ShapeReader::of(c.tsql, *shape)) << c.tsql;
    }
  }
}

TEST(LiteralTemplate, TextsOfOneShapeReadAsTheirOwnValues) {
  const TsqlTestDatabase database;
  struct Step {
    const char* tsql;
    const char* rows;
  };
  static const Step kSteps[] = {
      {"insert into KX_IOItem (strCode, strName, strTypeCode, ts) values ('A-01', 'first item', 'kind', 1)", ""},
      {"insert into KX_IOItem (strCode, strName, strTypeCode, ts) values ('B-02', 'it''s item!', 'sort', 1)", ""},
      // a number written into a text column is stored as text, whichever text carries it
      {"update KX_IOItem set strCode = 4711 where strName = 'first item'", ""},
      {"update KX_IOItem set strCode = 4712 where strName = 'it''s item!'", ""},
      {"select strCode, strName, strTypeCode from KX_IOItem where strTypeCode in ('kind', 'sort') order by strName",
       "4711|first item|kind;4712|it's item!|sort"},
      // amounts in a VALUES list and in SET take the form of their column, whichever text carries them
      {"insert into KX_LoanVouch (GUID, strVouchID, dblMoney, dblRate, fltRate) values ('G-001', 'V-0001', 1500.5, 12.345, 2)",
       ""},
      {"insert into KX_LoanVouch (GUID, strVouchID, dblMoney, dblRate, fltRate) values ('G-002', 'V-0002', 2500.5, 99.999, 3)",
       ""},
      {"update KX_LoanVouch set dblMoney = 0.25 where strVouchID = 'V-0002'", ""},
      {"select strVouchID, dblMoney, dblRate, fltRate from KX_LoanVouch where GUID in ('G-001', 'G-002') order by strVouchID",
       "V-0001|1500.5|12.35|2;V-0002|0.25|100|3"},
      {"select strName from KX_OperationType where ts = 2", "Expense"},
      {"select strName from KX_OperationType where ts = 3", "Travel"},
      {"select 'abcd' as x, 'A-01' as y", "abcd|A-01"},
      {"select 'wxyz' as x, 'B-02' as y", "wxyz|B-02"},
      // a text a query reads as a parameter compares under the column's collation, as written in
      {"select strCode from KX_IOItem where strName = 'FIRST ITEM'", "4711"},
      {"select strCode from KX_IOItem where strName = 'IT''S ITEM!'", "4712"},
      {"select strCode from KX_IOItem where strName like 'first%' and strTypeCode = 'KIND'", "4711"},
      {"select strCode from KX_IOItem where strName like 'it%' and strTypeCode = 'SORT'", "4712"},
  };
  for (const auto& step : kSteps) EXPECT_EQ(database.rows(step.tsql), step.rows) << step.tsql;
  EXPECT_EQ(
      database.plainRows("SELECT group_concat(typeof(strCode)) FROM KX_IOItem WHERE strTypeCode IN ('kind', 'sort')"),
      "text,text");
}

// From the third text of a shape on, the translator reads the text by its shape's reader: each
// text still writes and reads its own values.
TEST(LiteralTemplate, TextsReadByTheirShapesReaderReadAsTheirOwnValues) {
  const TsqlTestDatabase database;
  struct Step {
    const char* tsql;
    const char* rows;
  };
  static const Step kSteps[] = {
      {"insert into KX_IOItem (strCode, strName, strTypeCode, ts) values ('R-01', 'reader one', 'read', 5)", ""},
      {"insert into KX_IOItem (strCode, strName, strTypeCode, ts) values ('R-02', 'reader two', 'read', 6)", ""},
      {"insert into KX_IOItem (strCode, strName, strTypeCode, ts) values ('R-03', 'it''s three', 'read', 7)", ""},
      {"insert into KX_IOItem (strCode, strName, strTypeCode, ts) values ('R-04', 'reader 4th', 'read', 1234567)", ""},
      {"update KX_IOItem set strName = 'renamed 01' where strCode = 'R-01'", ""},
      {"update KX_IOItem set strName = 'renamed 02' where strCode = 'R-02'", ""},
      {"update KX_IOItem set strName = 'renamed''03' where strCode = 'R-03'", ""},
      {"select strName, ts from KX_IOItem where strCode = 'R-01'", "renamed 01|5"},
      {"select strName, ts from KX_IOItem where strCode = 'R-02'", "renamed 02|6"},
      {"select strName, ts from KX_IOItem where strCode = 'R-03'", "renamed'03|7"},
      {"select strName, ts from KX_IOItem where strCode = 'R-04'", "reader 4th|1234567"},
      {"insert into KX_LoanVouch (GUID, strVouchID, dblMoney) values ('G-101', 'V-0101', 10.5)", ""},
      {"insert into KX_LoanVouch (GUID, strVouchID, dblMoney) values ('G-102', 'V-0102', 20.5)", ""},
      {"insert into KX_LoanVouch (GUID, strVouchID, dblMoney) values ('G-103', 'V-0103', 30.5)", ""},
      {"insert into KX_LoanVouch (GUID, strVouchID, dblMoney) values ('G-104', 'V-0104', 40.5)", ""},
      {"select strVouchID, dblMoney from KX_LoanVouch where GUID in ('G-101', 'G-102', 'G-103', 'G-104') order by strVouchID",
       "V-0101|10.5;V-0102|20.5;V-0103|30.5;V-0104|40.5"},
  };
  for (const auto& step : kSteps) EXPECT_EQ(database.rows(step.tsql), step.rows) << step.tsql;
}

// Statements that write read their plain values as parameters; queries read their texts so, and
// keep written in their numbers, their LIKE patterns and the texts of result columns without a
// name. Each pair is one shape met twice, which makes it shared.
TEST(LiteralTemplate, StatementsThatWriteBindTheirValuesAndQueriesTheirTexts) {
  const TsqlTestDatabase database;
  const auto textOf = [&](const char* tsql) { return database.translate(tsql)->text(); };
  struct Case {
    const char* first;
    const char* second;
    const char* bound;      // a value of the second that its statement reads as a parameter
    const char* writtenIn;  // one it has written in; null for none
  };
  // clang-format off
  static const Case kCases[] = {
      {"update KX_OperationType set strShowModel = 'mmmm' where strName = 'Loan' and ts = 2",
       "update KX_OperationType set strShowModel = 'wxyz' where strName = 'Note' and ts = 3", "= 3", nullptr},
      {"select strCode from KX_OperationType where strName = 'Loan' and ts = 2",
       "select strCode from KX_OperationType where strName = 'Trip' and ts = 3", "'Trip'", "ts = 3"},
      {"select strCode from KX_OperationType where strName like 'Lo%n' and strCode <> 'abcd'",
       "select strCode from KX_OperationType where strName like 'Tr%p' and strCode <> 'wxyz'", "'wxyz'", "'Tr%p'"},
      {"select strCode + 'abcd', strName from KX_OperationType where strName = 'Loan'",
       "select strCode + 'wxyz', strName from KX_OperationType where strName = 'Trip'", nullptr, "'wxyz'"},
      {"select strCode + 'abcd' as code from KX_OperationType where strName = 'Loan'",
       "select strCode + 'wxyz' as code from KX_OperationType where strName = 'Trip'", "'wxyz'", nullptr},
  };
  // clang-format on
  for (const Case& c : kCases) {
    textOf(c.first);
    const std::string second = textOf(c.second);
    if (c.bound != nullptr) {
      EXPECT_EQ(second.find(c.bound), std::string::npos) << second;
    }
    if (c.writtenIn != nullptr) {
      EXPECT_NE(second.find(c.writtenIn), std::string::npos) << second;
    }
  }
}

// A text met once is read as it stands; the second text of its shape makes the shape shared,
// in every build.
TEST(LiteralTemplate, AShapeIsSharedFromItsSecondText) {
  const TsqlTestDatabase database;
  const auto textOf = [&](const char* tsql) { return database.translate(tsql)->text(); };
  const std::string first = textOf("update KX_IOItem set strName = 'met once here' where strCode = 'S-0001'");
  EXPECT_NE(first.find("'met once here'"), std::string::npos) << first;
  EXPECT_EQ(first.find('?'), std::string::npos) << first;
  const std::string second = textOf("update KX_IOItem set strName = 'then shared!!' where strCode = 'S-0002'");
  EXPECT_EQ(second.find("then shared!!"), std::string::npos) << second;
  EXPECT_NE(second.find('?'), std::string::npos) << second;
}

TEST(LiteralTemplate, DecimalsThatAreWrittenShareOneStatementAndStoreTheLiteralsValue) {
  const TsqlTestDatabase database;
  const auto update = [](const std::string& value, const char* vouch = "L002") {
    return "update KX_LoanVouch set fltRate = " + value + " where strVouchID = '" + vouch + "'";
  };
  database.translate(update("8.25"));
  const std::string shared = database.translate(update("9.75"))->text();
  EXPECT_EQ(shared.find("9.75"), std::string::npos) << shared;
  // the stored value is the double SQLite reads from the literal itself, to the last bit; each
  // form of number is a shape of its own, met first here by a text that changes no row
  for (const char* value : {"0.1", "1001.5", "5.", ".5", "0.3000000000000001", "12345678901234.56", "9007199254740993.",
                            "0.000000000000017"}) {
    database.translate(update(value, "L999"));
    ASSERT_EQ(database.translate(update(value))->text(), shared) << value;
    database.rows(update(value));
    const std::string same = std::string("SELECT fltRate = ") + value + " FROM KX_LoanVouch WHERE strVouchID = 'L002'";
    EXPECT_EQ(database.plainRows(same.c_str()), "1") << value;
  }
}

// A bound number with a point compares as the number written in would: with no affinity of its
// own, so a text column compares it as text.
TEST(LiteralTemplate, ABoundNumberComparesAsTheNumberWrittenIn) {
  const char* const kUpdate = "update t set a = 'done' where s = 1.5";
  const auto shape = shapeOf(kUpdate);
  ASSERT_TRUE(shape);
  ProgramStep step;
  for (const TsqlToken& token :
       tokensWithPlaceholders(kUpdate, *shape)) {  // a text that reads the same in both dialects
    step.sql += token.kind == TsqlToken::Kind::String ? "'" + token.text + "' " : token.text + " ";
  }
  step.countsChanges = true;
  const auto shared = LiteralTemplate::fromPlaceholders(Program({step}, {}), *shape);
  ASSERT_TRUE(shared);
  const Program bound = shared->render(shape->values);
  ASSERT_EQ(bound.text().find("1.5"), std::string::npos) << bound.text();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (s text, a text); INSERT INTO t VALUES ('1.50', NULL)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  EXPECT_EQ(bound.run(db, {}), 0);
  step.sql = kUpdate;  // the same with the number written in
  EXPECT_EQ(Program({step}, {}).run(db, {}), 0);
  sqlite3_close(db);
}

TEST(LiteralTemplate, ALiteralThatNamesSomethingIsNotShared) {
  const TsqlTestDatabase database;
  for (const char* alias : {"alpha", "bravo"}) {
    const std::string tsql = std::string("select 1 as '") + alias + "'";
    const auto program = database.translate(tsql);
    ASSERT_EQ(program->steps().size(), 1u);
    ASSERT_EQ(program->steps()[0].columns.size(), 1u);
    EXPECT_EQ(program->steps()[0].columns[0].name, alias);
  }
}

}  // namespace
}  // namespace corvane::db
