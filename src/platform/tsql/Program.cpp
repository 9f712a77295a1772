/*
 * Runs a translated program: an immutable, shared list of steps that run walks by index, where
 * Jump and JumpUnless steps move that index to build branches and loops. Each other step leases
 * its SQL from a statement cache, binds the variables' current values and then the literals, and
 * acts by kind: Execute passes rows to a handler or steps to the end, Assign stores row columns
 * into variable values, and JumpUnless tests one row. The constructor derives three flags from the
 * steps, and the scratch-table flag picks the lease's once-or-again use.
 */
#include "platform/tsql/Program.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/tsql/ScratchNames.h"
#include "platform/tsql/SqliteErrors.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/StatementCache.h"

namespace corvane::db {

namespace {

struct ValueFreer {
  void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using ValuePtr = std::unique_ptr<sqlite3_value, ValueFreer>;

// Binds the variables' values, then the literals, to the parameters the statement reads.
void bindParameters(sqlite3_stmt* statement, const std::vector<ValuePtr>& values,
                    const std::vector<ProgramLiteral>& literals) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int i = 1; i <= count; ++i) {
    // Parameters are laid out as variables, then literals, then the literals again as text: with 2
    // variables and 3 literals, 1–2 are variables, 3–5 literals, 6–8 their text forms, and any
    // later parameter stays unbound.
    const auto index = static_cast<std::size_t>(i) - 1;
    if (index < values.size()) {
      // A variable never assigned still holds a null pointer and is left unbound.
      if (values[index]) sqlite3_bind_value(statement, i, values[index].get());
    } else if (const std::size_t at = index - values.size(); at < 2 * literals.size()) {
      // the literals, then each again as text
      const bool asText = at >= literals.size();
      const ProgramLiteral& literal = literals[asText ? at - literals.size() : at];
      if (literal.isInteger && !asText) {
        sqlite3_bind_int64(statement, i, std::strtoll(literal.value.c_str(), nullptr, 10));
      } else {
        // SQLITE_STATIC does not copy, so the literal text must outlive the statement's run; the
        // Program owns literals_.
        sqlite3_bind_text(statement, i, literal.value.data(), static_cast<int>(literal.value.size()), SQLITE_STATIC);
      }
    }
  }
}

// Steps until the statement is done; rows are dropped.
void stepToEnd(sqlite3* db, sqlite3_stmt* statement, const std::string& sql) {
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) raiseSqliteError(db, rc, sql);
}

// A condition's value counts as true when it is a non-zero number.
bool isTrue(sqlite3_stmt* statement) {
  const int type = sqlite3_column_type(statement, 0);
  // Text, blob and NULL values count as false, so a condition yielding '1' does not hold.
  return (type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_column_double(statement, 0) != 0.0;
}

bool makesDropsOrAlters(const ProgramStep& step) {
  const std::string verb = leadingWord(step.sql);
  return verb == "create" || verb == "drop" || verb == "alter";
}

bool isSelect(const ProgramStep& step) {
  return step.kind == ProgramStep::Kind::Execute && leadingWord(step.sql) == "select";
}

bool stepNamesScratchTable(const ProgramStep& step) { return namesScratchTable(step.sql); }

}  // namespace

Program::Program(std::vector<ProgramStep> steps, std::vector<ProgramVariable> variables,
                 std::vector<ProgramLiteral> literals, std::uint64_t schemasRead)
    : steps_(std::make_shared<const std::vector<ProgramStep>>(std::move(steps))),
      variables_(std::move(variables)),
      literals_(std::move(literals)),
      schemasRead_(schemasRead),
      changesSchema_(std::any_of(steps_->begin(), steps_->end(), makesDropsOrAlters)),
      singleSelect_(steps_->size() == 1 && isSelect(steps_->front())),
      namesScratchTable_(std::any_of(steps_->begin(), steps_->end(), stepNamesScratchTable)) {}

Program Program::withLiterals(std::vector<ProgramLiteral> literals) const {
  // The copy shares the step list through the shared pointer; only the literals differ.
  Program program = *this;
  program.literals_ = std::move(literals);
  return program;
}

bool Program::operator==(const Program& other) const {
  // Compares step contents rather than pointers; the derived flags follow from the steps and are
  // left out.
  return *steps_ == *other.steps_ && variables_ == other.variables_ && literals_ == other.literals_ &&
         schemasRead_ == other.schemasRead_;
}

StatementLease Program::lease(sqlite3* db, const std::string& sql, StatementCache* statements) const {
  return StatementCache::lease(statements, db, sql,
                               namesScratchTable_ ? StatementCache::Use::once : StatementCache::Use::again);
}

long Program::run(sqlite3* db, const RowsHandler& onRows, StatementCache* statements, const StatementGate& gate) const {
  // Values start as null pointers, so variables read before any Assign bind nothing.
  std::vector<ValuePtr> values(variables_.size());
  long changes = 0;
  std::size_t next = 0;
  const std::vector<ProgramStep>& steps = *steps_;
  while (next < steps.size()) {
    const ProgramStep& step = steps[next++];
    if (step.kind == ProgramStep::Kind::Jump) {
      // A Jump needs no statement; a target equal to steps.size() ends the run.
      next = step.jump;
      continue;
    }
    StatementLease statement = lease(db, step.sql, statements);
    bindParameters(statement.get(), values, literals_);
    // The gate sees each statement after binding and before it runs.
    if (gate) gate(statement.get(), step);
    switch (step.kind) {
      case ProgramStep::Kind::Execute:
        if (onRows && sqlite3_column_count(statement.get()) > 0) {
          onRows(statement.get(), step);
          // The handler does the stepping here; finish reports any error it left.
          const int rc = statement.finish();
          if (rc != SQLITE_OK) raiseSqliteError(db, rc, step.sql);
        } else {
          stepToEnd(db, statement.get(), step.sql);
          // Only steps marked countsChanges add to the total returned.
          if (step.countsChanges) changes += sqlite3_changes(db);
        }
        break;
      case ProgramStep::Kind::Assign: {
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
          for (std::size_t column = 0; column < step.targets.size(); ++column) {
            // Each row overwrites the targets, so several rows leave the last row's values and no
            // rows leaves the variables unchanged.
            values[step.targets[column]].reset(
                sqlite3_value_dup(sqlite3_column_value(statement.get(), static_cast<int>(column))));
          }
        }
        if (rc != SQLITE_DONE) raiseSqliteError(db, rc, step.sql);
        break;
      }
      case ProgramStep::Kind::JumpUnless: {
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) raiseSqliteError(db, rc, step.sql);
        // No row, or a value that is not a non-zero number, jumps; a true value falls through to
        // the next step.
        if (rc != SQLITE_ROW || !isTrue(statement.get())) next = step.jump;
        break;
      }
      case ProgramStep::Kind::Jump: break;
    }
  }
  return changes;
}

std::string Program::text() const {
  std::string out;
  for (const auto& step : *steps_) {
    // Jumps have no SQL; the text lists each other step's SQL on its own line.
    if (step.kind == ProgramStep::Kind::Jump) continue;
    if (!out.empty()) out += '\n';
    out += step.sql;
  }
  return out;
}

}  // namespace corvane::db
