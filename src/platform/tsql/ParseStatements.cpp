/*
 * Turns T-SQL statements into the program steps held in steps_: SELECT, IF/ELSE, BEGIN…END,
 * DECLARE, SET, CREATE/DROP TABLE and USE here, with INSERT, UPDATE and DELETE returning SQLite
 * text to their caller instead. IF adds conditional and unconditional jump steps and patches their
 * targets, as step indexes, once its bodies are parsed. Variables live in the parallel vectors
 * variables_ and variableTypes_ and are referred to by index, which Assign steps list as their
 * targets. Tables created here are registered with catalog_, so later statements of the batch can
 * resolve their columns and convert inserted values to their types.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/tsql/Parser.h"

namespace corvane::db::parser {

// A SELECT that returns rows, assigns variables (SELECT @v = ...) or makes a table (SELECT
// ... INTO t).
void Parser::parseSelectStatement() {
  // statementStart_ lets only the outermost SELECT assign variables or use INTO. The assignments
  // and INTO target of the previous statement are cleared first.
  statementStart_ = true;
  assignments_.clear();
  into_.reset();
  QueryResult query = parseQuery(nullptr);
  statementStart_ = false;
  if (!assignments_.empty()) {
    // The Assign step runs the query and stores its columns into the targets, in the order
    // parseAssignment recorded them.
    const std::size_t step = addStep(ProgramStep::Kind::Assign, std::move(query.sql));
    steps_[step].targets = assignments_;
  } else if (into_) {
    addSelectInto(*into_, query);
  } else {
    addExecute(std::move(query.sql), false);
    for (const auto& column : query.columns) steps_.back().columns.push_back({column.name, column.type.declaration});
  }
}

// SELECT ... INTO t makes t with the columns and types of the select list, then fills it.
void Parser::addSelectInto(const TableName& table, const QueryResult& query) {
  std::vector<std::string> definitions;
  std::vector<TsqlColumn> columns;
  for (const auto& column : query.columns) {
    // Every column needs a name, so `SELECT 1 INTO t` fails because its unaliased literal column
    // has an empty name.
    if (column.name.empty()) {
      raiseStatement(
          "An object or column name is missing or empty. For SELECT INTO statements, verify each column has a name.");
    }
    definitions.push_back(quoteSqliteName(column.name) + declaredTypeText(column.type));
    columns.push_back({column.name, column.type, false});
    // Text columns are registered with kDeclaredTextCollation, the same collation
    // parseColumnDefinition gives uncollated text columns.
    if (column.type.isText()) columns.back().type.collation = kDeclaredTextCollation;
  }
  // When the query has no known columns, SQLite's CREATE TABLE ... AS builds the table from the
  // query, and catalog_ is not told about it.
  if (definitions.empty()) {
    addExecute("CREATE TABLE " + table.sql() + " AS " + query.sql, false);
    return;
  }
  addExecute("CREATE TABLE " + table.sql() + " (" + join(definitions, ", ") + ")", false);
  addExecute("INSERT INTO " + table.sql() + " " + query.sql, true);
  catalog_.define(table.schema, table.name, std::move(columns));
}

// IF condition statement [ELSE statement]
void Parser::parseIf() {
  expectWord("IF");
  Scope scope;
  const Expr condition = parseExpr(scope);
  // Wrapping the condition in CASE turns NULL into 0, so an unknown condition takes the ELSE
  // branch.
  const std::size_t test =
      addStep(ProgramStep::Kind::JumpUnless, "SELECT CASE WHEN " + condition.sql + " THEN 1 ELSE 0 END");
  parseBody();
  if (acceptWord("ELSE")) {
    const std::size_t skip = addStep(ProgramStep::Kind::Jump, {});
    // Example: the test at step 0, the THEN body at steps 1–2 and the Jump at step 3 give
    // test.jump=4, the start of the ELSE body. With the ELSE body at steps 4–5, skip.jump=6.
    // Without ELSE, the test jumps just past the body.
    steps_[test].jump = steps_.size();
    parseBody();
    steps_[skip].jump = steps_.size();
  } else {
    steps_[test].jump = steps_.size();
  }
}

void Parser::parseBody() {
  // Leading semicolons are skipped. A body cannot be empty, so ELSE, END or the end of input in
  // its place is an error.
  while (acceptSymbol(";")) {
  }
  if (peek().kind == TokenKind::End || peek().isWord("ELSE") || peek().isWord("END")) failAt(peek());
  parseStatement();
}

void Parser::parseBlock() {
  expectWord("BEGIN");
  if (peek().isWord("TRAN") || peek().isWord("TRANSACTION")) raiseUnsupported("BEGIN TRANSACTION in SQL text");
  // Reaching the end of input before END is an error; stray semicolons inside the block are
  // skipped.
  while (!acceptWord("END")) {
    if (peek().kind == TokenKind::End) failAt(peek());
    if (acceptSymbol(";")) continue;
    parseStatement();
  }
}

void Parser::parseDeclare() {
  expectWord("DECLARE");
  do {
    const TsqlToken& name = advance();
    if (name.kind != TokenKind::Variable) failAt(name);
    acceptWord("AS");
    if (peek().isWord("TABLE") || peek().isWord("CURSOR")) raiseUnsupported("DECLARE ... " + peek().text);
    const TsqlType type = parseDeclaredTypeName();
    if (peek().isSymbol("=")) raiseUnsupported("A DECLARE with an initial value");
    // findVariable compares names case-insensitively, so @X and @x count as the same variable.
    if (findVariable(name.text)) {
      raiseStatement(
          "The variable name '" + name.text +
          "' has already been declared. Variable names must be unique within a query batch or stored procedure.");
    }
    // The two vectors are pushed together, so one index names both a variable and its declared
    // type.
    variables_.push_back({name.text});
    variableTypes_.push_back(type);
  } while (acceptSymbol(","));
}

std::optional<std::size_t> Parser::findVariable(const std::string& name) const {
  for (std::size_t i = 0; i < variables_.size(); ++i) {
    if (equalsIgnoringCase(variables_[i].name, name)) return i;
  }
  return std::nullopt;
}

std::size_t Parser::requireVariable(const TsqlToken& token) const {
  const auto index = findVariable(token.text);
  if (!index) raiseStatement("Must declare the scalar variable \"" + token.text + "\".");
  return *index;
}

// SET @v = expression
void Parser::parseSet() {
  expectWord("SET");
  const TsqlToken& name = peek();
  if (name.kind != TokenKind::Variable) raiseUnsupported("SET " + name.text);
  advance();
  const std::size_t variable = requireVariable(name);
  expectSymbol("=");
  Scope scope;
  // The value is parsed in an empty scope, so it has no table sources, and is converted to the
  // variable's declared type.
  const Expr value = coerceToColumn(parseExpr(scope), variableTypes_[variable]);
  const std::size_t step = addStep(ProgramStep::Kind::Assign, "SELECT " + value.sql);
  steps_[step].targets = {variable};
}

// CREATE TABLE as temp tables are written: `[col] [type] (n)`, IDENTITY (1, 1), COLLATE,
// DEFAULT, named keys, a trailing comma and ON [PRIMARY].
void Parser::parseCreateTable() {
  expectWord("CREATE");
  if (!acceptWord("TABLE")) raiseUnsupported("CREATE " + peek().text);
  const TableName table = parseTableName();
  expectSymbol("(");
  std::vector<std::string> definitions;
  std::vector<TsqlColumn> columns;
  while (!peek().isSymbol(")")) {
    if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE")) {
      definitions.push_back(parseKeyConstraint(std::nullopt));
    } else {
      definitions.push_back(parseColumnDefinition(columns));
    }
    // Because the loop tests for `)` before each item, a trailing comma such as `(a int,)` is
    // accepted.
    if (!acceptSymbol(",")) break;
  }
  expectSymbol(")");
  // An `ON [filegroup]` clause is read and dropped.
  if (acceptWord("ON")) {
    const TsqlToken& fileGroup = advance();
    if (!isNameToken(fileGroup)) failAt(fileGroup);
  }
  addExecute("CREATE TABLE " + table.sql() + " (" + join(definitions, ", ") + ")", false);
  catalog_.define(table.schema, table.name, std::move(columns));
}

std::string Parser::parseColumnDefinition(std::vector<TsqlColumn>& columns) {
  const TsqlToken& name = advance();
  if (!isNameToken(name)) failAt(name);
  std::string typeText;
  const TsqlType type = parseDeclaredTypeName(&typeText);
  bool identity = false;
  bool notNull = false;
  std::string collation;
  std::string rest;
  for (;;) {
    // IDENTITY with no arguments, or with exactly (1, 1), is accepted.
    if (acceptWord("IDENTITY")) {
      if (acceptSymbol("(")) {
        const long seed = expectInteger();
        expectSymbol(",");
        const long increment = expectInteger();
        expectSymbol(")");
        if (seed != 1 || increment != 1) raiseUnsupported("IDENTITY other than (1, 1)");
      }
      identity = true;
    } else if (acceptWord("COLLATE")) {
      const TsqlToken& collationName = advance();
      if (!isNameToken(collationName)) failAt(collationName);
      collation = collationName.text;
    } else if (acceptWord("NULL")) {
    } else if (acceptWord("NOT")) {
      expectWord("NULL");
      notNull = true;
    } else if (acceptWord("DEFAULT")) {
      Scope scope;
      // The default is converted to the column's type and parenthesised, as SQLite requires for
      // expression defaults.
      rest += " DEFAULT (" + coerceToColumn(parseUnary(scope), type).sql + ")";
    } else if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("UNIQUE")) {
      // A column-level key gets the column name, so its column list may be left out.
      rest += " " + parseKeyConstraint(name.text);
    } else {
      break;
    }
  }
  const std::string column = quoteSqliteName(name.text);
  // An identity column is written as INTEGER PRIMARY KEY AUTOINCREMENT and registered as an
  // Integer identity column.
  if (identity) {
    columns.push_back({name.text, TsqlType::of(Kind::Integer), true});
    return column + " INTEGER PRIMARY KEY AUTOINCREMENT";
  }
  // Text columns without COLLATE get kDeclaredTextCollation in the SQL. An explicit BINARY
  // collation is written into the SQL but not copied onto the registered type.
  if (collation.empty() && type.isText()) collation = kDeclaredTextCollation;
  columns.push_back({name.text, type, false});
  if (type.isText() && !equalsIgnoringCase(collation, "BINARY")) columns.back().type.collation = collation;
  return column + " " + typeText + (collation.empty() ? "" : " COLLATE " + sqliteName(collation, false)) +
         (notNull ? " NOT NULL" : "") + rest;
}

// [CONSTRAINT name] PRIMARY KEY|UNIQUE [CLUSTERED|NONCLUSTERED] [(columns)]
std::string Parser::parseKeyConstraint(const std::optional<std::string>& column) {
  std::string sql;
  if (acceptWord("CONSTRAINT")) sql = "CONSTRAINT " + quoteSqliteName(expectName().text) + " ";
  if (acceptWord("PRIMARY")) {
    expectWord("KEY");
    sql += "PRIMARY KEY";
  } else if (acceptWord("UNIQUE")) {
    sql += "UNIQUE";
  } else {
    raiseUnsupported("The constraint '" + peek().text + "'");
  }
  // CLUSTERED or NONCLUSTERED, and each column's ASC or DESC, are accepted and dropped.
  if (!acceptWord("CLUSTERED")) acceptWord("NONCLUSTERED");
  if (!acceptSymbol("(")) {
    // A table-level key has no column to default to, so it must list its columns.
    if (!column) failAt(peek());
    return sql;
  }
  std::vector<std::string> names;
  do {
    const TsqlToken& name = expectName();
    names.push_back(sqliteName(name.text, name.kind == TokenKind::QuotedName));
    if (!acceptWord("ASC")) acceptWord("DESC");
  } while (acceptSymbol(","));
  expectSymbol(")");
  return sql + " (" + join(names, ", ") + ")";
}

void Parser::parseDropTable() {
  expectWord("DROP");
  if (!acceptWord("TABLE")) raiseUnsupported("DROP " + peek().text);
  std::string ifExists;
  if (acceptWord("IF")) {
    expectWord("EXISTS");
    ifExists = "IF EXISTS ";
  }
  do {
    // Each table in the list becomes its own DROP step, and IF EXISTS applies to all of them.
    addExecute("DROP TABLE " + ifExists + parseTableName().sql(), false);
  } while (acceptSymbol(","));
}

// The tables of the system database are reachable unqualified, so switching to it changes
// nothing.
void Parser::parseUse() {
  expectWord("USE");
  const TsqlToken& name = advance();
  // Only the name vqsystem is accepted, and no step is added for it.
  if (!isNameToken(name) || !equalsIgnoringCase(name.text, "vqsystem")) {
    raiseUnsupported("USE " + name.text);
  }
}

std::string Parser::parseInsert() {
  expectWord("INSERT");
  acceptWord("INTO");
  const TableName table = parseTableName();
  const auto& tableColumns = catalog_.columns(table.schema, table.name);
  std::string sql = "INSERT INTO " + table.sql();
  std::vector<TsqlType> targets;
  // A `(` that starts a query is INSERT t (SELECT ...), not a column list.
  if (peek().isSymbol("(") && !queryAhead()) {
    advance();
    std::vector<std::string> names;
    do {
      const TsqlToken& name = expectName();
      names.push_back(sqliteName(name.text, name.kind == TokenKind::QuotedName));
      targets.push_back(columnType(tableColumns, name.text));
    } while (acceptSymbol(","));
    expectSymbol(")");
    sql += " (" + join(names, ", ") + ")";
  } else {
    // Without a column list the identity column is left out, as SQL Server numbers it itself.
    std::vector<std::string> names;
    for (const auto& column : tableColumns) {
      if (column.identity) continue;
      names.push_back(quoteSqliteName(column.name));
      targets.push_back(column.type);
    }
    // A column list is written only when an identity column was left out; otherwise all columns
    // are targeted in table order.
    if (names.size() < tableColumns.size()) sql += " (" + join(names, ", ") + ")";
  }
  if (acceptWord("VALUES")) {
    std::vector<std::string> rows;
    do {
      rows.push_back("(" + parseValueRow(targets) + ")");
    } while (acceptSymbol(","));
    return sql + " VALUES " + join(rows, ", ");
  }
  if (acceptWord("DEFAULT")) {
    expectWord("VALUES");
    return sql + " DEFAULT VALUES";
  }
  if (!peek().isWord("SELECT") && !peek().isSymbol("(")) failAt(peek());
  return insertQuery(sql, parseQuery(nullptr), targets);
}

// INSERT ... SELECT: the selected values are converted to the columns' types on the way in,
// as SQL Server converts them.
std::string Parser::insertQuery(const std::string& insert, const QueryResult& query,
                                const std::vector<TsqlType>& targets) {
  // When the counts differ, the query passes through unchanged. Otherwise the query's columns are
  // named c1..cn and converted one by one. If any conversion changes a column, the query moves
  // into a CTE, e.g. "WITH source (c1, c2) AS (query) INSERT INTO t SELECT c1, <converted c2> FROM
  // source".
  if (query.columns.size() != targets.size()) return insert + " " + query.sql;
  std::vector<std::string> names;
  std::vector<std::string> values;
  bool converts = false;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    names.push_back("c" + std::to_string(i + 1));
    const Expr value =
        coerceToColumn(Expr{names.back(), query.columns[i].type, Expr::Form::Column, names.back()}, targets[i]);
    converts = converts || value.sql != names.back();
    values.push_back(value.sql);
  }
  if (!converts) return insert + " " + query.sql;
  return "WITH source (" + join(names, ", ") + ") AS (" + query.sql + ") " + insert + " SELECT " + join(values, ", ") +
         " FROM source";
}

std::string Parser::parseValueRow(const std::vector<TsqlType>& targets) {
  expectSymbol("(");
  Scope scope;
  std::vector<std::string> values;
  do {
    Expr value = parseExpr(scope);
    // Values beyond the number of target columns are left unconverted.
    if (values.size() < targets.size()) value = coerceToColumn(std::move(value), targets[values.size()]);
    values.push_back(value.sql);
  } while (acceptSymbol(","));
  expectSymbol(")");
  return join(values, ", ");
}

std::string Parser::parseUpdate() {
  expectWord("UPDATE");
  if (peek().isWord("TOP")) raiseUnsupported("UPDATE TOP");
  const TableName table = parseTableName();
  Scope scope;
  // The table is its own source under its own name, so the SET values and the WHERE clause can
  // refer to its columns.
  scope.sources.push_back(tableSource(table, table.name));
  expectWord("SET");
  std::vector<std::string> assignments;
  do {
    if (peek().kind == TokenKind::Variable) raiseUnsupported("Assigning a variable in UPDATE");
    const NameParts target = parseNameParts();
    const std::string& column = target.parts.back();
    expectSymbol("=");
    // The target is resolved by the last part of its name, and the assigned value is converted to
    // that column's type.
    Expr value = coerceToColumn(parseExpr(scope), resolveColumn(scope, {}, column));
    assignments.push_back(sqliteName(column, target.quoted.back()) + " = " + value.sql);
  } while (acceptSymbol(","));
  if (peek().isWord("FROM")) raiseUnsupported("UPDATE ... FROM");
  return "UPDATE " + table.sql() + " SET " + join(assignments, ", ") + parseWhere(scope);
}

std::string Parser::parseDelete() {
  expectWord("DELETE");
  if (peek().isWord("TOP")) raiseUnsupported("DELETE TOP");
  acceptWord("FROM");
  const TableName table = parseTableName();
  if (peek().isWord("FROM")) raiseUnsupported("DELETE ... FROM");
  Scope scope;
  // As with UPDATE, the table is the only source, so WHERE resolves against its columns.
  scope.sources.push_back(tableSource(table, table.name));
  return "DELETE FROM " + table.sql() + parseWhere(scope);
}

std::string Parser::parseWhere(Scope& scope) {
  if (!acceptWord("WHERE")) return {};
  return " WHERE " + parseExpr(scope).sql;
}

}  // namespace corvane::db::parser
