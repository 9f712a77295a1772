/*
 * Runs T-SQL texts through the translator against the tables a TsqlTestDatabase holds, and checks
 * what they answer. Most tests pair each text with the rows it must answer, joined into one
 * string, or with the error it must raise. Others compare the SQLite text written, the records
 * counted as affected, the statements a connection keeps, the column reads made while translating,
 * or the road a text took. The road tests read the counters of TsqlTranslator::shared(), whose
 * memo lasts as long as the process. So a text whose road a test expects must be one that no other
 * test in the process sends first.
 */
#include "platform/tsql/TsqlTranslator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/RuntimeError.h"
#include "platform/tsql/ErrorTexts.h"
#include "platform/tsql/StatementCache.h"
#include "platform/tsql/TsqlParser.h"
#include "support/TsqlTestDatabase.h"

namespace corvane::db {
namespace {

// One text and the rows it answers, joined as TsqlTestDatabase::rows joins them: a NULL reads
// "NULL", and no rows at all read as the empty string (the USE case, the IN list holding null).
struct QueryCase {
  const char* tsql;
  const char* rows;  // columns joined by |, rows by ;
};

// Catches the RuntimeError a text raises and records it against that text alone, so the caller's
// loop goes on with the next case. Uncaught, the first failing text would end the test and hide
// the cases after it.
void expectRows(const TsqlTestDatabase& database, const QueryCase& c) {
  try {
    EXPECT_EQ(database.rows(c.tsql), c.rows) << c.tsql;
  } catch (const RuntimeError& e) {
    ADD_FAILURE() << c.tsql << "\n  raised: " << e.description();
  }
}

TEST(TsqlTranslator, ReadsLiteralsNamesAndMultiPartNames) {
  static const QueryCase kCases[] = {
      {"select N'it''s' as a, 'plain', N'', N'N''x'", "it's|plain||N'x"},
      {"select [strName] as [Name] from [KX_OperationType] where strCode = N'101'", "Loan"},
      {"select strCode as [order] from KX_OperationType where strCode=N'101'", "101"},
      {"select count(*) from dbo.KX_OperationType", "3"},
      {"select dbo.KX_OperationType.strName from dbo.KX_OperationType where intType = 1", "Loan"},
      {"SELECT cUser_Name FROM VqSystem.dbo.UA_User Where cUser_ID = N'demo'", "Demo User"},
      {"select iID from Vqsystem..UA_Period where cAcc_ID = N'002'", "1"},
      {"select count(*) from VQSYSTEM..ua_period", "3"},
      {"select tempdb..vqtmpA.ccode from tempdb..vqtmpA where tempdb..vqtmpA.autoid = 1", "A"},
      {"select x.ccode from tempdb..[vqtmpA] x order by x.ccode desc", "b;A"},
      {"select cUser_Name from UA_User", "Demo User"},
      {"select strCode -- a comment\n from /* another */ KX_OperationType where intType=1", "101"},
      {"select'a'union select'b'", "a;b"},
      {"select Count(*)as n from(select strCode from KX_OperationType)x", "3"},
      {"select strName = strCode from KX_OperationType where intType = 1", "101"},
  };
  // One database serves every case: these texts only read, so their order does not matter.
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// Forms SQL Server writes that SQLite has no syntax for: TOP with and without parentheses, and
// OFFSET ... FETCH. TOP in each branch of a UNION ALL keeps its own limit, 201 then 101. Query
// branches may sit in parentheses, and nested joins have their ON clauses following in reverse
// order. USE of the account's system database answers no rows.
TEST(TsqlTranslator, RewritesStatementFormsSqliteLacks) {
  static const QueryCase kCases[] = {
      {"Select Top 1 strCode From KX_OperationType Order By strCode Desc", "202"},
      {"select top (2) strCode from KX_OperationType order by strCode", "101;201"},
      {"select strCode from KX_OperationType order by strCode offset 1 rows fetch next 1 row only", "201"},
      {"select strCode from KX_OperationType order by strCode desc offset 2 rows", "101"},
      {"Select TOP 1 strCode From KX_OperationType Where intType = 2 Union All Select TOP 1 strCode From KX_OperationType Where intType = 1",
       "201;101"},
      {"(select strCode from KX_OperationType where intType = 1) union (select strCode from KX_OperationType where strCode = N'202') order by strCode",
       "101;202"},
      {"select count(*) from ((select strCode from KX_OperationType) union all (select strVouchID from KX_LoanVouch))x",
       "6"},
      {"select count(*) from KX_OperationType where strCode in((select N'101')union(select N'201'))", "2"},
      {"select count(*) from KX_OperationType where strCode not in (select strTypeCode from KX_LoanVouch)", "1"},
      {"select o.strCode, i.strName from KX_IOItem i RIGHT OUTER JOIN KX_OperationType o INNER JOIN KX_LoanVouch l ON l.strTypeCode = o.strCode ON i.strTypeCode = o.strCode where l.AutoID = 3",
       "201|Cost"},
      {"select count(*) from ((KX_OperationType o inner join KX_LoanVouch l on (l.strTypeCode = o.strCode)) inner join KX_IOItem i on i.strTypeCode = o.strCode)",
       "5"},
      {"select o.strCode from KX_OperationType o left join(SELECT * From KX_LoanVouch WHERE AutoID=3)B ON(B.strTypeCode = o.strCode) where B.AutoID is not null",
       "201"},
      {"USE vqsystem", ""},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// Whether SQLite builds a temporary b-tree (for an IN list or subquery, a DISTINCT or a UNION)
// to run the translation of `tsql`.
bool buildsTempBTree(const TsqlTestDatabase& database, const char* tsql) {
  // Collects over every step of the program: one step that opens an ephemeral table is enough, and
  // each EXPLAIN is still stepped to its end before it is finalized.
  bool builds = false;
  for (const ProgramStep& step : database.translate(tsql)->steps()) {
    sqlite3_stmt* explain = nullptr;
    sqlite3_prepare_v2(database.db(), ("EXPLAIN " + step.sql).c_str(), -1, &explain, nullptr);
    while (sqlite3_step(explain) == SQLITE_ROW) {
      // Column 1 of EXPLAIN's output is the opcode; OpenEphemeral is the one SQLite opens for the
      // temporary b-tree of an IN list, a DISTINCT or a UNION.
      builds =
          builds || std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(explain, 1))) == "OpenEphemeral";
    }
    sqlite3_finalize(explain);
  }
  return builds;
}

// A short list of literals, or a union of selected texts, compared with a column or ISNULL of one
// is compared value by value, without a temporary b-tree, and answers as IN does: by the column's
// collation, NULL for a NULL operand, NOT IN as written.
TEST(TsqlTranslator, ComparesShortListsOfLiteralsValueByValue) {
  // Each text, its rows, and whether its translation opens a temporary b-tree. The true cases mark
  // where the value-by-value rewriting stops: NOT IN, and a list of nine literals where lists of
  // three are rewritten. So do a union that selects a column, and an operand that is neither a
  // column nor ISNULL of one (strShowModel + N'').
  const struct {
    const char* tsql;
    const char* rows;
    bool tempBTree;
  } cases[] = {
      {"select strCode from KX_OperationType where strShowModel in (N'5', N'', N'x') order by strCode", "101;201",
       false},
      {"select strCode from KX_IOItem where strName in (N'INCOME', N'cost', N'none') order by strCode", "1;2", false},
      {"select strCode, case when strShowModel in (N'5', N'x', N'y') then 1 when not (strShowModel in (N'5', N'x', N'y')) then 0 else -1 end from KX_OperationType order by strCode",
       "101|1;201|0;202|-1", false},
      {"select strCode from KX_OperationType where strShowModel in (N'x', N'y', null)", "", false},
      {"select strCode from KX_OperationType where intType in (1, 3, 5)", "101", false},
      {"select strCode from KX_OperationType where strCode in (101, 202, 303) order by strCode", "101;202", false},
      {"select strCode from KX_OperationType where Isnull(strShowModel ,N'') IN (Select N'' Union Select N'7') order by strCode",
       "201;202", false},
      {"select strCode from KX_OperationType where isnull(strShowModel, N'') in (select N'5' union all select N'5')",
       "101", false},
      {"select strCode from KX_OperationType where strShowModel not in (N'5', N'x', N'y')", "201", true},
      {"select strCode from KX_OperationType where strShowModel not in (select N'5' union select N'x')", "201", true},
      {"select strCode from KX_OperationType where strShowModel in (N'1', N'2', N'3', N'4', N'5', N'6', N'7', N'8', N'9')",
       "101", true},
      {"select strCode from KX_OperationType where strShowModel in (select N'5' union select strCode from KX_IOItem)",
       "101", true},
      {"select strCode from KX_OperationType where strShowModel + N'' in (N'5', N'x', N'y')", "101", true},
  };
  const TsqlTestDatabase database;
  // Each case is checked for the rows it answers and for what SQLite does with its translation.
  // The rows pin its meaning. strName ignores case, so N'INCOME' and N'cost' still match. A list
  // holding null answers nothing, as no row equals x or y and a comparison with NULL is unknown.
  // Numbers compared with the text column strCode match 101 and 202.
  for (const auto& c : cases) {
    expectRows(database, {c.tsql, c.rows});
    EXPECT_EQ(buildsTempBTree(database, c.tsql), c.tempBTree) << c.tsql;
  }
}

// Records affected follow SQL Server's count: the rows the statement itself changes, summed over a
// batch, with a SELECT counting zero.
TEST(TsqlTranslator, CountsRecordsAffectedWithoutTriggerRows) {
  const TsqlTestDatabase database;
  long affected = -1;
  // Two rows of KX_IOItem have strTypeCode 101, and they alone make the count.
  database.rows("Update KX_IOItem Set ts = ts + 1 Where strTypeCode = N'101'", &affected);
  EXPECT_EQ(affected, 2);  // the trigger's insert into Log is not counted
  database.rows("Delete KX_IOItem Where strCode = N'2'", &affected);
  EXPECT_EQ(affected, 1);
  // A SELECT sets the count to 0, neither keeping the delete's 1 nor counting the rows it answers.
  database.rows("select * from KX_IOItem", &affected);
  EXPECT_EQ(affected, 0);
  // Statements of a batch follow one another without separators; their counts add up.
  database.rows(
      "Update KX_IOItem Set strName = N'a' Where strCode = N'1'\r\nUpdate KX_IOItem Set strName = N'b' Where strCode = N'101'\r\n",
      &affected);
  EXPECT_EQ(affected, 2);
  // Both updates of the batch ran: as texts, strCode '1' orders before '101', so a then b.
  EXPECT_EQ(database.rows("select strName from KX_IOItem order by strCode"), "a;b");
  // A VALUES list of two rows counts one record per row.
  database.rows("insert into KX_IOItem(strcode,strname)values(N'3',N'New'),(N'4',N'Newer')", &affected);
  EXPECT_EQ(affected, 2);
}

// SQL Server's function results, checked through the rows. LEN ignores trailing spaces and answers
// NULL for NULL, and LEFT past the end gives the whole text. NEWID gives 38 characters, starting
// with a brace and with a hyphen tenth. CAST to decimal rounds half away from zero (2.675 to 2.68,
// -2.5 to -3). CAST to int truncates (-2.9 to -2) and reads the empty text as 0. Money keeps four
// decimals (12.34565 to 12.3457). CONVERT to a varchar too short for the number gives *.
TEST(TsqlTranslator, ComputesFunctionsAsSqlServerDoes) {
  static const QueryCase kCases[] = {
      {"select isnull(strShowModel, N'none') from KX_OperationType order by strCode", "5;;none"},
      {"select isnull(fltRate, 0), isnull(dblRate, N'') from KX_LoanVouch where AutoID = 3", "0|0"},
      {"select left(strName, 2), left(N'abc', 5), len(N'ab  '), len(N''), len(NULL) from KX_OperationType where strCode = N'101'",
       "Lo|abc|2|0|NULL"},
      {"select len(newid()), left(newid(), 1), substring(newid(), 10, 1)", "38|{|-"},
      {"select cast(N'12.345' as decimal(18,2)), cast(N'2.675' as decimal(5,2)), cast(-2.5 as decimal(5,0))",
       "12.35|2.68|-3"},
      {"select cast(12.34565 as money), convert(money, N' 7 '), cast(ts as money) from KX_OperationType where strCode = N'202'",
       "12.3457|7|3"},
      {"select cast(N' 42 ' as int), cast(2.9 as int), cast(-2.9 as int), cast(N'' as int)", "42|2|-2|0"},
      {"select convert(varchar(20), cast(100 as decimal(18,2))), convert(varchar(20), dblRate) from KX_LoanVouch where AutoID = 1",
       "100.00|100.00"},
      {"select convert(varchar(20), convert(decimal(18,2), N'33.345')), cast(dblMoney as varchar(10)) from KX_LoanVouch where AutoID = 2",
       "33.35|0.10"},
      {"select convert(varchar(10), dtLoanDate, 120), convert(varchar(19), dtLoanDate, 120) from KX_LoanVouch where AutoID = 3",
       "2005-09-15|2005-09-15 14:30:00"},
      {"select cast(intType as nvarchar(10)) + N'-' + cast(strCode as varchar(2)), convert(varchar(2), 12345) from KX_OperationType where strCode = N'101'",
       "1-10|*"},
      {"select convert(datetime, N'2005/8/2'), cast(N'2005-8-2 9:05' as datetime)",
       "2005-08-02 00:00:00|2005-08-02 09:05:00"},
      {"select datediff(day, dtLoanDate, N'2005-8-10'), DATEDIFF([day], N'2005-08-02T23:59:00', N'2005/8/3') from KX_LoanVouch where AutoID = 1",
       "8|1"},
      {"SELECT MAX(DATEDIFF([day], dtLoanDate, N'2005-10-1')) AS A FROM KX_LoanVouch", "60"},
      {"select round(2.675, 2), abs(-3), upper(N'ab'), ltrim(N'  x'), replace(N'a-b', N'-', N'')", "2.68|3|AB|x|ab"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// + joins or adds by its operands' types. Two texts join: L001 and 101 make L001101. A number and
// a text add as numbers, the text converted: intType 2 + N'5' gives 7, and strCode '201' + 1 gives
// 202. A derived table's column keeps its type through its alias, and NULL on either side gives
// NULL.
TEST(TsqlTranslator, AddsTextsAndNumbersByTheirTypes) {
  static const QueryCase kCases[] = {
      {"select 'a' + 'b', strVouchID + N'*', strVouchID + strTypeCode from KX_LoanVouch where AutoID = 1",
       "ab|L001*|L001101"},
      {"select (case when isnull(blnBegin ,'') = '1' then strVouchID + '*' else strVouchID end) as v from KX_LoanVouch order by AutoID",
       "L001*;L002;L003"},
      {"select intType + 1, intType + N'5', N'5' + intType, strCode + 1 from KX_OperationType where strCode = N'201'",
       "3|7|7|202"},
      {"select x.c + N'!' from (select strCode + N'-' as c from KX_OperationType where intType = 1) x", "101-!"},
      {"select x.n + 1 from (select intType as n from KX_OperationType where strCode = N'101') x", "2"},
      {"select strCode + NULL from KX_OperationType where strCode = N'101'", "NULL"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// A text compared with a number is converted to a number, as SQL Server converts it. LEFT(strCode,
// 1) against 1 matches the codes starting with 1, and cacc_id = 001 matches the text '001'. Texts
// compared with texts follow the column's collation, so N'LOAN' finds Loan and N'B' finds vqtmpA's
// b.
TEST(TsqlTranslator, ComparesTextWithNumbersAsSqlServerConverts) {
  static const QueryCase kCases[] = {
      {"select (case left(strCode,1) when 1 then N'income' else N'expense' end) as k from KX_IOItem order by strCode",
       "income;income;expense"},
      {"select strVouchID from KX_LoanVouch where isnull(blnBegin,'') = '1'", "L001"},
      {"select count(*) from KX_LoanVouch where isnull(blnBegin,'') = 0", "2"},
      {"select iID from Vqsystem..UA_Period where cacc_id=001 and iyear=2005 order by iID", "1;2"},
      {"select count(*) from vqsystem..UA_Period where iYear='2005' and cAcc_ID = N'002'", "1"},
      {"select count(*) from KX_OperationType where strShowModel = 5", "1"},
      {"select strCode from KX_OperationType where strCode in (101, 202) order by strCode", "101;202"},
      {"select strName from KX_OperationType where strName = N'LOAN'", "Loan"},
      {"select count(*) from tempdb..vqtmpA where ccode = N'B'", "1"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// A text column keeps its collation through the functions, CAST, CASE and concatenation that
// SQL Server keeps it through: strName and strCode ignore case, vqtmpA.ccode ignores it under
// Chinese_PRC_CI_AS, Log.what is binary and stays so.
TEST(TsqlTranslator, ComparesThroughFunctionsUnderTheColumnsCollation) {
  // Each case compares a function's result with a text in another case than the row's. The
  // functions are ISNULL, COALESCE, NULLIF, the trims, UPPER and LOWER, LEFT, SUBSTRING, REPLACE,
  // CAST, CONVERT, concatenation, CASE and MAX. upper(strName) = N'loan' still matches, since the
  // result keeps the column's case-blind comparison.
  static const QueryCase kCases[] = {
      {"select strCode from KX_OperationType where isnull(strName, N'') in (N'LOAN', N'travel') order by strCode",
       "101;202"},
      {"select strCode from KX_OperationType where isnull(strName, N'') in (N'LOAN', N'travel', N'x') order by strCode",
       "101;202"},
      {"select strCode from KX_OperationType where Isnull(strName ,N'') IN (Select N'' Union Select N'EXPENSE')",
       "201"},
      {"select strCode from KX_OperationType where isnull(strName, N'') in (select N'LOAN' union select strCode from KX_IOItem)",
       "101"},
      {"select strCode from KX_OperationType where isnull(strName, N'') not in (N'LOAN', N'TRAVEL', N'x')", "201"},
      {"select strCode from KX_OperationType where isnull(strName, N'') = N'EXPENSE'", "201"},
      {"select strCode from KX_OperationType where N'travel' = isnull(strName, N'')", "202"},
      {"select strCode from KX_OperationType where isnull(strName, N'') <> N'LOAN' order by strCode", "201;202"},
      {"select strCode from KX_OperationType where isnull(strName, N'') between N'a' and N'f'", "201"},
      {"select strCode from KX_OperationType where coalesce(strShowModel, strName) = N'TRAVEL'", "202"},
      {"select strCode from KX_OperationType where nullif(strName, N'x') = N'TRAVEL'", "202"},
      {"select strCode from KX_OperationType where ltrim(strName) = N'LOAN' and rtrim(strName) = N'lOAN'", "101"},
      {"select strCode from KX_OperationType where upper(strName) = N'loan' and lower(strName) = N'LOAN'", "101"},
      {"select strCode from KX_OperationType where left(strName, 2) = N'TR' and substring(strName, 2, 3) = N'RAV'",
       "202"},
      {"select strCode from KX_OperationType where replace(strName, N'a', N'') = N'TRVEL'", "202"},
      {"select strCode from KX_OperationType where cast(strName as nvarchar(20)) = N'loan' and convert(varchar(10), strName) = N'LOAN'",
       "101"},
      {"select strCode from KX_OperationType where strName + N'!' = N'LOAN!'", "101"},
      {"select strCode from KX_OperationType where (case when intType = 1 then strName end) = N'LOAN'", "101"},
      {"select case isnull(strName, N'') when N'LOAN' then 1 else 0 end from KX_OperationType order by strCode",
       "1;0;0"},
      {"select max(strName) from KX_OperationType having max(strName) = N'TRAVEL'", "Travel"},
      {"select autoid from tempdb..vqtmpA where isnull(ccode, N'') = N'a'", "1"},
      {"select count(*) from Log where isnull(what, N'') = N'TOUCHED'", "0"},
      {"select count(*) from Log where isnull(what, N'') = N'touched'", "1"},
      // A number stays a number; the empty text compares alike under every collation.
      {"select count(*) from KX_OperationType where isnull(intType, 0) = 1", "1"},
      {"select strCode from KX_OperationType where isnull(strShowModel, N'') = N''", "201;202"},
  };
  const TsqlTestDatabase database;
  // The Log row the two Log cases look for: what compares byte for byte, so N'TOUCHED' finds no
  // row and N'touched' finds this one.
  database.exec("INSERT INTO Log VALUES ('touched')");
  for (const auto& c : kCases) expectRows(database, c);
}

// The collation is written out only where SQLite would not see it, and not for the empty text,
// so that comparisons keep the form partial indexes' conditions are written in.
TEST(TsqlTranslator, WritesACollationOutOnlyWhereSqliteWouldNotSeeIt) {
  // Each case holds the exact SQLite text of its single step; N'' becomes '' and ISNULL becomes
  // ifnull. A column against a literal or a function carries no COLLATE, as SQLite takes the
  // column's own. The IN list over ifnull becomes one equality per literal, each with COLLATE
  // NOCASE: SQLite gives a function's result no collation of its own. The binary Log.what gets
  // none.
  static const struct {
    const char* tsql;
    const char* sql;
  } kCases[] = {
      {"select strCode from KX_OperationType where isnull(strName, N'') = N''",
       "SELECT strCode FROM KX_OperationType WHERE ifnull(strName, '') = ''"},
      {"select strCode from KX_OperationType where (case isnull(strName, N'') when N'' then 0 else 1 end) = 0",
       "SELECT strCode FROM KX_OperationType WHERE (CASE ifnull(strName, '') WHEN '' THEN 0 ELSE 1 END) = 0"},
      {"select strCode from KX_OperationType where strName = N'LOAN'",
       "SELECT strCode FROM KX_OperationType WHERE strName = 'LOAN'"},
      {"select strCode from KX_OperationType where strName = ltrim(strCode)",
       "SELECT strCode FROM KX_OperationType WHERE strName = ltrim(strCode)"},
      {"select strCode from KX_OperationType where isnull(strName, N'') in (N'', N'LOAN', N'x')",
       "SELECT strCode FROM KX_OperationType WHERE (ifnull(strName, '') COLLATE NOCASE = '' OR ifnull(strName, '') COLLATE NOCASE = 'LOAN' OR ifnull(strName, '') COLLATE NOCASE = 'x')"},
      {"select count(*) from Log where isnull(what, N'') = N'TOUCHED'",
       "SELECT count(*) FROM Log WHERE ifnull(what, '') = 'TOUCHED'"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) {
    const auto program = database.translate(c.tsql);
    // Only the first step is compared, so a translation of more than one step must fail here
    // rather than pass on its first.
    ASSERT_EQ(program->steps().size(), 1u) << c.tsql;
    EXPECT_EQ(program->steps().front().sql, c.sql) << c.tsql;
  }
}

// Division as SQL Server computes it. Integers divide and truncate toward zero: 100/3 is 33 and
// -7/2 is -3. A decimal operand gives a decimal quotient written to 15 significant digits. % gives
// the integer remainder, and NULL divided by 0 is NULL rather than an error.
TEST(TsqlTranslator, DividesAsSqlServerDoes) {
  static const QueryCase kCases[] = {
      {"select 100/3, -7/2, 100.0/3, 7/2.0", "33|-3|33.3333333333333|3.5"},
      // dblRate is decimal(18,2): SQLite keeps 100.0 as the integer 100, the division stays exact.
      {"select dblRate/3, dblMoney/8, fltRate/2 from KX_LoanVouch where AutoID = 1", "33.3333333333333|12.5|0.5"},
      {"select x.r/3 from (select dblRate as r from KX_LoanVouch where AutoID = 1) x", "33.3333333333333"},
      {"select dblMoney*100/dblRate from vwKXLoan where AutoID = 2", "0.299850074962519"},
      {"select 7 % 3, NULL/0", "1|NULL"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// Sums over Amounts come out exact: group 1 sums to exactly 0, and the CASE finds it equal to 0.
// Group 9 has no rows: its sum is NULL, which ISNULL turns to 0. sum(0.1) over the table gives
// 0.7, one 0.1 for each of seven rows. sum(N'2') over group 1 gives 6: the text is read as 2 for
// each of its three rows.
TEST(TsqlTranslator, SumsAmountsExactly) {
  static const QueryCase kCases[] = {
      {"select sum(amount) from Amounts where grp = 1", "0"},
      {"select case when sum(amount) = 0 then 1 else 0 end from Amounts where grp = 1", "1"},
      {"select sum(amount) from Amounts where grp = 2", "350"},
      {"select sum(amount) from Amounts where grp = 3", "3.75"},
      {"select sum(amount) from Amounts where grp = 9", "NULL"},
      {"select isnull(sum(isnull(amount,0)),0) from Amounts where grp = 9", "0"},
      {"select grp, sum(amount) from Amounts group by grp order by grp", "1|0;2|350;3|3.75"},
      {"select sum(0.1) from Amounts", "0.7"},
      {"select sum(N'2') from Amounts where grp = 1", "6"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// A datetime column equals a text of the same moment in each form the cases use: dashes without
// leading zeros, ISO with T, slashes, or the literal on the left. <, >=, <>, BETWEEN, a view's
// column and a scratch table's column compare the same way.
TEST(TsqlTranslator, ComparesDatesAcrossTextForms) {
  static const QueryCase kCases[] = {
      {"select count(*) from KX_LoanVouch where dtLoanDate = N'2005-8-2'", "1"},
      {"select count(*) from KX_LoanVouch where dtLoanDate = N'2005-08-02T00:00:00'", "1"},
      {"select count(*) from KX_LoanVouch where dtLoanDate = '2005/8/2'", "1"},
      {"select count(*) from KX_LoanVouch where N'2005-08-02 00:00:00' = dtLoanDate", "1"},
      {"select strVouchID from KX_LoanVouch where dtLoanDate < N'2005-9-15' order by AutoID", "L001"},
      {"select strVouchID from KX_LoanVouch where dtLoanDate >= N'2005-9-15' order by AutoID", "L002;L003"},
      {"select strVouchID from KX_LoanVouch where dtLoanDate <> N'2005-10-1' order by AutoID", "L001;L003"},
      {"select strVouchID from KX_LoanVouch where dtLoanDate between N'2005-8-3' and N'2005-9-30'", "L003"},
      {"select iID from vqsystem..ua_period where (N'2005-2-14' between dbegin and dend) and cacc_id = N'001'", "2"},
      {"select strVouchID from vwKXLoan where dtLoanDate > N'2005/9/30'", "L002"},
      {"select ccode from tempdb..vqtmpA where dtloandate <= N'2005-8-2'", "A"},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) expectRows(database, c);
}

// Writes convert texts into each column's type. N'12.34567' in dblMoney is stored as 12.3457,
// money's four decimals. dblRate takes 2.999 and shows 3. The empty text becomes 1900-01-01
// 00:00:00 in a datetime and 0 in fltRate. The update finds {B1} by N'{b1}', ignoring case.
// Columns an insert does not name stay NULL.
TEST(TsqlTranslator, WritesDatesAndAmountsInTheirColumnsForms) {
  const TsqlTestDatabase database;
  database.rows(
      "insert into KX_LoanVouch (GUID, strVouchID, dtLoanDate, dblMoney, dblRate) values (N'{B1}', N'L101', N'2005-08-02T00:00:00', N'12.34567', N'1.005')");
  database.rows("insert into KX_LoanVouch (GUID, strVouchID, dtLoanDate, fltRate) values (N'{B2}', N'L102', N'', N'')");
  database.rows("Update KX_LoanVouch Set dtLoanDate = N'2005/8/3 14:30', dblRate = 2.999 Where GUID = N'{b1}'");
  database.rows("insert into KX_LoanVouch (GUID, strVouchID, dtLoanDate) select N'{B3}', N'L103', N'2006-1-2'");
  // Without a column list the identity column is left to the table.
  database.rows("insert into KX_LoanVouch select N'{B4}', N'101', N'L104', N'2006-1-3', N'5.5', 1, 1, 0");
  EXPECT_EQ(
      database.rows(
          "select GUID, dtLoanDate, dblMoney, dblRate, fltRate from KX_LoanVouch where AutoID > 3 order by AutoID"),
      "{B1}|2005-08-03 14:30:00|12.3457|3|NULL;"
      "{B2}|1900-01-01 00:00:00|NULL|NULL|0;"
      "{B3}|2006-01-02 00:00:00|NULL|NULL|NULL;"
      "{B4}|2006-01-03 00:00:00|5.5|1|1");
}

// Texts refused when translated, before anything runs, each with kDbStatement. Some carry SQL
// Server's own wording: undeclared or redeclared variables (@X collides with @x, as names ignore
// case), a SELECT that both assigns and retrieves, syntax near a token or the end, numbers beyond
// 38 digits or a double, sizes beyond 8000, a TOP beyond bigint. Forms the translator does not
// take are named as not supported.
TEST(TsqlTranslator, RefusesTextItCannotRead) {
  static const struct {
    const char* tsql;
    const char* message;
  } kCases[] = {
      {"select @x", "Must declare the scalar variable \"@x\"."},
      {"WHILE 1 = 1 select 1", "'WHILE' is not supported"},
      {"DECLARE @x int SET @y = 1", "Must declare the scalar variable \"@y\"."},
      {"DECLARE @x int DECLARE @X money", "The variable name '@X' has already been declared."},
      {"SET NOCOUNT ON", "SET NOCOUNT is not supported"},
      {"IF 1 = 1", "Incorrect syntax near the end of the statement."},
      {"IF 1 = 1 BEGIN select 1", "Incorrect syntax near the end of the statement."},
      {"DECLARE @v int select @v = intType, strCode from KX_OperationType",
       "must not be combined with data-retrieval operations"},
      {"select count(*) from KX_OperationType where strCode in (select strCode into tempdb..t from KX_IOItem)",
       "Incorrect syntax near the keyword 'into'."},
      {"select objectproperty(1, N'IsView')", "OBJECTPROPERTY other than IsUserTable is not supported"},
      {"CREATE TABLE tempdb..t ([a] [int] IDENTITY (0, 1))", "IDENTITY other than (1, 1) is not supported"},
      {"CREATE INDEX ix ON KX_IOItem (strCode)", "CREATE INDEX is not supported"},
      {"select foo(strCode) from KX_OperationType", "'foo' is not a recognized built-in function name."},
      {"select (1", "Incorrect syntax near the end of the statement."},
      {"select 1)", "Incorrect syntax near ')'."},
      {"select N'abc", "Unclosed quotation mark after the character string 'abc'."},
      {"select * from KX_OperationType with (nolock)", "A table hint is not supported"},
      {"select top 10 percent * from KX_OperationType", "TOP ... PERCENT is not supported"},
      {"select top 1 strCode from KX_OperationType order by strCode offset 1 rows",
       "A TOP can not be used in the same query or sub-query as a OFFSET."},
      {"select strCode from KX_OperationType order by strCode offset 1 rows fetch next 1 rows",
       "Incorrect syntax near the end of the statement."},
      {"select convert(char(10), 1)", "Conversion to char is not supported"},
      {"update KX_IOItem set strName = N'x' from KX_IOItem", "UPDATE ... FROM is not supported"},
      {"select datediff(month, N'2005-1-1', N'2005-2-1')", "DATEDIFF by month is not supported"},
      {"select convert(varchar(10), dtLoanDate, 104) from KX_LoanVouch", "CONVERT style 104 is not supported"},
      {"select 1 from sys.objects", "schema 'sys' is unknown"},
      {"USE master", "USE master is not supported"},
      {"select strCode from KX_IOItem where strCode like N'[1]%'", "character class is not supported"},
      {"select 1 +", "Incorrect syntax near the end of the statement."},
      {"select $5", "Incorrect syntax near '$'."},
      {"select 123456789012345678901234567890123456789",
       "The number '123456789012345678901234567890123456789' is out of the range for numeric representation "
       "(maximum precision 38)."},
      {"select 1.23456789012345678901234567890123456789", "out of the range for numeric representation"},
      {"select 1e999", "The floating point value '1e999' is out of the range of computer representation (8 bytes)."},
      {"select cast(1 as varchar(99999999999999999999))",
       "The size (99999999999999999999) given to the type 'varchar' exceeds the maximum allowed for any data type "
       "(8000)."},
      {"DECLARE @v decimal(18, 9000)", "The size (9000) given to the type 'decimal' exceeds the maximum allowed"},
      {"CREATE TABLE tempdb..t (a nvarchar(8001))", "The size (8001) given to the type 'nvarchar' exceeds"},
      {"select top 99999999999999999999 strCode from KX_IOItem",
       "Arithmetic overflow error converting expression to data type bigint."},
      {"select convert(varchar(10), dtLoanDate, 99999999999999999999) from KX_LoanVouch",
       "Arithmetic overflow error converting expression to data type bigint."},
  };
  // The message is looked for as a part of the description, so each case gives only the words that
  // tell it apart.
  const TsqlTestDatabase database;
  for (const auto& c : kCases) {
    try {
      database.translate(c.tsql);
      ADD_FAILURE() << c.tsql << " was translated";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), errnum::kDbStatement) << c.tsql;
      EXPECT_NE(e.description().find(c.message), std::string::npos) << c.tsql << "\n  said: " << e.description();
    }
  }
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Each form of nesting the parser descends into by recursion, far deeper than any statement
// needs: refused with SQL Server's error instead of exhausting the stack.
TEST(TsqlTranslator, RefusesTooDeepNesting) {
  // Ten thousand levels of each form, all refused with the same text. The twenty-level subquery
  // shows the parser's own limit is not the only one: nesting the translator reads but SQLite
  // refuses gets that text too.
  constexpr int kDeep = 10000;
  const std::string cases[] = {
      "select " + repeated("(", kDeep) + "1" + repeated(")", kDeep),
      "select " + repeated("(select ", kDeep) + "1" + repeated(")", kDeep),
      repeated("(", kDeep) + "select 1" + repeated(")", kDeep),
      "select " + repeated("abs(", kDeep) + "1" + repeated(")", kDeep),
      "select " + repeated("case when 1 = 1 then ", kDeep) + "1" + repeated(" end", kDeep),
      "select 1 where " + repeated("not ", kDeep) + "1 = 1",
      "select " + repeated("- ", kDeep) + "1",
      "select " + repeated("~", kDeep) + "1",
      "select 1 where 1 in (" + repeated("(select ", kDeep) + "1" + repeated(")", kDeep) + ")",
      "select count(*) from " + repeated("(select * from ", kDeep) + "KX_IOItem" + repeated(") x", kDeep),
      "select count(*) from " + repeated("(", kDeep) + "KX_IOItem" + repeated(")", kDeep),
      "select count(*) from KX_IOItem a" + repeated(" join KX_IOItem b", kDeep) + repeated(" on 1 = 1", kDeep),
      repeated("IF 1 = 1 ", kDeep) + "select 1",
      repeated("BEGIN ", kDeep) + "select 1" + repeated(" END", kDeep),
      // Unclosed: the end is never reached.
      "select " + repeated("(", kDeep),
      // Nesting the translator reads but SQLite's parser cannot take answers the same.
      "select " + repeated("(select ", 20) + "1" + repeated(")", 20),
  };
  const TsqlTestDatabase database;
  for (const auto& tsql : cases) {
    // The first 40 characters name the case in a failure message; the full text runs to tens of
    // thousands.
    const std::string start = tsql.substr(0, 40);
    try {
      // rows runs the text, so the refusal may come from the translator or, in the twenty-level
      // case, from SQLite; both must give kTooDeepText.
      database.rows(tsql);
      ADD_FAILURE() << start << " ran";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), errnum::kDbStatement) << start;
      EXPECT_EQ(e.description(), kTooDeepText) << start;
    }
  }
}

// A parenthesis that opens a subquery in one reading and an expression in the other is decided
// once, by the tokens that follow it: texts whose every level is ambiguous would take 2^levels
// attempts if each level tried one reading and then the other.
TEST(TsqlTranslator, ReadsAmbiguousParenthesesOnce) {
  const TsqlTestDatabase database;
  // ((select (...)) + 1): the query reading fails only after reading the whole subquery.
  std::string nested = "1";
  for (int i = 0; i < 8; ++i) nested = "((select " + nested + ") + 1)";
  EXPECT_EQ(database.rows("select " + nested), "9");
  // Parentheses the reading must tell apart: a scalar subquery in double parentheses, a subquery
  // plus a number, and a parenthesized union with its own ORDER BY. Also a subquery as one item of
  // an IN list, a joined group whose first operand is a derived table, and a union of
  // parenthesized queries as a derived table.
  static const QueryCase kCases[] = {
      {"select ((select 1)), ((select 2) + 1), ((select 1) union (select 2) order by 1 desc)", "1|3|2"},
      {"select count(*) from KX_OperationType where strCode in ((select N'101'), N'201')", "2"},
      {"select count(*) from KX_OperationType where strCode in (((select N'101')))", "1"},
      {"select count(*) from ((select strCode from KX_OperationType) x join KX_IOItem i on i.strCode = x.strCode)",
       "1"},
      {"select count(*) from (((select strCode from KX_OperationType)) union (select N'9')) x", "4"},
  };
  for (const auto& c : kCases) expectRows(database, c);
  // Unclosed and ambiguous at every level: refused at once.
  const std::string unclosed = "select " + repeated("(select f((", 200);
  EXPECT_THROW(database.translate(unclosed), RuntimeError);
}

// Errors that depend on values, raised when the program runs, each with SQL Server's number:
// conversion, overflow, not found or statement. The second divide-by-zero case divides by intType
// - 1 on the row of strCode 101, whose intType is 1. So the zero comes from the data, not from the
// text.
TEST(TsqlTranslator, RaisesSqlServerErrorsWhenRun) {
  static const struct {
    const char* tsql;
    std::int32_t number;
    const char* message;
  } kCases[] = {
      {"select cast(N'abc' as int)", errnum::kDbConversion,
       "Conversion failed when converting the varchar value 'abc' to data type int."},
      {"select cast(N'1.5' as int)", errnum::kDbConversion, "Conversion failed"},
      {"select cast(N'abc' as money)", errnum::kDbConversion, "Cannot convert a char value to money."},
      {"select cast(N'12x' as decimal(18,2))", errnum::kDbConversion, "Error converting data type varchar to numeric."},
      {"select cast(1000 as decimal(5,2))", errnum::kDbOverflow,
       "Arithmetic overflow error converting int to data type numeric."},
      {"select convert(decimal(5,2), 12345.678/10)", errnum::kDbOverflow,
       "Arithmetic overflow error converting numeric to data type numeric."},
      {"select convert(varchar(5), convert(decimal(5,2), 123.456))", errnum::kDbOverflow,
       "Arithmetic overflow error converting numeric to data type varchar."},
      {"select cast(3000000000 as int)", errnum::kDbOverflow, "overflow error"},
      {"select 1/0", errnum::kDbStatement, "Divide by zero error encountered."},
      {"select dblMoney/(intType - 1) from KX_LoanVouch, KX_OperationType where strCode = N'101'", errnum::kDbStatement,
       "Divide by zero error encountered."},
      {"select 5 % 0", errnum::kDbStatement, "Divide by zero error encountered."},
      {"select strCode from KX_IOItem where strName = 1", errnum::kDbConversion,
       "Conversion failed when converting the varchar value"},
      {"insert into KX_LoanVouch (GUID, dtLoanDate) values (N'{X}', N'not a date')", errnum::kDbConversion,
       "Conversion failed when converting datetime from character string."},
      {"select datediff(day, N'2005-13-01', N'2005-1-1')", errnum::kDbConversion, "Conversion failed"},
      {"select * from NoSuchTable", errnum::kDbNotFound, "Invalid object name 'NoSuchTable'."},
      {"select NoSuchColumn from KX_IOItem", errnum::kDbStatement, "Invalid column name 'NoSuchColumn'."},
  };
  const TsqlTestDatabase database;
  for (const auto& c : kCases) {
    try {
      database.rows(c.tsql);
      ADD_FAILURE() << c.tsql << " ran";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number) << c.tsql << "\n  said: " << e.description();
      EXPECT_NE(e.description().find(c.message), std::string::npos) << c.tsql << "\n  said: " << e.description();
    }
  }
}

TEST(TsqlTranslator, RunsBatchesWithVariablesAndControlFlow) {
  const TsqlTestDatabase database;
  // Beyond what the first two cases check: SET from a scalar subquery, IF ... ELSE, and IF NOT
  // EXISTS with a BEGIN ... END block whose two SELECTs both answer. A datetime variable is set
  // from a text, and money arithmetic stays exact, 0.3 - 0.1 equalling 0.2.
  static const QueryCase kCases[] = {
      // A SELECT that assigns keeps the last row's values, and leaves the variable alone without rows.
      {"declare @v nvarchar(20) select @v = strCode from KX_OperationType order by strCode select @v", "202"},
      {"DECLARE @v int, @w int SET @v = 5 select @v = intType, @w = 7 from KX_OperationType where 1 = 2 select @v, @w",
       "5|NULL"},
      {"declare @n int set @n = (select count(*) from KX_IOItem) if @n > 2 select N'many' else select N'few'", "many"},
      {"if not exists (select 1 from KX_IOItem where strCode = N'9') begin select 1 select 2 end else select 3", "1;2"},
      {"declare @d datetime set @d = N'2005/8/2' select strVouchID from KX_LoanVouch where dtLoanDate = @d", "L001"},
      {"declare @m money set @m = 0.3 set @m = @m - 0.1 select case when @m = 0.2 then N'exact' else N'drift' end",
       "exact"},
  };
  for (const auto& c : kCases) expectRows(database, c);
}

TEST(TsqlTranslator, RunsTheBatchShapesOfTheModule) {
  const TsqlTestDatabase database;
  long affected = 0;
  // IF EXISTS ... DELETE: the delete runs only when the row qualifies.
  database.rows(
      "IF EXISTS(SELECT TOP 1 strCode FROM KX_IOItem where isnull(ts,0)=1 and strCode=N'2') delete from KX_IOItem where strCode=N'2'",
      &affected);
  // The row of strCode 2 had ts 1, so the IF held and the delete removed it.
  EXPECT_EQ(affected, 1);
  // That row is gone, so the IF fails and the delete without a WHERE does not run: no records, and
  // the other two rows stay.
  database.rows("IF EXISTS(SELECT TOP 1 strCode FROM KX_IOItem where strCode=N'2') delete from KX_IOItem", &affected);
  EXPECT_EQ(affected, 0);
  EXPECT_EQ(database.rows("select count(*) from KX_IOItem"), "2");

  // IF (count) = 0 UPDATE ... ELSE UPDATE ...
  const char* settle =
      "if (Select Count(*) From KX_LoanVouch Where strTypeCode=(Select strCode From KX_OperationType Where strName=N'Loan') And blnBegin=0) = 0 update KX_OperationType set ts=100 where strCode=N'101'  else update KX_OperationType set ts=200 where strCode=N'101'";
  // At first the count of loans of the Loan type with blnBegin 0 is not 0, so the ELSE branch sets
  // ts to 200. The batch counts the branch that ran: 1.
  database.rows(settle, &affected);
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(database.rows("select ts from KX_OperationType where strCode=N'101'"), "200");
  // With every blnBegin 1 the count is 0, and the first branch sets ts to 100.
  database.rows("update KX_LoanVouch set blnBegin = 1");
  database.rows(settle);
  EXPECT_EQ(database.rows("select ts from KX_OperationType where strCode=N'101'"), "100");

  // Variables filled by one SELECT and written by the next statement.
  database.rows(
      "declare @name nvarchar(255) declare @type nvarchar(255) select @name=strName,@type=strTypeCode from KX_IOItem where strCode=N'101'   Update KX_OperationType set strShowModel=@name ,strName=@type+N'!'  where strCode=N'202'",
      &affected);
  EXPECT_EQ(affected, 1);
  // Item 101 has strName Salary and strTypeCode 101; the update writes them as strShowModel, and
  // as strName with ! appended.
  EXPECT_EQ(database.rows("select strShowModel, strName from KX_OperationType where strCode=N'202'"), "Salary|101!");
}

TEST(TsqlTranslator, BalancesADraftWithMoneyVariables) {
  const TsqlTestDatabase database;
  database.rows(
      "CREATE TABLE tempdb..vqtmpDraft ([inid] [int] NULL ,[md] [money] NULL ,[mc] [money] NULL ,[cdigest] [nvarchar] (100)  NULL ,) ON [PRIMARY]");
  database.rows(
      "insert into tempdb..vqtmpDraft values (1, 0.1, 0, N'a')\r\ninsert into tempdb..vqtmpDraft values (2, 0.2, 0, N'b')\r\ninsert into tempdb..vqtmpDraft values (3, 0, 0.25, N'c')\r\ninsert into tempdb..vqtmpDraft values (4, 0, 0.05, N'd')");
  // Sums each side into money variables and, when they differ, adds the difference to the other
  // side of a line whose own side is 0. The SELECT with GROUP BY inid assigns once per group, so
  // @id keeps the last group's inid.
  const char* balance =
      "declare @j money declare @d money declare @sy money declare @id int select @j=sum(md) from tempdb..vqtmpDraft select @d=sum(mc) from tempdb..vqtmpDraft set @sy=@j-@d if @sy>0 begin select @id=max(inid) from tempdb..vqtmpDraft where md=0 group by inid update tempdb..vqtmpDraft set mc=mc+@sy where inid=@id end  if @sy<0 begin select @id=max(inid) from tempdb..vqtmpDraft where mc=0 group by inid update tempdb..vqtmpDraft set md=md-@sy where inid=@id end ";
  long affected = 0;
  // Debits 0.1 + 0.2 and credits 0.25 + 0.05: @sy = @j - @d is 0, so neither IF holds.
  database.rows(balance, &affected);
  EXPECT_EQ(affected, 0);  // 0.3 against 0.3: balanced to the cent
  database.rows("update tempdb..vqtmpDraft set md = 0.5 where inid = 1");
  database.rows(balance, &affected);
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(database.rows("select inid, mc from tempdb..vqtmpDraft where md = 0 order by inid"), "3|0.25;4|0.45");
  // 0.7 of debits against 0.25 + 0.45 of credits: balanced.
  EXPECT_EQ(database.rows("select sum(md) - sum(mc) from tempdb..vqtmpDraft"), "0");
  // Money arithmetic written back stays exact to the ten-thousandth.
  database.rows("update tempdb..vqtmpDraft set md = 0.1 where inid = 1");
  database.rows("update tempdb..vqtmpDraft set md = md + md + md where inid = 1");
  // SQLite's own comparison, in its tempdb.vqtmpDraft form: 0.1 added three times must equal 0.3,
  // which floating-point 0.1 + 0.1 + 0.1 would not.
  EXPECT_EQ(database.plainRows("select md = 0.3 from tempdb.vqtmpDraft where inid = 1"), "1");
}

TEST(TsqlTranslator, MakesAndDropsTempTables) {
  const TsqlTestDatabase database;
  // Asks for VQTMPK, which finds vqtmpK: sysobjects' names compare ignoring case.
  const char* exists = "select count(*) from tempdb..sysobjects where name=N'VQTMPK' and xtype=N'U'";
  database.rows(
      "if exists(select 1 from tempdb..sysobjects where name=N'vqtmpK' and xtype=N'U') drop table tempdb..vqtmpK");
  database.rows(
      "CREATE TABLE tempdb..vqtmpK ([ccode] [varchar] (50) COLLATE Chinese_PRC_CI_AS NOT NULL ,[dtloandate] [datetime] NULL ,[dbllack] [decimal](18, 2) NULL,[autoid] [int] IDENTITY (1, 1) NOT NULL) ON [PRIMARY]");
  EXPECT_EQ(database.rows(exists), "1");
  long affected = 0;
  // The union takes vqtmpA's lines and one literal line, keeping those whose dbllack is not 0. The
  // three are inserted by ccode descending, ignoring case: c, b, A. AutoID numbers them in that
  // order, and 1.005 is stored as 1.01 in decimal(18,2).
  database.rows(
      "insert into tempdb..vqtmpK select * from(select ccode, dtloandate, dbllack from tempdb..vqtmpA union all select N'c', N'2005-8-4', 1.005)loan where dbllack<>0 order by ccode desc",
      &affected);
  EXPECT_EQ(affected, 3);
  EXPECT_EQ(database.rows("select autoid, ccode, dtloandate, dbllack from tempdb..vqtmpK order by autoid"),
            "1|c|2005-08-04 00:00:00|1.01;2|b|2005-08-03 00:00:00|50.5;3|A|2005-08-02 00:00:00|100");
  // ccode was made COLLATE Chinese_PRC_CI_AS, so N'C' finds c.
  EXPECT_EQ(database.rows("select count(*) from tempdb..vqtmpK where ccode = N'C'"), "1");

  // A default of each kind: 0 for a bit, a text for nvarchar, the text N'8' for an int (stored as
  // 8), and -1.5 for money. The insert names only csign and doutdate, so the rest take them, and
  // coutsysname = N'kx' finds KX.
  database.rows(
      "CREATE TABLE tempdb..[vqtmpP] ([csign] [nvarchar] (100)  NULL ,[bvouchedit] [bit] NOT NULL Default 0,[coutaccset] [nvarchar] (30)  NULL Default N'001',[ioutperiod] [int] NOT NULL Default N'8',[coutsysname] [nvarchar] (100)  NOT NULL Default 'KX',[mc] [money] NULL Default -1.5,[doutdate] [smalldatetime] NULL ,) ON [PRIMARY]");
  database.rows("insert into tempdb..vqtmpP (csign, doutdate) values (N'x', N'2005-8-2')");
  EXPECT_EQ(
      database.rows(
          "select csign, bvouchedit, coutaccset, ioutperiod, coutsysname, mc, doutdate from tempdb..vqtmpP where coutsysname = N'kx'"),
      "x|0|001|8|KX|-1.5|2005-08-02 00:00:00");

  const char* dropIfUserTable =
      "if exists (select * from tempdb..sysobjects where id = object_id(N'tempdb..vqtmpK') and OBJECTPROPERTY(id, N'IsUserTable') = 1)\r\ndrop table tempdb..vqtmpK";
  database.rows(dropIfUserTable);
  EXPECT_EQ(database.rows(exists), "0");
  database.rows(dropIfUserTable);  // a second drop finds nothing and does nothing
  // The name vqtmpp finds vqtmpP, compared ignoring case.
  database.rows("IF EXISTS(SELECT * FROM tempdb..sysobjects WHERE NAME = 'vqtmpp') \nDrop Table tempdb..vqtmpP");
  EXPECT_EQ(database.rows("select count(*) from tempdb..sysobjects"), "1");  // vqtmpA stays
  // sysobjects without tempdb.. lists the account's tables; asked for in lower case, the name
  // answers as made, KX_IOItem.
  EXPECT_EQ(database.rows("select name from sysobjects where type='U' and name='kx_ioitem'"), "KX_IOItem");
  // object_id answers NULL for an unknown name and a positive id for a view named through dbo;
  // OBJECTPROPERTY IsUserTable answers 0 for the view.
  EXPECT_EQ(
      database.rows(
          "select object_id(N'NoSuchTable'), object_id(N'dbo.vwKXLoan') > 0, OBJECTPROPERTY(object_id(N'vwKXLoan'), N'IsUserTable')"),
      "NULL|1|0");
}

// SELECT INTO makes its table with the source columns' types. dVouchDate still compares as a date
// with '2005-8-2', and iAmount divides as a decimal: 100/8 is 12.5 and 0.10/8 is 0.0125. dblRate
// converts to 100.00 and 33.35. In the second batch, ccode = N'a' finds A, whose dbllack of 100
// exceeds 60.
TEST(TsqlTranslator, SelectIntoKeepsTheColumnTypes) {
  const TsqlTestDatabase database;
  long affected = 0;
  database.rows(
      "select strVouchID as cNoteNo, dtLoanDate as dVouchDate, dblMoney as iAmount, N'user' AS cPerson, dblRate INTO tempdb..T0001 from KX_LoanVouch where AutoID < 3",
      &affected);
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(database.rows("select cNoteNo from tempdb..T0001 where dVouchDate = N'2005-8-2'"), "L001");
  EXPECT_EQ(database.rows("select iAmount/8, convert(varchar(10), dblRate) from tempdb..T0001 order by cNoteNo"),
            "12.5|100.00;0.0125|33.35");
  EXPECT_EQ(
      database.rows(
          "select * into tempdb..T0002 from (select ccode, dbllack from tempdb..vqtmpA) a where dbllack > 60 select count(*) from tempdb..T0002 where ccode = N'a'"),
      "1");
  EXPECT_EQ(database.plainRows("select type from pragma_table_info('T0002', 'tempdb') order by cid"),
            "nvarchar(50);decimal(18,2)");
}

// Programs are compared as pointers: the same text gives the same kept program, and a trailing
// space makes another text and so another program. A second TsqlTestDatabase whose tables answer
// the same columns takes the program kept for the first.
TEST(TsqlTranslator, KeepsOneProgramPerText) {
  const TsqlTestDatabase database;
  const auto first = database.translate("select strCode from KX_IOItem");
  EXPECT_EQ(database.translate("select strCode from KX_IOItem"), first);
  EXPECT_NE(database.translate("select strCode from KX_IOItem "), first);
  // Another database whose tables the translation read answers the same columns shares it.
  const TsqlTestDatabase other;
  EXPECT_EQ(other.translate("select strCode from KX_IOItem"), first);
}

// The road the translation of `tsql` took.
TsqlTranslator::Road roadOf(const TsqlTestDatabase& database, const std::string& tsql) {
  const TsqlTranslator& translator = TsqlTranslator::shared();
  // Counters before the text. Each translation adds one to the road it took, so the counter that
  // moved names it.
  std::array<std::uint64_t, TsqlTranslator::kRoads> before{};
  for (std::size_t road = 0; road < before.size(); ++road) {
    before[road] = translator.textsBy(static_cast<TsqlTranslator::Road>(road));
  }
  // The program is run as well: the texts after it rely on what it makes or writes, and the last
  // insert's value is read back.
  database.translate(tsql)->run(database.db(), RowsHandler());
  for (std::size_t road = 0; road < before.size(); ++road) {
    const auto taken = static_cast<TsqlTranslator::Road>(road);
    if (translator.textsBy(taken) != before[road]) return taken;
  }
  // Raised when no counter moved.
  throw std::logic_error("no road taken");
}

// Each text takes the first road that serves it (see TsqlTranslator.h). A program read afresh is
// kept for its text; one a shape's template wrote is not, as its values are its own: its text is
// written again when it comes again.
TEST(TsqlTranslator, TakesTheFirstRoadThatServesEachText) {
  const TsqlTestDatabase database;
  // The five scratch tables the texts name, differing only in their digit.
  for (const char* name : {"vqtmpRoad1", "vqtmpRoad2", "vqtmpRoad3", "vqtmpRoad4", "vqtmpRoad5"}) {
    database.exec(("CREATE TABLE tempdb." + std::string(name) + " (v nvarchar(20))").c_str());
  }
  using Road = TsqlTranslator::Road;
  // road2 has road1's length, so it is road1's shape met a second time: read afresh, and the
  // template made. road3 then takes the reader, and again when repeated, as a program a template
  // wrote is not kept. A value of another length is another shape. The five insert values all have
  // eight characters, so they share one shape.
  const struct {
    const char* tsql;
    Road road;
  } steps[] = {
      {"select strName from KX_IOItem where strCode = N'road1'", Road::fresh},
      {"select strName from KX_IOItem where strCode = N'road1'", Road::kept},
      {"select strName from KX_IOItem where strCode = N'road2'", Road::fresh},  // the second makes the template
      {"select strName from KX_IOItem where strCode = N'road3'", Road::reader},
      {"select strName from KX_IOItem where strCode = N'road3'", Road::reader},
      {"select strName from KX_IOItem where strCode = N'road3 longer'", Road::fresh},  // another shape
      {"select v from tempdb..vqtmpRoad1", Road::fresh},
      {"select v from tempdb..vqtmpRoad2", Road::fresh},  // kept as the first renamed reads
      {"select v from tempdb..vqtmpRoad3", Road::renamed},
      {"select v from tempdb..vqtmpRoad3", Road::renamed},  // each time: a scratch name serves one request
      {"insert into tempdb..vqtmpRoad1 (v) values (N'line one')", Road::fresh},
      {"insert into tempdb..vqtmpRoad2 (v) values (N'line two')", Road::fresh},  // the shape's template
      {"insert into tempdb..vqtmpRoad3 (v) values (N'line 3rd')", Road::fresh},  // its template renamed
      {"insert into tempdb..vqtmpRoad4 (v) values (N'line 4th')", Road::shape},
      {"insert into tempdb..vqtmpRoad5 (v) values (N'line 5th')", Road::reader},
  };
  for (const auto& step : steps) {
    EXPECT_STREQ(TsqlTranslator::roadName(roadOf(database, step.tsql)), TsqlTranslator::roadName(step.road))
        << step.tsql;
  }
  // The reader's program wrote the fifth text's own value.
  EXPECT_EQ(database.plainRows("select v from tempdb.vqtmpRoad5"), "line 5th");
}

// Only a program of one SELECT is read within a read transaction of its own; anything that may
// write runs outside it.
TEST(TsqlTranslator, TellsAProgramOfOneSelect) {
  const TsqlTestDatabase database;
  const struct {
    const char* tsql;
    bool single;
  } cases[] = {
      {"select strCode from KX_IOItem", true},
      {"  SELECT top 1 strCode from KX_IOItem order by strCode", true},
      {"update KX_IOItem set strName = 'x' where strCode = '1'", false},
      {"select strCode into #copy from KX_IOItem", false},
      {"select strCode from KX_IOItem; select strName from KX_IOItem", false},
      {"declare @n int select @n = count(*) from KX_IOItem select @n", false},
  };
  for (const auto& c : cases) {
    // A leading space and a TOP still make one SELECT. SELECT INTO writes, and two statements, or
    // a batch with a variable, are more than one.
    EXPECT_EQ(database.translate(c.tsql)->isSingleSelect(), c.single) << c.tsql;
  }
}

// A translation reads column types from the schema, so a table made again with other types must
// not get the translation of the old one.
TEST(TsqlTranslator, ATableMadeAgainWithOtherTypesIsTranslatedAgain) {
  const TsqlTestDatabase database;
  const char* insert = "insert into tempdb..vqtmpRemade (v) values (N'2005-8-2')";
  database.exec("CREATE TABLE tempdb.vqtmpRemade (v datetime)");
  // The datetime column stores the text's value in its own form.
  database.rows(insert);
  EXPECT_EQ(database.rows("select v from tempdb..vqtmpRemade"), "2005-08-02 00:00:00");
  // The same insert text comes again after the column became nvarchar. What was kept for it read a
  // datetime and must not serve, so the value is stored as written.
  database.exec("DROP TABLE tempdb.vqtmpRemade; CREATE TABLE tempdb.vqtmpRemade (v nvarchar(20))");
  database.rows(insert);
  EXPECT_EQ(database.rows("select v from tempdb..vqtmpRemade"), "2005-8-2");
}

// A translation is read under the schemas its names were looked up in. A name without its schema is
// looked up in temp, main and then the attached databases: a table made in main under the name
// of one in tempdb takes its place for a text read before, and a change elsewhere does not.
TEST(TsqlTranslator, ANameWithoutItsSchemaFollowsATableMadeAheadOfIt) {
  const TsqlTestDatabase database;
  const char* insert = "insert into vqtmpAhead (v) values (N'2005-8-2')";
  database.exec("CREATE TABLE tempdb.vqtmpAhead (v datetime)");
  // The name alone finds tempdb's table, whose datetime stores the value in its form.
  database.rows(insert);
  EXPECT_EQ(database.plainRows("select v from tempdb.vqtmpAhead"), "2005-08-02 00:00:00");
  // A table made in vqsystem changes a schema the name was not found in: the text goes on
  // inserting into tempdb's table.
  database.exec("CREATE TABLE vqsystem.vqtmpElsewhere (v int)");
  database.rows(insert);
  EXPECT_EQ(database.plainRows("select v from tempdb.vqtmpAhead"), "2005-08-02 00:00:00;2005-08-02 00:00:00");
  // A table of the same name made in main is found ahead of tempdb's. The same text now inserts
  // there, reads nvarchar, and stores the value as written.
  database.exec("CREATE TABLE main.vqtmpAhead (v nvarchar(20))");
  database.rows(insert);
  EXPECT_EQ(database.plainRows("select v from main.vqtmpAhead"), "2005-8-2");
}

// The columns a connection's translations read are kept for its next texts, but only while the
// schema is unchanged: a text first seen after the table was made again reads the new types.
TEST(TsqlTranslator, ColumnsKeptForAConnectionAreForgottenWhenItsSchemaChanges) {
  const TsqlTestDatabase database;
  // A CatalogMemo of the test's own stands for a connection's; each text goes through the shared
  // translator and is run.
  CatalogMemo memo;
  const auto run = [&](const std::string& text) {
    TsqlTranslator::shared().translate(database.db(), text, nullptr, memo)->run(database.db(), RowsHandler());
  };
  database.exec("CREATE TABLE tempdb.vqtmpKept (v datetime)");
  run("insert into tempdb..vqtmpKept (v) values (N'2005-8-2')");
  run("insert into tempdb..vqtmpKept (v) values (N'2005-8-3')");  // another text, the kept columns
  EXPECT_EQ(database.plainRows("select v from tempdb.vqtmpKept"), "2005-08-02 00:00:00;2005-08-03 00:00:00");
  // The table is made again with nvarchar, and the columns the memo kept belong to the old schema.
  // The third text, first seen now, stores 2005-8-4 as text.
  database.exec("DROP TABLE tempdb.vqtmpKept; CREATE TABLE tempdb.vqtmpKept (v nvarchar(20))");
  run("insert into tempdb..vqtmpKept (v) values (N'2005-8-4')");
  EXPECT_EQ(database.plainRows("select v from tempdb.vqtmpKept"), "2005-8-4");
}

// A scratch table is made under a name of its own for each request. The texts that differ only in
// that name share one translation while the table has the same columns; a table made with other
// types is read again, and then its texts are.
TEST(TsqlTranslator, AScratchTableMadeAgainWithOtherTypesIsTranslatedAgain) {
  const TsqlTestDatabase database;
  CatalogMemo memo;
  // Makes the scratch table, translates and runs one insert into it, reads the value back, and
  // drops the table, as a request's draft does.
  const auto draft = [&](const std::string& name, const std::string& type) {
    database.exec(("CREATE TABLE tempdb." + name + " (v " + type + ")").c_str());
    TsqlTranslator::shared()
        .translate(database.db(), "insert into tempdb.." + name + " (v) values (N'2005-8-2')", nullptr, memo)
        ->run(database.db(), RowsHandler());
    const std::string rows = database.plainRows(("select v from tempdb." + name).c_str());
    database.exec(("DROP TABLE tempdb." + name).c_str());
    return rows;
  };
  EXPECT_EQ(draft("vqtmpRemade1", "datetime"), "2005-08-02 00:00:00");
  EXPECT_EQ(draft("vqtmpRemade2", "datetime"), "2005-08-02 00:00:00");
  EXPECT_EQ(draft("vqtmpRemade3", "datetime"), "2005-08-02 00:00:00");  // shared by name
  // vqtmpRemade4's column is nvarchar. The translation shared by name read a datetime, so it does
  // not serve, and the value is stored as written.
  EXPECT_EQ(draft("vqtmpRemade4", "nvarchar(20)"), "2005-8-2");
  // Back to datetime: the text does not get the nvarchar translation made for the table before it.
  EXPECT_EQ(draft("vqtmpRemade5", "datetime"), "2005-08-02 00:00:00");
  // Scratch tables made side by side, the last with other types: the schema stays as it was
  // between their texts.
  database.exec(
      "CREATE TABLE tempdb.vqtmpBeside6 (v datetime); CREATE TABLE tempdb.vqtmpBeside7 (v datetime);CREATE TABLE tempdb.vqtmpBeside8 (v nvarchar(20))");
  // No table is made between these three texts, so the schema stays as it was; only the columns
  // tell vqtmpBeside8 apart.
  for (const char* name : {"vqtmpBeside6", "vqtmpBeside7", "vqtmpBeside8"}) {
    TsqlTranslator::shared()
        .translate(database.db(), "insert into tempdb.." + std::string(name) + " (v) values (N'2005-8-3')", nullptr,
                   memo)
        ->run(database.db(), RowsHandler());
  }
  EXPECT_EQ(
      database.plainRows(
          "select v from tempdb.vqtmpBeside6 union all select v from tempdb.vqtmpBeside7 union all select v from tempdb.vqtmpBeside8"),
      "2005-08-03 00:00:00;2005-08-03 00:00:00;2005-8-3");
}

// A scratch table's name is made for one request, and so are the statements on it: they run
// without being kept, the test of a drop's IF EXISTS with them, while a statement on the account's
// own tables is kept for the next request.
TEST(TsqlTranslator, StatementsOnAScratchTableAreNotKept) {
  const TsqlTestDatabase database;
  // One StatementCache serves both translate and run. The statements it keeps stay prepared on the
  // connection, which sqlite3_next_stmt lists.
  StatementCache statements;
  const auto run = [&](const std::string& text) {
    TsqlTranslator::shared()
        .translate(database.db(), text, &statements, database.memo())
        ->run(database.db(), RowsHandler(), &statements);
  };
  // Each text names the scratch table vqtmpOnce1: made, filled, read, then dropped if present.
  run("create table tempdb..vqtmpOnce1 (v int)");
  run("insert into tempdb..vqtmpOnce1 (v) values (1)");
  run("select v from tempdb..vqtmpOnce1");
  run("if exists(select 1 from tempdb..sysobjects where name=N'vqtmpOnce1' and xtype=N'U') drop table tempdb..vqtmpOnce1");
  run("select strName from KX_OperationType");
  std::vector<std::string> kept;  // besides the translator's reads of schema versions
  for (sqlite3_stmt* statement = sqlite3_next_stmt(database.db(), nullptr); statement != nullptr;
       statement = sqlite3_next_stmt(database.db(), statement)) {
    const std::string sql = sqlite3_sql(statement);
    if (!sql.starts_with("PRAGMA")) kept.push_back(sql);
  }
  // Only the SELECT on the account's own table is kept, in its translated form.
  EXPECT_EQ(kept, std::vector<std::string>{"SELECT strName FROM KX_OperationType"});
  statements.clear();
}

// A draft writes its lines with their values into a scratch table of its own. From the second
// table on, such a text is known by its shape with the table's name marked, and the table, made by
// the same statement as the first, is taken as it: its translation reads no table's columns.
TEST(TsqlTranslator, ATextOfValuesSharedByScratchNameReadsNoColumns) {
  const TsqlTestDatabase database;
  CatalogMemo memo;
  int columnReads = 0;
  // Counts each statement SQLite starts whose text holds table_info: the reads of a table's
  // columns. The count is reset just before each translation, so it holds only that translation's
  // reads.
  sqlite3_trace_v2(
      database.db(), SQLITE_TRACE_STMT,
      [](unsigned, void* reads, void* statement, void*) {
        const std::string_view sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql.find("table_info") != std::string_view::npos) ++*static_cast<int*>(reads);
        return 0;
      },
      &columnReads);
  for (const char* name : {"vqtmpValues1", "vqtmpValues2", "vqtmpValues3", "vqtmpValues4", "vqtmpValues5"}) {
    const std::string table = std::string("tempdb..") + name;
    database.exec(("CREATE TABLE tempdb." + std::string(name) + " (v nvarchar(20), n int)").c_str());
    const std::string insert =
        "insert into " + table + " (v, n) values (N'draft line " + name[11] + "', " + name[11] + ")";
    columnReads = 0;
    const auto program = TsqlTranslator::shared().translate(database.db(), insert, nullptr, memo);
#ifdef NDEBUG  // a build with assertions reads each text it shares afresh, to check it
    // Every table but the first.
    if (name[11] >= '2') {
      EXPECT_EQ(columnReads, 0) << insert;
    }
#endif
    // The program the roads give must equal the one translateTsql gives for the text read afresh.
    EXPECT_EQ(*program, translateTsql(database.db(), insert)) << insert;
    program->run(database.db(), RowsHandler());
    EXPECT_EQ(database.plainRows(("select v, n from tempdb." + std::string(name)).c_str()),
              std::string("draft line ") + name[11] + "|" + name[11]);
    database.exec(("DROP TABLE tempdb." + std::string(name)).c_str());
  }
}

// From the fourth table on, a text of values is read by its marked text. A value that holds the
// text's own scratch name is marked with it, and may then be as long as the values of the shape
// (a marker is shorter than the name): the value is the text's own all the same.
TEST(TsqlTranslator, AValueThatHoldsItsTextsScratchNameIsTheTextsOwn) {
  const TsqlTestDatabase database;
  CatalogMemo memo;
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"vqtmpHeld1", "ab cd"}, {"vqtmpHeld2", "ef gh"},        {"vqtmpHeld3", "ij kl"},
      {"vqtmpHeld4", "mn op"}, {"vqtmpHeld5", "x vqtmpHeld5"},  // "x " and a marker of 3 bytes: 5 bytes, as the others
      {"vqtmpHeld6", "qr st"},
  };
  for (const auto& c : cases) {
    database.exec(("CREATE TABLE tempdb." + std::string(c.name) + " (v nvarchar(20))").c_str());
    const std::string insert = "insert into tempdb.." + std::string(c.name) + " (v) values (N'" + c.value + "')";
    // The program must equal a fresh translation, and running it must store the value as written,
    // the scratch name inside vqtmpHeld5's value included.
    const auto program = TsqlTranslator::shared().translate(database.db(), insert, nullptr, memo);
    EXPECT_EQ(*program, translateTsql(database.db(), insert)) << insert;
    program->run(database.db(), RowsHandler());
    EXPECT_EQ(database.plainRows(("select v from tempdb." + std::string(c.name)).c_str()), c.value);
    database.exec(("DROP TABLE tempdb." + std::string(c.name)).c_str());
  }
}

// Each text of a draft's scratch table, translated for one table after another (the first text of
// a key read afresh, the next ones shared with the names put in), is the text's own translation.
TEST(TsqlTranslator, ATranslationSharedByScratchNameIsTheTextsOwn) {
  const TsqlTestDatabase database;
  CatalogMemo memo;
  // A draft table's seven texts, with @ for its scratch name and # for a number: drop if present,
  // create, insert, select, update, insert from itself, drop. Each round runs them in this order,
  // so the table exists before it is written and is gone at the end.
  const char* texts[] = {
      "if exists (select * from tempdb..sysobjects where id = object_id(N'tempdb..@') and OBJECTPROPERTY(id, N'IsUserTable') = 1)\r\ndrop table tempdb..@",
      "CREATE TABLE tempdb..[@] ([ccode] [nvarchar] (100) NULL Default '', [md] [money] NULL, [inid] [int] NULL, [dbill_date] [smalldatetime] NULL) ON [PRIMARY]",
      "insert into tempdb..@ (ccode, md, inid, dbill_date) values (N'1221', 10.5, #, N'2026-01-31')",
      "select @.ccode, sum(md) as md from tempdb..@ group by @.ccode",
      "update tempdb..@ set md = md + 0.25 where ccode = N'1221' and inid = (select max(inid) from tempdb..@)",
      "insert into tempdb..@ (ccode, md) select ccode, md from tempdb..@ where dbill_date = N'2026-1-31'",
      "if exists(select 1 from tempdb..sysobjects where name=N'@' and xtype=N'U') drop table tempdb..@",
  };
  // A name may hold the digits a shape writes a number's placeholder with (a scratch name ends in the
  // time of day): such a text's numbers stay in its text, though its key reads as the others'.
  const char* names[] = {"vqtmpShared1", "vqtmpShared2", "vqtmpShared3", "vqtmpShared4", "vqtmpShared62730612"};
  // One round per name. The first round reads each text afresh, and the later ones share by name;
  // the last name ends in eight digits.
  for (std::size_t round = 0; round < std::size(names); ++round) {
    for (const std::string text : texts) {
      std::string tsql = text;
      // Each @ becomes the name; the name holds no @, so searching on from the same place cannot
      // find what was just written.
      for (std::size_t at = tsql.find('@'); at != std::string::npos; at = tsql.find('@', at)) {
        tsql.replace(at, 1, names[round]);
      }
      // Only the insert holds #: its inid is the round's number, so the values differ from round
      // to round.
      if (const std::size_t at = tsql.find('#'); at != std::string::npos) {
        tsql.replace(at, 1, std::to_string(round + 1));
      }
      const auto program = TsqlTranslator::shared().translate(database.db(), tsql, nullptr, memo);
      // Each shared program must equal the text's fresh translation, in the round of the digit
      // name too.
      EXPECT_EQ(*program, translateTsql(database.db(), tsql)) << tsql;
      program->run(database.db(), RowsHandler());
    }
  }
}

// Whatever digits a text holds (a value, an AutoID, a scratch name made at 17:25:30), its values
// are read by its shape's reader once the shape's template is made, as any other text's: here the
// last text of each list.
TEST(TsqlTranslator, DigitsAnywhereInATextLeaveItOnItsShapesRoads) {
  const TsqlTestDatabase database;
  database.exec(
      "CREATE TABLE tempdb.vqtmpG1 (v nvarchar(20)); CREATE TABLE tempdb.vqtmpG2 (v nvarchar(20));CREATE TABLE tempdb.vqtmpG3 (v nvarchar(20)); CREATE TABLE tempdb.vqtmpG4 (v nvarchar(20));CREATE TABLE tempdb.vqtmpG627306 (v nvarchar(20));");
  // Three lists whose last text holds digits: a number value, a text value with digits inside, and
  // a scratch name of six digits after vqtmpG.
  const std::vector<std::vector<std::string>> cases = {
      {"select strVouchID from KX_LoanVouch where AutoID = 7301",
       "select strVouchID from KX_LoanVouch where AutoID = 7302",
       "select strVouchID from KX_LoanVouch where AutoID = 7306"},
      {"select strName from KX_IOItem where strCode = N'x7301y'",
       "select strName from KX_IOItem where strCode = N'x7302y'",
       "select strName from KX_IOItem where strCode = N'x7306y'"},
      {"insert into tempdb..vqtmpG1 (v) values (N'line one')", "insert into tempdb..vqtmpG2 (v) values (N'line two')",
       "insert into tempdb..vqtmpG3 (v) values (N'line 3rd')", "insert into tempdb..vqtmpG4 (v) values (N'line 4th')",
       "insert into tempdb..vqtmpG627306 (v) values (N'line 5th')"},
  };
  for (const std::vector<std::string>& texts : cases) {
    // Every text but the last runs first, so its shape is met and its template made before the
    // last arrives.
    for (std::size_t at = 0; at + 1 < texts.size(); ++at) roadOf(database, texts[at]);
    EXPECT_STREQ(TsqlTranslator::roadName(roadOf(database, texts.back())),
                 TsqlTranslator::roadName(TsqlTranslator::Road::reader))
        << texts.back();
  }
  // The reader's program wrote the fifth value into the table of the digit name.
  EXPECT_EQ(database.plainRows("select v from tempdb.vqtmpG627306"), "line 5th");
}

}  // namespace
}  // namespace corvane::db
