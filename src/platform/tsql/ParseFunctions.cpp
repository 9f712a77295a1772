/*
 * Translates T-SQL built-in function calls into SQLite expression text paired with a result type.
 * parseFunction consumes the function name and compares it case-insensitively. CAST, CONVERT,
 * DATEDIFF and the aggregates have their own syntax inside the parentheses, so they are dispatched
 * before any argument list is read. Every other name first gets a plain argument list from
 * parseArguments, then an argument count check, and is then mapped to SQLite text. ISNULL goes
 * through isNull, which converts a literal replacement to the type of the first argument.
 */
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/tsql/Parser.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane::db::parser {

// Takes the parenthesised, comma-separated argument list and parses each argument as a full
// expression in the caller's scope; `()` gives an empty vector.
std::vector<Expr> Parser::parseArguments(Scope& scope) {
  expectSymbol("(");
  std::vector<Expr> arguments;
  if (acceptSymbol(")")) return arguments;
  do {
    arguments.push_back(parseExpr(scope));
  } while (acceptSymbol(","));
  expectSymbol(")");
  return arguments;
}

// The bounds are inclusive. low=2, high=2 gives "requires 2 argument(s)", while low=2, high=64
// gives "requires 2 to 64 argument(s)".
void Parser::checkArgumentCount(const std::string& name, const std::vector<Expr>& arguments, std::size_t low,
                                std::size_t high) {
  if (arguments.size() < low || arguments.size() > high) {
    raiseStatement("The " + name + " function requires " + std::to_string(low) +
                   (high != low ? " to " + std::to_string(high) : "") + " argument(s).");
  }
}

Expr Parser::parseFunction(Scope& scope) {
  // The spelling as written is kept for error messages; only the lowercased copy is used for
  // matching.
  const std::string written = advance().text;
  const std::string name = toLowerAscii(written);
  // These functions need their own parsers because their parentheses hold more than an expression
  // list (a type after AS, a date unit, DISTINCT or `*`).
  if (name == "cast") return parseCast(scope);
  if (name == "convert") return parseConvert(scope);
  if (name == "datediff") return parseDateDiff(scope);
  if (name == "count" || name == "sum" || name == "avg" || name == "min" || name == "max") {
    return parseAggregate(scope, name);
  }
  std::vector<Expr> args = parseArguments(scope);
  if (name == "isnull") {
    checkArgumentCount(written, args, 2, 2);
    return isNull(std::move(args[0]), std::move(args[1]));
  }
  if (name == "left") {
    checkArgumentCount(written, args, 2, 2);
    // LEFT(s, n) becomes substr(s, 1, n), since SQLite's substr counts from 1. The result is text
    // under the first argument's collation.
    return otherExpr("substr(" + args[0].sql + ", 1, " + args[1].sql + ")", textUnder(args[0].type.collation));
  }
  if (name == "substring") {
    checkArgumentCount(written, args, 3, 3);
    return otherExpr("substr(" + joinSql(args) + ")", textUnder(args[0].type.collation));
  }
  if (name == "len") {
    checkArgumentCount(written, args, 1, 1);
    return otherExpr("len(" + args[0].sql + ")", TsqlType::declared(Kind::Integer, "int"));
  }
  if (name == "newid") {
    checkArgumentCount(written, args, 0, 0);
    return otherExpr("newid()", TsqlType::declared(Kind::Guid, "uniqueidentifier"));
  }
  if (name == "ltrim" || name == "rtrim" || name == "lower" || name == "upper") {
    checkArgumentCount(written, args, 1, 1);
    return otherExpr(name + "(" + args[0].sql + ")", textUnder(args[0].type.collation));
  }
  if (name == "replace") {
    checkArgumentCount(written, args, 3, 3);
    // Unlike the trimming and case functions above, which take args[0]'s collation, REPLACE takes
    // its collation from firstCollation over all three arguments.
    return otherExpr("replace(" + joinSql(args) + ")", textUnder(firstCollation(args)));
  }
  if (name == "abs" || name == "round") {
    // ABS needs exactly 1 argument and ROUND exactly 2; both keep the first argument's type
    // unchanged.
    checkArgumentCount(written, args, name == "abs" ? 1 : 2, name == "abs" ? 1 : 2);
    return otherExpr(name + "(" + joinSql(args) + ")", args[0].type);
  }
  if (name == "object_id") {
    checkArgumentCount(written, args, 1, 1);
    return otherExpr("tsql_object_id(" + args[0].sql + ")", TsqlType::declared(Kind::Integer, "int"));
  }
  if (name == "objectproperty") {
    checkArgumentCount(written, args, 2, 2);
    // Only the literal property name IsUserTable is accepted, compared case-insensitively. A
    // property given as a variable or expression is refused as well.
    if (!args[1].isStringLiteral() || !equalsIgnoringCase(args[1].value, "IsUserTable")) {
      raiseUnsupported("OBJECTPROPERTY other than IsUserTable");
    }
    return otherExpr("tsql_is_user_table(" + args[0].sql + ")", TsqlType::declared(Kind::Integer, "int"));
  }
  if (name == "coalesce" || name == "nullif") {
    // COALESCE accepts 2 to 64 arguments and NULLIF exactly 2.
    checkArgumentCount(written, args, 2, name == "nullif" ? 2 : 64);
    // The result type starts as the first argument's type. Its declaration is dropped as soon as
    // any non-NULL argument declares something else, so COALESCE(x, NULL) keeps x's declaration,
    // but mixing differently declared columns keeps only args[0]'s kind.
    TsqlType type = args[0].type;
    for (const auto& arg : args) {
      if (arg.form != Expr::Form::Null && arg.type.declaration != type.declaration) type.declaration.clear();
    }
    type.collation = type.isText() ? firstCollation(args) : std::string();
    return otherExpr(name + "(" + joinSql(args) + ")", type);
  }
  raiseStatement("'" + written + "' is not a recognized built-in function name.");
}

// Called after the name has been consumed. DISTINCT is carried into the output, while ALL is
// accepted and dropped.
Expr Parser::parseAggregate(Scope& scope, const std::string& name) {
  expectSymbol("(");
  std::string prefix;
  if (acceptWord("DISTINCT")) {
    prefix = "DISTINCT ";
  } else {
    acceptWord("ALL");
  }
  // `*` is recognised only for COUNT without DISTINCT; after DISTINCT, a `*` goes to parseExpr.
  if (name == "count" && prefix.empty() && acceptSymbol("*")) {
    expectSymbol(")");
    return otherExpr("count(*)", TsqlType::declared(Kind::Integer, "int"));
  }
  const Expr argument = parseExpr(scope);
  expectSymbol(")");
  TsqlType type = argument.type;
  // COUNT is always int. SUM of a decimal widens to precision 38 and keeps the scale, so
  // decimal(10,2) becomes decimal(38,2). SUM of bit becomes an integer. MIN, MAX and AVG keep the
  // argument's type.
  if (name == "count") {
    type = TsqlType::declared(Kind::Integer, "int");
  } else if (name == "sum" && type.kind == Kind::Decimal) {
    type = TsqlType::decimal(38, type.scale);
  } else if (name == "sum" && type.kind == Kind::Bit) {
    type = TsqlType::of(Kind::Integer);
  }
  return otherExpr(name + "(" + prefix + argument.sql + ")", type);
}

// ISNULL answers the type of its first argument (and the collation of the first argument that has
// one); a literal replacement is converted to it.
Expr Parser::isNull(Expr value, Expr replacement) {
  // Examples: ISNULL(intCol, '0') turns the string into a number of intCol's type; a date column
  // with a string literal gets a date literal; a text column with the number 5 gets the quoted
  // text literal of the same digits.
  if (value.type.isNumeric() && replacement.isStringLiteral()) {
    replacement = toNumber(replacement, value.type);
  } else if (value.type.kind == Kind::Date && replacement.isStringLiteral()) {
    replacement = dateLiteral(replacement);
  } else if (value.type.isText() && replacement.form == Expr::Form::Number) {
    replacement = Expr{quoteLiteral(replacement.value), TsqlType::text(), Expr::Form::String, replacement.value};
  }
  // When the first argument's type is unknown, the replacement's type is used instead.
  TsqlType type = value.type.isKnown() ? value.type : replacement.type;
  type.collation = type.isText() ? firstCollation({value, replacement}) : std::string();
  return otherExpr("ifnull(" + value.sql + ", " + replacement.sql + ")", type);
}

Expr Parser::parseDateDiff(Scope& scope) {
  expectSymbol("(");
  // The unit is read as a bare name token, not as an expression, so DATEDIFF(day, a, b) never
  // resolves `day` as a column.
  const TsqlToken& unit = advance();
  if (!isNameToken(unit)) failAt(unit);
  const std::string unitName = toLowerAscii(unit.text);
  // Only day units (day, dd, d) are accepted, so tsql_datediff always counts days.
  if (unitName != "day" && unitName != "dd" && unitName != "d") raiseUnsupported("DATEDIFF by " + unit.text);
  expectSymbol(",");
  const Expr from = parseExpr(scope);
  expectSymbol(",");
  const Expr to = parseExpr(scope);
  expectSymbol(")");
  return otherExpr("tsql_datediff(" + from.sql + ", " + to.sql + ")", TsqlType::declared(Kind::Integer, "int"));
}

}  // namespace corvane::db::parser
